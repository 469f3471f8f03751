/*
 * Draws one sheet to scale and keeps its pictures as sharp as the screen allows. Place works out
 * the scale, puts the items in position and records each picture's size and resolution; ShowPage,
 * called after it, uses these to show or hide the slots and fills new ones with thumbnails. Once
 * things hold still, a timer has RequestSharp send the missing screen-size pictures to worker
 * threads, whose results come back through SharpArrived to ShowSharp. Slots and counters are
 * touched on the panel's own thread; the workers get copies. Colour changes redraw the shown slots
 * in small passes.
 */
#include "ui/windows/sheetpreview.h"

#include "core/base/filenames.h"
#include "core/base/workerpool.h"
#include "core/colour/colorengine.h"
#include "core/layout/sheetinsight.h"
#include "core/pictures/pictureloading.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <utility>

void WarningSignItem::Paint(QPainter& painter) const
{
    // Half a pixel inwards, the one-pixel outline falls on whole pixels. In the 14-pixel box the
    // triangle runs from 0.5 to 13.5, the stroke from 5 to 9, and the dot sits at 11.3.
    const QRectF r = QRectF(BoundsRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath triangle;
    triangle.moveTo(r.center().x(), r.top());
    triangle.lineTo(r.right(), r.bottom());
    triangle.lineTo(r.left(), r.bottom());
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 70, 0), 1));
    painter.setBrush(QColor(255, 204, 0));
    painter.drawPath(triangle);
    painter.setPen(QPen(Qt::black, 1.6));
    const double x = r.center().x();
    painter.drawLine(QPointF(x, r.top() + 4.5), QPointF(x, r.bottom() - 4.5));
    painter.drawPoint(QPointF(x, r.bottom() - 2.2));
    painter.restore();
}

namespace
{
QRect ToQRect(const PixelRect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}
} // namespace

SheetPreview::SheetPreview(const Catalogue& pictures, QWidget* parent)
    : GraphicPanel(parent)
    , m_pictures(pictures)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setMinimumSize(MinSize, MinSize);
    setAutoFillBackground(true);
    // The page shapes lie below all slot controls.
    m_paper = Create<ShapeItem>();
    m_printable = Create<ShapeItem>();
    m_printable->SetPen(Qt::red, Qt::DotLine);
    m_printable->SetBrush(Qt::white, true);
    m_insideMargins = Create<ShapeItem>();
    m_insideMargins->SetPen(QColor(192, 192, 192), Qt::DashLine);
    m_insideMargins->SetBrush(Qt::white, true);
    for (ShapeItem* s : { m_paper, m_printable, m_insideMargins })
        s->SetVisible(true);
    // Items created later lie above earlier ones, so the white fills of cell and frame come before
    // the picture, and the decorations after it.
    for (PreviewSlot& slot : m_slots) {
        slot.CellShape = Create<ShapeItem>();
        slot.CellShape->SetPen(QColor(128, 128, 128));
        slot.CellShape->SetBrush(Qt::white, true);
        slot.FrameShape = Create<ShapeItem>();
        slot.FrameShape->SetPen(Qt::black);
        slot.FrameShape->SetBrush(Qt::white, true);
        slot.Preview = Create<ImageItem>();
        slot.Decorations = Create<DecorationItem>();
    }
    // Above every picture: a sign never hides behind the next cell.
    for (PreviewSlot& slot : m_slots)
        slot.Warning = Create<WarningSignItem>();
    // Above all slots: shown on the empty sheet when the format fits nowhere on it.
    m_noFit = Create<LabelItem>();
    m_noFit->SetCaption(QStringLiteral("Bildformat größer als Druckseite"));
    m_sharpTimer = new QTimer(this);
    m_sharpTimer->setSingleShot(true);
    // Starting the timer again begins the 100 ms anew, so a run of quick changes ends in one
    // request after the last of them.
    m_sharpTimer->setInterval(100);
    connect(m_sharpTimer, &QTimer::timeout, this, &SheetPreview::RequestSharp);
}

SheetPreview::~SheetPreview()
{
    // The workers post their pictures to this panel: they end before it does.
    m_workers.reset();
}

void SheetPreview::Place(const PageGeometry& geometry, const PageMarginsMM& margins,
    const LayoutResult& layout, const PrintSettings& decorations,
    std::span<const std::optional<double>> ppis)
{
    m_scale = ComputePreviewScale(width(), height(), geometry);
    const double pixelRatio = devicePixelRatioF();
    m_noFit->SetVisible(!layout.Fits());
    if (layout.Fits()) {
        // Slots are indexed by the place in the list without a check: the layout may hold at most
        // MaxPictures pictures.
        for (std::size_t i = 0; i < layout.Pictures.size(); ++i) {
            PreviewSlot& slot = m_slots[i];
            const SlotPreviewRects r
                = PreviewSlotRects(m_scale, layout.Pictures[i], layout.FrameMM, 0);
            slot.Preview->SetBoundsRect(ToQRect(r.Picture));
            slot.FrameShape->SetBoundsRect(ToQRect(r.Frame));
            slot.CellShape->SetBoundsRect(ToQRect(r.Cell));
            // The frame's outline is one pixel larger than its span; the marks lie on its lines.
            const PixelRect& p = r.Picture;
            const PixelRect& f = r.Frame;
            // The picture passes its edge one past the last pixel, the frame its last pixel: a
            // picture at 20 with width 80 gives 20 and 100, a frame at 10 with width 101 gives 10
            // and 110.
            slot.Decorations->SetPlace({ p.Left, p.Top, p.Left + p.Width, p.Top + p.Height },
                { f.Left, f.Top, f.Left + f.Width - 1, f.Top + f.Height - 1 }, m_scale.ScaleY,
                decorations);
            // A missing or empty resolution counts as good enough, and so does exactly kLowPpi.
            const bool low = i < ppis.size() && ppis[i] && *ppis[i] < kLowPpi;
            slot.LowPpi = low ? *ppis[i] : 0;
            slot.PictureMM = layout.Pictures[i].Picture;
            // Sharp pictures are made in device pixels: a place 200 wide at a pixel ratio of 1.5
            // needs 300.
            const QSize screenSize(
                int(std::lround(p.Width * pixelRatio)), int(std::lround(p.Height * pixelRatio)));
            // A place that merely moves keeps its picture; a new size sets the flag that ShowPage
            // turns into a timer start.
            if (slot.ScreenSize != screenSize) {
                slot.ScreenSize = screenSize;
                m_sharpChanged = true;
            }
            const int size = WarningSignItem::Size;
            // Two pixels in from the top-right corner: on a picture 100 wide the sign starts at 84
            // and ends at 98. On one narrower than 16 it starts at the left edge.
            slot.Warning->SetBounds(
                p.Left + std::max(0, p.Width - size - 2), p.Top + 2, size, size);
        }
    }
    const PageShapeRects r = PreviewPageShapes(m_scale, geometry, margins);
    m_paper->SetBoundsRect(ToQRect(r.Paper));
    m_printable->SetBoundsRect(ToQRect(r.Printable));
    m_insideMargins->SetBoundsRect(ToQRect(r.InsideMargins));
    // The reason stands in the middle of the sheet, or at its left edge when it is wider.
    const QRect paper = ToQRect(r.Paper);
    // A label of 160 on paper 200 wide starts 20 pixels in; one of 240 would give -20 and starts
    // at 2 instead.
    const int left = paper.left() + std::max(2, (paper.width() - m_noFit->Width()) / 2);
    m_noFit->SetBounds(
        left, paper.center().y() - m_noFit->Height() / 2, m_noFit->Width(), m_noFit->Height());
}

void SheetPreview::ShowPage(const LayoutResult& layout, SlotRange shown, bool decorated)
{
    m_shown = shown;
    for (int i = 0; i < MaxPictures; ++i) {
        PreviewSlot& slot = m_slots[std::size_t(i)];
        // The layout must reach as far as the pictures shown, since it is read at the same index.
        if (shown.Contains(i) && i < m_pictures.Count()) {
            const bool rotated = layout.Pictures[std::size_t(i)].Rotated;
            slot.FrameShape->SetVisible(true);
            slot.CellShape->SetVisible(true);
            // A slot that is already visible and not turned keeps its bitmap, which makes frequent
            // refreshes cheap. It also means that a different picture at this place goes unnoticed
            // until ResetFrom has hidden the slot.
            if (!slot.Preview->Visible() || rotated != slot.ShownRotated) {
                // The thumbnail stands in until the picture at screen size is there; one kept
                // from an earlier visit of this sheet is there at once.
                slot.ShowsSharp = false;
                slot.SharpPicture = QImage();
                m_sharpChanged = true;
                FetchThumbnail(i, rotated);
                slot.Preview->SetVisible(true);
                // Must be set before SharpKeyOf, which reads the orientation from the slot.
                slot.ShownRotated = rotated;
                const PreviewKey key = SharpKeyOf(i);
                if (const QImage kept = m_sharp.Find(key); !kept.isNull())
                    ShowSharp(i, key, kept);
            }
            slot.Decorations->SetVisible(decorated);
            slot.Warning->SetVisible(slot.LowPpi > 0);
        } else if (slot.Preview->Visible() || slot.FrameShape->Visible()) {
            slot.Preview->SetVisible(false);
            // The thumbnail's memory goes to the next slot that appears: taking fresh memory
            // from the system for every thumbnail of every sheet shown costs more than the copy.
            if (m_spareThumbnails.size() < kSpareThumbnails && !slot.ShowsSharp
                && !slot.Preview->Picture().isNull())
                m_spareThumbnails.push_back(std::move(slot.Preview->Picture()));
            slot.Preview->ReleasePicture();
            slot.ShowsSharp = false;
            slot.SharpPicture = QImage();
            slot.FrameShape->SetVisible(false);
            slot.CellShape->SetVisible(false);
            slot.Decorations->SetVisible(false);
            slot.Warning->SetVisible(false);
        }
    }
    // A refresh that leaves every shown place as it was (a batch still loading refreshes a few
    // times a second) does not put the pictures off again.
    if (std::exchange(m_sharpChanged, false))
        m_sharpTimer->start();
}

// Slots with the same file, pixel size and orientation get equal keys and so share one kept
// picture. The index must lie within the catalogue.
PreviewKey SheetPreview::SharpKeyOf(int index) const
{
    const PreviewSlot& slot = m_slots[std::size_t(index)];
    return { m_pictures.At(index).FileName, slot.ScreenSize, slot.ShownRotated };
}

bool SheetPreview::SharpSettled() const
{
    // The timer covers a request still to come, the counter the jobs handed out whose results have
    // not arrived.
    return !m_sharpTimer->isActive() && m_sharpInFlight == 0;
}

void SheetPreview::RequestSharp()
{
    QSet<PreviewKey> wanted;
    for (int i = m_shown.First; i < m_shown.Last && i < m_pictures.Count(); ++i) {
        const PreviewSlot& slot = m_slots[std::size_t(i)];
        if (!slot.Preview->Visible() || slot.ScreenSize.width() < 1 || slot.ScreenSize.height() < 1)
            continue;
        const PreviewKey key = SharpKeyOf(i);
        // Without this, each request would run the correction and proof again on pictures already
        // in place.
        if (slot.ShowsSharp && slot.Sharp == key)
            continue;
        if (const QImage kept = m_sharp.Find(key); !kept.isNull()) {
            ShowSharp(i, key, kept);
            continue;
        }
        // Noted before the ticket is asked for, so that a picture already being made stays wanted
        // too.
        wanted.insert(key);
        const std::shared_ptr<const PreviewCache::Ticket> ticket = m_sharp.Request(key);
        if (!ticket)
            continue; // being made, or the thumbnail is all there is
        // A place no larger than a thumbnail is made from the thumbnail: no file is read.
        QImage thumbnail;
        // Fetched here rather than on the worker, which therefore does not touch the store. If the
        // image stays null, the worker reads the file.
        if (key.Size.width() <= kThumbSize && key.Size.height() <= kThumbSize)
            m_pictures.Thumbnails(key.Rotated).Get(i, thumbnail);
        if (!m_workers)
            m_workers = std::make_unique<WorkerPool>(WorkerThreadCount());
        // Counted up before the job can finish. A job that is given up or fails to read its file
        // still posts a null picture, so that SharpArrived can count down.
        ++m_sharpInFlight;
        m_workers->Submit([this, key, ticket, thumbnail] {
            QImage picture;
            if (!ticket->GivenUp) {
                try {
                    picture = thumbnail.isNull()
                        ? LoadPreviewPicture(key.File, key.Size, key.Rotated)
                        : PreviewFromThumbnail(thumbnail, key.Size);
                } catch (const std::exception&) {
                    // The thumbnail stays; the file's trouble was told when it was loaded.
                }
            }
            // Widgets may be changed on the GUI thread only, so the result is queued to the
            // panel's event loop instead of being shown from the worker.
            QMetaObject::invokeMethod(
                this, [this, key, picture] { SharpArrived(key, picture); }, Qt::QueuedConnection);
        });
    }
    // Comes after the loop, when the set covers all the shown slots that still lack their picture.
    m_sharp.KeepWantedOnly(wanted);
}

void SheetPreview::SharpArrived(const PreviewKey& key, const QImage& picture)
{
    // Counted before the delivery is judged: a refused picture has ended its job too.
    --m_sharpInFlight;
    if (!m_sharp.Deliver(key, picture))
        return;
    // Goes by the sheet shown now, which may differ from the one shown when the picture was asked
    // for.
    for (int i = m_shown.First; i < m_shown.Last && i < m_pictures.Count(); ++i) {
        const PreviewSlot& slot = m_slots[std::size_t(i)];
        // The same file may stand in the list twice: every slot that wants it gets it.
        if (slot.Preview->Visible() && slot.ScreenSize == key.Size
            && !(slot.ShowsSharp && slot.Sharp == key) && SharpKeyOf(i) == key)
            ShowSharp(i, key, picture);
    }
}

void SheetPreview::ShowSharp(int index, const PreviewKey& key, const QImage& picture)
{
    PreviewSlot& slot = m_slots[std::size_t(index)];
    slot.Sharp = key;
    slot.ShowsSharp = true;
    // Kept without correction or proof, so that RefreshPicture can start from it again and
    // successive corrections do not add up.
    slot.SharpPicture = picture;
    if (m_correction)
        ApplyColorCorrection(picture, slot.Preview->Picture(), *m_correction);
    else
        slot.Preview->Picture() = picture;
    // Proofed as the thumbnail it stands in for (the kept picture itself stays as read).
    if (m_proof)
        m_proof->Apply(slot.Preview->Picture());
    // The bitmap was written through a reference, so the item has to be told.
    slot.Preview->Changed();
}

void SheetPreview::RefreshPicture(int index)
{
    const PreviewSlot& slot = m_slots[std::size_t(index)];
    // ShowSharp gets the slot's own key and picture here and assigns them to themselves, which is
    // harmless. The other branch takes fresh pixels from the store, so neither applies a
    // correction twice.
    if (slot.ShowsSharp)
        ShowSharp(index, slot.Sharp, slot.SharpPicture);
    else
        FetchThumbnail(index, slot.ShownRotated);
}

bool SheetPreview::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return GraphicPanel::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    for (int i = m_shown.First; i < m_shown.Last && i < MaxPictures; ++i) {
        const PreviewSlot& slot = m_slots[std::size_t(i)];
        // The whole picture answers to the mouse, not just the small sign.
        if (slot.Warning->Visible() && slot.Preview->BoundsRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), LowResolutionTip(i), this);
            return true;
        }
    }
    // Takes away a tip left from another picture; ignoring the event lets Qt offer it to the
    // parent widget.
    QToolTip::hideText();
    event->ignore();
    return true;
}

void SheetPreview::FetchThumbnail(int index, bool rotated)
{
    PreviewSlot& slot = m_slots[std::size_t(index)];
    const ThumbnailStore& store = m_pictures.Thumbnails(rotated);
    // The store may hold fewer thumbnails than the index asks for; the slot then stays as it is.
    if (index >= store.Count())
        return;
    // A spare lends its memory only: its old pixels belong to another slot and are replaced by the
    // fetch that follows.
    if (slot.Preview->Picture().isNull() && !m_spareThumbnails.empty()) {
        slot.Preview->Picture() = std::move(m_spareThumbnails.back());
        m_spareThumbnails.pop_back();
    }
    store.Get(index, slot.Preview->Picture());
    // Corrected in place, and before the proof, which has to show the corrected colours.
    if (m_correction)
        ApplyColorCorrection(slot.Preview->Picture(), slot.Preview->Picture(), *m_correction);
    if (m_proof)
        m_proof->Apply(slot.Preview->Picture());
    slot.Preview->Changed();
}

void SheetPreview::ShowProof(std::shared_ptr<const ColourTransform> proof)
{
    m_proof = std::move(proof);
    // The correction stays the same; the call serves to redraw the shown slots through the new
    // proof.
    ShowCorrected(m_correction);
}

void SheetPreview::ShowCorrected(const ColorCorrection* correction)
{
    // Just the pointer is kept: the correction must stay alive until another one or null is set.
    m_correction = correction;
    // Starts over even in the middle of a refresh, as slots already done show the old colours. A
    // pass still queued picks this up, so three calls in a row cost one pass.
    m_correctedNext = 0;
    if (!m_correctedPending) {
        m_correctedPending = true;
        QTimer::singleShot(0, this, &SheetPreview::ContinueCorrected);
    }
}

void SheetPreview::ContinueCorrected()
{
    // About ten thumbnails' pixels per pass, however large the pictures shown.
    constexpr qint64 batchPixels = qint64(10) * kThumbSize * kThumbSize;
    m_correctedPending = false;
    // The sheet may have changed between passes; slots before the one now shown first are skipped.
    int i = std::max(m_correctedNext, m_shown.First);
    for (qint64 done = 0; i < m_shown.Last && i < m_pictures.Count() && done < batchPixels; ++i) {
        const PreviewSlot& slot = m_slots[std::size_t(i)];
        if (slot.Preview->Visible()) {
            RefreshPicture(i);
            const QImage& shown = slot.Preview->Picture();
            // The limit is tested before each slot, so a pass gets through at least one, however
            // large. Pictures twice the thumbnail size each way count 4 each: 4, 8, 12, so three
            // fit in a pass.
            done += std::max<qint64>(qint64(shown.width()) * shown.height(), 1);
        }
    }
    if (i < m_shown.Last && i < m_pictures.Count()) {
        m_correctedNext = i;
        m_correctedPending = true;
        QTimer::singleShot(0, this, &SheetPreview::ContinueCorrected);
    }
}

void SheetPreview::ResetFrom(int index)
{
    for (int i = index; i < MaxPictures; ++i) {
        PreviewSlot& slot = m_slots[std::size_t(i)];
        // Hiding the picture is what makes the next ShowPage fetch it again.
        slot.Preview->SetVisible(false);
        slot.Preview->ReleasePicture();
        slot.ShowsSharp = false;
        slot.SharpPicture = QImage();
        slot.FrameShape->SetVisible(false);
        slot.CellShape->SetVisible(false);
        slot.Decorations->SetVisible(false);
        slot.Warning->SetVisible(false);
        // Places past the end of the list lose their name.
        slot.Decorations->SetCaption(
            i < m_pictures.Count() ? ReadableBaseName(m_pictures.At(i).FileName) : QString());
    }
}

QString SheetPreview::LowResolutionTip(int index) const
{
    const PreviewSlot& slot = m_slots[std::size_t(index)];
    return slot.LowPpi > 0 ? LowResolutionText(slot.LowPpi, slot.PictureMM) : QString();
}

void SheetPreview::SetCaption(int index, const QString& caption)
{
    // Holds until ResetFrom names the slot from the catalogue again. The index is not checked.
    m_slots[std::size_t(index)].Decorations->SetCaption(caption);
}
