// The golden page: one batch print from the picture files to the paper, compared with the first
// page it printed when that page was last looked at and found right. Everything it uses lies in
// tests/app/golden/:
//
//   foto-01.jpg foto-02.jpg foto-03.jpg  small photos; the second is upright, so it is turned
//   farbtafel.png     six hues at full colour, dark and pale, above eight grey steps
//   golden.FMT        the format template: 85 x 55 mm pictures in a 3 mm frame, 12 mm margins,
//                     cut marks (what each key means is written in the file)
//   warm.kvc          the colour correction the pictures are printed through (likewise)
//   seite1.png        the expected first page, rendered at 50 dpi
//   make-pictures.sh  how the four pictures were made
//
// In a fresh folder holding copies of these files the test runs
//
//   kelvora --print --template golden.FMT --colour warm.kvc --output seite.pdf
//           foto-01.jpg foto-02.jpg foto-03.jpg farbtafel.png
//
// (a PDF file is always A4), renders the first page of seite.pdf as "pdftoppm -r 50 -png" does and
// compares it with seite1.png within the tolerance explained at kNoticeable below.
//
// When the page changes on purpose (a new layout rule, a corrected colour engine), write
// seite1.png anew, look at it, and commit it together with the change:
//
//   KELVORA_UPDATE_GOLDEN=1 build/release/tests/app/test_app_golden
//
// On a mismatch the page as printed now and a map of the differences are written to the folder
// the test runs in (golden-seite1-actual.png, golden-seite1-diff.png).
#include "batchrun.h"
#include "support/pdftools.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
const QString kGoldenDir = QStringLiteral(KELVORA_SOURCE_DIR "/tests/app/golden");
const QString kExpectedPage = QStringLiteral("seite1.png");
constexpr int kDpi = 50;

// How far the page may be from the expected one: at most 0.5 % of its pixels may differ by more
// than 4 levels in any channel. Renderings of one PDF by pdftoppm with its anti-aliasing or its
// thin-line mode switched differ in about 0.03 % of the pixels, at edges and hairlines; decoders
// a level or two apart differ in none. Each fault tried on this page moved 3 % of the pixels or
// more: any one setting of warm.kvc left out (a curve, the cast, one saturation factor), a margin,
// the frame or the picture height 0.5 mm off (one pixel at 50 dpi), the pictures centred. Lines
// as thin as the cut marks are a few pixels here, below the tolerance; the print job's tests
// check those.
constexpr int kNoticeable = 4; // levels in one channel
constexpr double kMaxNoticeableShare = 0.005; // of the page's pixels

struct PageDifference {
    double noticeableShare = 0; // of the pixels, differing by more than kNoticeable
    double mean = 0; // levels, over every channel of every pixel: for the message only
    QImage map; // per pixel the largest channel difference, white where none
};

PageDifference Compare(const QImage& actual, const QImage& expected)
{
    const QImage a = actual.convertToFormat(QImage::Format_RGB888);
    const QImage e = expected.convertToFormat(QImage::Format_RGB888);
    PageDifference d;
    d.map = QImage(a.size(), QImage::Format_Grayscale8);
    double sum = 0;
    qint64 noticeable = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* re = e.constScanLine(y);
        uchar* rm = d.map.scanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            int most = 0;
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int(ra[3 * x + c]) - int(re[3 * x + c]));
                sum += diff;
                most = std::max(most, diff);
            }
            noticeable += most > kNoticeable;
            rm[x] = uchar(255 - most);
        }
    }
    const double pixels = double(a.width()) * a.height();
    d.noticeableShare = noticeable / pixels;
    d.mean = sum / (3 * pixels);
    return d;
}

using GoldenPage = TempDirTest;
} // namespace

TEST_F(GoldenPage, FirstPageAsPrintedBefore)
{
    // The input files, copied into the test's folder so that the command names them as a user
    // in that folder would.
    const QStringList pictures = { "foto-01.jpg", "foto-02.jpg", "foto-03.jpg", "farbtafel.png" };
    for (const QString& name : pictures + QStringList { "golden.FMT", "warm.kvc" })
        ASSERT_TRUE(QFile::copy(QDir(kGoldenDir).filePath(name), PathOf(name)))
            << name.toStdString();

    const QStringList options = { "--print", "--template", "golden.FMT", "--colour", "warm.kvc",
        "--output", "seite.pdf" };
    const ProgramRun run = RunKelvora(options + pictures, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QStringList render = { "-r", QString::number(kDpi), "-f", "1", "-l", "1", "-png",
        "-singlefile", PathOf("seite.pdf"), PathOf("seite1") };
    ASSERT_FALSE(RunTool(QStringLiteral("pdftoppm"), render).isNull());
    const QImage page(PathOf("seite1.png"));
    ASSERT_FALSE(page.isNull());

    const QString expectedPath = QDir(kGoldenDir).filePath(kExpectedPage);
    if (qEnvironmentVariableIntValue("KELVORA_UPDATE_GOLDEN") == 1) {
        QFile::remove(expectedPath);
        ASSERT_TRUE(QFile::copy(PathOf("seite1.png"), expectedPath));
        GTEST_SKIP() << "written " << expectedPath.toStdString()
                     << "; look at it before committing it";
    }
    const QImage expected(expectedPath);
    ASSERT_FALSE(expected.isNull()) << "no expected page " << expectedPath.toStdString()
                                    << " (KELVORA_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(page.size(), expected.size());
    const PageDifference d = Compare(page, expected);
    if (d.noticeableShare > kMaxNoticeableShare) {
        page.save(QStringLiteral("golden-seite1-actual.png"));
        d.map.save(QStringLiteral("golden-seite1-diff.png"));
    }
    EXPECT_LE(d.noticeableShare, kMaxNoticeableShare)
        << "mean difference " << d.mean << " levels; the page as printed now and the map of the "
        << "differences are golden-seite1-actual.png and golden-seite1-diff.png in "
        << QDir::currentPath().toStdString();
}
