#pragma once
// Undo and redo of the colour dialog: the snapshots (controls, markers and correction) taken
// before each step. A step is everything changed from one mouse press to the next, or a run of
// changes with less than a second between them (typing, keys held on a bar). Times are
// milliseconds of a monotonic clock.
#include "core/colour/colordialogmodel.h"

#include <QtGlobal>

#include <deque>
#include <optional>

// True when both snapshots hold the same controls, markers and correction (a factor that is not
// a number equal to itself).
bool SameSettings(const ColorDialogSnapshot& a, const ColorDialogSnapshot& b);

class ColorDialogHistory
{
public:
    static constexpr std::size_t kMaxSteps = 100;
    static constexpr qint64 kStepGapMs = 1000;

    // A mouse press in the dialog: the next change begins a new step.
    void StartStep() { m_stepPending = true; }
    // A handled event changed the settings; Before is the snapshot taken before it.
    void Changed(const ColorDialogSnapshot& before, qint64 nowMs);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The snapshot to restore, or none; Current is kept for the way back.
    std::optional<ColorDialogSnapshot> Undo(const ColorDialogSnapshot& current);
    std::optional<ColorDialogSnapshot> Redo(const ColorDialogSnapshot& current);

private:
    std::deque<ColorDialogSnapshot> m_undo;
    std::deque<ColorDialogSnapshot> m_redo;
    bool m_stepPending = true;
    std::optional<qint64> m_lastChangeMs;
};
