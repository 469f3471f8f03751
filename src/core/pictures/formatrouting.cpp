#include "core/pictures/formatrouting.h"

#include <QStringList>

#include <cstring>

namespace
{

bool StartsWith(const QByteArray& head, const char* magic, int length, int at = 0)
{
    return head.size() >= at + length && std::memcmp(head.constData() + at, magic, length) == 0;
}

uchar At(const QByteArray& head, int i)
{
    return i < head.size() ? uchar(head[i]) : 0;
}

// ZSoft PCX: a lone 10 would match too much text, so version, encoding and depth must fit too.
bool IsPcx(const QByteArray& head)
{
    if (head.size() < 4 || At(head, 0) != 0x0a || At(head, 2) != 1)
        return false;
    const uchar version = At(head, 1), bits = At(head, 3);
    return (version == 0 || (version >= 2 && version <= 5))
        && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
}

// An ISO media file ("ftyp" box) whose major brand is a still picture of HEIF or AVIF.
bool IsHeif(const QByteArray& head)
{
    if (!StartsWith(head, "ftyp", 4, 4) || head.size() < 12)
        return false;
    static const char* const brands[]
        = { "heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis" };
    for (const char* brand : brands)
        if (StartsWith(head, brand, 4, 8))
            return true;
    return false;
}

} // namespace

QByteArray ContentFormat(const QByteArray& head)
{
    if (StartsWith(head, "\xff\xd8\xff", 3))
        return "jpeg";
    if (StartsWith(head, "\x89PNG\r\n\x1a\n", 8))
        return "png";
    if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6))
        return "gif";
    if (StartsWith(head, "II*\0", 4) || StartsWith(head, "MM\0*", 4))
        return "tiff";
    if (StartsWith(head, "RIFF", 4) && StartsWith(head, "WEBP", 4, 8))
        return "webp";
    if (StartsWith(head, "BM", 2))
        return "bmp";
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6'
        && QChar(head[2]).isSpace())
        return "ppm";
    if (StartsWith(head, "8BPS", 4))
        return "PSD";
    if (At(head, 0) == 0x01 && At(head, 1) == 0xda)
        return "SGI";
    if (IsPcx(head))
        return "PCX";
    if (At(head, 0) == 0x19 && At(head, 1) == 0x91) // 0x9119, little-endian
        return "cel";
    if (IsHeif(head))
        return "heif";
    if (StartsWith(head, "%!PS-Adobe-", 11) || StartsWith(head, "\xc5\xd0\xd3\xc6", 4))
        return "eps";
    return {};
}

bool IsRawExtension(const QString& suffix)
{
    static const QStringList raw { QStringLiteral("dng"), QStringLiteral("cr2"),
        QStringLiteral("cr3"), QStringLiteral("nef"), QStringLiteral("arw"), QStringLiteral("orf"),
        QStringLiteral("rw2"), QStringLiteral("raf"), QStringLiteral("pef") };
    return raw.contains(suffix);
}

bool GoesToRawReader(const QByteArray& format, const QString& suffix)
{
    // Fujifilm's RAF begins with its own name; Canon's CR3 is an ISO file of brand "crx ".
    return IsRawExtension(suffix) && (format.isEmpty() || format == "tiff");
}
