// The sheet preview's cache of screen-size pictures: its bound in bytes, which picture it
// forgets first, and pictures that arrive after their size or sheet stopped being wanted.
#include "core/catalogue/previewcache.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
// 100 x 100 at 24 bits: 30,000 bytes each.
PreviewKey Key(char name, int width = 100, bool rotated = false)
{
    return { QStringLiteral("/fotos/%1.jpg").arg(QLatin1Char(name)), QSize(width, 100), rotated };
}

QImage Picture(int width = 100)
{
    QImage picture(width, 100, QImage::Format_BGR888);
    picture.fill(Qt::gray);
    return picture;
}

// Asks for Key and hands the picture in, as the preview's workers do.
bool Made(PreviewCache& cache, const PreviewKey& key)
{
    return cache.Request(key) && cache.Deliver(key, Picture(key.Size.width()));
}

TEST(PreviewCacheTest, KeepsWithinItsBoundForgettingTheLeastRecentlyUsed)
{
    // Steps: a letter is a picture made, "?x" a picture looked up (used again).
    struct Row {
        const char* steps;
        const char* kept; // in the order the cache holds them, used last first
    };
    const Row rows[] = {
        { "abc", "cba" },
        { "abcd", "dcb" }, // three fit: the oldest goes
        { "abc?ad", "dac" }, // a look-up keeps a picture
        { "abc?a?bd", "dba" },
        { "abc?x?cd", "dcb" }, // a miss changes nothing
        { "abcdef", "fed" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        PreviewCache cache(3 * Picture().sizeInBytes());
        for (const char* s = row.steps; *s; ++s) {
            if (*s == '?')
                cache.Find(Key(*++s));
            else
                ASSERT_TRUE(Made(cache, Key(*s)));
        }
        QString kept;
        for (char c = 'a'; c <= 'z'; ++c)
            if (cache.Contains(Key(c)))
                kept += QLatin1Char(c);
        QString expected = QString::fromLatin1(row.kept);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(kept, expected);
        EXPECT_LE(cache.Bytes(), cache.Bound());
        // Each picture made from now on forgets the one used longest ago.
        for (qsizetype k = qsizetype(qstrlen(row.kept)) - 1; k >= 0; --k) {
            ASSERT_TRUE(Made(cache, Key(char('t' + k))));
            EXPECT_FALSE(cache.Contains(Key(row.kept[k]))) << row.kept[k];
            if (k > 0) {
                EXPECT_TRUE(cache.Contains(Key(row.kept[k - 1]))) << row.kept[k - 1];
            }
        }
    }
}

TEST(PreviewCacheTest, SizeAndTurnAreDifferentPictures)
{
    PreviewCache cache;
    ASSERT_TRUE(Made(cache, Key('a')));
    EXPECT_TRUE(cache.Find(Key('a', 120)).isNull());
    EXPECT_TRUE(cache.Find(Key('a', 100, true)).isNull());
    EXPECT_EQ(cache.Find(Key('a')).size(), QSize(100, 100));
    EXPECT_EQ(cache.Bytes(), Picture().sizeInBytes());
}

TEST(PreviewCacheTest, APictureLargerThanTheBoundIsShownButNotKept)
{
    PreviewCache cache(2 * Picture().sizeInBytes());
    ASSERT_TRUE(Made(cache, Key('a')));
    const PreviewKey big = Key('b', 300);
    ASSERT_TRUE(cache.Request(big));
    EXPECT_TRUE(cache.Deliver(big, Picture(300)));
    EXPECT_FALSE(cache.Contains(big));
    EXPECT_TRUE(cache.Contains(Key('a')));
    EXPECT_EQ(cache.Bytes(), Picture().sizeInBytes());
}

TEST(PreviewCacheTest, PicturesNoLongerWantedAreGivenUpAndDroppedOnArrival)
{
    PreviewCache cache;
    const PreviewKey before = Key('a', 100);
    const PreviewKey after = Key('a', 140); // the slot grew while the first was being made
    const std::shared_ptr<const PreviewCache::Ticket> old = cache.Request(before);
    ASSERT_TRUE(old);
    EXPECT_FALSE(cache.Request(before)) << "asked for twice while being made";
    const std::shared_ptr<const PreviewCache::Ticket> current = cache.Request(after);
    ASSERT_TRUE(current);

    cache.KeepWantedOnly({ after });
    EXPECT_TRUE(old->GivenUp);
    EXPECT_FALSE(current->GivenUp);
    EXPECT_FALSE(cache.Deliver(before, Picture(100)));
    EXPECT_FALSE(cache.Contains(before));
    EXPECT_TRUE(cache.Deliver(after, Picture(140)));
    EXPECT_TRUE(cache.Contains(after));
    // Once kept it is not made again; the old size may be asked for anew.
    EXPECT_FALSE(cache.Request(after));
    EXPECT_TRUE(cache.Request(before));
    // A picture nobody asked for is not taken either.
    EXPECT_FALSE(cache.Deliver(Key('q'), Picture()));
    EXPECT_FALSE(cache.Contains(Key('q')));
}

TEST(PreviewCacheTest, AFileThatCannotBeReadIsNotAskedForAgain)
{
    PreviewCache cache;
    const PreviewKey key = Key('a');
    ASSERT_TRUE(cache.Request(key));
    EXPECT_FALSE(cache.Deliver(key, QImage()));
    EXPECT_FALSE(cache.Request(key));
    EXPECT_EQ(cache.Count(), 0);
    cache.Clear();
    EXPECT_TRUE(cache.Request(key));
}

TEST(PreviewCacheTest, ClearGivesUpWhatIsBeingMade)
{
    PreviewCache cache;
    ASSERT_TRUE(Made(cache, Key('a')));
    const std::shared_ptr<const PreviewCache::Ticket> ticket = cache.Request(Key('b'));
    cache.Clear();
    EXPECT_TRUE(ticket->GivenUp);
    EXPECT_EQ(cache.Bytes(), 0);
    EXPECT_FALSE(cache.Deliver(Key('b'), Picture()));
}
} // namespace
