/*
 * Decodes a picture with Qt into its pixel size and two thumbnails, throwing EPictureError when it
 * cannot be read.
 */
#include "catalogue/loaderstub.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

CatalogueEntry LoadCatalogueEntry(const QString& path)
{
    QImageReader reader(path);
    QImage img = reader.read();
    if (img.isNull())
        throw EPictureError(QStringLiteral("%1: %2").arg(path, reader.errorString()).toStdString());
    CatalogueEntry e;
    e.PixelWidth = img.width();
    e.PixelHeight = img.height();
    // Proportions are not kept: the thumbnail is 150 by 150 whatever the picture's shape.
    e.Thumb = img.scaled(150, 150).convertToFormat(QImage::Format_BGR888);
    e.ThumbRotated = e.Thumb.transformed(QTransform().rotate(-90));
    return e;
}

QString PictureOpenFilter()
{
    return QStringLiteral("All images (*.jpg *.png)");
}

bool IsImageFile(const QString& fileName)
{
    // Three letters are compared, so "jpeg" passes as "jpe".
    QString ext = QFileInfo(fileName).suffix().toLower().left(3);
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpe") || ext == QLatin1String("png");
}
