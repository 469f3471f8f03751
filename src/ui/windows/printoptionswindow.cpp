/*
 * Builds the print options window and keeps its resolution edit and three preset buttons in step.
 * A clicked preset writes its number into the edit; a changed edit ticks the preset it equals, or
 * none. That loop ends because a preset is written only when the text differs, and a tick counts
 * only when it is new. The controls themselves hold the settings: the picture quality is read from
 * them on demand, and the profile is just the path in its edit. Presets are computed from the main
 * window's geometry at each use, so they follow a change of printer.
 */
#include "ui/windows/printoptionswindow.h"

#include "core/base/messages.h"
#include "core/colourspace/iccprofiles.h"
#include "core/layout/pagegeometry.h"
#include "ui/controls/altkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

qint64 OutputResPreset(double dotsPerMMX, int divisor)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative values. The
    // 0 returned means "no preset" to WritePreset.
    if (!(dotsPerMMX > 0) || divisor <= 0)
        return 0;
    // Dots per mm came from whole dots per inch divided by 25.4; snapping the product back to a
    // millionth keeps 90 dpi at exactly 90, so its quarter 22.5 rounds to the even 22.
    const double dpi = std::round(dotsPerMMX * 25.4 * 1e6) / 1e6;
    // Halves go to the even neighbour: 150 dpi divided by 4 is 37.5 and gives 38.
    return static_cast<qint64>(std::nearbyint(dpi / divisor)); // the default mode: halves to even
}

PrintOptionsWindow::PrintOptionsWindow(QWidget* parent)
    : QWidget(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Druck-Optionen"));
    // The controls are placed at fixed coordinates without a layout, so the window may not be
    // resized.
    setFixedSize(210, 477);

    GroupBox1 = new QGroupBox(QStringLiteral("Ausgabe"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 194, 108);
    EDOutputRes = new IntEdit(GroupBox1);
    EDOutputRes->setObjectName(QStringLiteral("EDOutputRes"));
    EDOutputRes->setGeometry(12, 28, 56, 24);
    // Set before Connect, so this first text does not run EDOutputResChange.
    EDOutputRes->setText(QStringLiteral("300"));
    Label1 = new QLabel(QStringLiteral("dpi"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(72, 30, 24, 20);

    // Each entry holds the address of a member pointer, so the loop can both create the button and
    // store it in its member.
    const struct {
        QRadioButton** button;
        const char* name;
        const char* caption;
        int top;
    } radios[] = { { &RBExtrem, "RBExtrem", "Extrem", 24 }, { &RBHoch, "RBHoch", "Hoch", 50 },
        { &RBNiedrig, "RBNiedrig", "Niedrig", 76 } };
    for (const auto& r : radios) {
        *r.button = new QRadioButton(QString::fromLatin1(r.caption), GroupBox1);
        (*r.button)->setObjectName(QString::fromLatin1(r.name));
        // Exclusivity is kept by hand: a Qt group refuses to clear its ticked button, but no
        // preset may stay ticked once the value matches none of them.
        (*r.button)->setAutoExclusive(false);
        (*r.button)->setGeometry(104, r.top, 84, 22);
    }

    GBQuality = new QGroupBox(QStringLiteral("Bildqualität"), this);
    GBQuality->setObjectName(QStringLiteral("GBQuality"));
    GBQuality->setGeometry(8, 120, 194, 176);
    // The order of the items is part of the meaning: FillPictureQuality reads the choice by its
    // index, so a reordered or inserted item needs a change there too.
    const struct {
        QComboBox** box;
        const char* name;
        const char* label;
        QStringList items;
        const char* tip;
        int top;
    } combos[] = {
        { &CBScaling, "CBScaling", "Skalierung",
            { QStringLiteral("Fein (Standard)"), QStringLiteral("Schnell (Pixel auslassen)") },
            "Fein: Bilder werden mit einem Lanczos-Filter auf die Ausgabeauflösung verkleinert, "
            "ohne Moiré und Treppenstufen. Schnell: überzählige Pixel werden ausgelassen.",
            20 },
        { &CBSharpen, "CBSharpen", "Ausgabeschärfe",
            { QStringLiteral("Aus"), QStringLiteral("Gering"), QStringLiteral("Normal"),
                QStringLiteral("Stark") },
            "Schärft die Bilder für den Druck nach, weil die Tinte im Papier leicht verläuft.",
            64 },
        { &CBPaper, "CBPaper", "Papier", { QStringLiteral("Glänzend"), QStringLiteral("Matt") },
            "Mattes Papier lässt die Tinte stärker verlaufen und wird stärker nachgeschärft.",
            108 },
    };
    for (const auto& c : combos) {
        // Labels and tips are plain char literals with umlauts and are decoded as UTF-8; the
        // object names are ASCII, so Latin-1 does for them.
        auto* label = new QLabel(QString::fromUtf8(c.label), GBQuality);
        label->setGeometry(10, c.top, 174, 18);
        *c.box = new QComboBox(GBQuality);
        (*c.box)->setObjectName(QString::fromLatin1(c.name));
        (*c.box)->addItems(c.items);
        (*c.box)->setToolTip(QString::fromUtf8(c.tip));
        (*c.box)->setGeometry(10, c.top + 18, 174, 24);
        label->setBuddy(*c.box);
        label->setToolTip((*c.box)->toolTip());
    }
    CBLossless = new QCheckBox(QStringLiteral("Verlustfrei"), GBQuality);
    CBLossless->setObjectName(QStringLiteral("CBLossless"));
    CBLossless->setToolTip(QStringLiteral(
        "Bilder verlustfrei an den Drucker schicken. Sonst werden sie als JPEG hoher Qualität "
        "gespeichert: ein Fünftel bis ein Zehntel der Datenmenge, im Mittel ein bis zwei "
        "Helligkeitsstufen Unterschied."));
    CBLossless->setGeometry(10, 150, 174, 20);
    // The printer's profile: the pictures are converted into it last, after the correction.
    GBColour = new QGroupBox(QStringLiteral("Farbmanagement"), this);
    GBColour->setObjectName(QStringLiteral("GBColour"));
    GBColour->setGeometry(8, 304, 194, 130);
    auto* profileLabel = new QLabel(QStringLiteral("Druckerprofil:"), GBColour);
    profileLabel->setGeometry(8, 30, 90, 18);
    EDPrinterProfile = new QLineEdit(GBColour);
    EDPrinterProfile->setObjectName(QStringLiteral("EDPrinterProfile"));
    EDPrinterProfile->setReadOnly(true);
    EDPrinterProfile->setPlaceholderText(QStringLiteral("keines"));
    EDPrinterProfile->setGeometry(8, 50, 178, 22);
    BTPrinterProfile = new QPushButton(QStringLiteral("Wählen..."), GBColour);
    BTPrinterProfile->setObjectName(QStringLiteral("BTPrinterProfile"));
    BTPrinterProfile->setToolTip(QStringLiteral("Ein ICC-Profil des Druckers und Papiers (.icc, "
                                                ".icm); die Farbverwaltung des Druckertreibers "
                                                "dabei ausschalten"));
    BTPrinterProfile->setGeometry(100, 26, 86, 22);
    BTNoProfile = new QPushButton(QStringLiteral("keines"), GBColour);
    BTNoProfile->setObjectName(QStringLiteral("BTNoProfile"));
    BTNoProfile->setGeometry(8, 76, 60, 22);
    CBIntent = new QComboBox(GBColour);
    CBIntent->setObjectName(QStringLiteral("CBIntent"));
    CBIntent->addItems({ QStringLiteral("Wahrnehmung"), QStringLiteral("Relativ farbmetrisch") });
    CBIntent->setToolTip(QStringLiteral("Farbwiedergabe"));
    CBIntent->setGeometry(72, 76, 114, 22);
    CBBlackPoint = new QCheckBox(QStringLiteral("Tiefenkompensierung"), GBColour);
    CBBlackPoint->setObjectName(QStringLiteral("CBBlackPoint"));
    CBBlackPoint->setChecked(true);
    CBBlackPoint->setGeometry(8, 102, 178, 22);

    BTHelp = new QPushButton(QStringLiteral("Hilfe"), this);
    BTHelp->setObjectName(QStringLiteral("BTHelp"));
    BTHelp->setToolTip(QStringLiteral("Hilfe"));
    BTHelp->setGeometry(8, 442, 80, 27);
    BTOk = new QPushButton(QStringLiteral("OK"), this);
    // The object name differs from the member's, so a search by name has to ask for Button1.
    BTOk->setObjectName(QStringLiteral("Button1"));
    BTOk->setGeometry(122, 442, 80, 27);
    BTOk->setDefault(true);
    // Comes after all the controls exist and have their first values, since it connects to their
    // pointers.
    Connect();
    AssignAltKeys(*this);
}

void PrintOptionsWindow::Connect()
{
    // textChanged also fires for setText, not only for typing, so a preset written by WritePreset
    // comes back through EDOutputResChange.
    connect(EDOutputRes, &QLineEdit::textChanged, this, &PrintOptionsWindow::EDOutputResChange);
    // A click on a radio button ticks it (a second click does not clear it) and runs its handler.
    auto onClick = [this](QRadioButton* button, void (PrintOptionsWindow::*handler)()) {
        // clicked comes from a click and not from setChecked, so ticking a button in code does not
        // run this again.
        connect(button, &QRadioButton::clicked, this, [this, button, handler] {
            // Qt has already toggled the button when clicked arrives. Clearing it first lets
            // SetTicked see a change and untick the others; otherwise it would return early. A
            // second click, which had just cleared the button, ends up ticked again the same way.
            button->setChecked(false);
            SetTicked(button, true);
            (this->*handler)();
        });
    };
    onClick(RBExtrem, &PrintOptionsWindow::RBExtremClick);
    onClick(RBHoch, &PrintOptionsWindow::RBHochClick);
    onClick(RBNiedrig, &PrintOptionsWindow::RBNiedrigClick);
    connect(BTHelp, &QPushButton::clicked, this, &PrintOptionsWindow::BTHelpClick);
    connect(BTOk, &QPushButton::clicked, this, &PrintOptionsWindow::BTOkClick);
    connect(
        BTPrinterProfile, &QPushButton::clicked, this, &PrintOptionsWindow::BTPrinterProfileClick);
    connect(BTNoProfile, &QPushButton::clicked, this, &PrintOptionsWindow::BTNoProfileClick);
}

// A printer of 600 dpi gives 600 here, 300 for PresetHoch and 150 for PresetNiedrig. Without a
// geometry the resolution passed on is 0, and so is the result.
qint64 PrintOptionsWindow::PresetExtrem() const
{
    return OutputResPreset(m_geometry ? m_geometry->DotsPerMMX : 0, 1);
}

qint64 PrintOptionsWindow::PresetHoch() const
{
    return OutputResPreset(m_geometry ? m_geometry->DotsPerMMX : 0, 2);
}

qint64 PrintOptionsWindow::PresetNiedrig() const
{
    return OutputResPreset(m_geometry ? m_geometry->DotsPerMMX : 0, 4);
}

bool PrintOptionsWindow::SetTicked(QRadioButton* button, bool ticked)
{
    // A state that is already right reports false, which keeps EDOutputResChange from writing the
    // preset again for a button ticked earlier.
    if (button->isChecked() == ticked)
        return false;
    if (ticked) {
        // Only ticking touches the other buttons; clearing one leaves them as they are, so all
        // three can be off.
        for (QRadioButton* other : { RBExtrem, RBHoch, RBNiedrig })
            if (other != button)
                other->setChecked(false);
    }
    button->setChecked(ticked);
    return ticked;
}

// A new control whose setting is to be kept has to be added to this list.
QList<QWidget*> PrintOptionsWindow::PersistedControls() const
{
    return { EDOutputRes, RBExtrem, RBHoch, RBNiedrig, CBScaling, CBSharpen, CBPaper, CBLossless,
        EDPrinterProfile, CBIntent, CBBlackPoint };
}

void PrintOptionsWindow::FillPictureQuality(PrintSettings& settings) const
{
    // Any index other than 1, also the -1 of a box without a selection, means Fine; the paper
    // below falls back to Glossy in the same way.
    settings.Scaling = CBScaling->currentIndex() == 1 ? PrintScaling::Fast : PrintScaling::Fine;
    // The index is cast directly, so the enumerators of Sharpening must follow the order of the
    // items in the box. The clamp turns -1 into 0, the first item.
    settings.Sharpen = Sharpening(std::clamp(CBSharpen->currentIndex(), 0, 3));
    settings.Paper = CBPaper->currentIndex() == 1 ? PaperSurface::Matte : PaperSurface::Glossy;
    settings.LosslessPictures = CBLossless->isChecked();
}

// Writing a new text runs EDOutputResChange before this returns, as the edit's signal is handled
// directly.
void PrintOptionsWindow::WritePreset(qint64 preset)
{
    // Without a printer's resolution every preset is 0: a resolution of 0 would print at 10 dpi
    // and be kept so, so a preset of 0 leaves the resolution as it is.
    if (preset <= 0)
        return;
    const QString text = QString::number(preset);
    // Writing the same text again is no change and must not start another round of ticking.
    if (EDOutputRes->text() != text)
        EDOutputRes->setText(text);
}

void PrintOptionsWindow::RBExtremClick()
{
    WritePreset(PresetExtrem());
}

void PrintOptionsWindow::RBHochClick()
{
    WritePreset(PresetHoch());
}

void PrintOptionsWindow::RBNiedrigClick()
{
    WritePreset(PresetNiedrig());
}

// With a 600 dpi printer, typing 300 clears Extrem, ticks Hoch and clears Niedrig; typing 301
// leaves all three off. For "0300", ticking Hoch writes "300", which runs this method again inside
// itself; there Hoch is already ticked, so nothing more is written.
void PrintOptionsWindow::EDOutputResChange()
{
    // In this order, each against the value as it stands then: a button ticked here writes its
    // preset back, which rewrites "0300" as "300".
    if (SetTicked(RBExtrem, EDOutputRes->Value() == PresetExtrem()))
        RBExtremClick();
    if (SetTicked(RBHoch, EDOutputRes->Value() == PresetHoch()))
        RBHochClick();
    // Where presets coincide, the last one that matches keeps the tick, because ticking it clears
    // those before it.
    if (SetTicked(RBNiedrig, EDOutputRes->Value() == PresetNiedrig()))
        RBNiedrigClick();
}

void PrintOptionsWindow::BTHelpClick()
{
    // The window only names the topic; whoever is connected to the signal opens the help.
    emit HelpRequested(QStringLiteral("T07Optionen"));
}

void PrintOptionsWindow::BTOkClick()
{
    // Hiding keeps the window and its controls alive, so the values can still be read for a print.
    hide();
}

void PrintOptionsWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter on the numeric keypad carries the keypad modifier and must still count as Enter. With
    // Shift, Ctrl or Alt held, the key goes to the base class.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes through the button, so the key does whatever is connected to its click.
        BTOk->click();
        break;
    case Qt::Key_Escape:
        hide();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void PrintOptionsWindow::BTPrinterProfileClick()
{
    // A dialog set through SetProfileDialog replaces the file dialog; in both cases an empty name
    // means cancelled and keeps the present profile.
    const QString file = m_profileDialog
        ? m_profileDialog()
        : QFileDialog::getOpenFileName(this, QStringLiteral("Druckerprofil wählen"), QString(),
            QStringLiteral("ICC-Profile (*.icc *.icm *.ICC "
                           "*.ICM);;Alle Dateien (*)"));
    if (file.isEmpty())
        return;
    const ProfileCheck check = ReadPrinterProfile(file);
    // The file is read before it is taken: one that gives no profile only shows the reason, and
    // the edit keeps its earlier path.
    if (check.profile.IsNull()) {
        ShowInfo(check.reason);
        return;
    }
    // The edit keeps the path, which is also what gets saved; the profile's own name appears only
    // in the tooltip.
    EDPrinterProfile->setText(file);
    EDPrinterProfile->setToolTip(check.profile.Name());
}

void PrintOptionsWindow::BTNoProfileClick()
{
    // An empty edit shows its placeholder "keines". The tooltip is cleared as well, or it would go
    // on naming the removed profile.
    EDPrinterProfile->clear();
    EDPrinterProfile->setToolTip(QString());
}
