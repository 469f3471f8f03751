#include "core/pictures/imagefiles.h"

#include "core/pictures/picturereaders.h"

#include <QFileInfo>

const QStringList& ImageExtensions()
{
    static const QStringList extensions = [] {
        QStringList list;
        for (const PictureReaderInfo& reader : PictureReaders())
            list += reader.extensions;
        return list;
    }();
    return extensions;
}

bool IsImageFile(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    QString ext = name.mid(dot + 1);
    for (QChar& c : ext) // ASCII letters only, as the extension list is
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    // The first three letters, as ever (".jpeg" through "jpe", ".rgba" through "rgb"), or the
    // whole extension: ".webp" and ".jfif" are offered by the open dialog's filter as well.
    return !ext.isEmpty()
        && (ImageExtensions().contains(ext.left(3)) || ImageExtensions().contains(ext));
}

QStringList PictureOpenFilters()
{
    auto patterns = [](const QStringList& extensions) {
        QStringList p;
        for (const QString& e : extensions)
            p << QStringLiteral("*.") + e;
        return p.join(QLatin1Char(' ')); // Qt's dialogs split the patterns at blanks
    };
    // The raster formats only: the drawings are no photos to choose.
    QStringList raster;
    QStringList entries;
    for (const PictureReaderInfo& reader : PictureReaders())
        if (!reader.drawing) {
            raster += reader.extensions;
            entries << QStringLiteral("%1 (%2)").arg(
                reader.description, patterns(reader.extensions));
        }
    return QStringList { QStringLiteral("All images (%1)").arg(patterns(raster)) } + entries;
}
