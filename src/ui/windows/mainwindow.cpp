#include "ui/windows/mainwindow.h"

#include "core/base/messages.h"
#include "core/base/virtualkey.h"
#include "core/colour/colorcorrection.h"
#include "core/print/printergeometry.h"
#include "core/print/printjob.h"
#include "ui/controls/altkeys.h"
#include "ui/controls/graphiccontrols.h"
#include "ui/controls/realedit.h"
#include "ui/windows/colordialog.h"
#include "ui/windows/displayprofile.h"
#include "ui/windows/helpwindow.h"
#include "ui/windows/splashscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace
{
// The thin bar between preview and list; dragging it asks the window whether the preview may
// take the new width.
class SplitterBar : public QWidget
{
public:
    static constexpr int Width = 3;
    // Preview is the panel left of the bar; Drag asks for its new width.
    SplitterBar(QWidget* preview, std::function<void(int)> drag, QWidget* parent)
        : QWidget(parent)
        , m_preview(preview)
        , m_drag(std::move(drag))
    {
        setCursor(Qt::SplitHCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { m_grab = e->position().x(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            m_drag(m_preview->width() + int(e->position().x() - m_grab));
    }

private:
    QWidget* m_preview;
    std::function<void(int)> m_drag;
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
    static constexpr int LineHeight = 12;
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
    , m_templates(*this)
{
    setObjectName(QStringLiteral("Form1")); // the key of its stored settings and templates
    setWindowTitle(QStringLiteral("Kelvora V1.01"));
    setMinimumSize(MinWidth, MinHeight);

    m_client = new QWidget(this);
    setCentralWidget(m_client);

    m_ui.ViewPanel = new SheetPreview(m_catalogue, m_client);
    m_ui.Splitter = new SplitterBar(
        m_ui.ViewPanel, [this](int width) { SplitterCanResize(width); }, m_client);

    m_ui.ListView = new QTreeWidget(m_client);
    m_ui.ListView->setRootIsDecorated(false);
    m_ui.ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ui.ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ui.ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui.ListView->setUniformRowHeights(true);
    m_ui.ListView->setFrameShape(QFrame::NoFrame);
    m_ui.ListView->setToolTip(QStringLiteral("Doppelclick -> Dateiauswahl"));
    m_ui.ListView->setHeaderLabels({ QStringLiteral("Nr."), QStringLiteral("Bild"),
        QStringLiteral("Breite"), QStringLiteral("Höhe"), QStringLiteral("Dateiname"),
        QStringLiteral("ppi"), QStringLiteral("Farbraum") });
    m_ui.ListView->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    m_ui.ListView->headerItem()->setTextAlignment(kPpiColumn, Qt::AlignRight | Qt::AlignVCenter);
    // "Nr." as wide as "500", "Bild" the rest of the list's width at the first start, so both
    // show whole beside the scroll bar; the other columns follow to the right.
    const QFontMetrics listFont(m_ui.ListView->font());
    const int numberWidth = listFont.horizontalAdvance(QStringLiteral("500")) + 14;
    const int listWidth = MinWidth - OptionsPanelWidth - MinViewPanelWidth - SplitterBar::Width;
    m_ui.ListView->setColumnWidth(0, numberWidth);
    m_ui.ListView->setColumnWidth(1,
        listWidth - numberWidth - m_ui.ListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
            - 2);
    m_ui.ListView->setColumnWidth(4, 500);
    m_ui.ListView->setColumnWidth(kPpiColumn, 40);
    // Shown before the long file name, where it is seen without scrolling.
    m_ui.ListView->header()->moveSection(kPpiColumn, 4);
    m_ui.ListView->setColumnWidth(kColourSpaceColumn, 130);
    m_ui.ListView->header()->moveSection(kColourSpaceColumn, 5);

    // The status line under the preview and the list; the control panel keeps its full height.
    m_ui.StatusLine = new QWidget(m_client);
    m_ui.Summary = new QLabel(m_ui.StatusLine);
    m_ui.Summary->setTextFormat(Qt::PlainText);
    // A narrow window cuts the line rather than growing for it; the tooltip holds it whole.
    m_ui.Summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_ui.Hint = new QLabel(m_ui.StatusLine);
    m_ui.Hint->setTextFormat(Qt::RichText);
    m_ui.Hint->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_ui.Hint, &QLabel::linkActivated, this, &MainWindow::HintClicked);
    // The soft proof's switches at the end of the page tabs' row, under the sheet they change:
    // the status line keeps its width for the summary, which a narrow window would cut.
    m_ui.ProofSwitches = new QWidget(m_client);
    m_ui.CBSoftProof = new QCheckBox(QStringLiteral("Softproof"), m_ui.ProofSwitches);
    m_ui.CBSoftProof->setToolTip(QStringLiteral("Die Vorschau so zeigen, wie das Druckerprofil "
                                                "aus \"Druck-Optionen\" druckt"));
    m_ui.CBGamutWarning = new QCheckBox(QStringLiteral("Farbumfangwarnung"), m_ui.ProofSwitches);
    m_ui.CBGamutWarning->setToolTip(QStringLiteral("Farben, die der Drucker nicht erreicht, grau "
                                                   "zeigen"));
    m_ui.CBGamutWarning->setEnabled(false);
    auto* proofRow = new QHBoxLayout(m_ui.ProofSwitches);
    proofRow->setContentsMargins(6, 0, 6, 0);
    proofRow->setSpacing(12);
    proofRow->addWidget(m_ui.CBSoftProof);
    proofRow->addWidget(m_ui.CBGamutWarning);
    auto* statusRow = new QHBoxLayout(m_ui.StatusLine);
    statusRow->setContentsMargins(3, 1, 3, 1);
    statusRow->setSpacing(12);
    statusRow->addWidget(m_ui.Summary, 1);
    statusRow->addWidget(m_ui.Hint);

    m_ui.OptionsPanel = CreatePanel1();
    m_ui.Tabs = new QTabBar(m_client);
    m_ui.Tabs->setShape(QTabBar::RoundedSouth);
    m_ui.Tabs->setExpanding(false);
    m_ui.Tabs->addTab(QStringLiteral("1"));
    connect(m_ui.Tabs, &QTabBar::currentChanged, this, &MainWindow::TabsChange);

    CreateMenus();
    ConnectInputs();
    NameControls(); // the names are the keys of their settings and of templates
    AssignButtonKeys();

    InstallHelpKey(this, QStringLiteral("T01Hauptfenster"));
    setAcceptDrops(true);
    qApp->installEventFilter(this); // key preview: every key of this window is seen first here
    if (m_printer)
        ReadPrinterGeometry(*m_printer, m_geometry);
    // The control panel keeps its full height: the window is never lower than its groups need,
    // or their rows would overlap.
    const int panelNeeds = menuBar()->sizeHint().height()
        + m_ui.OptionsPanel->minimumSizeHint().height() + m_ui.Tabs->sizeHint().height();
    setMinimumSize(MinWidth, std::max(int(MinHeight), panelNeeds));
    resize(minimumSize());
    move(255, 166);
}

void MainWindow::NameControls()
{
    const std::pair<QWidget*, const char*> names[] = { { m_ui.PFleft, "PFleft" },
        { m_ui.PFtop, "PFtop" }, { m_ui.PFright, "PFright" }, { m_ui.PFbottom, "PFbottom" },
        { m_ui.CBCenter, "CBCenter" }, { m_ui.CBFrame, "CBFrame" }, { m_ui.EDBreite, "EDBreite" },
        { m_ui.EDHoehe, "EDHoehe" }, { m_ui.EDFrame, "EDFrame" },
        { m_ui.CBColorCorrect, "CBColourCorrect" }, { m_ui.CBPrintCutMarks, "CBPrintCutMarks" },
        { m_ui.NameSize, "NameSize" }, { m_ui.CBPrintNames, "CBPrintNames" },
        { m_ui.BTHBConst, "BTHBConst" }, { m_ui.ListView, "ListView" },
        { m_ui.ViewPanel, "ViewPanel" }, { m_ui.OptionsPanel, "Panel1" }, { m_ui.Tabs, "Tabs" },
        { m_ui.Splitter, "Splitter" }, { m_ui.BTAutoFormat, "BTAutoFormat" },
        { m_ui.BtAutoFrame, "BtAutoFrame" }, { m_ui.BTColor, "BTColor" },
        { m_ui.BTPrinterSetup, "BTPrinterSetup" }, { m_ui.BTPrint, "BTPrint" },
        { m_ui.Summary, "SheetSummary" }, { m_ui.Hint, "ArrangementHint" },
        { m_ui.CBSoftProof, "CBSoftProof" }, { m_ui.CBGamutWarning, "CBGamutWarning" } };
    for (const auto& [control, name] : names)
        control->setObjectName(QString::fromLatin1(name));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A running print or load is ended first, as Escape ends it; the window closes when it has
    // (the print then has sent what it drew, and its document is closed).
    if (m_print.Running() || m_loading) {
        event->ignore();
        if (m_quitRequested)
            return;
        if (m_print.Running() && !AskYesNo(QStringLiteral("Druck abbrechen?")))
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
    if (m_quitRequested && !m_print.Running() && !m_loading)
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
    QMenu* MenuDatei = menuBar()->addMenu(QStringLiteral("&Datei"));
    add(
        MenuDatei, QStringLiteral("Bild &zufügen"), true, [this] { AddPictures(); }, this);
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

    QMenu* MenuBildformat = menuBar()->addMenu(QStringLiteral("&Bildformat"));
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
    QMenu* MenuDruckseite = menuBar()->addMenu(QStringLiteral("Druck&seite"));
    for (const MarginPreset& preset : MarginPresets()) {
        const double value = preset.ValueMM;
        add(
            MenuDruckseite, QString::fromUtf8(preset.MenuText), true,
            [this, value] { MarginPresetClick(value); }, this);
        if (value < 0)
            MenuDruckseite->addSeparator(); // after "Seitenrand Auto-Format"
    }

    QMenu* MenuHilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    add(
        MenuHilfe, QStringLiteral("&Kelvora Hilfe"), true, [this] { HilfeClick(); }, this);
    add(
        MenuHilfe, QStringLiteral("&Info"), true, [this] { Info1Click(); }, this);
    for (QMenu* menu : { MenuDatei, MenuBildformat, MenuDruckseite, MenuHilfe })
        AssignMnemonics(menu);
}

void MainWindow::AssignButtonKeys()
{
    // The menus' Alt keys open them from anywhere in the window: the buttons take others.
    QSet<QChar> menus;
    for (const QAction* a : menuBar()->actions())
        if (const QChar c = MnemonicOf(a->text()); !c.isNull())
            menus.insert(c);
    AssignAltKeys(*m_ui.OptionsPanel, menus);
}

QWidget* MainWindow::CreatePanel1()
{
    auto* panel = new QWidget(m_client);
    // The control panel is dense: a small font keeps all its groups visible at the minimum size.
    QFont small = panel->font();
    small.setPointSize(8);
    panel->setFont(small);
    auto* column = new QVBoxLayout(panel);
    // Tight spacing: every group fits the design's window height of 474 without overlapping.
    column->setContentsMargins(2, 1, 2, 1);
    column->setSpacing(1);

    auto* format = new QGroupBox(QStringLiteral("Bildformat [mm]"), panel);
    auto* fg = new QGridLayout(format);
    fg->setContentsMargins(4, 1, 4, 1);
    fg->setVerticalSpacing(1);
    m_ui.EDBreite = NewSpinEdit(format, 70.0);
    m_ui.EDHoehe = NewSpinEdit(format, 90.0);
    m_ui.BTHBConst = new QToolButton(format);
    m_ui.BTHBConst->setCheckable(true);
    m_ui.BTHBConst->setIcon(ChainIcon());
    m_ui.BTHBConst->setAutoRaise(false);
    m_ui.BTHBConst->setToolTip(QStringLiteral("Seitenverhältnis konstant"));
    m_ui.CBFrame = new QCheckBox(QStringLiteral("Rand"), format);
    m_ui.EDFrame = NewSpinEdit(format, 5.0);
    m_ui.CBCenter = new QCheckBox(QStringLiteral("Zentriert (Rahmen)"), format);
    fg->addWidget(new QLabel(QStringLiteral("Breite"), format), 0, 0);
    fg->addWidget(m_ui.EDBreite, 0, 1);
    fg->addWidget(m_ui.BTHBConst, 0, 2, 2, 1);
    fg->addWidget(new QLabel(QStringLiteral("Höhe"), format), 1, 0);
    fg->addWidget(m_ui.EDHoehe, 1, 1);
    fg->addWidget(m_ui.CBFrame, 2, 0);
    fg->addWidget(m_ui.EDFrame, 2, 1);
    fg->addWidget(m_ui.CBCenter, 3, 0, 1, 3);
    column->addWidget(format);

    m_ui.BTAutoFormat = new QPushButton(QStringLiteral("Bild Auto-Format"), panel);
    connect(m_ui.BTAutoFormat, &QPushButton::clicked, this, &MainWindow::BTAutoFormatClick);
    column->addWidget(m_ui.BTAutoFormat);

    auto* options = new QGroupBox(QStringLiteral("Optionen"), panel);
    auto* og = new QGridLayout(options);
    og->setContentsMargins(4, 1, 4, 1);
    og->setVerticalSpacing(1);
    m_ui.CBColorCorrect = new QCheckBox(QStringLiteral("Farbkorrektur aktiv"), options);
    m_ui.CBPrintCutMarks = new QCheckBox(QStringLiteral("Schnittmarken"), options);
    m_ui.CBPrintCutMarks->setToolTip(QStringLiteral("Schnittmarken drucken"));
    m_ui.CBPrintNames = new QCheckBox(QStringLiteral("Text (mm)"), options);
    m_ui.CBPrintNames->setToolTip(QStringLiteral("Bildnamen drucken"));
    m_ui.NameSize = NewSpinEdit(options, 4.0);
    og->addWidget(m_ui.CBColorCorrect, 0, 0, 1, 2);
    og->addWidget(m_ui.CBPrintCutMarks, 1, 0, 1, 2);
    og->addWidget(m_ui.CBPrintNames, 2, 0);
    og->addWidget(m_ui.NameSize, 2, 1);
    column->addWidget(options);

    // Each margin's caption above its edit: beside it, two edits to a row would be too narrow
    // for "-99.9" in the panel's width.
    auto* margins = new QGroupBox(QStringLiteral("Seitenränder [mm]"), panel);
    auto* mg = new QGridLayout(margins);
    mg->setContentsMargins(4, 0, 4, 1);
    mg->setHorizontalSpacing(6);
    mg->setVerticalSpacing(0);
    // Made in the order they are laid out, which Tab follows.
    m_ui.PFtop = NewSpinEdit(margins, 0.0);
    m_ui.PFleft = NewSpinEdit(margins, 0.0);
    m_ui.PFbottom = NewSpinEdit(margins, 0.0);
    m_ui.PFright = NewSpinEdit(margins, 0.0);
    const std::pair<const char*, RealSpinEdit*> marginCells[] = { { "oben", m_ui.PFtop },
        { "links", m_ui.PFleft }, { "unten", m_ui.PFbottom }, { "rechts", m_ui.PFright } };
    for (int k = 0; k < 4; ++k) {
        auto* caption = new QLabel(QString::fromUtf8(marginCells[k].first), margins);
        caption->setBuddy(marginCells[k].second);
        mg->addWidget(caption, 2 * (k / 2), k % 2);
        mg->addWidget(marginCells[k].second, 2 * (k / 2) + 1, k % 2);
    }
    column->addWidget(margins);

    m_ui.BtAutoFrame = new QPushButton(QStringLiteral("Ränder Auto-Format"), panel);
    connect(m_ui.BtAutoFrame, &QPushButton::clicked, this, &MainWindow::BtAutoFrameClick);
    m_ui.BTColor = new QPushButton(QStringLiteral("Farbkorrektur"), panel);
    connect(m_ui.BTColor, &QPushButton::clicked, this, &MainWindow::Farbkorrektur1Click);
    m_ui.BTPrinterSetup = new QPushButton(QStringLiteral("Drucker einrichten"), panel);
    connect(m_ui.BTPrinterSetup, &QPushButton::clicked, this, &MainWindow::BTPrinterSetupClick);
    m_ui.BTPrint = new QPushButton(QStringLiteral("Drucken"), panel);
    QFont bold = m_ui.BTPrint->font();
    bold.setBold(true);
    m_ui.BTPrint->setFont(bold);
    connect(m_ui.BTPrint, &QPushButton::clicked, this, &MainWindow::BTPrintClick);
    for (QPushButton* b : { m_ui.BtAutoFrame, m_ui.BTColor, m_ui.BTPrinterSetup, m_ui.BTPrint })
        column->addWidget(b);
    for (QPushButton* b :
        { m_ui.BTAutoFormat, m_ui.BtAutoFrame, m_ui.BTColor, m_ui.BTPrinterSetup, m_ui.BTPrint })
        b->setFixedHeight(20);
    column->addWidget(new LegendPanel(panel));
    column->addStretch(1);
    return panel;
}

void MainWindow::ConnectInputs()
{
    for (RealSpinEdit* e : { m_ui.EDBreite }) {
        connect(e, &RealEdit::OnExit, this, &MainWindow::EDBreiteChange);
        connect(e, &RealSpinEdit::OnSpinClick, this, &MainWindow::EDBreiteChange);
    }
    connect(m_ui.EDHoehe, &RealEdit::OnExit, this, &MainWindow::EDHoeheChange);
    connect(m_ui.EDHoehe, &RealSpinEdit::OnSpinClick, this, &MainWindow::EDHoeheChange);
    // Typing in the frame width refreshes at every change of its text.
    connect(m_ui.EDFrame, &RealEdit::OnChange, this, &MainWindow::FormResize);
    connect(m_ui.EDFrame, &RealEdit::OnExit, this, &MainWindow::EDFrameExit);
    connect(
        m_ui.EDFrame, &RealSpinEdit::OnSpinClick, this, [this] { SpinPositiveOnly(m_ui.EDFrame); });
    for (RealSpinEdit* e : { m_ui.PFtop, m_ui.PFleft, m_ui.PFright, m_ui.PFbottom }) {
        connect(e, &RealEdit::OnExit, this, &MainWindow::FormResize);
        connect(e, &RealSpinEdit::OnSpinClick, this, &MainWindow::FormResize);
    }
    // The preview draws the names at their size on the paper: it follows a new size at once.
    connect(m_ui.NameSize, &RealEdit::OnExit, this, [this] {
        SpinPositiveOnly(m_ui.NameSize);
        RefreshLayout();
    });
    connect(m_ui.NameSize, &RealSpinEdit::OnSpinClick, this, [this] {
        SpinPositiveOnly(m_ui.NameSize);
        RefreshLayout();
    });
    connect(m_ui.CBColorCorrect, &QCheckBox::toggled, this, &MainWindow::ShowCorrectedPreview);
    connect(m_ui.CBSoftProof, &QCheckBox::toggled, this, &MainWindow::ShowSoftProof);
    connect(m_ui.CBGamutWarning, &QCheckBox::toggled, this, &MainWindow::ShowSoftProof);
    for (QCheckBox* box : { m_ui.CBCenter, m_ui.CBFrame, m_ui.CBPrintCutMarks, m_ui.CBPrintNames })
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
    m_ui.EDFrame->SetValue(MaxOf(m_ui.EDFrame->Value(), 0));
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
    const int tabsHeight = m_ui.Tabs->sizeHint().height();
    const int panel1Width = OptionsPanelWidth;
    const int top = h - tabsHeight;
    const int statusHeight = m_ui.StatusLine->sizeHint().height();
    const int above = top - statusHeight; // preview and list end over the status line
    m_ui.ViewPanel->setGeometry(0, 0, m_viewPanelWidth, above);
    m_ui.Splitter->setGeometry(m_viewPanelWidth, 0, SplitterBar::Width, above);
    const int listLeft = m_viewPanelWidth + SplitterBar::Width;
    m_ui.ListView->setGeometry(listLeft, 0, std::max(0, w - panel1Width - listLeft), above);
    m_ui.StatusLine->setGeometry(0, above, std::max(0, w - panel1Width), statusHeight);
    m_ui.OptionsPanel->setGeometry(w - panel1Width, 0, panel1Width, top);
    const int proofWidth = std::min(w, m_ui.ProofSwitches->sizeHint().width());
    m_ui.Tabs->setGeometry(0, top, w - proofWidth, tabsHeight);
    m_ui.ProofSwitches->setGeometry(w - proofWidth, top, proofWidth, tabsHeight);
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

void MainWindow::SetSplash(SplashScreen* splash)
{
    m_splash = splash;
    m_splashPending = splash != nullptr;
}

void MainWindow::FormActivate()
{
    if (!m_splashPending)
        return;
    m_splashPending = false;
    // Not modal: pictures named at the start go on loading behind it, and the window answers.
    if (m_splash)
        m_splash->show();
    m_keptRatio = InitialKeptRatio(m_ui.EDBreite->Value(), m_ui.EDHoehe->Value());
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
    const int limit = m_ui.ListView->width() - MinListWidth - SplitterBar::Width;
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

void MainWindow::SetColorDialog(ColorDialog* dialog)
{
    m_colorDialog = dialog;
    m_correction = &dialog->Model().Correction();
    connect(dialog, &ColorDialog::CorrectionChanged, this, [this] {
        if (m_ui.CBColorCorrect->isChecked())
            ShowCorrectedPreview();
    });
}

void MainWindow::ShowCorrectedPreview()
{
    m_ui.ViewPanel->ShowCorrected(m_ui.CBColorCorrect->isChecked() ? m_correction : nullptr);
}

void MainWindow::ShowSoftProof()
{
    std::shared_ptr<const ColourTransform> proof;
    if (m_ui.CBSoftProof->isChecked()) {
        PrinterColour printer;
        const QString problem = m_print.PrinterColourForProof(printer);
        if (!problem.isEmpty()) {
            const QSignalBlocker blocker(m_ui.CBSoftProof);
            m_ui.CBSoftProof->setChecked(false);
            ShowInfo(problem);
        } else {
            proof = ProofTransform(printer.profile, DisplayProfile(), printer.intent,
                printer.blackPointCompensation, m_ui.CBGamutWarning->isChecked());
        }
    }
    m_ui.CBGamutWarning->setEnabled(m_ui.CBSoftProof->isChecked());
    m_ui.ViewPanel->ShowProof(proof);
    if (m_proofTarget)
        m_proofTarget(proof);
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
        if (watched == m_ui.ListView && event->type() == QEvent::KeyPress)
            ListViewKeyDown(VirtualKeyFromQt(static_cast<QKeyEvent*>(event)->key()));
    } else if (watched == m_ui.ListView->viewport()
        && event->type() == QEvent::MouseButtonDblClick) {
        AddPictures();
        return true;
    } else if (watched == m_client && event->type() == QEvent::Resize) {
        LayoutClient();
    } else if (watched == m_ui.OptionsPanel && event->type() == QEvent::MouseButtonDblClick) {
        Info1Click(); // the program's details, as "Info" shows them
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
