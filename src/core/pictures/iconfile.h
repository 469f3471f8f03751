#pragma once
// Windows icon files (".ico") made fit for Qt's reader. Qt reads the picture a directory entry
// points to at the size the entry states and takes the entry count on trust: an entry whose
// width or height differs from its picture's own header garbles or refuses a valid icon, and a
// count far beyond what the file holds goes unnoticed. So the directory is checked first and
// the picture printed is chosen here: the largest one the file really holds.
#include <QByteArray>
#include <QSize>
#include <QString>

struct IconChoice {
    // The file with a directory of the chosen picture alone, whose size is the one its own
    // header gives; empty when the file holds no picture.
    QByteArray file;
    QSize size; // the chosen picture's size in pixels
    // German; when file is empty why there is no picture, otherwise not empty when the
    // directory names pictures the file does not hold.
    QString problem;
};

// Checks the directory of the icon file Data and chooses its picture.
IconChoice ChooseIcon(const QByteArray& data);
