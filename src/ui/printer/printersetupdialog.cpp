/*
 * Lets the user choose between a system print queue and a PDF file, together with paper and
 * orientation. The controls start from the settings of the device passed in, and the device's
 * printer keeps those settings while the dialog is open; Apply writes the choice back and has to
 * be called after the dialog was accepted. Each change of printer goes through PrinterSelected,
 * which rebuilds m_papers and the paper box in the same order. Apply depends on that order,
 * because it uses the box's index to look up the paper in m_papers.
 */
#include "ui/printer/printersetupdialog.h"

#include "ui/controls/altkeys.h"
#include "ui/printer/qtprinterdevice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{
// The PDF file has no paper of its own: the usual office sizes and the photo papers.
QList<QPageSize> PdfPapers()
{
    QList<QPageSize> papers { QPageSize(QPageSize::A4), QPageSize(QPageSize::A5),
        QPageSize(QPageSize::A3), QPageSize(QPageSize::Letter), QPageSize(QPageSize::Legal) };
    // Width and height are in millimetres and upright, while the names give centimetres: 90 x 130
    // appears as 9 x 13 cm.
    const struct {
        double w, h;
        const char* name;
    } photo[] = { { 90, 130, "9 x 13 cm" }, { 100, 150, "10 x 15 cm" }, { 130, 180, "13 x 18 cm" },
        { 200, 300, "20 x 30 cm" } };
    // ExactMatch keeps a photo size from being replaced by a standard size that is merely close to
    // it.
    for (const auto& p : photo)
        papers << QPageSize(QSizeF(p.w, p.h), QPageSize::Millimeter, QString::fromUtf8(p.name),
            QPageSize::ExactMatch);
    return papers;
}

// Rounds to whole millimetres for display: 215.9 x 279.4 mm is shown as 216 x 279 mm. The paper
// itself keeps its exact size.
QString PaperText(const QPageSize& paper)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    return QStringLiteral("%1 (%2 x %3 mm)")
        .arg(paper.name())
        .arg(qRound(mm.width()))
        .arg(qRound(mm.height()));
}
} // namespace

// Keeps a reference to the device, which must therefore outlive the dialog.
PrinterSetupDialog::PrinterSetupDialog(QtPrinterDevice& device, QWidget* parent)
    : QDialog(parent)
    , m_device(device)
{
    setObjectName(QStringLiteral("PrinterSetupDialog"));
    setWindowTitle(QStringLiteral("Drucker einrichten"));
    // Blocks only the main window: the help stays usable while it is open.
    if (parent)
        setWindowModality(Qt::WindowModal);
    const QPrinter& printer = device.Printer();

    CBPrinter = new QComboBox(this);
    CBPrinter->setObjectName(QStringLiteral("CBPrinter"));
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        CBPrinter->addItem(name, name);
    CBPrinter->addItem(QStringLiteral("PDF-Datei"), QString()); // the empty name marks it
    EDFile = new QLineEdit(this);
    EDFile->setObjectName(QStringLiteral("EDFile"));
    EDFile->setText(printer.outputFileName().isEmpty()
            ? QDir::toNativeSeparators(DefaultPdfPrinterFile())
            : QDir::toNativeSeparators(printer.outputFileName()));
    BTFile = new QPushButton(QStringLiteral("D&urchsuchen ..."), this);
    BTFile->setObjectName(QStringLiteral("BTFile"));
    CBPaper = new QComboBox(this);
    CBPaper->setObjectName(QStringLiteral("CBPaper"));
    RBPortrait = new QRadioButton(QStringLiteral("&Hochformat"), this);
    RBPortrait->setObjectName(QStringLiteral("RBPortrait"));
    RBLandscape = new QRadioButton(QStringLiteral("&Querformat"), this);
    RBLandscape->setObjectName(QStringLiteral("RBLandscape"));
    (printer.pageLayout().orientation() == QPageLayout::Landscape ? RBLandscape : RBPortrait)
        ->setChecked(true);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EDFile, 1);
    fileRow->addWidget(BTFile);
    auto* form = new QFormLayout;
    auto* printerLabel = new QLabel(QStringLiteral("&Drucker:"), this);
    printerLabel->setBuddy(CBPrinter);
    form->addRow(printerLabel, CBPrinter);
    auto* fileLabel = new QLabel(QStringLiteral("Da&tei:"), this);
    fileLabel->setBuddy(EDFile);
    form->addRow(fileLabel, fileRow);
    auto* paperLabel = new QLabel(QStringLiteral("&Papierformat:"), this);
    paperLabel->setBuddy(CBPaper);
    form->addRow(paperLabel, CBPaper);
    auto* orientation = new QGroupBox(QStringLiteral("Ausrichtung"), this);
    auto* orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(RBPortrait);
    orientationRow->addWidget(RBLandscape);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    AssignAltKeys(*this);
    EDFile->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 36);
    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(orientation);
    column->addWidget(Buttons);

    // OK just closes the dialog with Accepted; nothing reaches the printer until the caller runs
    // Apply.
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(BTFile, &QPushButton::clicked, this, &PrinterSetupDialog::ChooseFile);
    connect(CBPrinter, &QComboBox::currentIndexChanged, this, &PrinterSetupDialog::PrinterSelected);

    // The PDF entry was added last, so count() - 1 is its index: with two queues that is 2.
    // findData gives -1 for a queue that is no longer listed, and the choice then falls back to
    // the PDF entry.
    const int current = device.IsSystemPrinter() ? CBPrinter->findData(printer.printerName())
                                                 : CBPrinter->count() - 1;
    CBPrinter->setCurrentIndex(current >= 0 ? current : CBPrinter->count() - 1);
    // Called directly because setCurrentIndex emits no signal when the index stays the same, as
    // when the first entry is the current one. A second run does no harm, since the paper list is
    // built afresh.
    PrinterSelected();
}

bool PrinterSetupDialog::PdfChosen() const
{
    return CBPrinter->currentData().toString().isEmpty();
}

void PrinterSetupDialog::PrinterSelected()
{
    const bool pdf = PdfChosen();
    EDFile->setEnabled(pdf);
    BTFile->setEnabled(pdf);
    const QString name = CBPrinter->currentData().toString();
    const QPrinterInfo info = pdf ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    // A queue that reports no paper sizes gets the PDF papers, so the list is never empty.
    m_papers = pdf ? PdfPapers() : info.supportedPageSizes();
    if (m_papers.isEmpty())
        m_papers = PdfPapers();

    // Keep the paper chosen so far where the printer has it; else the printer's default, A4.
    const QPrinter& printer = m_device.Printer();
    // For a PDF file the kind of printer is enough; a queue must also have the same name. With the
    // device on queue A, choosing B preselects B's default paper, and going back to A brings back
    // the device's paper.
    const bool same = pdf ? !m_device.IsSystemPrinter()
                          : m_device.IsSystemPrinter() && printer.printerName() == name;
    const QPageSize wanted = same          ? printer.pageLayout().pageSize()
        : info.defaultPageSize().isValid() ? info.defaultPageSize()
                                           : QPageSize(QPageSize::A4);
    CBPaper->clear();
    int chosen = -1;
    for (const QPageSize& paper : m_papers) {
        // Compares sizes, not names, and the first match wins. The count before addItem is the
        // index this paper is about to get.
        if (chosen < 0 && paper.isEquivalentTo(wanted))
            chosen = CBPaper->count();
        CBPaper->addItem(PaperText(paper));
    }
    // Without a paper of the wanted size A4 is taken, and without A4 the first entry.
    if (chosen < 0)
        for (int i = 0; i < m_papers.size() && chosen < 0; ++i)
            if (m_papers[i].id() == QPageSize::A4)
                chosen = i;
    CBPaper->setCurrentIndex(std::max(chosen, 0));
}

void PrinterSetupDialog::ChooseFile()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("PDF-Datei wählen"),
        QDir::fromNativeSeparators(EDFile->text()), QStringLiteral("PDF-Dateien (*.pdf)"));
    // An empty name means the file dialog was cancelled; the field then keeps its text.
    if (!file.isEmpty())
        EDFile->setText(QDir::toNativeSeparators(file));
}

void PrinterSetupDialog::Apply()
{
    QPrinter& printer = m_device.Printer();
    if (PdfChosen()) {
        QString file = QDir::fromNativeSeparators(EDFile->text().trimmed());
        // A field left blank, or holding nothing but spaces, stands for the default file.
        if (file.isEmpty())
            file = DefaultPdfPrinterFile();
        m_device.SelectChosenPdfFile(file);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(CBPrinter->currentData().toString());
    }
    const int paper = CBPaper->currentIndex();
    // The index is -1 when no paper is selected; the printer's page size then stays as it is.
    if (paper >= 0 && paper < m_papers.size())
        printer.setPageSize(m_papers[paper]);
    printer.setPageOrientation(
        RBLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Comes last, when printer, paper and orientation are all set.
    m_device.PrinterChanged();
}
