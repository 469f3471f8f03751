#pragma once
// The current printer's sheet, printable area and resolution. Lengths in mm from the paper's
// top-left corner; sizes and offsets in device pixels where the name ends in Px.
struct PageGeometry {
    double PrintWidthMM = 0; // printable width, whole mm as the device reports it
    double PrintHeightMM = 0;
    double PaperWidthMM = 0;
    double PaperHeightMM = 0;
    double MarginLeftMM = 0; // unprintable strips; right and bottom absorb the whole-mm rounding
    double MarginTopMM = 0;
    double MarginRightMM = 0;
    double MarginBottomMM = 0;
    double DotsPerMMX = 0;
    double DotsPerMMY = 0;
    int PageWidthPx = 0; // printable area
    int PageHeightPx = 0;
    int PaperWidthPx = 0;
    int PaperHeightPx = 0;
    int OffsetXPx = 0;
    int OffsetYPx = 0;
    double PageRatio = 0; // oriented ratio of the printable area: negative when landscape
};

// B if B > A, otherwise A.
double MaxOf(double a, double b);
