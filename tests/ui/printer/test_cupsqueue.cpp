// Printing through a real CUPS queue: the private test scheduler that scripts/test.sh starts
// (scripts/test-printer.sh). Its queue prints PDF into a file, 300 dpi, 4 mm margins.
#include "core/layout/pagegeometry.h"
#include "core/print/printergeometry.h"
#include "support/gateserver.h"
#include "support/pdftools.h"
#include "support/silentserver.h"
#include "support/tempdir.h"
#include "support/testprinter.h"
#include "testpage.h"
#include "ui/printer/cupsprinter.h"
#include "ui/printer/qtprinterdevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QThread>

#include <cstring>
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

// The states of the queue's jobs numbered FirstId and above (at most 500, the scheduler's
// limit). Asked from a job number on: the scheduler lists only 500 jobs of a long history.
QList<QPair<int, int>> JobsFrom(const QString& queue, int firstId)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
        "/printers/%s", queue.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "first-job-id", firstId);
    static const char* const wanted[] = { "job-id", "job-state" };
    ippAddStrings(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QList<QPair<int, int>> jobs; // id, state
    int id = 0, state = 0;
    auto flush = [&] {
        if (id > 0)
            jobs << qMakePair(id, state);
        id = state = 0;
    };
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (!name || ippGetGroupTag(a) != IPP_TAG_JOB) {
            flush();
            continue;
        }
        if (!std::strcmp(name, "job-id"))
            id = ippGetInteger(a, 0);
        else if (!std::strcmp(name, "job-state"))
            state = ippGetInteger(a, 0);
    }
    flush();
    ippDelete(response);
    return jobs;
}

int LastJob(const QString& queue)
{
    int last = 0;
    for (;;) {
        const QList<QPair<int, int>> jobs = JobsFrom(queue, last + 1);
        for (const auto& job : jobs)
            last = std::max(last, job.first);
        if (jobs.size() < 500)
            return last;
    }
}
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

TEST_F(CupsQueueTest, JobGivenUpIsWithdrawnWhenTheSchedulerAnswersLate)
{
    ASSERT_TRUE(device.IsSystemPrinter());
    GateServer gate(cupsServer()); // the test scheduler, behind a gate that is shut for now
    ASSERT_TRUE(gate.Listening());
    const int before = LastJob(queue);
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    DrawTestPage(device);
    qputenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS", "20000");
    // The user gives the job up once it waits for the print system.
    device.SetDeliveryWait([](const QString& waitingFor) {
        return waitingFor.startsWith(QStringLiteral("warte auf das Drucksystem"));
    });
    cupsSetServer(gate.Address().constData());
    const bool delivered = device.EndDoc(&error);
    cupsSetServer(nullptr);
    device.SetDeliveryWait({});
    EXPECT_FALSE(delivered);
    EXPECT_EQ(error, PrintSystemWaitCancelledText());

    // The scheduler answers after all: the job it was sent is withdrawn, never printed.
    gate.Open();
    QElapsedTimer clock;
    clock.start();
    QList<int> states;
    do {
        QThread::msleep(50);
        states.clear();
        for (const auto& job : JobsFrom(queue, before + 1))
            states << job.second;
    } while (clock.elapsed() < 15000
        && (states.isEmpty() || states.count(IPP_JSTATE_CANCELED) != states.size()));
    qunsetenv("KELVORA_PRINT_SYSTEM_TIMEOUT_MS");
    ASSERT_FALSE(states.isEmpty()) << "the job never reached the scheduler";
    EXPECT_EQ(states, QList<int>(states.size(), IPP_JSTATE_CANCELED));
}
