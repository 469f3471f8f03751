// The print loop through the private CUPS scheduler that scripts/test.sh starts: its queue makes
// a PDF file at 300 dpi, which is checked like the PDF file printer's.
#include "core/colour/colorcorrection.h"
#include "core/print/printergeometry.h"
#include "printjobsheet.h"
#include "support/pdftools.h"
#include "support/tempdir.h"
#include "support/testprinter.h"
#include "ui/printer/qtprinterdevice.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(CupsPrintJob, EightPicturesWithCutMarksAndNamesThroughTheQueue)
{
    TestPrinterQueue printer;
    REQUIRE_TEST_PRINTER(printer);
    const QString& queueDir = printer.dir;
    const QString& output = printer.output;
    QTemporaryDir dir;
    QtPrinterDevice device;
    device.SelectDefaultPrinter();
    ASSERT_TRUE(device.IsSystemPrinter()) << "Qt fell back to PDF output: no scheduler reached";
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(device, g));

    PrintSettings settings;
    settings.FrameMM = 4; // neighbouring frames 2 mm apart
    settings.CutMarks = true;
    settings.Names = true;
    settings.NameSizeMM = 2; // 2 + 0.6 does not reach 4: below the picture
    PrintHooks hooks;
    hooks.OutputResolution = [] { return 100; };
    const auto pictures = SheetPictures(dir.path(), 8);
    QFile::remove(output);
    const PrintReport report
        = PrintPictures(device, g, pictures, 4, settings, ColorCorrection(), hooks);
    ASSERT_TRUE(report.Opened) << report.OpenError.toStdString();
    EXPECT_EQ(report.PicturesPrinted, 8);

    ASSERT_TRUE(printer.WaitUntilIdle());
    ASSERT_TRUE(QFile::exists(output)) << "no job output; see " << queueDir.toStdString() << "/log";
    EXPECT_EQ(PdfPageCount(output), 2);
    EXPECT_EQ(PdfPageSizePt(output), QSizeF(595, 842));
    CheckSheet(output, 300, QPoint(g.OffsetXPx, g.OffsetYPx), g, pictures, 4, settings, dir.path());
}
