/*
 * Applies a colour correction to 24-bit pictures: a pixel's saturation is scaled by a factor
 * looked up from its luminance and hue, then each channel goes through its tone curve. The curves
 * are evaluated once per level into 256-entry tables, so the pixel loop only has to index them.
 * ApplyColorCorrection shares the source when nothing would change and otherwise hands the rows to
 * RunRowJob, while ApplyColorCorrectionReference works through the pixels in a plain loop.
 */
#include "core/colour/colorengine.h"

#include "core/colour/colorkernels.h"

#include <QColorSpace>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace
{

std::atomic<int> gThreadCount { 0 };

// Brings a hue into 0..1 by whole turns; huge or infinite values would keep the stepwise
// wrap from ever ending, so they are reduced first (not-a-number counts as red).
double WrapHue(double hue)
{
    if (!std::isfinite(hue))
        return 0.0;
    if (std::abs(hue) > 1024.0)
        hue -= std::floor(hue);
    while (hue < 0)
        hue += 1;
    while (hue > 1)
        hue -= 1;
    return hue;
}

bool AllFactorsOne(const ColorCorrection& params)
{
    for (const auto& row : params.SatFactors)
        for (double factor : row)
            if (factor != 1.0)
                return false;
    return true;
}

// Copies what a plain assignment of Source would carry besides the pixels.
void CopyMetadata(const QImage& source, QImage& dest)
{
    dest.setDotsPerMeterX(source.dotsPerMeterX());
    dest.setDotsPerMeterY(source.dotsPerMeterY());
    dest.setOffset(source.offset());
    dest.setColorSpace(source.colorSpace());
}

// Has to be free, the counterpart of aligned_alloc in NewBitmap; QImage calls it when the last
// image sharing the pixels is gone.
void FreePixels(void* pixels)
{
    std::free(pixels);
}

// A new 24-bit bitmap. Large ones get memory in huge pages where the system offers them: the
// first touch of fresh memory page by page costs more than the whole correction.
QImage NewBitmap(QSize size)
{
#ifdef __linux__
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    const qsizetype stride = (qsizetype(size.width()) * 3 + 3) & ~qsizetype(3); // as QImage pads
    const std::size_t bytes = std::size_t(stride) * std::size_t(size.height());
    if (bytes >= 2 * kHugePage && stride <= std::numeric_limits<int>::max()) {
        // Rounded up to whole huge pages, because aligned_alloc is to be given a multiple of the
        // alignment: 5 MiB becomes 6 MiB.
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        if (void* pixels = std::aligned_alloc(kHugePage, rounded)) {
            madvise(pixels, rounded, MADV_HUGEPAGE); // a hint only; failure is harmless
            return QImage(static_cast<uchar*>(pixels), size.width(), size.height(), stride,
                QImage::Format_BGR888, FreePixels, pixels);
        }
    }
#endif
    return QImage(size, QImage::Format_BGR888);
}

// Gives Dest Source's size and format with pixel memory of its own, reusing what Dest already
// holds when it fits.
bool PrepareDest(const QImage& source, QImage& dest)
{
    // Writing in place needs pixels that no other image shares. When Dest is Source, the extra
    // copy held by ApplyColorCorrection makes isDetached false, so new memory is taken and the
    // input stays readable.
    const bool reusable = dest.size() == source.size() && dest.format() == QImage::Format_BGR888
        && dest.isDetached() && dest.constBits() != source.constBits();
    if (!reusable)
        dest = NewBitmap(source.size());
    if (dest.isNull())
        return false;
    CopyMetadata(source, dest);
    return true;
}

} // namespace

std::uint8_t ClampToByte(double x)
{
    // The negated test also sends not-a-number to 0. Both limits come before the conversion, since
    // converting a double outside the range of the integer type is undefined.
    if (!(x >= 0.0))
        return 0;
    if (x >= 255.0)
        return 255;
    return std::uint8_t(RoundHalfEvenSmall(x));
}

double Smoothstep(double x)
{
    if (!(x >= 0.0))
        return 0.0;
    if (x > 1.0)
        return 1.0;
    return x * x * (3 - 2 * x);
}

double EvaluateCurve(const ChannelCurve& curve, double x)
{
    // 64-bit sums: points loaded from a file may be anywhere in the 32-bit range.
    const std::int64_t black = curve.BlackPoint;
    const std::int64_t white = curve.WhitePoint;
    if (white - black < 1)
        return 0.0;
    // Points 0 and 255 give c = x. With black at 20 the line is 275x/255 - 20/255, which is 0 at x
    // = 0.073 and 1 at x = 1; with white at 235 instead it reaches 1 already at x = 0.927.
    double c = (double(510 - white + black) * x) / 255 - double(black) / 255;
    if (!(c >= 0.0))
        c = 0.0;
    else if (c > 1.0)
        c = 1.0;
    const double e = std::pow(2.0, -curve.Gamma);
    // Needs c within 0..1, as pow of a negative base with a fractional exponent is not-a-number.
    // Gamma 0 gives e = 1 and f = c; gamma 1 gives e = 0.5 and lifts c = 0.25 to (0.5 + 1 -
    // 0.5625) / 2 = 0.469.
    const double f = (std::pow(c, e) + 1 - std::pow(1 - c, 1 / e)) / 2;
    const double s = Smoothstep(f);
    const double k = curve.Contrast;
    // A positive weight blends towards the S-curve, a negative one moves away from it. For f =
    // 0.25, where s is 0.156, weight 1 gives 0.156 and weight -1 gives 0.344.
    return s * k + (1 - k) * f;
}

double LookupSatFactor(const ColorCorrection& params, double luminance, double hue)
{
    if (!(luminance >= 0.0))
        luminance = 0.0;
    else if (luminance > 1.0)
        luminance = 1.0;
    hue = WrapHue(hue);
    double d = luminance * 4;
    if (d > 4)
        d = 4;
    if (!(d >= 0))
        d = 0;
    int row = int(d);
    // The shift of 0.2 puts each column's full effect slightly before its hue: pure yellow, 1/6,
    // gives h = 1.2 and takes about 10 percent from column 2. Hue 0.98 gives 6.08, which wraps to
    // 0.08.
    double h = hue * 6 + 0.2;
    if (h > 6)
        h = h - 6;
    int col = int(h);
    col = std::min(col, kSatColumns - 2);
    row = std::min(row, kSatRows - 2);
    col = std::max(col, 0);
    row = std::max(row, 0);
    // Smoothstep is flat at both ends, so the factor has no kink where one table cell meets the
    // next.
    const double wr = Smoothstep(d - row);
    const double wc = Smoothstep(h - col);
    const auto& t = params.SatFactors;
    const double a = t[row][col] + (t[row + 1][col] - t[row][col]) * wr;
    const double b = t[row][col + 1] + (t[row + 1][col + 1] - t[row][col + 1]) * wr;
    return a + (b - a) * wc;
}

void ScaleSaturation(const Pixel24& src, Pixel24& dst, double factor)
{
    const double y = 0.299 * src.Red + 0.587 * src.Green + 0.114 * src.Blue;
    const double dr = src.Red - y;
    const double dg = src.Green - y;
    const double db = src.Blue - y;
    const double lo = std::min({ dr, dg, db, -0.00001 });
    const double hi = std::max({ dr, dg, db, 0.00001 });
    if (!(factor >= y / lo))
        factor = y / lo;
    if (factor > (255 - y) / hi)
        factor = (255 - y) / hi;
    dst.Red = ClampToByte(factor * dr + y);
    dst.Green = ClampToByte(factor * dg + y);
    dst.Blue = ClampToByte(factor * db + y);
}

// Takes red from bits 16 to 23, whereas SplitColor takes it from the lowest byte, so the same
// number means different colours to the two.
void RgbToHsl(std::uint32_t color, Hsl& hsl)
{
    const double r = ((color >> 16) & 0xff) / 255.0;
    const double g = ((color >> 8) & 0xff) / 255.0;
    const double b = (color & 0xff) / 255.0;
    const double max = std::max(std::max(b, g), r);
    const double min = std::min(std::min(b, g), r);
    hsl.L = (max + min) / 2;
    if (max == min) {
        hsl.H = 0.0;
        hsl.S = 0.0;
        return;
    }
    const double d = max - min;
    hsl.S = hsl.L < 0.5 ? d / (max + min) : d / (2 - max - min);
    double h;
    // The exact comparison works because max is a copy of one of the channels. Reds with more blue
    // than green come out negative: magenta gives -1, then -1/6, and is turned to 5/6 below.
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h = h / 6;
    if (h < 0)
        h += 1;
    hsl.H = h;
}

void HslToRgb(const Hsl& hsl, Pixel24& pixel)
{
    if (hsl.S == 0.0) {
        pixel.Red = pixel.Green = pixel.Blue = ClampToByte(hsl.L * 255);
        return;
    }
    const double l = hsl.L;
    const double s = hsl.S;
    const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    // Red and blue are read a third of a turn to either side of the hue, so t can leave 0..1 and
    // is wrapped first. H = 0, S = 1, L = 0.5 gives q = 1 and p = 0, hence 255, 0, 0.
    auto channel = [p, q](double t) {
        t = WrapHue(t);
        double v;
        if (6 * t < 1)
            v = p + (q - p) * 6 * t;
        else if (2 * t < 1)
            v = q;
        else if (3 * t < 2)
            v = p + (q - p) * (2.0 / 3 - t) * 6;
        else
            v = p;
        return ClampToByte(v * 255);
    };
    pixel.Red = channel(hsl.H + 1.0 / 3);
    pixel.Green = channel(hsl.H);
    pixel.Blue = channel(hsl.H - 1.0 / 3);
}

void SplitColor(std::uint32_t color, Pixel24& pixel)
{
    pixel.Red = std::uint8_t(color & 0xff);
    pixel.Green = std::uint8_t((color >> 8) & 0xff);
    pixel.Blue = std::uint8_t((color >> 16) & 0xff);
}

void MakePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue, Pixel24& pixel)
{
    pixel.Blue = blue;
    pixel.Green = green;
    pixel.Red = red;
}

void BuildChannelTables(const ColorCorrection& params, ChannelTables& tables)
{
    // Input scaled by 1/256 and output by 256, so the linear curve maps every level to itself.
    for (int j = 0; j < 256; ++j) {
        const double x = j / 256.0;
        // A curve value of 1 gives 256 here, which ClampToByte lowers to 255.
        tables.Red[j] = ClampToByte(EvaluateCurve(params.Curves[0], x) * 256);
        tables.Green[j] = ClampToByte(EvaluateCurve(params.Curves[1], x) * 256);
        tables.Blue[j] = ClampToByte(EvaluateCurve(params.Curves[2], x) * 256);
    }
}

void SetColorCorrectionThreads(int count)
{
    gThreadCount = std::max(0, count);
}

int ColorCorrectionThreads()
{
    return gThreadCount;
}

void ApplyColorCorrectionReference(
    const QImage& source, QImage& dest, const ColorCorrection& params)
{
    const bool allOne = AllFactorsOne(params);
    if (source.isNull()) {
        dest = QImage();
        return;
    }
    if (source.format() != QImage::Format_BGR888)
        return;
    ChannelTables tables;
    BuildChannelTables(params, tables);
    const QImage src = source; // keeps the pixels alive when Dest is Source
    dest = src.copy();
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const Pixel24*>(src.constScanLine(y));
        auto* out = reinterpret_cast<Pixel24*>(dest.scanLine(y));
        if (!out)
            continue;
        for (int x = 0; x < src.width(); ++x) {
            Pixel24 p = in[x];
            if (!allOne) {
                Hsl hsl;
                RgbToHsl(
                    (std::uint32_t(p.Red) << 16) | (std::uint32_t(p.Green) << 8) | p.Blue, hsl);
                // Hue and luminance come from the uncorrected pixel, while the tables below are
                // indexed with the scaled channels: saturation acts before the curves.
                const double lum = (0.299 * p.Red + 0.587 * p.Green + 0.114 * p.Blue) / 256;
                const double f = LookupSatFactor(params, lum, hsl.H);
                ScaleSaturation(in[x], p, f);
            }
            out[x].Red = tables.Red[p.Red];
            out[x].Green = tables.Green[p.Green];
            out[x].Blue = tables.Blue[p.Blue];
        }
    }
}

void ApplyColorCorrection(const QImage& source, QImage& dest, const ColorCorrection& params)
{
    const bool allOne = AllFactorsOne(params);
    if (source.isNull()) {
        // A bitmap without pixels has no format at all here; its copy is empty as well.
        dest = QImage();
        return;
    }
    if (source.format() != QImage::Format_BGR888)
        return;
    const QImage src = source; // keeps the pixels alive when Dest is Source
    ChannelTables tables;
    BuildChannelTables(params, tables);
    if (allOne && tables.IsIdentity()) {
        // Nothing changes: an implicitly shared copy is exact and costs nothing.
        dest = src;
        return;
    }
    if (!PrepareDest(src, dest))
        return;
    RowJob job;
    job.Source = src.constBits();
    job.SourceStride = src.bytesPerLine();
    job.Dest = dest.bits();
    job.DestStride = dest.bytesPerLine();
    job.Width = src.width();
    // The job only points to the local tables, so they have to live until RunRowJob is done with
    // them. Params stays null when every factor is 1, as there is no saturation to change then.
    job.Tables = &tables;
    job.Params = allOne ? nullptr : &params;
    RunRowJob(job, src.height(), gThreadCount);
}
