#pragma once
// A fixed-capacity store of 150 x 150 24-bit thumbnails, one record per catalogue slot. The whole
// block is reserved once; its pages are only touched when a thumbnail is stored, so an empty
// store costs address space, not memory.
#include <QImage>
#include <QString>

#include <memory>

class ThumbnailStore
{
public:
    static constexpr int ThumbSize = 150; // pixels on each side
    static constexpr int RowBytes = ThumbSize * 3;
    static constexpr int RecordBytes = RowBytes * ThumbSize;

    explicit ThumbnailStore(int capacity);
    virtual ~ThumbnailStore();
    ThumbnailStore(const ThumbnailStore&) = delete;
    ThumbnailStore& operator=(const ThumbnailStore&) = delete;

    // Stores a 24-bit 150 x 150 bitmap as record Index; an index outside the capacity is ignored.
    // Another pixel format or size is refused: the German reason is returned, empty on success.
    QString Put(int index, const QImage& bitmap);
    // Copies record Index into Bitmap (made 24-bit, 150 x 150); Index must be below Count().
    void Get(int index, QImage& bitmap) const;
    // Removes record Index, moving the later records one position down.
    void Delete(int index);
    // Appends Bitmap; returns the new count, or -1 when the store is full or refused the bitmap
    // (Error, when given, then receives Put's reason).
    int Add(const QImage& bitmap, QString* error = nullptr);

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

private:
    uchar* Record(int index) const { return m_data.get() + std::size_t(index) * RecordBytes; }

    std::unique_ptr<uchar[]> m_data;
    int m_capacity;
    int m_count = 0;
};
