#include "core/catalogue/catalogue.h"

#include "core/base/workerpool.h"
#include "core/pictures/fitting.h"
#include "core/pictures/imagefiles.h"
#include "core/pictures/picturefaults.h"
#include "core/pictures/pictureloading.h"
#include "core/pictures/picturereaders.h"

#include <algorithm>
#include <deque>
#include <future>

Catalogue::Catalogue(bool withThumbnails)
{
    m_pictures.reserve(MaxPictures);
    if (withThumbnails) {
        m_thumbs = std::make_unique<ThumbnailStore>(MaxPictures);
        m_thumbsRotated = std::make_unique<ThumbnailStore>(MaxPictures);
    }
}

Catalogue::~Catalogue() = default;

std::vector<QSize> Catalogue::PixelSizes() const
{
    std::vector<QSize> sizes;
    sizes.reserve(m_pictures.size());
    for (const CataloguePicture& p : m_pictures)
        sizes.push_back(p.PixelSize);
    return sizes;
}

std::vector<double> Catalogue::Ratios() const
{
    std::vector<double> ratios;
    ratios.reserve(m_pictures.size());
    for (const CataloguePicture& p : m_pictures)
        ratios.push_back(p.Ratio);
    return ratios;
}

AddCandidates Catalogue::Candidates(const QStringList& offered) const
{
    AddCandidates result;
    for (const QString& file : offered) {
        const PictureFault fault = PictureFileFault(file);
        if (fault != PictureFault::None) {
            result.Skipped << QStringLiteral("%1: %2").arg(
                QuotedFileName(file), PictureFaultText(fault));
            continue;
        }
        if (Count() + result.Files.size() >= MaxPictures) {
            result.LimitReached = true;
            result.Skipped << QStringLiteral("%1: über der Grenze von %2 Bildern")
                                  .arg(QuotedFileName(file))
                                  .arg(MaxPictures);
            continue;
        }
        result.Files << file;
    }
    return result;
}

QString LoadingMessage(
    const AddCandidates& candidates, const CatalogueLoadResult& result, int maxLines)
{
    auto listed = [maxLines](const QStringList& lines) {
        QStringList shown = lines.mid(0, maxLines);
        if (lines.size() > maxLines)
            shown << QStringLiteral("... und %1 weitere").arg(lines.size() - maxLines);
        return shown.join(QLatin1Char('\n'));
    };
    QStringList parts;
    if (candidates.LimitReached)
        parts
            << QStringLiteral("Anzahl der Bilder ist auf %1 begrenzt").arg(Catalogue::MaxPictures);
    if (!candidates.Skipped.isEmpty())
        parts << QStringLiteral("Nicht zugefügt:\n") + listed(candidates.Skipped);
    if (!result.Problems.isEmpty())
        parts << QStringLiteral("Nicht alle Bilder konnten geladen werden:\n")
                + listed(result.Problems);
    if (!result.ColourNotes.isEmpty())
        parts << listed(result.ColourNotes);
    return parts.join(QStringLiteral("\n\n"));
}

// The catalogue's part of one decoded file. Made on a worker thread, handed to the calling one.
struct DecodedCatalogueFile {
    QSize size; // full size, upright
    QString warning; // German; not empty when the file decoded only with warnings
    QString colourSpace; // the picture's colour space
    QString colourNote; // German; not empty when the file's colour profile is not used
    QImage thumb, thumbRotated; // null without thumbnails
    bool failed = false; // the file could not be read
    QString error; // why, in German, naming the file
};

namespace
{

// Throws PictureError.
void ReadInto(DecodedCatalogueFile& decoded, const QString& file, bool withThumbnails)
{
    if (withThumbnails) {
        CatalogueEntry entry = LoadCatalogueEntry(file);
        decoded.size = entry.pixelSize;
        decoded.warning = std::move(entry.warning);
        decoded.colourSpace = std::move(entry.colourSpace);
        decoded.colourNote = std::move(entry.colourNote);
        decoded.thumb = std::move(entry.thumb);
        decoded.thumbRotated = std::move(entry.thumbRotated);
    } else {
        const DecodedPicture picture = ReadPictureSize(file);
        decoded.size = picture.fullSize;
        decoded.warning = picture.warning;
        decoded.colourSpace = picture.colourSpace;
        decoded.colourNote = picture.colourNote;
    }
}

// Reads one file. Touches nothing shared, so any thread may run it. A file that cannot be read
// comes back with its error rather than as an exception, so that only plain data passes
// between the threads.
DecodedCatalogueFile DecodeFile(const QString& file, bool withThumbnails)
{
    DecodedCatalogueFile decoded;
    try {
        ReadInto(decoded, file, withThumbnails);
    } catch (const std::exception& e) {
        decoded = {};
        decoded.failed = true;
        decoded.error = QString::fromUtf8(e.what());
    }
    return decoded;
}

// The files decoded ahead of the one being added, one per thread: the workers stay busy while
// the calling thread adds, and no more than one decoded picture per thread waits.
class DecodeAhead
{
public:
    DecodeAhead(const QStringList& files, bool withThumbnails, int threads)
        : m_files(files)
        , m_withThumbnails(withThumbnails)
        , m_threads(threads)
    {
        // The reader list is built once, here, and not by the first worker that needs it.
        PictureReaders();
        m_pool = std::make_unique<WorkerPool>(threads);
    }
    ~DecodeAhead()
    {
        m_ahead.clear();
        m_pool.reset(); // drops what has not started, waits for what has
    }
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // File Index (files are taken in order, each once); Room is how many pictures the catalogue
    // can still take, so that no file beyond the limit is decoded.
    DecodedCatalogueFile Take(int index, int room)
    {
        const qsizetype end
            = std::min({ m_files.size(), qsizetype(index) + m_threads, qsizetype(index) + room });
        for (; m_handedOut < end; ++m_handedOut)
            m_ahead.push_back(
                m_pool->Submit([file = m_files[m_handedOut], thumbs = m_withThumbnails] {
                    return DecodeFile(file, thumbs);
                }));
        std::future<DecodedCatalogueFile> next = std::move(m_ahead.front());
        m_ahead.pop_front();
        return next.get();
    }

private:
    const QStringList& m_files;
    const bool m_withThumbnails;
    const int m_threads;
    qsizetype m_handedOut = 0;
    std::unique_ptr<WorkerPool> m_pool;
    std::deque<std::future<DecodedCatalogueFile>> m_ahead;
};

} // namespace

CatalogueLoadResult Catalogue::Load(
    const QStringList& files, const CatalogueLoadHooks& hooks, int threads)
{
    if (threads <= 0)
        threads = WorkerThreadCount();
    // One thread decodes on the calling thread itself, with no worker at all.
    std::unique_ptr<DecodeAhead> ahead;
    if (threads > 1 && files.size() > 1)
        ahead = std::make_unique<DecodeAhead>(files, m_thumbs != nullptr, threads);
    CatalogueLoadResult result;
    for (int i = 0; i < files.size(); ++i) {
        if (Count() >= MaxPictures)
            break;
        if (hooks.Continue && !hooks.Continue(i)) {
            result.Cancelled = true;
            break;
        }
        const DecodedCatalogueFile decoded = ahead ? ahead->Take(i, MaxPictures - Count())
                                                   : DecodeFile(files[i], m_thumbs != nullptr);
        if (decoded.failed) {
            // The others are still loaded; this one is named at the end.
            result.Problems << decoded.error;
            if (hooks.Failed)
                hooks.Failed(i);
            continue;
        }
        if (!Append(files[i], decoded, result)) {
            if (hooks.Failed)
                hooks.Failed(i);
            continue;
        }
        if (hooks.Added)
            hooks.Added(i, Count() - 1);
    }
    return result;
}

bool Catalogue::Append(
    const QString& file, const DecodedCatalogueFile& decoded, CatalogueLoadResult& result)
{
    if (m_thumbs) {
        QString refused;
        if (m_thumbs->Add(decoded.thumb, &refused) == -1
            || m_thumbsRotated->Add(decoded.thumbRotated, &refused) == -1) {
            // Keep both stores in step with the list.
            if (m_thumbs->Count() > Count())
                m_thumbs->Delete(Count());
            result.Problems << file + QStringLiteral(": ") + refused;
            return false;
        }
    }
    if (!decoded.warning.isEmpty())
        result.Problems << decoded.warning;
    if (!decoded.colourNote.isEmpty())
        result.ColourNotes << decoded.colourNote;
    m_pictures.push_back(
        { file, decoded.size, OrientedRatio(decoded.size.height(), decoded.size.width()),
            decoded.colourSpace.isEmpty() ? QStringLiteral("sRGB") : decoded.colourSpace });
    ++result.Added;
    return true;
}

void Catalogue::Remove(std::vector<int> indices)
{
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    // From the back, so the indices still to remove keep their meaning.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        const int i = *it;
        if (i < 0 || i >= Count())
            continue;
        m_pictures.erase(m_pictures.begin() + i);
        if (m_thumbs) {
            m_thumbs->Delete(i);
            m_thumbsRotated->Delete(i);
        }
    }
}

void Catalogue::Clear()
{
    std::vector<int> all(m_pictures.size());
    for (int i = 0; i < Count(); ++i)
        all[std::size_t(i)] = i;
    Remove(std::move(all));
}
