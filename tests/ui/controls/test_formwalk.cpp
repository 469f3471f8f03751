// The walk over a window's controls: what each kind writes, what loading sets, and which
// handlers loading runs.
#include "core/settings/settingsstore.h"
#include "support/tempdir.h"
#include "ui/controls/editlist.h"
#include "ui/controls/formwalk.h"
#include "ui/controls/realedit.h"
#include "ui/controls/unitedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
// One control of each kind, in a window named "Probe"; a group holds the radio buttons.
struct Probe : QWidget {
    // The saved keys are expected in the order the controls are created here, so a new control in
    // between changes the text that EachKindWritesItsKeys compares. The window owns the controls
    // as their parent; the pointers are just for access.
    Probe()
    {
        setObjectName("Probe");
        edit = Named(new QLineEdit(this), "Edit");
        number = Named(new RealEdit(this), "Zahl");
        number->SetDecimals(1);
        box = Named(new QCheckBox(this), "Box");
        combo = Named(new QComboBox(this), "Wahl");
        combo->addItems({ "a", "b", "c" });
        bar = Named(new QScrollBar(this), "Balken");
        bar->setRange(-50, 50);
        list = Named(new QListWidget(this), "Liste");
        group = Named(new QWidget(this), "Gruppe");
        one = Named(new QRadioButton(group), "Eins");
        two = Named(new QRadioButton(group), "Zwei");
        for (QRadioButton* r : { one, two }) {
            r->setAutoExclusive(false); // kept exclusive by the walk, as by hand in the windows
            // Listens to clicked and not toggled, because setChecked does not emit clicked. A test
            // can so prepare its state without leaving entries in clicks, and what is found there
            // after loading comes from the walk.
            connect(r, &QRadioButton::clicked, this, [this, r] { clicks << r->objectName(); });
        }
        connect(box, &QCheckBox::clicked, this, [this] { clicks << "Box"; });
        Named(new QPushButton(this), "Knopf"); // skipped
    }
    template <typename T> T* Named(T* w, const char* name)
    {
        w->setObjectName(name);
        return w;
    }
    QLineEdit* edit;
    RealEdit* number;
    QCheckBox* box;
    QComboBox* combo;
    QScrollBar* bar;
    QListWidget* list;
    QWidget* group;
    QRadioButton* one;
    QRadioButton* two;
    QStringList clicks;
};

class FormWalkTest : public TempDirTest
{
protected:
    QString Ini() const { return PathOf("probe.ini"); }
    // Returns the bytes as they are on disk, so UpdateFile has to run before the file is opened.
    // An unreadable file gives an empty array, which fails the comparison in the test.
    QByteArray Saved(Probe& probe)
    {
        SettingsStore store = SettingsStore::CreateIniFile(Ini());
        SaveForm(store, probe);
        store.UpdateFile();
        QFile f(Ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Load(Probe& probe, const QByteArray& text)
    {
        // The text must be on disk before the store is made from it. Saved uses the same path, so
        // a Load after it replaces what was saved.
        WriteFile("probe.ini", text);
        SettingsStore store = SettingsStore::CreateIniFile(Ini());
        LoadForm(store, probe);
    }
};

TEST_F(FormWalkTest, EachKindWritesItsKeys)
{
    Probe probe;
    probe.edit->setText("Hallo");
    probe.number->SetValue(2.5);
    probe.box->setChecked(true);
    probe.combo->setCurrentIndex(2);
    probe.bar->setValue(-7);
    probe.list->addItems({ "x", "y" });
    probe.two->setChecked(true);
    // The group's radio buttons get a section of their own, named after window and group, and the
    // list writes its count before its items. The push button must leave no key.
    EXPECT_EQ(Saved(probe),
        QByteArray("[Probe]\r\nEdit=Hallo\r\nZahl=2.5\r\nBox=1\r\nWahl=2\r\nBalken=-7\r\n"
                   "Liste.count=2\r\nListe.item0=x\r\nListe.item1=y\r\n\r\n"
                   "[Probe.Gruppe]\r\nEins=0\r\nZwei=1\r\n\r\n"));
}

TEST_F(FormWalkTest, LoadingSetsControlsAndRunsTheirHandlers)
{
    Probe probe;
    // Checked beforehand so that loading has to move the choice from one button to the other.
    probe.one->setChecked(true);
    Load(probe,
        "[Probe]\nEdit=Welt\nZahl=3.14\nBox=1\nWahl=1\nBalken=99\nListe.count=1\n"
        "Liste.item0=z\n[Probe.Gruppe]\nEins=0\nZwei=1\n");
    EXPECT_EQ(probe.edit->text(), "Welt");
    EXPECT_EQ(probe.number->text(), "3.1"); // in the edit's own number format
    EXPECT_TRUE(probe.box->isChecked());
    EXPECT_EQ(probe.combo->currentIndex(), 1);
    EXPECT_EQ(probe.bar->value(), 50); // beyond the range: at its end
    EXPECT_EQ(probe.list->count(), 1);
    EXPECT_FALSE(probe.one->isChecked());
    EXPECT_TRUE(probe.two->isChecked());
    // The box changed: its click ran; of the radios only the one that became checked.
    EXPECT_EQ(probe.clicks, (QStringList { "Box", "Zwei" }));
}

TEST_F(FormWalkTest, NumbersAreStoredWithAPointOnly)
{
    // A comma typed into a number edit is kept with a point; in a stored file a comma is no
    // decimal separator, as it never was.
    Probe probe;
    probe.number->setText("89,5");
    probe.edit->setText("8,5"); // plain text, not a number
    // Edit and number are the first two controls, so comparing the start of the file is enough
    // here.
    EXPECT_TRUE(Saved(probe).startsWith("[Probe]\r\nEdit=8,5\r\nZahl=89.5\r\n"));
    Load(probe, "[Probe]\nZahl=5,5\n");
    // The edit held 89,5 before loading, so 0.0 shows that an unreadable number resets the edit,
    // unlike an absent key, which leaves a control alone.
    EXPECT_EQ(probe.number->text(), "0.0");
}

TEST_F(FormWalkTest, AbsentKeysAndUnchangedValuesLeaveControlsAlone)
{
    Probe probe;
    probe.edit->setText("bleibt");
    probe.box->setChecked(true);
    probe.bar->setValue(12);
    probe.combo->setCurrentIndex(2);
    // Box is present with the value it already has, Edit stands in another window's section, and
    // the other controls have no key at all.
    Load(probe, "[Probe]\nBox=1\n[Andere]\nEdit=nein\n");
    EXPECT_EQ(probe.edit->text(), "bleibt");
    EXPECT_EQ(probe.bar->value(), 12);
    EXPECT_EQ(probe.combo->currentIndex(), 2);
    EXPECT_TRUE(probe.clicks.isEmpty()); // the box had its state already
}

TEST_F(FormWalkTest, ARadioButtonCheckedByTheWalkUnchecksItsSiblings)
{
    Probe probe;
    probe.two->setChecked(true);
    // There is no key for Zwei and the buttons' own exclusiveness is off, so it can become
    // unchecked only through the walk. It then records no click.
    Load(probe, "[Probe.Gruppe]\nEins=1\n");
    EXPECT_TRUE(probe.one->isChecked());
    EXPECT_FALSE(probe.two->isChecked());
    EXPECT_EQ(probe.clicks, QStringList { "Eins" });
}
TEST_F(FormWalkTest, EditListsAndUnitEditsRoundTrip)
{
    QWidget window;
    window.setObjectName("Probe");
    auto* values = new RealEditList(&window);
    values->setObjectName("Werte");
    values->SetDecimals(2);
    auto* length = new UnitEdit(&window);
    length->setObjectName("Laenge");
    length->SetUnitList({ "m|1|3", "mm|1000|0" });
    length->SetCheckBoxVisible(true);
    values->Item(2)->setText("3.75");
    length->SetValue(0.25);
    // Selecting another unit must not change what is stored: the file is expected to hold 0.25, as
    // given to SetValue, with the unit's index in a key of its own.
    length->SetUnitListItem(1);
    length->SetChecked(true);
    {
        // The inner block ends this store before the file is read and a second store is opened on
        // it.
        SettingsStore store = SettingsStore::CreateIniFile(Ini());
        SaveForm(store, window);
        store.UpdateFile();
    }
    QFile f(Ini());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Looks for single lines, so the test does not depend on their order or on further keys. The
    // text goes into the message to show what was written instead.
    for (const char* line :
        { "Werte0=0.00\r\n", "Werte2=3.75\r\n", "Werte4=0.00\r\n", "Laenge=0.25\r\n",
            "Laenge.uitem=1\r\n", "Laenge.checked=1\r\n", "Laenge.valid=1\r\n" })
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();

    // Moves each value checked below away from what was saved; otherwise the checks would pass
    // even if loading did nothing.
    values->Item(2)->setText("9");
    length->SetValue(7);
    length->SetUnitListItem(0);
    length->SetChecked(false);
    length->SetValid(false);
    SettingsStore store = SettingsStore::CreateIniFile(Ini());
    LoadForm(store, window);
    EXPECT_EQ(values->Item(2)->text(), "3.75");
    EXPECT_EQ(length->Value(), 0.25);
    EXPECT_EQ(length->UnitListItem(), 1);
    EXPECT_TRUE(length->Checked());
    EXPECT_TRUE(length->Valid());
}
} // namespace

TEST_F(FormWalkTest, TheSettingsDatabaseGivesBackWhatWasSaved)
{
    // The database keeps numbers as numbers: a combo box's index must be read as one.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    // Gives the test a configuration folder of its own, so that it neither finds settings from
    // other tests nor leaves any for them. The earlier value is put back after loading.
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    const QString key = QStringLiteral("\\Software\\Probe");
    Probe saved;
    saved.edit->setText("Hallo");
    saved.combo->setCurrentIndex(2);
    saved.bar->setValue(-7);
    saved.box->setChecked(true);
    {
        SettingsStore store = SettingsStore::CreateRegistry(key);
        SaveForm(store, saved);
        store.UpdateFile();
    }
    // A second, untouched window: its edit is empty, its box unchecked and its bar at 0, so the
    // values expected below can come only from the store.
    Probe loaded;
    {
        SettingsStore store = SettingsStore::CreateRegistry(key);
        // An exception is caught here and counted as a failure, so the test still goes on to
        // restore the environment variable.
        EXPECT_NO_THROW(LoadForm(store, loaded));
    }
    qputenv("XDG_CONFIG_HOME", previous);
    EXPECT_EQ(loaded.edit->text(), "Hallo");
    EXPECT_EQ(loaded.combo->currentIndex(), 2);
    EXPECT_EQ(loaded.bar->value(), -7);
    EXPECT_TRUE(loaded.box->isChecked());
}
