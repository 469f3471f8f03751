/*
 * Checks ICC profiles, builds some from primaries and curves, and converts 24-bit pictures between
 * them through Little CMS. Raw bytes pass through CheckProfile, which refuses them with a German
 * reason or wraps them in a ColourProfile; ResolvePictureColours picks such a profile for a
 * picture. A pair of profiles then becomes a ColourTransform, taken from one shared cache by key
 * and applied to the pixels in place. A null ColourProfile stands for sRGB throughout, so a
 * picture without a profile needs no special handling. The one-time setup of Little CMS has to
 * come before other work with it, which is why the entry points call it first.
 */
#include "core/colourspace/iccprofiles.h"

#include "core/base/filenames.h"
#include "core/base/systemerror.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <lcms2.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// What a ColourProfile shares between its copies. It is filled once by DataOf and then held as
// const, so copies can be read from several threads without a lock.
struct ColourProfile::Data {
    QByteArray icc;
    // SHA-1 of icc, 20 raw bytes. The transform cache compares these instead of whole profiles.
    QByteArray key;
    QString name;
    ColourModel model = ColourModel::Rgb;
    bool srgb = false;
    bool perceptualTable = false;
};

// Keeps the Little CMS type out of the header. The ColourTransform that owns the handle deletes
// the transform in its destructor.
struct ColourTransform::Handle {
    cmsHTRANSFORM transform = nullptr;
};

namespace
{

// Closes a profile handle when it goes out of scope.
struct ProfileHandle {
    cmsHPROFILE h = nullptr;
    explicit ProfileHandle(cmsHPROFILE p)
        : h(p)
    {
    }
    ~ProfileHandle()
    {
        // A failed open gives a null handle, which must not be passed to cmsCloseProfile.
        if (h)
            cmsCloseProfile(h);
    }
    // A copy would close the same handle twice.
    ProfileHandle(const ProfileHandle&) = delete;
    ProfileHandle& operator=(const ProfileHandle&) = delete;
};

// Little CMS reports damaged profiles through this handler; its English words reach no user,
// since every failure is seen in the return values as well.
void QuietErrors(cmsContext, cmsUInt32Number, const char*) { }

// The error handler and the alarm codes are global to Little CMS, so they are set exactly once,
// whichever thread comes first; later callers wait until that is done.
void SetUpLittleCms()
{
    static std::once_flag once;
    std::call_once(once, [] {
        cmsSetLogErrorHandler(&QuietErrors);
        // The soft proof's gamut warning: a middle grey, which stands out against saturated
        // colours, the only ones a printer cannot reach.
        cmsUInt16Number alarm[cmsMAXCHANNELS] = {};
        // Alarm codes are 16 bits per channel: 0x8080 comes out as 0x80, or 128 of 255, in an
        // 8-bit bitmap. Three channels suffice because the output is RGB.
        alarm[0] = alarm[1] = alarm[2] = 0x8080;
        cmsSetAlarmCodes(alarm);
    });
}

// Serialises a profile in two calls: the first, without a buffer, only asks for the size, the
// second writes into an array of that size. Empty when either fails.
QByteArray SavedBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(profile, nullptr, &size) || size == 0)
        return {};
    QByteArray bytes(qsizetype(size), '\0');
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
        return {};
    return bytes;
}

// Asks for the German description; Little CMS falls back to another language the profile has.
// Empty when there is none, and DataOf then puts a general name in its place.
QString DescriptionOf(cmsHPROFILE profile)
{
    wchar_t buffer[256] = {};
    const cmsUInt32Number n
        = cmsGetProfileInfo(profile, cmsInfoDescription, "de", "DE", buffer, sizeof buffer);
    if (n == 0)
        return {};
    // A description longer than the buffer is cut, so the end is set here before the text is read
    // up to its zero.
    buffer[255] = 0;
    return QString::fromWCharArray(buffer).trimmed();
}

// A profile's colour space and class are any four bytes in a damaged file: they are held as
// numbers, never as Little CMS's enumerations, which name only the valid ones.
cmsUInt32Number SpaceOf(cmsHPROFILE profile)
{
    return cmsUInt32Number(cmsGetColorSpace(profile));
}

// Every space other than grey and CMYK comes out as Rgb, even Lab or a damaged value. A caller
// that must know whether the space really is RGB has to test SpaceOf as well.
ColourModel ModelOf(cmsUInt32Number space)
{
    return space == cmsSigGrayData ? ColourModel::Gray
        : space == cmsSigCmykData  ? ColourModel::Cmyk
                                   : ColourModel::Rgb;
}

// Compares each coordinate on its own. A null A, which cmsReadTag returns for a missing or
// unreadable tag, counts as not near.
bool Near(const cmsCIEXYZ* a, const cmsCIEXYZ& b, double tolerance)
{
    return a && std::abs(a->X - b.X) <= tolerance && std::abs(a->Y - b.Y) <= tolerance
        && std::abs(a->Z - b.Z) <= tolerance;
}

// The parameters are g, a, b, c, d of Little CMS's type 4: (a*x + b)^g from d upwards, c*x below.
// A stored 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214 of full light. The caller owns the
// curve and must free it.
cmsToneCurve* SrgbCurve()
{
    const cmsFloat64Number p[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    return cmsBuildParametricToneCurve(nullptr, 4, p);
}

// True when Profile describes sRGB: primaries as sRGB's (after the chromatic adaptation every
// profile stores them with) and curves within half a level of the sRGB curve.
bool DescribesSrgb(cmsHPROFILE profile)
{
    // Only a profile made of primaries and curves can be compared this way; one with lookup tables
    // is never taken for sRGB, even if its colours happen to agree.
    if (SpaceOf(profile) != cmsSigRgbData || !cmsIsMatrixShaper(profile))
        return false;
    // The reference comes from Little CMS's own sRGB profile, so both sides have gone through the
    // same adaptation. It is copied out by value because the tags belong to the handle, which
    // closes when the lambda ends.
    static const struct Reference {
        cmsCIEXYZ red, green, blue;
    } srgb = [] {
        ProfileHandle p(cmsCreate_sRGBProfile());
        return Reference { *static_cast<cmsCIEXYZ*>(cmsReadTag(p.h, cmsSigRedColorantTag)),
            *static_cast<cmsCIEXYZ*>(cmsReadTag(p.h, cmsSigGreenColorantTag)),
            *static_cast<cmsCIEXYZ*>(cmsReadTag(p.h, cmsSigBlueColorantTag)) };
    }();
    constexpr double kColorantTolerance = 0.002;
    if (!Near(static_cast<cmsCIEXYZ*>(cmsReadTag(profile, cmsSigRedColorantTag)), srgb.red,
            kColorantTolerance)
        || !Near(static_cast<cmsCIEXYZ*>(cmsReadTag(profile, cmsSigGreenColorantTag)), srgb.green,
            kColorantTolerance)
        || !Near(static_cast<cmsCIEXYZ*>(cmsReadTag(profile, cmsSigBlueColorantTag)), srgb.blue,
            kColorantTolerance))
        return false;
    cmsToneCurve* reference = SrgbCurve();
    // Starting from false when the curve could not be built also keeps the loop below from
    // evaluating a null reference.
    bool same = reference != nullptr;
    for (cmsTagSignature tag : { cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag }) {
        // The curve belongs to the profile and is not freed here, unlike reference.
        const auto* curve = static_cast<const cmsToneCurve*>(cmsReadTag(profile, tag));
        if (!curve) {
            same = false;
            break;
        }
        // Tries all 256 levels an 8-bit channel can hold. The limit is 0.5 / 255, about 0.002 of
        // full light; the first level beyond it ends the comparison for the remaining channels
        // too.
        for (int v = 0; v <= 255 && same; ++v) {
            const float x = float(v) / 255.0f;
            same = std::abs(cmsEvalToneCurveFloat(curve, x) - cmsEvalToneCurveFloat(reference, x))
                <= 0.5f / 255.0f;
        }
    }
    if (reference)
        cmsFreeToneCurve(reference);
    return same;
}

// Collects everything ColourProfile answers later, so that the handle may be closed afterwards.
// Icc must be the bytes Profile was opened from or saved to, because a later Open starts from them
// again. A Name that is given wins over the profile's own description.
std::shared_ptr<const ColourProfile::Data> DataOf(
    cmsHPROFILE profile, QByteArray icc, const QString& name = {})
{
    auto data = std::make_shared<ColourProfile::Data>();
    // Hashed before the next line moves the bytes away.
    data->key = QCryptographicHash::hash(icc, QCryptographicHash::Sha1);
    data->icc = std::move(icc);
    data->name = !name.isEmpty() ? name : DescriptionOf(profile);
    if (data->name.isEmpty())
        data->name = QStringLiteral("ICC-Profil");
    data->model = ModelOf(SpaceOf(profile));
    data->srgb = DescribesSrgb(profile);
    data->perceptualTable
        = !cmsIsMatrixShaper(profile) && cmsIsCLUT(profile, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT);
    return data;
}

// Takes over the handle and closes it on every path; the caller must not use it afterwards. A null
// handle or a failed save gives a null profile.
ColourProfile FromHandle(cmsHPROFILE profile, const QString& name)
{
    ProfileHandle owner(profile);
    if (!profile)
        return {};
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    if (description) {
        cmsMLUsetWide(description, "en", "US", name.toStdWString().c_str());
        // Written before the profile is saved, so the bytes returned by Icc carry the name too.
        // Little CMS stores its own copy of the text, which is why it can be freed right after.
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
        cmsMLUfree(description);
    }
    QByteArray bytes = SavedBytes(profile);
    if (bytes.isEmpty())
        return {};
    return ColourProfile(DataOf(profile, std::move(bytes), name));
}

cmsCIExyY WhiteOf(const Chromaticities& c)
{
    return { c.whiteX, c.whiteY, 1.0 };
}

// Takes over Curve and frees it, so callers pass a fresh one. A null curve gives a null profile,
// which lets the callers hand over the result of a curve builder unchecked.
ColourProfile Built(const Chromaticities& c, cmsToneCurve* curve, const QString& name)
{
    SetUpLittleCms();
    if (!curve)
        return {};
    const cmsCIExyY white = WhiteOf(c);
    const cmsCIExyYTRIPLE primaries { { c.redX, c.redY, 1.0 }, { c.greenX, c.greenY, 1.0 },
        { c.blueX, c.blueY, 1.0 } };
    // The three channels share one curve. Little CMS copies it into each tag, so a single free
    // follows.
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    return FromHandle(profile, name);
}

// Kilobytes are rounded up so that the size never reads the same as the limit: 4194305 bytes, one
// more than 4 MB, give (4194305 + 1023) / 1024 = 4097 KB.
QString TooLargeReason(qint64 bytes)
{
    return QStringLiteral("das Farbprofil ist mit %1 KB größer als %2 MB")
        .arg((bytes + 1023) / 1024)
        .arg(kMaxProfileBytes >> 20);
}

cmsUInt32Number IntentCode(ColourIntent intent)
{
    return intent == ColourIntent::Perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
}

// Transforms are kept for the run; a run sees few profiles, but a limit keeps a long session of
// ever new printer profiles from growing without bound.
class TransformCache
{
public:
    // Make runs while the lock is held, so two threads that want the same conversion build it once
    // and the second finds it. Make must therefore not call Get itself: the mutex is not recursive
    // and the thread would wait for itself.
    template <class Make>
    std::shared_ptr<const ColourTransform> Get(const QByteArray& key, Make make)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_transforms.find(key); it != m_transforms.end())
            return it->second;
        std::shared_ptr<const ColourTransform> t = make();
        // A failure is not stored, so the next request tries again.
        if (!t)
            return t;
        // Emptying the map takes no conversion from those still using it: each caller holds its
        // own shared pointer, and the transform goes with the last one.
        if (m_transforms.size() >= 64)
            m_transforms.clear();
        m_transforms.emplace(key, t);
        return t;
    }

private:
    std::mutex m_mutex;
    std::map<QByteArray, std::shared_ptr<const ColourTransform>> m_transforms;
};

TransformCache& Cache()
{
    static TransformCache cache;
    return cache;
}

// Opens a new handle on the profile's bytes, with sRGB for a null profile. The caller closes it,
// here by way of ProfileHandle. Little CMS keeps its own copy of the bytes, so the local array may
// go.
cmsHPROFILE Open(const ColourProfile& p)
{
    const QByteArray icc = p.IsNull() ? SrgbProfile().Icc() : p.Icc();
    return cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size()));
}

// Hands the raw transform to an object that deletes it. A null transform stays null, which the
// cache reads as a failure.
std::shared_ptr<const ColourTransform> Wrap(cmsHTRANSFORM t, bool grayInput)
{
    if (!t)
        return nullptr;
    auto handle = std::make_unique<ColourTransform::Handle>();
    handle->transform = t;
    return std::make_shared<const ColourTransform>(std::move(handle), grayInput);
}

// Builds the conversion without the cache; null when it cannot be built.
std::shared_ptr<const ColourTransform> MakeTransform(
    cmsHPROFILE from, cmsHPROFILE to, ColourIntent intent, bool bpc)
{
    if (!from || !to)
        return nullptr;
    // A grey profile takes one channel per pixel, so the input format differs and ApplyRow has to
    // be told to pack the row first.
    const bool gray = SpaceOf(from) == cmsSigGrayData;
    // No one-pixel cache: the transform is shared by threads that convert at the same time.
    const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
    return Wrap(cmsCreateTransform(from, gray ? TYPE_GRAY_8 : TYPE_BGR_8, to, TYPE_BGR_8,
                    IntentCode(intent), flags),
        gray);
}

} // namespace

QByteArray ColourProfile::Icc() const
{
    return m_data ? m_data->icc : QByteArray();
}

QByteArray ColourProfile::Key() const
{
    // The four letters cannot meet the key of a real profile, which is 20 bytes long.
    return m_data ? m_data->key : QByteArray("sRGB");
}

QString ColourProfile::Name() const
{
    return m_data ? m_data->name : QStringLiteral("sRGB");
}

ColourModel ColourProfile::Model() const
{
    return m_data ? m_data->model : ColourModel::Rgb;
}

bool ColourProfile::IsSrgb() const
{
    return !m_data || m_data->srgb;
}

bool ColourProfile::HasPerceptualTable() const
{
    return m_data && m_data->perceptualTable;
}

namespace
{
// Declared ahead because CheckProfile uses it before its definition.
ProfileCheck CheckUncached(const QByteArray& icc, ProfileUse use, ColourModel model);
}

// Looks the answer up by content, use and model, and does the work only when it is new. Refusals
// are remembered like successes, so a damaged profile repeated in many pictures is examined once.
ProfileCheck CheckProfile(const QByteArray& icc, ProfileUse use, ColourModel model)
{
    SetUpLittleCms();
    if (icc.size() > kMaxProfileBytes)
        return { {}, TooLargeReason(icc.size()) };
    // A camera writes the same profile into every photo: it is checked once.
    static std::mutex mutex;
    static std::map<QByteArray, ProfileCheck> checked;
    // The answer depends on all three. The digits are the enumerators' positions: a grey picture
    // adds "01", a printer profile checked as RGB "10".
    const QByteArray key = QCryptographicHash::hash(icc, QCryptographicHash::Sha1)
        + char('0' + int(use)) + char('0' + int(model));
    {
        std::lock_guard lock(mutex);
        if (auto it = checked.find(key); it != checked.end())
            return it->second;
    }
    // Checked without the lock, so that a slow profile does not hold up other threads. Two threads
    // may then check the same one; emplace keeps the entry that came first, and both results are
    // equal.
    ProfileCheck result = CheckUncached(icc, use, model);
    std::lock_guard lock(mutex);
    if (checked.size() >= 256)
        checked.clear();
    checked.emplace(key, result);
    return result;
}

namespace
{
// Goes from cheap tests to costly ones: size, header, colour space, class, and last a trial
// conversion. The first that fails sets the reason and leaves the profile null, which is how
// callers recognise a refusal.
ProfileCheck CheckUncached(const QByteArray& icc, ProfileUse use, ColourModel model)
{
    ProfileCheck result;
    if (icc.size() > kMaxProfileBytes) {
        result.reason = TooLargeReason(icc.size());
        return result;
    }
    // Every ICC profile begins with a header of 128 bytes and a tag count.
    if (icc.size() < 132) {
        result.reason = QStringLiteral("das Farbprofil ist unvollständig");
        return result;
    }
    ProfileHandle profile(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!profile.h) {
        result.reason = QStringLiteral("das Farbprofil ist beschädigt");
        return result;
    }
    const cmsUInt32Number space = SpaceOf(profile.h);
    const cmsUInt32Number kind = cmsUInt32Number(cmsGetDeviceClass(profile.h));
    const bool rgb = space == cmsSigRgbData;
    if (use == ProfileUse::Printer) {
        if (!rgb) {
            result.reason = space == cmsSigCmykData
                ? QStringLiteral("es ist ein CMYK-Profil; Kelvora gibt dem Drucker RGB-Bilder")
                : space == cmsSigGrayData
                ? QStringLiteral("es ist ein Graustufen-Profil; Kelvora gibt dem Drucker "
                                 "RGB-Bilder")
                : QStringLiteral("es beschreibt keine RGB-Farben");
            return result;
        }
        if (kind != cmsSigOutputClass && kind != cmsSigDisplayClass
            && kind != cmsSigColorSpaceClass) {
            result.reason = QStringLiteral("es ist kein Drucker- oder Farbraumprofil");
            return result;
        }
    } else {
        const ColourModel declared = ModelOf(space);
        // ModelOf alone would let a Lab profile pass as Rgb for an RGB picture, so the space must
        // also be one of the three known ones.
        const bool known = rgb || space == cmsSigGrayData || space == cmsSigCmykData;
        if (!known || declared != model) {
            result.reason = QStringLiteral("das Farbprofil passt nicht zu den Farben des Bildes");
            return result;
        }
        if (kind != cmsSigInputClass && kind != cmsSigDisplayClass
            && kind != cmsSigColorSpaceClass) {
            result.reason = QStringLiteral("das Farbprofil beschreibt keine Bildfarben");
            return result;
        }
    }
    // The tags are read only when a conversion is built: a profile whose tables cannot be read
    // is refused here, before any picture depends on it.
    ProfileHandle srgb(cmsCreate_sRGBProfile());
    const bool input = use == ProfileUse::Picture;
    const bool usable = model == ColourModel::Cmyk && input
        ? true // CMYK pictures are read as RGB already; their profile is only named
        : [&] {
              // The trial runs in the direction of later use: from a picture's profile to sRGB, or
              // from sRGB to the printer's. A profile may hold tables for only one of them.
              cmsHTRANSFORM t = input
                  ? cmsCreateTransform(profile.h,
                      space == cmsSigGrayData ? TYPE_GRAY_8 : TYPE_BGR_8, srgb.h, TYPE_BGR_8,
                      INTENT_RELATIVE_COLORIMETRIC,
                      cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION)
                  : cmsCreateTransform(srgb.h, TYPE_BGR_8, profile.h, TYPE_BGR_8,
                      INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
              if (!t)
                  return false;
              // Only whether it could be built matters; TransformBetween builds the one that is
              // used, with the intent asked for.
              cmsDeleteTransform(t);
              return true;
          }();
    if (!usable) {
        result.reason = QStringLiteral("das Farbprofil ist beschädigt");
        return result;
    }
    result.profile = ColourProfile(DataOf(profile.h, icc));
    return result;
}
} // namespace

// Built at the first call and kept. Copies share the same data, so handing it out by value costs
// little.
ColourProfile SrgbProfile()
{
    static const ColourProfile profile = [] {
        SetUpLittleCms();
        return FromHandle(cmsCreate_sRGBProfile(), QStringLiteral("sRGB"));
    }();
    return profile;
}

ColourProfile AdobeRgbProfile()
{
    // The numbers follow the order of Chromaticities: white, red, green, blue, each as x and y.
    // The gamma 563 / 256 is 2.19921875.
    static const ColourProfile profile
        = Built({ 0.3127, 0.3290, 0.64, 0.33, 0.21, 0.71, 0.15, 0.06 },
            cmsBuildGamma(nullptr, 563.0 / 256.0), QStringLiteral("Adobe RGB (1998)"));
    return profile;
}

ColourProfile DisplayP3Profile()
{
    static const ColourProfile profile
        = Built({ 0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060 }, SrgbCurve(),
            QStringLiteral("Display P3"));
    return profile;
}

// Makes the curve first and then tests the primaries, so each way out has to free the curve or
// pass it on to Built. Values that describe no possible colour space give a null profile.
ColourProfile ProfileFromPrimaries(
    const Chromaticities& primaries, Transfer transfer, const QString& name)
{
    cmsToneCurve* curve = nullptr;
    switch (transfer.kind) {
    case Transfer::Kind::Srgb:
        curve = SrgbCurve();
        break;
    case Transfer::Kind::Bt709: {
        // The BT.709 camera curve turned round, from stored value to light, in the same type 4
        // form as SrgbCurve: 0.5 gives ((0.5 + 0.099) / 1.099)^(1 / 0.45), about 0.26, and values
        // below 0.081 are divided by 4.5.
        const cmsFloat64Number p[5] = { 1.0 / 0.45, 1.0 / 1.099, 0.099 / 1.099, 1.0 / 4.5, 0.081 };
        curve = cmsBuildParametricToneCurve(nullptr, 4, p);
        break;
    }
    case Transfer::Kind::Gamma:
        // Written as a negated range so that NaN is refused as well. No curve exists yet, so there
        // is nothing to free.
        if (!(transfer.gamma > 0.05 && transfer.gamma < 20.0))
            return {};
        curve = cmsBuildGamma(nullptr, transfer.gamma);
        break;
    }
    const Chromaticities& c = primaries;
    // Zero has to be excluded because turning xy into XYZ divides by y. The negated form catches
    // NaN here too.
    for (double v : { c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY })
        if (!(v > 0.0 && v < 1.0)) {
            if (curve)
                cmsFreeToneCurve(curve);
            return {};
        }
    return Built(primaries, curve, name);
}

bool IsSrgbChromaticities(const Chromaticities& c)
{
    const Chromaticities& s = kSrgbChromaticities;
    const double a[] = { c.whiteX, c.whiteY, c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY };
    const double b[] = { s.whiteX, s.whiteY, s.redX, s.redY, s.greenX, s.greenY, s.blueX, s.blueY };
    // Files round these numbers: a white x of 0.313 is 0.0003 from 0.3127 and passes, while
    // Display P3's green x of 0.265 is 0.035 from 0.30 and does not.
    for (int i = 0; i < 8; ++i)
        if (std::abs(a[i] - b[i]) > 0.0015)
            return false;
    return true;
}

ColourTransform::ColourTransform(std::unique_ptr<Handle> handle, bool grayInput)
    : m_handle(std::move(handle))
    , m_grayInput(grayInput)
{
}

ColourTransform::~ColourTransform()
{
    if (m_handle && m_handle->transform)
        cmsDeleteTransform(m_handle->transform);
}

// Keeps no state between calls, so threads may convert different rows with one object. In and Out
// may be the same row: both formats take three bytes per pixel, and the grey path reads from a
// copy.
void ColourTransform::ApplyRow(const uchar* in, uchar* out, int count) const
{
    if (count <= 0)
        return;
    if (!m_grayInput) {
        cmsDoTransform(m_handle->transform, in, out, cmsUInt32Number(count));
        return;
    }
    // A grey picture is read as 24 bits with three equal channels: the profile sees one.
    std::vector<uchar> gray(static_cast<size_t>(count));
    // Any of the three channels would do, since they are equal; this takes the middle byte of each
    // B, G, R group.
    for (int x = 0; x < count; ++x)
        gray[size_t(x)] = in[3 * x + 1];
    cmsDoTransform(m_handle->transform, gray.data(), out, cmsUInt32Number(count));
}

void ColourTransform::Apply(QImage& image) const
{
    if (image.isNull())
        return;
    // Other formats are converted first, so the caller's image may come back in a different format
    // from the one it went in with.
    if (image.format() != QImage::Format_BGR888)
        image = image.convertToFormat(QImage::Format_BGR888);
    const int width = image.width();
    const int height = image.height();
    uchar* bits = image.bits(); // detaches once, before the threads share the rows
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes but a stride of 16. Rows
    // must therefore be reached through the stride, not through 3 * width.
    const qsizetype stride = image.bytesPerLine();
    // The bands never overlap, so the threads need no lock. The lambda refers to locals of this
    // function, which stay alive because every helper is joined before it returns.
    const auto band = [&](int first, int end) {
        for (int y = first; y < end; ++y)
            ApplyRow(bits + y * stride, bits + y * stride, width);
    };
    // A thumbnail is converted at once; a photo in bands of rows on every core.
    constexpr qint64 kMinPixelsPerThread = 256 * 1024;
    // hardware_concurrency may return 0 when the number is unknown.
    int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    // The smallest of cores, rows and one thread per started 262144 pixels: 256 x 256 gives 0 + 1
    // = 1 and starts no helper, 1024 x 1024 gives at most 4 + 1 = 5.
    threads = int(std::min<qint64>(
        { qint64(threads), qint64(height), qint64(width) * height / kMinPixelsPerThread + 1 }));
    std::vector<std::thread> helpers;
    int first = 0;
    for (int i = 1; i < threads; ++i) {
        // For 4000 rows and 8 threads the helpers end at 500, 1000 and so on up to 3500, and this
        // thread takes the last 500. The product is formed in 64 bits so that it cannot overflow.
        const int end = int(qint64(height) * i / threads);
        try {
            helpers.emplace_back(band, first, end);
            // Moved on only once the thread has started, so after a failure first still marks the
            // first row nobody has taken.
            first = end;
        } catch (const std::system_error&) {
            break; // no thread to be had: the rest is done here
        }
    }
    band(first, height);
    for (std::thread& helper : helpers)
        helper.join();
}

std::shared_ptr<const ColourTransform> TransformBetween(const ColourProfile& from,
    const ColourProfile& to, ColourIntent intent, bool blackPointCompensation)
{
    SetUpLittleCms();
    // Holds everything the conversion depends on; a further parameter would have to be added here,
    // or requests that differ in it would share one transform.
    const QByteArray key = from.Key() + '>' + to.Key() + char('0' + int(intent))
        + (blackPointCompensation ? 'b' : '-');
    return Cache().Get(key, [&] {
        // Both handles close when the lambda returns. Little CMS needs the profiles only while it
        // creates the transform.
        ProfileHandle a(Open(from));
        ProfileHandle b(Open(to));
        return MakeTransform(a.h, b.h, intent, blackPointCompensation);
    });
}

void ConvertToSrgb(QImage& image, const ColourProfile& from)
{
    // CMYK pictures are read as RGB by their reader; their profile no longer fits the pixels.
    if (from.IsSrgb() || from.Model() == ColourModel::Cmyk || image.isNull())
        return;
    // The empty target is the null profile, sRGB. When no conversion can be built, the pixels stay
    // as they are.
    if (auto t = TransformBetween(from, {}, ColourIntent::RelativeColorimetric, true))
        t->Apply(image);
}

// Chains two steps into one transform: sRGB to the printer with Intent, then the printer's result
// to the display. Intent thus chooses how colours are fitted to the paper, not how they are shown.
std::shared_ptr<const ColourTransform> ProofTransform(const ColourProfile& printer,
    const ColourProfile& display, ColourIntent intent, bool blackPointCompensation,
    bool gamutWarning)
{
    SetUpLittleCms();
    // The prefix keeps a proof apart from a plain conversion between the same two profiles in the
    // shared cache.
    const QByteArray key = QByteArray("proof:") + printer.Key() + '>' + display.Key()
        + char('0' + int(intent)) + (blackPointCompensation ? 'b' : '-')
        + (gamutWarning ? 'g' : '-');
    return Cache().Get(key, [&] {
        ProfileHandle srgb(cmsCreate_sRGBProfile());
        ProfileHandle shown(Open(display));
        ProfileHandle proofed(Open(printer));
        if (!srgb.h || !shown.h || !proofed.h)
            return std::shared_ptr<const ColourTransform>();
        // The proof's second step maps the paper white to the display's white (relative
        // colorimetric), so that the sheet does not look grey beside the window.
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_SOFTPROOFING
            | (gamutWarning ? cmsFLAGS_GAMUTCHECK : 0)
            | (blackPointCompensation ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
        return Wrap(cmsCreateProofingTransform(srgb.h, TYPE_BGR_8, shown.h, TYPE_BGR_8, proofed.h,
                        IntentCode(intent), INTENT_RELATIVE_COLORIMETRIC, flags),
            false);
    });
}

// Goes through the declarations from strongest to weakest and stops at the first that decides. The
// profile stays null whenever the picture is to be treated as sRGB, and ignored is filled only
// when something the file states was set aside.
PictureColours ResolvePictureColours(const DeclaredColours& d)
{
    PictureColours result;
    // A CMYK picture's reader has made RGB of it already; its profile (a printing press's, as
    // a rule) no longer describes those pixels and is left aside without a word.
    if (d.model == ColourModel::Cmyk) {
        result.name = QStringLiteral("CMYK");
        return result;
    }
    // An ICC profile settles the matter even when it is refused: the picture is then taken as
    // sRGB, and the EXIF mark or the PNG values are not consulted instead.
    if (d.iccDamaged || d.oversizedIcc > 0 || !d.icc.isEmpty()) {
        ProfileCheck check;
        if (d.iccDamaged)
            check.reason = QStringLiteral("das Farbprofil ist unvollständig");
        else if (d.oversizedIcc > 0)
            check.reason = TooLargeReason(d.oversizedIcc);
        else
            check = CheckProfile(d.icc, ProfileUse::Picture, d.model);
        if (!check.profile.IsNull()) {
            result.profile = check.profile;
            result.name = check.profile.IsSrgb() ? QStringLiteral("sRGB") : check.profile.Name();
            return result;
        }
        result.ignored = check.reason;
        result.name = QStringLiteral("sRGB (Profil nicht beachtet)");
        return result;
    }
    result.name = QStringLiteral("sRGB");
    // What follows describes RGB pixels only, so a grey picture without a usable profile ends here
    // as sRGB.
    if (d.srgb || d.model != ColourModel::Rgb)
        return result;
    if (d.exifAdobeRgb) {
        result.profile = AdobeRgbProfile();
        result.name = result.profile.Name();
        return result;
    }
    if (d.hasChromaticities || d.fileGamma > 0) {
        // Most PNG writers state sRGB's primaries with gamma 1/2.2, meaning sRGB: those pictures
        // stay as they are, as every viewer shows them.
        const bool srgbPrimaries = !d.hasChromaticities || IsSrgbChromaticities(d.chromaticities);
        // 1 / 2.2 is about 0.4545, so a file that rounds it to 0.45 is still within 0.005. A
        // missing gamma counts as sRGB's, as missing primaries do in the line above.
        const bool srgbGamma = d.fileGamma <= 0 || std::abs(d.fileGamma - 1 / 2.2) < 0.005;
        if (srgbPrimaries && srgbGamma)
            return result;
        Transfer transfer;
        if (d.fileGamma > 0) {
            transfer.kind = Transfer::Kind::Gamma;
            // The file states the exponent used for storing, the profile needs the one leading
            // back to light: a file gamma of 0.5 becomes 2.0.
            transfer.gamma = 1.0 / d.fileGamma;
        }
        // Without primaries in the file, d.chromaticities still holds its default, those of sRGB.
        const ColourProfile p = ProfileFromPrimaries(d.chromaticities, transfer,
            d.hasChromaticities
                ? QStringLiteral("PNG-Primärfarben, Gamma %1").arg(transfer.gamma, 0, 'f', 2)
                : QStringLiteral("sRGB-Primärfarben, Gamma %1").arg(transfer.gamma, 0, 'f', 2));
        if (p.IsNull()) {
            result.ignored = QStringLiteral("die Angaben zu Primärfarben und Gamma sind unmöglich");
            result.name = QStringLiteral("sRGB (Farbangaben nicht beachtet)");
            return result;
        }
        result.profile = p;
        result.name = p.Name();
        return result;
    }
    // The reader's own profile counts last. One that describes sRGB is left out, so that the
    // picture needs no conversion.
    if (!d.built.IsNull() && !d.built.IsSrgb()) {
        result.profile = d.built;
        result.name = d.built.Name();
    }
    return result;
}

namespace
{

// The TIFF block of an EXIF payload, read bounds-checked.
struct TiffBlock {
    const uchar* d;
    qsizetype n;
    bool big;
    quint32 U(qsizetype at, int bytes) const
    {
        if (at < 0 || at + bytes > n)
            return 0;
        quint32 v = 0;
        // Builds the value from its highest byte down: 00 2A in a big-endian block and 2A 00 in a
        // little-endian one both give 42.
        for (int i = 0; i < bytes; ++i)
            v |= quint32(d[at + (big ? i : bytes - 1 - i)]) << (8 * (bytes - 1 - i));
        return v;
    }
    // The entry of Tag in the directory at Ifd: its offset, or -1.
    qsizetype Entry(quint32 ifd, quint16 tag) const
    {
        // A directory is a two-byte count followed by entries of 12 bytes. An offset outside the
        // block reads a count of 0 and finds nothing; the cap of 1000 bounds the search when the
        // count is damaged.
        const quint32 count = U(ifd, 2);
        for (quint32 i = 0; i < count && i < 1000; ++i) {
            const qsizetype e = qsizetype(ifd) + 2 + 12 * qsizetype(i);
            if (e + 12 > n)
                return -1;
            if (U(e, 2) == tag)
                return e;
        }
        return -1;
    }
};

} // namespace

// Follows the chain of directories: the first one leads to the EXIF directory, which holds the
// colour space and the way to the interoperability directory with its index. Any missing link
// means false.
bool ExifMarksAdobeRgb(const QByteArray& app1)
{
    // 14 bytes are the six of the "Exif" mark and the eight of the TIFF header.
    if (app1.size() < 14 || !app1.startsWith(QByteArrayLiteral("Exif\0\0")))
        return false;
    // Offsets inside the block count from its own start, hence the six bytes skipped. An 'M' there
    // means big-endian; anything else is read as little-endian and has to pass the test for 42
    // next.
    const TiffBlock t { reinterpret_cast<const uchar*>(app1.constData()) + 6, app1.size() - 6,
        app1[6] == 'M' };
    if (t.U(2, 2) != 42)
        return false;
    const qsizetype exifEntry = t.Entry(t.U(4, 4), 0x8769);
    if (exifEntry < 0)
        return false;
    const quint32 exifIfd = t.U(exifEntry + 8, 4);
    const qsizetype colourSpace = t.Entry(exifIfd, 0xA001);
    // An entry is tag, type, count and value at offsets 0, 2, 4 and 8. A two-byte value stands at
    // the front of its four-byte field, so it is read as two bytes in either byte order.
    if (colourSpace < 0 || t.U(colourSpace + 8, 2) != 0xFFFF)
        return false;
    const qsizetype interopEntry = t.Entry(exifIfd, 0xA005);
    if (interopEntry < 0)
        return false;
    const qsizetype index = t.Entry(t.U(interopEntry + 8, 4), 0x0001);
    // An ASCII value of four bytes ("R03\0") stands in the entry itself.
    return index >= 0 && t.U(index + 2, 2) == 2 && t.U(index + 4, 4) <= 4 && index + 11 <= t.n
        && std::memcmp(t.d + index + 8, "R03", 3) == 0;
}

void ConvertForPrinter(QImage& image, const ColourProfile& from, const PrinterColour& printer)
{
    if (!printer.Active() || image.isNull())
        return;
    if (auto t
        = TransformBetween(from, printer.profile, printer.intent, printer.blackPointCompensation))
        t->Apply(image);
}

ProfileCheck ReadPrinterProfile(const QString& path)
{
    // Puts every reason into one sentence with the file's name. Both texts go into a single arg
    // call, so a "%2" within a file name is not taken for a place to fill.
    const auto refused = [&](const QString& reason) {
        return ProfileCheck { {},
            QStringLiteral("Das Druckerprofil %1 kann nicht verwendet werden: %2.")
                .arg(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(ReadableFileName(path))),
                    reason) };
    };
    const QByteArray name = FileNameToBytes(path);
    struct stat st {
    };
    // Looks at the path before opening it, so that a missing file, a folder or a pipe each gets
    // its own reason.
    if (::stat(name.constData(), &st) != 0)
        return refused(
            errno == ENOENT ? QStringLiteral("die Datei gibt es nicht") : SystemErrorText(errno));
    if (S_ISDIR(st.st_mode))
        return refused(QStringLiteral("das ist ein Ordner"));
    if (!S_ISREG(st.st_mode))
        return refused(QStringLiteral("das ist keine gewöhnliche Datei"));
    if (st.st_size > kMaxProfileBytes)
        return refused(TooLargeReason(st.st_size));
    // Opened without waiting, so that a file swapped for a named pipe cannot block.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refused(SystemErrorText(errno));
    QByteArray bytes;
    // Checked again on the open descriptor, because the path may have come to name another file
    // since stat. The size used for the buffer is this one.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxProfileBytes) {
        ::close(fd);
        return refused(QStringLiteral("das ist keine gewöhnliche Datei"));
    }
    bytes.resize(qsizetype(st.st_size));
    qsizetype done = 0;
    // read may return less than asked for and may be interrupted by a signal. An error or an early
    // end of the file leaves the loop, and the array is then cut to what arrived.
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    ::close(fd);
    bytes.truncate(done);
    // Every ICC profile has the signature "acsp" at bytes 36 to 39 of its header, so a file of
    // another kind gets a plainer reason here than "damaged".
    if (bytes.size() < 132 || bytes.mid(36, 4) != "acsp")
        return refused(QStringLiteral("die Datei ist kein ICC-Farbprofil"));
    ProfileCheck check = CheckProfile(bytes, ProfileUse::Printer);
    if (check.profile.IsNull())
        return refused(check.reason);
    return check;
}
