#pragma once
// The command line: "kelvora FILE..." opens pictures as if dropped on the window;
// "kelvora --print [options] FILE..." lays them out and prints them without a window.
// Lengths in mm, resolution in dots per inch.
#include "core/print/printjob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct BatchOptions {
    bool Print = false; // --print: batch mode
    bool Help = false; // --help
    bool Version = false; // --version
    // --new-window: a window of its own, even when Kelvora already runs for this user and
    // display (otherwise the pictures go to the window that runs).
    bool NewWindow = false;
    QStringList Files; // pictures, in the order given

    QString PresetText; // --format "10 x 15": a preset by its menu text
    std::optional<double> WidthMM; // --format WxH
    std::optional<double> HeightMM;
    std::optional<double> FrameMM; // --frame MM ticks "Rand"
    bool Center = false; // --center
    std::optional<double> MarginsMM; // --margins MM
    bool AutoMargins = false; // --margins auto
    bool CutMarks = false; // --cut-marks
    bool Names = false; // --names, --names=MM
    std::optional<double> NameSizeMM;
    std::optional<int> Dpi; // --dpi N
    std::optional<PrintScaling> Scaling; // --scaling fine|fast
    std::optional<Sharpening> Sharpen; // --sharpen low|standard|high
    std::optional<PaperSurface> Surface; // --paper-surface glossy|matte
    bool Lossless = false; // --lossless
    bool UseColorCorrection = false; // --colour-correction (also set by --colour)
    QString ColorFile; // --colour FILE.kvc: a colour definition
    QString PrinterProfile; // --printer-profile FILE.icc: converted to last
    bool PerceptualIntent = true; // --intent perceptual|relative
    bool BlackPointCompensation = true; // --bpc, --no-bpc
    bool ColourOptions = false; // --intent, --bpc or --no-bpc given
    QString Paper; // --paper A4|A5|Letter|... (a page size key)
    bool Landscape = false; // --landscape
    QString Printer; // --printer NAME (a print queue)
    QString Output; // --output FILE.pdf
    QByteArray OutputBytes; // the same name as the system gave it, when known
    QString Template; // --template FILE.FMT: a saved format, before the other options
    std::optional<int> GrayWedge; // --gray-wedge[=N]: one gray wedge N x 10 mm down, no pictures
};

struct CommandLine {
    BatchOptions Options;
    QString Error; // German; not empty when the words are wrong (exit status 2)
};

// Args without the program name. RawArgs, when given, are the same words as the system gave
// them: file names are bytes, and text cannot hold every byte string.
CommandLine ParseCommandLine(const QStringList& args, const QList<QByteArray>& rawArgs = {});

// The text of --help.
QString CommandLineHelp();

// The page size id for a --paper value such as "A4" or "letter" (case ignored); -1 if unknown.
int PaperSizeId(const QString& name);
