// Undo steps of the colour dialog: which changes form one step, the limit of 100 steps, and
// redo after undo.
#include "core/colour/colordialoghistory.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

// A snapshot told apart by the red saturation bar.
ColorDialogSnapshot SnapshotAt(ColorDialogModel& model, int red)
{
    model.SetPosition(Bar::SBRSat, red);
    return model.Snapshot();
}

class HistoryTest : public ::testing::Test
{
protected:
    int RedOf(const std::optional<ColorDialogSnapshot>& s) const
    {
        // An empty optional becomes -1, which lies outside the bar's 0 to 200, so a missing step
        // cannot be mistaken for a red value.
        return s ? s->state.bars[std::size_t(Bar::SBRSat)] : -1;
    }
    ColorCorrection correction;
    // The model writes into correction, so correction has to be declared first: members are built
    // in declaration order.
    ColorDialogModel model { correction };
    ColorDialogHistory history;
};

} // namespace

TEST_F(HistoryTest, ChangesCloserThanASecondFormOneStepUnlessAPressComesBetween)
{
    struct Row {
        qint64 ms;
        bool press;
    };
    // 10 -> 20 -> 30 (0.5 s apart: one step), 40 after 1 s (new step), 50 after a press.
    const Row rows[] = { { 0, false }, { 500, false }, { 1500, false }, { 1600, true } };
    int red = 10;
    ColorDialogSnapshot before = SnapshotAt(model, red);
    for (const Row& r : rows) {
        if (r.press)
            history.StartStep();
        red += 10;
        const ColorDialogSnapshot after = SnapshotAt(model, red);
        // Changed gets the state from before the change. The call at 500 ms joins the first step,
        // so its 20 is not kept; 1500 ms is a full 1000 ms later and opens a new step holding 30.
        history.Changed(before, r.ms);
        before = after;
    }
    EXPECT_EQ(RedOf(history.Undo(before)), 40);
    EXPECT_EQ(RedOf(history.Undo(before)), 30);
    EXPECT_EQ(RedOf(history.Undo(before)), 10);
    EXPECT_FALSE(history.Undo(before));
}

TEST_F(HistoryTest, KeepsTheLast100StepsAndANewChangeDropsRedo)
{
    for (int i = 0; i < 150; ++i) {
        // The times are 1 ms apart and would merge without StartStep. Of the states 0 to 149 the
        // oldest 50 drop out, which leaves 50 for the last undo.
        history.StartStep();
        history.Changed(SnapshotAt(model, i % 200), i);
    }
    int steps = 0;
    std::optional<ColorDialogSnapshot> last;
    while (auto s = history.Undo(model.Snapshot())) {
        last = s;
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(RedOf(last), 50);
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(RedOf(history.Redo(SnapshotAt(model, 7))), 149); // what the last undo left
    history.Changed(model.Snapshot(), 10'000);
    EXPECT_FALSE(history.CanRedo());
}

TEST(SameSettings, ControlsAndCorrectionCount)
{
    ColorCorrection correction;
    ColorDialogModel model(correction);
    const ColorDialogSnapshot start = model.Snapshot();
    ColorDialogSnapshot moved = start;
    moved.state.bars[std::size_t(Bar::SBlowOff)] = 4;
    EXPECT_FALSE(SameSettings(start, moved));
    ColorDialogSnapshot cast = start;
    cast.correction.Curves[2].WhitePoint = 250;
    EXPECT_FALSE(SameSettings(start, cast));
    ColorDialogSnapshot nan = start;
    // NaN is unequal to itself under ==, so a plain comparison of the doubles would report a
    // change here.
    nan.correction.SatFactors[0][0] = std::nan("");
    EXPECT_TRUE(SameSettings(nan, nan));
}
