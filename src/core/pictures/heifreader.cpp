#include "core/pictures/heifreader.h"

#include "core/pictures/hugepages.h"
#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <algorithm>
#include <cmath>
#include <libheif/heif.h>
#include <memory>
#include <vector>

namespace
{

constexpr int kMaxSide = 65535;

struct ContextDeleter {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageDeleter {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

ReaderOutcome Failed(const heif_error& error)
{
    const QString text = QStringLiteral("HEIF: %1").arg(QString::fromUtf8(error.message));
    // A valid file whose codec or feature this libheif has no decoder for is not damaged.
    if (error.code == heif_error_Unsupported_feature
        || error.code == heif_error_Unsupported_filetype)
        return UnsupportedOutcome(text);
    return FailedOutcome(text);
}

bool TooLarge(int width, int height)
{
    return width > kMaxSide || height > kMaxSide || qint64(width) * height > kMaxPicturePixels;
}

ReaderOutcome TooLargeHeif(QSize size)
{
    ReaderOutcome r = TooLargeOutcome(size);
    r.sideLimit = kMaxSide;
    return r;
}

using HandlePtr = std::unique_ptr<heif_image_handle, HandleDeleter>;

// Decodes the picture of Handle (the primary picture or one of its thumbnails) as 8-bit RGB(A),
// turned as the container says. The decoded size is checked again: it may differ from the claim.
ReaderOutcome Decode(heif_image_handle* handle)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle) != 0;
    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    heif_image* rawImage = nullptr;
    const heif_error error = heif_decode_image(handle, &rawImage, heif_colorspace_RGB,
        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get());
    std::unique_ptr<heif_image, ImageDeleter> decoded(rawImage);
    if (error.code != heif_error_Ok || !decoded)
        return Failed(error);
    const int width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (width < 1 || height < 1)
        return FailedOutcome(QStringLiteral("HEIF: leeres Bild"));
    if (TooLarge(width, height))
        return TooLargeHeif(QSize(width, height));
    int stride = 0;
    const uint8_t* plane
        = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int rowBytes = width * (alpha ? 4 : 3);
    if (!plane || stride < rowBytes)
        return FailedOutcome(QStringLiteral("HEIF: keine Bildpunkte"));
    // An opaque picture is turned blue first while it is copied: the byte order the program
    // works with, so that it needs no conversion afterwards and its thumbnail shrinks by area.
    QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_BGR888);
    if (image.isNull())
        return OutOfMemoryOutcome(QSize(width, height));
    AdviseHugePages(image.bits(), image.sizeInBytes());
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = plane + qint64(y) * stride;
        uchar* to = image.scanLine(y);
        if (alpha) {
            std::copy_n(from, rowBytes, to);
            continue;
        }
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    return LoadedOutcome(std::move(image));
}

// The picture's colours: its ICC profile, else its colour information (primaries and transfer,
// "nclx") as a profile. HDR transfers (PQ, HLG) have no place on paper; such pictures are taken
// as sRGB, as are values the standard leaves unspecified.
DeclaredColours HeifColours(const heif_image_handle* handle)
{
    DeclaredColours c;
    const size_t iccSize = heif_image_handle_get_raw_color_profile_size(handle);
    if (iccSize > 0) {
        if (iccSize > size_t(kMaxProfileBytes)) {
            c.oversizedIcc = qint64(iccSize);
            return c;
        }
        QByteArray icc(qsizetype(iccSize), '\0');
        if (heif_image_handle_get_raw_color_profile(handle, icc.data()).code == heif_error_Ok) {
            c.icc = std::move(icc);
            return c;
        }
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(handle, &nclx).code != heif_error_Ok || !nclx)
        return c;
    std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> owner(
        nclx, &heif_nclx_color_profile_free);
    Transfer transfer;
    switch (nclx->transfer_characteristics) {
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
        transfer.kind = Transfer::Kind::Bt709;
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        transfer = { Transfer::Kind::Gamma, 2.2 };
        break;
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        transfer = { Transfer::Kind::Gamma, 2.8 };
        break;
    case heif_transfer_characteristic_linear:
        transfer = { Transfer::Kind::Gamma, 1.0 };
        break;
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_unspecified:
        break;
    default:
        return c;
    }
    const int primaries = nclx->color_primaries;
    // The primaries of the codes in use (ITU-T H.273); libheif leaves its own figures at 0 for
    // some files.
    static const struct {
        int code;
        Chromaticities c;
    } known[] = {
        { heif_color_primaries_ITU_R_BT_470_6_System_M,
            { 0.310, 0.316, 0.67, 0.33, 0.21, 0.71, 0.14, 0.08 } },
        { heif_color_primaries_ITU_R_BT_470_6_System_B_G,
            { 0.3127, 0.3290, 0.64, 0.33, 0.29, 0.60, 0.15, 0.06 } },
        { heif_color_primaries_ITU_R_BT_601_6,
            { 0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070 } },
        { heif_color_primaries_SMPTE_240M,
            { 0.3127, 0.3290, 0.630, 0.340, 0.310, 0.595, 0.155, 0.070 } },
        { heif_color_primaries_ITU_R_BT_2020_2_and_2100_0,
            { 0.3127, 0.3290, 0.708, 0.292, 0.170, 0.797, 0.131, 0.046 } },
        { heif_color_primaries_SMPTE_RP_431_2,
            { 0.314, 0.351, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060 } },
        { heif_color_primaries_SMPTE_EG_432_1,
            { 0.3127, 0.3290, 0.680, 0.320, 0.265, 0.690, 0.150, 0.060 } },
        { heif_color_primaries_EBU_Tech_3213_E,
            { 0.3127, 0.3290, 0.630, 0.340, 0.295, 0.605, 0.155, 0.077 } },
    };
    Chromaticities p { nclx->color_primary_white_x, nclx->color_primary_white_y,
        nclx->color_primary_red_x, nclx->color_primary_red_y, nclx->color_primary_green_x,
        nclx->color_primary_green_y, nclx->color_primary_blue_x, nclx->color_primary_blue_y };
    for (const auto& k : known)
        if (k.code == primaries)
            p = k.c;
    // Pictures with sRGB's primaries and a video curve are meant as sRGB by the cameras and
    // phones that write them.
    if (primaries == heif_color_primaries_unspecified
        || primaries == heif_color_primaries_ITU_R_BT_709_5 || IsSrgbChromaticities(p))
        return c;
    const QString name = primaries == heif_color_primaries_SMPTE_EG_432_1
        ? QStringLiteral("Display P3")
        : primaries == heif_color_primaries_ITU_R_BT_2020_2_and_2100_0
        ? QStringLiteral("BT.2020")
        : QStringLiteral("HEIF-Farbangaben");
    c.built = ProfileFromPrimaries(p, transfer, name);
    return c;
}

bool Covers(QSize size, QSize minSize)
{
    return size.width() >= minSize.width() && size.height() >= minSize.height();
}

// The smallest thumbnail the file carries that still covers MinSize and shows the picture as
// the primary one does (same proportions, so not turned otherwise); null when there is none.
HandlePtr ThumbnailFor(heif_image_handle* primary, QSize full, QSize minSize)
{
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count < 1 || count > 64)
        return {};
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    const int listed = heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    HandlePtr best;
    QSize bestSize;
    for (int i = 0; i < std::min(listed, count); ++i) {
        heif_image_handle* raw = nullptr;
        if (heif_image_handle_get_thumbnail(primary, ids[size_t(i)], &raw).code != heif_error_Ok)
            continue;
        HandlePtr thumb(raw);
        const QSize size(heif_image_handle_get_width(raw), heif_image_handle_get_height(raw));
        const double aspect = double(size.width()) * full.height();
        const bool sameShape = std::abs(aspect - double(full.width()) * size.height())
            <= 0.02 * double(full.width()) * size.height();
        if (!Covers(size, minSize) || !sameShape || TooLarge(size.width(), size.height()))
            continue;
        if (!best || size.width() < bestSize.width()) {
            best = std::move(thumb);
            bestSize = size;
        }
    }
    return best;
}

} // namespace

bool HeifDecoderAvailable(HeifKind kind)
{
    return heif_have_decoder_for_format(
               kind == HeifKind::Hevc ? heif_compression_HEVC : heif_compression_AV1)
        != 0;
}

ReaderOutcome ReadHeif(const QByteArray& data, QSize minSize)
{
    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context)
        return FailedOutcome(QStringLiteral("HEIF: kein Speicher"));
    heif_context_set_maximum_image_size_limit(context.get(), kMaxSide);
    heif_error error = heif_context_read_from_memory_without_copy(
        context.get(), data.constData(), size_t(data.size()), nullptr);
    if (error.code != heif_error_Ok)
        return Failed(error);
    heif_image_handle* rawHandle = nullptr;
    error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    if (error.code != heif_error_Ok)
        return Failed(error);
    HandlePtr handle(rawHandle);
    // The size the header claims, checked before anything is decoded.
    const QSize claimed(
        heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    if (TooLarge(claimed.width(), claimed.height()))
        return TooLargeHeif(claimed);

    // A phone's thumbnail decodes in a fraction of the time of its 12 to 48 MP picture.
    if (minSize.isValid())
        if (HandlePtr thumb = ThumbnailFor(handle.get(), claimed, minSize)) {
            ReaderOutcome r = Decode(thumb.get());
            if (r.status == ReaderOutcome::Status::Ok && Covers(r.image.size(), minSize)) {
                r.fullSize = claimed;
                r.colours = HeifColours(handle.get());
                return r;
            }
        }
    ReaderOutcome r = Decode(handle.get());
    if (r.status == ReaderOutcome::Status::Ok)
        r.colours = HeifColours(handle.get());
    return r;
}
