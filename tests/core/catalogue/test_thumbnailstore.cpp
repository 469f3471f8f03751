/*
 * Exercises a fixed-capacity store of 150 x 150 thumbnails at 24 bits. Thumb paints a whole
 * picture in one grey value and ValueOf reads that value back by index, so a single number tells
 * which record ended up where. Adds, puts and deletes are judged by that number and by the count,
 * refusals by what the call returns and by a count that has not moved.
 */
#include "core/catalogue/thumbnailstore.h"
#include "support/scriptedmessages.h"

#include <gtest/gtest.h>

namespace
{
QImage Thumb(uchar value)
{
    QImage img(ThumbnailStore::ThumbSize, ThumbnailStore::ThumbSize, QImage::Format_BGR888);
    img.fill(QColor(value, value, value));
    return img;
}

// Also checks the shape of what Get hands out. The byte read is the last of the last row (150 * 3
// - 1 = 449), so a record cut short would show.
uchar ValueOf(const ThumbnailStore& store, int index)
{
    QImage img;
    store.Get(index, img);
    EXPECT_EQ(img.format(), QImage::Format_BGR888);
    EXPECT_EQ(img.size(), QSize(150, 150));
    return img.constScanLine(149)[449];
}
} // namespace

TEST(ThumbnailStore, FullStoreRefusesAdd)
{
    ScriptedMessages messages;
    ThumbnailStore store(3);
    EXPECT_EQ(store.Add(Thumb(1)), 1);
    EXPECT_EQ(store.Add(Thumb(2)), 2);
    EXPECT_EQ(store.Add(Thumb(3)), 3);
    EXPECT_EQ(store.Add(Thumb(4)), -1);
    EXPECT_EQ(store.Count(), 3);
    EXPECT_EQ(ValueOf(store, 2), 3);
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST(ThumbnailStore, PutOutsideCapacityIsIgnoredSilently)
{
    ScriptedMessages messages;
    ThumbnailStore store(500);
    store.Put(500, Thumb(9));
    store.Put(-1, Thumb(9));
    EXPECT_EQ(store.Count(), 0);
    store.Put(4, Thumb(9));
    EXPECT_EQ(store.Count(), 5); // a put beyond the end extends the count
    EXPECT_TRUE(messages.all.isEmpty());
}

TEST(ThumbnailStore, DeleteKeepsOrder)
{
    ThumbnailStore store(500);
    for (uchar v = 10; v < 15; ++v)
        store.Add(Thumb(v));
    // Records behind the gap move up: the first call removes 11, which brings 12 to index 1 for
    // the second.
    store.Delete(1);
    store.Delete(1);
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(ValueOf(store, 0), 10);
    EXPECT_EQ(ValueOf(store, 1), 13);
    EXPECT_EQ(ValueOf(store, 2), 14);

    ThumbnailStore one(500);
    one.Add(Thumb(1));
    one.Delete(0);
    EXPECT_EQ(one.Count(), 0);
}

TEST(ThumbnailStore, LastRecordOfFullStoreCanBeDeleted)
{
    ThumbnailStore store(500);
    for (int i = 0; i < 500; ++i)
        store.Add(Thumb(uchar(i % 256)));
    // The last index goes first, with nothing behind it to move. Deleting 0 then shifts all the
    // others, so the final record is the one added as 498, stored as 498 - 256 = 242.
    store.Delete(499);
    store.Delete(0);
    EXPECT_EQ(store.Count(), 498);
    EXPECT_EQ(ValueOf(store, 0), 1);
    EXPECT_EQ(ValueOf(store, 497), 498 % 256);
}

TEST(ThumbnailStore, RefusalsReturnTheirReasonAndStoreNothing)
{
    struct Case {
        QImage bitmap;
        const char* message;
    };
    QImage rgb32(150, 150, QImage::Format_RGB32);
    rgb32.fill(Qt::red);
    QImage narrow(149, 150, QImage::Format_BGR888);
    narrow.fill(Qt::red);
    const Case cases[] = {
        { rgb32, "PicSave nur für 24 Bit Images möglich" },
        { narrow, "PicSave nur Standardbreite" },
    };
    for (const Case& c : cases) {
        ThumbnailStore store(500);
        store.Add(Thumb(7));
        EXPECT_EQ(store.Put(1, c.bitmap), QString::fromUtf8(c.message));
        EXPECT_EQ(store.Count(), 1);
        QString error;
        // Put returns the reason itself; Add returns -1 and hands the reason over through the
        // pointer.
        EXPECT_EQ(store.Add(c.bitmap, &error), -1);
        EXPECT_EQ(error, QString::fromUtf8(c.message));
        EXPECT_EQ(store.Count(), 1);
    }
}

TEST(ThumbnailStore, RowsKeepTheirBytes)
{
    QImage img(150, 150, QImage::Format_BGR888);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 450; ++x)
            img.scanLine(y)[x] = uchar((x * 7 + y * 13) & 0xff);
    ThumbnailStore store(2);
    store.Add(img);
    QImage back;
    store.Get(0, back);
    EXPECT_EQ(back, img);
}
