/*
 * Builds the main window without a real printer and checks what a user sees and presses: menus,
 * Alt keys, sizes, the splitter, the focus order, the splash screen and the help. The fixture
 * gives each test a fresh, hidden window and a helper that finds its controls. Tests that measure
 * the layout or send keys show the window first and wait until it is exposed or active, and they
 * run the event loop after a resize, since the layout may follow only then. Two tests build their
 * windows themselves, because they need a printer or several windows.
 */
#include "support/fakeprinter.h"
#include "support/mainwindowparts.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/controls/realedit.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/graywedgedialog.h"
#include "ui/windows/helptopics.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/splashscreen.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{
// The window must be declared before its parts, because they are looked up in the finished window.
class MainWindowTest : public ::testing::Test
{
protected:
    MainWindow form { nullptr };
    MainWindowParts ui { form };
};

// The entries as the user reads them (the '&' of the Alt key is not shown).
QStringList EntriesOf(QMenu* menu)
{
    // Keeps the order of the menu and puts "-" for a separator, so one list comparison covers
    // texts, order and grouping. The text is copied first, because remove changes the string in
    // place.
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove(u'&'));
    return texts;
}
} // namespace

TEST_F(MainWindowTest, MenusHoldEveryEntryAndSeparator)
{
    // The titles are compared with their '&', so this also fixes the Alt key of each menu.
    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({ "&Datei", "&Bildformat", "Druck&seite", "&Hilfe" }));
    EXPECT_EQ(EntriesOf(ui.Menu("Datei")),
        QStringList({ "Bild zufügen", "Bilder löschen", "-", "Farbkorrektur", "Druckeauflösung ...",
            "Drucker einrichten", "Drucken", "-", "Ende" }));
    EXPECT_EQ(EntriesOf(ui.Menu("Bildformat")),
        QStringList({ "Rahmen Auto-Format", "-", "Quer <-> Hoch", "Speichern", "Format Laden", "-",
            "Randlos", "8x (10 x 7)", "4x (10 x 14)", "2x (20 x 14)", "1x (20 x 28)", "-",
            "Mit Rand", "8x (9,4 x 6,3)", "4x (9,4 x 13,5)", "2x (19,8 x 13,5)", "1x (19,8 x 28,5)",
            "-", "Standard", "9 x 13", "10 x 15", "13 x 18", "18 x 24" }));
    EXPECT_EQ(EntriesOf(ui.Menu("Druckseite")),
        QStringList({ "Seitenrand Auto-Format", "-", "Seitenrand 0mm", "Seitenrand 5mm",
            "Seitenrand 10 mm" }));
    EXPECT_EQ(EntriesOf(ui.Menu("Hilfe")), QStringList({ "Kelvora Hilfe", "Info" }));
    // These three entries are only headings for the formats below them and must not be selectable.
    // The list compared above already proves that they exist.
    for (const char* heading : { "Randlos", "Mit Rand", "Standard" }) {
        for (QAction* a : ui.Menu("Bildformat")->actions()) {
            if (a->text().remove(u'&') == QLatin1String(heading)) {
                EXPECT_FALSE(a->isEnabled()) << heading;
            }
        }
    }
}

TEST_F(MainWindowTest, NoTwoEntriesOfAMenuShareTheirAltKey)
{
    // Compares the Alt keys as key sequences, "&Datei" giving Alt+D. Entries without one are
    // skipped, so any number of them may stand in a menu.
    auto expectDistinct = [](const QList<QAction*>& entries) {
        QSet<QKeySequence> keys;
        for (QAction* a : entries) {
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            if (key.isEmpty())
                continue;
            EXPECT_FALSE(keys.contains(key)) << a->text().toStdString();
            keys.insert(key);
        }
    };
    // The titles form one group and each menu another: two menus may use the same letter, since
    // their entries are not open together.
    expectDistinct(form.menuBar()->actions());
    for (QMenu* menu :
        { ui.Menu("Datei"), ui.Menu("Bildformat"), ui.Menu("Druckseite"), ui.Menu("Hilfe") })
        expectDistinct(menu->actions());
    // Every entry of "Datei", "Druckseite" and "Hilfe" has one.
    for (QMenu* menu : { ui.Menu("Datei"), ui.Menu("Druckseite"), ui.Menu("Hilfe") })
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isSeparator() || !QKeySequence::mnemonic(a->text()).isEmpty())
                << a->text().toStdString();
}

TEST_F(MainWindowTest, WindowListAndSlotsAtStart)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kelvora V1.01"));
    EXPECT_EQ(form.minimumSize(), QSize(520, 474));
    QStringList columns;
    for (int c = 0; c < ui.ListView->columnCount(); ++c)
        columns << ui.ListView->headerItem()->text(c);
    EXPECT_EQ(
        columns, QStringList({ "Nr.", "Bild", "Breite", "Höhe", "Dateiname", "ppi", "Farbraum" }));
    // The resolution and the colour space are seen without scrolling past the long file names.
    EXPECT_EQ(ui.ListView->header()->visualIndex(5), 4);
    EXPECT_EQ(ui.ListView->header()->visualIndex(6), 5);
    EXPECT_EQ(ui.ListView->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(form.Pictures().Thumbnails(false).Capacity(), 500);
    EXPECT_EQ(form.Pictures().Thumbnails(true).Capacity(), 500);
    // All the preview slots exist from the start and are only hidden. The null check must stop the
    // test, because the next line uses the pointer.
    for (int i = 0; i < MainWindow::MaxPictures; ++i) {
        const PreviewSlot& slot = form.Preview().Slot(i);
        ASSERT_NE(slot.Preview, nullptr);
        EXPECT_FALSE(slot.Preview->Visible() || slot.CellShape->Visible()
            || slot.FrameShape->Visible() || slot.Decorations->Visible());
    }
    EXPECT_EQ(ui.Tabs->count(), 1);
    EXPECT_EQ(ui.Tabs->tabText(0), QStringLiteral("1"));
}

TEST_F(MainWindowTest, WiderWindowWidensPreviewOnly)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Measured only now that the window is exposed; before that the layout may not have given the
    // widths yet.
    const int list = ui.ListView->width();
    const int panel = ui.ViewPanel->width();
    form.resize(form.width() + 100, form.height());
    QApplication::processEvents();
    EXPECT_EQ(ui.ViewPanel->width(), panel + 100);
    EXPECT_EQ(ui.ListView->width(), list);

    // Narrowing takes the width from the preview, down to its minimum of 209.
    form.resize(520, form.height());
    QApplication::processEvents();
    EXPECT_EQ(form.width(), 520);
    EXPECT_EQ(ui.ViewPanel->width(), 209);
    // 400 is below the minimum width of 520, so the window stays where it was and the preview
    // keeps its 209.
    form.resize(400, form.height());
    QApplication::processEvents();
    EXPECT_EQ(form.width(), 520);
    EXPECT_GE(ui.ViewPanel->width(), 209);
}

TEST_F(MainWindowTest, SplitterStopsAtListMinimum)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.resize(900, 500);
    QApplication::processEvents();
    // Dragging only shifts width between the two sides, so the sum must stay the same.
    const int total = ui.ViewPanel->width() + ui.ListView->width();
    // A target far outside the window shows where the list stops: at 135 + 3 = 138 pixels.
    ui.DragSplitterTo(5000);
    EXPECT_EQ(ui.ListView->width(), 135 + 3);
    EXPECT_EQ(ui.ViewPanel->width() + ui.ListView->width(), total);
    const int widest = ui.ViewPanel->width();
    ui.DragSplitterTo(widest + 50); // no room left
    EXPECT_EQ(ui.ViewPanel->width(), widest);
    // 100 is below the preview's minimum, so it stops at 209.
    ui.DragSplitterTo(100);
    EXPECT_EQ(ui.ViewPanel->width(), 209);
}

TEST_F(MainWindowTest, LastKeyIsKeptUntilPolled)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ui.ListView->setFocus();
    QTest::keyClick(ui.ListView, Qt::Key_A);
    QTest::keyClick(ui.ListView, Qt::Key_Escape);
    EXPECT_EQ(
        form.TakeLastKey(), kVirtualKeyEscape); // two keys before a poll: only the last is seen
    // Taking the key also clears it, so a second poll finds nothing until another key is pressed.
    EXPECT_EQ(form.TakeLastKey(), 0);
    ui.EDBreite->setFocus();
    QTest::keyClick(ui.EDBreite, Qt::Key_5);
    // The key is noticed even though the edit field takes it as input. Digits are reported by
    // their character code, 53 for '5'.
    EXPECT_EQ(form.TakeLastKey(), quint16('5'));
}

TEST_F(MainWindowTest, SplashShownOnlyAtFirstActivation)
{
    SplashScreen splash(&form);
    form.SetSplash(&splash);
    // The width of 0 prepares the check of the ratio: the first activation works it out anew and
    // must then give 1, not the 42 set below.
    ui.EDBreite->SetValue(0);
    int shown = 0;
    splash.OnShown = [&] { ++shown; };
    // 42 serves as a mark: if it is still there later, nobody has recalculated the ratio.
    ui.SetKeptRatio(42);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(shown, 1);
    // Shown without a loop of its own: the window goes on working behind it.
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.isModal());
    splash.close();
    EXPECT_EQ(form.ReadFormat().KeptRatio, 1.0); // width 0 gives ratio 1
    ui.SetKeptRatio(42);
    // A second window takes the focus away, because only then does the main window get another
    // activation.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(form.ReadFormat().KeptRatio, 42); // later activations leave the ratio alone
}

TEST_F(MainWindowTest, InfoShowsTheOneSplash)
{
    SplashScreen splash(&form);
    form.SetSplash(&splash);
    ui.Choose("Hilfe", "Info");
    // The second choice comes while the splash is still open and must reuse it.
    ui.Choose("Hilfe", "Info");
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.CloseTimer.isActive());
    EXPECT_EQ(splash.CloseTimer.interval(), 8000);
    splash.close();
    // Closing by hand stops the 8 seconds too, otherwise the old timer could still run out when
    // the splash is opened again.
    EXPECT_FALSE(splash.CloseTimer.isActive());
}

TEST(MainWindowPrintOptions, InitialResolutionTicksItsPreset)
{
    FakePrinter printer; // 254 dpi: presets 254, 127, 64
    MainWindow form(&printer);
    MainWindowParts ui { form };
    PrintOptionsWindow options;
    // Must be set before SetPrintWindows, which reads the value and ticks the matching preset: 127
    // is half of the printer's 254 dpi.
    options.EDOutputRes->SetValue(127);
    form.SetPrintWindows(nullptr, &options);
    EXPECT_TRUE(options.RBHoch->isChecked());
    EXPECT_FALSE(options.RBExtrem->isChecked() || options.RBNiedrig->isChecked());
}

TEST_F(MainWindowTest, MarginAndFormatEditsShowTheirWidestValuesWhole)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The smallest size leaves the edits the least room, so a text that fits here has passed the
    // hardest case.
    form.resize(form.minimumSize());
    QApplication::processEvents();
    ASSERT_EQ(form.size(), QSize(520, 474));
    for (RealSpinEdit* edit : { ui.PFtop, ui.PFleft, ui.PFbottom, ui.PFright, ui.EDBreite,
             ui.EDHoehe, ui.EDFrame, ui.NameSize }) {
        EXPECT_TRUE(edit->isVisible()) << edit->objectName().toStdString();
        // Five characters each, once with a minus sign and once with three digits before the
        // point.
        for (const char* text : { "-99.9", "999.9" }) {
            edit->setText(QString::fromLatin1(text));
            // setText leaves the cursor at the end, and a text that is too long would then scroll
            // and hide its beginning instead of its end.
            edit->setCursorPosition(0);
            // The room for text ends two pixels before the arrows; the text fits into it.
            QStyleOptionFrame option;
            // initFrom fills in the rectangle, the state and the font but not the frame's width,
            // which the style takes off the room for the text.
            option.initFrom(edit);
            option.lineWidth = edit->hasFrame() ? 1 : 0;
            const QRect room = edit->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
            const int width = edit->fontMetrics().horizontalAdvance(edit->text());
            EXPECT_LE(width + 2, room.width()) << edit->objectName().toStdString() << " " << text;
            // On the screen: the ink lies between the frame and the arrows, none at either edge
            // of the text's room (a cut glyph would touch it).
            const QImage shot = edit->grab().toImage();
            // Starts as an empty range, left behind right. If no dark pixel is found, right stays
            // at -1 and the check below reports it.
            int left = shot.width(), right = -1;
            // Counts pixels with a grey value below 110 as ink. The scan stops where the arrows
            // begin, so that their dark triangles are not taken for text, and covers only the rows
            // of the room, so the upper and lower frame are left out.
            for (int y = room.top(); y <= room.bottom(); ++y)
                for (int x = 0; x < edit->SpinPair()->x(); ++x)
                    if (qGray(shot.pixel(x, y)) < 110) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, 0) << "no text drawn";
            EXPECT_GT(left, room.left()) << edit->objectName().toStdString() << " " << text;
            EXPECT_LT(right, room.right()) << edit->objectName().toStdString() << " " << text;
        }
    }
    // A picture for looking at, written to the working directory; no check depends on it.
    form.grab().save(QStringLiteral("minimum-window.png"));
}

TEST_F(MainWindowTest, NoControlOverlapsAnotherAtTheSmallestSize)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.resize(form.minimumSize());
    QApplication::processEvents();
    const QWidget* panel = FindChild<QWidget>(form, "Panel1");
    // The controls of each group, and the groups and buttons of the panel, side by side.
    QList<const QWidget*> parents { panel };
    // findChildren also goes into nested groups, so a group inside another one is checked with its
    // own controls.
    for (const QWidget* group : panel->findChildren<QGroupBox*>())
        parents << group;
    for (const QWidget* parent : parents) {
        QList<const QWidget*> controls;
        // Takes only direct children: a control lies inside its group by design and must not count
        // as overlapping it. Layouts are children as well but not widgets, and hidden controls
        // can't cover anything.
        for (const QObject* o : parent->children())
            if (o->isWidgetType() && static_cast<const QWidget*>(o)->isVisible())
                controls << static_cast<const QWidget*>(o);
        for (qsizetype a = 0; a < controls.size(); ++a) {
            EXPECT_TRUE(parent->rect().contains(controls[a]->geometry()))
                << controls[a]->objectName().toStdString() << " leaves its group";
            // Starting behind a compares each pair once and never a control with itself.
            for (qsizetype b = a + 1; b < controls.size(); ++b)
                EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
                    << parent->objectName().toStdString() << ": "
                    << controls[a]->metaObject()->className() << " "
                    << controls[a]->objectName().toStdString() << " over "
                    << controls[b]->metaObject()->className() << " "
                    << controls[b]->objectName().toStdString();
        }
    }
    // The list's first columns show whole beside its scroll bar.
    const int scrollBar = ui.ListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_LE(ui.ListView->columnWidth(0) + ui.ListView->columnWidth(1),
        ui.ListView->viewport()->width() - scrollBar);
    // The sum above would also hold if the column "Bild" were squeezed to nothing; 60 pixels are
    // the least it may have.
    EXPECT_GE(ui.ListView->columnWidth(1), 60);
}

TEST_F(MainWindowTest, TabGoesThroughTheMarginsAsTheyAreLaidOut)
{
    // oben | links over unten | rechts: row by row.
    const QList<QWidget*> margins { ui.PFtop, ui.PFleft, ui.PFbottom, ui.PFright };
    QList<QWidget*> order;
    QWidget* w = ui.PFtop;
    // The focus chain is a ring without an end, so the steps are limited in case a margin is
    // missing from it. Other controls in between are passed over: only the order of the four
    // margins counts.
    for (int steps = 0; steps < 200 && order.size() < margins.size(); ++steps) {
        if (margins.contains(w) && !order.contains(w))
            order << w;
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, margins);
}

TEST(WindowAltKeys, EveryButtonHasAnAltKeyOfItsOwn)
{
    // The windows are never shown: the test only reads the button texts.
    MainWindow main(nullptr);
    PrintOptionsWindow options;
    GrayWedgeDialog wedge;
    ColorDialog colour;
    auto* sheets = colour.findChild<QTabWidget*>(QStringLiteral("PageControl"));
    ASSERT_NE(sheets, nullptr);
    struct Row {
        const char* what;
        QList<QWidget*> scope; // controls shown together
        QSet<QString> taken; // keys of the window used elsewhere (the menus)
    };
    // The character after the single '&' of a text, lower case.
    auto keyOf = [](const QString& text) {
        // "Druck&seite" gives "s". A doubled '&' is a literal one and is removed first, and a text
        // without a mark gives an empty string.
        return QString(text).remove(QStringLiteral("&&")).section(u'&', 1).left(1).toLower();
    };
    // Only the main window has a menu bar, so only its buttons must also keep clear of the titles'
    // keys d, b, s and h.
    QSet<QString> menus;
    for (const QAction* a : main.menuBar()->actions())
        menus.insert(keyOf(a->text()));
    // Each sheet of the colour dialog is checked together with the corner buttons, which are shown
    // beside both. The two sheets are separate rows and may share a key, because only one of them
    // is in front.
    const Row rows[] = {
        { "main window", { FindChild<QWidget>(main, "Panel1") }, menus },
        { "Druck-Optionen", { &options }, {} },
        { "Graukeil", { &wedge }, {} },
        { "Farbsättigung", { sheets->widget(0), sheets->cornerWidget() }, {} },
        { "Farbstich", { sheets->widget(1), sheets->cornerWidget() }, {} },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // One set for all the parts of a row, so a clash between a sheet and the corner buttons is
        // found too.
        QSet<QString> keys = r.taken;
        for (const QWidget* part : r.scope)
            for (const QAbstractButton* b : part->findChildren<QAbstractButton*>()) {
                if (b->text().isEmpty())
                    continue; // an arrow or a picture
                // Must stop the test: without an Alt key keyOf gives an empty string, which would
                // then be compared as if it were a key.
                ASSERT_FALSE(QKeySequence::mnemonic(b->text()).isEmpty())
                    << b->text().toStdString();
                const QString c = keyOf(b->text());
                EXPECT_FALSE(keys.contains(c)) << b->text().toStdString();
                keys.insert(c);
            }
    }
}

TEST_F(MainWindowTest, HelpContentsLinksAPageForEveryWindowAndF1OpensTheWindowsPage)
{
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ui.Choose("Hilfe", "Kelvora Hilfe");
    EXPECT_EQ(CurrentHelpTopic(), QStringLiteral("Inhalt"));
    ASSERT_NE(HelpWindow(), nullptr);
    EXPECT_EQ(HelpWindow()->windowTitle(), QStringLiteral("Kelvora Hilfe"));
    const QString contents = QString::fromUtf8(HelpTopics().front().html);
    // The first topic is the contents page itself, so the check starts with the second. A topic
    // added without a link there fails here.
    for (const HelpTopic& topic : HelpTopics().subspan(1)) {
        EXPECT_TRUE(contents.contains(QStringLiteral("href='%1'").arg(topic.name))) << topic.name;
        const QString page = QString::fromUtf8(topic.html);
        EXPECT_TRUE(page.startsWith(QStringLiteral("<h2>"))) << topic.name;
    }
    // Each window of the program has its page, and the pages name its controls.
    const std::pair<const char*, const char*> pages[] = { { "T01Hauptfenster", "Seitenränder" },
        { "T07Optionen", "Niedrig" }, { "T08Farbeinstellungen1", "S-Kontrast" },
        { "T03Druckereinrichten", "Papierformat" }, { "T04Druck", "Esc" } };
    for (const auto& [name, control] : pages) {
        ShowHelpTopic(QString::fromLatin1(name));
        EXPECT_EQ(CurrentHelpTopic(), QLatin1String(name));
        // Searches the text as the browser shows it, so the HTML tags can't split or hide a
        // control's name.
        const auto* browser = HelpWindow()->findChild<QTextBrowser*>();
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8(control))) << name;
    }
    // The help window is closed so that the main window can become active again and receive the
    // key.
    HelpWindow()->close();
    QApplication::processEvents();

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ui.EDBreite->setFocus();
    QTest::keyClick(ui.EDBreite, Qt::Key_F1);
    // The last page shown before was "T04Druck", so this topic can only come from F1.
    EXPECT_EQ(CurrentHelpTopic(), QStringLiteral("T01Hauptfenster"));
    // The help window is reached through a free function and does not belong to the fixture, so it
    // is closed here before the next test.
    if (HelpWindow())
        HelpWindow()->close();
}
