/*
 * Builds and drives a window that stays open beside the program and edits a colour correction on
 * two tabs, saturation and colour cast, laid out in fixed pixels. A user's change runs through
 * Handle: the model applies its own rule, the state before it goes to the undo history if the
 * settings differ, and the controls are then set again from the model. Pictures are not drawn in
 * that step; ScheduleRedraw starts timers, whose ticks draw the graph, the curve strip and the
 * labels. Undo and redo bypass Handle and put back a whole snapshot, after which Restored
 * refreshes the views. The controls and timers must exist before Connect, ConnectCast and the
 * first ShowModel touch them.
 */
#include "ui/windows/colordialog.h"

#include "core/base/hourglass.h"
#include "core/base/messages.h"
#include "core/print/graywedgeprint.h"
#include "core/print/printerdevice.h"
#include "core/print/printergeometry.h"
#include "ui/controls/altkeys.h"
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
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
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
// One entry for each saturation row, so the count has to keep up with kSatEditCount. The 24 pixel
// spacing leaves room for the taller edit fields: the first covers rows 22 to 42, the second
// starts at 46.
constexpr int kSatBarTop[6] = { 24, 48, 72, 96, 120, 144 };

// Hands back the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename Widget> Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Width 0 fits the label to its present text. A label whose text is replaced later needs a width,
// because nothing adjusts its size again.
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
    // A stored Left of 2000000000 is shown at 10000, while 75 stays 75. Just the place on the
    // screen is limited; the model keeps the value it has.
    constexpr int limit = 10000;
    return { std::clamp<int>(position.Left, -limit, limit),
        std::clamp<int>(position.Top, -limit, limit) };
}

} // namespace

// For a dialog without a correction from outside: it starts from the neutral one and owns it.
ColorDialog::ColorDialog(QWidget* parent)
    : ColorDialog(std::make_unique<ColorCorrection>(NeutralColorCorrection()), parent)
{
}

// The correction is built before the main constructor runs, because the model needs an object to
// refer to. Moving the pointer afterwards leaves that object at its address, so references taken
// meanwhile stay good.
ColorDialog::ColorDialog(std::unique_ptr<ColorCorrection> own, QWidget* parent)
    : ColorDialog(*own, parent)
{
    // Ownership is taken in the body because a delegating constructor cannot initialise members in
    // its list.
    m_ownCorrection = std::move(own);
}

// The correction remains the caller's and is passed to the model by reference, so it should
// outlive the dialog.
ColorDialog::ColorDialog(ColorCorrection& correction, QWidget* parent)
    : QDialog(parent)
    , m_model(correction)
{
    setObjectName(QStringLiteral("ColorDLG"));
    setWindowTitle(QStringLiteral("Farbkorrektur"));
    setModal(false);
    // The controls sit at absolute coordinates and would not follow a change of size.
    setFixedSize(ClientWidth, ClientHeight);
    // The controls are placed to the pixel for a small font (buttons 17 high, a label between
    // the wheel and a button): at the desktop's font the longer texts would be cut off.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    m_sheets = Named(new QTabWidget(this), "PageControl");
    m_sheets->setGeometry(0, 0, ClientWidth, ClientHeight);
    // The saturation sheet has to stay at index 0, since Timer1Timer recognises it by that number.
    // The sheets are created without a parent; addTab gives them one.
    m_sheets->addTab(CreateSaturationSheet(), QStringLiteral("Farbsättigung"));
    m_sheets->addTab(CreateCastSheet(), QStringLiteral("Farbstich"));
    m_sheets->setCurrentIndex(0);
    CreateHistoryButtons();
    // Enter only takes a typed factor: no button of the dialog is pressed by it, as none ends the
    // dialog. Escape closes it.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Alt keys: the two sheets are never shown together, so each has its own beside the keys of
    // the buttons over both.
    QWidget* corner = m_sheets->cornerWidget();
    const QSet<QChar> shared = AssignAltKeys(*corner);
    for (int i = 0; i < m_sheets->count(); ++i)
        AssignAltKeys(*m_sheets->widget(i), shared);

    // Repeats until Timer1Timer stops it: a tick that finds the other sheet in front does nothing,
    // and a later one tries again.
    m_graphTimer = Named(new QTimer(this), "Timer1");
    m_graphTimer->setInterval(GraphTimerMs);
    m_curveTimer = Named(new QTimer(this), "Timer2");
    m_curveTimer->setInterval(CurveTimerMs);
    m_previewTimer = Named(new QTimer(this), "PreviewTimer");
    m_previewTimer->setInterval(CurveTimerMs);
    // Its timeout goes straight to CorrectionChanged, with no handler in between that could stop a
    // repeating timer.
    m_previewTimer->setSingleShot(true);
    // Must come before ShowModel: Connect also sets the bars' ranges, and a bar still at Qt's
    // default of 0 to 99 would cut off positions outside it.
    Connect();
    ConnectCast();
    // Handle passes the elapsed time to the history with a change, so the clock has to run before
    // the first one.
    m_clock.start();
    // A press anywhere in the dialog begins a new undo step.
    qApp->installEventFilter(this);
    // A new model reports everything as changed: the graph and the strip are drawn at the
    // timers' first ticks.
    ShowModel();
}

ColorDialog::~ColorDialog()
{
    // The filter sees the events of the whole application and uses m_history, so it goes before
    // the members are destroyed.
    qApp->removeEventFilter(this);
}

// The buttons sit in the corner of the tab bar rather than on a sheet, so they can be reached from
// both. ShowHistory decides whether they are enabled.
void ColorDialog::CreateHistoryButtons()
{
    auto* corner = Named(new QWidget(m_sheets), "History");
    auto* row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 2, 0);
    row->setSpacing(2);
    m_undo = Named(new QToolButton(corner), "BTUndo");
    m_undo->setText(QStringLiteral("Rückgängig"));
    m_undo->setToolTip(QStringLiteral("Letzte Änderung zurücknehmen (Strg+Z)"));
    m_redo = Named(new QToolButton(corner), "BTRedo");
    m_redo->setText(QStringLiteral("Wiederholen"));
    m_redo->setToolTip(
        QStringLiteral("Zurückgenommene Änderung wiederherstellen (Strg+Umschalt+Z oder Strg+Y)"));
    for (QToolButton* button : { m_undo, m_redo }) {
        button->setAutoRaise(true);
        row->addWidget(button);
    }
    m_sheets->setCornerWidget(corner, Qt::TopRightCorner);
}

QWidget* ColorDialog::CreateSaturationSheet()
{
    auto* sheet = Named(new QWidget, "TabSheet1");
    NewLabel(QStringLiteral("0"), sheet, 28, 8);
    NewLabel(QStringLiteral("1"), sheet, 150, 8);
    NewLabel(QStringLiteral("2"), sheet, 270, 8);
    CreateSaturationBars(sheet);
    CreateRangeControls(sheet);

    // Created before the view, because a later sibling lies on top in Qt. Starting one pixel
    // further left and up than the view, it keeps its frame line visible.
    NewBevel("Bevel2", sheet, QRect(19, 191, 302, 202));
    m_saturationGraph = Named(new SaturationGraphView(sheet), "Image1");
    m_saturationGraph->setGeometry(20, 192, kSatMapWidth, kSatMapHeight);
    // A first picture right away, so that the view is not empty until the graph timer ticks.
    m_saturationGraph->SetPicture(m_model.DrawSaturationGraph());
    CreateSheetButtons(sheet, false);
    m_help = NewButton("BTHelp", QStringLiteral("Hilfe"), sheet, QRect(400, 368, 57, 21));
    m_help->setToolTip(QStringLiteral("Hilfe"));
    m_testPicture
        = NewButton("BTTestbild", QStringLiteral("Testbild"), sheet, QRect(400, 392, 57, 21));
    m_testPicture->setEnabled(false);
    return sheet;
}

// Row i belongs to Bar(i) and SatEdit(i) alike, so both enumerations must begin with the six
// colours in the order of this table. A colour moved here alone would label the wrong bar.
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
        m_bars[std::size_t(i)] = bar;
        RealEdit* edit = Named(new RealEdit(sheet), ControlName(SatEdit(i)));
        edit->SetDecimals(2);
        edit->setGeometry(280, top - 2, 48, 21);
        m_edits[std::size_t(i)] = edit;
        Named(new CircleShape(Qt::black, bands[i].color, sheet), bands[i].shape)
            ->setGeometry(334, top + 2, 13, 13);
        NewLabel(QString::fromLatin1(bands[i].text), sheet, 352, top + 1);
    }
}

void ColorDialog::CreateRangeControls(QWidget* sheet)
{
    m_checks[std::size_t(Check::CBKoppel1)]
        = Named(new QCheckBox(QStringLiteral("koppeln"), sheet), "CBKoppel1");
    m_checks[std::size_t(Check::CBKoppel1)]->setGeometry(24, 168, 80, 18);
    // Builds two 16 pixel arrows in a 32 pixel holder and returns them through prev and next. The
    // text follows after a gap of 4 pixels: for x = 120 the pair ends at 152 and the label starts
    // at 156. The step sizes are not set here but in Connect.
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
    arrows("UpDown1", QStringLiteral("1 x"), 120, m_stepBy1Down, m_stepBy1Up);
    arrows("UpDown2", QStringLiteral("10 x"), 200, m_stepBy10Down, m_stepBy10Up);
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
        // Read as UTF-8 because of the umlaut in "Mitteltöne"; the colour names of the bars are
        // plain ASCII.
        auto* button
            = Named(new QRadioButton(QString::fromUtf8(r.text), sheet), ControlName(r.radio));
        // Qt makes radio buttons with a common parent exclusive by themselves. With that left on,
        // a lone checked button could not be cleared, and SyncControls could not show a model that
        // has none checked.
        button->setAutoExclusive(false);
        button->setGeometry(344, r.top, 110, 18);
        group->addButton(button);
        m_radios[std::size_t(r.radio)] = button;
    }
}

// Both sheets get reset, load and save at the same three places, so the buttons do not jump when
// the tab changes. The flag picks the members to fill; the load and save buttons of both sheets
// later share their handlers.
void ColorDialog::CreateSheetButtons(QWidget* sheet, bool cast)
{
    const QRect first(20, 392, 100, 17);
    const QRect second(128, 392, 100, 17);
    const QRect third(236, 392, 100, 17);
    if (cast) {
        m_castReset = NewButton("Button1", QStringLiteral("Reset (Farbstich)"), sheet, first);
        m_castLoad = NewButton("BTCload", QStringLiteral("Laden"), sheet, second);
        m_castSave = NewButton("BTCSave", QStringLiteral("Speichern"), sheet, third);
    } else {
        m_satReset = NewButton("Button2", QStringLiteral("Reset (Sättigung)"), sheet, first);
        m_satLoad = NewButton("Button3", QStringLiteral("Laden"), sheet, second);
        m_satSave = NewButton("Button4", QStringLiteral("Speichern"), sheet, third);
    }
}

QWidget* ColorDialog::CreateCastSheet()
{
    auto* sheet = Named(new QWidget, "TabSheet2");
    CreateCastWheels(sheet);
    CreateCurveGroup(sheet, 8, true);
    CreateCurveGroup(sheet, 164, false);
    NewBevel("Bevel3", sheet, QRect(19, 263, 302, 130));
    m_curveStrip = Named(new PictureView(sheet), "Image3");
    m_curveStrip->setGeometry(20, 264, kCurveStripWidth, kCurveStripHeight);
    // Drawn from the correction as it stands; the labels beside it keep their plain texts until
    // the curve timer's first tick.
    m_curveStrip->SetPicture(CurveStripImage(m_model.Correction()));
    CreateSheetButtons(sheet, true);
    m_invert = NewButton("BTInvert", QStringLiteral("Umkehren"), sheet, QRect(336, 368, 110, 21));
    m_printGrayWedge = NewButton(
        "BTPrintGkril", QStringLiteral("Graukeil drucken"), sheet, QRect(336, 392, 110, 21));
    // Stays off until SetGrayWedgePrint has supplied a dialog, a printer and a source for the
    // resolution.
    m_printGrayWedge->setEnabled(false);
    return sheet;
}

void ColorDialog::CreateCastWheels(QWidget* sheet)
{
    // The wheels' picture is the sheet's background: everything else lies on top of it.
    m_castWheels = Named(new CastWheelsView(sheet), "Image2");
    m_castWheels->setGeometry(0, 0, kCastWheelsWidth, kCastWheelsHeight);
    // Painted onto the button colour of the present palette, so that the picture blends into the
    // sheet around the wheels.
    m_castWheels->SetPicture(DrawCastWheels(palette().color(QPalette::Button)));
    Named(new CircleShape(Qt::black, QColor(), m_castWheels), "Shape7")
        ->setGeometry(10, 20, 152, 152);
    Named(new CircleShape(Qt::black, QColor(), m_castWheels), "Shape8")
        ->setGeometry(170, 20, 152, 152);
    // Children of the wheels, so they are drawn only where they lie on the wheels' picture.
    // Outlined in the colour that stands out on its wheel; the centre stays visible through it.
    m_blackMarker = Named(new CircleShape(Qt::white, QColor(), m_castWheels), "OPCenter2");
    // OPCenter1 is the white marker and OPCenter2 the black one. SyncControls relies on the same
    // pairing, and it also gives the markers their places; here they get just a size.
    m_whiteMarker = Named(new CircleShape(Qt::black, QColor(), m_castWheels), "OPCenter1");
    m_blackMarker->resize(11, 11);
    m_whiteMarker->resize(11, 11);

    Named(NewLabel(QStringLiteral("Farbstich"), sheet, 8, 4), "Label17");
    // Timer2Timer replaces this text without resizing the label, hence the fixed width. From x = 8
    // its 150 pixels end at 158, short of the white label at 168.
    m_blackLabel = Named(NewLabel(QStringLiteral("Schwarz"), sheet, 8, 184, 150), "LCoffLow");
    // As wide as the wheel above: "Weiß: (255,255,255)" whole; its "reset" sits lower.
    m_whiteLabel = Named(NewLabel(QStringLiteral("Weiß"), sheet, 168, 184, 154), "LCoffHigh");
    Named(NewLabel(QStringLiteral("Schwarzpunkt"), sheet, 10, 202), "LBlowOff");
    Named(NewLabel(QStringLiteral("Weißpunkt"), sheet, 170, 202), "LBhighOff");
    for (Bar bar : { Bar::SBlowOff, Bar::SBhighOff }) {
        QScrollBar* b = Named(new QScrollBar(Qt::Horizontal, sheet), BarInfo(bar).name);
        b->setGeometry(bar == Bar::SBlowOff ? 10 : 170, 217, 151, kBarHeight);
        m_bars[std::size_t(bar)] = b;
    }
    m_whiteAndBlackReset
        = NewButton("BTCOReset", QStringLiteral("reset"), sheet, QRect(282, 199, 40, 18));
}

// Builds the gamma group or the S-contrast group; the flag picks the names, the members and the
// first bar. Rows are 36 pixels apart: for k = 2 the label starts at 90 and the bar covers 104 to
// 120, just above the check box at 124.
void ColorDialog::CreateCurveGroup(QWidget* sheet, int top, bool gamma)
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
        (gamma ? m_gammaLabels : m_contrastLabels)[std::size_t(k)] = label;
        // Counts on from the red bar, so the red, green and blue values of a group must follow one
        // another in the Bar enumeration.
        const Bar bar = Bar(int(first) + k);
        QScrollBar* b = Named(new QScrollBar(Qt::Horizontal, group), BarInfo(bar).name);
        b->setGeometry(8, 32 + 36 * k, 116, kBarHeight);
        m_bars[std::size_t(bar)] = b;
    }
    const Check check = gamma ? Check::CBGammaAll : Check::CBKontrastAll;
    m_checks[std::size_t(check)]
        = Named(new QCheckBox(QStringLiteral("Farblos"), group), ControlName(check));
    m_checks[std::size_t(check)]->setGeometry(8, 124, 66, 18);
    QPushButton* reset = NewButton(gamma ? "BtGammaReset" : "BTKontrReset", QStringLiteral("reset"),
        group, QRect(78, 124, 46, 18));
    (gamma ? m_gammaReset : m_contrastReset) = reset;
}

// Runs one change of the model for a user action. The rule is called before Handle returns, which
// is why the callers' inner lambdas may capture by reference. A rule that leaves the settings
// equal adds no undo step and starts no preview, yet the controls are still set from the model, so
// an entry it did not take over disappears from the window.
template <typename Rule> void ColorDialog::Handle(Rule&& rule)
{
    // Serves twice: to tell whether the rule changed anything, and as the state that undo goes
    // back to.
    const ColorDialogSnapshot before = m_model.Snapshot();
    try {
        rule();
        // The model leaves its questions to the window; the change goes on with the answer.
        while (m_model.PendingQuestion() != ColorDialogQuestion::None)
            m_model.Answer(AskYesNo(QuestionText(m_model.PendingQuestion())));
    } catch (...) {
        // Whatever the rule got done is shown; the error goes on to the application.
        ShowModel();
        throw;
    }
    if (!SameSettings(before, m_model.Snapshot())) {
        // The time goes along because changes in quick succession can share an undo step;
        // StartStep is called where a new one has to begin.
        m_history.Changed(before, m_clock.elapsed());
        StartPreviewTimer();
    }
    // Comes after the history was told, so that the undo and redo buttons already reflect this
    // change.
    ShowModel();
}

void ColorDialog::Connect()
{
    for (int i = 0; i < kBarCount; ++i) {
        QScrollBar* bar = m_bars[std::size_t(i)];
        const BarRange& range = BarInfo(Bar(i));
        // Set before the connection below: a range that excludes the bar's starting value of 0
        // moves it and emits valueChanged, which would reach the model as if the user had done it.
        bar->setRange(range.min, range.max);
        bar->setPageStep(10);
        bar->setSingleStep(1);
        // valueChanged covers dragging, keys and the mouse wheel alike. It would also report
        // values set by SyncControls, which therefore blocks the bar's signals.
        connect(bar, &QScrollBar::valueChanged, this,
            [this, i](int value) { Handle([&] { m_model.SetPosition(Bar(i), value); }); });
    }
    for (int i = 0; i < kSatEditCount; ++i) {
        RealEdit* edit = m_edits[std::size_t(i)];
        // The model gets the text as typed and decides what to make of it; SyncControls then puts
        // the model's text into the field.
        connect(edit, &RealEdit::OnExit, this,
            [this, i, edit] { Handle([&] { m_model.EnterFactor(SatEdit(i), edit->text()); }); });
    }
    // Clicking a checked button has already cleared it on the screen when this runs. The model is
    // told true regardless, and the ShowModel in Handle checks the button again.
    for (int i = 0; i < kRadioCount; ++i)
        // A click on a checked button would clear it; a radio button only ever gets checked.
        connect(m_radios[std::size_t(i)], &QRadioButton::clicked, this,
            [this, i] { Handle([&] { m_model.SetChecked(Radio(i), true); }); });
    // clicked reports just the user's action; toggled would fire for setChecked in code as well.
    for (int i = 0; i < kCheckCount; ++i)
        connect(m_checks[std::size_t(i)], &QCheckBox::clicked, this,
            [this, i](bool on) { Handle([&] { m_model.SetChecked(Check(i), on); }); });
    // Both pairs lead to the same rule and differ in the step passed: a click on the right arrow
    // of "10 x" passes 10, one on its left arrow -10.
    const std::pair<QToolButton*, int> arrows[] = { { m_stepBy1Down, -1 }, { m_stepBy1Up, 1 },
        { m_stepBy10Down, -10 }, { m_stepBy10Up, 10 } };
    for (const auto& [arrow, step] : arrows)
        connect(arrow, &QToolButton::clicked, this,
            [this, step] { Handle([&] { m_model.StepSaturation(step); }); });
    connect(m_satReset, &QPushButton::clicked, this,
        [this] { Handle([&] { m_model.ResetSaturation(); }); });
    connect(
        m_help, &QPushButton::clicked, this, [] { ShowHelpTopic(QString::fromLatin1(HelpTopic)); });
    for (QPushButton* load : { m_satLoad, m_castLoad })
        connect(load, &QPushButton::clicked, this, &ColorDialog::BTCloadClick);
    for (QPushButton* save : { m_satSave, m_castSave })
        connect(save, &QPushButton::clicked, this, &ColorDialog::BTCSaveClick);
    connect(m_testPicture, &QPushButton::clicked, this, &ColorDialog::BTTestbildClick);
    connect(m_graphTimer, &QTimer::timeout, this, &ColorDialog::Timer1Timer);
    connect(m_curveTimer, &QTimer::timeout, this, &ColorDialog::Timer2Timer);
    connect(m_previewTimer, &QTimer::timeout, this, &ColorDialog::CorrectionChanged);
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    connect(undo, &QShortcut::activated, this, &ColorDialog::Undo);
    auto* redo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    connect(redo, &QShortcut::activated, this, &ColorDialog::Redo);
    auto* redoToo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this);
    connect(redoToo, &QShortcut::activated, this, &ColorDialog::Redo);
    connect(m_undo, &QToolButton::clicked, this, &ColorDialog::Undo);
    connect(m_redo, &QToolButton::clicked, this, &ColorDialog::Redo);
}

void ColorDialog::ConnectCast()
{
    // The left button moves a marker, pressed, dragged or released on its wheel.
    auto placeMarker = [this](bool left, QPoint at) {
        // The point is in the pixels of the wheels' view, and no marker is named: which one moves
        // follows from the place, inside the model. Other buttons, and moves without the left one,
        // change nothing.
        if (left)
            Handle([&] { m_model.PlaceMarkerAt(at.x(), at.y()); });
    };
    connect(m_castWheels, &CastWheelsView::MouseDownOrUp, this, placeMarker);
    connect(m_castWheels, &CastWheelsView::MouseMoved, this, placeMarker);
    // These rules take no arguments, so one lambda serves them through a member pointer. It copies
    // the pointer, as the array is gone once this method returns.
    const std::pair<QPushButton*, void (ColorDialogModel::*)()> buttons[] = {
        { m_gammaReset, &ColorDialogModel::ResetGamma },
        { m_contrastReset, &ColorDialogModel::ResetContrast },
        { m_whiteAndBlackReset, &ColorDialogModel::ResetWhiteAndBlack },
        { m_castReset, &ColorDialogModel::ResetCast },
        { m_invert, &ColorDialogModel::Invert },
    };
    for (const auto& [button, rule] : buttons)
        connect(button, &QPushButton::clicked, this,
            [this, rule] { Handle([&] { (m_model.*rule)(); }); });
    connect(m_printGrayWedge, &QPushButton::clicked, this, &ColorDialog::BTPrintGkrilClick);
}

// Neither the dialog nor the printer is owned here: they must live as long as they are set.
// Passing null for one of them, or an empty function, switches the button off again.
void ColorDialog::SetGrayWedgePrint(
    GrayWedgeDialog* dialog, PrinterDevice* printer, std::function<int()> outputDpi)
{
    m_grayWedge = dialog;
    m_printer = printer;
    m_outputDpi = std::move(outputDpi);
    m_printGrayWedge->setEnabled(m_grayWedge && m_printer && m_outputDpi);
}

// Asks for the position, prints the wedge with the correction as it is now, and moves the position
// on after a success. The checks at the start repeat the condition for the enabled button, so a
// call without the three parts does nothing.
void ColorDialog::BTPrintGkrilClick()
{
    if (!m_grayWedge || !m_printer || !m_outputDpi || !m_grayWedge->Ask())
        return;
    PageGeometry page;
    // Read afresh for each print, since the printer or its paper may have been changed since the
    // last one.
    ReadPrinterGeometry(*m_printer, page);
    const int n = m_grayWedge->Position();
    // Used as set, unlike the picture print, which raises it to 10: the wedge refuses what
    // gives no bitmap.
    const int dpi = m_outputDpi();
    GrayWedgeResult result;
    {
        // The block ends the hourglass before a message is shown below.
        HourGlass hourGlass;
        // The windows repaint while a queue's print system is waited for (at most its time
        // limit); clicks wait, so the wedge is not printed twice.
        m_printer->SetDeliveryWait([](const QString&) {
            // User input is left in the queue while repainting and other events go on. Returning
            // false means keep waiting; true would give the job up.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return false;
        });
        // Takes the wait function off again however the block is left, an exception included, so
        // that later documents on this printer do not run it.
        const auto noWait = qScopeGuard([this] { m_printer->SetDeliveryWait({}); });
        result = PrintGrayWedge(*m_printer, page, dpi, n, m_model.Correction());
    }
    if (!result.Printed) {
        ShowInfo(result.Reason);
        return;
    }
    // Reached just after a successful print: a wedge printed at position 3 leaves the dialog at 4,
    // while a failed one returns above and keeps 3 for another try.
    m_grayWedge->SetPosition(n + 1);
    if (!result.Written.isEmpty())
        ShowInfo(result.Written);
}

// Brings the window into line with the model: values and buttons at once, the drawn pictures later
// through the timers.
void ColorDialog::ShowModel()
{
    SyncControls();
    ShowHistory();
    ScheduleRedraw(m_model.TakeChanges());
}

void ColorDialog::ShowHistory()
{
    m_undo->setEnabled(m_history.CanUndo());
    m_redo->setEnabled(m_history.CanRedo());
}

// Copies the model's state into the controls with their signals blocked. Otherwise setting a bar
// would call Handle again, and the program's own update would count as a change by the user.
void ColorDialog::SyncControls()
{
    for (int i = 0; i < kBarCount; ++i) {
        const QSignalBlocker block(m_bars[std::size_t(i)]);
        // A position outside the bar's range is shown at the nearer end. As the signal is blocked,
        // that cut value does not get back into the model.
        m_bars[std::size_t(i)]->setValue(m_model.Position(Bar(i)));
    }
    for (int i = 0; i < kSatEditCount; ++i) {
        const QSignalBlocker block(m_edits[std::size_t(i)]);
        // An equal text is left alone, so that a field being edited does not have its content
        // replaced under the cursor.
        if (m_edits[std::size_t(i)]->text() != m_model.Text(SatEdit(i)))
            m_edits[std::size_t(i)]->setText(m_model.Text(SatEdit(i)));
    }
    for (int i = 0; i < kRadioCount; ++i) {
        const QSignalBlocker block(m_radios[std::size_t(i)]);
        m_radios[std::size_t(i)]->setChecked(m_model.IsChecked(Radio(i)));
    }
    for (int i = 0; i < kCheckCount; ++i) {
        const QSignalBlocker block(m_checks[std::size_t(i)]);
        m_checks[std::size_t(i)]->setChecked(m_model.IsChecked(Check(i)));
    }
    m_whiteMarker->move(ShownMarkerCorner(m_model.Position(Marker::OPCenter1)));
    m_blackMarker->move(ShownMarkerCorner(m_model.Position(Marker::OPCenter2)));
}

void ColorDialog::ScheduleRedraw(CorrectionChanges changes)
{
    // Started only when not running: a restart at every change of a drag would put the redraw
    // off until the drag ends, where one redraw per period is wanted.
    if (changes.saturation) {
        // Ten changes within one period thus give one redraw, made from the model's state at the
        // tick rather than from the state that started the timer.
        if (!m_graphTimer->isActive())
            m_graphTimer->start();
        // The curves reach the test window through their own timer below; the table does only
        // while the window shows.
        if (m_testWindowShown && m_testWindow)
            m_testWindow->RefreshCorrected();
    }
    if (changes.curves && !m_curveTimer->isActive())
        m_curveTimer->start();
}

// Called for changed settings in Handle and after undo or redo. ReadSettings does not come through
// here.
void ColorDialog::StartPreviewTimer()
{
    // Not restarted while running, so a drag refreshes the previews once per period.
    if (!m_previewTimer->isActive())
        m_previewTimer->start();
}

void ColorDialog::Timer1Timer()
{
    // The graph waits until its sheet is shown; the timer runs on until then.
    if (m_sheets->currentIndex() != 0)
        return;
    // Stopped once the graph can be drawn; the next saturation change starts it again through
    // ScheduleRedraw.
    m_graphTimer->stop();
    m_saturationGraph->SetPicture(m_model.DrawSaturationGraph());
    emit GraphTicked();
}

// Unlike the graph, this does not wait for its sheet to be in front, because the test window and
// the receivers of CurvesTicked depend on this tick too.
void ColorDialog::Timer2Timer()
{
    m_curveTimer->stop();
    const CurvePictures curves = m_model.DrawCurves();
    m_curveStrip->SetPicture(curves.strip);
    m_whiteLabel->setText(curves.labels.LCoffHigh);
    m_blackLabel->setText(curves.labels.LCoffLow);
    // In the order red, green, blue, matching the label arrays filled by CreateCurveGroup.
    const QString* gamma[3]
        = { &curves.labels.LBRgamma, &curves.labels.LBGgamma, &curves.labels.LBBgamma };
    const QString* contrast[3]
        = { &curves.labels.LBRKontrast, &curves.labels.LBGKontrast, &curves.labels.LBBKontrast };
    for (std::size_t k = 0; k < 3; ++k) {
        m_gammaLabels[k]->setText(*gamma[k]);
        m_contrastLabels[k]->setText(*contrast[k]);
    }
    emit CurvesTicked();
    if (m_testWindow)
        m_testWindow->RefreshCorrected();
}

// Redraws at once, whichever sheet is shown; a running graph timer is left alone and GraphTicked
// is not emitted.
void ColorDialog::UpdateSaturationGraph()
{
    m_saturationGraph->SetPicture(m_model.DrawSaturationGraph());
}

// Loads without an undo step and without starting the preview timer; ReadSettingsAsStep is the way
// to load as a user's change.
void ColorDialog::ReadSettings(SettingsStore& store)
{
    // A store that fails leaves the model as it was.
    m_model.ReadSettings(store);
    ShowModel();
}

void ColorDialog::ReadSettingsAsStep(SettingsStore& store)
{
    // A load is a step of its own for undo, however soon after the last change.
    m_history.StartStep();
    // Going through Handle lets undo bring back the settings from before the load, puts any
    // question of the model to the user and refreshes the previews.
    Handle([&] { m_model.ReadSettings(store); });
}

void ColorDialog::WriteSettings(SettingsStore& store) const
{
    m_model.WriteSettings(store);
}

void ColorDialog::SetColorMarker(std::optional<QPoint> marker)
{
    m_saturationGraph->SetColorMarker(marker);
}

// The present state is handed over so that the history can offer it for redo. With nothing to undo
// the result is empty and the call does nothing, which matters for the shortcut: it works even
// while the button is disabled.
void ColorDialog::Undo()
{
    if (std::optional<ColorDialogSnapshot> previous = m_history.Undo(m_model.Snapshot())) {
        m_model.Restore(*previous);
        Restored();
    }
}

void ColorDialog::Redo()
{
    if (std::optional<ColorDialogSnapshot> next = m_history.Redo(m_model.Snapshot())) {
        m_model.Restore(*next);
        Restored();
    }
}

// Shared end of Undo and Redo, run after the model was restored. It records nothing in the
// history, since the step has already been moved there.
void ColorDialog::Restored()
{
    // The whole correction came back: every preview shows it again, the test window's too.
    StartPreviewTimer();
    // The change flags are taken and dropped: both timers are started below whatever they say, and
    // left in place they would ask for another redraw at the next ShowModel.
    m_model.TakeChanges();
    SyncControls();
    ShowHistory();
    for (QTimer* timer : { m_graphTimer, m_curveTimer })
        if (!timer->isActive())
            timer->start();
    if (m_testWindow)
        m_testWindow->RefreshCorrected();
}

void ColorDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The curves are derived anew whenever the window is shown, before ShowModel asks the model
    // what has changed.
    m_model.DeriveCurves();
    ShowModel();
}

bool ColorDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the widget gets the press, so the new step begins before the change
    // that press causes, and a whole drag follows a single press. The type check has to precede
    // the cast, as objects other than widgets pass through here too, and the window test leaves
    // out presses in other windows, message boxes among them.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this)
        m_history.StartStep();
    // The press is only noted, not consumed; the base class decides whether the event goes on.
    return QDialog::eventFilter(watched, event);
}
