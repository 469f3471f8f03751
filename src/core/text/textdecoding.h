#pragma once
// Turns the bytes of a text file written by hand or by older tools into text: UTF-8 when the
// bytes are valid UTF-8 (a leading byte order mark is dropped), otherwise Windows-1252, the
// code page such files were written in before UTF-8.
#include <QByteArray>
#include <QString>

QString DecodeTextFile(const QByteArray& bytes);
