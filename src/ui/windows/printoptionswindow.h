#pragma once
// PrintOptionsWindow, "Druck-Optionen": the output resolution of the print in dots per inch, with
// three presets derived from the printer's own resolution (all of it, a half, a quarter), how
// the pictures are made ready for it (scaling, output sharpening for the paper, lossless or JPEG
// in the document), and the printer's colour profile with its rendering intent. Not modal;
// closing only hides it, and the print job reads EDOutputRes for every picture and the rest
// when it starts.
#include "core/print/printjob.h"
#include "ui/controls/formwalk.h"
#include "ui/controls/intedit.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QRadioButton;
struct PageGeometry;

// The preset for Divisor (1, 2 or 4) on a printer of DotsPerMMX dots per millimetre: the printer's
// dots per inch divided by Divisor, rounded to the nearest integer with halves to even.
qint64 OutputResPreset(double dotsPerMMX, int divisor);

class PrintOptionsWindow : public QWidget, public PersistedForm
{
    Q_OBJECT
public:
    explicit PrintOptionsWindow(QWidget* parent = nullptr);
    // Kept in section "Form4": the resolution, the presets, then the picture quality.
    QList<QWidget*> PersistedControls() const override;

    // Scaling, sharpening, paper and lossless pictures as the window shows them.
    void FillPictureQuality(PrintSettings& settings) const;

    // The main window's page geometry as last read; the presets are computed from it at each use.
    // Without one (or with a geometry of 0 dots per mm) every preset is 0.
    void SetGeometry(const PageGeometry* geometry) { m_geometry = geometry; }
    qint64 PresetExtrem() const;
    qint64 PresetHoch() const;
    qint64 PresetNiedrig() const;

    void RBExtremClick();
    void RBHochClick();
    void RBNiedrigClick();
    void EDOutputResChange();
    void BTHelpClick();
    void BTOkClick();
    // "Wählen...": a printer profile through the file dialog, checked before it is taken.
    void BTPrinterProfileClick();
    // "keines": no printer profile.
    void BTNoProfileClick();
    // The file dialog of "Wählen..."; tests put their own answer here.
    void SetProfileDialog(std::function<QString()> dialog) { m_profileDialog = std::move(dialog); }

    QGroupBox* GroupBox1;
    IntEdit* EDOutputRes;
    QLabel* Label1;
    QRadioButton* RBExtrem;
    QRadioButton* RBHoch;
    QRadioButton* RBNiedrig;
    QGroupBox* GBQuality;
    QComboBox* CBScaling; // "Fein (Standard)", "Schnell (Pixel auslassen)"
    QComboBox* CBSharpen; // "Aus", "Gering", "Normal", "Stark"
    QComboBox* CBPaper; // "Glänzend", "Matt"
    QCheckBox* CBLossless;
    QPushButton* BTHelp;
    QPushButton* BTOk;
    QGroupBox* GBColour; // "Farbmanagement"
    QLineEdit* EDPrinterProfile; // the profile file; empty: "keines"
    QPushButton* BTPrinterProfile;
    QPushButton* BTNoProfile;
    QComboBox* CBIntent; // "Farbwiedergabe": "Wahrnehmung", "Relativ farbmetrisch"
    QCheckBox* CBBlackPoint; // "Tiefenkompensierung"

signals:
    // "Hilfe": the help viewer opens Topic ("T07Optionen").
    void HelpRequested(const QString& topic);

protected:
    // Enter is "OK" (after the edit has taken a typed value); Escape closes the window too, as
    // every value already took effect.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Connect();
    // Sets Button's tick like a Windows radio button (ticking one clears the others); true when
    // it was not ticked before and is now.
    bool SetTicked(QRadioButton* button, bool ticked);
    void WritePreset(qint64 preset);

    const PageGeometry* m_geometry = nullptr;
    std::function<QString()> m_profileDialog;
};
