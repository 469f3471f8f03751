#include "ui/printer/qtprinterdevice.h"

#include "ui/printer/cupsprinter.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cmath>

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
    SelectPdfFile(DefaultPdfPrinterFile());
}

void QtPrinterDevice::SelectPdfFile(const QString& path)
{
    // In this order: an empty file name turns a QPrinter back into the system printer.
    m_printer.setOutputFileName(path);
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

void QtPrinterDevice::PrinterChanged()
{
    if (DocOpen())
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
    if (DocOpen())
        return fail(QStringLiteral("Der Drucker druckt bereits ein Dokument."));
    const Sheet sheet = ReadSheet();
    if (sheet.dpi <= 0)
        return fail(QStringLiteral("Der Drucker meldet keine gültige Auflösung oder Papiergröße."));
    const QString file = m_printer.outputFileName();
    if (!IsSystemPrinter() && file.isEmpty())
        return fail(QStringLiteral("Für den PDF-Drucker ist keine Ausgabedatei gewählt."));
    m_printer.setFullPage(true);
    if (!m_painter.begin(&m_printer)) {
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
    // Without it the PDF engine stores pictures as JPEG, a second lossy compression.
    m_painter.setRenderHint(QPainter::LosslessImageRendering, true);
    ApplyState();
}

void QtPrinterDevice::NewPage()
{
    if (!DocOpen())
        return;
    m_printer.newPage();
    StartPage();
}

void QtPrinterDevice::EndDoc()
{
    if (DocOpen())
        m_painter.end();
}
