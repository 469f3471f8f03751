#include "core/pictures/heifreader.h"

#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <algorithm>
#include <libheif/heif.h>
#include <memory>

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
    return FailedOutcome(QStringLiteral("HEIF: %1").arg(QString::fromUtf8(error.message)));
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

} // namespace

bool HeifDecoderAvailable(HeifKind kind)
{
    return heif_have_decoder_for_format(
               kind == HeifKind::Hevc ? heif_compression_HEVC : heif_compression_AV1)
        != 0;
}

ReaderOutcome ReadHeif(const QByteArray& data)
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
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    // The size the header claims, checked before anything is decoded.
    const int claimedWidth = heif_image_handle_get_width(handle.get());
    const int claimedHeight = heif_image_handle_get_height(handle.get());
    if (TooLarge(claimedWidth, claimedHeight))
        return TooLargeHeif(QSize(claimedWidth, claimedHeight));

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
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
    QImage image(width, height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    ReaderOutcome r;
    r.fullSize = QSize(width, height);
    if (image.isNull()) {
        r.status = ReaderOutcome::Status::OutOfMemory;
        return r;
    }
    for (int y = 0; y < height; ++y)
        std::copy_n(plane + qint64(y) * stride, rowBytes, image.scanLine(y));
    r.status = ReaderOutcome::Status::Ok;
    r.image = image;
    return r;
}
