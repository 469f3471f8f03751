#pragma once
// The folder each kind of file dialog starts in: the one a file of that kind was last chosen in,
// kept in the section "Ordner" of the settings store.
#include <QString>

class SettingsStore;

enum class FileKind {
    Pictures, // "Bild zufügen"
    Templates, // the picture formats (".FMT")
    ColourFiles, // the colour definitions (".kvc")
};

// The folder last used for Kind when it still exists, else Fallback.
QString StartFolder(SettingsStore& store, FileKind kind, const QString& fallback);
// Keeps the folder of Chosen, a file chosen (or named to be written) in a dialog of Kind; an
// empty Chosen keeps nothing.
void KeepFolder(SettingsStore& store, FileKind kind, const QString& chosen);
