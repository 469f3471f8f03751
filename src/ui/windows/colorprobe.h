#pragma once
// What the test window "Farbtest" and the colour dialog tell each other, and nothing more: the
// test window probes colours onto the dialog's saturation graph and says when it is on the
// screen; the dialog shows the test window and tells it when the correction changed. Pixels of
// the saturation graph.
#include <QPoint>

#include <optional>

// The colour dialog as the test window sees it.
class ColorProbeTarget
{
public:
    virtual ~ColorProbeTarget() = default;
    // True while the dialog is on the screen, so that a probed colour can show on its graph.
    virtual bool ShowsProbe() const = 0;
    // The probed colour's place on the saturation graph (none: no dot).
    virtual void SetColorMarker(std::optional<QPoint> marker) = 0;
    // The test window was shown or hidden: while it shows, every change of the saturation table
    // asks it for a new corrected picture, not only the changes of the curves.
    virtual void TestWindowShown(bool shown) = 0;

protected:
    ColorProbeTarget() = default;
    ColorProbeTarget(const ColorProbeTarget&) = default;
    ColorProbeTarget& operator=(const ColorProbeTarget&) = default;
};

// The test window as the colour dialog sees it.
class ColorTestView
{
public:
    virtual ~ColorTestView() = default;
    // "Testbild": the window in front, with a picture.
    virtual void Present() = 0;
    // The correction changed: the corrected picture is drawn again (once per period of the test
    // window's own timer, however many changes come).
    virtual void RefreshCorrected() = 0;

protected:
    ColorTestView() = default;
    ColorTestView(const ColorTestView&) = default;
    ColorTestView& operator=(const ColorTestView&) = default;
};
