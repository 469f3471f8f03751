// The main window's print command on a recording printer with scripted answers: the checks
// before printing in their order and with their texts, what each answer does, and that a job
// already running is not started a second time.
#include "core/print/printjob.h"
#include "support/fakeprinter.h"
#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/controls/intedit.h"
#include "ui/controls/realedit.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
const char* const BorderQuestion = "Bilder liegen im nicht bedruckbaren Rand - Druck wird "
                                   "abgebrochen! Rand anpassen?\"";
const char* const SpaceQuestion = "Der Speicher auf Ihrem Temporärlaufwerk ist möglicherweise "
                                  "zu klein! Trotzdem drucken?";
const char* const NamesQuestion = "Bildnamen tatsächlich mit drucken ?";

// Each test sets up its situation through the window's own controls, clicks BTPrint and then reads
// three records: the calls the printer noted, the messages shown, and the print report.
class PrintCommandTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        form.SetPrintWindows(&progress, &options);
        options.EDOutputRes->SetValue(50); // small bitmaps
        form.resize(900, 700);
        ui.ShowInFront();
    }

    // Count pictures of 40 x 30 pixels, each its own colour, at 40 x 30 mm, 10 mm margins.
    void AddPictures(int count)
    {
        // The pictures go to disk because the window loads them by path. The order in files is the
        // order of loading, so files[1] is pic1.png, which the tests that remove or overwrite one
        // file rely on.
        for (int k = 0; k < count; ++k) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(QColor(200, 40 + k, 40));
            files << PathOf(QStringLiteral("pic%1.png").arg(k));
            img.save(files.back());
        }
        const QStringList added = files;
        form.SetFileDialogs({ .OpenPictures = [added] { return added; } });
        form.AddPictures();
        ui.CBFrame->setChecked(false);
        // 40 x 30 mm has the same 4:3 shape as the 40 x 30 pixel files. The 10 mm margins set
        // below lie beyond the 4 mm strips, so the border question stays away unless a test lowers
        // a margin.
        ui.EDBreite->SetValue(40);
        ui.EDHoehe->SetValue(30);
        for (RealSpinEdit* margin : { ui.PFtop, ui.PFleft, ui.PFright, ui.PFbottom })
            margin->SetValue(10);
        // Brings form.Layout() up to date with the values just set. Tests that change a size or
        // margin afterwards call it again before they read the layout.
        form.RefreshLayout();
    }

    // Matches a whole recorded entry, and the printer notes BeginDoc without arguments. A false
    // result therefore means that the checks ended the command before a document was opened.
    bool Began() const { return printer.CallTexts().contains("BeginDoc"); }
    int Draws() const
    {
        // Anchored at the start because an entry goes on with the target numbers and the bitmap
        // size. One such call is made per picture, so the count is the number of pictures drawn.
        return int(printer.CallTexts().filter(QRegularExpression("^StretchDIBits")).size());
    }

    FakePrinter printer; // 10 dots per mm, 4 mm unprintable strips
    PrintProgressWindow progress;
    PrintOptionsWindow options;
    // Declared after the printer and the two print windows it holds pointers to. Members are
    // destroyed in reverse order, so those three outlive the window.
    MainWindow form { &printer };
    MainWindowParts ui { form };
    QStringList files;
};
} // namespace

TEST_F(PrintCommandTest, EmptyCatalogueEndsBeforeTheGeometryIsRead)
{
    ScriptedMessages messages;
    const double before = form.Geometry().DotsPerMMX;
    printer.SetA4At600Dpi(); // would change the geometry if it were read
    ui.BTPrint->click();
    EXPECT_EQ(messages.all, QStringList { "Keine Bilder zum Drucken ausgewählt, Abbruch" });
    // An exact comparison of doubles is right here: the value must be untouched, not recomputed to
    // something close.
    EXPECT_EQ(form.Geometry().DotsPerMMX, before);
    EXPECT_FALSE(Began());
}

TEST_F(PrintCommandTest, UnprintableBorderQuestionEndsTheJobEitherWay)
{
    AddPictures(2);
    // Neither answer prints. No leaves the margin at 1 mm, while yes moves it to at least 4 mm, so
    // the user has to start the print again. The margin is set back to 1 at the top of each round.
    for (bool yes : { false, true }) {
        ui.PFleft->SetValue(1); // the first picture starts inside the 4 mm strip
        form.RefreshLayout();
        // Makes sure the situation really exists. With the picture outside the strip, the missing
        // question would look like a failure of the print command.
        ASSERT_LT(form.Layout().Pictures[0].Picture.Left, 4);
        ScriptedMessages messages;
        messages.Answer({ yes });
        ui.BTPrint->click();
        EXPECT_EQ(messages.all, QStringList { QString::fromUtf8(BorderQuestion) });
        EXPECT_FALSE(Began());
        if (yes)
            EXPECT_GE(ui.PFleft->Value(), 4.0 - 1e-9) << "automatic margins keep off the strip";
        else
            EXPECT_EQ(ui.PFleft->Value(), 1.0);
    }
}

TEST_F(PrintCommandTest, FormatLargerThanThePageEnds)
{
    AddPictures(2);
    ui.EDBreite->SetValue(300);
    form.RefreshLayout();
    ScriptedMessages messages;
    ui.BTPrint->click();
    EXPECT_EQ(messages.all, QStringList { "Fehler: Bildformat größer als Druckseite, Abbruch" });
    // At 300 mm wide no picture fits, so the layout reports 0 per page, yet one page tab remains.
    EXPECT_EQ(form.Layout().PerPage, 0);
    EXPECT_EQ(ui.Tabs->count(), 1);
    EXPECT_FALSE(Began());
}

TEST_F(PrintCommandTest, TemporarySpaceQuestionNoEndsTheJob)
{
    AddPictures(2);
    options.EDOutputRes->SetValue(10000000); // the estimate far beyond any disk
    ScriptedMessages messages;
    messages.Answer({ false });
    ui.BTPrint->click();
    EXPECT_EQ(messages.all, QStringList { QString::fromUtf8(SpaceQuestion) });
    EXPECT_FALSE(Began());
}

TEST_F(PrintCommandTest, NamesQuestionNoPrintsWithoutNames)
{
    AddPictures(2);
    ui.CBPrintNames->setChecked(true);
    ScriptedMessages messages;
    messages.Answer({ false });
    ui.BTPrint->click();
    EXPECT_EQ(messages.all, QStringList { QString::fromUtf8(NamesQuestion) });
    // Unlike the border and disk space questions, a no here does not end the job: it clears the
    // check box, and both pictures are printed without text.
    EXPECT_FALSE(ui.CBPrintNames->isChecked());
    EXPECT_EQ(Draws(), 2);
    EXPECT_TRUE(printer.CallTexts().filter(QRegularExpression("^TextOut")).isEmpty());
}

TEST_F(PrintCommandTest, NamesQuestionYesPrintsNames)
{
    AddPictures(2);
    ui.CBPrintNames->setChecked(true);
    ScriptedMessages messages;
    messages.Answer({ true });
    ui.BTPrint->click();
    EXPECT_TRUE(ui.CBPrintNames->isChecked());
    // The space before pic and the end anchor require the bare file name as the last part of the
    // entry. A name printed with its folder would have a slash there and not match.
    EXPECT_EQ(
        printer.CallTexts().filter(QRegularExpression("^TextOut .* pic[01]\\.png$")).size(), 2);
}

TEST_F(PrintCommandTest, ChecksInOrderThenPrintsAtTheLayoutsPlaces)
{
    AddPictures(3);
    ScriptedMessages messages;
    // The click returns after the job has ended, though events run in between. That is why the
    // tests can check the calls, the report and the button right after it.
    ui.BTPrint->click();
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('|').toStdString();
    ASSERT_NE(form.LastPrintReport(), nullptr);
    EXPECT_EQ(form.LastPrintReport()->PicturesPrinted, 3);
    const RectMM place { form.Layout().Pictures[1].Picture.Left,
        form.Layout().Pictures[1].Picture.Top, form.Layout().Pictures[1].Picture.Width,
        form.Layout().Pictures[1].Picture.Height };
    // The expected place is derived from the layout in millimetres with the same geometry the
    // window uses, at 10 dots per mm. The test thus ties the print to the layout instead of to
    // fixed dot numbers.
    const EdgeRect r = DeviceRectsFor(form.Geometry(), place, 0).Picture;
    EXPECT_TRUE(printer.CallTexts().contains(QStringLiteral("StretchDIBits %1 %2 %3 %4 (40x30)")
                                                 .arg(r.Left)
                                                 .arg(r.Top)
                                                 .arg(r.Right)
                                                 .arg(r.Bottom)));
    EXPECT_FALSE(form.Printing());
    EXPECT_TRUE(ui.BTPrint->isEnabled());
}

TEST_F(PrintCommandTest, ResolutionBelowTenRaisedToTen)
{
    AddPictures(1);
    options.EDOutputRes->SetValue(3);
    ScriptedMessages messages;
    ui.BTPrint->click();
    // The raised value is written back into the options field, so the user sees the resolution
    // that was used, and the job goes on without a message.
    EXPECT_EQ(options.EDOutputRes->Value(), 10);
    EXPECT_EQ(form.LastPrintReport()->PicturesPrinted, 1);
}

TEST_F(PrintCommandTest, VanishedFileNamedAndTheOthersPrinted)
{
    AddPictures(3);
    // Removed after loading, so the window still lists the picture and its layout keeps the place.
    // The loss shows up during the print.
    ASSERT_TRUE(QFile::remove(files[1]));
    ScriptedMessages messages;
    ui.BTPrint->click();
    EXPECT_EQ(Draws(), 2);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Nicht alle Bilder wurden gedruckt:"));
    EXPECT_TRUE(messages.infos[0].contains("pic1.png")) << messages.infos[0].toStdString();
    // Two of three pictures were drawn, so the document is completed. With none drawn it is
    // abandoned, as the next test shows.
    EXPECT_EQ(printer.CallTexts().last(), "EndDoc");
}

TEST_F(PrintCommandTest, NoPictureLeftToPrintSendsNothing)
{
    AddPictures(2);
    for (const QString& file : files)
        ASSERT_TRUE(QFile::remove(file));
    ScriptedMessages messages;
    ui.BTPrint->click();
    EXPECT_EQ(Draws(), 0);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].startsWith("Kein Bild konnte gedruckt werden:\n"))
        << messages.infos[0].toStdString();
    // Abandoning instead of ending keeps an empty document from being sent.
    EXPECT_EQ(printer.CallTexts().last(), "AbandonDoc");
    EXPECT_FALSE(printer.CallTexts().contains("EndDoc"));
}

TEST_F(PrintCommandTest, PictureReplacedSinceLoadingIsNamedAndItsPlaceStaysEmpty)
{
    AddPictures(3);
    QImage upright(30, 40, QImage::Format_RGB32); // the landscape file becomes upright
    upright.fill(Qt::blue);
    // Saved under the same path, so the file can still be read but its 30 x 40 pixels no longer
    // suit the place laid out for 40 x 30. It is left out, not squeezed in.
    ASSERT_TRUE(upright.save(files[2]));
    ScriptedMessages messages;
    ui.BTPrint->click();
    EXPECT_EQ(Draws(), 2);
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains(
        QStringLiteral("pic2.png\" hat sich seit dem Laden geändert (jetzt 30 x 40 statt 40 x 30")))
        << messages.infos[0].toStdString();
    EXPECT_EQ(form.LastPrintReport()->PicturesLeftOut, 1);
}

TEST_F(PrintCommandTest, DocumentThatCannotBeOpenedSaysWhy)
{
    AddPictures(2);
    printer.FailBeginDoc("Drucker nicht erreichbar");
    ScriptedMessages messages;
    ui.BTPrint->click();
    EXPECT_EQ(messages.infos,
        QStringList { "Der Druck konnte nicht begonnen werden: Drucker nicht "
                      "erreichbar" });
    // A failed start has to undo everything the start set up: the running state, the disabled
    // button and the progress window. Otherwise the user could not try again.
    EXPECT_FALSE(form.Printing());
    EXPECT_TRUE(ui.BTPrint->isEnabled());
    EXPECT_TRUE(progress.isHidden());
}

TEST_F(PrintCommandTest, WhatBecameOfTheDocumentIsSaid)
{
    AddPictures(2);
    struct Case {
        const char* what;
        QString endError; // the device's reason when the document did not arrive
        QString saved; // where the device saved it instead of printing
        QStringList infos, questions;
        QString written; // the PDF file the user chose
    };
    const QString pdf = PathOf(QStringLiteral("Kelvora-Druck-2.pdf"));
    const Case cases[] = {
        { "printed", {}, {}, {}, {}, {} },
        { "the queue refused the job",
            QStringLiteral("Die Warteschlange „X“ hat den Auftrag abgelehnt (sie nimmt keine "
                           "Aufträge an)"),
            {},
            { QStringLiteral("Druck fehlgeschlagen: Die Warteschlange „X“ hat den Auftrag "
                             "abgelehnt (sie nimmt keine Aufträge an)") },
            {}, {} },
        { "no queue: saved as a PDF file", {}, pdf, {},
            { QStringLiteral("Kein Drucker erreichbar: der Druck wurde als PDF-Datei "
                             "gespeichert:\n%1\n\nOrdner öffnen?")
                    .arg(pdf) },
            {} },
        { "into the PDF file chosen", {}, {},
            { QStringLiteral("2 Bilder auf 1 Seite gedruckt in die PDF-Datei\n%1").arg(pdf) }, {},
            pdf },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The printer serves all rounds, so each one sets all three outcomes anew, or the result
        // of the previous row would carry over.
        printer.FailEndDoc(c.endError);
        printer.SetSavedDocument(c.saved);
        printer.SetWrittenPdf(c.written);
        ScriptedMessages messages;
        messages.Answer({ false }); // not the folder
        ui.BTPrint->click();
        EXPECT_EQ(messages.infos, c.infos);
        EXPECT_EQ(messages.questions, c.questions);
        // The device's reason reaches the report word for word. The message adds its introduction
        // to it.
        EXPECT_EQ(form.LastPrintReport()->DeliveryError, c.endError);
        EXPECT_TRUE(ui.BTPrint->isEnabled());
    }
}

TEST_F(PrintCommandTest, AFolderThatCannotBeOpenedIsNamed)
{
    AddPictures(2);
    const QString pdf = PathOf(QStringLiteral("Kelvora-Druck-2.pdf"));
    struct Case {
        const char* what;
        bool opens; // a file manager could be started
        QStringList infos;
    };
    const Case cases[] = {
        { "a file manager opens it", true, {} },
        { "no file manager: the folder is named", false,
            { QStringLiteral("Der Ordner konnte nicht geöffnet werden: es ist kein Programm zum "
                             "Öffnen von Ordnern eingerichtet.\n%1")
                    .arg(QDir::toNativeSeparators(dir.path())) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList opened;
        // The opener refers to variables of this round and is replaced in the next round before
        // the next click.
        form.SetFolderOpener([&](const QString& folder) {
            opened << folder;
            return c.opens;
        });
        printer.SetSavedDocument(pdf);
        ScriptedMessages messages;
        messages.Answer({ true }); // "Ordner öffnen?"
        ui.BTPrint->click();
        EXPECT_EQ(messages.questions.size(), 1);
        // The folder is passed on, not the PDF file itself, and exactly once.
        EXPECT_EQ(opened, QStringList { QFileInfo(pdf).absolutePath() });
        EXPECT_EQ(messages.infos, c.infos);
    }
}

TEST_F(PrintCommandTest, AnOldEscapeDoesNotCancelTheNextPrint)
{
    AddPictures(2);
    ui.PressKey(Qt::Key_Escape); // e.g. closing a menu a while ago
    ScriptedMessages messages;
    ui.BTPrint->click();
    EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join('\n').toStdString();
    EXPECT_EQ(Draws(), 2);
}

TEST_F(PrintCommandTest, EscapeDuringTheJobAsks)
{
    AddPictures(2);
    int steps = 0;
    form.SetPrintStepHook([&] {
        if (++steps == 2) // in the progress window, which is in front during the job
            QTest::keyClick(&progress, Qt::Key_Escape);
    });
    ScriptedMessages messages;
    messages.Answer({ true });
    ui.BTPrint->click();
    EXPECT_EQ(messages.all, QStringList { "Druck abbrechen?" });
    // The key arrives at the second step, when one picture is already drawn. After the yes the
    // second is not drawn, but the document is still ended, so the part already drawn goes out.
    EXPECT_EQ(Draws(), 1);
    EXPECT_EQ(printer.CallTexts().last(), "EndDoc");
}

TEST_F(PrintCommandTest, ClosingTheWindowDuringAPrintAsksThenEndsJobAndProgram)
{
    struct Case {
        bool cancel;
        int draws;
        bool closed;
    };
    // Answering no prints all 3 pictures and keeps the window open. Answering yes stops after 1
    // and closes it, so this row has to come last.
    const Case cases[] = { { false, 3, false }, { true, 1, true } };
    AddPictures(3);
    for (const Case& c : cases) {
        // Empties the record so that Draws() counts this round alone.
        printer.Clear();
        bool closed = false;
        QMetaObject::Connection connection
            = QObject::connect(&form, &MainWindow::Closed, [&closed] { closed = true; });
        int steps = 0;
        form.SetPrintStepHook([&] {
            if (++steps == 2) { // after the first picture
                EXPECT_FALSE(form.close()); // held until the job has ended
            }
        });
        ScriptedMessages messages;
        messages.Answer({ c.cancel });
        ui.BTPrint->click();
        EXPECT_EQ(messages.all, QStringList { "Druck abbrechen?" });
        EXPECT_EQ(Draws(), c.draws);
        EXPECT_EQ(printer.CallTexts().last(), "EndDoc");
        QApplication::processEvents(); // the close that waited for the job
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(form.isVisible(), !c.closed);
        // The slot writes to a variable of this round, so it must not stay connected once the
        // round is over.
        QObject::disconnect(connection);
    }
}

TEST_F(PrintCommandTest, NotStartedTwiceWhileAJobRuns)
{
    AddPictures(2);
    int again = 0;
    form.SetPrintStepHook([&] {
        // Acts at the first step alone. Were a second job to start, its own steps would otherwise
        // choose the menu entry again and nest further.
        if (again++ == 0) {
            EXPECT_TRUE(form.Printing());
            ui.Choose("Datei", "Drucken"); // the menu entry while the job lets events run
        }
    });
    ScriptedMessages messages;
    ui.BTPrint->click();
    EXPECT_EQ(printer.CallTexts().count("BeginDoc"), 1);
    EXPECT_EQ(Draws(), 2);
    EXPECT_FALSE(form.Printing());
}
