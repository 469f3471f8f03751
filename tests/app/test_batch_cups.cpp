// Batch printing through a real print queue: the private CUPS scheduler that scripts/test.sh
// starts (scripts/test-printer.sh), whose queue "KelvoraTest" writes each job to a PDF file.
// All cases are one test, so that no two of them print to the queue at the same time.
#include "batchrun.h"
#include "support/pdftools.h"
#include "support/tempdir.h"
#include "support/testprinter.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace
{
class BatchCupsTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        REQUIRE_TEST_PRINTER(printer);
        queueDir = printer.dir;
        output = printer.output;
        queue = printer.name;
        samples = WriteSamples(dir.path(), 3, QStringLiteral("900x600"));
        ASSERT_EQ(samples.size(), 3) << "kelvora_samples failed";
    }
    bool WaitForQueue() const { return printer.WaitUntilIdle(); }
    TestPrinterQueue printer;
    QString queueDir, output, queue;
    QStringList samples;
};

std::string Show(const ProgramRun& run)
{
    return QStringLiteral("exit %1\nstderr:\n%2").arg(run.exitCode).arg(run.err).toStdString();
}
} // namespace

TEST_F(BatchCupsTest, PrintsThroughTheNamedAndTheDefaultQueue)
{
    struct Case {
        const char* what;
        QStringList destination;
        int pictures;
    };
    const Case cases[] = {
        { "--printer", { "--printer", queue }, 2 },
        { "the default printer", {}, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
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
