// The main window's print through a queue whose scheduler stops answering while the document is
// sent: the window keeps handling its events during the wait, Escape and closing the window give
// the job up as during the print, and without either the job ends at the time limit with the
// reason; the gray wedge's print repaints the same way. Needs the private test queue
// (scripts/test-printer.sh).
#include "support/mainwindowparts.h"
#include "support/scriptedmessages.h"
#include "support/silentserver.h"
#include "support/tempdir.h"
#include "support/testprinter.h"
#include "ui/controls/realedit.h"
#include "ui/printer/qtprinterdevice.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/graywedgedialog.h"
#include "ui/windows/mainwindow.h"
#include "ui/windows/printoptionswindow.h"
#include "ui/windows/printprogresswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cups/cups.h>
#include <gtest/gtest.h>

namespace
{
constexpr int kLimitMs = 3000;

// What the user does once the progress window says that the job waits for the print system.
enum class DuringWait { Nothing, PressEscape, CloseWindow };

struct WaitCase {
    const char* name;
    DuringWait action;
    bool cancelled; // the job ends before the limit, given up
};

class PrintWaitTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_PRINTER(queue);
        device.SelectDefaultPrinter();
        ASSERT_TRUE(device.IsSystemPrinter()) << "no scheduler reached";
        qputenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS", QByteArray::number(kLimitMs));
        form.SetPrintWindows(&progress, &options);
        options.EDOutputRes->SetValue(50);
        form.resize(900, 700);
        form.show();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString file = PathOf(QStringLiteral("bild.png"));
        ASSERT_TRUE(picture.save(file));
        form.SetFileDialogs({ .OpenPictures = [file] { return QStringList { file }; } });
        form.AddPictures();
        ASSERT_EQ(form.Pictures().Count(), 1);
        ui.CBFrame->setChecked(false);
        ui.EDBreite->SetValue(40);
        ui.EDHoehe->SetValue(30);
        for (RealSpinEdit* margin : { ui.PFtop, ui.PFleft, ui.PFright, ui.PFbottom })
            margin->SetValue(10); // beyond the queue's 4 mm strips
        form.RefreshLayout();
        // The scheduler falls silent once the pages are drawn, before the document is sent.
        form.SetPrintStepHook([this] { cupsSetServer(server.Address().toLatin1().constData()); });
    }
    void TearDown() override
    {
        cupsSetServer(nullptr);
        qunsetenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS");
    }

    TestPrinterQueue queue;
    SilentServer server;
    QtPrinterDevice device;
    PrintProgressWindow progress;
    PrintOptionsWindow options;
    MainWindow form { &device };
    MainWindowParts ui { form };
};
} // namespace

TEST_F(PrintWaitTest, WindowKeepsRunningWhileTheJobWaitsForTheScheduler)
{
    ASSERT_TRUE(server.Listening());
    const WaitCase cases[] = {
        { "nothing: the limit ends the job", DuringWait::Nothing, false },
        { "Escape, answered yes", DuringWait::PressEscape, true },
        { "closing the window, answered yes", DuringWait::CloseWindow, true },
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        form.show();
        ScriptedMessages messages;
        if (c.action != DuringWait::Nothing)
            messages.Answer({ true });
        // A timer of the window's own: it fires only while the window's events are handled.
        int ticks = 0;
        bool acted = false;
        QString waiting;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            const QString text = progress.text->text();
            if (!text.startsWith(QStringLiteral("warte auf das Drucksystem")) || acted)
                return;
            waiting = text;
            acted = true;
            // The windows' events run, yet the printer stays taken until the job has ended.
            QString refusal;
            EXPECT_FALSE(device.BeginDoc(&refusal));
            EXPECT_FALSE(refusal.isEmpty());
            EXPECT_TRUE(device.Busy());
            if (c.action == DuringWait::PressEscape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                progress.FormKeyDown(&escape);
            } else if (c.action == DuringWait::CloseWindow) {
                form.close();
            }
        });
        timer.start(20);
        QElapsedTimer clock;
        clock.start();
        ui.BTPrint->click();
        const qint64 took = clock.elapsed();
        timer.stop();
        cupsSetServer(nullptr);

        EXPECT_FALSE(waiting.isEmpty()) << "the progress window never said what it waits for";
        EXPECT_GT(ticks, 10) << "the window's events stood still during the wait";
        ASSERT_NE(form.LastPrintReport(), nullptr);
        EXPECT_EQ(form.LastPrintReport()->PicturesPrinted, 1);
        const QString reason = form.LastPrintReport()->DeliveryError;
        ASSERT_EQ(messages.infos.size(), 1) << messages.all.join('|').toStdString();
        EXPECT_EQ(messages.infos[0], QStringLiteral("Druck fehlgeschlagen: ") + reason);
        if (c.cancelled) {
            EXPECT_EQ(messages.questions, QStringList { QStringLiteral("Druck abbrechen?") });
            EXPECT_TRUE(reason.startsWith(QStringLiteral("abgebrochen"))) << reason.toStdString();
            EXPECT_LT(took, kLimitMs);
        } else {
            EXPECT_TRUE(messages.questions.isEmpty());
            EXPECT_TRUE(reason.startsWith(QStringLiteral("Drucksystem antwortet nicht")))
                << reason.toStdString();
            EXPECT_GE(took, kLimitMs);
            EXPECT_LT(took, kLimitMs + 5000);
        }
        EXPECT_FALSE(form.Printing());
        EXPECT_FALSE(device.DocOpen());
        // A window closed during the wait closes once the job has ended.
        QApplication::processEvents();
        EXPECT_EQ(form.isVisible(), c.action != DuringWait::CloseWindow);
    }
}

TEST(GrayWedgeWait, WindowsRepaintWhileTheWedgeWaitsForTheScheduler)
{
    TestPrinterQueue queue;
    REQUIRE_TEST_PRINTER(queue);
    QtPrinterDevice device;
    device.SelectDefaultPrinter();
    ASSERT_TRUE(device.IsSystemPrinter()) << "no scheduler reached";
    const SilentServer server;
    ASSERT_TRUE(server.Listening());
    ScriptedMessages messages;
    ColorCorrection correction;
    ColorDialog dlg { correction, nullptr };
    GrayWedgeDialog form3 { &dlg };
    dlg.SetGrayWedgePrint(&form3, &device, [] { return 100; });
    form3.SetRunner([](GrayWedgeDialog&) { return int(QDialog::Accepted); });
    dlg.show();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    qputenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS", QByteArray::number(kLimitMs));
    cupsSetServer(server.Address().toLatin1().constData());
    timer.start(20);
    dlg.findChild<QPushButton*>("BTPrintGkril")->click();
    timer.stop();
    cupsSetServer(nullptr);
    qunsetenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS");
    EXPECT_GT(ticks, 10) << "the windows stood still during the wait";
    ASSERT_EQ(messages.infos.size(), 1) << messages.all.join('|').toStdString();
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("Drucksystem antwortet nicht")))
        << messages.infos[0].toStdString();
    EXPECT_EQ(form3.Position(), 1) << "a wedge that did not arrive moves nothing on";
    EXPECT_FALSE(device.DocOpen());
}
