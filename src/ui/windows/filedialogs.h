#pragma once
// The file dialogs of the windows' "Laden" and "Speichern": one file of a kind, starting in the
// folder a file of that kind was last chosen in, at first in the user's documents folder (the
// program's own folder is a system one a user cannot write to).
#include "core/settings/lastfolders.h"

#include <QString>

#include <functional>

class QWidget;

// The file chosen, empty when cancelled. Saving does not ask about replacing a file: the window
// asks about the file really written, once its extension rule has made the name.
QString ChooseFile(
    QWidget* parent, FileKind kind, const QString& title, const QString& filter, bool save);

// The folder the dialog for Kind starts in: the last one used (kept in the per-user settings),
// else Fallback.
QString LastFolder(FileKind kind, const QString& fallback);
// Keeps the folder of Chosen for the next dialog of Kind. Settings that cannot be written keep
// nothing: the next dialog then only starts where it did before.
void RememberFolder(FileKind kind, const QString& chosen);

// The file to save to: Chosen (a name from ChooseFile or a test's hook; empty when cancelled)
// made a file name by NameRule, after "Datei existiert, Überschreiben?" was answered yes where
// that file exists. Empty: nothing is to be saved.
QString FileToSave(const QString& chosen, const std::function<QString(const QString&)>& nameRule);
