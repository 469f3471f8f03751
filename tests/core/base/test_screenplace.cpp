// Windows restored from stored places end up wholly on a screen, and the secondary windows open
// beside the main window at the first start.
#include "core/base/screenplace.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
std::string Text(const QRect& r)
{
    // Rectangles are compared as this text so that a failure shows both of them readably, such as
    // 680,300 600x500.
    return QStringLiteral("%1,%2 %3x%4")
        .arg(r.left())
        .arg(r.top())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}
} // namespace

TEST(ScreenPlace, AFrameEndsWhollyOnTheScreenItIsMostlyOn)
{
    const QRect laptop(0, 0, 1280, 800);
    const QRect wide(1280, 0, 1600, 1000); // a second screen right of the first
    const QSize minimum(520, 474);
    struct Row {
        const char* what;
        QRect frame;
        std::vector<QRect> areas;
        QRect expected;
    };
    // A frame larger than the screen is cut to its size, a smaller one only shifted: 1190 + 600
    // passes 1280, so x becomes 1280 - 600 = 680. Of two screens the one with the larger share
    // wins: at x 1200 a frame 600 wide has 80 pixels on the first and 520 on the second, so it
    // moves to 1280. The minimum outranks the screen size: on 500x400 the frame stays 520x474,
    // with its top left corner on the screen.
    const Row rows[] = {
        { "wholly on the screen: unchanged", { 100, 80, 600, 500 }, { laptop },
            { 100, 80, 600, 500 } },
        { "saved on a larger screen: shrunk to the smaller one", { 100, 50, 1400, 900 }, { laptop },
            { 0, 0, 1280, 800 } },
        { "past the right and bottom edges: moved back", { 1190, 748, 600, 500 }, { laptop },
            { 680, 300, 600, 500 } },
        { "past the left and top edges: moved back", { -300, -20, 600, 500 }, { laptop },
            { 0, 0, 600, 500 } },
        { "only a corner shows: moved wholly onto the screen", { 1190, 748, 520, 474 }, { laptop },
            { 760, 326, 520, 474 } },
        { "on no screen: onto the primary one, near where it was", { 5000, -32000, 600, 500 },
            { laptop, wide }, { 680, 0, 600, 500 } },
        { "mostly on the second screen: kept there", { 1200, 100, 600, 500 }, { laptop, wide },
            { 1280, 100, 600, 500 } },
        { "mostly on the first screen: kept there", { 900, 100, 600, 500 }, { laptop, wide },
            { 680, 100, 600, 500 } },
        { "a screen smaller than the minimum: the title bar stays on it", { 50, 50, 600, 500 },
            { QRect(0, 0, 500, 400) }, { 0, 0, 520, 474 } },
        { "a screen with an offset (a panel at the top)", { 10, 0, 600, 500 },
            { QRect(0, 30, 1280, 770) }, { 10, 30, 600, 500 } },
        { "no screens: unchanged", { 5000, 5000, 600, 500 }, {}, { 5000, 5000, 600, 500 } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Text(FrameOnScreen(r.frame, minimum, r.areas)), Text(r.expected));
    }
}

TEST(ScreenPlace, SecondaryWindowsOpenBesideTheMainWindowNotOverIt)
{
    const QRect screen(0, 0, 1600, 1000);
    const QRect main(255, 166, 520, 500);
    struct Row {
        const char* what;
        QRect main;
        QSize size;
        QRect area;
        std::vector<QRect> taken;
        QPoint expected;
    };
    // Windows stand 8 pixels apart: the main window ends at 255 + 520 = 775, so the right side
    // begins at 783, and on the left a width of 210 starts at 255 - 8 - 210 = 37. Below a window
    // already there the next begins at 166 + 449 + 8 = 623. With no room on either side the new
    // window may cover the main one, at the edge with more space: 1280 - 471 = 809.
    const Row rows[] = {
        { "room on the right", main, { 471, 449 }, screen, {}, { 783, 166 } },
        { "below a window already opened on the right", main, { 210, 163 }, screen,
            { QRect(783, 166, 471, 449) }, { 783, 623 } },
        { "the right side full: on the left", main, { 210, 163 }, screen,
            { QRect(783, 166, 471, 834) }, { 37, 166 } },
        { "main window at the right edge: on the left", { 1000, 100, 520, 500 }, { 471, 449 },
            screen, {}, { 521, 100 } },
        { "main window low on the screen: the window still ends on it", { 100, 700, 520, 250 },
            { 471, 449 }, screen, {}, { 628, 551 } },
        { "no room on either side: at the edge with more room", { 100, 0, 1280, 800 }, { 471, 449 },
            QRect(0, 0, 1280, 800), {}, { 0, 0 } },
        { "no room, more on the right: at the right edge", { 0, 0, 1000, 800 }, { 471, 449 },
            QRect(0, 0, 1280, 800), {}, { 809, 0 } },
        { "no room, and the edge taken: below what is there", { 0, 0, 1000, 800 }, { 471, 163 },
            QRect(0, 0, 1280, 800), { QRect(809, 0, 471, 449) }, { 809, 457 } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QPoint at = PlaceBeside(r.main, r.size, r.area, r.taken);
        EXPECT_EQ(at, r.expected) << at.x() << "," << at.y();
        const QRect placed(at, r.size);
        // This also checks the rows themselves: an expected point that ran off the area or onto a
        // taken window would fail here.
        EXPECT_TRUE(r.area.contains(placed)) << Text(placed);
        for (const QRect& t : r.taken)
            EXPECT_FALSE(t.intersects(placed)) << Text(t);
    }
}
