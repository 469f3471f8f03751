/*
 * Decodes a text bitmap in one forward pass over the bytes. A cursor object yields the next
 * meaningful character without consuming it; the header numbers and then the pixel digits are
 * taken from that same cursor, so width, height and pixels must be read in this order. The size is
 * checked before the image is allocated, and a count of the pixels read decides afterwards which
 * rows are kept.
 */
#include "core/pictures/pbmreader.h"

#include "core/pictures/picturereaders.h" // kMaxPicturePixels

#include <cstring>

namespace
{

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Walks the text, skipping white space and comments ('#' to the end of the line).
class Text
{
public:
    explicit Text(const QByteArray& data)
        : m_data(data)
    {
    }
    // The next character that is no space and no comment; 0 at the end.
    char Next()
    {
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos];
            if (c == '#') {
                // Stops on the line end itself, which the outer loop then skips as white space.
                while (m_pos < m_data.size() && m_data[m_pos] != '\n' && m_data[m_pos] != '\r')
                    ++m_pos;
            } else if (IsSpace(c)) {
                ++m_pos;
            } else {
                return c;
            }
        }
        return 0;
    }
    void Skip() { ++m_pos; }
    // A decimal number of the header; -1 when there is none or it exceeds Limit.
    qint64 Number(qint64 limit)
    {
        // Next() consumes nothing, so both calls see the same character.
        if (Next() < '0' || Next() > '9')
            return -1;
        qint64 value = 0;
        while (m_pos < m_data.size() && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            value = value * 10 + (m_data[m_pos++] - '0');
            // Checked after each digit, so a long run of digits is refused before the value can
            // overflow.
            if (value > limit)
                return -1;
        }
        return value;
    }

private:
    // Only a reference: the array must outlive this object.
    const QByteArray& m_data;
    qsizetype m_pos = 2; // behind "P1"
};

} // namespace

std::optional<ReaderOutcome> ReadPlainPbm(const QByteArray& data)
{
    if (!data.startsWith("P1"))
        return std::nullopt;
    Text text(data);
    const qint64 width = text.Number(kMaxPicturePixels), height = text.Number(kMaxPicturePixels);
    if (width <= 0 || height <= 0)
        return FailedOutcome(QStringLiteral("PBM: ungültige Bildgröße"));
    if (width * height > kMaxPicturePixels)
        return TooLargeOutcome(QSize(int(width), int(height)));
    // Every pixel is at least one character.
    if (width * height > data.size() * 256)
        return FailedOutcome(QStringLiteral("PBM: die Datei ist viel kleiner, als die Bildgröße "
                                            "verlangt"));
    QImage image(int(width), int(height), QImage::Format_Grayscale8);
    if (image.isNull())
        return OutOfMemoryOutcome(image.size());
    // Rows that are never reached stay white.
    image.fill(0xff);
    qint64 read = 0;
    bool wrongCharacter = false;
    for (int y = 0; y < height && !wrongCharacter; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const char c = text.Next();
            if (c != '0' && c != '1') {
                wrongCharacter = c != 0;
                break;
            }
            // Moves on by one character only, which is why digits need no separator.
            text.Skip();
            line[x] = c == '1' ? 0 : 0xff;
            ++read;
        }
        if (read < (y + 1) * width)
            break;
    }
    // Rounds down: with a width of 4 and 10 pixels read, 2 rows are whole and row 2, begun with 2
    // pixels, is whitened below.
    const int rowsWhole = int(read / width);
    if (rowsWhole == 0)
        return FailedOutcome(QStringLiteral("PBM: keine Zeile lesbar"));
    if (rowsWhole < height) // the row begun is missing too
        std::memset(image.scanLine(rowsWhole), 0xff, size_t(image.bytesPerLine()));
    return LoadedOutcome(std::move(image),
        rowsWhole < height ? MissingRowsReason("PBM", int(height - rowsWhole), int(height))
                           : QString());
}
