// A gray wedge through the private CUPS scheduler that scripts/test.sh starts: its queue writes
// the job as a PDF at its own resolution, checked like the PDF file printer's.
#include "core/print/graywedgeprint.h"
#include "core/print/printergeometry.h"
#include "graywedgesheet.h"
#include "support/tempdir.h"
#include "support/testprinter.h"
#include "ui/printer/qtprinterdevice.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(CupsGrayWedge, TwoWedgesThroughTheQueue)
{
    TestPrinterQueue printer;
    REQUIRE_TEST_PRINTER(printer);
    QTemporaryDir dir;
    QtPrinterDevice device;
    device.SelectDefaultPrinter();
    ASSERT_TRUE(device.IsSystemPrinter()) << "Qt fell back to PDF output: no scheduler reached";
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(device, g));
    ColorCorrection correction;
    ResetColorCorrection(correction);
    correction.Curves[0].Contrast = 0.6;
    const int dpi = 200;
    for (int n : { 1, 2 }) {
        QFile::remove(printer.output);
        const GrayWedgeResult result = PrintGrayWedge(device, g, dpi, n, correction);
        ASSERT_TRUE(result.Printed) << result.Reason.toStdString();
        ASSERT_TRUE(printer.WaitUntilIdle());
        ASSERT_TRUE(QFile::exists(printer.output))
            << "no job output; see " << printer.dir.toStdString() << "/log";
        CheckGrayWedgePdf(printer.output, device.DeviceCaps(DeviceCap::LogPixelsX),
            QPoint(g.OffsetXPx, g.OffsetYPx), g, dpi, n, correction, dir.path());
    }
}
