#include "core/catalogue/catalogue.h"

#include "core/pictures/fitting.h"
#include "core/pictures/imagefiles.h"
#include "core/pictures/picturefaults.h"
#include "core/pictures/pictureloading.h"
#include "core/pictures/picturereaders.h"

#include <algorithm>

Catalogue::Catalogue(bool withThumbnails)
{
    m_pictures.reserve(MaxPictures);
    if (withThumbnails) {
        m_thumbs = std::make_unique<ThumbnailStore>(MaxPictures);
        m_thumbsRotated = std::make_unique<ThumbnailStore>(MaxPictures);
    }
}

Catalogue::~Catalogue() = default;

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
    return parts.join(QStringLiteral("\n\n"));
}

CatalogueLoadResult Catalogue::Load(const QStringList& files, const CatalogueLoadHooks& hooks)
{
    CatalogueLoadResult result;
    for (int i = 0; i < files.size(); ++i) {
        if (Count() >= MaxPictures)
            break;
        if (hooks.Continue && !hooks.Continue(i)) {
            result.Cancelled = true;
            break;
        }
        const QString& file = files[i];
        QSize size;
        QString warning;
        CatalogueEntry entry;
        try {
            if (m_thumbs) {
                entry = LoadCatalogueEntry(file);
                size = entry.pixelSize;
                warning = entry.warning;
            } else {
                const DecodedPicture picture = ReadPicture(file, QSize(1, 1));
                size = picture.fullSize;
                warning = picture.warning;
            }
        } catch (const std::exception& e) {
            // The others are still loaded; this one is named at the end.
            result.Problems << QString::fromUtf8(e.what());
            if (hooks.Failed)
                hooks.Failed(i);
            continue;
        }
        if (m_thumbs) {
            QString refused;
            if (m_thumbs->Add(entry.thumb, &refused) == -1
                || m_thumbsRotated->Add(entry.thumbRotated, &refused) == -1) {
                // Keep both stores in step with the list.
                if (m_thumbs->Count() > Count())
                    m_thumbs->Delete(Count());
                result.Problems << file + QStringLiteral(": ") + refused;
                if (hooks.Failed)
                    hooks.Failed(i);
                continue;
            }
        }
        if (!warning.isEmpty())
            result.Problems << warning;
        m_pictures.push_back({ file, size, OrientedRatio(size.height(), size.width()) });
        ++result.Added;
        if (hooks.Added)
            hooks.Added(i, Count() - 1);
    }
    return result;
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
