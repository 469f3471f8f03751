#include "ui/printer/qtprinterdevice.h"

#include "core/base/messages.h"
#include "core/base/removeonsignal.h"
#include "core/base/systemerror.h"
#include "ui/printer/cupsprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// The PDF file printer prints like a 600 dpi office printer whose unprintable strips are
// 12 points (4.23 mm) on every side. Whole points, because Qt keeps page margins in whole points.
constexpr int kPdfPrinterDpi = 600;
constexpr qreal kPdfPrinterMarginPt = 12;

qreal PointsPerUnit(QPageLayout::Unit unit)
{
    switch (unit) {
    case QPageLayout::Millimeter:
        return 72.0 / 25.4;
    case QPageLayout::Point:
        return 1.0;
    case QPageLayout::Inch:
        return 72.0;
    case QPageLayout::Pica:
        return 12.0;
    case QPageLayout::Didot:
        return 1.07;
    case QPageLayout::Cicero:
        return 12.84;
    }
    return 1.0;
}
// Printable length in whole millimetres, cut down: the right and bottom strips are computed from
// it, and rounding up would let them claim paper the printer cannot reach.
int WholeMM(int pixels, int dpi)
{
    return static_cast<int>(std::floor(pixels * 25.4 / dpi + 1e-9));
}
} // namespace

QString DefaultPdfPrinterFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Kelvora-Druck.pdf"));
}

QtPrinterDevice::QtPrinterDevice()
    // Only the members' addresses are taken here; the canvas draws once a document is open.
    : PainterCanvas(&m_painter, &m_printer)
    , m_printer(QPrinter::HighResolution)
{
    m_printer.setFullPage(true);
}

QtPrinterDevice::~QtPrinterDevice()
{
    // Ends a document left open so that the pages drawn are not lost.
    EndDoc();
    CloseSpool();
}

void QtPrinterDevice::SelectDefaultPrinter()
{
    QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty()) {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        if (!names.isEmpty())
            name = names.first();
    }
    if (!name.isEmpty()) {
        m_printer.setOutputFormat(QPrinter::NativeFormat);
        m_printer.setPrinterName(name);
        // Qt quietly turns a queue it cannot reach into plain PDF output without a file.
        if (IsSystemPrinter() && m_printer.printerName() == name) {
            PrinterChanged();
            return;
        }
    }
    SelectNewPdfFiles(DefaultPdfPrinterFile());
}

void QtPrinterDevice::SelectNewPdfFiles(const QString& path)
{
    SelectPdfFile(path);
    m_pdfNew = true;
}

void QtPrinterDevice::SelectChosenPdfFile(const QString& path)
{
    SelectPdfFile(path);
    m_askBeforeReplacing = true;
}

void QtPrinterDevice::SelectPdfFile(const QString& path)
{
    SelectPdfFile(QFile::encodeName(path));
}

void QtPrinterDevice::SelectPdfFile(const QByteArray& path)
{
    m_pdfPath = path;
    m_pdfPathShown = QFile::decodeName(path);
    m_pdfNew = false;
    m_askBeforeReplacing = false;
    // In this order: an empty file name turns a QPrinter back into the system printer.
    m_printer.setOutputFileName(m_pdfPathShown);
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setPageSize(QPageSize(QPageSize::A4));
    const qreal m = kPdfPrinterMarginPt;
    m_printer.setPageMargins(QMarginsF(m, m, m, m), QPageLayout::Point);
    PrinterChanged();
}

QString QtPrinterDevice::Description() const
{
    if (IsSystemPrinter())
        return m_printer.printerName();
    return QStringLiteral("PDF-Datei %1").arg(QDir::toNativeSeparators(m_printer.outputFileName()));
}

bool QtPrinterDevice::TurnPaper()
{
    if (Busy())
        return false;
    const bool landscape = m_printer.pageLayout().orientation() == QPageLayout::Landscape;
    return m_printer.setPageOrientation(landscape ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void QtPrinterDevice::PrinterChanged()
{
    if (Busy())
        return;
    // A fresh high-resolution QPrinter claims 1200 dpi whatever the queue's driver prints at;
    // the print options offer fractions of the device resolution, so it must be the real one.
    int dpi = IsSystemPrinter() ? CupsDefaultResolution(m_printer.printerName()) : kPdfPrinterDpi;
    if (dpi > 0)
        m_printer.setResolution(dpi);
    m_printer.setFullPage(true);
}

QtPrinterDevice::Sheet QtPrinterDevice::ReadSheet() const
{
    Sheet sheet;
    const int dpi = m_printer.resolution();
    if (dpi <= 0)
        return sheet;
    const QPageLayout layout = m_printer.pageLayout();
    if (!layout.isValid())
        return sheet;
    const QRect paper = layout.fullRectPixels(dpi);
    // The layout's own margins, not marginsPixels: those come from margins rounded to whole
    // points, which may reach a fraction of a millimetre into what the printer cannot print.
    const QMarginsF m = layout.margins();
    const qreal toPx = PointsPerUnit(layout.units()) * dpi / 72.0;
    auto px = [toPx](qreal v) { return std::max(0, static_cast<int>(std::ceil(v * toPx - 1e-6))); };
    const QMargins margins(px(m.left()), px(m.top()), px(m.right()), px(m.bottom()));
    if (margins.left() + margins.right() >= paper.width()
        || margins.top() + margins.bottom() >= paper.height())
        return sheet;
    sheet.dpi = dpi;
    sheet.paper = paper.size();
    sheet.margins = margins;
    return sheet;
}

int QtPrinterDevice::DeviceCaps(DeviceCap cap) const
{
    const Sheet s = ReadSheet();
    if (s.dpi <= 0)
        return 0;
    const int pageW = s.paper.width() - s.margins.left() - s.margins.right();
    const int pageH = s.paper.height() - s.margins.top() - s.margins.bottom();
    switch (cap) {
    case DeviceCap::HorzSize:
        return WholeMM(pageW, s.dpi);
    case DeviceCap::VertSize:
        return WholeMM(pageH, s.dpi);
    case DeviceCap::PhysicalWidth:
        return s.paper.width();
    case DeviceCap::PhysicalHeight:
        return s.paper.height();
    case DeviceCap::PhysicalOffsetX:
        return s.margins.left();
    case DeviceCap::PhysicalOffsetY:
        return s.margins.top();
    case DeviceCap::LogPixelsX:
    case DeviceCap::LogPixelsY:
        return s.dpi;
    case DeviceCap::PageWidth:
        return pageW;
    case DeviceCap::PageHeight:
        return pageH;
    }
    return 0;
}

bool QtPrinterDevice::BeginDoc(QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (Busy())
        return fail(QStringLiteral("Der Drucker druckt bereits ein Dokument."));
    const Sheet sheet = ReadSheet();
    if (sheet.dpi <= 0)
        return fail(QStringLiteral("Der Drucker meldet keine gültige Auflösung oder Papiergröße."));
    const QString file = m_printer.outputFileName();
    if (!IsSystemPrinter() && file.isEmpty())
        return fail(QStringLiteral("Für den PDF-Drucker ist keine Ausgabedatei gewählt."));
    if (!IsSystemPrinter() && !MayReplace(error))
        return false;
    if (IsSystemPrinter() ? !OpenSpool(error) : !OpenPdfPart(error))
        return false;
    m_printer.setFullPage(true);
    if (!m_painter.begin(&m_printer)) {
        if (IsSystemPrinter()) {
            CloseSpool();
            m_printer.setOutputFileName(QString());
        } else {
            m_pdf.reset();
            m_printer.setOutputFileName(m_pdfPathShown);
        }
        if (IsSystemPrinter())
            return fail(QStringLiteral("Der Drucker „%1“ nimmt keinen Druckauftrag an.")
                            .arg(m_printer.printerName()));
        return fail(QStringLiteral("Die Datei „%1“ kann nicht geschrieben werden: der Ordner "
                                   "fehlt oder ist schreibgeschützt.")
                        .arg(QDir::toNativeSeparators(file)));
    }
    m_origin = QPoint(sheet.margins.left(), sheet.margins.top());
    ResetPosition();
    StartPage();
    return true;
}

void QtPrinterDevice::StartPage()
{
    m_painter.resetTransform();
    m_painter.translate(m_origin);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Without it the PDF engine stores pictures as JPEG (quality 94): a tenth of the bytes for
    // the print system to take and far less work than Flate, at a loss the print does not show.
    m_painter.setRenderHint(QPainter::LosslessImageRendering, m_lossless);
    ApplyState();
}

void QtPrinterDevice::NewPage()
{
    if (!DocOpen())
        return;
    m_printer.newPage();
    StartPage();
}

bool QtPrinterDevice::MayReplace(QString* error)
{
    // The set-up dialog may have chosen another file since.
    if (m_printer.outputFileName() != m_pdfPathShown)
        SelectPdfFile(m_printer.outputFileName());
    if (!m_askBeforeReplacing || m_pdfNew || !QFileInfo::exists(m_pdfPathShown))
        return true;
    if (AskYesNo(QStringLiteral("Die PDF-Datei %1 gibt es schon.\nSoll der Druck sie ersetzen?")
                     .arg(QDir::toNativeSeparators(m_pdfPathShown))))
        return true;
    if (error)
        error->clear(); // declined: nothing more to say
    return false;
}

bool QtPrinterDevice::OpenSpool(QString* error)
{
    // The queue's document is written to a file of Kelvora's own rather than to the one Qt
    // makes and sends unchecked: that file is removed on a signal, checked for completeness,
    // and its job's acceptance is seen. No suffix: a name ending in .pdf would turn the Qt
    // printer into the PDF file printer.
    CloseSpool();
    QByteArray name = QFile::encodeName(QDir::tempPath()) + "/kelvora-spool-XXXXXX";
    m_spoolFd = ::mkostemp(name.data(), O_CLOEXEC);
    if (m_spoolFd < 0) {
        if (error)
            *error
                = QStringLiteral("Im Temporärordner %1 kann keine Druckdatei angelegt werden: %2")
                      .arg(QDir::tempPath(), SystemErrorText(errno));
        return false;
    }
    m_spoolPath = name;
    m_spoolTicket = RemoveOnSignal(name);
    m_printer.setOutputFileName(QFile::decodeName(name));
    return true;
}

void QtPrinterDevice::CloseSpool()
{
    if (m_spoolFd < 0)
        return;
    ::close(m_spoolFd);
    ::unlink(m_spoolPath.constData());
    ForgetOnSignal(m_spoolTicket);
    m_spoolFd = -1;
    m_spoolTicket = -1;
    m_spoolPath.clear();
}

bool QtPrinterDevice::OpenPdfPart(QString* error)
{
    auto pdf = std::make_unique<OutputFile>();
    QString reason;
    OutputRefusal refusal = OutputRefusal::None;
    if (m_pdfNew) {
        const qsizetype slash = m_pdfPath.lastIndexOf('/');
        QByteArray stem = m_pdfPath.mid(slash + 1);
        if (stem.endsWith(".pdf"))
            stem.chop(4);
        refusal = pdf->ResolveNew(
            slash < 0 ? QByteArray(".") : m_pdfPath.left(qMax<qsizetype>(slash, 1)), stem, &reason);
    } else {
        refusal = pdf->Resolve(m_pdfPath, &reason);
    }
    if (refusal != OutputRefusal::None || !pdf->OpenPart(&reason)) {
        if (error)
            *error = reason;
        return false;
    }
    m_printer.setOutputFileName(pdf->PartAccessPath());
    m_pdf = std::move(pdf);
    return true;
}

CupsOptions QtPrinterDevice::JobOptions() const
{
    // What Qt's own CUPS engine would have sent with the job.
    CupsOptions options;
    auto add = [&options](const QByteArray& name, const QByteArray& value) {
        options.append(qMakePair(name, value));
    };
    const QPageLayout layout = m_printer.pageLayout();
    add("media", layout.pageSize().key().toLocal8Bit());
    if (m_printer.copyCount() > 1) {
        add("copies", QByteArray::number(m_printer.copyCount()));
        if (m_printer.collateCopies())
            add("Collate", "True");
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (m_printer.duplex()) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (!portrait)
        add("landscape", "");
    // The options the print dialog chose (pages per sheet, banners, ...): Qt's CUPS engine keeps
    // them as name, value pairs under its first own property key.
    const auto cupsKey = QPrintEngine::PrintEnginePropertyKey(QPrintEngine::PPK_CustomBase + 1);
    const QStringList chosen = m_printer.printEngine()->property(cupsKey).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        add(chosen[i].toLocal8Bit(), chosen[i + 1].toLocal8Bit());
    return options;
}

bool QtPrinterDevice::DeliverSpool(QString* error)
{
    m_printer.setOutputFileName(QString());
    bool ok = PdfFileComplete(m_spoolFd);
    QString reason;
    if (!ok) {
        reason = QStringLiteral("Die Druckdatei im Temporärordner %1 konnte nicht vollständig "
                                "geschrieben werden (Speicher voll?)")
                     .arg(QDir::toNativeSeparators(QDir::tempPath()));
    } else {
        m_delivering = true;
        const auto delivered = qScopeGuard([this] { m_delivering = false; });
        const CupsJobResult job
            = SubmitPdfToQueue(m_printer.printerName(), m_spoolFd, JobOptions(), m_waitHook);
        ok = job.JobId > 0;
        m_lastJobId = job.JobId;
        reason = job.Error;
    }
    CloseSpool();
    if (!ok && error)
        *error = reason;
    return ok;
}

bool QtPrinterDevice::DeliverPdf(QString* error)
{
    m_printer.setOutputFileName(m_pdfPathShown);
    const std::unique_ptr<OutputFile> pdf = std::move(m_pdf);
    if (!pdf)
        return true;
    QString reason;
    if (!PdfFileComplete(pdf->PartFd())) {
        reason = QStringLiteral("%1 konnte nicht vollständig geschrieben werden (Speicher voll?)")
                     .arg(pdf->DisplayPath());
        pdf->Discard();
    } else if (pdf->Commit(&reason)) {
        if (m_pdfNew)
            m_saved = pdf->DisplayPath();
        m_written = pdf->DisplayPath();
        return true;
    }
    if (error)
        *error = reason;
    return false;
}

bool QtPrinterDevice::EndDoc(QString* error)
{
    if (!DocOpen())
        return true;
    m_painter.end();
    m_saved.clear();
    m_written.clear();
    m_lastJobId = 0;
    return IsSystemPrinter() ? DeliverSpool(error) : DeliverPdf(error);
}

void QtPrinterDevice::AbandonDoc()
{
    if (!DocOpen())
        return;
    m_painter.end();
    m_saved.clear();
    m_written.clear();
    m_lastJobId = 0;
    if (IsSystemPrinter()) {
        m_printer.setOutputFileName(QString());
        CloseSpool();
    } else {
        m_printer.setOutputFileName(m_pdfPathShown);
        if (m_pdf)
            m_pdf->Discard();
        m_pdf.reset();
    }
}
