// The printer's profile: the print converted into it last, the same bytes Little CMS gives for
// the same profiles, and every file that is no usable printer profile refused with its reason.
#include "core/colour/colorcorrection.h"
#include "core/colourspace/iccprofiles.h"
#include "core/print/picturesupply.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"

#include <QBuffer>

#include <lcms2.h>
#include <sys/stat.h>

namespace
{

// Builds small ICC profiles in memory with Little CMS, prints a cube of 512 colours through
// PreparePicture with them and compares the bitmap with what Little CMS gives directly. Bytes
// turns a profile handle into file bytes and closes it; those bytes then go to CheckProfile, into
// a PNG's iCCP chunk through Png, or back into a fresh handle through Open. Printed yields the
// program's result and ThroughLittleCms the expected one. A handle passed to Bytes or
// ThroughLittleCms is closed there and must not be used again.
QByteArray Bytes(cmsHPROFILE p)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

// Little CMS copies a block it opens for reading, so a temporary QByteArray may be passed. The
// caller owns the returned handle.
cmsHPROFILE Open(const QByteArray& icc)
{
    return cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
}

// The primaries and the white point are xy chromaticities with Y set to 1. The three channels
// share one gamma curve, which is therefore freed just once; the profile holds its own copies by
// then.
cmsHPROFILE MatrixProfile(
    double rx, double ry, double gx, double gy, double bx, double by, double gamma)
{
    const cmsCIExyY white { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries { { rx, ry, 1 }, { gx, gy, 1 }, { bx, by, 1 } };
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return p;
}

QByteArray AdobeRgbIcc()
{
    // 563.0 keeps the division in floating point: the gamma is 2.19921875, where whole numbers
    // would give 2.
    return Bytes(MatrixProfile(0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 563.0 / 256));
}

// A small printer: primaries well inside sRGB's, as paper and ink reach them.
cmsHPROFILE SmallGamut()
{
    return MatrixProfile(0.56, 0.33, 0.33, 0.52, 0.18, 0.14, 1.8);
}

// Cargo of SampleToDevice only; SampleToLab gets the bare transform as its cargo, so the two
// samplers' pointers are not interchangeable.
struct SamplerData {
    cmsHTRANSFORM transform;
    double chroma; // the Lab chroma is scaled by this before the conversion
};

// Called for each grid node of the table. The encoded Lab is decoded first because a and b are
// stored with an offset, so scaling the raw numbers would move the neutral axis. With chroma 0.7,
// a = 50 and b = -20 become 35 and -14 while L stays. Returning TRUE lets the sampling go on.
cmsInt32Number SampleToDevice(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    const auto* d = static_cast<const SamplerData*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2FloatV2(&lab, in);
    lab.a *= d->chroma;
    lab.b *= d->chroma;
    cmsUInt16Number encoded[3];
    cmsFloat2LabEncodedV2(encoded, &lab);
    cmsDoTransform(d->transform, encoded, out, 1);
    return TRUE;
}

cmsInt32Number SampleToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo)
{
    cmsDoTransform(static_cast<cmsHTRANSFORM>(cargo), in, out, 1);
    return TRUE;
}

// A table printer profile of the small gamut (its PCS Lab in the version 2 encoding): its relative
// tables clip what it cannot reach, its perceptual tables first reduce every colour's chroma to 70
// %, so the two intents differ.
QByteArray TablePrinterIcc()
{
    cmsHPROFILE device = SmallGamut();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Both directions use the version 2 Lab encoding, which 16-bit tables of a version 2 profile
    // are read in; the version 4 encoding would shift every colour.
    cmsHTRANSFORM toDevice = cmsCreateTransform(
        lab, TYPE_LabV2_16, device, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM toLab = cmsCreateTransform(
        device, TYPE_RGB_16, lab, TYPE_LabV2_16, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 2.1); // tables of 16-bit entries (lut16)
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigRgbData);
    cmsSetPCS(p, cmsSigLabData);
    // Samples one table of 17 nodes per axis, 4913 in all. The pipeline owns the stage once it is
    // inserted, and the caller frees the pipeline. The sampler data may live on the stack because
    // it is used only during the sampling call. Chroma has no effect when toPcs is true.
    const auto table = [&](bool toPcs, double chroma) {
        cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 3, 3);
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, nullptr);
        SamplerData data { toDevice, chroma };
        if (toPcs)
            cmsStageSampleCLut16bit(clut, SampleToLab, toLab, 0);
        else
            cmsStageSampleCLut16bit(clut, SampleToDevice, &data, 0);
        cmsPipelineInsertStage(pipe, cmsAT_END, clut);
        return pipe;
    };
    // The tags ending in 0 serve the perceptual intent and those ending in 1 the relative one.
    // Only the perceptual table towards the device shrinks chroma, so that is where the intents
    // part.
    const struct {
        cmsTagSignature tag;
        bool toPcs;
        double chroma;
    } tags[] = { { cmsSigAToB0Tag, true, 1 }, { cmsSigAToB1Tag, true, 1 },
        { cmsSigBToA0Tag, false, 0.7 }, { cmsSigBToA1Tag, false, 1 } };
    for (const auto& t : tags) {
        cmsPipeline* pipe = table(t.toPcs, t.chroma);
        cmsWriteTag(p, t.tag, pipe);
        cmsPipelineFree(pipe);
    }
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Test paper");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
    cmsMLUfree(description);
    // The transforms must outlive the loop above, since the table lambda samples through them.
    cmsDeleteTransform(toDevice);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(device);
    cmsCloseProfile(lab);
    return Bytes(p);
}

// A well-formed profile with a single channel, so its colour space is the reason for refusing it,
// not damage.
QByteArray GreyIcc()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    QByteArray icc = Bytes(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return icc;
}

// Every colour of a coarse cube, saturated ones included.
QImage ColourCube()
{
    // 64 by 8 pixels hold the 8 x 8 x 8 combinations: the low three bits of i choose red, the next
    // three green, the top three blue. Level 3 becomes 3 * 255 / 7 = 109, and i = 7 is pure red at
    // pixel (7, 0).
    QImage image(64, 8, QImage::Format_RGB888);
    for (int i = 0; i < 512; ++i)
        image.setPixelColor(i % 64, i / 64,
            QColor((i & 7) * 255 / 7, ((i >> 3) & 7) * 255 / 7, (i >> 6) * 255 / 7));
    return image;
}

QByteArray Png(const QImage& image, const QByteArray& icc = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    if (icc.isEmpty())
        return bytes;
    // The explicit length 9 keeps both zero bytes: seven letters, the name's terminator and
    // compression method 0. qCompress puts a four-byte length before the zlib stream, which PNG
    // does not want, hence mid(4).
    const QByteArray chunk = PngChunk("iCCP", QByteArray("profile\0\0", 9) + qCompress(icc).mid(4));
    // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk. The profile has to follow IHDR
    // and precede the image data.
    return bytes.left(33) + chunk + bytes.mid(33);
}

// Image converted by Little CMS itself through the chain of profiles (consumed).
QImage ThroughLittleCms(QImage image,
    std::initializer_list<std::pair<cmsHPROFILE, cmsHPROFILE>> steps,
    std::initializer_list<std::pair<int, bool>> intents)
{
    // Intents run in step with the profile pairs, so there must be at least as many of them. The
    // bool of each switches black point compensation on.
    auto intent = intents.begin();
    for (const auto& [from, to] : steps) {
        cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, intent->first,
            intent->second ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
        // Rows are converted in place in the 8-bit RGB image, so a chain rounds to 8 bits between
        // its steps. The image was passed by value, and scanLine detaches it from the caller's.
        for (int y = 0; y < image.height(); ++y)
            cmsDoTransform(t, image.scanLine(y), image.scanLine(y), cmsUInt32Number(image.width()));
        cmsDeleteTransform(t);
        // Both handles are closed after their step, so one handle may not appear twice in a chain;
        // the cases below open a new one for each place.
        cmsCloseProfile(from);
        cmsCloseProfile(to);
        ++intent;
    }
    return image;
}

class PrinterProfilesTest : public TempDirTest
{
protected:
    // The bitmap the print hands the device for File, at its own size.
    QImage Printed(const QString& file, bool correct, const PrinterColour& printer)
    {
        const PrintPicture pic(file, false, { 0, 0, 10, 10 });
        PrintSettings s;
        s.ColorCorrect = correct;
        s.Printer = printer;
        // Asking for the cube's own size allows a comparison pixel by pixel. The conversion to
        // RGB888 matters because QImage counts images of different formats as unequal.
        return PreparePicture(pic, ColourCube().size(), s, NeutralColorCorrection(), {})
            .bitmap.convertToFormat(QImage::Format_RGB888);
    }
};

} // namespace

TEST_F(PrinterProfilesTest, ThePrintIsLittleCmsOwnConversionByteForByte)
{
    const QByteArray printerIcc = TablePrinterIcc();
    const QByteArray adobeIcc = AdobeRgbIcc();
    const QImage cube = ColourCube();
    const QString srgbFile = WriteFile("srgb.png", Png(cube));
    const QString adobeFile = WriteFile("adobe.png", Png(cube, adobeIcc));
    // The same checked profile serves all the cases, so the test stops here with the reason if it
    // is refused.
    const ProfileCheck printer = CheckProfile(printerIcc, ProfileUse::Printer);
    ASSERT_FALSE(printer.profile.IsNull()) << printer.reason.toStdString();
    // Little CMS's sRGB as it is stored in a file, as the program holds every profile.
    const auto srgb = [] { return Open(Bytes(cmsCreate_sRGBProfile())); };
    const int rel = INTENT_RELATIVE_COLORIMETRIC, per = INTENT_PERCEPTUAL;
    const struct {
        const char* name;
        QString file;
        bool correct;
        ColourIntent intent;
        bool bpc;
        QImage expected;
    } cases[] = {
        // Without the correction: one conversion from the picture's own profile.
        { "sRGB, perceptual", srgbFile, false, ColourIntent::Perceptual, true,
            ThroughLittleCms(cube, { { srgb(), Open(printerIcc) } }, { { per, true } }) },
        { "Adobe RGB, perceptual", adobeFile, false, ColourIntent::Perceptual, true,
            ThroughLittleCms(cube, { { Open(adobeIcc), Open(printerIcc) } }, { { per, true } }) },
        { "Adobe RGB, relative without BPC", adobeFile, false, ColourIntent::RelativeColorimetric,
            false,
            ThroughLittleCms(cube, { { Open(adobeIcc), Open(printerIcc) } }, { { rel, false } }) },
        // With the correction: to sRGB, corrected (here neutral), then to the printer.
        { "Adobe RGB corrected, relative", adobeFile, true, ColourIntent::RelativeColorimetric,
            true,
            ThroughLittleCms(cube, { { Open(adobeIcc), srgb() }, { srgb(), Open(printerIcc) } },
                { { rel, true }, { rel, true } }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Printed(c.file, c.correct, { printer.profile, c.intent, c.bpc }), c.expected);
    }
}

TEST_F(PrinterProfilesTest, IntentsDifferWhereThePrinterReachesLess)
{
    const ProfileCheck printer = CheckProfile(TablePrinterIcc(), ProfileUse::Printer);
    ASSERT_FALSE(printer.profile.IsNull());
    const QString file = WriteFile("cube.png", Png(ColourCube()));
    // Pixel (7, 0) of the cube is pure red (255, 0, 0). The perceptual table cuts its chroma to 70
    // % before the conversion, the relative one passes it on in full, and so they end at different
    // device values.
    const QImage perceptual = Printed(file, false, { printer.profile, ColourIntent::Perceptual });
    const QImage relative
        = Printed(file, false, { printer.profile, ColourIntent::RelativeColorimetric });
    // Saturated red lies beyond the small gamut: the two intents place it differently.
    EXPECT_NE(perceptual.pixelColor(7, 0), relative.pixelColor(7, 0));
    // And a printer profile changes the print at all.
    EXPECT_NE(relative, ColourCube());
}

// The PNG carries no iCCP chunk and the printer colour is left at its defaults, so every pixel
// must come back unchanged.
TEST_F(PrinterProfilesTest, WithoutAPrinterProfileAnSrgbPictureIsPrintedAsStored)
{
    const QImage cube = ColourCube();
    EXPECT_EQ(Printed(WriteFile("cube.png", Png(cube)), false, {}), cube);
}

TEST_F(PrinterProfilesTest, FilesThatAreNoUsablePrinterProfileAreRefusedWithTheirReason)
{
    // Opening a pipe for reading normally blocks until something writes to it, so a reader that
    // opened before looking at the file type would hang here.
    const QString fifo = dir.filePath("pipe.icc");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir(dir.path()).mkdir("folder.icc");
    const QString big = WriteFile("big.icc", QByteArray());
    // 5 << 20 is 5 MiB, above the 4 MB limit; the size alone is the expected reason, whatever the
    // content.
    QFile(big).resize(5 << 20);
    const QByteArray icc = TablePrinterIcc();
    QByteArray cmyk = icc;
    // Bytes 16 to 19 of an ICC header name the data colour space. The replacement is as long as
    // the "RGB " it overwrites, so offsets and the stored size stay right.
    cmyk.replace(16, 4, "CMYK");
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        { "missing", dir.filePath("fehlt.icc"), "gibt es nicht" },
        { "folder", dir.filePath("folder.icc"), "Ordner" },
        { "named pipe", fifo, "keine gewöhnliche Datei" },
        { "too large", big, "größer als 4 MB" },
        { "text", WriteFile("text.icc", "kein Profil\n"), "kein ICC-Farbprofil" },
        { "cut off", WriteFile("cut.icc", icc.left(icc.size() / 3)), "beschädigt" },
        { "CMYK", WriteFile("cmyk.icc", cmyk), "CMYK" },
        { "grey", WriteFile("grey.icc", GreyIcc()), "Graustufen" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reason has to name the file as well as the cause. The expected texts contain
        // umlauts, hence fromUtf8.
        const ProfileCheck check = ReadPrinterProfile(c.path);
        EXPECT_TRUE(check.profile.IsNull());
        EXPECT_TRUE(check.reason.contains(QFileInfo(c.path).fileName()))
            << check.reason.toStdString();
        EXPECT_TRUE(check.reason.contains(QString::fromUtf8(c.reason)))
            << check.reason.toStdString();
    }
    // The unaltered bytes are accepted, which shows that the cut and CMYK copies fail because of
    // their changes.
    EXPECT_FALSE(ReadPrinterProfile(WriteFile("good.icc", icc)).profile.IsNull());
}
