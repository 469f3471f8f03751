#pragma once
// The print job's document loop: every picture of the catalogue at the place the layout gave it,
// one sheet per layout page, each picture read again at full size, reduced to the output
// resolution, turned, colour-corrected if asked, drawn, with cut marks and its name. The checks
// before printing belong to the window; this is what runs once the document may be opened.
// Lengths in mm on the paper; rectangles in device pixels relative to the printable area.
#include "core/colourspace/iccprofiles.h"
#include "core/layout/pagegeometry.h"
#include "core/layout/pagelayout.h"
#include "core/print/outputsharpening.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>
#include <utility>

class PrinterDevice;
struct ColorCorrection;

// One picture to print: its file and its place on the sheet as the layout computed it.
struct PrintPicture {
    PrintPicture() = default;
    PrintPicture(QString fileName, bool rotated, RectMM place, QSize loadedSize = QSize())
        : FileName(std::move(fileName))
        , Rotated(rotated)
        , Place(place)
        , LoadedSize(loadedSize)
    {
    }

    QString FileName;
    bool Rotated = false;
    RectMM Place; // PicLeft, PicTop, PicWidth, PicHeight
    // The full pixel size (upright) the catalogue read; the layout's place and turn follow from
    // it, so a file that now reads differently is not printed. Not compared when empty.
    QSize LoadedSize;
};

// How a picture larger than its place is brought to the output size: "Fein" filters (Lanczos),
// "Schnell" drops the rows and columns not needed.
enum class PrintScaling { Fine, Fast };

struct PrintSettings {
    double FrameMM = 0; // white band around each picture; 0 when "Rand" is off
    bool ColorCorrect = false;
    bool CutMarks = false;
    bool Names = false;
    double NameSizeMM = 4;
    PrintScaling Scaling = PrintScaling::Fine;
    Sharpening Sharpen = Sharpening::Off;
    PaperSurface Paper = PaperSurface::Glossy;
    // Pictures stored losslessly in the document; otherwise as high-quality JPEG, a fraction of
    // the size for the print system to take.
    bool LosslessPictures = false;
    PrinterColour Printer; // the printer's profile, converted to last; none by default
};

// What the loop needs from the program around it. Every member may be left empty.
struct PrintHooks {
    std::function<void(const QString&)> Progress; // the progress window's text
    std::function<void(int picture, int pictures, int page, int pages)> Step;
    std::function<void()> LetEventsRun; // pending window events, repaint
    // Asked before each picture: true ends the job (the window asks "Druck abbrechen?" when
    // Escape was pressed; the core itself never asks).
    std::function<bool()> CancelRequested;
    std::function<int()> OutputResolution; // dpi, read anew for every picture
    std::function<void(int)> SetOutputResolution; // raising a resolution below 10
    // Reads a picture at full size as a 24-bit bitmap; throws with a German message. Called on
    // worker threads, several at once and not necessarily in the list's order, when the job
    // runs on more than one thread.
    std::function<QImage(const QString&)> LoadPicture;
    // Threads the pictures are prepared on; 0 takes WorkerThreadCount() (KELVORA_THREADS).
    int Threads = 0;
};

struct PrintReport {
    bool Opened = false; // the document could be opened
    QString OpenError; // why not (German)
    bool Cancelled = false; // Escape answered with yes
    bool Stopped = false; // a bitmap came out empty: the rest was not printed
    QString StopReason; // why (German), for the window to show
    int PicturesPrinted = 0;
    int PagesStarted = 0;
    QStringList Failures; // one German line per picture that could not be printed
    // Why the document did not reach its destination (German): a queue refused the job, the
    // print system did not answer, a file could not be written whole. Empty when it arrived.
    QString DeliveryError;
    QString SavedDocument; // the file the pages went to when no printer stood behind them
    QString WrittenPdf; // the PDF file the pages went to, whatever chose it
    // Pictures of Failures that were read but not printed: they changed on disk since loading
    // or decoded only in part. Their places stay empty.
    int PicturesLeftOut = 0;
    // Not one picture could be drawn: the document was given up, nothing was sent or written.
    bool NothingPrinted = false;
};

// A rectangle by its edges, as the device draws it.
struct EdgeRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

// The picture's and the frame's rectangles on the device. A picture reaching into the
// unprintable strip is moved to the edge of the printable area and keeps its size.
struct PrintRects {
    EdgeRect Picture;
    EdgeRect Frame;
};
PrintRects DeviceRectsFor(const PageGeometry& g, const RectMM& place, double frameMM);

// Output size in pixels of a picture WidthMM x HeightMM at Dpi (halves to even); for a turned
// picture in its own orientation (width and height exchanged).
QSize OutputPixels(double widthMM, double heightMM, int dpi, bool rotated);

// The work bitmap: Loaded reduced to Output when it is more than 10 % wider than needed (by the
// Lanczos filter, or by nearest-neighbour sampling for Fast), otherwise Loaded itself as 24-bit.
// Work's memory is reused.
void PrepareWorkBitmap(
    const QImage& loaded, QSize output, QImage& work, PrintScaling scaling = PrintScaling::Fine);
// The size to read a picture at for Output: Fine reads twice the output size where the reader
// can reduce while decoding (a JPEG's DCT scaling), so the filter still has detail to weigh.
QSize ReadSizeFor(QSize output, PrintScaling scaling);
// Nearest-neighbour reduction: rows and columns that are not needed are dropped, none averaged.
void ReduceNearest(const QImage& source, int width, int height, QImage& dest);

// Prints Pictures, PerPage to a sheet. Opens and always ends the document; a sheet is begun only
// for a picture that is drawn on it, so no blank sheet comes out, and a job that drew nothing is
// given up (AbandonDoc) rather than delivered. The colour
// correction is copied at the start, so a change made while the job runs (the colour dialog
// stays usable) does not alter the rest of the job.
PrintReport PrintPictures(PrinterDevice& device, const PageGeometry& geometry,
    std::span<const PrintPicture> pictures, int perPage, const PrintSettings& settings,
    const ColorCorrection& color, const PrintHooks& hooks);
