// The test window "Farbtest" offscreen: a picture of four flat quadrants in the catalogue, what
// the two panels show, stepping through the catalogue, a click's full-resolution crop and the
// colour probe on the colour dialog's graph.
#include "core/colour/colorengine.h"
#include "core/colour/colortest.h"
#include "support/findchild.h"
#include "support/qstringprinter.h"
#include "support/scriptedmessages.h"
#include "support/tempdir.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/colordialogviews.h"
#include "ui/windows/colortestwindow.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

namespace
{
// The index is 2 for the lower half plus 1 for the right half; Quadrants and the panel test both
// rely on this order.
const QRgb kQuadrant[4] = { qRgb(200, 40, 40), qRgb(40, 200, 40), qRgb(40, 40, 200),
    qRgb(220, 220, 60) }; // top left, top right, bottom left, bottom right

// Paints the four flat colours, split at half the width and height. In a 600 x 400 picture the
// pixel (300, 200) is already in the lower right quadrant: 2 + 1 = 3.
QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, kQuadrant[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]);
    return image;
}

// Gets the expected colour by sending a single pixel through the same engine. The tests therefore
// check that a panel shows the engine's result, not that the engine calculates correctly.
QRgb Corrected(QRgb color, const ColorCorrection& correction)
{
    QImage one(1, 1, QImage::Format_BGR888);
    one.setPixel(0, 0, color);
    QImage out;
    ApplyColorCorrection(one, out, correction);
    return out.pixel(0, 0);
}

// RGB32 makes each pixel opaque, so it can be compared directly with a qRgb value.
QImage Grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The upper (next) or lower arrow of "UpDown1", clicked.
void Step(const ColorTestWindow& window, bool next)
{
    // Both arrows are found, and the comparison lets just one through: the up arrow when next is
    // true, the other one when it is false.
    for (QToolButton* arrow : FindChild<QWidget>(window, "UpDown1")->findChildren<QToolButton*>())
        if ((arrow->arrowType() == Qt::UpArrow) == next)
            arrow->click();
}

QString PictureName(const ColorTestWindow& window)
{
    return FindChild<QLabel>(window, "Label1")->text();
}

// QTest takes the point (0, 0) for "the middle of the widget": the events are sent by hand.
void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // On a release the button is no longer held, so it is named as the cause but left out of the
    // held buttons, as Qt reports it for a real mouse.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(
        type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    // sendEvent calls the handler at once, so a test can check the result on its next line, and
    // the event may live on the stack.
    QApplication::sendEvent(widget, &event);
}

// The catalogue is a plain list of paths in the fixture, and the window reaches it through
// callbacks. Entries appended later, unreadable ones included, are seen at the next step.
class ColorTestWindowTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        // The reset gives a known start; the saturation of 1.6 and the gamma of 0.4 then make the
        // correction strong enough for the two panels to differ visibly.
        ResetColorCorrection(correction);
        for (auto& row : correction.SatFactors)
            for (double& f : row)
                f = 1.6;
        correction.Curves[2].Gamma = 0.4;
        SetCatalogue(window, [this] { ++addPicturesCalls; });
    }
    // The callbacks refer to the fixture's list rather than to a copy of it. Without addPictures
    // the window gets an empty function.
    void SetCatalogue(ColorTestWindow& w, std::function<void()> addPictures = {})
    {
        w.SetCatalogue([this] { return int(catalogue.size()); },
            [this](int i) { return catalogue[i]; }, std::move(addPictures));
    }
    // PNG keeps the flat colours exactly, which the pixel comparisons need. The order of the calls
    // is the order in the catalogue.
    QString AddPicture(const QString& name, const QImage& image)
    {
        const QString path = PathOf(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        catalogue << path;
        return path;
    }

    ScriptedMessages messages;
    ColorCorrection correction;
    ColorTestWindow window { nullptr, correction, nullptr };
    QStringList catalogue;
    int addPicturesCalls = 0;
};
} // namespace

TEST_F(ColorTestWindowTest, PanelsShowTheOriginalAndTheCorrectedPicture)
{
    EXPECT_EQ(window.objectName(), QStringLiteral("Form5"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Farbtest"));
    EXPECT_EQ(window.size(), QSize(654, 388));
    AddPicture(QStringLiteral("quadranten.png"), Quadrants(600, 400));
    Step(window, true);
    // The picture is fitted to the panel's width of 290: 400 x 290 / 600 = 193.3, so 193 rows.
    ASSERT_EQ(window.OriginalBitmap().size(), QSize(290, 193));
    EXPECT_DOUBLE_EQ(window.CurrentDisplayRatio(), 290.0 / 600.0);

    // A change of the correction reaches the right panel when the timer has run.
    correction.Curves[0].BlackPoint = 30;
    window.RefreshCorrected();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return !FindChild<QTimer>(window, "Timer")->isActive(); }, 2000));
    const QImage left = Grab(FindChild<QWidget>(window, "Image1"));
    const QImage right = Grab(FindChild<QWidget>(window, "Image2"));
    // The fitted quadrants meet near x = 145 and y = 96. The points stay well away from there,
    // where scaling may blend two colours.
    const QPoint points[4] = { { 40, 40 }, { 250, 40 }, { 40, 150 }, { 250, 150 } };
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(left.pixel(points[q]), kQuadrant[q]);
        EXPECT_EQ(right.pixel(points[q]), Corrected(kQuadrant[q], correction));
        // Guards the line above: if the correction left the colour alone, an uncorrected right
        // panel would pass too.
        EXPECT_NE(right.pixel(points[q]), kQuadrant[q]);
    }
}

TEST_F(ColorTestWindowTest, ArrowsStepThroughTheCatalogue)
{
    for (const char* name : { "eins.png", "zwei.png", "urlaub.png" })
        AddPicture(QString::fromLatin1(name), Quadrants(40, 30));
    Step(window, true); // what the first "Testbild" does
    EXPECT_EQ(PictureName(window), QStringLiteral("eins.png (1)"));
    // Three steps from the first picture go to 2, to 3 and then stay at 3: the catalogue does not
    // wrap round. Going back stops at the first one in the same way.
    for (int i = 0; i < 3; ++i)
        Step(window, true);
    EXPECT_EQ(PictureName(window), QStringLiteral("urlaub.png (3)"));
    for (int i = 0; i < 3; ++i)
        Step(window, false);
    EXPECT_EQ(PictureName(window), QStringLiteral("eins.png (1)"));
    // The index counts from 0, the number in the label from 1.
    EXPECT_EQ(window.Index(), 0);
}

TEST_F(ColorTestWindowTest, UnreadableEntryEmptiesThePanelsAndSaysSo)
{
    AddPicture(QStringLiteral("gut.png"), Quadrants(60, 40));
    // This entry exists and starts like a JPEG but holds only text, and the next one does not
    // exist at all. Both must lead to the same label.
    const QString broken = WriteFile(QStringLiteral("kaputt.jpg"), "\xFF\xD8\xFF kein JPEG");
    catalogue << broken << PathOf(QStringLiteral("fehlt.png"));
    window.show();
    Step(window, true);
    // A readable picture comes first, so the null bitmaps below show that the panels were emptied
    // and not just never filled.
    ASSERT_FALSE(window.OriginalBitmap().isNull());
    for (const char* label : { "kaputt.jpg (2): nicht lesbar", "fehlt.png (3): nicht lesbar" }) {
        Step(window, true);
        EXPECT_EQ(PictureName(window), QString::fromUtf8(label));
        EXPECT_TRUE(window.OriginalBitmap().isNull());
        EXPECT_TRUE(window.CorrectedBitmap().isNull());
        EXPECT_TRUE(window.isVisible());
    }
    // The label is the whole report: no message box may interrupt the stepping.
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(ColorTestWindowTest, EmptyCatalogueOffersPicturesAndOtherwiseHides)
{
    window.show();
    Step(window, true);
    // The callback of SetUp only counts and adds nothing, so the catalogue is still empty after
    // the offer and the window hides.
    EXPECT_EQ(addPicturesCalls, 1);
    EXPECT_FALSE(window.isVisible());

    // This time the offer adds a picture, and the same step must go on to show it.
    SetCatalogue(window, [this] { AddPicture(QStringLiteral("neu.png"), Quadrants(50, 50)); });
    Step(window, true);
    EXPECT_EQ(PictureName(window), QStringLiteral("neu.png (1)"));
}

TEST_F(ColorTestWindowTest, ClickShowsTheFullPictureUnderIt)
{
    AddPicture(QStringLiteral("gross.png"), Quadrants(1200, 800));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Step(window, true);
    const double ratio = window.CurrentDisplayRatio();
    QWidget* overlay = FindChild<QWidget>(window, "PaintBox1");

    SendMouse(overlay, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(0, 0));
    // The frame covers what the click will show: the panel's size in picture pixels.
    EXPECT_EQ(window.SelectionFrame(), QRect(QPoint(0, 0), SelectionSize(ratio)));
    // The ratio is 290 / 1200 = 0.2417, so the panel's 290 x 320 pixels shrink to 70.1 x 77.3 in
    // the fitted picture, rounded 70 x 77.
    EXPECT_EQ(window.SelectionFrame().size(), QSize(70, 77));
    SendMouse(overlay, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(0, 0));
    EXPECT_TRUE(window.SelectionFrame().isNull());
    ASSERT_EQ(window.OriginalBitmap().size(), QSize(290, 320));
    // One panel pixel is one picture pixel here: the crop is cut from the full picture, not
    // enlarged from the fitted one.
    EXPECT_EQ(window.OriginalBitmap(), window.FullPicture().copy(0, 0, 290, 320));
    QImage corrected;
    ApplyColorCorrection(window.OriginalBitmap(), corrected, correction);
    EXPECT_EQ(window.CorrectedBitmap(), corrected);

    // The next press brings the fitted picture back.
    SendMouse(overlay, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
    EXPECT_EQ(window.OriginalBitmap().size(), QSize(290, 193));
}

TEST_F(ColorTestWindowTest, ProbeMarksTheColorOnTheVisibleDialogOnly)
{
    ColorCorrection dialogCorrection;
    ColorDialog dialog(dialogCorrection, nullptr);
    // Declared after the dialog and so destroyed before it. The window works on the fixture's
    // correction, the dialog on its own.
    ColorTestWindow probing(&dialog, correction, nullptr);
    SetCatalogue(probing);
    AddPicture(QStringLiteral("quadranten.png"), Quadrants(600, 400));
    Step(probing, true);
    QWidget* swatch = FindChild<QWidget>(probing, "Shape1");
    SaturationGraphView* graph = FindChild<SaturationGraphView>(dialog, "Image1");
    QWidget* overlay = FindChild<QWidget>(probing, "PaintBox1");

    SendMouse(overlay, QEvent::MouseMove, Qt::NoButton, QPoint(40, 40));
    // isHidden tells whether the swatch itself is hidden. isVisible would be false in any case,
    // because the test window is not shown here.
    EXPECT_TRUE(swatch->isHidden());
    EXPECT_FALSE(graph->ColorMarker());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Red at lightness 0.47: hue 0, row Round(0.53 x 200).
    SendMouse(overlay, QEvent::MouseMove, Qt::NoButton, QPoint(40, 40));
    EXPECT_FALSE(swatch->isHidden());
    EXPECT_EQ(probing.SwatchColor(), QColor(kQuadrant[0]));
    // The lightness is (200 + 40) / 510 = 0.47, and the hue is 0 because green and blue are equal
    // below red. Row 0 is the lightest, so 0.53 x 200 = 105.9 gives row 106.
    ASSERT_EQ(graph->ColorMarker(), QPoint(0, 106));
    EXPECT_EQ(Grab(graph).pixel(0, 106), qRgb(255, 255, 255));
    // Below the picture (the panel is higher than a landscape photo) nothing is probed.
    SendMouse(overlay, QEvent::MouseMove, Qt::NoButton, QPoint(40, 250));
    // The fitted picture ends at row 193 and the mouse was at row 250, so the marker of the last
    // probe stays.
    EXPECT_EQ(graph->ColorMarker(), QPoint(0, 106));
    // Outside the pictures the swatch goes.
    SendMouse(&probing, QEvent::MouseMove, Qt::NoButton, QPoint(5, 380));
    EXPECT_TRUE(swatch->isHidden());
}
