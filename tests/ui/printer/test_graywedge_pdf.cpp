// "Graukeil drucken" into a PDF file through the Qt printer device, as the program does it with
// the PDF file printer chosen: the wedge embedded losslessly, where it belongs, numbered, and the
// next one 10 mm lower.
#include "core/print/printergeometry.h"
#include "graywedgesheet.h"
#include "support/findchild.h"
#include "support/pdftools.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/printer/qtprinterdevice.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/graywedgedialog.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{
class GrayWedgePdfTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        pdf = PathOf(QStringLiteral("Graukeil.pdf"));
        device.SelectPdfFile(pdf);
        ASSERT_TRUE(ReadPrinterGeometry(device, g));
        dlg.SetGrayWedgePrint(&form3, &device, [this] { return dpi; });
        form3.SetRunner([](GrayWedgeDialog&) { return int(QDialog::Accepted); });
    }
    void Check(int n)
    {
        CheckGrayWedgePdf(pdf, device.DeviceCaps(DeviceCap::LogPixelsX),
            QPoint(g.OffsetXPx, g.OffsetYPx), g, dpi, n, correction, dir.path());
    }

    ScriptedMessages messages;
    ColorCorrection correction;
    ColorDialog dlg { correction, nullptr };
    GrayWedgeDialog form3 { &dlg };
    QtPrinterDevice device;
    PageGeometry g;
    QString pdf;
    int dpi = 300;
};
} // namespace

TEST_F(GrayWedgePdfTest, TwoWedgesFromTheButtonTenMillimetresApart)
{
    FindChild<QPushButton>(dlg, "BTPrintGkril")->click();
    // Only where the PDF went.
    EXPECT_EQ(messages.all,
        QStringList { QStringLiteral("Graukeil 1 gedruckt in die PDF-Datei\n%1").arg(pdf) });
    Check(1);
    FindChild<QPushButton>(dlg, "BTPrintGkril")->click();
    Check(2);
    EXPECT_EQ(form3.Position(), 3);
}

TEST_F(GrayWedgePdfTest, ColumnsFollowTheCurvesAtEachResolution)
{
    // The dialog's creation reset the correction; a cast and a lowered white point on top.
    correction.Curves[0].WhitePoint = 215;
    correction.Curves[2].BlackPoint = 25;
    correction.Curves[1].Gamma = 0.4;
    for (int outputDpi : { 150, 600 }) {
        dpi = outputDpi;
        form3.SetPosition(0);
        FindChild<QPushButton>(dlg, "BTPrintGkril")->click();
        Check(0);
    }
}

TEST_F(GrayWedgePdfTest, UnwritableFileIsReportedAndKeepsThePosition)
{
    const QString blocked = PathOf(QStringLiteral("kein-ordner/Graukeil.pdf"));
    device.SelectPdfFile(blocked);
    FindChild<QPushButton>(dlg, "BTPrintGkril")->click();
    ASSERT_EQ(messages.infos.size(), 1);
    EXPECT_TRUE(messages.infos[0].contains(QStringLiteral("kann nicht geschrieben werden")))
        << messages.infos[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_EQ(form3.Position(), 1);
}
