#pragma once
// Colour profiles (ICC, through Little CMS 2) and the conversions between them. sRGB is the
// program's working space: thumbnails, the preview, the colour test window and the colour
// correction see every picture in sRGB. A picture's own profile is checked before it is used,
// so that a damaged profile, one of the wrong colour model or of a class that does not describe
// pictures costs the picture nothing but its conversion. Conversions are 8 bits per channel on
// 24-bit bitmaps (QImage::Format_BGR888), built once per pair of profiles, rendering intent and
// black-point compensation, and shared by every thread.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

// Profiles larger than this are ignored: real ones take a few kilobytes, large printer profiles
// a megabyte or two.
constexpr qint64 kMaxProfileBytes = qint64(4) << 20;

// The colour model of a picture's pixels as its file stores them.
enum class ColourModel { Rgb, Gray, Cmyk };

enum class ColourIntent { Perceptual, RelativeColorimetric };

// What a profile is to describe: a picture's pixels (input, display and colour-space profiles)
// or the printer's (an RGB output, display or colour-space profile).
enum class ProfileUse { Picture, Printer };

class ColourProfile
{
public:
    ColourProfile() = default; // none: the pixels are sRGB
    bool IsNull() const { return !m_data; }
    // The profile's bytes as ICC; empty for none.
    QByteArray Icc() const;
    // Tells profiles apart for the conversions' cache: a hash of the bytes.
    QByteArray Key() const;
    // The profile's own description ("Adobe RGB (1998)"), else "ICC-Profil".
    QString Name() const;
    ColourModel Model() const;
    // True for none and for a profile that describes sRGB (the same primaries and curve): such
    // pictures are not converted at all.
    bool IsSrgb() const;
    // True when the profile has a perceptual table of its own (not merely primaries and curves).
    bool HasPerceptualTable() const;

    struct Data;
    explicit ColourProfile(std::shared_ptr<const Data> data)
        : m_data(std::move(data))
    {
    }

private:
    std::shared_ptr<const Data> m_data;
};

struct ProfileCheck {
    ColourProfile profile; // null when refused
    QString reason; // German, when refused: why the profile is not used
};

// Checks the ICC profile Icc for Use; for a picture Model is the model of its pixels. A profile
// above kMaxProfileBytes, damaged (it cannot be opened or no conversion can be built from it),
// of another colour model or of a class that does not fit is refused with a reason.
ProfileCheck CheckProfile(
    const QByteArray& icc, ProfileUse use, ColourModel model = ColourModel::Rgb);

ColourProfile SrgbProfile();
ColourProfile AdobeRgbProfile(); // Adobe RGB (1998): its primaries, D65, gamma 563/256
ColourProfile DisplayP3Profile(); // the P3 primaries with D65 and the sRGB curve

// The chromaticities of white and the three primaries (CIE xy).
struct Chromaticities {
    double whiteX, whiteY, redX, redY, greenX, greenY, blueX, blueY;
};
inline constexpr Chromaticities kSrgbChromaticities { 0.3127, 0.3290, 0.64, 0.33, 0.30, 0.60, 0.15,
    0.06 };

// How the stored values relate to light.
struct Transfer {
    enum class Kind { Srgb, Bt709, Gamma } kind = Kind::Srgb;
    double gamma = 1.0; // Gamma: light = value ^ gamma
};

// A profile built from primaries and a transfer (PNG cHRM and gAMA, HEIF colour information).
// Name is shown as the picture's colour space.
ColourProfile ProfileFromPrimaries(
    const Chromaticities& primaries, Transfer transfer, const QString& name);

// True when the primaries are those of sRGB within what files round them to.
bool IsSrgbChromaticities(const Chromaticities& c);

// A conversion between two profiles, built once and used by any number of threads.
class ColourTransform
{
public:
    ~ColourTransform();
    ColourTransform(const ColourTransform&) = delete;
    ColourTransform& operator=(const ColourTransform&) = delete;

    // Converts the 24-bit bitmap Image (Format_BGR888) in place, in bands of rows on the cores
    // when it is large.
    void Apply(QImage& image) const;
    // Converts Count pixels of one row (B, G, R bytes) from In to Out (may be the same).
    void ApplyRow(const uchar* in, uchar* out, int count) const;

    struct Handle;
    explicit ColourTransform(std::unique_ptr<Handle> handle, bool grayInput);

private:
    std::unique_ptr<Handle> m_handle;
    bool m_grayInput;
};

// The conversion From -> To (null profiles are sRGB); null when it cannot be built. Cached by
// the profiles' keys, the intent and BlackPoint.
std::shared_ptr<const ColourTransform> TransformBetween(const ColourProfile& from,
    const ColourProfile& to, ColourIntent intent, bool blackPointCompensation);

// Converts the 24-bit bitmap Image from the picture profile From to sRGB (relative colorimetric
// with black-point compensation); nothing happens for an sRGB profile or none.
void ConvertToSrgb(QImage& image, const ColourProfile& from);

// Soft proof: sRGB pixels as the printer profile Printer with Intent will print them, shown on
// a display of profile Display (null: sRGB); with GamutWarning the colours the printer cannot
// reach are shown in a warning grey.
std::shared_ptr<const ColourTransform> ProofTransform(const ColourProfile& printer,
    const ColourProfile& display, ColourIntent intent, bool blackPointCompensation,
    bool gamutWarning);

// What a picture file says about its colours, as its reader found it.
struct DeclaredColours {
    QByteArray icc; // the embedded ICC profile; empty when none
    bool iccDamaged = false; // the file has a profile that could not be put together
    qint64 oversizedIcc = 0; // the size of a profile beyond kMaxProfileBytes, left unread
    ColourModel model = ColourModel::Rgb; // of the pixels as stored
    bool srgb = false; // said to be sRGB in so many words (PNG sRGB chunk)
    bool exifAdobeRgb = false; // EXIF ColorSpace "uncalibrated" with InteropIndex "R03"
    bool hasChromaticities = false; // PNG cHRM
    Chromaticities chromaticities = kSrgbChromaticities;
    double fileGamma = 0; // PNG gAMA: stored value = light ^ FileGamma; 0 when none
    ColourProfile built; // a profile the reader built itself (HEIF colour information)
};

// The colour space a picture is shown and printed from.
struct PictureColours {
    ColourProfile profile; // null: sRGB
    QString name; // shown in the list: "sRGB", "Adobe RGB (1998)", a profile's description
    QString ignored; // German, when the file's profile is not used: why
};

// Decides a picture's colour space from what its file declares: its ICC profile when it is
// sound, else sRGB when said so, else Adobe RGB (1998) when EXIF marks it, else the PNG
// primaries and gamma or the reader's own profile; sRGB when nothing is said.
PictureColours ResolvePictureColours(const DeclaredColours& declared);

// EXIF: true when the APP1 payload App1 ("Exif\0\0" and a TIFF block) marks Adobe RGB:
// ColorSpace 0xFFFF ("uncalibrated") and the interoperability index "R03".
bool ExifMarksAdobeRgb(const QByteArray& app1);

// The printer's profile and how the print is converted into it.
struct PrinterColour {
    ColourProfile profile; // null: none, the pictures go to the printer as sRGB
    ColourIntent intent = ColourIntent::Perceptual;
    bool blackPointCompensation = true;
    bool Active() const { return !profile.IsNull(); }
};

// Converts the print's 24-bit bitmap Image, in the colour space From (null: sRGB), into the
// printer's profile: one conversion, never through sRGB when From is another space. Nothing
// happens without a printer profile.
void ConvertForPrinter(QImage& image, const ColourProfile& from, const PrinterColour& printer);

// Reads the printer profile file Path. Refused, with a German text naming the file and the
// reason: a file that is missing, no regular file (a folder, a named pipe), larger than
// kMaxProfileBytes, no profile, or not an RGB printer profile.
ProfileCheck ReadPrinterProfile(const QString& path);
