#pragma once
// What the test window "Farbtest" and the colour dialog tell each other, and nothing more: the
// test window probes colours onto the dialog's saturation graph and says when it is on the
// screen; the dialog shows the test window and asks it for a new correction (ColorTestWindow's
// Present and StartTimer). Pixels of the saturation graph.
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
    // The test window was shown or hidden: while it shows, changes ask it for a new correction.
    virtual void TestWindowShown(bool shown) = 0;

protected:
    ColorProbeTarget() = default;
    ColorProbeTarget(const ColorProbeTarget&) = default;
    ColorProbeTarget& operator=(const ColorProbeTarget&) = default;
};
