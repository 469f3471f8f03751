/*
 * Shows one catalogue picture beside its colour-corrected version and lets the mouse pick out a
 * part of it or probe a colour. Stepping through the catalogue loads the picture at full size and
 * fits a copy to the panel. m_original is whatever the left panel shows, the fitted copy or a
 * crop, and m_corrected is computed anew from it each time. A press on the left picture goes back
 * to the fitted copy, and the release cuts the crop out of the full picture. Changes of the
 * correction wait for the timer, while new pictures, crops and proofs are corrected at once.
 */
#include "ui/windows/colortestwindow.h"

#include "core/base/hourglass.h"
#include "core/colour/colorengine.h"
#include "core/colour/colortest.h"
#include "core/pictures/fitting.h"
#include "core/pictures/imagefiles.h"
#include "core/pictures/pictureloading.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <exception>

// A bitmap at its natural size in the panel's top-left corner, the rest in the window colour.
class TestPanelView : public QWidget
{
public:
    using QWidget::QWidget;
    void SetPicture(const QImage& picture)
    {
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The whole panel is filled first, since a crop or a narrow picture may not cover it. With
        // a null picture the fill is all that shows, which is how ClearPictures empties a panel.
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

// The transparent surface over the left picture: it draws the selection frame and hands the
// mouse to the window.
class SelectionView : public QWidget
{
public:
    explicit SelectionView(ColorTestWindow* window, QWidget* parent)
        : QWidget(parent)
        , m_window(window)
    {
        // Without tracking, Qt reports moves only while a button is held, and the probe in
        // OriginalMouseMove needs the moves with no button down.
        setMouseTracking(true);
    }
    void SetFrame(const QRect& frame)
    {
        m_frame = frame;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A null frame means no selection: OriginalMouseUp and ClearPictures pass QRect() to take
        // the frame away.
        if (m_frame.isNull())
            return;
        // Dotted in black over white, so the frame shows on any picture.
        QPainter painter(this);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size. Less one, a
        // frame 10 wide at x = 0 covers the columns 0 to 9 and stays inside its own area.
        const QRect r = m_frame.adjusted(0, 0, -1, -1);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(r);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(r);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // On a press, buttons() already contains the button just pressed, so the comparison with
        // LeftButton fails when another button was down before it.
        const bool leftAlone = event->button() == Qt::LeftButton
            && event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
        m_window->OriginalMouseDown(leftAlone, event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // In a move event button() is always NoButton, so only the held buttons are tested here.
        const bool leftAlone
            = event->buttons() == Qt::LeftButton && event->modifiers() == Qt::NoModifier;
        m_window->OriginalMouseMove(leftAlone, event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_window->OriginalMouseUp(); }

private:
    // Not owned. The window is an ancestor of this view and deletes it, so the pointer outlives
    // its use.
    ColorTestWindow* m_window;
    QRect m_frame;
};

// The swatch of the probed colour.
class SwatchView : public QWidget
{
public:
    using QWidget::QWidget;
    void SetColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    QColor Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_color);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QColor m_color = Qt::white;
};

ColorTestWindow::ColorTestWindow(
    ColorProbeTarget* dialog, const ColorCorrection& correction, QWidget* parent)
    : QDialog(parent)
    , m_dialog(dialog)
    , m_correction(correction)
{
    // The correction is kept as a reference and must outlive the window. In return, each
    // CorrectRight sees the dialog's latest values without a copy being handed over. The dialog
    // pointer may be null, so its uses are guarded.
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Farbtest"));
    setModal(false);
    setFixedSize(ClientWidth, ClientHeight);
    // Moves over the bare window must arrive with no button held, because mouseMoveEvent hides the
    // swatch once the mouse has left the left picture.
    setMouseTracking(true);
    CreateControls();
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(TimerMs);
    connect(m_timer, &QTimer::timeout, this, &ColorTestWindow::TimerTimer);
    // This first run finds no picture unless one is loaded within the interval. TimerTimer stops
    // the timer either way, so it does not go on ticking while idle.
    m_timer->start();
}

ColorTestWindow::~ColorTestWindow() = default;

void ColorTestWindow::CreateControls()
{
    auto* originalBox = new QGroupBox(QStringLiteral("Original"), this);
    originalBox->setObjectName(QStringLiteral("GroupBox1"));
    originalBox->setGeometry(8, 16, 305, 345);
    m_leftView = new TestPanelView(originalBox);
    m_leftView->setObjectName(QStringLiteral("Image1"));
    m_leftView->setGeometry(7, 17, kTestPanelWidth, kTestPanelHeight);
    m_selectionView = new SelectionView(this, originalBox);
    m_selectionView->setObjectName(QStringLiteral("PaintBox1"));
    // Has the same origin as the left panel, so a mouse position here is also a pixel position in
    // m_original. It reaches to the right and bottom edges of the group box: 7 + 298 = 305 and 17
    // + 328 = 345.
    m_selectionView->setGeometry(7, 17, 298, 328);
    m_selectionView->raise();

    auto* correctedBox = new QGroupBox(QStringLiteral("Korrigiert"), this);
    correctedBox->setObjectName(QStringLiteral("GroupBox2"));
    correctedBox->setGeometry(320, 16, 305, 345);
    m_rightView = new TestPanelView(correctedBox);
    m_rightView->setObjectName(QStringLiteral("Image2"));
    m_rightView->setGeometry(7, 17, kTestPanelWidth, kTestPanelHeight);

    m_pictureName = new QLabel(QStringLiteral("Original"), this);
    m_pictureName->setObjectName(QStringLiteral("Label1"));
    m_pictureName->setGeometry(8, 368, 600, 16);
    m_swatch = new SwatchView(this);
    m_swatch->setObjectName(QStringLiteral("Shape1"));
    m_swatch->setGeometry(8, 0, 49, 15);
    m_swatch->hide();

    // Two stacked arrows: the upper one steps to the next picture.
    auto* upDown = new QWidget(this);
    upDown->setObjectName(QStringLiteral("UpDown1"));
    upDown->setGeometry(632, 20, 16, 341);
    auto* next = new QToolButton(upDown);
    next->setArrowType(Qt::UpArrow);
    next->setGeometry(0, 0, 16, 170);
    auto* previous = new QToolButton(upDown);
    previous->setArrowType(Qt::DownArrow);
    // The two arrows fill the strip without a gap: 170 + 171 = 341.
    previous->setGeometry(0, 170, 16, 171);
    connect(next, &QToolButton::clicked, this, [this] { UpDownClick(true); });
    connect(previous, &QToolButton::clicked, this, [this] { UpDownClick(false); });
}

void ColorTestWindow::SetCatalogue(
    std::function<int()> count, std::function<QString(int)> path, std::function<void()> addPictures)
{
    // Until this is called the functions are empty and UpDownClick counts no entries, so it has to
    // come before the first Present for a picture to appear.
    m_catalogueCount = std::move(count);
    m_cataloguePath = std::move(path);
    m_addPictures = std::move(addPictures);
}

void ColorTestWindow::Present()
{
    show();
    raise();
    activateWindow();
    // Tests the picture and not the index. If the current entry could not be read, presenting the
    // window again steps on to the next one. With an empty catalogue UpDownClick hides the window
    // just shown.
    if (m_original.isNull())
        UpDownClick(true);
}

void ColorTestWindow::UpDownClick(bool next)
{
    int count = m_catalogueCount ? m_catalogueCount() : 0;
    if (count < 1 && m_addPictures) {
        m_addPictures();
        // Counted again, since the call may have added pictures or, when the user cancelled, none.
        count = m_catalogueCount ? m_catalogueCount() : 0;
    }
    if (count < 1) {
        // Nothing to show: the window goes until there are pictures.
        m_index = -1;
        ClearPictures();
        m_pictureName->setText(QStringLiteral("Original"));
        hide();
        return;
    }
    const HourGlass hourglass;
    m_index = StepTestIndex(m_index, next, count);
    const QString path = m_cataloguePath ? m_cataloguePath(m_index) : QString();
    // The order matters: the path must be an existing file of an image kind before it is read.
    // When one of the first two tests fails, LoadTestPicture has not run and nothing is cleared
    // yet, so the else branch clears the panels itself.
    const bool loaded = QFileInfo(path).isFile() && IsImageFile(path) && LoadTestPicture(path);
    if (loaded) {
        m_pictureName->setText(TestPictureLabel(path, m_index));
    } else {
        // Never the previous picture under this entry's name.
        ClearPictures();
        m_pictureName->setText(TestPictureLabel(path, m_index) + QStringLiteral(": nicht lesbar"));
    }
    // Loading leaves m_corrected null and the right panel empty. This call fills it for the new
    // picture.
    CorrectRight();
}

bool ColorTestWindow::LoadTestPicture(const QString& file)
{
    // The previous picture goes first: only one full-size picture is held at a time.
    ClearPictures();
    try {
        QImage loaded = LoadFullPicture(file);
        // A picture already in the working format is moved, which saves a second full-size copy.
        // Others are converted into m_fullPicture.
        if (loaded.format() == QImage::Format_BGR888)
            m_fullPicture = std::move(loaded);
        else
            ToBitmap24(loaded, m_fullPicture);
        m_fitPicture = FitTestPicture(m_fullPicture);
    } catch (const std::exception&) {
        // The exception can come from fitting, when m_fullPicture is already filled. Clearing
        // again keeps the rule that after a failure no picture is held.
        ClearPictures();
        return false;
    }
    if (m_fullPicture.isNull() || m_fitPicture.isNull()) {
        ClearPictures();
        return false;
    }
    m_original = m_fitPicture;
    // Relates the fitted width to the full width. It stays the same while a crop is shown, because
    // the next selection is again made on the fitted picture.
    m_displayRatio = DisplayRatio(m_original.width(), m_fullPicture.width());
    ShowPictures();
    return true;
}

void ColorTestWindow::ClearPictures()
{
    m_fullPicture = QImage();
    m_fitPicture = QImage();
    m_original = QImage();
    m_corrected = QImage();
    m_displayRatio = 1.0;
    // A selection under way belongs to the old picture, so it ends together with its frame.
    m_selecting = false;
    m_selectionView->SetFrame(QRect());
    ShowPictures();
}

void ColorTestWindow::ShowPictures()
{
    m_leftView->SetPicture(m_original);
    m_rightView->SetPicture(m_corrected);
}

void ColorTestWindow::CorrectRight()
{
    // Starts from m_original every time, so neither the correction nor the proof adds up over
    // repeated calls. The proof comes last, as it has to show the colours already corrected.
    ApplyColorCorrection(m_original, m_corrected, m_correction);
    if (m_proof)
        m_proof->Apply(m_corrected);
    m_rightView->SetPicture(m_corrected);
}

void ColorTestWindow::ShowProof(std::shared_ptr<const ColourTransform> proof)
{
    m_proof = std::move(proof);
    if (!m_original.isNull())
        CorrectRight();
}

QColor ColorTestWindow::SwatchColor() const
{
    return m_swatch->Color();
}

void ColorTestWindow::RefreshCorrected()
{
    // A running timer is left alone. Restarting it would put the drawing off for as long as a
    // slider is dragged. With 100 ms, changes at 0, 30 and 90 ms lead to one drawing at about 100
    // ms.
    if (!m_timer->isActive())
        m_timer->start();
}

void ColorTestWindow::TimerTimer()
{
    if (!m_original.isNull())
        CorrectRight();
    // The timer repeats by nature. Stopping it here makes each start good for one correction.
    m_timer->stop();
}

QRect ColorTestWindow::SelectionFrame() const
{
    if (!m_selecting)
        return {};
    return { m_selection, SelectionSize(m_displayRatio) };
}

void ColorTestWindow::OriginalMouseDown(bool leftAlone, QPoint at)
{
    if (!m_fitPicture.isNull()) {
        // The selection is measured in pixels of the fitted picture. If an earlier crop stayed on
        // the left, the frame would lie over other content than the part OriginalMouseUp cuts out.
        m_original = m_fitPicture;
        m_leftView->SetPicture(m_original);
        CorrectRight();
    }
    if (!leftAlone)
        return;
    m_selection = at;
    m_selecting = true;
    m_selectionView->SetFrame(SelectionFrame());
}

void ColorTestWindow::OriginalMouseMove(bool leftAlone, QPoint at)
{
    if (leftAlone) {
        // While dragging, the frame's top-left corner follows the mouse and its size stays fixed
        // by the display ratio. No colour is probed meanwhile.
        m_selection = at;
        m_selecting = true;
        m_selectionView->SetFrame(SelectionFrame());
        return;
    }
    // ProbeInside has to pass before pixel() below, which needs a position within the image. The
    // mouse surface is not tied to the picture's size, so positions beside a small picture do
    // occur.
    if (!m_dialog || !m_dialog->ShowsProbe() || !ProbeInside(m_original, at))
        return;
    const QRgb color = m_original.pixel(at);
    m_swatch->SetColor(QColor(color));
    m_swatch->show();
    // pixel() returns the alpha value in the top byte. The mask drops it, so 0xFF336699 becomes
    // 0x336699.
    m_dialog->SetColorMarker(GraphMarkerFor(color & 0xFFFFFFu));
}

void ColorTestWindow::OriginalMouseUp()
{
    // Ends only the drawing of the frame. m_selection keeps its last position, which the crop
    // below still needs.
    m_selecting = false;
    m_selectionView->SetFrame(QRect());
    if (m_fullPicture.isNull())
        return;
    // Written as a negation so that a NaN ratio is caught as well as zero and negative ones; a
    // plain test for <= 0 would let NaN through.
    if (!(m_displayRatio > 0))
        m_displayRatio = 1.0;
    m_original = TestCrop(m_fullPicture, m_selection, m_displayRatio);
    m_leftView->SetPicture(m_original);
    CorrectRight();
}

void ColorTestWindow::FormMouseMove()
{
    m_swatch->hide();
}

void ColorTestWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_dialog)
        m_dialog->TestWindowShown(true);
    // The right panel catches up with changes made while the window was closed.
    RefreshCorrected();
}

void ColorTestWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (m_dialog)
        m_dialog->TestWindowShown(false);
    // Drops a correction still waiting. Nothing is lost, because showEvent asks for a new one.
    m_timer->stop();
}

void ColorTestWindow::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    FormMouseMove();
}
