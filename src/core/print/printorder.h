#pragma once
// The print order: the checks before printing, as typed findings in the order the user meets
// them, and the list of pictures to print, taken from the one layout result. The window turns
// each finding into its text or question; the batch answers each from its options. Lengths in
// mm on the paper.
#include "core/catalogue/catalogue.h"
#include "core/layout/pagegeometry.h"
#include "core/layout/pagelayout.h"
#include "core/print/printjob.h"

#include <QString>

#include <optional>
#include <vector>

enum class PrintFinding {
    NoPictures, // stop: "Keine Bilder zum Drucken ausgewählt, Abbruch"
    PicturesInBorder, // stop; the window offers to fit the margins to the printer
    FormatWithoutSize, // stop: the picture format's width or height is 0 (or less)
    FormatLargerThanSheet, // stop: not even one picture fits the sheet
    TemporarySpaceShort, // question: print anyway?
    AskNames, // question: print the file names too?
};

struct PrintCheckInput {
    int PictureCount = 0;
    PageGeometry Geometry; // read from the printer just now
    // Where the first picture lay in the layout shown so far (before the refresh the print
    // makes); none when nothing has been laid out.
    std::optional<RectMM> FirstPictureShown;
    LayoutResult Layout; // the refresh made for the print
    int Dpi = 300;
    bool Names = false; // "Bildnamen drucken" ticked
    qint64 TemporaryFreeBytes = -1; // -1: unknown
};

// The findings in the order they are met. A stopping finding is the last one returned.
std::vector<PrintFinding> CheckPrint(const PrintCheckInput& input);

// Free bytes on the volume of Folder; -1 when that cannot be told.
qint64 FreeBytesIn(const QString& folder);
// Free bytes in the temporary folder; -1 when that cannot be told.
qint64 FreeTemporaryBytes();

// One byte per output pixel of each sheet's printable area, plus 5 %.
qint64 TemporarySpaceEstimate(int pages, int dpi, const PageGeometry& g);

// The pictures in list order at the places of Layout (which must fit and hold one place per
// catalogue picture).
std::vector<PrintPicture> PrintPicturesFor(const Catalogue& catalogue, const LayoutResult& layout);

// The German text of a finding, the one place each is written. For questions, the question.
QString PrintFindingText(PrintFinding finding);
