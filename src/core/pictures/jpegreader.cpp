#include "core/pictures/jpegreader.h"

#include <QTransform>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <vector>

namespace
{

// libjpeg calls back into these C functions; an error leaves the decoder by longjmp back to
// RunDecode, which owns nothing that needs a destructor.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char error[JMSG_LENGTH_MAX];
    char firstWarning[JMSG_LENGTH_MAX];
    int errorCode;
    int firstWarningCode;
    int warnings;
};

extern "C" void OnJpegError(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->error);
    err->errorCode = cinfo->err->msg_code;
    std::longjmp(err->jump, 1);
}

// Warnings that leave every pixel as the file holds it: bytes between two markers, unknown header
// details, a colour profile marker that cannot be read, lines the caller did not ask for. All
// others (an early end, bad entropy codes, a lost restart interval, an inconsistent progression)
// mean picture data was lost.
bool LosesPictureData(int warningCode)
{
    switch (warningCode) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_ADOBE_XFORM:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
    case JWRN_TOO_MUCH_DATA:
        return false;
    default:
        return true;
    }
}

extern "C" void OnJpegMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level >= 0)
        return; // trace messages
    const int code = cinfo->err->msg_code;
    if (!LosesPictureData(code))
        return;
    if (err->warnings++ == 0) {
        (*cinfo->err->format_message)(cinfo, err->firstWarning);
        err->firstWarningCode = code;
    }
}

// Reads the file in large blocks. libjpeg's own stdio source reads 4 KB at a time, and its fast
// Huffman decoder only runs while a few KB of the file are buffered ahead (a whole MCU's worst
// case), so with 4 KB blocks most of the data went through the slow decoder. The bytes handed to
// libjpeg, and so the picture, are the same; an early end of file is handled as libjpeg's stdio
// source does: a warning and a made-up end marker.
struct FileSource {
    static constexpr size_t kBlockBytes = size_t(256) * 1024;
    jpeg_source_mgr pub;
    std::FILE* file;
    JOCTET* block;
    bool startOfFile;
};

extern "C" void OnSourceInit(j_decompress_ptr cinfo)
{
    reinterpret_cast<FileSource*>(cinfo->src)->startOfFile = true;
}

extern "C" boolean OnSourceFill(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    size_t got = std::fread(src->block, 1, FileSource::kBlockBytes, src->file);
    if (got == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->block[0] = JOCTET(0xFF);
        src->block[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    src->pub.next_input_byte = src->block;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = false;
    return TRUE;
}

extern "C" void OnSourceSkip(j_decompress_ptr cinfo, long count)
{
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0)
        return;
    while (size_t(count) > src->bytes_in_buffer) {
        count -= long(src->bytes_in_buffer);
        OnSourceFill(cinfo);
    }
    src->next_input_byte += size_t(count);
    src->bytes_in_buffer -= size_t(count);
}

extern "C" void OnSourceTerm(j_decompress_ptr) { }

// Within libjpeg's permanent pool, freed by jpeg_destroy_decompress.
void UseFileSource(jpeg_decompress_struct& cinfo, std::FILE* file)
{
    auto* src = static_cast<FileSource*>((*cinfo.mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(FileSource)));
    src->block = static_cast<JOCTET*>((*cinfo.mem->alloc_large)(
        reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, FileSource::kBlockBytes));
    src->file = file;
    src->startOfFile = true;
    src->pub.init_source = OnSourceInit;
    src->pub.fill_input_buffer = OnSourceFill;
    src->pub.skip_input_data = OnSourceSkip;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = OnSourceTerm;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo.src = &src->pub;
}

struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    QSize minSize;
    qint64 maxPixels;
    qint64 maxOutputBytes;
    int maxScans;
    bool rowsDone;
    JpegDecodeResult* result;
    std::vector<JSAMPLE> cmykRow;
};

// The smallest DCT scale whose output covers MinSize, but never one whose 24-bit output takes
// more than MaxBytes: then the largest that fits.
void ChooseScale(jpeg_decompress_struct& cinfo, QSize minSize, qint64 maxBytes)
{
    const auto bytes = [&] { return qint64(cinfo.output_width) * cinfo.output_height * 3; };
    cinfo.scale_denom = 8;
    cinfo.scale_num = 8;
    jpeg_calc_output_dimensions(&cinfo);
    if (!minSize.isValid() && bytes() <= maxBytes)
        return;
    for (unsigned num = 1; num <= 8; ++num) {
        cinfo.scale_num = num;
        jpeg_calc_output_dimensions(&cinfo);
        const bool covers = minSize.isValid() && int(cinfo.output_width) >= minSize.width()
            && int(cinfo.output_height) >= minSize.height();
        if (covers || num == 8 || bytes() > maxBytes) {
            if (bytes() > maxBytes && num > 1) {
                cinfo.scale_num = num - 1;
                jpeg_calc_output_dimensions(&cinfo);
            }
            return;
        }
    }
}

// Adobe writes CMYK inverted (255 = no ink); others write it plain.
void CmykRowToBgr(const JSAMPLE* in, uchar* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        int c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        out[0] = uchar((y * k + 127) / 255);
        out[1] = uchar((m * k + 127) / 255);
        out[2] = uchar((c * k + 127) / 255);
    }
}

void ReadRows(DecodeState& s)
{
    jpeg_decompress_struct& cinfo = s.cinfo;
    QImage& img = s.result->image;
    const bool cmyk = cinfo.out_color_space == JCS_CMYK;
    const int width = int(cinfo.output_width);
    if (cmyk)
        s.cmykRow.resize(size_t(width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        int y = int(cinfo.output_scanline);
        JSAMPROW row = cmyk ? s.cmykRow.data() : img.scanLine(y);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        if (cmyk)
            CmykRowToBgr(s.cmykRow.data(), img.scanLine(y), width, cinfo.saw_Adobe_marker);
    }
}

void ReadOrientation(DecodeState& s)
{
    for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1) {
            int o = ExifOrientationOf(QByteArray::fromRawData(
                reinterpret_cast<const char*>(m->data), qsizetype(m->data_length)));
            if (o != 1) {
                s.result->orientation = o;
                return;
            }
        }
}

// The ICC profile of the file: the APP2 markers "ICC_PROFILE", each with its number and the
// count of all, put together in their numbers' order. Markers missing or twice, or counts that
// disagree, leave a profile that cannot be trusted.
void ReadColours(DecodeState& s)
{
    DeclaredColours& c = s.result->colours;
    const J_COLOR_SPACE space = s.cinfo.jpeg_color_space;
    c.model = space == JCS_GRAYSCALE             ? ColourModel::Gray
        : space == JCS_CMYK || space == JCS_YCCK ? ColourModel::Cmyk
                                                 : ColourModel::Rgb;
    static const char kIccTag[] = "ICC_PROFILE";
    constexpr unsigned kHeader = sizeof kIccTag + 2; // the tag with its 0, number and count
    std::vector<jpeg_saved_marker_ptr> parts;
    int count = 0;
    bool sound = true;
    for (jpeg_saved_marker_ptr m = s.cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1 && !c.exifAdobeRgb)
            c.exifAdobeRgb = ExifMarksAdobeRgb(QByteArray::fromRawData(
                reinterpret_cast<const char*>(m->data), qsizetype(m->data_length)));
        if (m->marker != JPEG_APP0 + 2 || m->data_length < kHeader
            || std::memcmp(m->data, kIccTag, sizeof kIccTag) != 0)
            continue;
        const int number = m->data[sizeof kIccTag];
        const int total = m->data[sizeof kIccTag + 1];
        if (count == 0)
            count = total;
        if (total != count || number < 1 || number > total) {
            sound = false;
            continue;
        }
        if (parts.size() < size_t(total))
            parts.resize(size_t(total), nullptr);
        if (parts[size_t(number - 1)])
            sound = false;
        parts[size_t(number - 1)] = m;
    }
    if (count == 0)
        return;
    for (jpeg_saved_marker_ptr m : parts)
        if (!m)
            sound = false;
    if (!sound || parts.size() != size_t(count)) {
        c.iccDamaged = true;
        return;
    }
    for (jpeg_saved_marker_ptr m : parts)
        c.icc.append(
            reinterpret_cast<const char*>(m->data) + kHeader, qsizetype(m->data_length - kHeader));
}

// Every scan passes over the whole picture, and a file of a few kilobytes can hold thousands of
// them (15 s and more to decode). Real files have about ten. Reading stops after a number of
// scans that depends on the file alone, so the same file always prints the same: MaxScans for
// pictures up to 24 megapixels, fewer for larger ones (each scan costs in proportion to the
// pixels), but never fewer than any common encoder writes. Returns the last scan read.
int ScanLimit(const jpeg_decompress_struct& cinfo, int maxScans)
{
    constexpr int kUsualScans = 16;
    constexpr qint64 kScanPixelBudget = qint64(64) * 24'000'000;
    const qint64 pixels = std::max<qint64>(1, qint64(cinfo.image_width) * cinfo.image_height);
    return int(std::clamp<qint64>(kScanPixelBudget / pixels, std::min(kUsualScans, maxScans),
        std::max(kUsualScans, maxScans)));
}

int ConsumeScans(DecodeState& s)
{
    jpeg_decompress_struct& cinfo = s.cinfo;
    const int limit = std::min(s.maxScans, ScanLimit(cinfo, s.maxScans));
    for (;;) {
        const int ret = jpeg_consume_input(&cinfo);
        if (ret == JPEG_REACHED_EOI || ret == JPEG_SUSPENDED)
            return cinfo.input_scan_number;
        if (ret == JPEG_REACHED_SOS && cinfo.input_scan_number > limit) {
            s.result->scansSkipped = true;
            return cinfo.input_scan_number - 1;
        }
    }
}

// Everything between setjmp and the last libjpeg call; only plain data lives in this frame.
void RunDecode(DecodeState& s)
{
    jpeg_decompress_struct& cinfo = s.cinfo;
    JpegDecodeResult& r = *s.result;
    if (setjmp(s.err.jump)) {
        // An error after the last row (in the markers behind the picture) spoils nothing shown.
        if (s.rowsDone) {
            if (s.err.warnings++ == 0) {
                std::memcpy(s.err.firstWarning, s.err.error, sizeof s.err.error);
                s.err.firstWarningCode = s.err.errorCode;
            }
            r.status = JpegDecodeResult::Status::Ok;
        } else {
            r.status = JpegDecodeResult::Status::Failed;
        }
        return;
    }
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xffff);
    jpeg_read_header(&cinfo, TRUE);
    r.storedSize = QSize(int(cinfo.image_width), int(cinfo.image_height));
    if (qint64(cinfo.image_width) * cinfo.image_height > s.maxPixels) {
        r.status = JpegDecodeResult::Status::TooLarge;
        return;
    }
    ReadOrientation(s);
    ReadColours(s);
    const QSize minStored
        = OrientationSwapsSides(r.orientation) ? s.minSize.transposed() : s.minSize;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    ChooseScale(cinfo, minStored, s.maxOutputBytes);
    // Files of several scans are read in buffered mode, so that reading can stop after a limit
    // of scans and still show the picture the scans so far describe.
    cinfo.buffered_image = jpeg_has_multiple_scans(&cinfo);
    jpeg_start_decompress(&cinfo);
    r.image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_BGR888);
    if (r.image.isNull()) {
        r.status = JpegDecodeResult::Status::OutOfMemory;
        return;
    }
    if (!cinfo.buffered_image) {
        ReadRows(s);
        s.rowsDone = true;
        jpeg_finish_decompress(&cinfo);
    } else {
        const int lastScan = r.lastScan = ConsumeScans(s);
        jpeg_start_output(&cinfo, lastScan);
        ReadRows(s);
        s.rowsDone = true;
        jpeg_finish_output(&cinfo);
        if (r.scansSkipped)
            jpeg_abort_decompress(&cinfo);
        else
            jpeg_finish_decompress(&cinfo);
    }
    r.status = JpegDecodeResult::Status::Ok;
}

quint32 ReadUnsigned(const uchar* p, int bytes, bool bigEndian)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(p[bigEndian ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return v;
}

} // namespace

JpegDecodeResult DecodeJpeg(
    std::FILE* file, QSize minSize, qint64 maxPixels, int maxScans, qint64 maxOutputBytes)
{
    JpegDecodeResult result;
    auto s = std::make_unique<DecodeState>();
    std::memset(&s->cinfo, 0, sizeof s->cinfo);
    std::memset(&s->err, 0, sizeof s->err);
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = OnJpegError;
    s->err.pub.emit_message = OnJpegMessage;
    s->maxScans = maxScans;
    s->minSize = minSize;
    s->maxPixels = maxPixels;
    s->maxOutputBytes = maxOutputBytes;
    s->result = &result;
    if (setjmp(s->err.jump) == 0) {
        jpeg_create_decompress(&s->cinfo);
        UseFileSource(s->cinfo, file);
        RunDecode(*s);
    } else {
        result.status = JpegDecodeResult::Status::Failed;
    }
    jpeg_destroy_decompress(&s->cinfo);
    result.error = QString::fromLatin1(s->err.error);
    result.warnings = s->err.warnings;
    result.firstWarning = QString::fromLatin1(s->err.firstWarning);
    result.errorCode = s->err.errorCode;
    result.firstWarningCode = s->err.firstWarningCode;
    // libjpeg's own allocator reports running out of memory as an error like any other.
    if (result.status == JpegDecodeResult::Status::Failed && result.errorCode == JERR_OUT_OF_MEMORY)
        result.status = JpegDecodeResult::Status::OutOfMemory;
    if (result.status != JpegDecodeResult::Status::Ok)
        result.image = QImage();
    return result;
}

int ExifOrientationOf(const QByteArray& app1)
{
    const auto* d = reinterpret_cast<const uchar*>(app1.constData());
    const qsizetype n = app1.size();
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0)
        return 1;
    const uchar* tiff = d + 6;
    const qsizetype size = n - 6;
    bool big;
    if (std::memcmp(tiff, "MM\0*", 4) == 0)
        big = true;
    else if (std::memcmp(tiff, "II*\0", 4) == 0)
        big = false;
    else
        return 1;
    const quint32 ifd = ReadUnsigned(tiff + 4, 4, big);
    if (ifd > quint32(size) || size - ifd < 2)
        return 1;
    const quint32 count = ReadUnsigned(tiff + ifd, 2, big);
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype at = qsizetype(ifd) + 2 + 12 * qsizetype(i);
        if (at + 12 > size)
            return 1;
        const uchar* e = tiff + at;
        if (ReadUnsigned(e, 2, big) != 0x0112)
            continue;
        if (ReadUnsigned(e + 2, 2, big) != 3) // SHORT
            return 1;
        const quint32 v = ReadUnsigned(e + 8, 2, big);
        return v >= 1 && v <= 8 ? int(v) : 1;
    }
    return 1;
}

QImage ApplyExifOrientation(const QImage& image, int orientation)
{
    // Qt turns clockwise for positive angles (y points down).
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.transformed(quarter).mirrored(true, false);
    case 6:
        return image.transformed(quarter);
    case 7:
        return image.transformed(quarter).mirrored(false, true);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}
