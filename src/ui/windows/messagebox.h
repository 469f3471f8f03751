#pragma once
// Real modal message boxes for the windows: "Informationen" with an information icon and "OK",
// "Bestätigung" with a question icon and "&Ja" (default) / "&Nein" (also Escape).

// Routes ShowInfo/AskYesNo to modal boxes centred on the screen.
void InstallMessageBoxes();
