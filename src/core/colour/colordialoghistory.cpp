/*
 * Keeps two bounded stacks of dialog snapshots, one to go back and one to go forward. Changed
 * receives the snapshot taken before a change and decides whether it opens a new step or joins the
 * running one. Undo and Redo exchange snapshots: the current one goes onto the opposite stack and
 * the one popped is returned to be restored.
 */
#include "core/colour/colordialoghistory.h"

#include <cstring>

namespace
{

bool SameCurve(const ChannelCurve& a, const ChannelCurve& b)
{
    return a.BlackPoint == b.BlackPoint && a.WhitePoint == b.WhitePoint && a.Gamma == b.Gamma
        && a.Contrast == b.Contrast;
}

// Bitwise for the factors: a factor read from a file may be not-a-number, which must still
// compare equal to itself, or every event would look like a change.
bool SameCorrection(const ColorCorrection& a, const ColorCorrection& b)
{
    if (std::memcmp(a.SatFactors, b.SatFactors, sizeof a.SatFactors) != 0)
        return false;
    for (int k = 0; k < 3; ++k)
        if (!SameCurve(a.Curves[k], b.Curves[k]))
            return false;
    return true;
}

void Push(std::deque<ColorDialogSnapshot>& stack, const ColorDialogSnapshot& snapshot)
{
    stack.push_back(snapshot);
    if (stack.size() > ColorDialogHistory::kMaxSteps)
        stack.pop_front();
}

} // namespace

bool SameSettings(const ColorDialogSnapshot& a, const ColorDialogSnapshot& b)
{
    return a.state == b.state && SameCorrection(a.correction, b.correction);
}

void ColorDialogHistory::Changed(const ColorDialogSnapshot& before, qint64 nowMs)
{
    // The gap counts from the latest change, not from the start of the step: changes at 0, 900 and
    // 1800 ms make one step, and one at 2800 ms begins another.
    if (m_stepPending || !m_lastChangeMs || nowMs - *m_lastChangeMs >= kStepGapMs)
        Push(m_undo, before);
    m_stepPending = false;
    m_lastChangeMs = nowMs;
    m_redo.clear();
}

std::optional<ColorDialogSnapshot> ColorDialogHistory::Undo(const ColorDialogSnapshot& current)
{
    if (m_undo.empty())
        return std::nullopt;
    ColorDialogSnapshot previous = m_undo.back();
    m_undo.pop_back();
    Push(m_redo, current);
    // The next change must save its own snapshot, even within the gap.
    m_stepPending = true;
    return previous;
}

std::optional<ColorDialogSnapshot> ColorDialogHistory::Redo(const ColorDialogSnapshot& current)
{
    if (m_redo.empty())
        return std::nullopt;
    ColorDialogSnapshot next = m_redo.back();
    m_redo.pop_back();
    Push(m_undo, current);
    m_stepPending = true;
    return next;
}
