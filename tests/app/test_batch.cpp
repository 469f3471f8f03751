// Batch printing end to end: the real kelvora executable with sample photos in and a PDF (or a
// print queue) out, looked at through poppler-utils the way a reader of the PDF would.
#include "batchrun.h"
#include "core/colour/colordialogmodel.h"
#include "core/colour/colorengine.h"
#include "core/settings/settingsstore.h"
#include "support/pdftools.h"
#include "support/silentserver.h"
#include "support/tempdir.h"
#include "support/testpictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The PDF printer of --output: A4 at 600 dpi.
constexpr int kDpi = 600;
// 600 / 25.4 is about 23.62 pixels to the millimetre, so a 5 mm margin is about 118 pixels.
constexpr double kPxPerMM = kDpi / 25.4;

// The sample photos are made once and shared by all tests, which must therefore read or copy them
// but not change them. Each test's own files go to the folder that TempDirTest provides as dir.
class BatchTest : public TempDirTest
{
protected:
    static void SetUpTestSuite()
    {
        samplesDir = std::make_unique<QTemporaryDir>();
        // Landscape and upright photos, larger than any output size below needs.
        samples = WriteSamples(samplesDir->path(), 10, QStringLiteral("1200x800"));
    }
    static void TearDownTestSuite() { samplesDir.reset(); }
    // A failed ASSERT here skips the test body, so no test reaches samples[0] of an empty list.
    void SetUp() override { ASSERT_EQ(samples.size(), 10) << "kelvora_samples failed"; }

    // Runs "kelvora --print ARGS" in the test's folder.
    ProgramRun Print(const QStringList& args) const
    {
        return RunKelvora(QStringList { QStringLiteral("--print") } + args, dir.path());
    }
    // mid() stops at the end of the list: a count above 10 would quietly give 10 pictures.
    static QStringList Samples(int count) { return samples.mid(0, count); }
    // A file that cannot be opened reads as empty, so comparing it with known non-empty bytes
    // fails as it should.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static inline std::unique_ptr<QTemporaryDir> samplesDir;
    static inline QStringList samples;
};

// Bounds of the pixels that are not paper white.
QRect InkBounds(const QImage& image)
{
    // Starts null and grows by one pixel at a time; a page without ink gives a null rectangle. The
    // limit of 235 leaves very light pixels out of the bounds.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 235)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

std::string Show(const ProgramRun& run)
{
    // Both outputs go into one arg() call, which fills its places in a single pass. With two
    // calls, a "%3" within the standard output would be taken for the place of the error text.
    return QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3")
        .arg(run.exitCode)
        .arg(run.out, run.err)
        .toStdString();
}
} // namespace

TEST_F(BatchTest, PrintsEveryPictureWhereTheLayoutPlacesIt)
{
    // Measures the result twice: by the pictures embedded in the PDF, and by the ink on the
    // rendered first sheet.
    const QString out = PathOf(QStringLiteral("out.pdf"));
    const ProgramRun run = Print(
        QStringList { "--format", "100x70", "--margins", "5", "--dpi", "100", "--output", out }
        + Samples(6));
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    // 190 x 280 mm usable of A4 hold one column of four 100 x 70 cells.
    EXPECT_EQ(PdfPageCount(out), 2);
    // 210 x 297 mm at 72 points to the inch is 595.3 x 841.9, rounded to 595 x 842.
    EXPECT_EQ(PdfPageSizePt(out), QSizeF(595, 842));
    const QList<PdfImageInfo> images = PdfImages(out);
    ASSERT_EQ(images.size(), 6);
    // 100 mm at 100 dpi is 393.7 pixels and 66.67 mm is 262.5, which arrive as 394 x 262. Indices
    // 0 to 3 lie on sheet 1, indices 4 and 5 on sheet 2.
    for (int i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].page, i < 4 ? 1 : 2);
        // 3:2 photos fill the 100 mm width: 100 x 66.7 mm at 100 dpi, upright ones turned.
        EXPECT_EQ(QSize(images[i].width, images[i].height), QSize(394, 262)) << i;
    }
    // The first picture: its cell's corner at the 5 mm margins, 100 x 66.67 mm (the second one
    // starts at 75 mm, below the part rendered).
    const QImage page = RenderPdfPage(out, kDpi, QRect(0, 0, 2700, 1740), dir.path());
    // The rendered part is 2700 x 1740 pixels, about 114 x 73.7 mm. The first picture ends at 105
    // and 71.7 mm and fits in; the second starts at 75 mm and stays out, so the ink bounds belong
    // to one picture.
    ASSERT_FALSE(page.isNull());
    const QRect ink = InkBounds(page);
    EXPECT_NEAR(ink.left(), 5 * kPxPerMM, 1.0);
    EXPECT_NEAR(ink.top(), 5 * kPxPerMM, 1.0);
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge: 105
    // mm is about pixel 2480.
    EXPECT_NEAR(ink.right() + 1, 105 * kPxPerMM, 1.0);
    EXPECT_NEAR(ink.bottom() + 1, (5 + 100.0 * 2 / 3) * kPxPerMM, 1.0);
    // A progress line per picture with its sheet, and where the PDF went.
    EXPECT_TRUE(run.err.contains(QStringLiteral("Seite 2 von 2, Bild 6 von 6: drucke Bild 6")))
        << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("PDF geschrieben: ") + out)) << Show(run);
    // The name used while writing must be gone once the PDF is complete.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".part")));
}

// Before paper is spent: what the sheets will hold, which picture is too small for its format,
// and an arrangement that needs fewer sheets (said, not applied).
TEST_F(BatchTest, SummaryLowResolutionAndAHintBeforePrinting)
{
    // 300 pixels across 130 mm (5.12 inches) are 58.6 ppi, reported as 58. The 3:2 picture is then
    // 86.7 mm high, which the message rounds to 87.
    const QString small = PathOf(QStringLiteral("klein.png"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    ASSERT_TRUE(picture.save(small));
    const QString out = PathOf(QStringLiteral("out.pdf"));
    const ProgramRun run = Print(
        QStringList { "--format", "130x90", "--margins", "5", "--dpi", "100", "--output", out }
        + Samples(7) + QStringList { small });
    // Eight pictures at three to a sheet need three sheets. In landscape two columns of 130 mm and
    // two rows of 90 mm fit, so four to a sheet need two.
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    // Three 130 x 90 cells to a portrait sheet; four to a landscape one.
    for (const char* line : { "8 Bilder auf 3 Blatt A4 · 3 je Blatt · Papier genutzt ",
             " · kleinste Auflösung 58 ppi (klein.png)\n",
             "Kelvora: klein.png: nur 58 ppi bei 130 x 87 mm — für gute Drucke mindestens 150 "
             "ppi (besser 300)\n",
             "Tipp: Mit Papier quer: 2 statt 3 Blatt\n" })
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(line))) << line << Show(run);
    // indexOf() gives -1 for a missing text, which would pass as "earlier"; the loop above has
    // already made sure that the hint is there.
    EXPECT_LT(
        run.err.indexOf(QStringLiteral("Tipp:")), run.err.indexOf(QStringLiteral("drucke Bild 1")));
    // Still three sheets: the hint of two has not changed the job.
    EXPECT_EQ(PdfPageCount(out), 3);
}

TEST_F(BatchTest, PresetPrintsEightToTheSheetWithNamesAndMarks)
{
    // Ten pictures for an eight-picture preset: indices 0 to 7 fill the first sheet, 8 and 9 go to
    // the second.
    const QString out = PathOf(QStringLiteral("acht.pdf"));
    const ProgramRun run = Print(QStringList { "--format", "8x (10 x 7)", "--cut-marks",
                                     "--names=3", "--dpi", "75", "--output", out }
        + Samples(10));
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_EQ(PdfPageCount(out), 2);
    const QList<PdfImageInfo> images = PdfImages(out);
    ASSERT_EQ(images.size(), 10);
    EXPECT_EQ(images[7].page, 1);
    EXPECT_EQ(images[8].page, 2);
    // 100 x 66.7 mm at 75 dpi is 295 x 197 pixels. The JPEG is decoded at the smallest scale that
    // still covers that, and a picture no more than 10 % wider than needed goes out as it is.
    EXPECT_GE(images[0].width, 295);
    // A quarter of 1200 x 800 is 300 x 200, which covers 295 x 197. The upper limit below is 295
    // plus 10 %, so 324, and a picture embedded at its full 1200 pixels would fail it.
    EXPECT_GE(images[0].height, 197);
    EXPECT_LE(images[0].width, 324);
    // pdftotext finds the name only if it was printed as text and not as part of a picture.
    const QString text = RunTool(QStringLiteral("pdftotext"), { out, QStringLiteral("-") });
    EXPECT_TRUE(text.contains(QStringLiteral("foto-01.jpg"))) << text.toStdString();
}

TEST_F(BatchTest, MissingAndBrokenFilesAreNamedAndTheOthersPrinted)
{
    // Four names are given and two can be printed. The job goes on past the bad ones, but its exit
    // code still tells a script that something was left out.
    const QString out = PathOf(QStringLiteral("out.pdf"));
    const QString broken = WriteFile(QStringLiteral("kaputt.jpg"), QByteArray("kein JPEG", 9));
    const ProgramRun run = Print(QStringList {
        "--margins", "auto", "--output", out, samples[0], "fehlt.jpg", broken, samples[1] });
    // Code 1, although a PDF was written: a partly printed job does not count as a success.
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("fehlt.jpg\": Datei nicht gefunden"))) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("kaputt.jpg"))) << Show(run);
    ASSERT_TRUE(QFileInfo::exists(out)) << Show(run);
    EXPECT_EQ(PdfImages(out).size(), 2);
}

TEST_F(BatchTest, DamagedPictureIsNamedNotPrintedAndTheJobFails)
{
    const QString out = PathOf(QStringLiteral("out.pdf"));
    // Half of a valid JPEG keeps its beginning and thus looks like a picture; the damage shows
    // only when the image data run out. That is a different case from a file that is no JPEG at
    // all.
    const QByteArray whole = Read(samples[0]);
    const QString cut = WriteFile(QStringLiteral("gekuerzt.jpg"), whole.left(whole.size() / 2));
    const ProgramRun run
        = Print(QStringList { "--margins", "auto", "--output", out, cut, samples[1] });
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("gekuerzt.jpg\" ist beschädigt (Datei endet "
                                                "vorzeitig")))
        << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nicht alles wurde gedruckt"))) << Show(run);
    ASSERT_TRUE(QFileInfo::exists(out)) << Show(run);
    // The damaged picture must not appear half drawn either: the one embedded picture is the whole
    // one.
    EXPECT_EQ(PdfImages(out).size(), 1);
}

TEST_F(BatchTest, NameThatIsNotUtf8PrintsAndIsShownReadably)
{
    const QString out = PathOf(QStringLiteral("out.pdf"));
    // The hex escape ends at the "p", which is no hex digit, so the name holds the single byte
    // 0xC4. encodeName() is used for the folder alone; the rest is added as raw bytes.
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xc4pfel.jpg"; // Latin-1 "Äpfel"
    const QByteArray bytes = Read(samples[0]);
    // Created with open() because a QString name would be encoded again on its way to the file
    // system and lose the raw byte.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // Compares the full count, so a short write does not pass as a whole photo.
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
    // QProcess passes its arguments as UTF-8: the shell makes the Latin-1 byte (octal 304).
    QProcess run;
    run.setWorkingDirectory(dir.path());
    // After "-c" and the script, the next arguments become $0 and $1: the executable and the
    // output path. exec replaces the shell, so the exit code and the error output read below are
    // those of kelvora itself.
    run.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" --print --margins auto --names --output \"$1\" "
                           "\"$(printf '\\304pfel.jpg')\""),
            QStringLiteral(KELVORA_EXE), out });
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    // The byte that is no UTF-8 has to come out as the letter it means in Latin-1, both in the
    // message here and on the printed sheet below.
    EXPECT_TRUE(err.contains(QStringLiteral("(Äpfel.jpg)"))) << err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(out)) << err.toStdString();
    EXPECT_EQ(PdfImages(out).size(), 1);
    const QString text = RunTool(QStringLiteral("pdftotext"), { out, QStringLiteral("-") });
    EXPECT_TRUE(text.contains(QStringLiteral("Äpfel.jpg"))) << text.toStdString();
}

// A 2 x 2 red TIFF whose directory holds a tag libtiff does not know: libtiff warns about it.
QByteArray TiffWithUnknownTag()
{
    // Each row is tag, field type and value. Rows stand in ascending order of their tags, as TIFF
    // demands. The value 0 of tag 273 is a placeholder, and 12 bytes in tag 279 are 2 x 2 pixels
    // of three bytes.
    const quint16 entries[][3]
        = { { 256, 3, 2 }, { 257, 3, 2 }, { 258, 3, 8 }, { 259, 3, 1 }, { 262, 3, 2 },
              { 273, 4, 0 }, { 277, 3, 3 }, { 278, 3, 2 }, { 279, 4, 12 }, { 65000, 3, 7 } };
    const int count = int(std::size(entries));
    // Header 8, entry count 2, ten entries of 12 and the closing offset 4: the pixels start at
    // byte 134. A further row moves this by 12 without a change here.
    const quint32 dataAt = 8 + 2 + 12 * count + 4;
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end. "II" declares little-endian order, and the directory starts at byte 8.
    QByteArray b("II*\0\x08\0\0\0", 8);
    // Appends the lowest byte first, to match "II": put(134, 4) gives 86 00 00 00 in hex.
    const auto put = [&b](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b += char((v >> (8 * i)) & 0xff);
    };
    put(quint32(count), 2);
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        // Each entry holds one value. A 16-bit value lies in the first two bytes of the four-byte
        // field, which the little-endian put() yields without a special case.
        put(1, 4);
        put(e[0] == 273 ? dataAt : e[2], 4);
    }
    // A zero offset says that no further directory follows.
    put(0, 4);
    // Four red pixels; the length 3 is needed because the green and blue bytes are zero.
    for (int i = 0; i < 4; ++i)
        b += QByteArray("\xff\0\0", 3);
    return b;
}

TEST_F(BatchTest, LibraryWordsGoToTheDebugLogNotToStandardError)
{
    // The warning must be absent in one place and present in the other. Checking standard error
    // alone would also pass if libtiff had not warned at all.
    const QString out = PathOf(QStringLiteral("out.pdf"));
    const QString tiff = WriteFile(QStringLiteral("rot.tif"), TiffWithUnknownTag());
    const ProgramRun run = Print(QStringList { "--margins", "auto", "--output", out, tiff });
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_FALSE(run.err.contains(QStringLiteral("TIFF"))) << Show(run);
    // This path follows from Run, which points XDG_CACHE_HOME at the .cache folder below the
    // working directory.
    const QByteArray log = Read(PathOf(QStringLiteral(".cache/kelvora/debug.log")));
    EXPECT_TRUE(log.contains("Unknown field with tag 65000")) << log.toStdString();
}

TEST_F(BatchTest, FailedJobsLeaveNoFileAndKeepAGoodOne)
{
    // Each failing job runs twice, once with no file at the output path and once over an existing
    // one. The first run must leave nothing, the second the old bytes unchanged.
    const QString out = PathOf(QStringLiteral("gut.pdf"));
    const QByteArray good("%PDF-1.4 ein guter alter Druck\n");
    // Loaded, but not printable: it ends before the picture does.
    const QByteArray whole = Read(samples[0]);
    const QString cut = WriteFile(QStringLiteral("gekuerzt.jpg"), whole.left(whole.size() / 2));
    WriteFile(QStringLiteral("null.FMT"), "[Form1]\r\nEDBreite=nan\r\nEDHoehe=90.0\r\n");
    struct Case {
        const char* what;
        QStringList args;
        const char* message;
    };
    // The cases fail at different points: the layout, the margins, the list of pictures, the
    // decoding of each picture, and the template's numbers.
    const Case cases[] = {
        { "format larger than the page", { "--format", "300x400", "--margins", "auto" },
            "größer als Druckseite" },
        { "pictures in the unprintable border", { "--margins", "0" }, "--margins auto" },
        { "nothing printable", { "--margins", "auto", "fehlt.jpg" }, "Keine Bilder zum Drucken" },
        // Not an empty sheet instead: nothing is sent and the old PDF stays.
        { "not one picture could be printed", { "--margins", "auto", cut, cut },
            "Kein Bild konnte gedruckt werden:\n" },
        { "a template width that is no number", { "--template", "null.FMT", "--margins", "auto" },
            "Bildformat ohne Breite oder Höhe" },
    };
    for (const Case& c : cases) {
        for (bool existing : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (existing ? ", over a good file" : ""));
            // Clears what the previous round left, so that the existence check below speaks of
            // this run.
            QFile::remove(out);
            if (existing)
                WriteFile(QStringLiteral("gut.pdf"), good);
            QStringList args = c.args + QStringList { "--output", out };
            // The cases that bring their own bad pictures get no samples: with a good photo added,
            // there would be something to print and the expected failure would not happen.
            if (!c.args.contains(QStringLiteral("fehlt.jpg")) && !c.args.contains(cut))
                args += Samples(2);
            const ProgramRun run = Print(args);
            EXPECT_EQ(run.exitCode, 1) << Show(run);
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << Show(run);
            // A failed job must not also report printed pages.
            EXPECT_FALSE(run.err.contains(QStringLiteral("Seiten gedruckt"))) << Show(run);
            // Works for both rounds: the file exists afterwards exactly when it existed before.
            EXPECT_EQ(QFileInfo::exists(out), existing);
            if (existing) {
                EXPECT_EQ(Read(out), good);
            }
            EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".part")));
        }
    }
    // A good job replaces the old file, and one picture is counted in the singular.
    const ProgramRun run = Print(QStringList { "--margins", "auto", "--output", out } + Samples(1));
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_EQ(PdfPageCount(out), 1);
    // The line breaks on both sides make this match the whole line and not a part of a longer one.
    EXPECT_TRUE(run.err.contains(QStringLiteral("\n1 Bild auf 1 Seite gedruckt\n"))) << Show(run);
}

TEST_F(BatchTest, APictureLeftOutAloneOnTheLastSheetLeavesNoEmptySheet)
{
    // The fifth picture would be the only one on sheet two. Since it cannot be printed, the PDF
    // must end after sheet one, and the count in the message must follow what was printed, not
    // what was planned.
    const QString out = PathOf(QStringLiteral("out.pdf"));
    const QByteArray whole = Read(samples[0]);
    const QString cut = WriteFile(QStringLiteral("gekuerzt.jpg"), whole.left(whole.size() / 2));
    // 100 x 70 mm cells: four to an A4 sheet, the fifth picture alone on a second one.
    const ProgramRun run = Print(
        QStringList { "--format", "100x70", "--margins", "5", "--dpi", "100", "--output", out }
        + Samples(4) + QStringList { cut });
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_EQ(PdfPageCount(out), 1) << Show(run);
    EXPECT_EQ(PdfImages(out).size(), 4);
    EXPECT_TRUE(run.err.contains(QStringLiteral("4 Bilder auf 1 Seite gedruckt"))) << Show(run);
}

TEST_F(BatchTest, PdfThatCouldNotBeWrittenWholeDoesNotReplaceTheOldOne)
{
    // The PDF is written to FILE.part; here the disk fills up (a file size limit in the child),
    // which Qt's PDF writer does not report.
    const QString out = PathOf(QStringLiteral("gut.pdf"));
    // The old content is compared byte for byte afterwards, so truncating the file or writing over
    // it in place would be noticed.
    const QByteArray good("%PDF-1.4 ein guter alter Druck\n");
    WriteFile(QStringLiteral("gut.pdf"), good);
    // The last argument runs in the child between fork and exec, where only simple system calls
    // belong. The limit survives the exec and does not touch the test program itself.
    const ProgramRun run
        = RunKelvora(QStringList { "--print", "--margins", "auto", "--output", out } + Samples(2),
            dir.path(), QProcessEnvironment::systemEnvironment(), [] {
                // Soft and hard limit are both 65536 bytes, so two photos must make a larger PDF
                // for the test to reach the limit.
                const rlimit small = { 64 * 1024, 64 * 1024 };
                ::setrlimit(RLIMIT_FSIZE, &small);
            });
    // Going over the limit also sends SIGXFSZ, which by default ends a process. Run would then
    // give -1, so code 1 shows that the program outlived the signal and reported the failure
    // itself.
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("nicht vollständig geschrieben"))) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Druck fehlgeschlagen"))) << Show(run);
    EXPECT_EQ(Read(out), good);
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".part")));
}

TEST_F(BatchTest, TemplatePrintsInItsFormatAndOptionsOverrideIt)
{
    // 60 x 40 mm pictures with a 5 mm frame and 10 mm margins; the window bounds are ignored.
    WriteFile(QStringLiteral("Passbild.FMT"),
        "[Form1]\r\nPFleft=10.0\r\nPFtop=10.0\r\nPFright=10.0\r\nPFbottom=10.0\r\n"
        "CBFrame=1\r\nEDBreite=60.0\r\nEDHoehe=40.0\r\nEDFrame=5.0\r\n\r\n[]\r\ntop=-5\r\n");
    struct Case {
        const char* what;
        QStringList options;
        QSize picture; // at 100 dpi: the format's long side is the photo's
        int pages;
    };
    // 60 x 40 mm at 100 dpi is 236.2 x 157.5 pixels. With its frame a cell is 70 x 50 mm, so two
    // columns of five fit between the margins and six pictures need one sheet. At 100 x 70 mm one
    // column of three fits, which makes two sheets. The cases also give the template's name with
    // and without its extension.
    const Case cases[] = {
        { "the template alone", { "--template", "Passbild" }, QSize(236, 157), 1 },
        { "an option overrides the format", { "--template=Passbild.FMT", "--format", "100x70" },
            QSize(394, 262), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = PathOf(QStringLiteral("out.pdf"));
        const ProgramRun run
            = Print(c.options + QStringList { "--dpi", "100", "--output", out } + Samples(6));
        ASSERT_EQ(run.exitCode, 0) << Show(run);
        EXPECT_EQ(PdfPageCount(out), c.pages);
        const QList<PdfImageInfo> images = PdfImages(out);
        ASSERT_EQ(images.size(), 6);
        EXPECT_EQ(QSize(images[0].width, images[0].height), c.picture);
    }
    // The first picture of the template alone lies at its margins plus the frame.
    const QString out = PathOf(QStringLiteral("out.pdf"));
    // One photo alone, so that all ink on the sheet belongs to it.
    ASSERT_EQ(
        Print({ "--template", "Passbild", "--dpi", "100", "--output", out, samples[0] }).exitCode,
        0);
    const QImage page = RenderPdfPage(out, kDpi, QRect(0, 0, 2000, 1500), dir.path());
    // The 10 mm margin plus the 5 mm frame puts the corner at 15 mm, about pixel 354. The rendered
    // 2000 x 1500 pixels reach to about 85 x 63 mm and hold the whole 60 x 40 mm picture.
    const QRect ink = InkBounds(page);
    EXPECT_NEAR(ink.left(), 15 * kPxPerMM, 1.0);
    EXPECT_NEAR(ink.top(), 15 * kPxPerMM, 1.0);
}

TEST_F(BatchTest, MissingOrForeignTemplatePrintsNothing)
{
    // The file exists but has no "Form1" section, so it takes another path than the missing name
    // does; both must stop the job before a PDF is made.
    WriteFile(QStringLiteral("bild.FMT"), "\x89PNG\r\n");
    for (const char* name : { "fehlt.FMT", "bild.FMT" }) {
        const QString out = PathOf(QStringLiteral("out.pdf"));
        const ProgramRun run = Print(
            QStringList { "--template", name, "--margins", "auto", "--output", out } + Samples(1));
        EXPECT_EQ(run.exitCode, 1) << Show(run);
        // The message has to name the template, since the pictures on the same command line are in
        // order.
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(name))) << Show(run);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST_F(BatchTest, ColourFilesAndTemplatesAreToldApartByWhatTheyHold)
{
    // Both kinds are sectioned text files with a nameless top level; what differs is the section
    // name, "ColorDLG" or "Form1".
    const QByteArray colour = "[ColorDLG]\r\nSBYSat=150\r\n\r\n[]\r\nCP1X=240\r\nsf00= 1.50\r\n";
    const QByteArray form = "[Form1]\r\nEDBreite=90.0\r\nEDHoehe=60.0\r\n\r\n[]\r\ntop=166\r\n";
    WriteFile(QStringLiteral("farbe.kvc"), colour);
    // Makes the "--template farbe.kvc" case strict: a program that swapped the extension would
    // find this template and print, instead of saying that the named file holds something else.
    WriteFile(QStringLiteral("farbe.FMT"), form); // a template of the same name beside it
    WriteFile(QStringLiteral("vorlage.FMT"), form);
    // Has a template's extension but a colour file's contents, so the decision cannot rest on the
    // name.
    WriteFile(QStringLiteral("umbenannt.FMT"), colour);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ordner.FMT")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ordner.kvc")));
    // Opening a FIFO for reading normally blocks until someone writes, and nobody does here. The
    // program must look at the file type before it opens the file, or Run ends it after its five
    // minutes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf(QStringLiteral("pipe.kvc"))).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf(QStringLiteral("pipe.FMT"))).constData(), 0600), 0);
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        { { "--colour", "vorlage.FMT" },
            "ist keine Farbdefinition, sondern eine Bildformatvorlage" },
        { { "--template", "umbenannt.FMT" },
            "ist keine Bildformatvorlage, sondern eine Farbdefinition" },
        { { "--template", "farbe.kvc" },
            "ist keine Bildformatvorlage, sondern eine Farbdefinition" },
        { { "--colour", "ordner.kvc" }, "ordner.kvc ist ein Ordner, keine Datei" },
        { { "--template", "ordner.FMT" }, "ordner.FMT ist ein Ordner, keine Datei" },
        { { "--colour", "pipe.kvc" }, "pipe.kvc ist keine gewöhnliche Datei" },
        { { "--template", "pipe.FMT" }, "pipe.FMT ist keine gewöhnliche Datei" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QString out = PathOf(QStringLiteral("out.pdf"));
        const ProgramRun run
            = Print(c.args + QStringList { "--margins", "auto", "--output", out } + Samples(1));
        EXPECT_EQ(run.exitCode, 1) << Show(run);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << Show(run);
        // The files are there, just of the wrong kind; "not found" would send the user looking in
        // the wrong place.
        EXPECT_FALSE(run.err.contains(QStringLiteral("nicht gefunden"))) << Show(run);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // A name with another extension that is not there finds the template as "Format Laden"
    // does, and says so.
    const QString out = PathOf(QStringLiteral("out.pdf"));
    // The counterpart to the cases above: another file is read in place of the named one only when
    // that name does not exist, and the message says which.
    const ProgramRun run
        = Print(QStringList { "--template", "vorlage.2024", "--margins", "auto", "--output", out }
            + Samples(1));
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("vorlage.2024 nicht gefunden; gelesen wird die "
                                                "Vorlage vorlage.FMT")))
        << Show(run);
}

TEST_F(BatchTest, ColorCorrectionFromAFileOrTheSavedSettings)
{
    // The saved settings live in the test's own folder; the run inherits the variable.
    struct ConfigHome {
        // Sets the variable for the life of the object. The destructor puts the old state back
        // even when a failed ASSERT leaves the test early, so that later tests do not inherit this
        // folder.
        explicit ConfigHome(const QString& path)
            : previous(qgetenv("XDG_CONFIG_HOME"))
            , wasSet(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        {
            qputenv("XDG_CONFIG_HOME", path.toLocal8Bit());
        }
        ~ConfigHome()
        {
            // A variable that was unset is removed again and not set to an empty value, which
            // would be a different state.
            if (wasSet)
                qputenv("XDG_CONFIG_HOME", previous);
            else
                qunsetenv("XDG_CONFIG_HOME");
        }
        QByteArray previous;
        bool wasSet;
    } configHome(dir.path());
    // A landscape picture smaller than its place at 100 dpi: printed as it is, neither reduced
    // nor turned, so the embedded picture is the corrected file pixel for pixel.
    const QString picture = PathOf(QStringLiteral("farben.png"));
    // 150 x 100 mm at 100 dpi gives a place of about 590 x 394 pixels, well above 300 x 200.
    ASSERT_TRUE(HueWheel(300, 200).save(picture, "PNG"));
    const QString warm = WriteFile(QStringLiteral("warm.kvc"),
        "[ColorDLG]\r\nSBlowOff=12\r\nSBRgamma=40\r\nSBBKontrast=-30\r\n\r\n"
        "[]\r\nCP1X=250\r\nCP1Y=70\r\nsf20= 1.80\r\nsf21= 0.30\r\nsf32= 1.50\r\n\r\n");
    // The expected colours come from reading the same file with the program's own model, so the
    // test does not repeat the meaning of the single settings.
    ColorCorrection fromFile;
    ColorDialogModel fileModel(fromFile);
    {
        SettingsStore store = SettingsStore::CreateIniFile(warm);
        fileModel.ReadSettings(store);
    }
    // The saved settings: another correction, stored as the exit stores it.
    ColorCorrection saved;
    ColorDialogModel savedModel(saved);
    // Chosen to differ from the file's values: a run that used the wrong source would give other
    // pixels.
    savedModel.SetPosition(Bar::SBMSat, 170);
    savedModel.SetPosition(Bar::SBGgamma, -60);
    {
        SettingsStore store = SettingsStore::CreateRegistry(QStringLiteral("\\Software\\KVR"));
        savedModel.WriteSettings(store);
        // The settings have to be on disk before kelvora starts, because it reads them as a
        // separate process.
        store.UpdateFile();
    }
    // Both sources exist during both runs. The first case therefore also shows that the saved
    // settings do not mix into a correction given by a file.
    struct Case {
        const char* what;
        QStringList options;
        const ColorCorrection* correction;
    } cases[] = {
        { "the file alone decides", { "--colour", warm }, &fromFile },
        { "the saved correction", { "--colour-correction" }, &saved },
    };
    // Source, expected and embedded picture all use BGR888, so the comparisons below are about
    // colours and not about pixel formats.
    const QImage source = QImage(picture).convertToFormat(QImage::Format_BGR888);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = PathOf(QStringLiteral("out.pdf"));
        // Lossless: the corrected picture's bytes exactly.
        const ProgramRun run = Print(c.options
            + QStringList { "--format", "150x100", "--margins", "auto", "--dpi", "100",
                "--lossless", "--output", out, picture });
        ASSERT_EQ(run.exitCode, 0) << Show(run);
        QImage expected;
        ApplyColorCorrection(source, expected, *c.correction);
        const QImage embedded
            = ExtractFirstPdfImage(out, dir.path()).convertToFormat(QImage::Format_BGR888);
        EXPECT_EQ(embedded, expected);
        // Without this, a correction that changed nothing would pass the comparison above.
        EXPECT_NE(embedded, source);
    }

    // A colour file that is missing, empty or no colour definition prints nothing.
    WriteFile(QStringLiteral("leer.kvc"), "");
    WriteFile(QStringLiteral("bild.kvc"), "\x89PNG\r\n");
    // One name that does not exist, one file of zero bytes and one with foreign contents: three
    // different ways to have no correction. None may lead to a print in uncorrected colours.
    for (const char* name : { "fehlt.kvc", "leer.kvc", "bild.kvc" }) {
        SCOPED_TRACE(name);
        const QString out = PathOf(QStringLiteral("nichts.pdf"));
        const ProgramRun run
            = Print({ "--colour", name, "--margins", "auto", "--output", out, picture });
        EXPECT_EQ(run.exitCode, 1) << Show(run);
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(name))) << Show(run);
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST_F(BatchTest, EndedFromOutsideItLeavesTheOldPdfAndNoPart)
{
    // Big photos at a high resolution keep the job busy long enough to be ended midway.
    const QStringList big
        = WriteSamples(PathOf(QStringLiteral("gross")), 16, QStringLiteral("3000x2000"));
    ASSERT_EQ(big.size(), 16);
    const QString out = PathOf(QStringLiteral("gut.pdf"));
    const QByteArray good("%PDF-1.4 ein guter alter Druck\n");
    WriteFile(QStringLiteral("gut.pdf"), good);
    const QString part = out + QStringLiteral(".part");
    // Started directly and not through RunKelvora, which returns only after the program has ended
    // and so gives no chance to interrupt it.
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(KELVORA_EXE),
        QStringList { "--print", "--margins", "auto", "--dpi", "600", "--output", out } + big);
    ASSERT_TRUE(p.waitForStarted());
    // The job is frozen the moment it reports its second picture, so fourteen are still to
    // come whatever the machine's speed; then it is ended and let go on to see the signal.
    QDeadlineTimer deadline(120000);
    // Collected over all reads, because the text looked for can arrive split between two of them.
    QByteArray progress;
    // Ends on the text, on the end of the program or after two minutes; the ASSERT after the loop
    // rules out the second case.
    while (!progress.contains("Bild 2 von 16") && p.state() == QProcess::Running
        && !deadline.hasExpired()) {
        // A short wait, so that little of the job passes between the report and the stop.
        p.waitForReadyRead(5);
        progress += p.readAllStandardError();
    }
    ASSERT_EQ(p.state(), QProcess::Running) << progress.toStdString();
    ::kill(pid_t(p.processId()), SIGSTOP);
    // Proves that the job was in the middle of writing; otherwise the missing file at the end
    // would say nothing about cleaning up.
    ASSERT_TRUE(QFileInfo::exists(part));
    // terminate() sends SIGTERM, which stays pending while the process is stopped. It takes effect
    // with the SIGCONT that follows, so the order of stop, terminate and continue matters.
    p.terminate();
    ::kill(pid_t(p.processId()), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(60000));
    // Qt reports CrashExit for a process ended by a signal. The program thus removes its file and
    // still dies by the signal, so that a calling shell sees an interrupted job and not an
    // ordinary exit code.
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "ended by its signal";
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_EQ(Read(out), good);
}

TEST_F(BatchTest, OutputPathsAreCheckedBeforeAnyPictureIsLoaded)
{
    // Two photos in the folder; the PDF name is what each case gives.
    const QString fotoA = PathOf(QStringLiteral("foto-a.jpg"));
    const QString fotoB = PathOf(QStringLiteral("foto-b.jpg"));
    ASSERT_TRUE(QFile::copy(samples[0], fotoA));
    ASSERT_TRUE(QFile::copy(samples[1], fotoB));
    // Taken before the first run and compared after each case, since the photos themselves are at
    // risk when a picture's name is given as the output.
    const QByteArray bytesA = Read(fotoA), bytesB = Read(fotoB);
    ASSERT_TRUE(QFile::link(fotoA, PathOf(QStringLiteral("verweis.jpg"))));
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("ordner.pdf"))));
    // link/.. is "tief", not this folder; link2/.. is a folder that does not exist.
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("tief/innen"))));
    // A relative link target counts from the folder that holds the link, so this one leads to
    // tief/innen below the test's folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("tief/innen"), PathOf(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("weg/innen"), PathOf(QStringLiteral("link2"))));
    // 251 letters and ".pdf" make 255 bytes, the longest file name usual Linux file systems take;
    // 252 make one too many. With ".part" added the shorter name would have 260 bytes, so this
    // case also shows that the limit is applied to the name asked for and not to a longer working
    // name.
    const QString name255 = QString(251, QLatin1Char('n')) + QStringLiteral(".pdf");
    const QString name256 = QString(252, QLatin1Char('n')) + QStringLiteral(".pdf");
    struct Case {
        const char* what;
        QString output;
        int exitCode;
        const char* message;
        QString written; // the file the PDF must be in afterwards, or empty for none
    };
    // Code 2 stands for an output that is the wrong kind of thing, such as a picture, device or
    // folder; code 1 for a place or name where no file can be made. In "link/../out.pdf" the
    // system follows the link before it goes up, so the PDF belongs in tief. Shortening the path
    // as text would put it in the test's folder, which the check for out.pdf below catches.
    const Case cases[] = {
        { "an input picture (the PDF name forgotten)", fotoA, 2, "ist das Bild", {} },
        { "an input picture through a link", QStringLiteral("verweis.jpg"), 2, "ist das Bild", {} },
        { "a device node", QStringLiteral("/dev/null"), 2, "Gerät", {} },
        { "a folder", QStringLiteral("ordner.pdf"), 2, "Ordner", {} },
        { "a missing folder", QStringLiteral("fehlt/out.pdf"), 1, "fehlt", {} },
        { "a missing folder behind a link", QStringLiteral("link2/../out.pdf"), 1, "fehlt", {} },
        { "a name of 256 bytes", name256, 1, "länger als 255 Bytes", {} },
        { "dot-dot through a link", QStringLiteral("link/../out.pdf"), 0, "PDF geschrieben",
            QStringLiteral("tief/out.pdf") },
        { "a name of 255 bytes", name255, 0, "PDF geschrieben", name255 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The low resolution keeps the runs that do print short.
        const ProgramRun run
            = Print({ "--margins", "auto", "--dpi", "50", "--output", c.output, fotoA, fotoB });
        EXPECT_EQ(run.exitCode, c.exitCode) << Show(run);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << Show(run);
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.err.contains(c.output)) << "names the output\n" << Show(run);
            // The message about loaded pictures must be absent: a bad output is refused before
            // time goes into loading.
            EXPECT_FALSE(run.err.contains(QStringLiteral("Bildern geladen"))) << Show(run);
        }
        EXPECT_EQ(Read(fotoA), bytesA);
        EXPECT_EQ(Read(fotoB), bytesB);
        // Saving through the link must not have replaced the link itself by a PDF.
        EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("verweis.jpg"))).isSymLink());
        EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("ordner.pdf"))).isDir());
        EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("out.pdf"))));
        if (!c.written.isEmpty()) {
            EXPECT_EQ(PdfImages(PathOf(c.written)).size(), 2);
            // Removed so that the listing below is the same for every case, whether it prints or
            // not.
            QFile::remove(PathOf(c.written));
        }
        // Lists regular files and links to them, sorted by name. A forgotten working file or a PDF
        // under a wrong name would appear here.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files);
        EXPECT_EQ(left, QStringList({ "foto-a.jpg", "foto-b.jpg", "verweis.jpg" }))
            << left.join(' ').toStdString();
    }
    // The same photo given twice, once as the output.
    const ProgramRun run = Print({ "--margins", "auto", "--output", fotoA, fotoA });
    EXPECT_EQ(run.exitCode, 2) << Show(run);
    EXPECT_EQ(Read(fotoA), bytesA);
    // "--output *.jpg": the first photo is the output and no input.
    const ProgramRun glob = Print({ "--margins", "auto", "--output", fotoA, fotoB });
    EXPECT_EQ(glob.exitCode, 2) << Show(glob);
    EXPECT_TRUE(glob.err.contains(QStringLiteral("keine PDF-Datei"))) << Show(glob);
    EXPECT_EQ(Read(fotoA), bytesA);
    EXPECT_EQ(Read(fotoB), bytesB);
}

TEST_F(BatchTest, OutputNameThatIsNoTextIsWrittenByteForByte)
{
    // "\xff" is no UTF-8: a round trip through text would write U+FFFD instead.
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // Octal 377 is the byte 0xFF. The shell makes it because QProcess would encode the argument as
    // text, as in the Latin-1 test above.
    p.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("exec \"$0\" --print --margins auto --dpi 50 --output "
                           "\"$(printf '\\377out.pdf')\" \"$1\""),
            QStringLiteral(KELVORA_EXE), samples[0] });
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Built from bytes and looked up with access(), since a QString could not carry this name
    // unchanged.
    const QByteArray expected = QFile::encodeName(dir.path()) + "/\xffout.pdf";
    EXPECT_EQ(::access(expected.constData(), F_OK), 0);
    // Qt cannot name it, so it is removed by its bytes; nothing else may be left.
    ::unlink(expected.constData());
    EXPECT_TRUE(QDir(dir.path()).isEmpty()) << QDir(dir.path()).entryList().join(' ').toStdString();
}

TEST_F(BatchTest, PrintSystemThatNeverAnswersEndsTheJobWithinTheLimit)
{
    const SilentServer server;
    ASSERT_TRUE(server.Listening());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), server.Address());
    // The limit is shortened to 1.5 seconds, so the test does not have to sit out a longer wait.
    env.insert(QStringLiteral("KELVORA_PRINT_SYSTEM_TIMEOUT_MS"), QStringLiteral("1500"));
    QElapsedTimer clock;
    clock.start();
    // No "--output" here, so the job has to go to the print system, which CUPS_SERVER points at
    // the silent server.
    const ProgramRun run
        = RunKelvora({ "--print", "--margins", "auto", samples[0] }, dir.path(), env);
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Drucksystem antwortet nicht"))) << Show(run);
    // Far above the 1.5 seconds, to leave a slow machine time for starting and loading, yet low
    // enough to notice a wait without an end.
    EXPECT_LT(clock.elapsed(), 20000);
}

TEST_F(BatchTest, APdfIsWrittenWithoutAskingAPrintSystemThatNeverAnswers)
{
    const SilentServer server;
    ASSERT_TRUE(server.Listening());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), server.Address());
    // Longer than the 15 seconds allowed below: a job that waited for the print system even once
    // would use up the 20 seconds and fail the check.
    env.insert(QStringLiteral("KELVORA_PRINT_SYSTEM_TIMEOUT_MS"), QStringLiteral("20000"));
    const QString out = PathOf(QStringLiteral("out.pdf"));
    // Photos and the grey wedge are both tried, so that neither kind of job asks the print system
    // when a PDF is wanted.
    for (const QStringList& job :
        { QStringList { "--margins", "auto" } + Samples(2), QStringList { "--gray-wedge" } }) {
        SCOPED_TRACE(job.join(' ').toStdString());
        // Without this the file of the first job would satisfy the existence check of the second.
        QFile::remove(out);
        QElapsedTimer clock;
        clock.start();
        const ProgramRun run
            = RunKelvora(QStringList { "--print", "--output", out } + job, dir.path(), env);
        EXPECT_EQ(run.exitCode, 0) << Show(run);
        EXPECT_TRUE(QFileInfo::exists(out)) << Show(run);
        EXPECT_LT(clock.elapsed(), 15000) << "waited for the print system";
    }
}

TEST_F(BatchTest, WrongUsageExitsWithTwo)
{
    // In turn: an unknown option, a format without its second side, a margin that is no number, an
    // option without its value, no pictures, and a print option without "--print".
    const QStringList bad[] = {
        { "--print", "--frobnicate", samples[0] },
        { "--print", "--format", "10x", samples[0] },
        { "--print", "--margins", "viel", samples[0] },
        { "--print", "--output" },
        { "--print" },
        { "--dpi", "300", samples[0] },
    };
    for (const QStringList& args : bad) {
        const ProgramRun run = RunKelvora(args, dir.path());
        // Code 2 keeps a mistyped command apart from a job that failed, which ends with 1.
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString() << "\n" << Show(run);
        EXPECT_TRUE(run.err.contains(QStringLiteral("kelvora: "))) << Show(run);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << "no output on wrong usage";
}

TEST_F(BatchTest, HelpExplainsEveryOptionAndExitsWithZero)
{
    const ProgramRun run = RunKelvora({ QStringLiteral("--help") }, dir.path());
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    // Looked for in standard output, not standard error: help that was asked for is a result and
    // can be piped. A new option has to be added to this list by hand.
    for (const char* option : { "--print", "--format", "--frame", "--center", "--margins",
             "--cut-marks", "--names", "--dpi", "--colour-correction", "--paper", "--landscape",
             "--printer", "--output", "--help" })
        EXPECT_TRUE(run.out.contains(QLatin1String(option))) << option;
}

TEST_F(BatchTest, FileNamesAfterDoubleDashMayBeginWithADash)
{
    // One name looks like a short option and the other begins like "--print". After "--" both must
    // be read as files, and the two embedded pictures show that neither was dropped.
    ASSERT_TRUE(QFile::copy(samples[0], PathOf(QStringLiteral("-x.jpg"))));
    ASSERT_TRUE(QFile::copy(samples[1], PathOf(QStringLiteral("--print.jpg"))));
    const ProgramRun run
        = Print({ "--margins", "auto", "--output", "o.pdf", "--", "-x.jpg", "--print.jpg" });
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_EQ(PdfImages(PathOf(QStringLiteral("o.pdf"))).size(), 2);
}

TEST_F(BatchTest, PaperAndOrientation)
{
    // The paper name is in small letters and the format contains spaces, so both spellings have to
    // be accepted.
    const QString out = PathOf(QStringLiteral("a5.pdf"));
    const ProgramRun run = Print(QStringList { "--paper", "a5", "--landscape", "--margins", "auto",
                                     "--format", "9 x 13", "--output", out }
        + Samples(1));
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    // A5 lying on its side is 210 x 148 mm, which is 595.3 x 419.5 points, rounded to 595 x 420.
    // Upright, the two numbers would be exchanged.
    EXPECT_EQ(PdfPageSizePt(out), QSizeF(595, 420));
}
