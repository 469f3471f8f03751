#pragma once
// Kelvora's help: a help window with a contents page and named topics, standing in for the help
// file "KELVORA.HLP".
#include <QString>

// Opens the help window at its contents page.
void ShowHelpContents();
// Opens the help window at Topic (e.g. "T07Optionen"); an unknown topic shows the contents.
void ShowHelpTopic(const QString& topic);
// The topic the help window shows now ("" before it was opened); for tests.
QString CurrentHelpTopic();
