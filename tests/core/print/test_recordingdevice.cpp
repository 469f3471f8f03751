// The page geometry read from a printer's capabilities, on a recording device whose capabilities
// each test sets, and what the recording device records.
#include "core/layout/pagegeometry.h"
#include "core/print/printergeometry.h"
#include "core/print/recordingdevice.h"

#include <gtest/gtest.h>

namespace
{
// 600 dpi, paper 4960 x 7016 px, printable 203 x 290 mm starting 100 px from the corner.
RecordingDevice OfficePrinter()
{
    RecordingDevice d;
    d.SetCap(DeviceCap::HorzSize, 203);
    d.SetCap(DeviceCap::VertSize, 290);
    d.SetCap(DeviceCap::LogPixelsX, 600);
    d.SetCap(DeviceCap::LogPixelsY, 600);
    d.SetCap(DeviceCap::PhysicalWidth, 4960);
    d.SetCap(DeviceCap::PhysicalHeight, 7016);
    d.SetCap(DeviceCap::PhysicalOffsetX, 100);
    d.SetCap(DeviceCap::PhysicalOffsetY, 100);
    // Chosen to agree with the millimetres above: at 600 / 25.4 = 23.622 dots per mm, 203 mm are
    // about 4795 px and 290 mm about 6851 px.
    d.SetCap(DeviceCap::PageWidth, 4795);
    d.SetCap(DeviceCap::PageHeight, 6851);
    return d;
}
} // namespace

TEST(ReadPrinterGeometry, MillimetresFromDeviceCaps)
{
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(OfficePrinter(), g));
    EXPECT_NEAR(g.DotsPerMMX, 23.622, 0.0005);
    // 4960 px / 23.622 = 209.973 mm, and the offset of 100 px gives the left margin of 4.233 mm.
    EXPECT_NEAR(g.PaperWidthMM, 209.973, 0.0005);
    EXPECT_NEAR(g.MarginLeftMM, 4.233, 0.0005);
    // The right margin is what remains of the paper: 209.973 - 203 - 4.233 = 2.74 mm. The bottom
    // one follows the same rule with the vertical values.
    EXPECT_NEAR(g.MarginRightMM, 2.74, 1e-9);
    EXPECT_NEAR(g.PaperHeightMM, 7016 / (600 / 25.4), 1e-9);
    EXPECT_NEAR(g.MarginBottomMM, g.PaperHeightMM - 290 - g.MarginTopMM, 1e-9);
    EXPECT_EQ(g.PrintWidthMM, 203);
    EXPECT_EQ(g.PageWidthPx, 4795);
    EXPECT_EQ(g.OffsetYPx, 100);
    EXPECT_GT(g.PageRatio, 0);
}

TEST(ReadPrinterGeometry, LandscapeAreaGivesNegativeRatio)
{
    RecordingDevice d = OfficePrinter();
    d.SetCap(DeviceCap::PageWidth, 6851);
    d.SetCap(DeviceCap::PageHeight, 4795);
    PageGeometry g;
    ASSERT_TRUE(ReadPrinterGeometry(d, g));
    // The ratio is the shorter side over the longer one, about 0.7, and its sign carries the
    // orientation: negative when the area is wider than high, positive for the portrait area in
    // the test before.
    EXPECT_NEAR(g.PageRatio, -4795.0 / 6851, 1e-12);
}

TEST(ReadPrinterGeometry, NonsenseResolutionGivesFalseAndNoDivision)
{
    struct Case {
        DeviceCap cap;
        int value;
        bool xKept; // the horizontal mm fields keep their previous values
    };
    // The horizontal resolution is checked first. If it is bad, nothing in millimetres is derived;
    // if only the vertical one is bad, the horizontal fields have already been computed.
    const Case cases[] = {
        { DeviceCap::LogPixelsX, 0, true },
        { DeviceCap::LogPixelsX, -300, true },
        { DeviceCap::LogPixelsY, 0, false },
    };
    for (const Case& c : cases) {
        RecordingDevice d = OfficePrinter();
        d.SetCap(c.cap, c.value);
        PageGeometry g;
        // A marker that the office printer's values cannot produce, so a field still at -7 was not
        // written.
        g.PaperWidthMM = g.MarginLeftMM = g.PaperHeightMM = g.MarginTopMM = -7;
        g.MarginRightMM = g.MarginBottomMM = -7;
        EXPECT_FALSE(ReadPrinterGeometry(d, g)) << c.value;
        EXPECT_EQ(g.PaperWidthMM == -7, c.xKept);
        EXPECT_EQ(g.PaperHeightMM, -7);
        EXPECT_EQ(g.MarginBottomMM, -7);
        EXPECT_EQ(g.PrintWidthMM, 203); // read before the check
    }
}

TEST(ReadPrinterGeometry, DeviceWithoutPrinterGivesFalse)
{
    RecordingDevice d;
    // Set to 0 one by one, so that the test does not rest on what a new device reports by itself.
    for (DeviceCap cap : { DeviceCap::HorzSize, DeviceCap::VertSize, DeviceCap::PhysicalWidth,
             DeviceCap::PhysicalHeight, DeviceCap::PhysicalOffsetX, DeviceCap::PhysicalOffsetY,
             DeviceCap::LogPixelsX, DeviceCap::LogPixelsY, DeviceCap::PageWidth,
             DeviceCap::PageHeight })
        d.SetCap(cap, 0);
    PageGeometry g;
    EXPECT_FALSE(ReadPrinterGeometry(d, g));
    // Width and height are both 0 here; a plain division would give NaN, which is not equal to 0.
    EXPECT_EQ(g.PageRatio, 0);
}

TEST(RecordingDevice, RecordsCallsInOrder)
{
    RecordingDevice d;
    QString error;
    ASSERT_TRUE(d.BeginDoc(&error));
    d.SetPen(Qt::black);
    d.SetBrush(Qt::white, true);
    d.MoveTo(1, 2);
    d.LineTo(3, 4);
    d.Rectangle(5, 6, 7, 8);
    d.SetFontHeight(40, Qt::black);
    d.TextOut(9, 10, QStringLiteral("a.jpg"));
    d.StretchDIBits(QRect(11, 12, 100, 50), QImage(40, 20, QImage::Format_BGR888));
    d.NewPage();
    d.EndDoc();
    // The rectangle of StretchDIBits is recorded as corners, the right and bottom being left +
    // width and top + height: 11 + 100 = 111 and 12 + 50 = 62. QRect::right() would give 110. The
    // size in brackets is that of the bitmap.
    EXPECT_EQ(d.CallTexts(),
        QStringList({ "BeginDoc", "SetPen #000000", "SetBrush #ffffff solid", "MoveTo 1 2",
            "LineTo 3 4", "Rectangle 5 6 7 8", "SetFontHeight 40 #000000", "TextOut 9 10 a.jpg",
            "StretchDIBits 11 12 111 62 (40x20)", "NewPage", "EndDoc" }));
    // BeginDoc opens the first page and NewPage adds the second.
    EXPECT_EQ(d.PageCount(), 2);
    EXPECT_FALSE(d.DocOpen());
    // The height is the font height set above, the width 10 for each of the three characters.
    EXPECT_EQ(d.TextExtent(QStringLiteral("abc")), QSize(30, 40));
}

TEST(RecordingDevice, BeginDocCanFail)
{
    RecordingDevice d;
    d.FailBeginDoc(QStringLiteral("kein Papier"));
    QString error;
    EXPECT_FALSE(d.BeginDoc(&error));
    EXPECT_EQ(error, QStringLiteral("kein Papier"));
    // A refused start is not recorded as a call, and the document stays closed.
    EXPECT_TRUE(d.Calls().isEmpty());
    EXPECT_FALSE(d.DocOpen());
}
