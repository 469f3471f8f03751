/*
 * Encodes a QImage into the bytes of many picture formats. The simple formats are written field by
 * field with the little and big endian helpers; HEIF goes through libheif, and DNG and fax through
 * libtiff, which writes a temporary file that is read back. EncodeOtherFormat picks the writer by
 * file extension. Some writers take a claimed size that goes into the header only, so header and
 * pixel data can disagree. A missing encoder or a file that cannot be opened gives an empty array.
 */
#include "support/formatfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <libheif/heif.h>
#include <tiffio.h>
#include <vector>

namespace
{

// Keeps only the low 16 bits, so a side of 65536 would be written as 0.
void Le16(QByteArray& b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void Be16(QByteArray& b, int v)
{
    b.append(char((v >> 8) & 0xff));
    b.append(char(v & 0xff));
}

void Be32(QByteArray& b, quint32 v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.append(char((v >> s) & 0xff));
}

// Overwrites two bytes in place, so the array must already reach at + 1.
void PutBe16At(QByteArray& b, int at, int v)
{
    b[at] = char((v >> 8) & 0xff);
    b[at + 1] = char(v & 0xff);
}

QImage Rgb(const QImage& image)
{
    // This format lies in memory as red, green, blue whatever the byte order of the machine, which
    // Channel relies on.
    return image.convertToFormat(QImage::Format_RGB888);
}

// One channel (0 = red .. 2 = blue) of row Y.
QByteArray Channel(const QImage& rgb, int y, int c)
{
    QByteArray row;
    for (int x = 0; x < rgb.width(); ++x)
        row.append(char(rgb.constScanLine(y)[3 * x + c]));
    return row;
}

// Length of the run of equal bytes at Pos, at most Max.
int RunAt(const QByteArray& d, int pos, int max)
{
    // Starts at one without looking, so Pos has to lie inside the data; the result is then at
    // least 1 and a caller's loop moves on.
    int n = 1;
    while (pos + n < d.size() && n < max && d[pos + n] == d[pos])
        ++n;
    return n;
}

// RLA's run-length code: a count below 128 repeats the next byte count + 1 times, a count of
// 256 - n is followed by n bytes as they are.
QByteArray RlaRuns(const QByteArray& d)
{
    // For 5 5 5 7 8 this gives 02 05 for the run and FE 07 08 for the two bytes after it.
    QByteArray out;
    int pos = 0;
    while (pos < d.size()) {
        const int run = RunAt(d, pos, 128);
        // A run takes two bytes, so repeating saves space from three equal bytes on; shorter runs
        // stay among the literal bytes.
        if (run >= 3) {
            out.append(char(run - 1));
            out.append(d[pos]);
            pos += run;
            continue;
        }
        int n = 0;
        // Stops where a run of three begins or at 128 bytes, whose count byte is 256 - 128 = 128;
        // one more would give 127, which means a repeat.
        while (pos + n < d.size() && n < 128 && RunAt(d, pos + n, 3) < 3)
            ++n;
        n = std::max(n, 1);
        out.append(char(256 - n));
        out.append(d.mid(pos, n));
        pos += n;
    }
    return out;
}

} // namespace

QByteArray TgaBytesWith(const QImage& image, TgaOptions options)
{
    // Mirrored along with the flag in the header, so a reader that honours the flag gets the
    // original picture. Targa stores blue first.
    const QImage bgr
        = image.convertToFormat(QImage::Format_BGR888).mirrored(options.rightToLeft, false);
    QByteArray b;
    b.append('\0'); // no id
    b.append('\0'); // no colour map
    b.append(char(options.runLength ? 10 : 2));
    b.append(QByteArray(9, '\0'));
    Le16(b, bgr.width());
    Le16(b, bgr.height());
    b.append(char(24));
    // Bit 0x20 says that the top row comes first, bit 0x10 that each row runs from right to left.
    b.append(char((options.bottomUp ? 0x00 : 0x20) | (options.rightToLeft ? 0x10 : 0x00)));
    for (int i = 0; i < bgr.height(); ++i) {
        const int y = options.bottomUp ? bgr.height() - 1 - i : i;
        const char* row = reinterpret_cast<const char*>(bgr.constScanLine(y));
        if (!options.runLength) {
            b.append(row, 3 * bgr.width());
            continue;
        }
        for (int x = 0; x < bgr.width();) { // runs of equal pixels, at most 128, within the row
            int n = 1;
            while (x + n < bgr.width() && n < 128
                && std::equal(row + 3 * x, row + 3 * x + 3, row + 3 * (x + n)))
                ++n;
            // The high bit marks a run packet and the low seven bits hold the length less one, so
            // 128 pixels give 0xff. A lone pixel is written as a run of 1.
            b.append(char(0x80 | (n - 1)));
            b.append(row + 3 * x, 3);
            x += n;
        }
    }
    if (options.footer) {
        b.append(QByteArray(8, '\0'));
        // The length of 18 takes in the closing NUL, which belongs to the signature.
        b.append("TRUEVISION-XFILE.\0", 18);
    }
    return b;
}

QByteArray PcxBytes(const QImage& image)
{
    const QImage rgb = Rgb(image);
    // Rounded up to an even number, as PCX requires: 5 pixels take 6 bytes, 4 take 4.
    const int bytesPerLine = (rgb.width() + 1) & ~1;
    QByteArray b;
    b.append("\x0a\x05\x01\x08", 4); // ZSoft, version 5, run-length, 8 bits
    Le16(b, 0);
    Le16(b, 0);
    // The header holds the last column and row, not the size.
    Le16(b, rgb.width() - 1);
    Le16(b, rgb.height() - 1);
    Le16(b, 72);
    Le16(b, 72);
    b.append(QByteArray(48, '\0'));
    b.append('\0');
    b.append(char(3)); // planes
    Le16(b, bytesPerLine);
    Le16(b, 1);
    // 70 bytes are written so far, and the header is 128 long.
    b.append(QByteArray(128 - b.size(), '\0'));
    for (int y = 0; y < rgb.height(); ++y)
        for (int c = 0; c < 3; ++c) {
            // Each row is stored as three planes, and each plane is coded by itself, so no run
            // crosses into the next one.
            QByteArray line = Channel(rgb, y, c);
            line.append(QByteArray(bytesPerLine - rgb.width(), '\0'));
            for (int x = 0; x < line.size();) {
                const int n = RunAt(line, x, 63);
                // A byte from 0xc0 up would be taken for a count, so it needs one even when alone:
                // a single 0xc0 becomes c1 c0.
                if (n > 1 || uchar(line[x]) >= 0xc0)
                    b.append(char(0xc0 | n));
                b.append(line[x]);
                x += n;
            }
        }
    return b;
}

QByteArray SgiBytes(const QImage& image)
{
    const QImage rgb = Rgb(image);
    QByteArray b;
    Be16(b, 474);
    b.append('\0'); // verbatim
    b.append('\1'); // one byte per channel
    Be16(b, 3);
    Be16(b, rgb.width());
    Be16(b, rgb.height());
    Be16(b, 3);
    Be32(b, 0);
    Be32(b, 255);
    b.append(QByteArray(512 - b.size(), '\0'));
    // Whole planes follow each other, first red, then green, then blue.
    for (int c = 0; c < 3; ++c)
        for (int y = rgb.height() - 1; y >= 0; --y) // bottom row first
            b += Channel(rgb, y, c);
    return b;
}

QByteArray RlaBytes(const QImage& image, int claimWidth, int claimHeight)
{
    const QImage rgb = Rgb(image);
    // Zero means the true size. The claim reaches the header only; row table and pixel data follow
    // the picture.
    const int width = claimWidth ? claimWidth : rgb.width();
    const int height = claimHeight ? claimHeight : rgb.height();
    QByteArray b(740, '\0');
    // Left and bottom stay zero; right and top are inclusive, hence the size less one.
    for (int at : { 0, 8 }) { // window and active window: left, right, bottom, top
        PutBe16At(b, at + 2, width - 1);
        PutBe16At(b, at + 6, height - 1);
    }
    PutBe16At(b, 20, 3); // colour channels
    PutBe16At(b, 26, 0xfffe); // revision
    PutBe16At(b, 658, 8); // bits per channel
    QByteArray rows;
    std::vector<quint32> offsets;
    // Offsets count from the beginning of the file, so the table itself has to be added: with two
    // rows the first one stored starts at 740 + 8 = 748.
    const qint64 tableEnd = 740 + 4 * qint64(rgb.height());
    for (int y = rgb.height() - 1; y >= 0; --y) { // bottom row first
        offsets.push_back(quint32(tableEnd + rows.size()));
        for (int c = 0; c < 3; ++c) {
            const QByteArray runs = RlaRuns(Channel(rgb, y, c));
            // The length is 16 bits wide, so the runs of one channel row must stay below 65536
            // bytes.
            Be16(rows, int(runs.size()));
            rows += runs;
        }
    }
    for (quint32 o : offsets)
        Be32(b, o);
    return b + rows;
}

QByteArray CutBytes(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray b;
    Le16(b, grey.width());
    Le16(b, grey.height());
    Le16(b, 0);
    for (int y = 0; y < grey.height(); ++y) {
        const QByteArray line(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
        QByteArray runs;
        for (int x = 0; x < line.size();) {
            // Seven bits hold the length, since the eighth marks a repeated byte. 9 9 9 4 becomes
            // 83 09 81 04 and the closing 00, which counts in the row's length of 5.
            const int n = RunAt(line, x, 127);
            runs.append(char(0x80 | n));
            runs.append(line[x]);
            x += n;
        }
        runs.append('\0');
        Le16(b, int(runs.size()));
        b += runs;
    }
    return b;
}

QByteArray CelBytes(const QImage& image, int claimWidth, int claimHeight)
{
    const QImage rgb = Rgb(image);
    // Colours are numbered as they first appear. An index is one byte, so the picture must not
    // have more than 256 colours.
    std::vector<QRgb> palette;
    QByteArray pixels;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            auto it = std::find(palette.begin(), palette.end(), c);
            // Inserting can move the vector's storage; the returned iterator stays usable for the
            // index below.
            if (it == palette.end())
                it = palette.insert(palette.end(), c);
            pixels.append(char(it - palette.begin()));
        }
    palette.resize(256, qRgb(0, 0, 0));
    QByteArray b;
    Le16(b, 0x9119);
    Le16(b, claimWidth ? claimWidth : rgb.width());
    Le16(b, claimHeight ? claimHeight : rgb.height());
    Le16(b, 0);
    Le16(b, 0);
    b.append(char(8));
    b.append('\0');
    const quint32 size = quint32(pixels.size());
    for (int s = 0; s < 32; s += 8)
        b.append(char((size >> s) & 0xff));
    b.append(QByteArray(16, '\0'));
    // The two low bits are lost, so 255 is stored as 63 and a colour comes back only
    // approximately.
    for (QRgb c : palette) // 6 bits per channel
        for (int v : { qRed(c), qGreen(c), qBlue(c) })
            b.append(char(v >> 2));
    return b + pixels;
}

QByteArray PsdBytes(const QImage& image, int claimWidth, int claimHeight)
{
    const QImage rgb = Rgb(image);
    QByteArray b("8BPS");
    Be16(b, 1);
    b.append(QByteArray(6, '\0'));
    Be16(b, 3);
    // PSD puts the height before the width.
    Be32(b, quint32(claimHeight ? claimHeight : rgb.height()));
    Be32(b, quint32(claimWidth ? claimWidth : rgb.width()));
    Be16(b, 8);
    Be16(b, 3); // RGB
    Be32(b, 0); // colour mode data
    Be32(b, 0); // image resources
    Be32(b, 0); // layers and masks
    Be16(b, 0); // raw pixel data, one plane per channel
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < rgb.height(); ++y)
            b += Channel(rgb, y, c);
    return b;
}

QByteArray EpsQuarters(double w, double h)
{
    // PostScript counts upwards from the bottom left, so red and green form the upper half, blue
    // and white the lower. The plain bounding box takes whole numbers, hence the rounding up; the
    // exact size goes into the second one.
    const double hw = w / 2.0, hh = h / 2.0;
    return QStringLiteral("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 %5 %6\n"
                          "%%HiResBoundingBox: 0 0 %1 %2\n%%EndComments\n"
                          "1 0 0 setrgbcolor 0 %4 %3 %4 rectfill\n"
                          "0 1 0 setrgbcolor %3 %4 %3 %4 rectfill\n"
                          "0 0 1 setrgbcolor 0 0 %3 %4 rectfill\n"
                          "1 1 1 setrgbcolor %3 0 %3 %4 rectfill\nshowpage\n%%EOF\n")
        .arg(w)
        .arg(h)
        .arg(hw)
        .arg(hh)
        .arg(std::ceil(w))
        .arg(std::ceil(h))
        .toLatin1();
}

namespace
{

heif_error AppendTo(heif_context*, const void* data, size_t size, void* userdata)
{
    // libheif may deliver the file in several pieces, so each is appended to the array given as
    // userdata.
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return { heif_error_Ok, heif_suberror_Unspecified, "" };
}

// Image as libheif's 8-bit RGB picture; released by the caller.
heif_image* HeifPicture(const QImage& image)
{
    const QImage rgb = Rgb(image);
    heif_image* picture = nullptr;
    heif_image_create(
        rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    // The stride can be larger than the bytes of the pixels in a row, so rows are copied one by
    // one.
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), 3 * rgb.width(), plane + qint64(y) * stride);
    return picture;
}

} // namespace

QByteArray HeifBytes(const QImage& image, bool av1)
{
    return HeifBytesWithThumbnail(image, av1, QImage(), 0);
}

namespace
{

// The file of HeifBytesWithThumbnail; Swapped names the thumbnail and its picture to libheif's
// heif_context_assign_thumbnail the other way round.
QByteArray EncodeHeif(
    const QImage& image, bool av1, const QImage& thumbnail, int thumbnailSide, bool swapped)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(
        context, av1 ? heif_compression_AV1 : heif_compression_HEVC, &encoder);
    QByteArray out;
    // Stays null when libheif has no encoder for the format; the result is then empty.
    if (encoder) {
        heif_encoder_set_lossy_quality(encoder, 95);
        heif_image* picture = HeifPicture(image);
        heif_image_handle* primary = nullptr;
        heif_context_encode_image(context, picture, encoder, nullptr, &primary);
        if (!thumbnail.isNull() && thumbnailSide > 0 && primary) {
            // Encoded as a picture of its own and then assigned: libheif 1.15's own thumbnail
            // encoding crashed in heif_image_extend_padding_to_size reducing it to the box.
            heif_image* small = HeifPicture(thumbnail.scaled(
                thumbnailSide, thumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            heif_image_handle* thumb = nullptr;
            heif_context_encode_image(context, small, encoder, nullptr, &thumb);
            if (thumb) {
                heif_context_assign_thumbnail(
                    context, swapped ? thumb : primary, swapped ? primary : thumb);
                // Only the handle goes; the encoded thumbnail stays in the context until it is
                // written.
                heif_image_handle_release(thumb);
            }
            heif_image_release(small);
        }
        heif_writer writer { 1, &AppendTo };
        heif_context_write(context, &writer, &out);
        if (primary)
            heif_image_handle_release(primary);
        heif_image_release(picture);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return out;
}

int ThumbnailsOfPrimary(const QByteArray& file)
{
    heif_context* context = heif_context_alloc();
    heif_image_handle* primary = nullptr;
    int count = 0;
    // Nothing is copied, so the file has to outlive the context, which is freed before returning.
    // A file that cannot be read counts as having no thumbnails.
    if (heif_context_read_from_memory_without_copy(
            context, file.constData(), size_t(file.size()), nullptr)
                .code
            == heif_error_Ok
        && heif_context_get_primary_image_handle(context, &primary).code == heif_error_Ok) {
        count = heif_image_handle_get_number_of_thumbnails(primary);
        heif_image_handle_release(primary);
    }
    heif_context_free(context);
    return count;
}

} // namespace

QByteArray HeifBytesWithColours(const QImage& image, const QByteArray& icc)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    QByteArray out;
    if (encoder) {
        heif_encoder_set_lossless(encoder, true);
        heif_image* picture = HeifPicture(image);
        // Set before encoding, since the encoder takes the profile from the picture.
        if (!icc.isEmpty())
            heif_image_set_raw_color_profile(picture, "prof", icc.constData(), size_t(icc.size()));
        heif_image_handle* primary = nullptr;
        heif_context_encode_image(context, picture, encoder, nullptr, &primary);
        heif_writer writer { 1, &AppendTo };
        heif_context_write(context, &writer, &out);
        if (primary)
            heif_image_handle_release(primary);
        heif_image_release(picture);
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    return out;
}

QByteArray HeifBytesWithThumbnail(
    const QImage& image, bool av1, const QImage& thumbnail, int thumbnailSide)
{
    // The file is read back to see whether the thumbnail belongs to the primary picture; a count
    // of 0 leads to a second encoding.
    const QByteArray file = EncodeHeif(image, av1, thumbnail, thumbnailSide, false);
    if (thumbnail.isNull() || thumbnailSide <= 0 || file.isEmpty() || ThumbnailsOfPrimary(file) > 0)
        return file;
    // libheif 1.15 writes the reference the wrong way round: the picture became the thumbnail.
    return EncodeHeif(image, av1, thumbnail, thumbnailSide, true);
}

QByteArray DngBytes(const QImage& image)
{
    const QImage rgb = Rgb(image);
    // Removed with its file when the function returns, so the bytes have to be read before that.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.dng"));
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return {};
    static const uint8_t version[4] = { 1, 4, 0, 0 };
    // The camera sees linear sRGB: its colour matrix is the one from XYZ to sRGB, under D65.
    static const float toSrgb[9]
        = { 3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f, 0.0415f, 0.0557f, -0.2040f, 1.0570f };
    static const float neutral[3] = { 1, 1, 1 };
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, 34892); // linear raw
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rgb.height());
    TIFFSetField(tif, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "Kelvora Testkamera");
    // The matrix is passed with its count of 9, the version above without one, because libtiff
    // knows its length. The arguments are variadic, so the compiler does not catch a wrong type.
    TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, toSrgb);
    // 21 stands for D65 in the EXIF list of light sources, the white the matrix is made for.
    TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    for (int y = 0; y < rgb.height(); ++y)
        TIFFWriteScanline(tif, const_cast<uchar*>(rgb.constScanLine(y)), uint32_t(y), 0);
    // Closing writes the directory; before it the file is incomplete.
    TIFFClose(tif);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray BmpRle8Bytes(const QImage& image)
{
    const QImage rgb = Rgb(image);
    std::vector<QRgb> palette;
    QByteArray data;
    for (int y = rgb.height() - 1; y >= 0; --y) { // bottom row first
        QByteArray row;
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            auto it = std::find(palette.begin(), palette.end(), c);
            if (it == palette.end())
                it = palette.insert(palette.end(), c);
            row.append(char(it - palette.begin()));
        }
        for (int x = 0; x < row.size();) {
            // The count is one byte and must not be 0, which introduces a mark such as the end of
            // a row.
            const int n = RunAt(row, x, 255);
            data.append(char(n));
            data.append(row[x]);
            x += n;
        }
        // The length is given because the bytes are NUL, at which append would otherwise stop.
        data.append("\0\0", 2); // end of row
    }
    data.append("\0\1", 2); // end of picture
    palette.resize(256, qRgb(0, 0, 0));
    auto le32 = [](QByteArray& b, quint32 v) {
        for (int s = 0; s < 32; s += 8)
            b.append(char((v >> s) & 0xff));
    };
    // File header, info header and 256 palette entries of four bytes: 1078.
    const quint32 offset = 14 + 40 + 256 * 4;
    QByteArray b("BM");
    le32(b, offset + quint32(data.size()));
    le32(b, 0);
    le32(b, offset);
    le32(b, 40);
    le32(b, quint32(rgb.width()));
    // A positive height means that the bottom row comes first, as the data above is ordered.
    le32(b, quint32(rgb.height()));
    Le16(b, 1);
    Le16(b, 8);
    le32(b, 1); // BI_RLE8
    le32(b, quint32(data.size()));
    le32(b, 2835);
    le32(b, 2835);
    le32(b, 256);
    le32(b, 0);
    for (QRgb c : palette) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append('\0');
    }
    return b + data;
}

QByteArray FaxTiffBytes(const QImage& image)
{
    // Each pixel goes to black or white by itself, without a dither pattern.
    const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.fax"));
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, mono.width());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, mono.height());
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, mono.height());
    // Eight pixels share a byte, and a started byte counts in full: 9 pixels need 2.
    std::vector<uchar> row(size_t((mono.width() + 7) / 8));
    for (int y = 0; y < mono.height(); ++y) { // Format_Mono: bit set = colour index 1
        // The colour table decides which bit is white, and the file wants 1 for white, so the bits
        // are turned round if index 1 is dark.
        const bool oneIsWhite = qGray(mono.color(1)) > 127;
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uchar(oneIsWhite ? mono.constScanLine(y)[i] : ~mono.constScanLine(y)[i]);
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray EncodeOtherFormat(const QImage& image, const QString& ext)
{
    // Compares exactly, so the extension has to come in lower case and without the dot.
    auto is = [&ext](std::initializer_list<const char*> list) {
        return std::any_of(
            list.begin(), list.end(), [&ext](const char* e) { return ext == QLatin1String(e); });
    };
    if (is({ "rle" }))
        return BmpRle8Bytes(image);
    if (is({ "fax" }))
        return FaxTiffBytes(image);
    if (is({ "tga", "vst", "icb", "vda", "win" }))
        return TgaBytesWith(image, {});
    if (is({ "pcx", "pcc", "scr" }))
        return PcxBytes(image);
    if (is({ "sgi", "rgba", "rgb", "bw" }))
        return SgiBytes(image);
    if (is({ "rla", "rpf" }))
        return RlaBytes(image);
    if (is({ "cut" }))
        return CutBytes(image);
    if (is({ "cel", "pic" }))
        return CelBytes(image);
    if (is({ "psd", "pdd" }))
        return PsdBytes(image);
    // The picture gives only its size here, at 300 dpi: 300 pixels make 72 points. The content is
    // the four coloured quarters.
    if (is({ "eps" }))
        return EpsQuarters(image.width() * 72.0 / 300, image.height() * 72.0 / 300);
    if (is({ "heic", "heif", "avif" }))
        return HeifBytes(image, ext == QLatin1String("avif"));
    if (is({ "dng", "cr2", "cr3", "nef", "arw", "orf", "rw2", "raf", "pef" }))
        return DngBytes(image);
    return {};
}
