/*
 * Converts file names between system bytes and QString without loss, and derives readable and
 * absolute forms. Reading splits the bytes into valid UTF-8 runs and single stray bytes, each of
 * which becomes a lone low surrogate; writing reverses this. The readable form is for display,
 * since its replaced characters no longer lead back to the original bytes.
 */
#include "core/base/filenames.h"

#include <cerrno>
#include <climits>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char16_t kEscapeBase = 0xDC00; // low surrogates U+DC80..U+DCFF hold bytes 0x80..0xFF

bool IsEscapedByte(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF;
}

// Length of the valid UTF-8 sequence at Bytes[At], 0 when there is none (overlong forms,
// surrogates and values above U+10FFFF are not valid).
int ValidSequenceAt(const QByteArray& bytes, qsizetype at)
{
    const auto b = [&](qsizetype i) { return uchar(bytes[at + i]); };
    const uchar lead = b(0);
    if (lead < 0x80)
        return 1;
    int length = 0;
    // min is the smallest value that needs this length: C0 AF would decode to 0x2F, below 0x80,
    // and is refused as overlong.
    char32_t min = 0, value = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, min = 0x80, value = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, min = 0x800, value = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, min = 0x10000, value = lead & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the name is not valid, and its bytes are then escaped one
    // by one.
    if (at + length > bytes.size())
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (b(i) & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

QString FileNameFromBytes(const QByteArray& bytes)
{
    QString name;
    name.reserve(bytes.size());
    qsizetype runStart = 0, i = 0;
    while (i < bytes.size()) {
        const int length = ValidSequenceAt(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // The valid run so far is converted in one piece, then the stray byte: 41 DC 42 gives "A",
        // U+DCDC, "B".
        name += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        name += QChar(char16_t(kEscapeBase + uchar(bytes[i])));
        // Just one byte is passed over, so a valid character straight after a broken lead byte is
        // still recognised.
        runStart = ++i;
    }
    name += QString::fromUtf8(bytes.constData() + runStart, bytes.size() - runStart);
    return name;
}

QByteArray FileNameToBytes(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // The second half of an ordinary pair can lie in the escape range too: U+1F480 is D83D
        // DC80, and must go through toUtf8 whole.
        const char16_t c = name[i].unicode();
        // A lone low surrogate: not preceded by a high one.
        if (!IsEscapedByte(c) || (i > 0 && name[i - 1].isHighSurrogate()))
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        bytes += char(c - kEscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
}

QString ReadableFileName(const QString& name)
{
    QString readable = name;
    for (qsizetype i = 0; i < readable.size(); ++i) {
        const char16_t c = readable[i].unicode();
        // One character replaces one, so the length and the index stay right; U+DCDC is shown as
        // U+00DC.
        if (IsEscapedByte(c) && !(i > 0 && readable[i - 1].isHighSurrogate()))
            readable[i] = QChar(char16_t(c - kEscapeBase));
    }
    return readable;
}

QString ReadableBaseName(const QString& name)
{
    return ReadableFileName(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
}

QString AbsoluteFileName(const QString& name)
{
    if (name.startsWith(QLatin1Char('/')) || name.isEmpty())
        return name;
    std::vector<char> buffer(PATH_MAX);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer was too small and is worth another try; after other errors the
        // name stays relative.
        if (errno != ERANGE)
            return name;
        buffer.resize(buffer.size() * 2);
    }
    QString folder = FileNameFromBytes(QByteArray(buffer.data()));
    // The root folder already ends in a slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + (name.startsWith(QLatin1String("./")) ? name.mid(2) : name);
}
