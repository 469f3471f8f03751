#pragma once
// The file dialogs of the windows' "Laden" and "Speichern": one file of a kind, starting in the
// user's documents folder (the program's own folder is a system one a user cannot write to).
#include <QString>

#include <functional>

class QWidget;

// The file chosen, empty when cancelled. Saving does not ask about replacing a file: the window
// asks about the file really written, once its extension rule has made the name.
QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, bool save);

// The file to save to: Chosen (a name from ChooseFile or a test's hook; empty when cancelled)
// made a file name by NameRule, after "Datei existiert, Überschreiben?" was answered yes where
// that file exists. Empty: nothing is to be saved.
QString FileToSave(const QString& chosen, const std::function<QString(const QString&)>& nameRule);
