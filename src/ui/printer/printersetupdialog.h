#pragma once
// "Drucker einrichten": the printer (a print queue, or the PDF file and its name), the paper
// size from that printer's own list and the orientation. Apply hands the choice to the program's
// printer; nothing changes before.
#include <QDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QtPrinterDevice;

class PrinterSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrinterSetupDialog(QtPrinterDevice& device, QWidget* parent = nullptr);

    // Makes the choice the device's printer (printer, file, paper, orientation).
    void Apply();

    // True while the entry chosen in CBPrinter is the PDF file.
    bool PdfChosen() const;
    // The paper sizes offered for the printer chosen now.
    const QList<QPageSize>& Papers() const { return m_papers; }

    QComboBox* CBPrinter;
    QLineEdit* EDFile;
    QPushButton* BTFile;
    QComboBox* CBPaper;
    QRadioButton* RBPortrait;
    QRadioButton* RBLandscape;
    QDialogButtonBox* Buttons;

private:
    void PrinterSelected();
    void ChooseFile();

    QtPrinterDevice& m_device;
    QList<QPageSize> m_papers;
};
