#pragma once
// The preview of one sheet in the main window: the paper with its printable area and margins,
// and for every catalogue place the picture's thumbnail, cell and frame outlines, cut marks and
// name, drawn to scale. Lengths are mm on the paper; positions are pixels of this panel.
#include "core/catalogue/catalogue.h"
#include "core/catalogue/previewcache.h"
#include "core/layout/layoutpreview.h"
#include "core/layout/pagegeometry.h"
#include "core/layout/pagelayout.h"
#include "core/print/printjob.h"
#include "ui/controls/graphiccontrols.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A small yellow triangle with an exclamation mark, the sign desktops use for a warning.
class WarningSignItem : public GraphicItem
{
public:
    static constexpr int Size = 14;
    using GraphicItem::GraphicItem;
    void Paint(QPainter& painter) const override;
};

struct ColorCorrection;
class QTimer;
class WorkerPool;

// The preview controls of one catalogue place: slot i shows catalogue picture i when it lies on
// the sheet shown. Where the picture lies and whether it is turned is the layout's; a slot only
// remembers which picture it holds: the thumbnail, or the picture read at the size the screen
// shows it once that has been made.
struct PreviewSlot {
    ImageItem* Preview = nullptr; // the picture, stretched to the picture's rectangle
    DecorationItem* Decorations = nullptr; // cut marks and file name, as on the paper
    ShapeItem* CellShape = nullptr; // grey outline of the cell (picture plus frame band)
    ShapeItem* FrameShape = nullptr; // black outline of the picture plus its frame
    // Shown at the picture's top-right corner when it prints below kLowPpi (on screen only).
    // LowPpi is that resolution, 0 when it is enough; LowResolutionTip(index) says it in words.
    WarningSignItem* Warning = nullptr;
    double LowPpi = 0;
    RectMM PictureMM; // where the layout prints the picture
    bool ShownRotated = false; // orientation of the thumbnail Preview holds
    QSize ScreenSize; // the picture's rectangle in pixels of the screen
    PreviewKey Sharp; // the picture Preview holds when ShowsSharp, else the one last asked for
    bool ShowsSharp = false; // Preview holds the picture of Sharp rather than the thumbnail
    QImage SharpPicture; // that picture as read, before the correction
};

class SheetPreview : public GraphicPanel
{
public:
    static constexpr int MaxPictures = Catalogue::MaxPictures;
    static constexpr int MinSize = 209;

    // Pictures is the catalogue whose thumbnails the slots show; it outlives the preview.
    SheetPreview(const Catalogue& pictures, QWidget* parent);
    ~SheetPreview() override;

    // Scales the sheet of Geometry to the panel's size and places the paper, printable area and
    // margins; with a layout that fits, every picture's outlines and decorations at its place,
    // and a warning sign on those whose effective resolution (Ppis, list order) is low;
    // otherwise the reason on the empty sheet (the pictures' places stay as they were).
    void Place(const PageGeometry& geometry, const PageMarginsMM& margins,
        const LayoutResult& layout, const PrintSettings& decorations,
        std::span<const std::optional<double>> ppis);
    // Shows the pictures of Shown (the sheet selected) and hides the others. A thumbnail is
    // fetched only when its slot appears or turns; Decorated shows cut marks and names.
    void ShowPage(const LayoutResult& layout, SlotRange shown, bool decorated);
    // The thumbnails through Correction from now on, or as they are (null). Those shown already
    // are fetched again a few per pass of the event loop, so that a drag in the colour dialog
    // stays smooth meanwhile.
    void ShowCorrected(const ColorCorrection* correction);
    // The soft proof: the thumbnails (corrected or not) through Proof from now on, or as they
    // are (null). Those shown already are redrawn a few at a time, as for ShowCorrected.
    void ShowProof(std::shared_ptr<const ColourTransform> proof);
    bool CorrectedPending() const { return m_correctedPending; }
    // Slots from Index on show nothing until the next ShowPage fetches their thumbnails again,
    // and name the picture now at their place.
    void ResetFrom(int index);
    // The name a slot's decorations print.
    void SetCaption(int index, const QString& caption);

    const PreviewSlot& Slot(int index) const { return m_slots[std::size_t(index)]; }
    // The tooltip of a picture with a warning sign: why (made when asked, not at every refresh).
    QString LowResolutionTip(int index) const;
    const PreviewTransform& Scale() const { return m_scale; }
    // The pictures made at screen size and kept for the slots.
    const PreviewCache& SharpPictures() const { return m_sharp; }
    // No picture is being made or waits to be asked for: the shown slots are as sharp as they
    // get (a file that cannot be read at screen size keeps its thumbnail).
    bool SharpSettled() const;
    // "Bildformat größer als Druckseite", shown when not one picture fits.
    const LabelItem& NoFitLabel() const { return *m_noFit; }

protected:
    // The tooltip of a picture with a warning sign says why.
    bool event(QEvent* event) override;

private:
    void FetchThumbnail(int index, bool rotated);
    // The slot's picture again: the screen-size one when it shows it, else the thumbnail.
    void RefreshPicture(int index);
    void ContinueCorrected();
    // The picture of Key shown in slot Index, through the correction when one is set.
    void ShowSharp(int index, const PreviewKey& key, const QImage& picture);
    // The key of what a shown slot would show at screen size.
    PreviewKey SharpKeyOf(int index) const;
    // Asks the workers for the screen-size pictures of the shown slots that lack them.
    void RequestSharp();
    void SharpArrived(const PreviewKey& key, const QImage& picture);

    const Catalogue& m_pictures;
    ShapeItem* m_paper;
    ShapeItem* m_printable;
    ShapeItem* m_insideMargins;
    LabelItem* m_noFit;
    std::array<PreviewSlot, MaxPictures> m_slots;
    PreviewTransform m_scale;
    SlotRange m_shown;
    const ColorCorrection* m_correction = nullptr;
    std::shared_ptr<const ColourTransform> m_proof;
    int m_correctedNext = 0; // next slot of a corrected refresh
    bool m_correctedPending = false;
    // Thumbnail bitmaps of slots that were hidden, for the next slots shown to reuse.
    static constexpr std::size_t kSpareThumbnails = 64;
    std::vector<QImage> m_spareThumbnails;
    // The pictures at screen size: kept in the cache, made on the workers (started at the first
    // one wanted), asked for once the sheet has held still for a moment, so that typing in a
    // format edit does not set the workers on sizes that are gone at the next keystroke.
    PreviewCache m_sharp;
    std::unique_ptr<WorkerPool> m_workers;
    QTimer* m_sharpTimer;
    int m_sharpInFlight = 0;
    bool m_sharpChanged = false; // a shown place changed its size or picture since the last ask
};
