#pragma once
// The normal start: the windows in their start-up order, the main window shown, the pictures
// named on the command line in its catalogue, and the event loop. Needs a QApplication.
#include <QString>
#include <QStringList>

#include <functional>

class MainWindow;

// Opens Files (as given on the command line, relative to the working folder) in the catalogue
// the way a drop from the file manager does: unknown and missing files are left out.
void OpenCommandLineFiles(MainWindow& form, const QStringList& files);

// Closing Form ("Ende", its close button, the window manager) closes every other window and ends
// the event loop.
void EndProgramWhenClosed(MainWindow& form);

// Runs the program's windows until the main window closes; returns the exit status. WhenIdle,
// if given, is called once the start-up (the files included) is done, and the loop then ends.
// TemplateFile, if given, is loaded into the main window (bounds included) before it shows;
// ColourFile, if given, into the colour dialog over the restored correction.
// With OpenRequests, pictures that a later start of Kelvora hands over (see openrequests.h) are
// added to the window, which is raised.
int RunWindows(const QStringList& files, const std::function<void(MainWindow&)>& whenIdle = {},
    const QString& templateFile = QString(), const QString& colorFile = QString(),
    bool openRequests = false);
