#pragma once
// Qt's own dialogs (files, printing, message box buttons) speak German, as the rest of the
// program does, whatever language the system is set to.

// Loads Qt's German translation (qtbase_de.qm of the system's Qt translations) into the running
// application. False when it is not installed: Qt's dialogs then stay English.
bool InstallQtGermanTranslation();
