#pragma once
// The sheet preview's pictures made at the size the screen shows them, kept so that a sheet
// shown again (a page tab clicked back, a window resized back) is sharp at once. The cache holds
// at most Bound bytes of bitmaps and forgets the picture used longest ago first. It also knows
// which pictures are being made: one that arrives after the sheet stopped wanting it (its size
// or sheet changed meanwhile) is dropped. Sizes are pixels of the screen. Used on one thread;
// only a request's ticket is read by the worker that makes the picture.
#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QString>

#include <atomic>
#include <list>
#include <memory>

// One picture of the preview: a file at a size, upright or turned as the layout places it.
struct PreviewKey {
    QString File;
    QSize Size;
    bool Rotated = false;
    friend bool operator==(const PreviewKey&, const PreviewKey&) = default;
};
size_t qHash(const PreviewKey& key, size_t seed = 0) noexcept;

class PreviewCache
{
public:
    static constexpr qint64 DefaultBoundBytes = qint64(64) << 20;

    // A picture being made. Given up turns true once nobody wants it any more, so that a worker
    // that has not begun it can leave it.
    struct Ticket {
        std::atomic<bool> GivenUp { false };
    };

    explicit PreviewCache(qint64 boundBytes = DefaultBoundBytes);

    // The picture kept for Key, which becomes the one used last; null when none is kept.
    QImage Find(const PreviewKey& key);
    // Key is wanted and not kept: the ticket to make it with, or null when it is being made
    // already or could not be made before.
    std::shared_ptr<const Ticket> Request(const PreviewKey& key);
    // Gives up every picture being made whose key is not in Wanted.
    void KeepWantedOnly(const QSet<PreviewKey>& wanted);
    // A picture made for Key (null: the file could not be read at that size). True when it is
    // still wanted; it is then kept as far as the bound allows. A picture no longer wanted is
    // dropped.
    bool Deliver(const PreviewKey& key, const QImage& picture);
    // Forgets every picture and every request.
    void Clear();

    qint64 Bytes() const { return m_bytes; }
    qint64 Bound() const { return m_bound; }
    int Count() const { return int(m_used.size()); }
    bool Contains(const PreviewKey& key) const { return m_index.contains(key); }
    bool Pending(const PreviewKey& key) const { return m_pending.contains(key); }

private:
    struct Entry {
        PreviewKey Key;
        QImage Picture;
    };
    void Evict();

    const qint64 m_bound;
    qint64 m_bytes = 0;
    std::list<Entry> m_used; // the one used last first
    QHash<PreviewKey, std::list<Entry>::iterator> m_index;
    QHash<PreviewKey, std::shared_ptr<Ticket>> m_pending;
    QSet<PreviewKey> m_failed; // not asked for again: the thumbnail stays
};
