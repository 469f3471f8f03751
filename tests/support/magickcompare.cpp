/*
 * Reads a picture file through MagickCore by way of a file descriptor, and finds the first pixel,
 * row by row from the top, in which two pictures differ.
 */
#include "support/magickcompare.h"

#include "core/pictures/magickreader.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

ReaderOutcome ReadFileWithMagick(const QString& path, const char* coder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return FailedOutcome(QStringLiteral("cannot open ") + path);
    ReaderOutcome r = ReadWithMagick(fd, coder);
    ::close(fd);
    return r;
}

std::string FirstPixelDifference(const QImage& ours, const QImage& theirs)
{
    // Equal sizes keep the loops, which run over a's size, inside b as well. Two null images pass
    // and count as the same.
    if (ours.size() != theirs.size())
        return "size differs";
    // One common format makes the pixel values comparable; differences finer than 8 bits per
    // channel are lost.
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): ours %3, MagickCore's %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .toStdString();
    return {};
}
