#pragma once
// The printer behind PrinterDevice: a QPrinter driven in full-page mode, so that the device itself
// places the canvas origin on the printable area's top-left corner and reports exactly the
// offsets it draws with. Units: device pixels at the printer's own resolution, whole mm for
// HorzSize/VertSize. A system queue prints through CUPS; without one the device writes a PDF file.
#include "core/print/printerdevice.h"

#include <QFont>
#include <QMargins>
#include <QPainter>
#include <QPrinter>

class QtPrinterDevice : public PrinterDevice
{
public:
    QtPrinterDevice();
    ~QtPrinterDevice() override;
    QtPrinterDevice(const QtPrinterDevice&) = delete;
    QtPrinterDevice& operator=(const QtPrinterDevice&) = delete;

    // The Qt printer, for the set-up dialog and for tests. Call PrinterChanged after changing it.
    QPrinter& Printer() { return m_printer; }
    const QPrinter& Printer() const { return m_printer; }

    // The system's default print queue (or its first one); the PDF file printer when there is none.
    void SelectDefaultPrinter();
    // Prints into the PDF file Path on A4 with small margins, as a printer would.
    void SelectPdfFile(const QString& path);
    // True while the device prints through a print queue rather than into a PDF file.
    bool IsSystemPrinter() const { return m_printer.outputFormat() == QPrinter::NativeFormat; }
    // Short German description for the windows: the queue name or "PDF-Datei <path>".
    QString Description() const;
    // Takes over the resolution of the queue now chosen; run after the user changed the printer.
    void PrinterChanged();
    bool DocOpen() const { return m_painter.isActive(); }

    int DeviceCaps(DeviceCap cap) const override;
    bool BeginDoc(QString* error) override;
    void NewPage() override;
    void EndDoc() override;
    void SetPen(const QColor& colour) override;
    void SetBrush(const QColor& colour, bool solid) override;
    void SetFontHeight(int heightPx, const QColor& colour) override;
    void SetFontPointSize(int points) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const QString& text) override;
    QSize TextExtent(const QString& text) override;
    void StretchDIBits(const QRect& dest, const QImage& bitmap) override;

private:
    // The sheet and its unprintable strips in device pixels; all zero when the printer reports
    // no usable resolution or paper.
    struct Sheet {
        int dpi = 0;
        QSize paper;
        QMargins margins;
    };
    Sheet ReadSheet() const;
    void StartPage();
    void ApplyFont();

    QPrinter m_printer;
    QPainter m_painter;
    QColor m_penColour = Qt::black;
    QColor m_brushColour = Qt::white;
    bool m_brushSolid = true;
    QFont m_font;
    QColor m_fontColour = Qt::black;
    QPoint m_position;
    QPoint m_origin; // the printable area's corner on the sheet while a document is open
};

// The default file of the PDF file printer: "Kelvora-Druck.pdf" in the user's documents folder.
QString DefaultPdfPrinterFile();
