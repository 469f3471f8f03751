#include "core/pictures/pngreader.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <png.h>
#include <vector>

namespace
{

// libpng leaves by longjmp on an error; this frame owns nothing with a destructor while libpng
// runs.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::jmp_buf jump;
    char error[256] = {};
    bool truncated = false;
};

extern "C" void OnPngError(png_structp png, png_const_charp message)
{
    auto* s = static_cast<PngState*>(png_get_error_ptr(png));
    std::strncpy(s->error, message, sizeof s->error - 1);
    std::longjmp(s->jump, 1);
}

// libpng's warnings are about the chunks beside the picture (a bad CRC in an ancillary chunk, a
// colour profile it does not trust, data after the last row): the picture itself is whole, as
// every other reader shows it too. A row that cannot be read is an error, handled in RunDecode.
// Nothing is printed.
extern "C" void OnPngWarning(png_structp, png_const_charp) { }

// libpng's stdio reading reports a short read as "Read Error"; it is told apart here so that a
// cut-off file is named as such.
extern "C" void ReadFromFile(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, file) != length) {
        auto* s = static_cast<PngState*>(png_get_error_ptr(png));
        s->truncated = std::feof(file) != 0;
        png_error(png, std::feof(file) ? "unexpected end of file" : "read error");
    }
}

PictureFault FaultOf(const PngState& s)
{
    if (s.truncated)
        return PictureFault::Truncated;
    if (std::strstr(s.error, "memory"))
        return PictureFault::OutOfMemory;
    if (std::strstr(s.error, "Not a PNG") || std::strstr(s.error, "signature"))
        return PictureFault::NoPicture;
    return PictureFault::DataDamaged;
}

// Sums Factor rows of RGB pixels into blocks, one output row at a time.
struct BlockAverager {
    int width = 0, factor = 1, outWidth = 0;
    std::vector<quint32> sums; // 3 per output pixel
    int rowsInBlock = 0;
    int rowsRead = 0;

    void Add(const png_byte* rgb)
    {
        quint32* s = sums.data();
        for (int x = 0; x < width; s += 3) {
            const int end = std::min(x + factor, width);
            quint32 r = 0, g = 0, b = 0;
            for (; x < end; ++x, rgb += 3)
                r += rgb[0], g += rgb[1], b += rgb[2];
            s[0] += r, s[1] += g, s[2] += b;
        }
        ++rowsInBlock;
        ++rowsRead;
    }
    void Emit(uchar* bgr)
    {
        for (int ox = 0; ox < outWidth; ++ox) {
            const int columns = std::min(factor, width - ox * factor);
            const quint32 n = quint32(columns * rowsInBlock);
            const quint32* s = &sums[std::size_t(ox) * 3];
            bgr[3 * ox] = uchar((s[2] + n / 2) / n);
            bgr[3 * ox + 1] = uchar((s[1] + n / 2) / n);
            bgr[3 * ox + 2] = uchar((s[0] + n / 2) / n);
        }
        std::fill(sums.begin(), sums.end(), 0u);
        rowsInBlock = 0;
    }
};

// Everything between setjmp and the last libpng call; only plain data lives in this frame.
// What the file says about its colours. libpng checks an iCCP profile's header and drops one
// it finds unsound, with a warning only; the profile's tables are checked where it is used.
void ReadColours(PngState& s, int color, DeclaredColours& c)
{
    const bool gray = !(color & PNG_COLOR_MASK_COLOR);
    c.model = gray ? ColourModel::Gray : ColourModel::Rgb;
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(s.png, s.info, &name, &compression, &profile, &length) && profile
        && length > 0) {
        c.icc = QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length));
        return;
    }
    int intent = 0;
    if (png_get_sRGB(s.png, s.info, &intent)) {
        c.srgb = true;
        return;
    }
    double fileGamma = 0;
    if (png_get_gAMA(s.png, s.info, &fileGamma))
        c.fileGamma = fileGamma;
    Chromaticities& p = c.chromaticities;
    if (!gray
        && png_get_cHRM(s.png, s.info, &p.whiteX, &p.whiteY, &p.redX, &p.redY, &p.greenX, &p.greenY,
            &p.blueX, &p.blueY))
        c.hasChromaticities = true;
}

void RunDecode(PngState& s, std::FILE* file, int factor, qint64 maxPixels, PngDecodeResult& r,
    std::vector<png_byte>& row, std::vector<png_bytep>& rows, BlockAverager& avg)
{
    if (setjmp(s.jump)) {
        const PictureFault fault = FaultOf(s);
        r.libraryText = QString::fromLatin1(s.error);
        // A file cut off or damaged after its first rows is shown as far as it could be read.
        if (avg.rowsRead > 0
            && (fault == PictureFault::Truncated || fault == PictureFault::DataDamaged))
            r.warningFault = fault;
        else
            r.fault = fault;
        return;
    }
    png_set_read_fn(s.png, file, ReadFromFile);
    png_set_user_limits(s.png, 0x7fffffff, 0x7fffffff);
    png_read_info(s.png, s.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, color = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &w, &h, &depth, &color, &interlace, nullptr, nullptr);
    r.fullSize = QSize(int(w), int(h));
    ReadColours(s, color, r.colours);
    if (qint64(w) * h > maxPixels) {
        r.fault = PictureFault::TooLarge;
        return;
    }
    // Every kind of PNG becomes 8-bit RGB on white.
    png_set_scale_16(s.png);
    png_set_expand(s.png); // palette, grey below 8 bits, tRNS
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(s.png);
    png_color_16 white { 0, 255, 255, 255, 255 };
    png_set_background(s.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
    // At full size the rows go straight into the picture, in its byte order.
    const bool direct = factor == 1;
    if (direct)
        png_set_bgr(s.png);
    const int passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_channels(s.png, s.info) != 3 || png_get_bit_depth(s.png, s.info) != 8) {
        r.fault = PictureFault::DataDamaged;
        return;
    }
    avg.width = int(w);
    avg.factor = factor;
    avg.outWidth = int((w + factor - 1) / factor);
    const int outHeight = int((h + factor - 1) / factor);
    r.image = QImage(avg.outWidth, outHeight, QImage::Format_BGR888);
    if (r.image.isNull()) {
        r.fault = PictureFault::OutOfMemory;
        return;
    }
    r.image.fill(Qt::white);
    if (direct) {
        rows.assign(h, nullptr);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = r.image.scanLine(int(y));
        if (passes > 1) {
            png_read_image(s.png, rows.data()); // the passes fill the whole picture in turn
            avg.rowsRead = int(h);
        } else {
            for (png_uint_32 y = 0; y < h; ++y, ++avg.rowsRead)
                png_read_row(s.png, rows[y], nullptr);
        }
    } else if (passes > 1) {
        // Interlaced: the passes fill the whole picture in turn, so it is held at full size.
        std::vector<png_byte>& whole = row;
        whole.assign(std::size_t(w) * 3 * h, 0);
        rows.assign(h, nullptr);
        for (png_uint_32 y = 0; y < h; ++y)
            rows[y] = whole.data() + std::size_t(y) * 3 * w;
        png_read_image(s.png, rows.data());
        avg.sums.assign(std::size_t(avg.outWidth) * 3, 0);
        for (png_uint_32 y = 0; y < h; ++y) {
            avg.Add(rows[y]);
            if (avg.rowsInBlock == factor || y + 1 == h)
                avg.Emit(r.image.scanLine(int(y / factor)));
        }
    } else {
        row.resize(std::size_t(w) * 3);
        avg.sums.assign(std::size_t(avg.outWidth) * 3, 0);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(s.png, row.data(), nullptr);
            avg.Add(row.data());
            if (avg.rowsInBlock == factor || y + 1 == h)
                avg.Emit(r.image.scanLine(int(y / factor)));
        }
    }
    // The chunks behind the picture may be damaged without harm to it; the file is still named
    // as damaged.
    if (setjmp(s.jump)) {
        r.warningFault = FaultOf(s);
        r.libraryText = QString::fromLatin1(s.error);
        return;
    }
    png_read_end(s.png, nullptr);
}

} // namespace

QSize PngSizeOf(std::FILE* file)
{
    const long start = std::ftell(file);
    uchar head[24];
    const bool ok = std::fread(head, 1, sizeof head, file) == sizeof head
        && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0;
    std::fseek(file, start, SEEK_SET);
    if (!ok)
        return {};
    const auto big = [](const uchar* p) {
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    };
    const quint32 w = big(head + 16), h = big(head + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
        return {};
    return QSize(int(w), int(h));
}

PngDecodeResult DecodePng(std::FILE* file, int factor, qint64 maxPixels)
{
    PngDecodeResult result;
    auto s = std::make_unique<PngState>();
    s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s.get(), OnPngError, OnPngWarning);
    if (s->png)
        s->info = png_create_info_struct(s->png);
    if (!s->png || !s->info) {
        png_destroy_read_struct(s->png ? &s->png : nullptr, nullptr, nullptr);
        result.fault = PictureFault::OutOfMemory;
        return result;
    }
    std::vector<png_byte> row;
    std::vector<png_bytep> rows;
    BlockAverager avg;
    RunDecode(*s, file, std::max(1, factor), maxPixels, result, row, rows, avg);
    png_destroy_read_struct(&s->png, &s->info, nullptr);
    if (result.fault != PictureFault::None) {
        result.image = QImage();
        return result;
    }
    return result;
}
