#pragma once
// Which files count as pictures: the extensions of the available picture readers and the
// picture-open dialog's filters.
#include <QString>
#include <QStringList>

// The extensions (lower case, no dot) of the available picture readers, in registration order.
const QStringList& ImageExtensions();
// True when the file name's extension, or its first three letters, is a known picture extension.
bool IsImageFile(const QString& fileName);
// The picture-open dialog's filters in Qt's form ("Description (*.a *.b)"): "All images" with
// every raster extension first, then one entry per raster reader (the drawings are left out).
QStringList PictureOpenFilters();
