// What the program keeps between runs: restored before the main window shows, saved after the
// event loop, in a per-user database of the test's own (XDG_CONFIG_HOME).
#include "app/settingsio.h"
#include "app/startup.h"
#include "core/layout/pagegeometry.h"
#include "core/settings/settingsstore.h"
#include "support/findchild.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/controls/intedit.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/colortestwindow.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/splashscreen.h"
#include "ui/windows/windowplacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace
{
// Checks that window places, print options and colour correction survive a save and a restore, and
// that stored data which cannot be used is neither lost nor overwritten. Each test works in a
// configuration folder of its own. State reaches the database through SaveSettings, or as raw
// entries through Store and the Sql helper; RestoreSettings then fills windows, and the test
// compares their places and values. Messages are collected by a ScriptedMessages declared before
// the call that may raise them.
class SettingsIoTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
        options.SetGeometry(&geometry);
    }
    // Without this, later tests in the same process would go on using this test's folder.
    void TearDown() override { qputenv("XDG_CONFIG_HOME", previous); }

    // Puts raw entries in the database without any window, so a test can store places and values
    // that a window would not produce itself.
    void Store(const std::function<void(SettingsStore&)>& write)
    {
        SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
        write(store);
        // The entries have to be in the file before RestoreSettings, which is handed only the
        // windows, looks for them.
        store.UpdateFile();
    }

    QByteArray previous;
    // Declared before the options window, so it is destroyed after the window that was given its
    // address.
    PageGeometry geometry; // no printer: every preset 0
    MainWindow main { nullptr };
    PrintOptionsWindow options;
};

TEST_F(SettingsIoTest, EmptyStoreGivesTheDesignPlacesBesideEachOther)
{
    ScriptedMessages messages;
    EXPECT_FALSE(RestoreSettings({ &main, &options }));
    // The design's place, moved up only as far as the test's small screen needs.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Only x is compared exactly: y depends on how far the screen's height pushed the window up.
    EXPECT_EQ(main.x(), 255);
    EXPECT_EQ(main.size(), QSize(520, 474));
    EXPECT_TRUE(screen.contains(WindowFrame(main)));
    // "Druck-Optionen" opens beside the main window, not over its preview.
    EXPECT_FALSE(WindowFrame(options).intersects(WindowFrame(main)));
    EXPECT_TRUE(screen.contains(WindowFrame(options)));
    EXPECT_TRUE(messages.all.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SettingsStore::DatabasePath())); // reading creates nothing
}

TEST_F(SettingsIoTest, PlacesAndPrintOptionsComeBack)
{
    // Place and size both differ from the design's (x 255, 520 by 474), so a restore that did
    // nothing would fail below.
    main.move(40, 30);
    main.resize(600, 500);
    options.move(300, 200);
    options.EDOutputRes->SetValue(600);
    SaveSettings({ &main, &options });

    // Fresh windows know nothing of the moves above; what they show after the restore can only
    // come from the database.
    MainWindow main2(nullptr);
    PrintOptionsWindow options2;
    options2.SetGeometry(&geometry);
    RestoreSettings({ &main2, &options2 });
    EXPECT_EQ(main2.pos(), QPoint(40, 30));
    EXPECT_EQ(main2.size(), QSize(600, 500));
    EXPECT_EQ(options2.pos(), QPoint(300, 200));
    EXPECT_EQ(options2.EDOutputRes->Value(), 600);

    SettingsStore store = SettingsStore::CreateRegistry(kSettingsKey);
    // -12345 is the fallback for a missing key, so any other result proves that the entry exists.
    // The empty section is the root key.
    for (const char* key : { "top", "left", "width", "height", "top4", "left4" })
        EXPECT_NE(store.ReadInteger(QString(), QString::fromLatin1(key), -12345), -12345) << key;
}

TEST_F(SettingsIoTest, ColorCorrectionAndTestWindowComeBack)
{
    ScriptedMessages messages;
    ColorCorrection first;
    ColorDialog color(first, nullptr);
    ColorTestWindow test(&color, first, nullptr);
    FindChild<QRadioButton>(color, "RBTiefen")->click();
    FindChild<QScrollBar>(color, "SBCSat")->setValue(160);
    FindChild<QScrollBar>(color, "SBBgamma")->setValue(-40);
    // A cast on the black-point wheel: the left button pressed there.
    QWidget* wheels = FindChild<QWidget>(color, "Image2");
    // The event carries the point both in the widget's own and in screen coordinates. sendEvent
    // delivers it before returning, so the correction has changed by the time it is saved.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 80),
        wheels->mapToGlobal(QPointF(60, 80)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(wheels, &press);
    test.move(70, 60);
    SaveSettings({ &main, &options, &color, &test });

    // The second start: a fresh dialog over a fresh correction.
    ColorCorrection second;
    ColorDialog color2(second, nullptr);
    ColorTestWindow test2(&color2, second, nullptr);
    RestoreSettings({ &main, &options, &color2, &test2 });
    // Compared byte for byte: a factor that lost its last digit on the way through the database
    // would fail.
    EXPECT_EQ(std::memcmp(second.SatFactors, first.SatFactors, sizeof first.SatFactors), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(second.Curves[k].BlackPoint, first.Curves[k].BlackPoint) << k;
        EXPECT_EQ(second.Curves[k].Gamma, first.Curves[k].Gamma) << k;
    }
    // Shows that the press on the wheel really changed something; otherwise the loop above could
    // pass by comparing 0 with 0.
    EXPECT_NE(first.Curves[0].BlackPoint, 0);
    EXPECT_TRUE(FindChild<QRadioButton>(color2, "RBTiefen")->isChecked());
    EXPECT_EQ(FindChild<QScrollBar>(color2, "SBCSat")->value(), 160);
    EXPECT_EQ(test2.pos(), QPoint(70, 60));
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();
}

TEST_F(SettingsIoTest, AWindowSavedOnAScreenThatIsGoneOpensBesideTheMainWindow)
{
    ScriptedMessages messages;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window at the right, so that the test's small screen has room left of it.
    Store([&](SettingsStore& s) {
        s.WriteInteger(QString(), "top", 40);
        // Leaves 10 pixels at the right: on a screen 800 wide starting at 0, the window covers 270
        // to 789. The options window therefore fits only on the left side.
        s.WriteInteger(QString(), "left", screen.width() - 530);
        s.WriteInteger(QString(), "width", 520);
        s.WriteInteger(QString(), "height", 474);
        // No part of "Druck-Optionen" on this screen.
        s.WriteInteger(QString(), "top4", screen.bottom() + 500);
        s.WriteInteger(QString(), "left4", screen.right() + 500);
    });
    RestoreSettings({ &main, &options });
    EXPECT_TRUE(screen.contains(WindowFrame(main)));
    EXPECT_TRUE(screen.contains(WindowFrame(options)));
    // right() is the last column inside the frame, so strictly less means that the two do not
    // share a column.
    EXPECT_LT(WindowFrame(options).right(), main.x());
    EXPECT_EQ(options.y(), main.y());
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();
}

TEST_F(SettingsIoTest, AWindowPartlyOffTheScreenComesBackWhollyOnIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Row {
        const char* what;
        QPoint stored;
        QSize size;
    };
    // On an 800 by 600 screen at 0,0 the first row stores 709,547, leaving a corner of 91 by 53
    // pixels. The second cannot fit by moving alone and has to shrink. The third shows 301 of its
    // 520 columns.
    const Row rows[] = {
        { "only a corner showed", screen.bottomRight() - QPoint(90, 52), { 520, 474 } },
        { "saved larger than this screen", { 10, 10 }, screen.size() + QSize(120, 100) },
        { "right edge past the screen", { screen.right() - 300, 20 }, { 520, 474 } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row writes the same six keys, so nothing is left over from the row before. The
        // options window is stored partly off the screen too, with 21 columns showing.
        Store([&](SettingsStore& s) {
            s.WriteInteger(QString(), "left", r.stored.x());
            s.WriteInteger(QString(), "top", r.stored.y());
            s.WriteInteger(QString(), "width", r.size.width());
            s.WriteInteger(QString(), "height", r.size.height());
            s.WriteInteger(QString(), "left4", screen.right() - 20);
            s.WriteInteger(QString(), "top4", 5);
        });
        // New windows for each row, so that no place or size carries over from the previous one.
        MainWindow restored(nullptr);
        PrintOptionsWindow restoredOptions;
        RestoreSettings({ &restored, &restoredOptions });
        EXPECT_TRUE(screen.contains(WindowFrame(restored)));
        // Fitting the window to the screen must not make it narrower than its minimum.
        EXPECT_GE(restored.width(), MainWindow::MinWidth);
        EXPECT_TRUE(screen.contains(WindowFrame(restoredOptions)));
    }
}

TEST_F(SettingsIoTest, AbsurdBoundsOpenTheWindowWholeOnTheScreen)
{
    // The values are out of range in different directions: too far right, too far up, no width,
    // far too high. "top4" is left out, so the options window has only half a place.
    Store([](SettingsStore& s) {
        s.WriteInteger(QString(), "left", 5000);
        s.WriteInteger(QString(), "top", -32000);
        s.WriteInteger(QString(), "width", 0);
        s.WriteInteger(QString(), "height", 99999);
        s.WriteInteger(QString(), "left4", 100000);
    });
    RestoreSettings({ &main, &options });
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(main.frameGeometry())) << main.frameGeometry().width();
    EXPECT_GE(main.width(), MainWindow::MinWidth);
    // Weaker than for the main window: here the options window need only show in part.
    EXPECT_TRUE(screen.intersects(options.frameGeometry()));
}

TEST_F(SettingsIoTest, StoredPresetWinsOnlyWithAPrinter)
{
    // Stores a number and a ticked preset that disagree, so the result tells which of the two won.
    Store([](SettingsStore& s) {
        s.WriteString("Form4", "EDOutputRes", "450");
        s.WriteBool("Form4", "RBExtrem", true);
    });
    RestoreSettings({ &main, &options }); // no printer geometry: the number stays
    EXPECT_EQ(options.EDOutputRes->Value(), 450);

    PrintOptionsWindow withPrinter;
    PageGeometry g;
    // 600 dots per inch over 25.4 mm per inch gives about 23.6 dots per mm, which is what makes
    // this geometry one with a printer.
    g.DotsPerMMX = 600 / 25.4;
    withPrinter.SetGeometry(&g);
    // The main window is left out: a restore has to cope with a null entry and still fill the
    // others.
    RestoreSettings({ nullptr, &withPrinter });
    EXPECT_TRUE(withPrinter.RBExtrem->isChecked());
    EXPECT_EQ(withPrinter.EDOutputRes->Value(), 600); // the preset of the radio stored ticked
}

TEST_F(SettingsIoTest, DamagedDatabaseIsSetAsideOnce)
{
    const QString path = SettingsStore::DatabasePath();
    // Nothing has been saved yet, so the folder of the database has to be made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // SQLite files begin with a fixed header text; a page of one repeated byte has none and is
    // refused as no database.
    f.write(QByteArray(4096, '\x5a'));
    f.close();
    ScriptedMessages messages;
    RestoreSettings({ &main, &options });
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains(path)) << messages.infos[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(path + ".beschaedigt"));
    EXPECT_EQ(main.pos(), QPoint(255, 166));
    SaveSettings({ &main, &options }); // a fresh database now
    // Still one: the save into the new file must not raise the message again.
    EXPECT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
}

namespace
{
// Runs Sql on the settings database beside the program, as a user's sqlite3 would.
void Sql(const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(
        sqlite3_open(QFile::encodeName(SettingsStore::DatabasePath()).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    // The error text stays null on success, and SQLite allocates it on failure, hence sqlite3_free
    // below, which accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The stored text or integer of Name in Section, as SQLite holds it; "-" when absent.
QString Stored(const QString& section, const char* name)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(SettingsStore::DatabasePath()).constData(), &db);
    sqlite3_stmt* st = nullptr;
    // The section's path is in one table and the value in another, so the entry is found by
    // joining them on the key's id.
    sqlite3_prepare_v2(db,
        "SELECT e.value FROM entries e JOIN keys k ON k.id = e.key_id"
        " WHERE k.path = ?1 AND e.name = ?2",
        -1, &st, nullptr);
    // An empty section gives Software\KVR itself, "Form4" gives Software\KVR\Form4.
    const QByteArray path
        = ("Software\\KVR" + (section.isEmpty() ? QString() : "\\" + section)).toUtf8();
    sqlite3_bind_text(st, 1, path.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, name, -1, SQLITE_TRANSIENT);
    QString value = QStringLiteral("-");
    // SQLite turns an integer into text here, so a stored 210 is returned as "210". The text is
    // copied before the statement that owns it is finalized.
    if (sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    // Must come before the close: sqlite3_close refuses a connection that still has an open
    // statement.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}
} // namespace

TEST_F(SettingsIoTest, AValueThatCannotBeReadKeepsItsPartAsStored)
{
    struct Case {
        const char* what;
        const char* damage; // an entry of a type the store cannot read
        unsigned kept; // the part left as stored
        const char* named; // in the message
    };
    // Each case damages one entry and expects its whole part to be kept. Colours appear twice
    // because they are stored in two places: the dialog's controls and the factors.
    const Case cases[] = {
        { "a colour control", "UPDATE entries SET type = 9 WHERE name = 'SBYSat'", ColourPart,
            "Farbkorrektur" },
        { "a colour factor", "UPDATE entries SET type = 9 WHERE name = 'sf23'", ColourPart,
            "Farbkorrektur" },
        { "a print option", "UPDATE entries SET type = 9 WHERE name = 'EDOutputRes'",
            PrintOptionsPart, "Druck-Optionen" },
        { "a window place", "UPDATE entries SET type = 9 WHERE name = 'left4'", PlacesPart,
            "Fensterpositionen" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from no database, or the damaged entry of the previous case would still be there.
        QFile::remove(SettingsStore::DatabasePath());
        ColorCorrection first;
        ColorDialog color(first, nullptr);
        FindChild<QScrollBar>(color, "SBCSat")->setValue(160);
        QWidget* wheels = FindChild<QWidget>(color, "Image2");
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 80),
            wheels->mapToGlobal(QPointF(60, 80)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(wheels, &press); // a cast on the black-point wheel
        main.move(260, 210); // wholly on the test's screen
        options.EDOutputRes->SetValue(450);
        SaveSettings({ &main, &options, &color });
        Sql("UPDATE entries SET value = ' 1.37' WHERE name = 'sf23'");
        // Read before the damage, which changes only the type column, so these texts can be
        // compared with what is stored at the end.
        const QString sf23 = Stored(QString(), "sf23");
        const QString satBar = Stored("ColorDLG", "SBCSat");
        Sql(c.damage);

        ScriptedMessages messages;
        ColorCorrection second;
        ColorDialog color2(second, nullptr);
        MainWindow main2(nullptr);
        PrintOptionsWindow options2;
        options2.SetGeometry(&geometry);
        // One named object for both calls: the restore notes in Unread which parts failed, and the
        // save needs that note to leave them alone. Two temporaries would lose it.
        const PersistedWindows windows { &main2, &options2, &color2 };
        RestoreSettings(windows);
        // Equality, not a mask: one bad entry must not mark a second part as unread.
        EXPECT_EQ(windows.Unread, c.kept);
        ASSERT_EQ(messages.infos.size(), 1);
        EXPECT_TRUE(messages.infos[0].contains(QString::fromUtf8(c.named)))
            << messages.infos[0].toStdString();
        EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("bleiben erhalten")))
            << messages.infos[0].toStdString();
        // The other parts came back.
        if (c.kept != PlacesPart) {
            EXPECT_EQ(main2.pos(), QPoint(260, 210));
        }
        if (c.kept != PrintOptionsPart) {
            EXPECT_EQ(options2.EDOutputRes->Value(), 450);
        }
        if (c.kept != ColourPart) {
            EXPECT_EQ(FindChild<QScrollBar>(color2, "SBCSat")->value(), 160);
        }

        // A new top of 230 against the stored 210 shows whether the places were written: 210
        // remains only where they were the unread part.
        main2.move(320, 230);
        SaveSettings(windows);
        // The part not read is as it was stored, not the defaults shown instead; the others
        // are saved as usual.
        EXPECT_EQ(Stored(QString(), "sf23"), sf23);
        EXPECT_EQ(Stored("ColorDLG", "SBCSat"), satBar);
        // The same in all cases: either left as stored, or read as 450 and saved again.
        EXPECT_EQ(Stored("Form4", "EDOutputRes"), "450");
        EXPECT_EQ(Stored(QString(), "top"), c.kept == PlacesPart ? "210" : "230");
        EXPECT_EQ(messages.infos.size(), 1);
    }
}

TEST_F(SettingsIoTest, ADatabaseLockedAtTheStartIsNotOverwrittenAtTheEnd)
{
    main.move(300, 210);
    SaveSettings({ &main, &options });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(SettingsStore::DatabasePath()).constData(), &other),
        SQLITE_OK);
    // The second connection holds its lock over the whole restore, as another program busy with
    // the file would.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ScriptedMessages messages;
    MainWindow main2(nullptr);
    const PersistedWindows windows { &main2, &options };
    RestoreSettings(windows);
    // Released before the save, so the database can be written again and only the note in Unread
    // keeps the stored places.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Masked, since only the parts that a save writes matter here.
    EXPECT_EQ(windows.Unread & AllWrittenParts, unsigned(AllWrittenParts));
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("gesperrt")))
        << messages.infos[0].toStdString();
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("bleiben erhalten")));
    SaveSettings(windows); // the default places must not replace the stored ones
    EXPECT_EQ(Stored(QString(), "top"), "210");
    EXPECT_EQ(messages.infos.size(), 1);
}

TEST_F(SettingsIoTest, StatesThatNeverRecoveredAreSetAsideOnce)
{
    const QString path = SettingsStore::DatabasePath();
    struct Case {
        const char* what;
        std::function<void()> damage;
        QString aside;
    };
    // SQLite keeps its rollback journal beside the database under this name, and a folder there
    // stops it from creating the file. So in the second case the folder is what is set aside, not
    // the database.
    const Case cases[] = {
        { "the table of values missing", [] { Sql("DROP TABLE entries"); }, path + ".beschaedigt" },
        { "a folder where the journal goes",
            [&path] { ASSERT_TRUE(QDir().mkdir(path + "-journal")); },
            path + "-journal.beschaedigt" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the whole folder, since a case can leave set-aside files or a journal folder as
        // well as the database.
        QDir(QFileInfo(path).path()).removeRecursively();
        main.move(300, 210);
        SaveSettings({ &main, &options });
        c.damage();
        ScriptedMessages messages;
        RestoreSettings({ &main, &options });
        ASSERT_EQ(messages.infos.size(), 1);
        EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("verschoben")))
            << messages.infos[0].toStdString();
        EXPECT_TRUE(QFileInfo::exists(c.aside));
        // A save and another restore show that the state was really repaired: had it remained, the
        // second start would report it again.
        SaveSettings({ &main, &options });
        RestoreSettings({ &main, &options });
        EXPECT_EQ(messages.infos.size(), 1) << messages.infos.join('\n').toStdString();
    }
}

TEST_F(SettingsIoTest, ClosingTheMainWindowEndsTheProgramWithOptionsOpen)
{
    bool closed = false;
    // Runs once RunWindows has its event loop going. If either window is missing it returns with
    // closed still false, and the guard below ends the loop.
    QTimer::singleShot(0, [&closed] {
        QWidget *form1 = nullptr, *form4 = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The fixture's own main window is never shown, so visibility picks out the one
            // RunWindows opened.
            if (w->objectName() == "Form1" && w->isVisible())
                form1 = w;
            if (w->objectName() == "Form4")
                form4 = w;
        }
        if (!form1 || !form4)
            return;
        // Makes sure a second window is open at the moment the main one closes; that window must
        // not keep the loop alive.
        form4->show();
        closed = form1->close();
    });
    // A guard: if closing the main window did not end the loop, end it here (the test fails).
    bool guard = false;
    QTimer::singleShot(5000, [&guard] {
        guard = true;
        QApplication::quit();
    });
    ScriptedMessages messages;
    EXPECT_EQ(RunWindows({}), 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(guard) << "the loop went on after the main window closed";
    EXPECT_TRUE(QFileInfo::exists(SettingsStore::DatabasePath())); // saved at the end
}
} // namespace
