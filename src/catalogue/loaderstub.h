#pragma once
// Stand-in for the picture readers until they land (removed at merge).
#include <QImage>
#include <QString>
#include <stdexcept>

struct CatalogueEntry {
    int PixelWidth = 0;
    int PixelHeight = 0;
    QImage Thumb;
    QImage ThumbRotated;
    QString Warning;
};

class EPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

CatalogueEntry LoadCatalogueEntry(const QString& path);
QString PictureOpenFilter();
bool IsImageFile(const QString& fileName);
