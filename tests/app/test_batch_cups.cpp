// Batch printing through a real print queue: the private CUPS scheduler that scripts/test.sh
// starts (scripts/test-printer.sh), whose queue "KelvoraTest" writes each job to a PDF file.
// All cases are one test, so that no two of them print to the queue at the same time.
#include "batchrun.h"
#include "support/pdftools.h"
#include "support/tempdir.h"
#include "support/testprinter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{
class BatchCupsTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        // The copies below read members of printer, so this has to come before them.
        REQUIRE_TEST_PRINTER(printer);
        queueDir = printer.dir;
        output = printer.output;
        queue = printer.name;
        // The test bodies rely on exactly three pictures: the default printer case takes all of
        // them with mid(0, 3), and the --printer case takes the first two.
        samples = WriteSamples(dir.path(), 3, QStringLiteral("900x600"));
        ASSERT_EQ(samples.size(), 3) << "kelvora_samples failed";
    }
    // Kelvora's exit does not mean the PDF is finished, as the queue writes it on its own. Wait
    // here before looking at output; otherwise a check that no file exists could pass merely
    // because it came too early.
    bool WaitForQueue() const { return printer.WaitUntilIdle(); }
    TestPrinterQueue printer;
    QString queueDir, output, queue;
    QStringList samples;
};

// Kelvora's spool files in Folder (Qt puts its runtime folder there too).
QStringList SpoolFiles(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("kelvora-spool-*") }, QDir::Files);
}

std::string Show(const ProgramRun& run)
{
    // The error text goes in last, so a percent sign followed by a digit in it is not taken for a
    // placeholder.
    return QStringLiteral("exit %1\nstderr:\n%2").arg(run.exitCode).arg(run.err).toStdString();
}
} // namespace

TEST_F(BatchCupsTest, PrintsThroughTheNamedAndTheDefaultQueue)
{
    struct Case {
        const char* what;
        // Empty means that no --printer argument is passed. The queue's name is still expected in
        // the message, so the test queue has to be the default one too.
        QStringList destination;
        int pictures;
    };
    const Case cases[] = {
        { "--printer", { "--printer", queue }, 2 },
        { "the default printer", {}, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A PDF left by the previous case would satisfy the checks below even if this run printed
        // nothing.
        QFile::remove(output);
        const ProgramRun run
            = RunKelvora(QStringList { "--print", "--margins", "auto", "--dpi", "100" }
                    + c.destination + samples.mid(0, c.pictures),
                dir.path());
        ASSERT_EQ(run.exitCode, 0) << Show(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Drucke auf: ") + queue)) << Show(run);
        ASSERT_TRUE(WaitForQueue());
        ASSERT_TRUE(QFileInfo::exists(output))
            << "no job output; see " << queueDir.toStdString() << "/log";
        EXPECT_EQ(PdfPageCount(output), 1);
        // A4 in whole points: 210 mm / 25.4 * 72 is about 595, and 297 mm gives about 842. All
        // pictures of a case share this one page.
        EXPECT_EQ(PdfPageSizePt(output), QSizeF(595, 842));
        EXPECT_EQ(PdfImages(output).size(), c.pictures);
    }
    // A queue that does not exist: nothing printed, the job failed.
    QFile::remove(output);
    const ProgramRun run = RunKelvora(
        QStringList { "--print", "--printer", "GibtEsNicht", "--margins", "auto" } + samples,
        dir.path());
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("GibtEsNicht"))) << Show(run);
    ASSERT_TRUE(WaitForQueue());
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(BatchCupsTest, JobsTheQueueDidNotTakeWholeAreFailures)
{
    // The spool file goes to a folder of the test's own, so leftovers can be seen.
    QTemporaryDir spool;
    // Starts from the full environment and replaces only TMPDIR, so the child keeps every other
    // setting of the test run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), spool.path());
    const QStringList args = QStringList { "--print", "--printer", queue, "--margins", "auto",
        "--dpi", "150", "--lossless" } // lossless pictures outgrow the spool limit below at once
        + samples;
    struct Case {
        const char* what;
        std::function<void()> childSetup;
        const char* message;
    };
    const Case cases[] = {
        // The scheduler's English ("... is not accepting jobs.") gives way to the German reason.
        { "a queue that rejects jobs", {}, "abgelehnt: sie nimmt keine Aufträge an (Meldung" },
        // The spool file cannot grow beyond 64 KB, as in a full temporary folder.
        { "a full temporary folder",
            [] {
                // Soft and hard limit are both 65536 bytes. Writing past that raises SIGXFSZ,
                // which ends a process by default, so the exit code 1 expected below also shows
                // that the program lived on to report the failure.
                const rlimit small = { 64 * 1024, 64 * 1024 };
                ::setrlimit(RLIMIT_FSIZE, &small);
            },
            "nicht vollständig geschrieben" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty std::function compares equal to nullptr, so the case without a setup step is
        // the one that rejects jobs. A further case with no childSetup would close the queue as
        // well.
        const bool reject = c.childSetup == nullptr;
        if (reject)
            RunTool(QStringLiteral("cupsreject"),
                { QStringLiteral("-r"), QStringLiteral("Wartung"), queue });
        QFile::remove(output);
        const ProgramRun run = RunKelvora(args, dir.path(), env, c.childSetup);
        // Reopened before any check, because a failing ASSERT leaves the test at once and would
        // keep the queue closed for later tests.
        if (reject)
            RunTool(QStringLiteral("cupsaccept"), { queue });
        EXPECT_EQ(run.exitCode, 1) << Show(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Druck fehlgeschlagen"))) << Show(run);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << Show(run);
        if (reject) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("Wartung"))) << "the queue's state\n"
                                                                     << Show(run);
        }
        EXPECT_FALSE(run.err.contains(QStringLiteral("Seiten gedruckt"))) << Show(run);
        EXPECT_FALSE(run.err.contains(QStringLiteral("accepting"))) << Show(run);
        EXPECT_TRUE(SpoolFiles(spool.path()).isEmpty()) << "spool file left";
        ASSERT_TRUE(WaitForQueue());
        EXPECT_FALSE(QFileInfo::exists(output)) << "nothing printed";
    }
}

TEST_F(BatchCupsTest, EndedFromOutsideItLeavesNoSpoolFile)
{
    QTemporaryDir spool;
    const QStringList big
        = WriteSamples(PathOf(QStringLiteral("gross")), 8, QStringLiteral("3000x2000"));
    ASSERT_EQ(big.size(), 8);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), spool.path());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(KELVORA_EXE),
        QStringList { "--print", "--printer", queue, "--margins", "auto", "--dpi", "300" } + big);
    ASSERT_TRUE(p.waitForStarted());
    QDeadlineTimer deadline(120000);
    QByteArray progress;
    // Output is collected across reads because the message may arrive in pieces. The short 5 ms
    // wait lets the loop react soon after the second picture is reported, while most of the job is
    // still ahead.
    while (!progress.contains("Bild 2 von 8") && p.state() == QProcess::Running
        && !deadline.hasExpired()) {
        p.waitForReadyRead(5);
        progress += p.readAllStandardError();
    }
    // processId() is 0 once the process has ended, and kill(0, ...) would signal the test's own
    // process group.
    ASSERT_EQ(p.state(), QProcess::Running) << progress.toStdString();
    ::kill(pid_t(p.processId()), SIGSTOP);
    // The child is stopped, so it cannot finish and remove the file between this check and the
    // signal.
    EXPECT_FALSE(SpoolFiles(spool.path()).isEmpty()) << "the spool file is being written";
    // SIGTERM stays pending while the child is stopped and takes effect on SIGCONT, so it arrives
    // while the spool file seen above still exists.
    p.terminate();
    ::kill(pid_t(p.processId()), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // Qt reports CrashExit for death by a signal. A child that cleaned up and then called exit()
    // would give NormalExit and fail here.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "ended by its signal";
    EXPECT_TRUE(SpoolFiles(spool.path()).isEmpty())
        << SpoolFiles(spool.path()).join(' ').toStdString();
    ASSERT_TRUE(WaitForQueue());
}
