#include "core/catalogue/thumbnailstore.h"

#include "core/base/messages.h"

#include <cstring>

ThumbnailStore::ThumbnailStore(int capacity)
    // No value-initialisation: the block stays untouched (and unbacked) until records are stored.
    : FData(new uchar[std::size_t(capacity > 0 ? capacity : 0) * RecordBytes])
    , FCapacity(capacity > 0 ? capacity : 0)
{
}

ThumbnailStore::~ThumbnailStore() = default;

void ThumbnailStore::Put(int index, const QImage& bitmap)
{
    if (index < 0 || index >= FCapacity)
        return;
    if (bitmap.format() != QImage::Format_BGR888) {
        ShowInfo(QStringLiteral("PicSave nur für 24 Bit Images möglich"));
        return;
    }
    if (bitmap.width() != ThumbSize || bitmap.height() != ThumbSize) {
        ShowInfo(QStringLiteral("PicSave nur Standardbreite"));
        return;
    }
    uchar* dest = Record(index);
    for (int y = 0; y < ThumbSize; ++y)
        std::memcpy(dest + y * RowBytes, bitmap.constScanLine(y), RowBytes);
    if (index + 1 > FCount)
        FCount = index + 1;
}

void ThumbnailStore::Get(int index, QImage& bitmap) const
{
    if (bitmap.format() != QImage::Format_BGR888 || bitmap.width() != ThumbSize
        || bitmap.height() != ThumbSize)
        bitmap = QImage(ThumbSize, ThumbSize, QImage::Format_BGR888);
    if (index < 0 || index >= FCount) {
        bitmap.fill(Qt::white);
        return;
    }
    const uchar* src = Record(index);
    for (int y = 0; y < ThumbSize; ++y)
        std::memcpy(bitmap.scanLine(y), src + y * RowBytes, RowBytes);
}

void ThumbnailStore::Delete(int index)
{
    if (index < 0 || index >= FCount)
        return;
    std::memmove(Record(index), Record(index + 1), std::size_t(FCount - index - 1) * RecordBytes);
    --FCount;
}

int ThumbnailStore::Add(const QImage& bitmap)
{
    if (FCount >= FCapacity)
        return -1;
    int before = FCount;
    Put(FCount, bitmap);
    return FCount > before ? FCount : -1;
}
