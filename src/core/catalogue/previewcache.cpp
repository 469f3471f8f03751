/*
 * Keeps finished pictures in a list ordered by last use, with a hash from key to list position. A
 * key moves from Request, which marks it pending, to Deliver, which ends that state and files the
 * picture as kept or failed. Delivery counts only while the key is pending, so giving a key up is
 * enough to have its late picture dropped.
 */
#include "core/catalogue/previewcache.h"

#include <QHashFunctions>

size_t qHash(const PreviewKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.File, key.Size.width(), key.Size.height(), key.Rotated);
}

PreviewCache::PreviewCache(qint64 boundBytes)
    : m_bound(boundBytes)
{
}

QImage PreviewCache::Find(const PreviewKey& key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return {};
    // Splicing relinks the node without copying it, so the iterators held in the index stay valid.
    m_used.splice(m_used.begin(), m_used, *it);
    return m_used.front().Picture;
}

std::shared_ptr<const PreviewCache::Ticket> PreviewCache::Request(const PreviewKey& key)
{
    if (m_index.contains(key) || m_pending.contains(key) || m_failed.contains(key))
        return nullptr;
    auto ticket = std::make_shared<Ticket>();
    m_pending.insert(key, ticket);
    return ticket;
}

void PreviewCache::KeepWantedOnly(const QSet<PreviewKey>& wanted)
{
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->GivenUp = true;
        it = m_pending.erase(it);
    }
}

bool PreviewCache::Deliver(const PreviewKey& key, const QImage& picture)
{
    if (!m_pending.remove(key))
        return false;
    if (picture.isNull()) {
        m_failed.insert(key);
        return false;
    }
    const qint64 bytes = picture.sizeInBytes();
    // A picture larger than the whole bound is not stored, yet still reported as wanted; a later
    // Request for it gets a new ticket.
    if (bytes <= m_bound) {
        m_used.push_front({ key, picture });
        m_index.insert(key, m_used.begin());
        m_bytes += bytes;
        Evict();
    }
    return true;
}

void PreviewCache::Evict()
{
    while (m_bytes > m_bound && !m_used.empty()) {
        const Entry& last = m_used.back();
        m_bytes -= last.Picture.sizeInBytes();
        // The key is a reference into the list node, so the index entry goes before the node.
        m_index.remove(last.Key);
        m_used.pop_back();
    }
}

void PreviewCache::Clear()
{
    for (const std::shared_ptr<Ticket>& ticket : std::as_const(m_pending))
        ticket->GivenUp = true;
    m_pending.clear();
    m_failed.clear();
    m_index.clear();
    m_used.clear();
    m_bytes = 0;
}
