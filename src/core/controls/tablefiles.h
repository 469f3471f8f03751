#pragma once
// File handling of the linearised edit's table editor: which name a chosen table file is kept
// under, and reading and writing a table file as text for editing by hand.
#include <QString>

// Path relative to Folder when it lies inside it ("/home/a/foto/x.dat" in "/home/a/foto" gives
// "x.dat"), else unchanged: "/home/a/fotos/x.dat" stays as it is.
QString RelativeInsideFolder(const QString& path, const QString& folder);

// The text a new table file starts with in the editor: a single point (0, 0).
QString NewTableFileText();

// Reads FileName for editing. Refuses (false, German Error naming the file) a file that cannot
// be read, is larger than 1 MiB or holds NUL bytes: such a file is no table, and saving it back
// as text would destroy it. The text is UTF-8, else Windows-1252.
bool ReadTableFileText(const QString& fileName, QString& text, QString& error);

// Writes Text as UTF-8 to FileName through a temporary file renamed over it, so that a failed
// write leaves the old file whole. False with a German Error naming the file on failure.
bool WriteTableFileText(const QString& fileName, const QString& text, QString& error);
