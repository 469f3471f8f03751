#include "ui/windows/mainwindow.h"

#include "core/base/messages.h"
#include "core/base/virtualkey.h"
#include "core/colour/colorcorrection.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/controls/realedit.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/splashscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

bool SplashPending = true;

namespace
{
// The thin bar between preview and list; dragging it asks the window whether the preview may
// take the new width.
class SplitterBar : public QWidget
{
public:
    static constexpr int Width = 3;
    SplitterBar(MainWindow* form, QWidget* parent)
        : QWidget(parent)
        , m_form(form)
    {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { m_grab = e->position().x(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!(e->buttons() & Qt::LeftButton))
            return;
        int newSize = m_form->ViewPanel->width() + int(e->position().x() - m_grab);
        m_form->SplitterCanResize(newSize);
    }

private:
    MainWindow* m_form;
    double m_grab = 0;
};

// The legend under the buttons: the three outlines the preview draws.
class LegendPanel : public QWidget
{
public:
    explicit LegendPanel(QWidget* parent)
        : QWidget(parent)
    {
        setMinimumHeight(3 * LineHeight + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        struct Line {
            QColor color;
            Qt::PenStyle style;
            const char* text;
        };
        const Line lines[] = { { Qt::red, Qt::DotLine, "Druckerbereich" },
            { QColor(192, 192, 192), Qt::DashLine, "Seitenränder" },
            { Qt::black, Qt::SolidLine, "Bildformat" } };
        QPainter p(this);
        int y = 2;
        for (const Line& l : lines) {
            p.setPen(QPen(l.color, 1, l.style));
            p.drawLine(4, y + LineHeight / 2, 40, y + LineHeight / 2);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(48, y, width() - 48, LineHeight), Qt::AlignVCenter,
                QString::fromUtf8(l.text));
            y += LineHeight;
        }
    }

private:
    static constexpr int LineHeight = 14;
};

// Two links of a chain: the proportion lock's picture.
QIcon ChainIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
    return QIcon(pm);
}

// The character after the '&' of a menu text, lower case; null without one.
QChar MnemonicOf(const QString& text)
{
    const qsizetype at = text.indexOf(u'&');
    return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
}

// Gives each enabled entry of Menu an Alt key of its own: the first letter or digit of its text
// that no other entry uses (entries that name one already keep it). An entry left without a free
// character is reached with the arrow keys; two alike would only take turns.
void AssignMnemonics(QMenu* menu)
{
    QSet<QChar> used;
    for (const QAction* a : menu->actions())
        if (const QChar c = MnemonicOf(a->text()); !c.isNull())
            used.insert(c);
    for (QAction* a : menu->actions()) {
        const QString text = a->text();
        if (a->isSeparator() || !a->isEnabled() || !MnemonicOf(text).isNull())
            continue;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i].toLower();
            if (c.isLetterOrNumber() && !used.contains(c)) {
                used.insert(c);
                a->setText(text.left(i) + u'&' + text.mid(i));
                break;
            }
        }
    }
}

// A length edit of the control panel, wide enough to show "-99.9" and "999.9" whole in the
// panel's font beside its arrows (the widest values a margin or format takes in practice).
RealSpinEdit* NewSpinEdit(QWidget* parent, double value)
{
    auto* e = new RealSpinEdit(parent);
    e->SetDecimals(1);
    e->SetIncrement(1);
    e->SetSpinWidth(11);
    e->SetValue(value);
    const QFontMetrics fm(parent->font());
    const int text = std::max(fm.horizontalAdvance(QStringLiteral("-99.9")),
        fm.horizontalAdvance(QStringLiteral("999.9")));
    // Frame and the edit's own text margins (2 + 2 on each side), a pixel of air, the arrows
    // and the 2-pixel gap before them.
    e->setFixedSize(text + 2 * 4 + 2 + 11 + 2 + 4, 20);
    return e;
}
} // namespace

namespace
{
const ColorCorrection& NoCorrection()
{
    static const ColorCorrection neutral = NeutralColorCorrection();
    return neutral;
}
} // namespace

MainWindow::MainWindow(PrinterDevice* printer, QWidget* parent)
    : QMainWindow(parent)
    , m_printer(printer)
    , m_correction(&NoCorrection())
{
    setObjectName(QStringLiteral("Form1")); // the key of its stored settings and templates
    setWindowTitle(QStringLiteral("Kelvora V1.01"));
    setMinimumSize(MinWidth, MinHeight);

    m_client = new QWidget(this);
    setCentralWidget(m_client);

    ViewPanel = new GraphicPanel(m_client);
    ViewPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    ViewPanel->setLineWidth(2);
    ViewPanel->setMinimumSize(MinViewPanelWidth, MinViewPanelWidth);
    ViewPanel->setAutoFillBackground(true);
    // The page shapes lie below all slot controls.
    ViewShape = ViewPanel->Create<ShapeItem>();
    PrintShape = ViewPanel->Create<ShapeItem>();
    PrintShape->SetPen(Qt::red, Qt::DotLine);
    PrintShape->SetBrush(Qt::white, true);
    PageFrameShape = ViewPanel->Create<ShapeItem>();
    PageFrameShape->SetPen(QColor(192, 192, 192), Qt::DashLine);
    PageFrameShape->SetBrush(Qt::white, true);
    for (ShapeItem* s : { ViewShape, PrintShape, PageFrameShape })
        s->SetVisible(true);

    Splitter = new SplitterBar(this, m_client);

    ListView = new QTreeWidget(m_client);
    ListView->setRootIsDecorated(false);
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setUniformRowHeights(true);
    ListView->setFrameShape(QFrame::NoFrame);
    ListView->setToolTip(QStringLiteral("Doppelclick -> Dateiauswahl"));
    ListView->setHeaderLabels({ QStringLiteral("Nr."), QStringLiteral("Bild"),
        QStringLiteral("Breite"), QStringLiteral("Höhe"), QStringLiteral("Dateiname") });
    ListView->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    ListView->setColumnWidth(0, 30);
    ListView->setColumnWidth(1, 111);
    ListView->setColumnWidth(4, 500);

    OptionsPanel = CreatePanel1();
    Tabs = new QTabBar(m_client);
    Tabs->setShape(QTabBar::RoundedSouth);
    Tabs->setExpanding(false);
    Tabs->addTab(QStringLiteral("1"));
    connect(Tabs, &QTabBar::currentChanged, this, &MainWindow::TabsChange);

    CreateMenus();
    CreateSlots();
    // Above all slots: shown on the empty sheet when the format fits nowhere on it.
    NoFitLabel = ViewPanel->Create<LabelItem>();
    NoFitLabel->SetCaption(QStringLiteral("Bildformat größer als Druckseite"));
    ConnectInputs();
    NameControls(); // the names are the keys of their settings and of templates

    InstallHelpKey(this, QStringLiteral("T01Hauptfenster"));
    setAcceptDrops(true);
    qApp->installEventFilter(this); // key preview: every key of this window is seen first here
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    resize(MinWidth, MinHeight);
    move(255, 166);
}

void MainWindow::NameControls()
{
    const std::pair<QWidget*, const char*> names[] = { { PFleft, "PFleft" }, { PFtop, "PFtop" },
        { PFright, "PFright" }, { PFbottom, "PFbottom" }, { CBCenter, "CBCenter" },
        { CBFrame, "CBFrame" }, { EDBreite, "EDBreite" }, { EDHoehe, "EDHoehe" },
        { EDFrame, "EDFrame" }, { CBColorCorrect, "CBColourCorrect" },
        { CBPrintCutMarks, "CBPrintCutMarks" }, { NameSize, "NameSize" },
        { CBPrintNames, "CBPrintNames" }, { BTHBConst, "BTHBConst" }, { ListView, "ListView" },
        { ViewPanel, "ViewPanel" }, { OptionsPanel, "Panel1" }, { Tabs, "Tabs" } };
    for (const auto& [control, name] : names)
        control->setObjectName(QString::fromLatin1(name));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A running print or load is ended first, as Escape ends it; the window closes when it has
    // (the print then has sent what it drew, and its document is closed).
    if (m_printing || m_loading) {
        event->ignore();
        if (m_quitRequested)
            return;
        if (m_printing && !AskYesNo(QStringLiteral("Druck abbrechen?")))
            return;
        m_quitRequested = true;
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

void MainWindow::CloseIfRequested()
{
    if (m_quitRequested && !m_printing && !m_loading)
        QTimer::singleShot(0, this, &QWidget::close);
}

MainWindow::~MainWindow()
{
    m_closing = true;
    qApp->removeEventFilter(this);
    // Children still emit while they are torn down (an edit losing focus reports its exit);
    // none of that may reach the handlers of a window that is already gone.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void MainWindow::CreateMenus()
{
    auto add = [](QMenu* menu, const QString& text, bool enabled, auto handler, QObject* owner) {
        QAction* a = menu->addAction(text);
        a->setEnabled(enabled);
        if constexpr (!std::is_same_v<decltype(handler), std::nullptr_t>)
            QObject::connect(a, &QAction::triggered, owner, handler);
        return a;
    };
    // Alt keys: the usual ones named here, the rest given by AssignMnemonics.
    MenuDatei = menuBar()->addMenu(QStringLiteral("&Datei"));
    add(
        MenuDatei, QStringLiteral("Bild &zufügen"), true, [this] { AddPicturesClick(); }, this);
    add(
        MenuDatei, QStringLiteral("Bilder &löschen"), true, [this] { DeletePicturesClick(); },
        this);
    MenuDatei->addSeparator();
    add(
        MenuDatei, QStringLiteral("&Farbkorrektur"), true, [this] { Farbkorrektur1Click(); }, this);
    add(
        MenuDatei, QStringLiteral("Druckea&uflösung ..."), true, [this] { DruckAufloesungClick(); },
        this);
    add(
        MenuDatei, QStringLiteral("Drucker e&inrichten"), true, [this] { BTPrinterSetupClick(); },
        this);
    add(
        MenuDatei, QStringLiteral("&Drucken"), true, [this] { BTPrintClick(); }, this);
    MenuDatei->addSeparator();
    add(
        MenuDatei, QStringLiteral("&Ende"), true, [this] { Ende1Click(); }, this);

    MenuBildformat = menuBar()->addMenu(QStringLiteral("&Bildformat"));
    add(
        MenuBildformat, QStringLiteral("&Rahmen Auto-Format"), true,
        [this] { BTAutoFormatClick(); }, this);
    MenuBildformat->addSeparator();
    add(
        MenuBildformat, QStringLiteral("&Quer <-> Hoch"), true, [this] { PGSwapClick(); }, this);
    add(
        MenuBildformat, QStringLiteral("&Speichern"), true, [this] { FormatSpeichernClick(); },
        this);
    add(
        MenuBildformat, QStringLiteral("Format &Laden"), true, [this] { FormatLadenClick(); },
        this);
    MenuBildformat->addSeparator();
    const char* group = nullptr;
    for (const FormatPreset& preset : FormatPresets()) {
        if (!group || qstrcmp(group, preset.Group) != 0) {
            if (group)
                MenuBildformat->addSeparator();
            group = preset.Group;
            add(MenuBildformat, QString::fromUtf8(group), false, nullptr, this);
        }
        add(
            MenuBildformat, QString::fromUtf8(preset.MenuText), true,
            [this, &preset] { ApplyPreset(preset); }, this);
    }

    // "Datei" has the D already.
    MenuDruckseite = menuBar()->addMenu(QStringLiteral("Druck&seite"));
    for (const MarginPreset& preset : MarginPresets()) {
        const double value = preset.ValueMM;
        add(
            MenuDruckseite, QString::fromUtf8(preset.MenuText), true,
            [this, value] { MarginPresetClick(value); }, this);
        if (value < 0)
            MenuDruckseite->addSeparator(); // after "Seitenrand Auto-Format"
    }

    MenuHilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    add(
        MenuHilfe, QStringLiteral("&Kelvora Hilfe"), true, [this] { HilfeClick(); }, this);
    add(
        MenuHilfe, QStringLiteral("&Info"), true, [this] { Info1Click(); }, this);
    for (QMenu* menu : { MenuDatei, MenuBildformat, MenuDruckseite, MenuHilfe })
        AssignMnemonics(menu);
}

QWidget* MainWindow::CreatePanel1()
{
    auto* panel = new QWidget(m_client);
    // The control panel is dense: a small font keeps all its groups visible at the minimum size.
    QFont small = panel->font();
    small.setPointSize(8);
    panel->setFont(small);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);

    auto* format = new QGroupBox(QStringLiteral("Bildformat [mm]"), panel);
    auto* fg = new QGridLayout(format);
    fg->setContentsMargins(4, 2, 4, 2);
    fg->setVerticalSpacing(2);
    EDBreite = NewSpinEdit(format, 70.0);
    EDHoehe = NewSpinEdit(format, 90.0);
    BTHBConst = new QToolButton(format);
    BTHBConst->setCheckable(true);
    BTHBConst->setIcon(ChainIcon());
    BTHBConst->setAutoRaise(false);
    BTHBConst->setToolTip(QStringLiteral("Seitenverhältnis konstant"));
    CBFrame = new QCheckBox(QStringLiteral("Rand"), format);
    EDFrame = NewSpinEdit(format, 5.0);
    CBCenter = new QCheckBox(QStringLiteral("Zentriert (Rahmen)"), format);
    fg->addWidget(new QLabel(QStringLiteral("Breite"), format), 0, 0);
    fg->addWidget(EDBreite, 0, 1);
    fg->addWidget(BTHBConst, 0, 2, 2, 1);
    fg->addWidget(new QLabel(QStringLiteral("Höhe"), format), 1, 0);
    fg->addWidget(EDHoehe, 1, 1);
    fg->addWidget(CBFrame, 2, 0);
    fg->addWidget(EDFrame, 2, 1);
    fg->addWidget(CBCenter, 3, 0, 1, 3);
    column->addWidget(format);

    BTAutoFormat = new QPushButton(QStringLiteral("Bild Auto-Format"), panel);
    connect(BTAutoFormat, &QPushButton::clicked, this, &MainWindow::BTAutoFormatClick);
    column->addWidget(BTAutoFormat);

    auto* options = new QGroupBox(QStringLiteral("Optionen"), panel);
    auto* og = new QGridLayout(options);
    og->setContentsMargins(4, 2, 4, 2);
    og->setVerticalSpacing(2);
    CBColorCorrect = new QCheckBox(QStringLiteral("Farbkorrektur aktiv"), options);
    CBPrintCutMarks = new QCheckBox(QStringLiteral("Schnittmarken"), options);
    CBPrintCutMarks->setToolTip(QStringLiteral("Bildnamen drucken"));
    CBPrintNames = new QCheckBox(QStringLiteral("Text (mm)"), options);
    CBPrintNames->setToolTip(QStringLiteral("Bildnamen drucken"));
    NameSize = NewSpinEdit(options, 4.0);
    og->addWidget(CBColorCorrect, 0, 0, 1, 2);
    og->addWidget(CBPrintCutMarks, 1, 0, 1, 2);
    og->addWidget(CBPrintNames, 2, 0);
    og->addWidget(NameSize, 2, 1);
    column->addWidget(options);

    // Each margin's caption above its edit: beside it, two edits to a row would be too narrow
    // for "-99.9" in the panel's width.
    auto* margins = new QGroupBox(QStringLiteral("Seitenränder [mm]"), panel);
    auto* mg = new QGridLayout(margins);
    mg->setContentsMargins(4, 0, 4, 2);
    mg->setHorizontalSpacing(6);
    mg->setVerticalSpacing(0);
    PFtop = NewSpinEdit(margins, 0.0);
    PFleft = NewSpinEdit(margins, 0.0);
    PFright = NewSpinEdit(margins, 0.0);
    PFbottom = NewSpinEdit(margins, 0.0);
    const std::pair<const char*, RealSpinEdit*> marginCells[]
        = { { "oben", PFtop }, { "links", PFleft }, { "unten", PFbottom }, { "rechts", PFright } };
    for (int k = 0; k < 4; ++k) {
        auto* caption = new QLabel(QString::fromUtf8(marginCells[k].first), margins);
        caption->setBuddy(marginCells[k].second);
        mg->addWidget(caption, 2 * (k / 2), k % 2);
        mg->addWidget(marginCells[k].second, 2 * (k / 2) + 1, k % 2);
    }
    column->addWidget(margins);

    BtAutoFrame = new QPushButton(QStringLiteral("Ränder Auto-Format"), panel);
    connect(BtAutoFrame, &QPushButton::clicked, this, &MainWindow::BtAutoFrameClick);
    BTColor = new QPushButton(QStringLiteral("Farbkorrektur"), panel);
    connect(BTColor, &QPushButton::clicked, this, &MainWindow::Farbkorrektur1Click);
    BTPrinterSetup = new QPushButton(QStringLiteral("Drucker einrichten"), panel);
    connect(BTPrinterSetup, &QPushButton::clicked, this, &MainWindow::BTPrinterSetupClick);
    BTPrint = new QPushButton(QStringLiteral("Drucken"), panel);
    QFont bold = BTPrint->font();
    bold.setBold(true);
    BTPrint->setFont(bold);
    connect(BTPrint, &QPushButton::clicked, this, &MainWindow::BTPrintClick);
    for (QPushButton* b : { BtAutoFrame, BTColor, BTPrinterSetup, BTPrint })
        column->addWidget(b);
    for (QPushButton* b : { BTAutoFormat, BtAutoFrame, BTColor, BTPrinterSetup, BTPrint })
        b->setFixedHeight(21);
    column->addWidget(new LegendPanel(panel));
    column->addStretch(1);
    return panel;
}

void MainWindow::CreateSlots()
{
    for (PreviewSlot& slot : m_slots) {
        slot.CellShape = ViewPanel->Create<ShapeItem>();
        slot.CellShape->SetPen(QColor(128, 128, 128));
        slot.CellShape->SetBrush(Qt::white, true);
        slot.FrameShape = ViewPanel->Create<ShapeItem>();
        slot.FrameShape->SetPen(Qt::black);
        slot.FrameShape->SetBrush(Qt::white, true);
        slot.Preview = ViewPanel->Create<ImageItem>();
        slot.Decorations = ViewPanel->Create<DecorationItem>();
    }
}

void MainWindow::ConnectInputs()
{
    for (RealSpinEdit* e : { EDBreite }) {
        connect(e, &RealEdit::OnExit, this, &MainWindow::EDBreiteChange);
        connect(e, &RealSpinEdit::OnSpinClick, this, &MainWindow::EDBreiteChange);
    }
    connect(EDHoehe, &RealEdit::OnExit, this, &MainWindow::EDHoeheChange);
    connect(EDHoehe, &RealSpinEdit::OnSpinClick, this, &MainWindow::EDHoeheChange);
    // Typing in the frame width refreshes at every change of its text.
    connect(EDFrame, &RealEdit::OnChange, this, &MainWindow::FormResize);
    connect(EDFrame, &RealEdit::OnExit, this, &MainWindow::EDFrameExit);
    connect(EDFrame, &RealSpinEdit::OnSpinClick, this, [this] { SpinPositiveOnly(EDFrame); });
    for (RealSpinEdit* e : { PFtop, PFleft, PFright, PFbottom }) {
        connect(e, &RealEdit::OnExit, this, &MainWindow::FormResize);
        connect(e, &RealSpinEdit::OnSpinClick, this, &MainWindow::FormResize);
    }
    // The preview draws the names at their size on the paper: it follows a new size at once.
    connect(NameSize, &RealEdit::OnExit, this, [this] {
        SpinPositiveOnly(NameSize);
        RefreshLayout();
    });
    connect(NameSize, &RealSpinEdit::OnSpinClick, this, [this] {
        SpinPositiveOnly(NameSize);
        RefreshLayout();
    });
    connect(CBColorCorrect, &QCheckBox::toggled, this, &MainWindow::RefreshCorrectedPreview);
    for (QCheckBox* box : { CBCenter, CBFrame, CBPrintCutMarks, CBPrintNames })
        connect(box, &QCheckBox::clicked, this, &MainWindow::CBCenterClick);
}

void MainWindow::EDBreiteChange()
{
    const FormatChange change = ApplyWidthRule(ReadFormat());
    WriteFormat(change.Format);
    if (change.Refresh)
        RefreshLayout();
}

void MainWindow::EDHoeheChange()
{
    const FormatChange change = ApplyHeightRule(ReadFormat());
    WriteFormat(change.Format);
    if (change.Refresh)
        RefreshLayout();
}

void MainWindow::EDFrameExit()
{
    EDFrame->SetValue(MaxOf(EDFrame->Value(), 0));
    RefreshLayout();
    ShowCurrentPage();
}

void MainWindow::SpinPositiveOnly(RealSpinEdit* sender)
{
    if (sender->Value() < 0)
        sender->SetValue(0);
}

void MainWindow::CBCenterClick()
{
    RefreshLayout();
}

void MainWindow::LayoutClient()
{
    const int w = m_client->width();
    const int h = m_client->height();
    const int tabsHeight = Tabs->sizeHint().height();
    const int panel1Width = OptionsPanelWidth;
    const int top = h - tabsHeight;
    ViewPanel->setGeometry(0, 0, m_viewPanelWidth, top);
    Splitter->setGeometry(m_viewPanelWidth, 0, SplitterBar::Width, top);
    const int listLeft = m_viewPanelWidth + SplitterBar::Width;
    ListView->setGeometry(listLeft, 0, std::max(0, w - panel1Width - listLeft), top);
    OptionsPanel->setGeometry(w - panel1Width, 0, panel1Width, top);
    Tabs->setGeometry(0, top, w, tabsHeight);
}

quint16 MainWindow::TakeLastKey()
{
    quint16 key = m_lastKey;
    m_lastKey = 0;
    return key;
}

void MainWindow::FormKeyDown(quint16 key)
{
    m_lastKey = key;
}

void MainWindow::FormActivate()
{
    if (!SplashPending)
        return;
    SplashPending = false;
    // Not modal: pictures named at the start go on loading behind it, and the window answers.
    if (m_splash)
        m_splash->show();
    FRatio = InitialKeptRatio(EDBreite->Value(), EDHoehe->Value());
}

int MainWindow::FormCanResize(int newWidth, int oldWidth)
{
    newWidth = std::max(newWidth, int(MinWidth));
    // Width changes of the window go to the preview; the list keeps its width.
    return std::max(m_viewPanelWidth + newWidth - oldWidth, int(MinViewPanelWidth));
}

void MainWindow::FormResize()
{
    if (!m_closing)
        RefreshLayout();
}

bool MainWindow::SplitterCanResize(int newSize)
{
    int delta = newSize - m_viewPanelWidth;
    const int limit = ListView->width() - MinListWidth - SplitterBar::Width;
    delta = std::min(delta, limit);
    delta = std::max(delta, MinViewPanelWidth - m_viewPanelWidth);
    if (delta == 0)
        return false;
    m_viewPanelWidth += delta;
    LayoutClient();
    RefreshLayout();
    return true;
}

void MainWindow::Info1Click()
{
    if (m_splash)
        m_splash->show();
}

void MainWindow::OptionsPanelDblClick()
{
    Info1Click();
}

void MainWindow::SetColorDialog(ColorDialog* dialog)
{
    m_colorDialog = dialog;
    m_correction = &dialog->Model().Correction();
    connect(dialog, &ColorDialog::CorrectionChanged, this, [this] {
        if (CBColorCorrect->isChecked())
            RefreshCorrectedPreview();
    });
}

void MainWindow::Farbkorrektur1Click()
{
    if (!m_colorDialog)
        return;
    m_colorDialog->show();
    m_colorDialog->raise();
    m_colorDialog->activateWindow();
}

void MainWindow::Ende1Click()
{
    close();
}

void MainWindow::HilfeClick()
{
    ShowHelpContents();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Key preview: record each key of this window once, before its control sees it.
        if (widget && widget->window() == this && widget == QApplication::focusWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            FormKeyDown(VirtualKeyFromQt(key->key()));
        }
        if (watched == ListView && event->type() == QEvent::KeyPress)
            ListViewKeyDown(VirtualKeyFromQt(static_cast<QKeyEvent*>(event)->key()));
    } else if (watched == ListView->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        AddPicturesClick();
        return true;
    } else if (watched == m_client && event->type() == QEvent::Resize) {
        LayoutClient();
    } else if (watched == OptionsPanel && event->type() == QEvent::MouseButtonDblClick) {
        OptionsPanelDblClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The first resize comes at the first show, perhaps to a size restored from the settings:
    // counted from the width the window is laid out for, so the preview takes the difference.
    const int oldWidth = event->oldSize().isValid() ? event->oldSize().width() : int(MinWidth);
    m_viewPanelWidth = FormCanResize(event->size().width(), oldWidth);
    LayoutClient();
    FormResize();
}
