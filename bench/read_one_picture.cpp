// Reads one picture file through ReadPicture, as the catalogue (thumbnail) or the print (full)
// does, and prints the size it got. bench/run-format-bench.sh runs it under /usr/bin/time for the
// wall time, processor time and peak memory of one read.
//   read_one_picture FILE full|thumb
#include "core/pictures/pictureloading.h"
#include "core/pictures/picturereaders.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_one_picture FILE full|thumb\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const bool thumb = std::strcmp(argv[2], "thumb") == 0;
    try {
        const DecodedPicture p = ReadPicture(
            QString::fromLocal8Bit(argv[1]), thumb ? QSize(kThumbSize, kThumbSize) : QSize());
        std::printf("%d x %d of %d x %d\n", p.image.width(), p.image.height(), p.fullSize.width(),
            p.fullSize.height());
    } catch (const PictureError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
