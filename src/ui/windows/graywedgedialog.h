#pragma once
// GrayWedgeDialog, "Graukeil": asks for the position of the next gray wedge on the sheet, in
// steps of 10 mm below the printable area's top edge. Created at start-up and kept for the whole
// run, never saved: every run starts at 1. The colour dialog advances the value after each wedge
// printed, so a sheet fed again takes the next wedge below the last one.
#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

class GrayWedgeDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 185;
    static constexpr int ClientHeight = 114;
    // The position has no use beyond any sheet; the wedge print refuses it long before.
    static constexpr int MaxPosition = 999;

    explicit GrayWedgeDialog(QWidget* parent = nullptr);

    // Shows the dialog modally, centred on the desktop; true when closed with "OK".
    bool Ask();
    // The position n, in steps of 10 mm; never below 0.
    int Position() const;
    void SetPosition(int n);

    // Runs the dialog and returns its result; the default is QDialog::exec. Tests install a
    // runner that answers the dialog without showing it. Returns the previous runner.
    using Runner = std::function<int(GrayWedgeDialog& dialog)>;
    Runner SetRunner(Runner runner);

    QGroupBox* GroupBox1;
    QSpinBox* SpinEdit1; // arrows and arrow keys only; its minimum keeps n at 0 or more
    QLabel* Label1;
    QPushButton* OK;
    QPushButton* Abbruch;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Runner m_runner;
};
