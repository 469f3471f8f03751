#pragma once
// Format templates (".FMT"): the picture format, frame, centring, margins, options and name
// text height of the main window under a name, in an INI file whose section "Form1" holds the
// controls' texts and states and whose top level ("[]") holds the window's bounds. The window
// and the batch both read them here, and the window writes them here: one list of keys, read
// as the window's controls read them. Lengths in mm.
#include "core/layout/formatsettings.h"

#include <QString>

class SettingsStore;

struct FormatTemplate {
    FormatSettings Format; // kept ratio and lock as given: a template holds neither
    bool ColorCorrect = false; // "Farbkorrektur aktiv"
    bool CutMarks = false; // "Schnittmarken"
    bool Names = false; // "Text (mm)"
    double NameSizeMM = 4.0;
};

// The file a template is saved as or looked for under: the chosen name with its extension
// replaced by ".FMT", or ".FMT" appended to a name without one. Only '/' separates folders.
QString TemplateFileName(const QString& chosen);

// The file to load for Chosen: Chosen itself when it exists and has an extension other than
// ".fmt"; else TemplateFileName(Chosen), or, when that does not exist, Chosen itself if it
// exists and ends in ".fmt" in any case (names are case-sensitive here). Empty when none
// exists. The file may be a folder or a pipe: the reading refuses those.
QString TemplateFileToLoad(const QString& chosen);

// True when the store holds the section "Form1": anything else (a colour definition, which has
// a top level too) is no template.
bool IsFormatTemplate(SettingsStore& store);

// Section "Form1" read over Base: lengths as the one-decimal edits hold the stored text
// (unreadable text gives 0), states as "1"/"0"; an absent key keeps Base's value.
FormatTemplate ReadFormatTemplate(SettingsStore& store, const FormatTemplate& base);
// Section "Form1" written from Template, in the order the window shows its controls: lengths
// with one decimal and a '.', states as "1"/"0". Other sections stay; the caller flushes.
void WriteFormatTemplate(SettingsStore& store, const FormatTemplate& t);
