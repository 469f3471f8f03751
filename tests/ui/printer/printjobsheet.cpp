/*
 * Makes test pictures in known plain colours and finds them again on the rendered PDF page.
 * CheckSheet computes where each picture belongs, renders only the surroundings of that place and
 * searches them for the picture's colour, then for the cut marks and the name. Positions found in
 * a crop are shifted back to sheet pixels before they are compared. SheetColor ties both halves
 * together: the index that coloured a picture is the one used to look for it.
 */
#include "printjobsheet.h"

#include "support/pdftools.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Edges (left, top, right, bottom exclusive) as the inclusive pixel box a renderer fills.
QRect Box(const EdgeRect& e, QPoint offset)
{
    return QRect(e.Left, e.Top, e.Right - e.Left, e.Bottom - e.Top).translated(offset);
}

// A null rectangle has edges too (left 0, right -1), so it is ruled out before the edges are
// compared. The ASSERT leaves only this helper; the caller goes on with its next check.
void ExpectWithinOnePixel(const QRect& actual, const QRect& expected, const QString& what)
{
    ASSERT_FALSE(actual.isNull()) << what.toStdString() << ": nothing found";
    EXPECT_NEAR(actual.left(), expected.left(), 1) << what.toStdString();
    EXPECT_NEAR(actual.top(), expected.top(), 1) << what.toStdString();
    EXPECT_NEAR(actual.right(), expected.right(), 1) << what.toStdString();
    EXPECT_NEAR(actual.bottom(), expected.bottom(), 1) << what.toStdString();
}

// Both strokes of a mark together span a square of side length, so comparing one bounding box
// covers the two of them. Steps of one pixel are added to the corners because QRect's right and
// bottom are inclusive, while the frame's edges are exclusive.
void CheckCutMarks(const QString& pdf, int dpi, const QRect& frame, int length,
    const QString& workDir, const QString& what)
{
    // Each corner: an angle of two strokes Length long along the frame's edges.
    const QPoint corners[4] = { frame.topLeft(), frame.topRight() + QPoint(1, 0),
        frame.bottomRight() + QPoint(1, 1), frame.bottomLeft() + QPoint(0, 1) };
    // Signs that point from each corner into the frame, in the order of the corners above. Where
    // one is -1 the rectangle starts out with a negative size, which normalized() turns round.
    const int sx[4] = { 1, -1, -1, 1 }, sy[4] = { 1, 1, -1, -1 };
    for (int c = 0; c < 4; ++c) {
        const QPoint p = corners[c];
        const QRect expected
            = QRect(QPoint(p.x(), p.y()), QPoint(p.x() + sx[c] * length, p.y() + sy[c] * length))
                  .normalized();
        const QRect crop = expected.adjusted(-6, -6, 6, 6);
        const QImage area = RenderPdfPage(pdf, dpi, crop, workDir);
        ASSERT_FALSE(area.isNull());
        const QRect marks = BoundsOfColor(area, Qt::black, 120).translated(crop.topLeft());
        ExpectWithinOnePixel(
            marks, expected, QStringLiteral("%1 cut mark at corner %2").arg(what).arg(c));
    }
}
} // namespace

// Colours repeat after eight pictures, but the four on one sheet differ, so a picture in its
// neighbour's cell is not mistaken for the right one. The index must not be negative.
QColor SheetColor(int picture)
{
    static const QColor colors[] = { { 220, 30, 30 }, { 30, 160, 30 }, { 30, 30, 220 },
        { 220, 160, 0 }, { 160, 0, 160 }, { 0, 160, 160 }, { 120, 60, 0 }, { 60, 60, 60 } };
    return colors[picture % 8];
}

std::vector<PrintPicture> SheetPictures(const QString& dir, int count)
{
    std::vector<PrintPicture> pictures;
    for (int k = 0; k < count; ++k) {
        QImage img(60, 45, QImage::Format_RGB32);
        img.fill(SheetColor(k));
        const QString file = QDir(dir).filePath(QStringLiteral("bild%1.png").arg(k));
        img.save(file);
        // Picture 3 goes to column 1, row 1, at 82 and 67 mm; picture 4 starts again at 12 and 12
        // mm, for the next sheet.
        const int cell = k % 4;
        pictures.push_back(
            { file, false, { 12.0 + 70 * (cell % 2), 12.0 + 55 * (cell / 2), 60, 45 } });
    }
    return pictures;
}

// The pictures must come from SheetPictures in the same order, since the colour is looked up by
// index, and shown must not exceed their number.
void CheckSheet(const QString& pdf, int dpi, QPoint offset, const PageGeometry& g,
    const std::vector<PrintPicture>& pictures, int shown, const PrintSettings& s,
    const QString& workDir)
{
    const int fontHeight = int(std::nearbyint(s.NameSizeMM * g.DotsPerMMY));
    for (int k = 0; k < shown; ++k) {
        const QString what = QStringLiteral("picture %1").arg(k + 1);
        const PrintRects r = DeviceRectsFor(g, pictures[k].Place, s.FrameMM);
        const QRect picture = Box(r.Picture, offset);
        // The extra room below is for a name printed in the border.
        const QRect crop = picture.adjusted(-40, -40, 40, 40 + fontHeight * 2);
        const QImage area = RenderPdfPage(pdf, dpi, crop, workDir);
        ASSERT_FALSE(area.isNull()) << what.toStdString();
        ExpectWithinOnePixel(
            BoundsOfColor(area, SheetColor(k), 30).translated(crop.topLeft()), picture, what);
        // The strokes are one millimetre long, cut to whole pixels: 11 at 300 dpi.
        if (s.CutMarks)
            CheckCutMarks(pdf, dpi, Box(r.Frame, offset), int(g.DotsPerMMX), workDir, what);
        if (!s.Names)
            continue;
        // Only the picture's columns: the cut marks lie outside them.
        const QImage columns
            = area.copy(picture.left() - crop.left(), 0, picture.width(), area.height());
        // The copy begins at the picture's left edge but at the crop's top, hence the mixed shift.
        const QRect text
            = BoundsOfColor(columns, Qt::black, 120).translated(picture.left(), crop.top());
        ASSERT_FALSE(text.isNull()) << what.toStdString() << ": no name";
        EXPECT_GE(text.left(), picture.left() - 1) << what.toStdString();
        EXPECT_LT(text.left(), picture.left() + fontHeight) << what.toStdString();
        // The name goes inside when the border is too narrow for it: a 3 mm name needs more than
        // 3.6 mm, so a 3.5 mm frame puts it inside and a 5 mm frame below.
        if (s.NameSizeMM + 0.6 >= s.FrameMM) {
            // Inside, at the bottom-left corner, on a white box reaching the picture's bottom.
            EXPECT_GE(text.top(), picture.bottom() - fontHeight - 1) << what.toStdString();
            EXPECT_LE(text.bottom(), picture.bottom() + 1) << what.toStdString();
            const QRect inside = QRect(picture.left() - crop.left(), picture.top() - crop.top(),
                picture.width(), picture.height());
            // Searched within the picture only, because the paper around it is white as well and
            // would widen the bounds.
            const QRect white
                = BoundsOfColor(area.copy(inside), Qt::white, 20).translated(picture.topLeft());
            ASSERT_FALSE(white.isNull()) << what.toStdString() << ": no white box";
            EXPECT_NEAR(white.left(), picture.left(), 1) << what.toStdString();
            EXPECT_NEAR(white.bottom(), picture.bottom(), 1) << what.toStdString();
            EXPECT_GE(white.height(), fontHeight / 2) << what.toStdString();
            EXPECT_LE(white.height(), fontHeight + 2) << what.toStdString();
        } else {
            // In the border, half a millimetre below the picture.
            const int top = picture.bottom() + 1 + int(std::nearbyint(0.5 * g.DotsPerMMY));
            EXPECT_GE(text.top(), top - 1) << what.toStdString();
            EXPECT_LE(text.bottom(), top + fontHeight + 1) << what.toStdString();
        }
    }
}
