// The pictures' own colour spaces: every way a file declares its colours reaches the same sRGB
// pixels, a profile that cannot be used costs nothing but its conversion, and an sRGB picture
// stays exactly as it is stored.
#include "core/catalogue/catalogue.h"
#include "core/colourspace/iccprofiles.h"
#include "core/pictures/pictureloading.h"
#include "core/pictures/picturereaders.h"
#include "support/formatfiles.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>

#include <lcms2.h>

namespace
{

// The colours of the test pictures, all inside sRGB: saturated primaries, skin, greys, darks.
const QColor kColours[] = { { 200, 40, 40 }, { 40, 160, 60 }, { 30, 60, 200 }, { 224, 172, 140 },
    { 128, 128, 128 }, { 250, 240, 20 }, { 20, 20, 20 }, { 90, 200, 210 } };
constexpr int kBlock = 16; // one colour per 16 x 16 block: a JPEG keeps it flat

// A profile of the given primaries (D65) and curve (consumed), described as Name.
cmsHPROFILE MakeProfile(double rx, double ry, double gx, double gy, double bx, double by,
    cmsToneCurve* curve, const wchar_t* name = L"RGB")
{
    const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries { { rx, ry, 1 }, { gx, gy, 1 }, { bx, by, 1 } };
    // One curve serves the three channels, so the profiles made here differ in primaries and curve
    // but keep greys neutral.
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    // The profile holds its own copies of the curve, so it can be freed here. Callers must hand
    // over a curve nobody else uses; the shared one from Gamma22 must not be passed in.
    cmsFreeToneCurve(curve);
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetWide(description, "en", "US", name);
    // Replaces the description that Little CMS gives a new RGB profile. The reader's tests expect
    // this very text as the name of the colour space.
    cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    return p;
}

// The sRGB curve as Little CMS's parametric type 4, in the order exponent, a, b, c, d: (a x + b)
// to the power 2.4 from d upwards, c x below. At the joint 0.04045 both give about 0.0031. The
// caller owns the curve.
cmsToneCurve* SrgbCurve()
{
    const cmsFloat64Number p[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

// Built once and kept until the program ends, so callers must not free it. That suits the grey
// profile, which is made without MakeProfile.
cmsToneCurve* Gamma22()
{
    static cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    return curve;
}

// The exponent is 563/256 = 2.19921875, not exactly 2.2. Each call makes a new profile, which the
// caller must close or hand to Bytes or Encoded.
cmsHPROFILE AdobeRgb()
{
    return MakeProfile(0.64, 0.33, 0.21, 0.71, 0.15, 0.06, cmsBuildGamma(nullptr, 563.0 / 256),
        L"Adobe RGB (1998)");
}

// Wider primaries than sRGB with the same tone curve, so a reader that ignored the primaries would
// get the greys right and the saturated colours wrong.
cmsHPROFILE DisplayP3()
{
    return MakeProfile(0.680, 0.320, 0.265, 0.690, 0.150, 0.060, SrgbCurve(), L"Display P3");
}

// The first call only asks for the size, the second fills the buffer. The profile is closed here,
// which is why the tests create it anew when they need both its bytes and a picture encoded in it.
QByteArray Bytes(cmsHPROFILE p)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// The sRGB colours converted into the space of Profile (consumed), as a file in it stores them.
QImage Encoded(cmsHPROFILE profile)
{
    // Eight colours side by side, one block each: 128 x 16 pixels.
    QImage image(kBlock * int(std::size(kColours)), kBlock, QImage::Format_RGB888);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // A null profile means no transform, and the picture keeps the sRGB colours as they are. That
    // version is the reference the decoded pictures are measured against.
    cmsHTRANSFORM t = profile
        ? cmsCreateTransform(srgb, TYPE_RGB_8, profile, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0)
        : nullptr;
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        uchar in[3]
            = { uchar(kColours[i].red()), uchar(kColours[i].green()), uchar(kColours[i].blue()) };
        // Starts as a copy of the input, so without a transform the colour passes through
        // unchanged.
        uchar out[3] = { in[0], in[1], in[2] };
        if (t)
            cmsDoTransform(t, in, out, 1);
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x)
                image.setPixelColor(i * kBlock + x, y, QColor(out[0], out[1], out[2]));
    }
    if (t)
        cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    if (profile)
        cmsCloseProfile(profile);
    return image;
}

// Quality 100 keeps the compression loss small enough for the narrow tolerances of the tests.
QByteArray Jpeg(const QImage& image)
{
    return JpegBytes(image, 100);
}

// Image written by Qt's writer of Format with Icc as its colour space: TIFF's ICC tag, WebP's
// ICCP chunk.
QByteArray WithQtProfile(QImage image, const QByteArray& icc, const char* format)
{
    // This only labels the pixels and converts nothing; they must already be in the profile's
    // space, as Encoded delivers them.
    image.setColorSpace(QColorSpace::fromIccProfile(icc));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (QByteArray(format) == "webp")
        writer.setQuality(100); // lossless
    writer.write(image);
    return bytes;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Jpeg with Icc in APP2 "ICC_PROFILE" markers right after SOI, split into Parts markers.
QByteArray WithIcc(const QByteArray& jpeg, const QByteArray& icc, int parts = 1)
{
    QByteArray markers;
    // Rounded up, so the parts cover the whole profile and the last may be shorter: 1000 bytes in
    // 3 parts give 334, 334 and 332.
    const qsizetype step = (icc.size() + parts - 1) / parts;
    for (int i = 0; i < parts; ++i) {
        const QByteArray part = icc.mid(i * step, step);
        // A marker's length counts its own 2 bytes, the 12 of the identifier and the 2 of part
        // number and count, but not the marker code. It has to fit 16 bits, so a part may hold at
        // most 65519 bytes; the 5 MB profile is split into 90 parts for that reason.
        const int length = 2 + 12 + 2 + int(part.size());
        markers += QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xff)
            + QByteArray("ICC_PROFILE\0", 12) + char(i + 1) + char(parts) + part;
    }
    // The first two bytes are SOI, which must stay in front; the rest of the JPEG follows
    // untouched, so its pixels decode as before.
    return jpeg.left(2) + markers + jpeg.mid(2);
}

// Jpeg with an EXIF block that marks Adobe RGB: ColorSpace uncalibrated, InteropIndex "R03".
QByteArray WithExifAdobeRgb(const QByteArray& jpeg)
{
    // The TIFF header: "II" for little-endian numbers, then the offset 8 of the first directory.
    // Offsets count from the start of this block, not of the JPEG.
    QByteArray t("II*\0\x08\0\0\0", 8);
    // A directory takes 2 bytes for the count, 12 per entry and 4 for the next offset. One entry
    // from 8 ends at 26 and two from there end at 56, which are the offsets written below. Adding
    // an entry shifts those that follow.
    const auto u16 = [&](int v) { t += char(v & 0xff), t += char(v >> 8); };
    const auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            t += char((v >> (8 * i)) & 0xff);
    };
    // IFD0 at 8: one entry, the EXIF pointer, to 26.
    u16(1), u16(0x8769), u16(4), u32(1), u32(26), u32(0);
    // EXIF IFD at 26: ColorSpace 0xFFFF, the interoperability pointer to 56.
    u16(2), u16(0xA001), u16(3), u32(1), u32(0xFFFF), u16(0xA005), u16(4), u32(1), u32(56), u32(0);
    // Interoperability IFD at 56: InteropIndex "R03".
    u16(1), u16(0x0001), u16(2), u32(4), t += QByteArray("R03\0", 4), u32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + t;
    // The 74 bytes of directories and the 6 of "Exif" make 80, and the length field counts itself:
    // 82.
    const int length = int(payload.size()) + 2;
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xff)
        + payload + jpeg.mid(2);
}

// Png with Chunks inserted after IHDR.
QByteArray WithPngChunks(const QByteArray& png, const QByteArray& chunks)
{
    // 33 is the signature's 8 bytes plus the 25 of IHDR (length 4, type 4, data 13, checksum 4).
    // Colour chunks have to come before the image data.
    return png.left(33) + chunks + png.mid(33);
}

// PNG and ICC store numbers with the highest byte first, so this serves both the chunks and the
// altered tag table of a profile.
QByteArray BigEndian32(quint32 v)
{
    return QByteArray(1, char(v >> 24)) + char((v >> 16) & 0xff) + char((v >> 8) & 0xff)
        + char(v & 0xff);
}

// White point first, then red, green and blue, as whole numbers of 1/100000: 0.3127 becomes 31270.
// Rounding matters, since a product just below the whole number would otherwise lose one.
QByteArray Chrm(double rx, double ry, double gx, double gy, double bx, double by)
{
    QByteArray d;
    for (double v : { 0.3127, 0.3290, rx, ry, gx, gy, bx, by })
        d += BigEndian32(quint32(std::lround(v * 100000)));
    return PngChunk("cHRM", d);
}

// The 9 bytes are the profile's name, its terminating zero and compression method 0. qCompress
// puts a 4-byte length before the zlib stream; PNG does not expect it, so it is cut off.
QByteArray Iccp(const QByteArray& icc)
{
    return PngChunk("iCCP", QByteArray("profile\0\0", 9) + qCompress(icc).mid(4));
}

// Compares the middle pixel of each block, away from the edges where JPEG mixes neighbouring
// colours, and returns the largest difference in a single channel. Both pictures must have the
// layout of Encoded.
int LargestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        const QColor p = a.pixelColor(i * kBlock + kBlock / 2, kBlock / 2);
        const QColor q = b.pixelColor(i * kBlock + kBlock / 2, kBlock / 2);
        worst = std::max({ worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
            std::abs(p.blue() - q.blue()) });
    }
    return worst;
}

class PictureProfilesTest : public TempDirTest
{
};

} // namespace

TEST_F(PictureProfilesTest, EveryWayOfDeclaringColoursGivesTheSameSrgbPixels)
{
    const QImage srgb = Encoded(nullptr);
    // Bytes and Encoded both close the profile they get, hence two calls of AdobeRgb.
    const QByteArray adobeIcc = Bytes(AdobeRgb());
    const QImage adobe = Encoded(AdobeRgb());
    const QImage p3 = Encoded(DisplayP3());
    // The Adobe RGB values again, stored with gamma 1/2.2 as PNG writes it.
    cmsHPROFILE gamma22
        = MakeProfile(0.64, 0.33, 0.21, 0.71, 0.15, 0.06, cmsBuildGamma(nullptr, 1 / 0.45455));
    // Uses up gamma22. Its exponent 1/0.45455 is about 2.19998 and matches the 45455 in the gAMA
    // chunk, so these pixels belong to that chunk rather than to the ICC profile's curve.
    const QImage adobe22 = Encoded(gamma22);
    QByteArray gama = PngChunk("gAMA", BigEndian32(45455));
    const struct {
        const char* name;
        QByteArray file;
        QString colourSpace;
    } cases[] = {
        { "sRGB.png", Png(srgb), "sRGB" },
        { "sRGB.jpg", Jpeg(srgb), "sRGB" },
        { "adobe-icc.jpg", WithIcc(Jpeg(adobe), adobeIcc), "Adobe RGB (1998)" },
        { "adobe-icc-split.jpg", WithIcc(Jpeg(adobe), adobeIcc, 3), "Adobe RGB (1998)" },
        { "adobe-icc.png", WithPngChunks(Png(adobe), Iccp(adobeIcc)), "Adobe RGB (1998)" },
        { "p3-icc.jpg", WithIcc(Jpeg(p3), Bytes(DisplayP3())), "Display P3" },
        { "adobe-icc.tif", WithQtProfile(adobe, adobeIcc, "tiff"), "Adobe RGB (1998)" },
        { "adobe-icc.webp", WithQtProfile(adobe, adobeIcc, "webp"), "Adobe RGB (1998)" },
        { "adobe-exif.jpg", WithExifAdobeRgb(Jpeg(adobe)), "Adobe RGB (1998)" },
        { "adobe-chrm.png",
            WithPngChunks(Png(adobe22), Chrm(0.64, 0.33, 0.21, 0.71, 0.15, 0.06) + gama),
            "PNG-Primärfarben, Gamma 2.20" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture picture = ReadPicture(WriteFile(c.name, c.file));
        // Two levels leave room for 8-bit rounding in both conversions and for JPEG loss. An
        // ignored profile would miss by far more in the saturated blocks.
        EXPECT_LE(LargestDifference(picture.image, srgb), 2);
        EXPECT_EQ(picture.colourSpace, c.colourSpace);
        // An empty note means that the declared colours were actually used.
        EXPECT_TRUE(picture.colourNote.isEmpty()) << picture.colourNote.toStdString();
    }
}

TEST_F(PictureProfilesTest, HeifPicturesInDisplayP3GiveTheirSrgbPixels)
{
    // Phones write Display P3 as an ICC profile.
    const QImage srgb = Encoded(nullptr);
    const QImage p3 = Encoded(DisplayP3());
    // Also the probe for an encoder: without one the result is empty and the test is skipped, not
    // failed.
    const QByteArray plain = HeifBytesWithColours(srgb, {});
    if (plain.isEmpty())
        GTEST_SKIP() << "no HEVC encoder";
    const struct {
        const char* name;
        QByteArray file;
        QString colourSpace;
    } cases[] = {
        { "plain.heic", plain, "sRGB" },
        { "p3-icc.heic", HeifBytesWithColours(p3, Bytes(DisplayP3())), "Display P3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture picture = ReadPicture(WriteFile(c.name, c.file));
        EXPECT_LE(LargestDifference(picture.image, srgb), 2);
        EXPECT_EQ(picture.colourSpace, c.colourSpace);
        EXPECT_TRUE(picture.colourNote.isEmpty()) << picture.colourNote.toStdString();
    }
}

TEST_F(PictureProfilesTest, AFileWithoutItsOwnProfileIsNotAdobeRgbByExifAlone)
{
    // An ICC profile says more than EXIF: the sRGB profile wins over the R03 mark.
    const QImage srgb = Encoded(nullptr);
    // The pixels are plain sRGB, so following the EXIF mark would convert them needlessly and move
    // the saturated colours. WithIcc inserts after SOI, which puts the profile ahead of the EXIF
    // block.
    const QByteArray both = WithIcc(WithExifAdobeRgb(Jpeg(srgb)), Bytes(cmsCreate_sRGBProfile()));
    const DecodedPicture picture = ReadPicture(WriteFile("both.jpg", both));
    EXPECT_EQ(picture.colourSpace, QStringLiteral("sRGB"));
    EXPECT_LE(LargestDifference(picture.image, srgb), 2);
}

TEST_F(PictureProfilesTest, AnSrgbPictureIsNotConvertedAtAll)
{
    const QImage srgb = Encoded(nullptr);
    const QByteArray plain = Jpeg(srgb);
    // The reference is the decoded JPEG, not the picture it was made from, so compression loss is
    // already in it. The PNG cases store these decoded pixels without loss, and the comparison
    // below can demand equality.
    const QImage stored = ReadPicture(WriteFile("plain.jpg", plain)).image;
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        { "icc.jpg", WithIcc(plain, Bytes(cmsCreate_sRGBProfile())) },
        // sRGB primaries with gamma 1/2.2, and the sRGB chunk: what PNG writers mean as sRGB.
        { "gama.png",
            WithPngChunks(Png(stored),
                Chrm(0.64, 0.33, 0.30, 0.60, 0.15, 0.06) + PngChunk("gAMA", BigEndian32(45455))) },
        { "srgb.png", WithPngChunks(Png(stored), PngChunk("sRGB", QByteArray(1, '\0'))) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture picture = ReadPicture(WriteFile(c.name, c.file));
        EXPECT_EQ(picture.image, stored);
        EXPECT_EQ(picture.colourSpace, QStringLiteral("sRGB"));
    }
}

TEST_F(PictureProfilesTest, AProfileThatCannotBeUsedLeavesThePictureAsSrgbWithANote)
{
    const QImage adobe = Encoded(AdobeRgb());
    const QByteArray plain = Jpeg(adobe);
    const QImage stored = ReadPicture(WriteFile("plain.jpg", plain)).image;
    const QByteArray icc = Bytes(AdobeRgb());
    QByteArray wrongOffsets = icc; // every tag far beyond the end
    // The tag count is a big-endian number at bytes 128 to 131, and its lowest byte is enough for
    // these few tags.
    const int tags = int(uchar(icc[131]));
    // The tag table starts at 132 with 12 bytes per entry: signature, offset, size. Adding 4
    // reaches the offset, and signature and size stay valid.
    for (int i = 0; i < tags; ++i)
        wrongOffsets.replace(132 + 12 * i + 4, 4, BigEndian32(0x7ffffff0));
    // Only the header claims CMYK: bytes 12 to 15 name the profile class and 16 to 19 the colour
    // space. That is enough to test a profile that does not fit an RGB picture.
    QByteArray cmyk = Bytes(cmsCreateLab4Profile(nullptr));
    cmyk.replace(12, 4, "prtr"); // an output profile
    cmyk.replace(16, 4, "CMYK");
    QByteArray abstractClass = icc;
    abstractClass.replace(12, 4, "abst");
    QByteArray garbage(3000, 'x');
    // Each case pairs a faulty profile with a word its note must contain. In "part-missing.jpg"
    // the first of three markers is removed: 18 bytes of marker code, length, identifier and
    // numbering, plus a third of the profile rounded up. Parts 2 and 3 remain.
    const struct {
        const char* name;
        QByteArray file;
        const char* reason;
    } cases[] = {
        { "short.jpg", WithIcc(plain, icc.left(100)), "unvollständig" },
        { "cut.jpg", WithIcc(plain, icc.left(icc.size() / 2)), "beschädigt" },
        { "offsets.jpg", WithIcc(plain, wrongOffsets), "beschädigt" },
        { "garbage.jpg", WithIcc(plain, garbage), "beschädigt" },
        { "grey.jpg", WithIcc(plain, Bytes(cmsCreateGrayProfile(cmsD50_xyY(), Gamma22()))),
            "passt nicht" },
        { "cmyk.jpg", WithIcc(plain, cmyk), "passt nicht" },
        { "abstract.jpg", WithIcc(plain, abstractClass), "keine Bildfarben" },
        { "part-missing.jpg", WithIcc(plain, icc, 3).remove(2, 18 + (icc.size() + 2) / 3),
            "unvollständig" },
        { "huge.jpg", WithIcc(plain, icc + QByteArray(5 << 20, '\0'), 90), "größer als 4 MB" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(c.name, c.file);
        const DecodedPicture picture = ReadPicture(path);
        // The compressed data is the same as in plain.jpg, so equality shows that the faulty
        // profile changed no pixel.
        EXPECT_EQ(picture.image, stored);
        EXPECT_TRUE(picture.warning.isEmpty()); // the picture itself is sound: it prints
        EXPECT_TRUE(picture.colourNote.contains(QString::fromUtf8(c.name)))
            << picture.colourNote.toStdString();
        EXPECT_TRUE(picture.colourNote.contains(QStringLiteral("nicht beachtet")));
        EXPECT_TRUE(picture.colourNote.contains(QString::fromUtf8(c.reason)))
            << picture.colourNote.toStdString();
    }
}

TEST_F(PictureProfilesTest, TheLoadMessageNamesAPictureWhoseProfileWasIgnored)
{
    // 500 bytes that are no profile, in a picture that is otherwise fine.
    const QString path
        = WriteFile("kaputt.jpg", WithIcc(Jpeg(Encoded(nullptr)), QByteArray(500, 'x')));
    Catalogue catalogue(false);
    const AddCandidates candidates = catalogue.Candidates({ path });
    const CatalogueLoadResult result = catalogue.Load(candidates.Files);
    // An assertion that ends the test, because At(0) below needs an entry. It also shows that the
    // picture is added in spite of its profile.
    ASSERT_EQ(result.Added, 1);
    EXPECT_EQ(catalogue.At(0).ColourSpace, QStringLiteral("sRGB (Profil nicht beachtet)"));
    const QString message = LoadingMessage(candidates, result);
    EXPECT_TRUE(message.contains(QStringLiteral("kaputt.jpg"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("nicht beachtet"))) << message.toStdString();
}

TEST_F(PictureProfilesTest, APictureReadAsStoredKeepsItsOwnValuesAndProfile)
{
    const QImage adobe = Encoded(AdobeRgb());
    const QString path = WriteFile("adobe.jpg", WithIcc(Jpeg(adobe), Bytes(AdobeRgb())));
    // AsStored leaves out the conversion and hands the profile on with the pixels, for a caller
    // that does its own colour handling.
    const DecodedPicture stored = ReadPicture(path, QSize(), ColourHandling::AsStored);
    EXPECT_FALSE(stored.inSrgb);
    EXPECT_EQ(stored.colourProfile.Name(), QStringLiteral("Adobe RGB (1998)"));
    // Compared with the encoded values, not the sRGB ones. With no conversion in between, one
    // level for the JPEG is enough.
    EXPECT_LE(LargestDifference(stored.image, adobe), 1);
}

TEST_F(PictureProfilesTest, TheCatalogueThumbnailIsInSrgbAsWell)
{
    // The thumbnail is made small first and converted then: it shows the colours of the
    // picture's sRGB version.
    const QImage srgb = Encoded(nullptr);
    const CatalogueEntry plain = LoadCatalogueEntry(WriteFile("srgb.png", Png(srgb)));
    const CatalogueEntry adobe = LoadCatalogueEntry(
        WriteFile("adobe.jpg", WithIcc(Jpeg(Encoded(AdobeRgb())), Bytes(AdobeRgb()))));
    EXPECT_EQ(adobe.colourSpace, QStringLiteral("Adobe RGB (1998)"));
    int worst = 0;
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        // The middle of block i when the strip of eight fills the thumbnail's width: 1/16, 3/16
        // and so on up to 15/16 of it. Sampling there avoids the colours that scaling mixes at the
        // block edges.
        const int x = (2 * i + 1) * kThumbSize / int(2 * std::size(kColours));
        const QColor p = plain.thumb.pixelColor(x, kThumbSize / 2);
        const QColor q = adobe.thumb.pixelColor(x, kThumbSize / 2);
        worst = std::max({ worst, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
            std::abs(p.blue() - q.blue()) });
    }
    EXPECT_LE(worst, 2);
}
