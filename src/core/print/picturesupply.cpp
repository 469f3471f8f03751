#include "core/print/picturesupply.h"

#include "core/colour/colorengine.h"
#include "core/pictures/picturefaults.h"
#include "core/pictures/picturereaders.h"
#include "core/pictures/rotation.h"

#include <algorithm>

namespace
{
// Why a picture read for the print is not printed, or an empty text when it may be. What was
// read must be the picture the catalogue measured: its place and turn on the sheet were laid
// out from that size, and a file cut off or damaged since would print partly grey.
QString ReasonToLeaveOut(const PrintPicture& pic, const DecodedPicture& read)
{
    const QString named = QuotedFileName(pic.FileName);
    if (pic.LoadedSize.isValid() && read.fullSize != pic.LoadedSize)
        return QStringLiteral("Das Bild %1 hat sich seit dem Laden geändert (jetzt %2 x %3 statt "
                              "%4 x %5 Pixel) und wurde nicht gedruckt.")
            .arg(named)
            .arg(read.fullSize.width())
            .arg(read.fullSize.height())
            .arg(pic.LoadedSize.width())
            .arg(pic.LoadedSize.height());
    if (!read.warning.isEmpty())
        return QStringLiteral("Das Bild %1 ist beschädigt (%2) und wurde nicht gedruckt.")
            .arg(named, read.warningReason);
    return {};
}

// A JPEG is decoded at the smallest of libjpeg's DCT scales that still covers the size asked
// for: several times faster than a full decode, and the reduction it does averages.
DecodedPicture Read(
    const PrintPicture& pic, QSize size, const PrintHooks& hooks, ColourHandling colours)
{
    if (!hooks.LoadPicture)
        return ReadPicture(pic.FileName, size, colours);
    DecodedPicture picture;
    picture.image = hooks.LoadPicture(pic.FileName);
    picture.fullSize = picture.image.size();
    return picture;
}
} // namespace

PreparedPicture PreparePicture(const PrintPicture& pic, QSize output, const PrintSettings& s,
    const ColorCorrection& color, const PrintHooks& hooks,
    const std::function<void()>& beforeCorrection)
{
    PreparedPicture prepared;
    prepared.output = output;
    QImage work;
    // The picture is read in its own colour space and converted once it has its output size,
    // which takes a fraction of the pixels of the decoded picture. Without the correction it
    // goes from its own colour space to the printer's in one conversion; the correction works
    // on sRGB.
    ColourProfile source; // the colour space of Work; null: sRGB
    {
        DecodedPicture decoded
            = Read(pic, ReadSizeFor(output, s.Scaling), hooks, ColourHandling::AsStored);
        if (!decoded.inSrgb)
            source = decoded.colourProfile;
        const QString leftOut = ReasonToLeaveOut(pic, decoded);
        if (!leftOut.isEmpty())
            throw PictureLeftOut(leftOut.toStdString());
        PrepareWorkBitmap(decoded.image, output, work, s.Scaling);
    } // only one decoded picture is held at a time
    if (!source.IsNull() && !(s.Printer.Active() && !s.ColorCorrect)) {
        ConvertToSrgb(work, source);
        source = {};
    }
    // Sharpened for the size its own pixels have on paper: a picture smaller than its place
    // has fewer, larger pixels there than the output resolution.
    const double widthMM = pic.Rotated ? pic.Place.Height : pic.Place.Width;
    if (s.Sharpen != Sharpening::Off && widthMM > 0)
        SharpenBitmap(work, SharpenFor(s.Sharpen, s.Paper, work.width() * 25.4 / widthMM));
    if (pic.Rotated)
        RotateBitmap90(work);
    if (s.ColorCorrect && work.width() > 0 && work.height() > 0) {
        if (beforeCorrection)
            beforeCorrection();
        ApplyColorCorrection(work, prepared.bitmap, color);
    } else {
        prepared.bitmap = std::move(work);
    }
    ConvertForPrinter(prepared.bitmap, source, s.Printer);
    return prepared;
}

PictureSupply::PictureSupply(std::span<const PrintPicture> pictures, const PrintSettings& settings,
    const ColorCorrection& color, const PrintHooks& hooks, int threads)
    : m_pictures(pictures)
    , m_settings(settings)
    , m_color(color)
    , m_hooks(hooks)
{
    // More threads than pictures held ahead would only wait.
    threads = std::min(threads, kPreparedAhead + 1);
    if (threads > 1 && m_pictures.size() > 1) {
        m_pool = std::make_unique<WorkerPool>(threads);
        if (m_pool->Threads() == 0)
            m_pool.reset(); // the system gave no thread: all of it here, in order
    }
}

PictureSupply::~PictureSupply()
{
    m_pending.clear(); // nobody waits for these; their tasks finish or are dropped below
    m_pool.reset();
}

QSize PictureSupply::OutputFor(int index, int dpi) const
{
    const PrintPicture& pic = m_pictures[std::size_t(index)];
    return OutputPixels(pic.Place.Width, pic.Place.Height, dpi, pic.Rotated);
}

PreparedPicture PictureSupply::PrepareHere(
    int index, QSize output, const std::function<void()>& before)
{
    return PreparePicture(
        m_pictures[std::size_t(index)], output, m_settings, m_color, m_hooks, before);
}

PictureSupply::Outcome PictureSupply::PrepareOnWorker(int index, QSize output) const
{
    Outcome outcome;
    try {
        outcome.picture
            = PreparePicture(m_pictures[std::size_t(index)], output, m_settings, m_color, m_hooks);
    } catch (const PictureLeftOut& e) {
        outcome.failure = Outcome::Failure::LeftOut;
        outcome.message = e.what();
    } catch (const std::bad_alloc&) {
        outcome.failure = Outcome::Failure::NoMemory;
    } catch (const std::exception& e) {
        outcome.failure = Outcome::Failure::Other;
        outcome.message = e.what();
    }
    return outcome;
}

PreparedPicture PictureSupply::Take(
    int index, int dpi, const std::function<void()>& beforeCorrection)
{
    const QSize output = OutputFor(index, dpi);
    if (!m_pool)
        return PrepareHere(index, output, beforeCorrection);
    // Ahead ones prepared for a picture before this one are of no use any more.
    while (!m_pending.empty() && m_pending.front().index < index)
        m_pending.pop_front();
    m_next = std::max(m_next, index);
    const int count = int(m_pictures.size());
    while (m_next < count && m_next <= index + kPreparedAhead) {
        const int k = m_next++;
        const QSize size = OutputFor(k, dpi);
        m_pending.push_back(
            { k, size, m_pool->Submit([this, k, size] { return PrepareOnWorker(k, size); }) });
    }
    if (m_pending.empty() || m_pending.front().index != index)
        return PrepareHere(index, output, beforeCorrection);
    Pending mine = std::move(m_pending.front());
    m_pending.pop_front();
    // The resolution changed since it was handed out: a picture reduced for another size would
    // print differently from one prepared for this size, so it is prepared again.
    if (mine.output != output)
        return PrepareHere(index, output, beforeCorrection);
    Outcome outcome = mine.result.get();
    switch (outcome.failure) {
    case Outcome::Failure::None:
        break;
    case Outcome::Failure::LeftOut:
        throw PictureLeftOut(outcome.message);
    case Outcome::Failure::NoMemory:
        throw std::bad_alloc();
    case Outcome::Failure::Other:
        throw std::runtime_error(outcome.message);
    }
    PreparedPicture prepared = std::move(outcome.picture);
    // Corrected already; the progress says so in the same order as when it is done here.
    if (m_settings.ColorCorrect && beforeCorrection && prepared.bitmap.width() > 0
        && prepared.bitmap.height() > 0)
        beforeCorrection();
    return prepared;
}
