#pragma once
// The system's reasons (errno) in the program's words. The C library's own text is English and
// says nothing a user could not read from the German one, so it is shown only for a reason
// without a German text of its own, in brackets after its number.
#include <QString>

// "keine Berechtigung", "der Name ist zu lang", "ein Ordner", "kein Platz mehr auf dem
// Datenträger", ...; for an unusual one "Systemfehler 5 (Input/output error)".
QString SystemErrorText(int error);
