// Printing through a real CUPS queue: the private test scheduler that scripts/test.sh starts
// (scripts/test-printer.sh). Its queue prints PDF into a file, 300 dpi, 4 mm margins.
#include "core/layout/pagegeometry.h"
#include "core/print/printergeometry.h"
#include "support/pdftools.h"
#include "support/silentserver.h"
#include "support/tempdir.h"
#include "support/testprinter.h"
#include "testpage.h"
#include "ui/printer/qtprinterdevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
class CupsQueueTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_PRINTER(printer);
        queueDir = printer.dir;
        output = printer.output;
        queue = printer.name;
        device.SelectDefaultPrinter();
    }
    // True once the queue has finished every job, so its output file is complete.
    bool WaitForQueue() const { return printer.WaitUntilIdle(); }

    TestPrinterQueue printer;
    QString queueDir, output, queue;
    QtPrinterDevice device;
};
} // namespace

TEST_F(CupsQueueTest, DefaultPrinterIsTheQueueAtItsOwnResolution)
{
    ASSERT_TRUE(device.IsSystemPrinter()) << "Qt fell back to PDF output: no scheduler reached";
    EXPECT_EQ(device.Printer().printerName(), queue);
    EXPECT_EQ(device.Description(), queue);
    EXPECT_EQ(device.DeviceCaps(DeviceCap::LogPixelsX), 300); // not Qt's 1200
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(device, g));
    EXPECT_EQ(g.PaperWidthPx, 2479); // 595 pt
    EXPECT_EQ(g.PaperHeightPx, 3508); // 842 pt
    // The queue cannot print the outer 4 mm; the device must not claim any of them.
    // Right and bottom also take the printable size's cut to whole millimetres.
    const double pixel = 25.4 / 300;
    for (double m : { g.MarginLeftMM, g.MarginTopMM, g.MarginRightMM, g.MarginBottomMM })
        EXPECT_GE(m, 4.0 - 1e-9);
    EXPECT_LT(g.MarginLeftMM, 4.0 + 2 * pixel);
    EXPECT_LT(g.MarginTopMM, 4.0 + 2 * pixel);
    EXPECT_LT(g.MarginRightMM, 5.0 + 2 * pixel);
    EXPECT_LT(g.MarginBottomMM, 5.0 + 2 * pixel);
    EXPECT_EQ(g.PrintWidthMM, 201); // 2383 px are 201.8 mm
}

TEST_F(CupsQueueTest, PaperOfTheQueueChangesTheGeometry)
{
    ASSERT_TRUE(device.IsSystemPrinter());
    device.Printer().setPageSize(QPageSize(QPageSize::Letter));
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(device, g));
    EXPECT_EQ(g.PaperWidthPx, 2550); // 8.5 in at 300 dpi
    EXPECT_EQ(g.PaperHeightPx, 3300);
    EXPECT_GE(g.MarginLeftMM, 4.0 - 1e-9);
}

TEST_F(CupsQueueTest, PrintsPictureThroughTheQueue)
{
    ASSERT_TRUE(device.IsSystemPrinter());
    QFile::remove(output);
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    DrawTestPage(device);
    ASSERT_TRUE(device.EndDoc(&error)) << error.toStdString();
    EXPECT_GT(device.LastJobId(), 0);
    ASSERT_TRUE(device.IsSystemPrinter()) << "the job went to a plain PDF file, not to the queue";
    ASSERT_TRUE(WaitForQueue());
    ASSERT_TRUE(QFile::exists(output)) << "no job output; see " << queueDir.toStdString() << "/log";
    EXPECT_EQ(PdfPageCount(output), 1);
    EXPECT_EQ(PdfPageSizePt(output), QSizeF(595, 842));
    const int offset = device.DeviceCaps(DeviceCap::PhysicalOffsetX);
    EXPECT_EQ(offset, 48); // 11.34 pt at 300 dpi, rounded up
    CheckTestPage(
        output, 300, QPoint(offset, device.DeviceCaps(DeviceCap::PhysicalOffsetY)), dir.path());
}

TEST_F(CupsQueueTest, SchedulerThatStopsAnsweringEndsTheDocumentWithinTheLimit)
{
    ASSERT_TRUE(device.IsSystemPrinter());
    const SilentServer server;
    ASSERT_TRUE(server.Listening());
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    DrawTestPage(device);
    qputenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS", "1500");
    cupsSetServer(server.Address().toLatin1().constData());
    QElapsedTimer clock;
    clock.start();
    const bool delivered = device.EndDoc(&error);
    const qint64 took = clock.elapsed();
    cupsSetServer(nullptr);
    qunsetenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS");
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(error.contains(QStringLiteral("Drucksystem antwortet nicht")))
        << error.toStdString();
    EXPECT_LT(took, 10000);
    EXPECT_FALSE(device.DocOpen());
}

TEST_F(CupsQueueTest, PrintSystemThatAnswersOrIsMissingIsNotLeft)
{
    // Only a silent scheduler is left for the session (see the silent printer set-up test): one
    // that is missing fails fast anyway and may be started later.
    const struct {
        const char* server; // null: the test scheduler
        PrintSystemState expected;
    } cases[] = {
        { nullptr, PrintSystemState::Answers },
        { "/nonexistent/kelvora-cups.sock", PrintSystemState::Unreachable },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server ? c.server : "test scheduler");
        cupsSetServer(c.server);
        const PrintSystemState state = CheckPrintSystem();
        cupsSetServer(nullptr);
        EXPECT_EQ(state, c.expected);
        EXPECT_FALSE(PrintSystemSilenced());
    }
    device.SelectDefaultPrinter();
    EXPECT_TRUE(device.IsSystemPrinter());
}
