// The printer set-up opened after the scheduler of the chosen queue stopped answering: it opens
// within the time limit with the PDF file only, the printer becomes the PDF file printer, and
// the user is told once. Leaving a silent print system lasts for the whole process, so this
// program holds the one case. Needs the private test queue (scripts/test-printer.sh).
#include "support/scriptedmessages.h"
#include "support/silentserver.h"
#include "support/testprinter.h"
#include "ui/printer/currentprinter.h"

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <cups/cups.h>
#include <gtest/gtest.h>

TEST(PrinterSetupSilent, SchedulerThatStoppedAnsweringLeavesThePdfFileOnly)
{
    TestPrinterQueue queue;
    REQUIRE_TEST_PRINTER(queue);
    static const SilentServer server; // outlives the calls left waiting on it
    ASSERT_TRUE(server.Listening());
    constexpr int limitMs = 1500;
    qputenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS", QByteArray::number(limitMs));
    QtPrinterDevice& device = CurrentPrinter();
    ASSERT_TRUE(device.IsSystemPrinter()) << "no scheduler reached";
    cupsSetServer(server.Address().toLatin1().constData());

    QList<QStringList> listed;
    SetPrinterSetupRunner([&listed](QDialog& dialog) {
        QStringList names;
        if (auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("CBPrinter")))
            for (int i = 0; i < printers->count(); ++i)
                names << printers->itemText(i);
        listed << names;
        return int(QDialog::Rejected);
    });
    ScriptedMessages messages;
    // The windows repaint while the print system is asked: their timers keep firing.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(RunPrinterSetup(nullptr));
    const qint64 first = clock.restart();
    timer.stop();
    EXPECT_GT(ticks, 10);
    EXPECT_FALSE(RunPrinterSetup(nullptr)); // the print system is not asked again
    const qint64 second = clock.elapsed();
    SetPrinterSetupRunner({});

    EXPECT_LT(first, limitMs + 5000);
    EXPECT_LT(second, limitMs);
    const QStringList pdfOnly { QStringLiteral("PDF-Datei") };
    EXPECT_EQ(listed, QList<QStringList>({ pdfOnly, pdfOnly }));
    EXPECT_FALSE(device.IsSystemPrinter());
    EXPECT_EQ(device.Printer().outputFileName(), DefaultPdfPrinterFile());
    ASSERT_EQ(messages.infos.size(), 1) << messages.all.join('|').toStdString();
    EXPECT_TRUE(messages.infos[0].startsWith(QStringLiteral("Drucksystem antwortet nicht")));
    EXPECT_TRUE(messages.questions.isEmpty());
}
