/*
 * Packs thumbnails back to back in one block, so record i starts at i * 67500 bytes. Put checks
 * and copies a bitmap in, Get copies one out, and Add is a Put at the current count. Records below
 * the count are the readable ones; Delete keeps them contiguous.
 */
#include "core/catalogue/thumbnailstore.h"

#include <cstring>

ThumbnailStore::ThumbnailStore(int capacity)
    // No value-initialisation: the block stays untouched (and unbacked) until records are stored.
    : m_data(new uchar[std::size_t(capacity > 0 ? capacity : 0) * RecordBytes])
    , m_capacity(capacity > 0 ? capacity : 0)
{
}

ThumbnailStore::~ThumbnailStore() = default;

QString ThumbnailStore::Put(int index, const QImage& bitmap)
{
    if (index < 0 || index >= m_capacity)
        return {};
    if (bitmap.format() != QImage::Format_BGR888)
        return QStringLiteral("PicSave nur für 24 Bit Images möglich");
    if (bitmap.width() != ThumbSize || bitmap.height() != ThumbSize)
        return QStringLiteral("PicSave nur Standardbreite");
    uchar* dest = Record(index);
    // Copied by row because QImage pads scan lines to 4 bytes: 450 bytes here, 452 there.
    for (int y = 0; y < ThumbSize; ++y)
        std::memcpy(dest + y * RowBytes, bitmap.constScanLine(y), RowBytes);
    // Overwriting an existing record leaves the count alone.
    if (index + 1 > m_count)
        m_count = index + 1;
    return {};
}

void ThumbnailStore::Get(int index, QImage& bitmap) const
{
    if (bitmap.format() != QImage::Format_BGR888 || bitmap.width() != ThumbSize
        || bitmap.height() != ThumbSize)
        bitmap = QImage(ThumbSize, ThumbSize, QImage::Format_BGR888);
    // Outside the count the caller gets a white thumbnail.
    if (index < 0 || index >= m_count) {
        bitmap.fill(Qt::white);
        return;
    }
    const uchar* src = Record(index);
    for (int y = 0; y < ThumbSize; ++y)
        std::memcpy(bitmap.scanLine(y), src + y * RowBytes, RowBytes);
}

void ThumbnailStore::Delete(int index)
{
    if (index < 0 || index >= m_count)
        return;
    // The ranges overlap, hence memmove. With 5 records, deleting record 1 moves 3; deleting the
    // last moves none.
    std::memmove(Record(index), Record(index + 1), std::size_t(m_count - index - 1) * RecordBytes);
    --m_count;
}

int ThumbnailStore::Add(const QImage& bitmap, QString* error)
{
    if (m_count >= m_capacity)
        return -1;
    const QString refused = Put(m_count, bitmap);
    if (!refused.isEmpty()) {
        if (error)
            *error = refused;
        return -1;
    }
    // Put has already raised the count.
    return m_count;
}
