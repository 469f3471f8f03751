#pragma once
// The debug log: the libraries' own lines (Qt's warnings from QPainter and QImage, libtiff's
// warnings, ...) are English and meant for developers. They go to a file, not to standard
// error, where the user of the batch reads Kelvora's German messages. The file is
// $XDG_CACHE_HOME/kelvora/debug.log (~/.cache/kelvora/debug.log), started afresh once it passes
// 1 MB. With KELVORA_DEBUG set in the environment the lines go to standard error as before.
#include <QString>

// Routes Qt's messages and libtiff's warnings and errors to the debug log.
void InstallDebugLog();
// Where the lines go; empty before InstallDebugLog or with KELVORA_DEBUG set.
QString DebugLogPath();
