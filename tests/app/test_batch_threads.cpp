// The batch print on two threads against the same print on one (KELVORA_THREADS): the real
// executable must write the same PDF, page for page and picture for picture, whether the
// pictures are prepared ahead on worker threads or one after the other.
#include "batchrun.h"
#include "support/pdftools.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace
{
class BatchThreadsTest : public TempDirTest
{
protected:
    // Prints Files with Options on Threads threads into NAME.pdf; its path.
    QString PrintOn(int threads, const QString& name, const QStringList& options,
        const QStringList& files, QString* progress)
    {
        const QString out = PathOf(name + QStringLiteral(".pdf"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELVORA_THREADS"), QString::number(threads));
        const ProgramRun run = RunKelvora(QStringList { QStringLiteral("--print") } + options
                + QStringList { "--output", out } + files,
            dir.path(), env);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        *progress = run.err;
        return out;
    }

    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The document without the moment it was made, the only thing two runs may differ in.
    static QByteArray WithoutDates(QByteArray pdf)
    {
        static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[^)]*\\)"));
        const QString text = QString::fromLatin1(pdf);
        return text.contains(date) ? QString(text).replace(date, "/CreationDate ()").toLatin1()
                                   : pdf;
    }

    // The embedded pictures, extracted losslessly, in document order.
    QList<QByteArray> Pictures(const QString& pdf, const QString& folder)
    {
        const QString into = PathOf(folder);
        EXPECT_TRUE(QDir().mkpath(into));
        RunTool(QStringLiteral("pdfimages"), { "-png", pdf, into + QStringLiteral("/bild") });
        QList<QByteArray> pictures;
        for (const QString& file : QDir(into).entryList(QDir::Files, QDir::Name))
            pictures << Read(into + QLatin1Char('/') + file);
        return pictures;
    }
};
} // namespace

TEST_F(BatchThreadsTest, TwoThreadsWriteTheSamePdfAsOne)
{
    // Landscape and upright photos (the layout turns the upright ones), more than fit a sheet.
    const QStringList files = WriteSamples(PathOf("fotos"), 11, QStringLiteral("1200x900"));
    ASSERT_EQ(files.size(), 11) << "kelvora_samples failed";
    struct Row {
        const char* what;
        QStringList options;
    };
    const Row rows[] = {
        { "eight to the sheet", { "--format", "100x70", "--margins", "auto", "--dpi", "150" } },
        { "names and cut marks, frame",
            { "--format", "70x50", "--margins", "auto", "--frame", "2", "--names=3", "--cut-marks",
                "--dpi", "200" } },
        { "colour corrected",
            { "--format", "90x60", "--margins", "auto", "--dpi", "120", "--colour-correction" } },
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++n;
        QString progressOne, progressTwo;
        const QString one
            = PrintOn(1, QStringLiteral("eins%1").arg(n), row.options, files, &progressOne);
        const QString two
            = PrintOn(2, QStringLiteral("zwei%1").arg(n), row.options, files, &progressTwo);
        EXPECT_EQ(progressTwo.replace("zwei", "eins"), progressOne);
        ASSERT_GT(PdfPageCount(one), 1);
        EXPECT_EQ(PdfPageCount(two), PdfPageCount(one));
        EXPECT_EQ(RunTool(QStringLiteral("pdfimages"), { "-list", two }),
            RunTool(QStringLiteral("pdfimages"), { "-list", one }));
        const QList<QByteArray> picturesOne = Pictures(one, QStringLiteral("b1-%1").arg(n));
        const QList<QByteArray> picturesTwo = Pictures(two, QStringLiteral("b2-%1").arg(n));
        ASSERT_EQ(picturesOne.size(), files.size());
        ASSERT_EQ(picturesTwo.size(), picturesOne.size());
        for (qsizetype k = 0; k < picturesOne.size(); ++k)
            EXPECT_TRUE(picturesTwo[k] == picturesOne[k]) << "picture " << k;
        EXPECT_TRUE(WithoutDates(Read(two)) == WithoutDates(Read(one)));
    }
}
