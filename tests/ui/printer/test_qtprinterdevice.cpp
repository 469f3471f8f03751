// The Qt printer device printing into a PDF file: its geometry, where the picture and the line
// land on the page, that the picture is embedded unchanged, and its refusals.
#include "core/layout/pagegeometry.h"
#include "core/print/printergeometry.h"
#include "support/pdftools.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "support/testpictures.h"
#include "testpage.h"
#include "ui/printer/qtprinterdevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>

#include <csignal>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace
{
// Every test gets a fresh device aimed at out.pdf in its own temporary directory. Selecting the
// file opens no document: a test calls BeginDoc itself, so it can first change the orientation,
// the resolution or the target.
class PdfPrinterTest : public TempDirTest
{
protected:
    void SetUp() override { device.SelectPdfFile(PathOf(QStringLiteral("out.pdf"))); }
    QtPrinterDevice device;
};
} // namespace

TEST_F(PdfPrinterTest, A4WithSmallMargins)
{
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(device, g));
    EXPECT_EQ(device.DeviceCaps(DeviceCap::LogPixelsX), 600);
    EXPECT_NEAR(g.PaperWidthMM, 210, 0.5);
    EXPECT_NEAR(g.PaperHeightMM, 297, 0.5);
    EXPECT_EQ(g.OffsetXPx, 100); // 12 pt at 600 dpi
    EXPECT_EQ(g.OffsetYPx, 100);
    // 100 px at 600 dpi are 100 / 600 x 25.4 = 4.2 mm, which lies between the two bounds.
    for (double m : { g.MarginLeftMM, g.MarginTopMM, g.MarginRightMM, g.MarginBottomMM }) {
        EXPECT_GT(m, 3);
        EXPECT_LT(m, 6);
    }
    // The 200 are the left offset of 100 px and an equally wide margin on the right.
    EXPECT_EQ(g.PageWidthPx, g.PaperWidthPx - 200);
    // The sign carries the orientation: positive for an upright sheet, negative for a landscape
    // one, as the landscape test checks.
    EXPECT_GT(g.PageRatio, 0);
    EXPECT_FALSE(device.IsSystemPrinter());
    EXPECT_TRUE(device.Description().startsWith(QStringLiteral("PDF-Datei ")));
}

TEST_F(PdfPrinterTest, PictureAndLineLandWhereAsked)
{
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    DrawTestPage(device);
    device.EndDoc();
    const QString pdf = PathOf(QStringLiteral("out.pdf"));
    EXPECT_EQ(PdfPageCount(pdf), 1);
    // A4 in points: 210 / 25.4 x 72 = 595.3 and 297 / 25.4 x 72 = 841.9, rounded to whole points.
    EXPECT_EQ(PdfPageSizePt(pdf), QSizeF(595, 842));
    // Drawing positions count from the printable area, rendering from the sheet's corner; the 100
    // px offset leads from one to the other.
    CheckTestPage(pdf, 600, QPoint(100, 100), dir.path());
}

TEST_F(PdfPrinterTest, LandscapeSheetTurnsTheGeometry)
{
    // Turned before the geometry is read and the document begun, so that both see the landscape
    // sheet.
    device.Printer().setPageOrientation(QPageLayout::Landscape);
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(device, g));
    EXPECT_NEAR(g.PaperWidthMM, 297, 0.5);
    EXPECT_LT(g.PageRatio, 0);
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    DrawTestPage(device);
    device.EndDoc();
    const QString pdf = PathOf(QStringLiteral("out.pdf"));
    EXPECT_EQ(PdfPageSizePt(pdf), QSizeF(842, 595));
    CheckTestPage(pdf, 600, QPoint(g.OffsetXPx, g.OffsetYPx), dir.path());
}

TEST_F(PdfPrinterTest, PictureIsEmbeddedUnchanged)
{
    // In a 24-bit format a row of 301 pixels takes 903 bytes, no multiple of four, so mishandled
    // row padding would shear the picture and show in the comparison.
    const QImage photo = PhotoLike(301, 157, 11);
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    // Called before anything is drawn, this leaves the first page blank; hence two pages below,
    // with the picture on page 2.
    device.NewPage();
    device.StretchDIBits(QRect(10, 20, 903, 471), photo); // enlarged 3 times by the page only
    device.EndDoc();
    const QString pdf = PathOf(QStringLiteral("out.pdf"));
    EXPECT_EQ(PdfPageCount(pdf), 2);
    const QList<PdfImageInfo> images = PdfImages(pdf);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].page, 2);
    EXPECT_EQ(images[0].encoding, QStringLiteral("image"));
    const QImage extracted = ExtractFirstPdfImage(pdf, dir.path());
    // Both pictures have to be in the same channel order before their pixels can be compared.
    EXPECT_TRUE(SameImage(extracted.convertToFormat(QImage::Format_BGR888), photo, 0,
        QStringLiteral("pdf_embedded")));
}

TEST_F(PdfPrinterTest, TextCellHasTheAskedHeight)
{
    device.SetFontHeight(94, Qt::black); // 4 mm at 600 dpi
    // Measured with no document open: the extent has to be available before BeginDoc.
    const QSize extent = device.TextExtent(QStringLiteral("IMG_0001.JPG"));
    EXPECT_NEAR(extent.height(), 94, 2);
    EXPECT_GT(extent.width(), 94 * 3);
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error));
    device.SetBrush(Qt::white, true);
    device.TextOut(0, 0, QStringLiteral("IMG_0001.JPG"));
    device.EndDoc();
    // The crop is exactly the measured cell, moved by the 100 px offset, so text drawn outside the
    // cell does not count as ink.
    const QImage page = RenderPdfPage(PathOf(QStringLiteral("out.pdf")), 600,
        QRect(100, 100, extent.width(), extent.height()), dir.path());
    const QRect ink = BoundsOfColor(page, Qt::black, 100);
    ASSERT_FALSE(ink.isEmpty()) << "no text inside its cell";
    // The cell also holds the room above and below the letters, so the ink is lower than the cell;
    // half its height is enough to rule out text that is far too small.
    EXPECT_GT(ink.height(), extent.height() / 2);
}

TEST_F(PdfPrinterTest, UnwritableFileIsRefusedCleanly)
{
    const QString bad = PathOf(QStringLiteral("missing/folder/out.pdf"));
    device.SelectPdfFile(bad);
    QString error;
    EXPECT_FALSE(device.BeginDoc(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht geschrieben werden")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("out.pdf")));
    EXPECT_FALSE(device.DocOpen());
    DrawTestPage(device); // ignored, not a crash
    device.NewPage();
    device.EndDoc();
    EXPECT_FALSE(QFileInfo::exists(bad));

    // The same device has to work again after a refusal. The document is left empty on purpose:
    // even without any drawing it has one page.
    device.SelectPdfFile(PathOf(QStringLiteral("good.pdf")));
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    device.EndDoc();
    EXPECT_EQ(PdfPageCount(PathOf(QStringLiteral("good.pdf"))), 1);
}

TEST_F(PdfPrinterTest, NewFilesForEachDocumentAndTheDeviceSaysWhere)
{
    device.SelectNewPdfFiles(PathOf(QStringLiteral("Kelvora-Druck.pdf")));
    QStringList saved;
    // The first round takes the plain name. The second finds that file present and moves on to
    // "-2" instead of replacing it.
    for (int k = 0; k < 2; ++k) {
        QString error;
        ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
        DrawTestPage(device);
        ASSERT_TRUE(device.EndDoc(&error)) << error.toStdString();
        saved << device.SavedDocument();
    }
    EXPECT_EQ(saved,
        QStringList({ PathOf(QStringLiteral("Kelvora-Druck.pdf")),
            PathOf(QStringLiteral("Kelvora-Druck-2.pdf")) }));
    for (const QString& pdf : saved)
        EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no part file left";
}

TEST_F(PdfPrinterTest, AChosenFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString pdf = WriteFile(QStringLiteral("fotos.pdf"), "%PDF-1.4 der alte Druck\n");
    const QByteArray old = "%PDF-1.4 der alte Druck\n";
    // Opens the file anew on each call; a file that cannot be opened reads as empty and so differs
    // from the old content.
    auto read = [&pdf] {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    device.SelectChosenPdfFile(pdf); // as the printer set-up applies it
    // Declining comes first: it must leave the old file in place, so that the second round again
    // finds a file to ask about.
    for (const bool replace : { false, true }) {
        SCOPED_TRACE(replace);
        ScriptedMessages messages;
        messages.Answer({ replace });
        // Preset so that the check below proves BeginDoc clears it. False with an empty error
        // means the user declined; false with a text means a failure.
        QString error = QStringLiteral("unchanged");
        EXPECT_EQ(device.BeginDoc(&error), replace);
        ASSERT_EQ(messages.questions.size(), 1);
        EXPECT_TRUE(messages.questions[0].contains(QDir::toNativeSeparators(pdf)));
        EXPECT_TRUE(messages.questions[0].contains(QStringLiteral("ersetzen")));
        if (!replace) {
            EXPECT_TRUE(error.isEmpty()) << "declined: nothing more to say";
            EXPECT_EQ(read(), old);
            continue;
        }
        DrawTestPage(device);
        ASSERT_TRUE(device.EndDoc(&error)) << error.toStdString();
        EXPECT_EQ(PdfPageCount(pdf), 1);
        EXPECT_EQ(device.WrittenPdf(), pdf);
        // Unlike the files of SelectNewPdfFiles, a file the user chose is not announced as a saved
        // document, though WrittenPdf names it.
        EXPECT_TRUE(device.SavedDocument().isEmpty());
    }
    // The batch's --output and a new file are never asked about.
    for (const QString& name : { pdf, PathOf(QStringLiteral("neu.pdf")) }) {
        // The first name exists by now, printed in the loop above, so this round covers replacing
        // a file without a question.
        ScriptedMessages messages;
        device.SelectPdfFile(name);
        QString error;
        ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
        DrawTestPage(device);
        ASSERT_TRUE(device.EndDoc(&error)) << error.toStdString();
        EXPECT_TRUE(messages.all.isEmpty());
        EXPECT_EQ(device.WrittenPdf(), name);
    }
}

TEST_F(PdfPrinterTest, AnAbandonedDocumentLeavesTheOldFile)
{
    const QString pdf = WriteFile(QStringLiteral("out.pdf"), "%PDF-1.4 der alte Druck\n");
    QString error;
    // A file set by SelectPdfFile is replaced without asking, but only EndDoc may do so: beginning
    // alone must not touch the old content.
    ASSERT_TRUE(device.BeginDoc(&error)) << error.toStdString();
    device.AbandonDoc();
    EXPECT_FALSE(device.DocOpen());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-1.4 der alte Druck\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "out.pdf" }) << "no part";
    EXPECT_TRUE(device.WrittenPdf().isEmpty());
}

TEST_F(PdfPrinterTest, DocumentCutShortIsAFailureAndLeavesNoFile)
{
    // A file size limit stands in for a full disk: writes beyond it fail, and Qt's PDF writer
    // does not say so.
    const QString pdf = PathOf(QStringLiteral("out.pdf"));
    QString error;
    ASSERT_TRUE(device.BeginDoc(&error));
    // 600 x 400 pixels of three bytes are 720000 bytes before compression, far beyond the 16384
    // bytes allowed below.
    device.StretchDIBits(QRect(0, 0, 1200, 800), PhotoLike(600, 400, 3));
    // The limit holds for the whole process, so the old one is kept and put back; otherwise later
    // tests would fail to write their files.
    rlimit before = {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    // Only the soft limit is lowered. A lowered hard limit could not be raised again by an
    // ordinary process.
    const rlimit small = { 16 * 1024, before.rlim_max };
    // By default this signal ends the process. Ignored, it leaves the write to fail with an error,
    // as on a full disk.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is stored rather than checked here, so that the checks and their output run with
    // the old limit back in force.
    const bool delivered = device.EndDoc(&error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Restored after the limit, so that no write can raise the signal while its default action is
    // active again.
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(delivered);
    EXPECT_TRUE(error.contains(QStringLiteral("nicht vollständig geschrieben")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(pdf)) << error.toStdString();
    EXPECT_TRUE(device.SavedDocument().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PdfPrinterTest, EmptyFileNameIsRefused)
{
    device.SelectPdfFile(QString());
    QString error;
    EXPECT_FALSE(device.BeginDoc(&error));
    // Refused with a text to show, unlike a declined question, which leaves the error empty.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(device.DocOpen());
}

TEST_F(PdfPrinterTest, ZeroResolutionIsRefused)
{
    device.Printer().setResolution(0);
    PageGeometry g;
    EXPECT_FALSE(ReadPrinterGeometry(device, g));
    // Without a resolution, pixels and millimetres cannot be converted into each other; the sizes
    // have to come back as 0 instead of dividing by it.
    EXPECT_EQ(device.DeviceCaps(DeviceCap::PhysicalWidth), 0);
    EXPECT_EQ(device.DeviceCaps(DeviceCap::HorzSize), 0);
    QString error;
    EXPECT_FALSE(device.BeginDoc(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("Auflösung"))) << error.toStdString();
    EXPECT_FALSE(device.DocOpen());
}

TEST(QtPrinterDevice, WithoutSchedulerItIsThePdfFilePrinter)
{
    // Points the print system at a scheduler that does not exist, as on a machine without CUPS.
    cupsSetServer("/nonexistent/kelvora-cups.sock");
    QtPrinterDevice device;
    device.SelectDefaultPrinter();
    // The server setting outlives the device, so it goes back to the default here, before the
    // checks; the choice of printer is already made.
    cupsSetServer(nullptr);
    EXPECT_FALSE(device.IsSystemPrinter());
    EXPECT_EQ(device.Printer().outputFileName(), DefaultPdfPrinterFile());
    EXPECT_TRUE(DefaultPdfPrinterFile().endsWith(QStringLiteral("/Kelvora-Druck.pdf")));
    PageGeometry g;
    EXPECT_TRUE(ReadPrinterGeometry(device, g));
    EXPECT_EQ(device.DeviceCaps(DeviceCap::LogPixelsY), 600);
}
