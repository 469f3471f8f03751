#pragma once
// Kelvora's help: a help window with a contents page and a page per window, standing in for the
// help file "KELVORA.HLP". F1 in a window opens that window's page.
#include <QString>

class QWidget;

// Opens the help window at its contents page.
void ShowHelpContents();
// Opens the help window at Topic (e.g. "T07Optionen"); an unknown topic shows the contents.
void ShowHelpTopic(const QString& topic);
// The topic the help window shows now ("" before it was opened); for tests.
QString CurrentHelpTopic();
// The help window while it is open (null otherwise); for tests.
QWidget* HelpWindow();
// F1 anywhere in Window (while it is the active window) opens Topic.
void InstallHelpKey(QWidget* window, const QString& topic);
