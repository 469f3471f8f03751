#pragma once
// The picture-format inputs of the main window as one value: the picture format, the white
// frame, centring, the page margins and the kept proportion. The window reads its controls into
// it, hands it to the layout and the format commands, and writes the changed fields back. All
// lengths in mm; margins are measured from the paper's edges, not from the printable area.

struct PageMarginsMM {
    double Top = 0; // PFtop
    double Left = 0; // PFleft
    double Right = 0; // PFright
    double Bottom = 0; // PFbottom
};

struct FormatSettings {
    double WidthMM = 70.0; // EDBreite: picture width W
    double HeightMM = 90.0; // EDHoehe: picture height H
    bool FrameOn = false; // CBFrame ("Rand")
    double FrameWidthMM = 5; // EDFrame: frame band width; counts only while FrameOn
    bool Centre = false; // CBCenter ("Zentriert (Rahmen)")
    PageMarginsMM Margins;
    double KeptRatio = 90.0 / 70.0; // FRatio: H / W kept while the lock is down
    bool LockRatio = false; // BTHBConst down ("Seitenverhältnis konstant")

    // Width of the frame band that actually surrounds each picture.
    double EffectiveFrameMM() const { return FrameOn ? FrameWidthMM : 0.0; }
};

// The value a one-decimal length edit holds after it has shown Value: halves go away from zero
// after the edit's 17-decimal pre-rounding, so 0.25 gives 0.3 while 5.55 (5.5499999...) gives
// 5.5. Negative values keep their sign, also when they round to zero (-0.04 gives -0.0).
// Magnitudes of 1e15 and above and non-finite values are returned unchanged.
double RoundToEditDecimal(double value);
