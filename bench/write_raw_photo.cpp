// Writes a camera-like raw file for bench/run-format-bench.sh: a DNG holding the photo as a
// sensor behind a Bayer filter (red, green / green, blue) would see it, 16 bits a sample, with
// a small preview in front as cameras write it. Reading it takes what reading a camera's raw
// file takes: unpacking the sensor data and demosaicing it.
//   write_raw_photo PHOTO.png OUT.dng
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <tiffio.h>
#include <vector>

namespace
{

// The preview a camera puts in front of the raw data: 8-bit RGB, a sixteenth of the side.
bool WritePreview(TIFF* tif, const QImage& photo)
{
    const QImage small
        = photo.scaled(photo.size() / 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB888);
    static const uint8_t version[4] = { 1, 4, 0, 0 };
    // The camera sees linear sRGB: its colour matrix is the one from XYZ to sRGB, under D65.
    static const float toSrgb[9]
        = { 3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f };
    static const float neutral[3] = { 1, 1, 1 };
    toff_t subIfd = 0;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, small.width());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, small.height());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, small.height());
    TIFFSetField(tif, TIFFTAG_MAKE, "Kelvora");
    TIFFSetField(tif, TIFFTAG_MODEL, "Messkamera");
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Kelvora Messkamera");
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, toSrgb);
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tif, TIFFTAG_SUBIFD, 1, &subIfd);
    for (int y = 0; y < small.height(); ++y)
        if (TIFFWriteScanline(tif, const_cast<uchar*>(small.constScanLine(y)), uint32_t(y), 0) < 0)
            return false;
    return TIFFWriteDirectory(tif) != 0;
}

// The sensor data: of each pixel only the colour of its filter, scaled to 16 bits.
bool WriteSensor(TIFF* tif, const QImage& photo)
{
    const QImage rgb = photo.convertToFormat(QImage::Format_RGB888);
    static const uint16_t repeat[2] = { 2, 2 };
    static const uint8_t pattern[4] = { 0, 1, 1, 2 }; // red, green / green, blue
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 32803); // colour filter array
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat);
    TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern);
    std::vector<uint16_t> row(size_t(rgb.width()));
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* p = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const int channel = (y % 2) + (x % 2); // 0 red, 1 green, 2 blue
            row[size_t(x)] = uint16_t(p[3 * x + channel] * 257);
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tif) != 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_raw_photo PHOTO.png OUT.dng\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QImage photo(QString::fromLocal8Bit(argv[1]));
    if (photo.isNull()) {
        std::fprintf(stderr, "%s: not readable\n", argv[1]);
        return 1;
    }
    TIFF* tif = TIFFOpen(argv[2], "w");
    if (!tif) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    const bool ok = WritePreview(tif, photo) && WriteSensor(tif, photo);
    TIFFClose(tif);
    if (!ok) {
        std::fprintf(stderr, "%s: writing failed\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
