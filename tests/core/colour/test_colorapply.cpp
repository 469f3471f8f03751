// ApplyColorCorrection on whole bitmaps: identities and invariants, formats it must leave alone,
// and the optimised row loops against the plain per-pixel reference, on any thread count.
#include "core/colour/colorengine.h"
#include "core/colour/colorkernels.h"
#include "support/testpictures.h"

#include <QImage>

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace
{

ColorCorrection Defaults()
{
    ColorCorrection params;
    ResetColorCorrection(params);
    return params;
}

// Byte-exact compare of the visible pixels (row padding is not part of the picture).
::testing::AssertionResult SameBytes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format())
        return ::testing::AssertionFailure() << "size or format differs";
    for (int y = 0; y < a.height(); ++y) {
        const uchar* ra = a.constScanLine(y);
        const uchar* rb = b.constScanLine(y);
        // Three bytes a pixel are assumed, so both pictures must be 24-bit. Two null pictures
        // pass, since size and format agree and there is no row to compare.
        for (int i = 0; i < 3 * a.width(); ++i)
            if (ra[i] != rb[i])
                return ::testing::AssertionFailure() << "byte " << i << " of row " << y << ": "
                                                     << int(ra[i]) << " vs " << int(rb[i]);
    }
    return ::testing::AssertionSuccess();
}

// Parameters over the dialog's ranges, with some factors beyond them as a file may hold.
ColorCorrection RandomParams(std::uint32_t seed)
{
    // The fixed seed makes the parameters repeat from run to run, so a seed named in a failure
    // message brings the same case back.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> factor(-0.3, 2.6);
    std::uniform_int_distribution<int> point(-87, 87);
    std::uniform_int_distribution<int> hundredths(-100, 100);
    ColorCorrection params;
    for (auto& row : params.SatFactors)
        for (double& f : row)
            f = factor(rng);
    for (ChannelCurve& c : params.Curves) {
        // White lies between 168 and 342 and black between -87 and 87, so they stay at least 168 -
        // 87 = 81 apart. A random curve therefore never collapses;
        // CollapsedCurveBlackensItsChannelOnly covers that case.
        c.BlackPoint = point(rng);
        c.WhitePoint = 255 + point(rng);
        c.Gamma = hundredths(rng) / 100.0;
        c.Contrast = hundredths(rng) / 100.0;
    }
    return params;
}

// Thread count and kernel limit outlast a call, so a test that changes them holds one of these.
// The count seen at construction comes back on scope exit, also after an early return; the kernel
// limit is not remembered but set to Avx512.
struct KernelGuard {
    int saved = ColorCorrectionThreads();
    ~KernelGuard()
    {
        SetColorCorrectionThreads(saved);
        LimitColorKernels(ColorKernels::Avx512);
    }
};

} // namespace

TEST(ApplyColorCorrection, DefaultsReproduceEveryPixel)
{
    const QImage source = RandomPicture(37, 23, 1);
    QImage dest;
    ApplyColorCorrection(source, dest, Defaults());
    EXPECT_TRUE(SameBytes(dest, source));
}

TEST(ApplyColorCorrection, FactorsOnlyInTheSpareRowChangeNothing)
{
    // Takes the full path, yet the sixth row never carries weight.
    ColorCorrection params = Defaults();
    for (double& f : params.SatFactors[5])
        f = 0.0;
    const QImage source = RandomPicture(64, 64, 2);
    QImage dest;
    ApplyColorCorrection(source, dest, params);
    EXPECT_TRUE(SameBytes(dest, source));
}

TEST(ApplyColorCorrection, GreyStaysGreyUnderAnyFactors)
{
    const QImage source = GreyRamp(256, 3);
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        ColorCorrection params = RandomParams(seed);
        // The random curves differ per channel and would tint a grey, so fresh ones replace them.
        // Only the factors stay random, and a grey has no saturation for them to scale.
        for (ChannelCurve& c : params.Curves)
            c = ChannelCurve {};
        QImage dest;
        ApplyColorCorrection(source, dest, params);
        EXPECT_TRUE(SameBytes(dest, source)) << "seed " << seed;
    }
}

TEST(ApplyColorCorrection, FactorZeroGivesTheGreyLevelThroughTheCurves)
{
    ColorCorrection params = Defaults();
    for (auto& row : params.SatFactors)
        for (double& f : row)
            f = 0.0;
    // Only green gets a bent curve, so red and blue show the bare grey level and green shows that
    // level after its curve.
    params.Curves[1] = ChannelCurve { 0, 255, 0.5, 0.0 };
    QImage source(2, 1, QImage::Format_BGR888);
    uchar* row = source.scanLine(0);
    // The grey level is 0.299 R + 0.587 G + 0.114 B: the first pixel gives 59.8 + 58.7 + 5.7 =
    // 124.2, the pure red one 0.299 * 255 = 76.245.
    const uchar pixels[6] = { 50, 100, 200, /* B G R */ 0, 0, 255 };
    std::memcpy(row, pixels, 6);
    QImage dest;
    ApplyColorCorrection(source, dest, params);
    const uchar* out = dest.constScanLine(0);
    const int brightGreen124 = ClampToByte(EvaluateCurve(params.Curves[1], 124 / 256.0) * 256);
    EXPECT_EQ(out[0], 124); // Y = 124.2
    EXPECT_EQ(out[1], brightGreen124);
    EXPECT_EQ(out[2], 124);
    EXPECT_EQ(out[3], 76); // Y = 76.245
    EXPECT_EQ(out[5], 76);
}

TEST(ApplyColorCorrection, CollapsedCurveBlackensItsChannelOnly)
{
    ColorCorrection params = Defaults();
    params.Curves[2] = ChannelCurve { 200, 180, 0.0, 0.0 }; // blue: WhitePoint - BlackPoint < 1
    const QImage source = RandomPicture(33, 17, 3);
    QImage dest;
    ApplyColorCorrection(source, dest, params);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const uchar* in = source.constScanLine(y) + 3 * x;
            const uchar* out = dest.constScanLine(y) + 3 * x;
            ASSERT_EQ(out[0], 0);
            ASSERT_EQ(out[1], in[1]);
            ASSERT_EQ(out[2], in[2]);
        }
}

TEST(ApplyColorCorrection, OtherFormatsLeaveDestUntouched)
{
    const ColorCorrection params = RandomParams(4);
    const QImage before = RandomPicture(8, 8, 5);
    for (QImage::Format format :
        { QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_Grayscale8,
            QImage::Format_Indexed8, QImage::Format_RGB888, QImage::Format_Mono }) {
        // RGB888 is 24-bit too but has red first, so the depth alone must not let a picture
        // through.
        const QImage source = RandomPicture(8, 8, 6).convertToFormat(format);
        QImage dest = before.copy();
        // Equal bytes alone would not show a buffer that was reallocated and filled again, so the
        // address is compared as well; constBits does not detach.
        const uchar* bits = dest.constBits();
        ApplyColorCorrection(source, dest, params);
        EXPECT_EQ(dest.constBits(), bits) << format;
        EXPECT_TRUE(SameBytes(dest, before)) << format;
    }
}

TEST(ApplyColorCorrection, ReusesDestAndCopesWithSharedPixels)
{
    const ColorCorrection params = RandomParams(7);
    const QImage source = PhotoLike(90, 70, 8);
    QImage expected;
    ApplyColorCorrectionReference(source, expected, params);

    QImage dest(source.size(), QImage::Format_BGR888);
    const uchar* bits = dest.constBits();
    ApplyColorCorrection(source, dest, params);
    EXPECT_EQ(dest.constBits(), bits); // same memory, written in place
    EXPECT_TRUE(SameBytes(dest, expected));

    QImage shared = source; // Dest shares Source's pixels: Source must survive
    ApplyColorCorrection(source, shared, params);
    EXPECT_TRUE(SameBytes(shared, expected));
    // PhotoLike is called again with the same arguments to get the untouched pixels, as source
    // compared with itself would prove nothing.
    EXPECT_TRUE(SameBytes(source, PhotoLike(90, 70, 8)));

    // A deep copy keeps source out of this. With input and output the same object, preparing dest
    // must not lose pixels that are still to be read.
    QImage same = source.copy(); // Dest is Source
    ApplyColorCorrection(same, same, params);
    EXPECT_TRUE(SameBytes(same, expected));
}

TEST(ApplyColorCorrection, EmptySourceGivesEmptyDest)
{
    // Dest starts out filled, so a call that merely left it alone, as for the refused formats,
    // would fail. Qt makes a null image from a zero size, and that image no longer reports BGR888.
    QImage dest = RandomPicture(4, 4, 9);
    ApplyColorCorrection(QImage(0, 0, QImage::Format_BGR888), dest, RandomParams(9));
    EXPECT_TRUE(dest.isNull());
}

// The optimised loops (vector tone curves, memo of repeated colours, bands over threads) must give
// exactly the bytes of the plain per-pixel form, for any content, size and thread count.
TEST(ApplyColorCorrection, OptimisedMatchesReferenceByteForByte)
{
    KernelGuard guard;
    struct Case {
        QImage source;
        const char* what;
    };
    // The narrow widths leave odd pixels over for a loop that works in groups, and the single-row
    // picture has fewer rows than the two or three threads asked for.
    const Case cases[] = {
        { RandomPicture(1400, 1000, 10), "random 1400x1000" }, // above 4 MB: huge pages
        { PhotoLike(1100, 700, 11), "photo 1100x700" },
        { RandomPicture(1, 600, 12), "1 wide" },
        { RandomPicture(3, 5, 13), "3x5" },
        { RandomPicture(5, 1, 14), "5x1" },
        { RandomPicture(43, 1000, 15), "43 wide" },
        { HueWheel(360, 50), "hue wheel" },
    };
    for (std::uint32_t seed = 20; seed < 23; ++seed) {
        ColorCorrection full = RandomParams(seed);
        ColorCorrection curvesOnly = full;
        for (auto& row : curvesOnly.SatFactors)
            for (double& f : row)
                f = 1.0;
        for (const ColorCorrection* params : { &full, &curvesOnly }) {
            for (const Case& c : cases) {
                // The big cases once per seed are enough to cover every branch many times.
                if (seed > 20 && c.source.width() * c.source.height() > 100000)
                    continue;
                QImage expected;
                ApplyColorCorrectionReference(c.source, expected, *params);
                for (int threads : { 1, 2, 3 })
                    for (ColorKernels kernels :
                        { ColorKernels::Avx512, ColorKernels::Avx2, ColorKernels::Portable }) {
                        SetColorCorrectionThreads(threads);
                        LimitColorKernels(kernels);
                        // A fresh image each round, so that right bytes left by the round before
                        // cannot hide a missing write.
                        QImage dest;
                        ApplyColorCorrection(c.source, dest, *params);
                        EXPECT_TRUE(SameBytes(dest, expected))
                            << c.what << ", seed " << seed << ", threads " << threads
                            << (params == &full ? ", full" : ", curves only") << ", kernels "
                            << int(kernels);
                    }
            }
        }
    }
}
