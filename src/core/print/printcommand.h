#pragma once
// The print command of both front ends, the "Drucken" button and `kelvora --print`: the checks
// before printing, each finding answered by the front end (the window asks the user, the batch
// answers from its options), then the job through the print loop, and the German texts of how
// it went. Lengths in mm on the paper.
#include "core/catalogue/catalogue.h"
#include "core/colour/colorcorrection.h"
#include "core/layout/pagegeometry.h"
#include "core/layout/pagelayout.h"
#include "core/print/printjob.h"
#include "core/print/printorder.h"

#include <QString>
#include <QStringList>

#include <optional>

class PrinterDevice;

// Everything that decides how the pictures are printed, besides the pictures and their places.
struct PrintJobSettings {
    int Dpi = 300; // output resolution; the window may change it while the job runs (hooks)
    PrintSettings Sheet; // frame band, colour on or off, cut marks, names
    ColorCorrection Correction = NeutralColorCorrection(); // used when Sheet.ColourCorrect
};

// What is to be printed: the pictures at the places of the one layout result.
struct PrintOrder {
    const Catalogue* Pictures = nullptr;
    LayoutResult Layout;
    PageGeometry Geometry; // read from the printer for Layout
    // Where the first picture lay in the layout the user saw before the print's own refresh;
    // none when nothing had been laid out.
    std::optional<RectMM> FirstPictureShown;
    qint64 TemporaryFreeBytes = -1; // where the document is written first; -1: unknown
};

// How a front end meets the findings of the checks (PrintFindingText gives each one's text).
class PrintAnswers
{
public:
    virtual ~PrintAnswers() = default;
    // A finding that ends the print before it starts: NoPictures, PicturesInBorder,
    // FormatWithoutSize, FormatLargerThanSheet.
    virtual void Refused(PrintFinding finding) = 0;
    // A question: TemporarySpaceShort (true prints anyway) or AskNames (true prints the names).
    virtual bool Answer(PrintFinding finding) = 0;
};

class PrintCommand
{
public:
    PrintCommand(PrintOrder order, PrintJobSettings settings);

    // Runs the checks in the order the user meets them and hands each finding to Answers;
    // false when the print must not start. An answer may take the names off the job.
    bool Check(PrintAnswers& answers);
    // Prints every picture once Check allowed it. The correction is the job's own copy, so a
    // change made meanwhile in the colour dialog does not alter the rest of the job. While a
    // queue's document waits for the print system, Hooks' Progress, LetEventsRun and
    // CancelRequested run as during the drawing (when the hooks have them).
    PrintReport Print(PrinterDevice& device, const PrintHooks& hooks) const;

    const PrintOrder& Order() const { return m_order; }
    const PrintJobSettings& Settings() const { return m_settings; }
    // What the document needs in the temporary folder, as the check estimates it.
    qint64 TemporaryBytesNeeded() const;

private:
    PrintOrder m_order;
    PrintJobSettings m_settings;
};

// What went wrong in a finished job, in German, the most important first: the document could
// not be opened, not one picture could be printed ("Kein Bild konnte gedruckt werden"), it did
// not reach its destination, the job stopped at an empty bitmap, pictures could not be printed
// (one line each). Empty when all went well or was cancelled.
QStringList PrintProblems(const PrintReport& report);

// "3 Bilder auf 2 Seiten gedruckt", "1 Bild auf 1 Seite gedruckt".
QString PrintedCountText(int pictures, int pages);

// Where a job's pages went when they were written to a PDF file the user chose: the count and
// the file, for the window to say when the print ends. Empty when the job went to a queue, did
// not arrive, or went to the file that stands in for a missing printer (said separately).
QString PdfWrittenText(const PrintReport& report);
