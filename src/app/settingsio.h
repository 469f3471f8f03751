#pragma once
// What the program keeps between runs in the per-user settings store ("\Software\KVR"): the
// control states of "Druck-Optionen" (section "Form4"), the main window's "Form1" (read only),
// the colour correction with the controls of "Farbkorrektur" (section "ColorDLG", the markers
// and factors in the top level, as in a colour definition file), and where the windows stood
// ("top", "left", "width", "height" of the main window, "top2", "left2" of "Farbkorrektur",
// "top4", "left4" of "Druck-Optionen", "top5", "left5" of "Farbtest", in the top level). Positions
// are the windows' frame corners and sizes their client sizes, in screen pixels. Every window
// comes back wholly on a screen; a secondary window without a stored place (or with one on no
// screen now) opens beside the main window. Windows not built yet are neither read nor written.
// Problems are shown once; the start and the end go on.
// What could not be read at the start is kept as stored: it is not written at the end, so a
// value of the wrong type or a database locked while Kelvora started never turns the stored
// settings into the defaults.
#include "core/settings/settingskey.h"

#include <QString>

class ColorDialog;
class MainWindow;
class PrintOptionsWindow;
class QWidget;

// The parts of the stored settings that are read and written as a whole.
enum SettingsPart : unsigned {
    ColourPart = 1, // "ColorDLG" and the markers and factors in the top level
    PrintOptionsPart = 2, // "Form4"
    PlacesPart = 4, // the windows' places in the top level
    AllWrittenParts = ColourPart | PrintOptionsPart | PlacesPart,
    FormatPart = 8, // "Form1": read only, never written
};

struct PersistedWindows {
    MainWindow* Main = nullptr;
    PrintOptionsWindow* Options = nullptr;
    ColorDialog* ColorWindow = nullptr; // "Farbkorrektur": the correction and its place
    QWidget* TestWindow = nullptr; // "Farbtest": its place ("top5", "left5")
    // The SettingsParts RestoreSettings could not read; SaveSettings leaves them as stored.
    // Set by RestoreSettings on the same windows it is given.
    mutable unsigned Unread = 0;
};

// Before the main window is first shown. Returns whether it was closed maximised.
bool RestoreSettings(const PersistedWindows& windows);
// After the event loop.
void SaveSettings(const PersistedWindows& windows);
