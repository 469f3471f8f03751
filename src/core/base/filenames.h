#pragma once
// File names as the system gives them. On Linux a file name is a string of bytes that need not
// be UTF-8 (an old Latin-1 "Übersicht.jpg" from a camera card or an archive). Kelvora keeps such
// a name in a QString without losing a byte: every byte that is not part of valid UTF-8 is held
// as the lone surrogate U+DC00 + byte, and turned back into that byte when the file is opened.
// Qt's own conversion would replace it by U+FFFD, and the file could not be found again.
#include <QByteArray>
#include <QString>

// The name for the bytes the system gave (command line, folder listing, a dropped URL).
QString FileNameFromBytes(const QByteArray& bytes);
// The bytes to hand to the system for Name.
QByteArray FileNameToBytes(const QString& name);
// Name as the user reads it: bytes that were not UTF-8 are shown as Latin-1 characters, the
// encoding such names mostly come from.
QString ReadableFileName(const QString& name);
// The name without its folder, readable.
QString ReadableBaseName(const QString& name);
// Name made absolute against the current folder, without touching the file system's names.
QString AbsoluteFileName(const QString& name);
