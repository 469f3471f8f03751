#include "ui/windows/colordialog.h"

#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/print/graywedgeprint.h"
#include "core/print/printerdevice.h"
#include "core/print/printergeometry.h"
#include "ui/controls/realedit.h"
#include "ui/windows/colordialogviews.h"
#include "ui/windows/graywedgedialog.h"
#include "ui/windows/helpwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace
{

constexpr int kBarHeight = 17;
constexpr int kSatBarTop[6] = { 24, 48, 72, 96, 120, 144 };

template <typename Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* NewLabel(const QString& text, QWidget* parent, int x, int y, int width = 0)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    if (width > 0)
        label->resize(width, 14);
    else
        label->adjustSize();
    return label;
}

QPushButton* NewButton(const char* name, const QString& text, QWidget* parent, QRect geometry)
{
    auto* button = Named(new QPushButton(text, parent), name);
    button->setGeometry(geometry);
    return button;
}

QFrame* NewBevel(const char* name, QWidget* parent, QRect geometry)
{
    auto* bevel = Named(new QFrame(parent), name);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(geometry);
    return bevel;
}

// Marker corners come from settings files unchecked; widget coordinates near the 32-bit limits
// would overflow in Qt's rectangle arithmetic, and anything this far out is hidden anyway.
QPoint ShownMarkerCorner(MarkerPos position)
{
    constexpr int limit = 10000;
    return { std::clamp<int>(position.Left, -limit, limit),
        std::clamp<int>(position.Top, -limit, limit) };
}

} // namespace

ColorDialog::ColorDialog(QWidget* parent)
    : ColorDialog(std::make_unique<ColorCorrection>(NeutralColorCorrection()), parent)
{
}

ColorDialog::ColorDialog(std::unique_ptr<ColorCorrection> own, QWidget* parent)
    : ColorDialog(*own, parent)
{
    m_ownCorrection = std::move(own);
}

ColorDialog::ColorDialog(ColorCorrection& correction, QWidget* parent)
    : QDialog(parent)
    , m_model(correction)
{
    setObjectName(QStringLiteral("ColorDLG"));
    setWindowTitle(QStringLiteral("Farbkorrektur"));
    setModal(false);
    setFixedSize(ClientWidth, ClientHeight);
    // The controls are placed to the pixel for a small font (buttons 17 high, a label between
    // the wheel and a button): at the desktop's font the longer texts would be cut off.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    PageControl = Named(new QTabWidget(this), "PageControl");
    PageControl->setGeometry(0, 0, ClientWidth, ClientHeight);
    TabSheet1 = CreateSaturationSheet();
    TabSheet2 = CreateCastSheet();
    PageControl->addTab(TabSheet1, QStringLiteral("Farbsättigung"));
    PageControl->addTab(TabSheet2, QStringLiteral("Farbstich"));
    PageControl->setCurrentIndex(0);

    GraphTimer = Named(new QTimer(this), "Timer1");
    GraphTimer->setInterval(GraphTimerMs);
    CurveTimer = Named(new QTimer(this), "Timer2");
    CurveTimer->setInterval(CurveTimerMs);
    PreviewTimer = Named(new QTimer(this), "PreviewTimer");
    PreviewTimer->setInterval(CurveTimerMs);
    PreviewTimer->setSingleShot(true);
    Connect();
    ConnectCast();
    m_clock.start();
    // A press anywhere in the dialog begins a new undo step.
    qApp->installEventFilter(this);
    SyncControls();
}

ColorDialog::~ColorDialog()
{
    qApp->removeEventFilter(this);
}

QWidget* ColorDialog::CreateSaturationSheet()
{
    auto* sheet = Named(new QWidget, "TabSheet1");
    NewLabel(QStringLiteral("0"), sheet, 28, 8);
    NewLabel(QStringLiteral("1"), sheet, 150, 8);
    NewLabel(QStringLiteral("2"), sheet, 270, 8);
    CreateSaturationBars(sheet);
    CreateRangeControls(sheet);

    NewBevel("Bevel2", sheet, QRect(19, 191, 302, 202));
    SaturationGraph = Named(new SaturationGraphView(sheet), "Image1");
    SaturationGraph->setGeometry(20, 192, kSatMapWidth, kSatMapHeight);
    SaturationGraph->SetPicture(m_model.UpdateSaturationGraph());
    CreateSheetButtons(sheet, false);
    BTHelp = NewButton("BTHelp", QStringLiteral("Hilfe"), sheet, QRect(400, 368, 57, 21));
    BTHelp->setToolTip(QStringLiteral("Hilfe"));
    BTTestbild
        = NewButton("BTTestbild", QStringLiteral("Testbild"), sheet, QRect(400, 392, 57, 21));
    BTTestbild->setEnabled(false);
    return sheet;
}

void ColorDialog::CreateSaturationBars(QWidget* sheet)
{
    const struct {
        const char* shape;
        const char* text;
        QColor color;
    } bands[6] = { { "Shape1", "Rot", Qt::red }, { "Shape2", "Gelb", Qt::yellow },
        { "Shape3", "Gruen", QColor(0, 255, 0) }, { "Shape4", "Cyan", Qt::cyan },
        { "Shape5", "Blau", Qt::blue }, { "Shape6", "Magenta", Qt::magenta } };
    for (int i = 0; i < kSatEditCount; ++i) {
        const int top = kSatBarTop[i];
        QScrollBar* bar = Named(new QScrollBar(Qt::Horizontal, sheet), BarInfo(Bar(i)).name);
        bar->setGeometry(24, top, 257, kBarHeight);
        Bars[std::size_t(i)] = bar;
        RealEdit* edit = Named(new RealEdit(sheet), ControlName(SatEdit(i)));
        edit->SetDecimals(2);
        edit->setGeometry(280, top - 2, 48, 21);
        Edits[std::size_t(i)] = edit;
        Named(new CircleShape(Qt::black, bands[i].color, sheet), bands[i].shape)
            ->setGeometry(334, top + 2, 13, 13);
        NewLabel(QString::fromLatin1(bands[i].text), sheet, 352, top + 1);
    }
}

void ColorDialog::CreateRangeControls(QWidget* sheet)
{
    Checks[std::size_t(Check::CBKoppel1)]
        = Named(new QCheckBox(QStringLiteral("koppeln"), sheet), "CBKoppel1");
    Checks[std::size_t(Check::CBKoppel1)]->setGeometry(24, 168, 80, 18);
    auto arrows = [sheet](const char* name, const QString& label, int x, QToolButton*& prev,
                      QToolButton*& next) {
        QWidget* pair = Named(new QWidget(sheet), name);
        pair->setGeometry(x, 168, 32, 17);
        prev = new QToolButton(pair);
        prev->setArrowType(Qt::LeftArrow);
        prev->setGeometry(0, 0, 16, 17);
        next = new QToolButton(pair);
        next->setArrowType(Qt::RightArrow);
        next->setGeometry(16, 0, 16, 17);
        NewLabel(label, sheet, x + 36, 169);
    };
    arrows("UpDown1", QStringLiteral("1 x"), 120, StepBy1Down, StepBy1Up);
    arrows("UpDown2", QStringLiteral("10 x"), 200, StepBy10Down, StepBy10Up);
    Named(new CircleShape(Qt::black, Qt::white, sheet), "Shape9")->setGeometry(334, 169, 13, 13);
    NewLabel(QStringLiteral("Alle"), sheet, 352, 168);

    const struct {
        Radio radio;
        const char* text;
        int top;
    } radios[] = { { Radio::RBHoehen, "Lichter", 224 }, { Radio::RBMitten, "Mitteltöne", 274 },
        { Radio::RBTiefen, "Tiefen", 324 }, { Radio::RBall, "Alle", 366 } };
    // Not exclusive: the model keeps one checked, and a settings file may leave none checked.
    auto* group = new QButtonGroup(sheet);
    group->setExclusive(false);
    for (const auto& r : radios) {
        auto* button
            = Named(new QRadioButton(QString::fromUtf8(r.text), sheet), ControlName(r.radio));
        button->setAutoExclusive(false);
        button->setGeometry(344, r.top, 110, 18);
        group->addButton(button);
        Radios[std::size_t(r.radio)] = button;
    }
}

void ColorDialog::CreateSheetButtons(QWidget* sheet, bool cast)
{
    const QRect first(20, 392, 100, 17);
    const QRect second(128, 392, 100, 17);
    const QRect third(236, 392, 100, 17);
    if (cast) {
        BTCastReset = NewButton("Button1", QStringLiteral("Reset (Farbstich)"), sheet, first);
        BTCload = NewButton("BTCload", QStringLiteral("Laden"), sheet, second);
        BTCSave = NewButton("BTCSave", QStringLiteral("Speichern"), sheet, third);
    } else {
        BTSatReset = NewButton("Button2", QStringLiteral("Reset (Sättigung)"), sheet, first);
        BTSatLoad = NewButton("Button3", QStringLiteral("Laden"), sheet, second);
        BTSatSave = NewButton("Button4", QStringLiteral("Speichern"), sheet, third);
    }
}

QWidget* ColorDialog::CreateCastSheet()
{
    auto* sheet = Named(new QWidget, "TabSheet2");
    CreateCastWheels(sheet);
    CreateCurveGroup(sheet, 8, true);
    CreateCurveGroup(sheet, 164, false);
    NewBevel("Bevel3", sheet, QRect(19, 263, 302, 130));
    CurveStrip = Named(new PictureView(sheet), "Image3");
    CurveStrip->setGeometry(20, 264, kCurveStripWidth, kCurveStripHeight);
    CurveStrip->SetPicture(CurveStripImage(m_model.Correction()));
    CreateSheetButtons(sheet, true);
    BTInvert = NewButton("BTInvert", QStringLiteral("Umkehren"), sheet, QRect(336, 368, 110, 21));
    BTPrintGkril = NewButton(
        "BTPrintGkril", QStringLiteral("Graukeil drucken"), sheet, QRect(336, 392, 110, 21));
    BTPrintGkril->setEnabled(false);
    return sheet;
}

void ColorDialog::CreateCastWheels(QWidget* sheet)
{
    // The wheels' picture is the sheet's background: everything else lies on top of it.
    CastWheels = Named(new CastWheelsView(sheet), "Image2");
    CastWheels->setGeometry(0, 0, kCastWheelsWidth, kCastWheelsHeight);
    CastWheels->SetPicture(DrawCastWheels(palette().color(QPalette::Button)));
    Named(new CircleShape(Qt::black, QColor(), CastWheels), "Shape7")
        ->setGeometry(10, 20, 152, 152);
    Named(new CircleShape(Qt::black, QColor(), CastWheels), "Shape8")
        ->setGeometry(170, 20, 152, 152);
    // Children of the wheels, so they are drawn only where they lie on the wheels' picture.
    // Outlined in the colour that stands out on its wheel; the centre stays visible through it.
    OPCenter2 = Named(new CircleShape(Qt::white, QColor(), CastWheels), "OPCenter2");
    OPCenter1 = Named(new CircleShape(Qt::black, QColor(), CastWheels), "OPCenter1");
    OPCenter2->resize(11, 11);
    OPCenter1->resize(11, 11);

    Named(NewLabel(QStringLiteral("Farbstich"), sheet, 8, 4), "Label17");
    LCoffLow = Named(NewLabel(QStringLiteral("Schwarz"), sheet, 8, 184, 150), "LCoffLow");
    LCoffHigh = Named(NewLabel(QStringLiteral("Weiß"), sheet, 168, 184, 110), "LCoffHigh");
    Named(NewLabel(QStringLiteral("Schwarzpunkt"), sheet, 10, 202), "LBlowOff");
    Named(NewLabel(QStringLiteral("Weißpunkt"), sheet, 170, 202), "LBhighOff");
    for (Bar bar : { Bar::SBlowOff, Bar::SBhighOff }) {
        QScrollBar* b = Named(new QScrollBar(Qt::Horizontal, sheet), BarInfo(bar).name);
        b->setGeometry(bar == Bar::SBlowOff ? 10 : 170, 217, 151, kBarHeight);
        Bars[std::size_t(bar)] = b;
    }
    BTCOReset = NewButton("BTCOReset", QStringLiteral("reset"), sheet, QRect(282, 180, 40, 18));
}

QWidget* ColorDialog::CreateCurveGroup(QWidget* sheet, int top, bool gamma)
{
    auto* group = Named(
        new QGroupBox(gamma ? QStringLiteral("Gamma") : QStringLiteral("S-Kontrast"), sheet),
        gamma ? "GroupBox1" : "GroupBox2");
    group->setGeometry(328, top, 132, 150);
    const char* labels[3][2] = { { "LBRgamma", "LBRKontrast" }, { "LBGgamma", "LBGKontrast" },
        { "LBBgamma", "LBBKontrast" } };
    const char* texts[3] = { "Rot", "Gruen", "Blau" };
    const Bar first = gamma ? Bar::SBRgamma : Bar::SBRKontrast;
    for (int k = 0; k < 3; ++k) {
        QLabel* label = Named(NewLabel(QString::fromLatin1(texts[k]), group, 8, 18 + 36 * k, 116),
            labels[k][gamma ? 0 : 1]);
        (gamma ? LBgamma : LBKontrast)[std::size_t(k)] = label;
        const Bar bar = Bar(int(first) + k);
        QScrollBar* b = Named(new QScrollBar(Qt::Horizontal, group), BarInfo(bar).name);
        b->setGeometry(8, 32 + 36 * k, 116, kBarHeight);
        Bars[std::size_t(bar)] = b;
    }
    const Check check = gamma ? Check::CBGammaAll : Check::CBKontrastAll;
    Checks[std::size_t(check)]
        = Named(new QCheckBox(QStringLiteral("Farblos"), group), ControlName(check));
    Checks[std::size_t(check)]->setGeometry(8, 124, 66, 18);
    QPushButton* reset = NewButton(gamma ? "BtGammaReset" : "BTKontrReset", QStringLiteral("reset"),
        group, QRect(78, 124, 46, 18));
    (gamma ? BtGammaReset : BTKontrReset) = reset;
    return group;
}

template <typename Handler> void ColorDialog::Handle(Handler&& handler)
{
    const ColorDialogSnapshot before = m_model.Snapshot();
    try {
        handler();
        // The model leaves its questions to the window; the change goes on with the answer.
        while (m_model.PendingQuestion() != ColorDialogQuestion::None)
            m_model.Answer(AskYesNo(QuestionText(m_model.PendingQuestion())));
    } catch (...) {
        // Whatever the handler got done is shown; the error goes on to the application.
        SyncControls();
        throw;
    }
    if (!SameSettings(before, m_model.Snapshot())) {
        m_history.Changed(before, m_clock.elapsed());
        StartPreviewTimer();
    }
    SyncControls();
}

void ColorDialog::ReadSettingsAsStep(SettingsStore& store)
{
    // A load is a step of its own for undo, however soon after the last change.
    m_history.StartStep();
    Handle([&] { m_model.ReadSettings(store); });
}

void ColorDialog::Connect()
{
    for (int i = 0; i < kBarCount; ++i) {
        QScrollBar* bar = Bars[std::size_t(i)];
        const BarRange& range = BarInfo(Bar(i));
        bar->setRange(range.min, range.max);
        bar->setPageStep(10);
        bar->setSingleStep(1);
        connect(bar, &QScrollBar::valueChanged, this,
            [this, i](int value) { Handle([&] { m_model.SetPosition(Bar(i), value); }); });
    }
    for (int i = 0; i < kSatEditCount; ++i) {
        RealEdit* edit = Edits[std::size_t(i)];
        connect(edit, &RealEdit::OnExit, this,
            [this, i, edit] { Handle([&] { m_model.EditExit(SatEdit(i), edit->text()); }); });
    }
    for (int i = 0; i < kRadioCount; ++i)
        // A click on a checked button would clear it; a radio button only ever gets checked.
        connect(Radios[std::size_t(i)], &QRadioButton::clicked, this,
            [this, i] { Handle([&] { m_model.SetChecked(Radio(i), true); }); });
    for (int i = 0; i < kCheckCount; ++i)
        connect(Checks[std::size_t(i)], &QCheckBox::clicked, this,
            [this, i](bool on) { Handle([&] { m_model.SetChecked(Check(i), on); }); });
    connect(StepBy1Down, &QToolButton::clicked, this,
        [this] { Handle([&] { m_model.UpDown1Click(false); }); });
    connect(StepBy1Up, &QToolButton::clicked, this,
        [this] { Handle([&] { m_model.UpDown1Click(true); }); });
    connect(StepBy10Down, &QToolButton::clicked, this,
        [this] { Handle([&] { m_model.UpDown2Click(false); }); });
    connect(StepBy10Up, &QToolButton::clicked, this,
        [this] { Handle([&] { m_model.UpDown2Click(true); }); });
    connect(BTSatReset, &QPushButton::clicked, this,
        [this] { Handle([&] { m_model.BTResetClick(); }); });
    connect(
        BTHelp, &QPushButton::clicked, this, [] { ShowHelpTopic(QString::fromLatin1(HelpTopic)); });
    for (QPushButton* load : { BTSatLoad, BTCload })
        connect(load, &QPushButton::clicked, this, &ColorDialog::BTCloadClick);
    for (QPushButton* save : { BTSatSave, BTCSave })
        connect(save, &QPushButton::clicked, this, &ColorDialog::BTCSaveClick);
    connect(BTTestbild, &QPushButton::clicked, this, &ColorDialog::BTTestbildClick);
    connect(GraphTimer, &QTimer::timeout, this, &ColorDialog::Timer1Timer);
    connect(CurveTimer, &QTimer::timeout, this, &ColorDialog::Timer2Timer);
    connect(PreviewTimer, &QTimer::timeout, this, &ColorDialog::CorrectionChanged);
    // The graph waits for its sheet: show it as soon as the sheet is back.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { SyncTimers(); });
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, &ColorDialog::Undo);
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    connect(redo, &QShortcut::activated, this, &ColorDialog::Redo);
}

void ColorDialog::ConnectCast()
{
    connect(CastWheels, &CastWheelsView::MouseDownOrUp, this, [this](bool left, QPoint at) {
        Handle([&] { m_model.Image2MouseDown(left, at.x(), at.y()); });
    });
    connect(CastWheels, &CastWheelsView::MouseMoved, this, [this](bool left, QPoint at) {
        Handle([&] { m_model.Image2MouseMove(left, at.x(), at.y()); });
    });
    const std::pair<QPushButton*, void (ColorDialogModel::*)()> buttons[] = {
        { BtGammaReset, &ColorDialogModel::BtGammaResetClick },
        { BTKontrReset, &ColorDialogModel::BTKontrResetClick },
        { BTCOReset, &ColorDialogModel::BTCOResetClick },
        { BTCastReset, &ColorDialogModel::BTOfReset },
        { BTInvert, &ColorDialogModel::BTInvertClick },
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this,
            [this, handler] { Handle([&] { (m_model.*handler)(); }); });
    connect(BTPrintGkril, &QPushButton::clicked, this, &ColorDialog::BTPrintGkrilClick);
}

void ColorDialog::SetGrayWedgePrint(
    GrayWedgeDialog* dialog, PrinterDevice* printer, std::function<int()> outputDpi)
{
    m_grayWedge = dialog;
    m_printer = printer;
    m_outputDpi = std::move(outputDpi);
    BTPrintGkril->setEnabled(m_grayWedge && m_printer && m_outputDpi);
}

void ColorDialog::BTPrintGkrilClick()
{
    if (!m_grayWedge || !m_printer || !m_outputDpi || !m_grayWedge->Ask())
        return;
    PageGeometry page;
    ReadPrinterGeometry(*m_printer, page);
    const int n = m_grayWedge->Position();
    // Used as set, unlike the picture print, which raises it to 10: the wedge refuses what
    // gives no bitmap.
    const int dpi = m_outputDpi();
    GrayWedgeResult result;
    {
        HourGlass hourGlass;
        // The windows repaint while a queue's print system is waited for (at most its time
        // limit); clicks wait, so the wedge is not printed twice.
        m_printer->SetDeliveryWait([](const QString&) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return false;
        });
        result = PrintGrayWedge(*m_printer, page, dpi, n, m_model.Correction());
        m_printer->SetDeliveryWait({});
    }
    if (!result.Printed) {
        ShowInfo(result.Reason);
        return;
    }
    m_grayWedge->SetPosition(n + 1);
    if (!result.Written.isEmpty())
        ShowInfo(result.Written);
}

void ColorDialog::SyncControls()
{
    for (int i = 0; i < kBarCount; ++i) {
        const QSignalBlocker block(Bars[std::size_t(i)]);
        Bars[std::size_t(i)]->setValue(m_model.Position(Bar(i)));
    }
    for (int i = 0; i < kSatEditCount; ++i) {
        const QSignalBlocker block(Edits[std::size_t(i)]);
        if (Edits[std::size_t(i)]->text() != m_model.Text(SatEdit(i)))
            Edits[std::size_t(i)]->setText(m_model.Text(SatEdit(i)));
    }
    for (int i = 0; i < kRadioCount; ++i) {
        const QSignalBlocker block(Radios[std::size_t(i)]);
        Radios[std::size_t(i)]->setChecked(m_model.IsChecked(Radio(i)));
    }
    for (int i = 0; i < kCheckCount; ++i) {
        const QSignalBlocker block(Checks[std::size_t(i)]);
        Checks[std::size_t(i)]->setChecked(m_model.IsChecked(Check(i)));
    }
    OPCenter1->move(ShownMarkerCorner(m_model.Position(Marker::OPCenter1)));
    OPCenter2->move(ShownMarkerCorner(m_model.Position(Marker::OPCenter2)));
    SyncTimers();
}

void ColorDialog::SyncTimers()
{
    // Started only when not running: a restart at every change of a drag would put the redraw
    // off until the drag ends, where one redraw per period is wanted.
    auto follow = [](QTimer* timer, bool enabled) {
        if (enabled && !timer->isActive())
            timer->start();
        else if (!enabled)
            timer->stop();
    };
    follow(GraphTimer, m_model.State().timer1Enabled);
    follow(CurveTimer, m_model.State().timer2Enabled);
    if (m_model.State().testTimerEnabled) {
        // Handed on: the test window runs its own timer.
        m_model.SetTestTimerEnabled(false);
        emit TestTimerRequested();
    }
}

void ColorDialog::StartPreviewTimer()
{
    // Not restarted while running, so a drag refreshes the previews once per period.
    if (!PreviewTimer->isActive())
        PreviewTimer->start();
}

void ColorDialog::Timer1Timer()
{
    if (std::optional<QImage> graph = m_model.Timer1Timer(PageControl->currentIndex() == 0)) {
        SaturationGraph->SetPicture(*graph);
        emit GraphTicked();
    }
    SyncTimers();
}

void ColorDialog::Timer2Timer()
{
    const CurveStripTick tick = m_model.Timer2Timer();
    CurveStrip->SetPicture(tick.strip);
    LCoffHigh->setText(tick.labels.LCoffHigh);
    LCoffLow->setText(tick.labels.LCoffLow);
    const QString* gamma[3]
        = { &tick.labels.LBRgamma, &tick.labels.LBGgamma, &tick.labels.LBBgamma };
    const QString* contrast[3]
        = { &tick.labels.LBRKontrast, &tick.labels.LBGKontrast, &tick.labels.LBBKontrast };
    for (std::size_t k = 0; k < 3; ++k) {
        LBgamma[k]->setText(*gamma[k]);
        LBKontrast[k]->setText(*contrast[k]);
    }
    emit CurvesTicked();
    SyncTimers();
}

void ColorDialog::UpdateSaturationGraph()
{
    SaturationGraph->SetPicture(m_model.UpdateSaturationGraph());
}

void ColorDialog::ShowModel()
{
    SyncControls();
}

void ColorDialog::SetColorMarker(std::optional<QPoint> marker)
{
    SaturationGraph->SetColorMarker(marker);
}

void ColorDialog::Undo()
{
    if (std::optional<ColorDialogSnapshot> previous = m_history.Undo(m_model.Snapshot())) {
        m_model.Restore(*previous);
        StartPreviewTimer();
        SyncControls();
    }
}

void ColorDialog::Redo()
{
    if (std::optional<ColorDialogSnapshot> next = m_history.Redo(m_model.Snapshot())) {
        m_model.Restore(*next);
        StartPreviewTimer();
        SyncControls();
    }
}

void ColorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_model.FormShow();
    SyncControls();
}

bool ColorDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        m_history.StartStep();
    return QDialog::eventFilter(watched, event);
}
