#pragma once
// Invariants of our own picture readers (RLA, Autodesk CEL, Targa, PCX, SGI, BMP, plain PBM), of
// the icon directory check and of the routing of a file to its reader, shared by the fuzz targets
// and the seed replay test. Each check returns an empty string when the rule holds, otherwise what
// broke.
#include "core/pictures/bmpreader.h"
#include "core/pictures/celreader.h"
#include "core/pictures/formatrouting.h"
#include "core/pictures/iconfile.h"
#include "core/pictures/pbmreader.h"
#include "core/pictures/pcxreader.h"
#include "core/pictures/picturereaders.h"
#include "core/pictures/rlareader.h"
#include "core/pictures/sgireader.h"
#include "core/pictures/tgareader.h"
#include "core/pictures/tiffkind.h"

#include <optional>
#include <string>

namespace fuzzcheck
{

inline std::string CheckOutcome(const ReaderOutcome& r)
{
    const qint64 pixels = qint64(r.fullSize.width()) * r.fullSize.height();
    switch (r.status) {
    case ReaderOutcome::Status::Ok:
        if (r.image.isNull())
            return "loaded without a picture";
        if (r.image.size() != r.fullSize)
            return "picture size differs from the full size";
        if (pixels > kMaxPicturePixels)
            return "loaded a picture beyond the pixel limit";
        return {};
    case ReaderOutcome::Status::TooLarge:
        return pixels > kMaxPicturePixels ? std::string() : "too large below the limit";
    case ReaderOutcome::Status::Failed:
        return r.reason.isEmpty() ? "refused without a reason" : std::string();
    case ReaderOutcome::Status::OutOfMemory:
        return {};
    case ReaderOutcome::Status::Unsupported:
        return r.reason.isEmpty() ? "unsupported without a reason" : std::string();
    }
    return "unknown status";
}

inline std::string CheckRlaBytes(const QByteArray& bytes)
{
    return CheckOutcome(ReadRla(bytes));
}

inline std::string CheckCelBytes(const QByteArray& bytes)
{
    return CheckOutcome(ReadCel(bytes));
}

// A file our reader leaves to MagickCore breaks no rule of ours.
inline std::string CheckOptionalOutcome(const std::optional<ReaderOutcome>& r)
{
    return r ? CheckOutcome(*r) : std::string();
}

inline std::string CheckTgaBytes(const QByteArray& bytes)
{
    return CheckOptionalOutcome(ReadTga(bytes));
}

inline std::string CheckPcxBytes(const QByteArray& bytes)
{
    return CheckOptionalOutcome(ReadPcx(bytes));
}

inline std::string CheckSgiBytes(const QByteArray& bytes)
{
    return CheckOptionalOutcome(ReadSgi(bytes));
}

// Besides the common rules: every pixel is defined, so the same bytes read twice give the same
// picture.
inline std::string CheckBmpBytes(const QByteArray& bytes)
{
    const std::optional<ReaderOutcome> first = ReadBmp(bytes);
    if (const std::string problem = CheckOptionalOutcome(first); !problem.empty())
        return problem;
    if (!first || first->status != ReaderOutcome::Status::Ok)
        return {};
    const std::optional<ReaderOutcome> second = ReadBmp(bytes);
    if (!second || second->image != first->image)
        return "the same bytes read twice gave different pictures";
    return {};
}

inline std::string CheckPbmBytes(const QByteArray& bytes)
{
    return CheckOptionalOutcome(ReadPlainPbm(bytes));
}

// An icon file without a picture says why; one with a picture becomes a file Qt can read: a
// directory of that picture alone, at its size, so that choosing from it again changes nothing.
inline std::string CheckIcoBytes(const QByteArray& bytes)
{
    const IconChoice choice = ChooseIcon(bytes);
    if (choice.file.isEmpty())
        return choice.problem.isEmpty() ? "refused without a reason" : std::string();
    if (choice.size.isEmpty())
        return "chose a picture of no size";
    if (choice.file.size() < 22 || choice.file.size() < bytes.size())
        return "the prepared file lost the directory or the pictures";
    const IconChoice again = ChooseIcon(choice.file);
    if (again.file != choice.file || again.size != choice.size)
        return "choosing again changed the file";
    if (!again.problem.isEmpty())
        return "the prepared file has a problem of its own";
    return {};
}

// The reader is chosen from the first kSignatureBytes only (nothing more is read for it), a raw
// extension overrides only containers the raw formats use, and only a TIFF is a plain TIFF (the
// kind Qt reads; anything else in a TIFF goes to MagickCore).
inline std::string CheckRoutingBytes(const QByteArray& bytes)
{
    const QByteArray format = ContentFormat(bytes);
    if (format != ContentFormat(bytes.left(kSignatureBytes)))
        return "format depends on bytes beyond the signature";
    static const QList<QByteArray> known { "", "jpeg", "png", "gif", "tiff", "webp", "bmp", "ppm",
        "PSD", "SGI", "PCX", "cel", "heif", "eps" };
    if (!known.contains(format))
        return "unknown format key";
    if (GoesToRawReader(format, QStringLiteral("nef")) != (format.isEmpty() || format == "tiff"))
        return "raw extension overrides a picture signature";
    if (GoesToRawReader(format, QStringLiteral("jpg")))
        return "picture extension goes to the raw reader";
    if (TiffIsPlainKind(bytes) && format != "tiff")
        return "a file that is no TIFF taken for a plain TIFF";
    return {};
}

} // namespace fuzzcheck
