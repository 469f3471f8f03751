// The gray wedge on the recording printer (A4, 600 dpi, 4 mm strips: 4771 x 6826 printable
// pixels, 201 mm wide): the calls that print it, and the refusals that keep an empty or
// impossible sheet from being printed.
#include "core/print/graywedgeprint.h"
#include "core/print/printergeometry.h"
#include "core/print/recordingdevice.h"

#include <gtest/gtest.h>
#include <new>

namespace
{
// Prints the gray wedge on a device that records its calls, then checks those calls together with
// the Printed flag and the texts of the result. A test normally reads the geometry from its own
// fresh device and passes both to PrintGrayWedge with a freshly reset colour correction. A refusal
// has to come before the document is opened, so the record must then be empty. Once a document has
// been opened it must be closed again, even when drawing throws.
ColorCorrection Identity()
{
    ColorCorrection c;
    ResetColorCorrection(c);
    return c;
}

PageGeometry GeometryOf(const RecordingDevice& device)
{
    PageGeometry g;
    // A fatal ASSERT_TRUE would not compile here, because it returns without a value and this
    // function returns a PageGeometry.
    EXPECT_TRUE(ReadPrinterGeometry(device, g));
    return g;
}
} // namespace

TEST(GrayWedgePrint, CallsOnTheDeviceForPositionAndResolution)
{
    // 5 mm = 118 px, 10 mm = 236.2 px, 9 mm = 212.6 px on the device; the bitmap is
    // 201 mm at the output resolution less 5 pixels, and 9 mm high at it.
    struct Case {
        int n, dpi;
        int top, bottom, width, height;
    };
    // Top and height are rounded separately and then added: for n = 3 the top is 708.7, so 709,
    // and 709 + 213 gives 922, while rounding the exact sum 921.3 would give 921. The bitmap at
    // 150 dpi is 201 / 25.4 * 150 = 1187 less 5 = 1182 pixels wide and 9 / 25.4 * 150 = 53 high.
    const Case cases[] = {
        { 0, 150, 0, 213, 1182, 53 },
        { 1, 150, 236, 449, 1182, 53 },
        { 3, 150, 709, 922, 1182, 53 },
        { 0, 300, 0, 213, 2369, 106 },
        { 1, 300, 236, 449, 2369, 106 },
        { 3, 300, 709, 922, 2369, 106 },
        { 0, 600, 0, 213, 4743, 213 },
        { 1, 600, 236, 449, 4743, 213 },
        { 3, 600, 709, 922, 4743, 213 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << ", " << c.dpi << " dpi");
        RecordingDevice device;
        const GrayWedgeResult result
            = PrintGrayWedge(device, GeometryOf(device), c.dpi, c.n, Identity());
        EXPECT_TRUE(result.Printed) << result.Reason.toStdString();
        EXPECT_TRUE(result.Reason.isEmpty());
        // The third and fourth numbers of StretchDIBits are the right and bottom edges, not a
        // size: 4653 is the printable width 4771 less the 118 pixels also left free on the left.
        // The output resolution changes only the bitmap size in brackets.
        const QStringList expected = {
            "BeginDoc",
            "SetFontHeight 0 #000000",
            "SetFontPointSize 15",
            QStringLiteral("TextOut 0 %1 %2").arg(c.top).arg(c.n),
            QStringLiteral("StretchDIBits 118 %1 4653 %2 (%3x%4)")
                .arg(c.top)
                .arg(c.bottom)
                .arg(c.width)
                .arg(c.height),
            "EndDoc",
        };
        // Comparing the whole list also catches an extra call, a missing one or a changed order.
        EXPECT_EQ(device.CallTexts(), expected);
        EXPECT_FALSE(device.DocOpen());
        EXPECT_EQ(device.PageCount(), 1);
    }
}

TEST(GrayWedgePrint, RefusedWedgesReachNoDevice)
{
    // The printable height is 6826 px: the wedge at 27 x 10 mm ends at 6591, at 28 at 6827.
    struct Case {
        int n, dpi;
        const char* reason; // empty: printed
    };
    // At n = 28 the top is 6614 and the bottom 6614 + 213 = 6827, a single pixel beyond the page.
    // The two largest int values are there because multiplying them as int would overflow, and
    // they must still end in the ordinary refusal.
    const Case cases[] = {
        { 1, 1, "Graukeil mit 1 dpi nicht möglich, Abbruch" }, // 0.35 px high
        { 1, 0, "Graukeil mit 0 dpi nicht möglich, Abbruch" },
        { 1, -300, "Graukeil mit -300 dpi nicht möglich, Abbruch" },
        { 1, 3, "" }, // 19 x 1 px: a coarse wedge, but one
        { 1, 20000, "Graukeil mit 20000 dpi nicht möglich, Abbruch" }, // beyond the picture limit
        { 1, 2147483647, "Graukeil mit 2147483647 dpi nicht möglich, Abbruch" },
        { 27, 300, "" },
        { 28, 300, "Graukeil passt bei 28 x 10 mm nicht mehr auf die Seite, Abbruch" },
        { 2147483647, 300,
            "Graukeil passt bei 2147483647 x 10 mm nicht mehr auf die Seite, Abbruch" },
        { -1, 300, "Graukeil passt bei -1 x 10 mm nicht mehr auf die Seite, Abbruch" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << ", " << c.dpi << " dpi");
        RecordingDevice device;
        const GrayWedgeResult result
            = PrintGrayWedge(device, GeometryOf(device), c.dpi, c.n, Identity());
        EXPECT_EQ(result.Reason, QString::fromUtf8(c.reason));
        // An empty reason in the table stands for a printed wedge, so the flag and the text must
        // agree.
        EXPECT_EQ(result.Printed, *c.reason == 0);
        if (*c.reason) {
            // Not even BeginDoc may be recorded, as an opened document could already put out an
            // empty sheet.
            EXPECT_TRUE(device.Calls().isEmpty()) << device.CallTexts().join(", ").toStdString();
        }
    }
}

TEST(GrayWedgePrint, WithoutPrinterGeometryNothingIsPrinted)
{
    RecordingDevice device;
    // The geometry is default-constructed and never filled from the device. Only the presence of a
    // reason is checked, not its wording.
    const GrayWedgeResult result = PrintGrayWedge(device, PageGeometry(), 300, 1, Identity());
    EXPECT_FALSE(result.Printed);
    EXPECT_FALSE(result.Reason.isEmpty());
    EXPECT_TRUE(device.Calls().isEmpty());
}

TEST(GrayWedgePrint, DocumentThatCannotOpenGivesTheDevicesReason)
{
    RecordingDevice device;
    device.FailBeginDoc(QStringLiteral("Der Drucker „X“ nimmt keinen Druckauftrag an."));
    const GrayWedgeResult result = PrintGrayWedge(device, GeometryOf(device), 300, 1, Identity());
    EXPECT_FALSE(result.Printed);
    // The device's own text must arrive word for word, without a wedge message around it.
    EXPECT_EQ(result.Reason, QStringLiteral("Der Drucker „X“ nimmt keinen Druckauftrag an."));
    EXPECT_TRUE(device.Calls().isEmpty());
}

TEST(GrayWedgePrint, WhereThePdfWentIsSaidAndADeclinedFileIsKept)
{
    RecordingDevice device;
    device.SetWrittenPdf(QStringLiteral("/home/anna/keil.pdf"));
    GrayWedgeResult result = PrintGrayWedge(device, GeometryOf(device), 300, 3, Identity());
    EXPECT_TRUE(result.Printed);
    EXPECT_EQ(result.Written,
        QStringLiteral("Graukeil 3 gedruckt in die PDF-Datei\n/home/anna/keil.pdf"));

    RecordingDevice queue; // no file behind it: nothing to say
    EXPECT_TRUE(PrintGrayWedge(queue, GeometryOf(queue), 300, 1, Identity()).Written.isEmpty());

    // The user was asked whether to replace the chosen PDF and said no.
    class Declined : public RecordingDevice
    {
    public:
        // Fails with an empty error text, which sets a declined file apart from a device failure.
        // PrintGrayWedge then has to supply its own sentence, since it has none to pass on.
        bool BeginDoc(QString* error) override
        {
            if (error)
                error->clear();
            return false;
        }
    } declined;
    result = PrintGrayWedge(declined, GeometryOf(declined), 300, 1, Identity());
    EXPECT_FALSE(result.Printed);
    EXPECT_EQ(result.Reason, QStringLiteral("Graukeil nicht gedruckt"));
    EXPECT_TRUE(declined.Calls().isEmpty());
}

TEST(GrayWedgePrint, AnErrorWhileDrawingStillEndsTheDocument)
{
    class FailingDevice : public RecordingDevice
    {
    public:
        // Throws in the middle of the open document, after BeginDoc and the text calls.
        void StretchDIBits(const QRect&, const QImage&) override { throw std::bad_alloc(); }
    };
    FailingDevice device;
    // The exception must reach the caller, yet EndDoc has to be called on the way out.
    EXPECT_THROW(PrintGrayWedge(device, GeometryOf(device), 300, 1, Identity()), std::bad_alloc);
    // Fatal, because last() on an empty list is not allowed.
    ASSERT_FALSE(device.Calls().isEmpty());
    EXPECT_EQ(device.Calls().last().name, QStringLiteral("EndDoc"));
    EXPECT_FALSE(device.DocOpen());
}
