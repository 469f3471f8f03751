#pragma once
// The catalogue: up to 500 pictures in list order, each with its file, full pixel size (upright,
// EXIF orientation applied) and oriented ratio, and, for the windows, two 150 x 150 thumbnail
// stores (upright and turned). Picture i of the catalogue is list row i and thumbnail record i
// in both stores. The catalogue reports; it never shows a message: failures come back with
// their German reasons, and the caller decides how to tell the user.
#include "core/catalogue/thumbnailstore.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

struct CataloguePicture {
    QString FileName; // absolute or as given
    QSize PixelSize; // full size, upright
    double Ratio = 0; // oriented ratio (see OrientedRatio)
    QString ColourSpace; // "sRGB", "Adobe RGB (1998)", a profile's description
};

// Which of the files offered would be added: picture files that exist, up to the limit.
struct AddCandidates {
    QStringList Files; // in the order offered
    bool LimitReached = false; // files beyond the 500th were left out
    // One German line per file left out ("\"a.psd\": kein bekanntes Bildformat"): not a picture
    // by its extension, not a readable file, or beyond the limit; in the order offered.
    QStringList Skipped;
};

// What the loading loop asks of the program around it. Every member may be left empty.
struct CatalogueLoadHooks {
    // Before file Index (counting from 0 among the files given) is read: false cancels the rest.
    std::function<bool(int index)> Continue;
    // File Index was read and became catalogue picture Picture.
    std::function<void(int index, int picture)> Added;
    // File Index could not be read (the reason is in the result's Problems).
    std::function<void(int index)> Failed;
};

struct CatalogueLoadResult {
    int Added = 0;
    bool Cancelled = false;
    // One German line per file that could not be read or decoded only with warnings, in order.
    QStringList Problems;
    // One German line per file that loaded but whose colour profile is not used, in order.
    QStringList ColourNotes;
};

// The one message at the end of loading: the limit, the files left out and the files that
// could not be read; empty when all went in. At most MaxLines files are named, then a count.
QString LoadingMessage(
    const AddCandidates& candidates, const CatalogueLoadResult& result, int maxLines = 30);

struct DecodedCatalogueFile; // what a worker hands back for one file

class Catalogue
{
public:
    static constexpr int MaxPictures = 500;

    // Without thumbnails (batch printing), only files, sizes and ratios are kept, and no
    // thumbnail is scaled or turned; each file is still decoded (JPEG at its smallest scale), so
    // a damaged picture is found and named while loading.
    explicit Catalogue(bool withThumbnails = true);
    ~Catalogue();
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    int Count() const { return int(m_pictures.size()); }
    const CataloguePicture& At(int index) const { return m_pictures[std::size_t(index)]; }
    std::span<const CataloguePicture> Pictures() const { return m_pictures; }
    // Oriented ratio of every picture, list order (the layout's input).
    std::vector<double> Ratios() const;
    // Full pixel size of each picture, upright, list order.
    std::vector<QSize> PixelSizes() const;
    bool HasThumbnails() const { return m_thumbs != nullptr; }
    // The thumbnail store, upright or turned by 90 degrees counter-clockwise; needs thumbnails.
    const ThumbnailStore& Thumbnails(bool rotated) const
    {
        return rotated ? *m_thumbsRotated : *m_thumbs;
    }

    // The files among Offered that would be added now: existing picture files, as many as the
    // limit leaves room for.
    AddCandidates Candidates(const QStringList& offered) const;
    // Reads Files (normally Candidates' result) and appends the pictures that can be read, in
    // the order given. Threads decode ahead of the one being added (0: WorkerThreadCount());
    // the hooks are called on the calling thread, in order, whatever the count. With more than
    // one, the next files are already being decoded when Continue is asked about them; a cancel
    // drops them unseen.
    CatalogueLoadResult Load(
        const QStringList& files, const CatalogueLoadHooks& hooks = {}, int threads = 0);
    // Removes the pictures at Indices (any order, duplicates ignored); later pictures move up.
    void Remove(std::vector<int> indices);
    void Clear();

private:
    // Stores one decoded file as the next picture; false when the stores refused it.
    bool Append(
        const QString& file, const DecodedCatalogueFile& decoded, CatalogueLoadResult& result);

    std::vector<CataloguePicture> m_pictures;
    std::unique_ptr<ThumbnailStore> m_thumbs;
    std::unique_ptr<ThumbnailStore> m_thumbsRotated;
};
