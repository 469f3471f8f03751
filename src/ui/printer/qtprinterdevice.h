#pragma once
// The printer behind PrinterDevice: a QPrinter driven in full-page mode, so that the device itself
// places the canvas origin on the printable area's top-left corner and reports exactly the
// offsets it draws with. Units: device pixels at the printer's own resolution, whole mm for
// HorzSize/VertSize. A system queue prints through CUPS; without one the device writes a PDF file.
#include "core/print/outputfile.h"
#include "core/print/paintercanvas.h"
#include "ui/printer/cupsprinter.h"

#include <QMargins>
#include <QPainter>
#include <QPrinter>

#include <memory>

class QtPrinterDevice : public PainterCanvas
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
    // Prints into the PDF file Path on A4 with small margins, as a printer would. The file is
    // written as Path.part and replaces Path only once it is whole.
    void SelectPdfFile(const QString& path);
    void SelectPdfFile(const QByteArray& path); // the name as bytes, as the system gives it
    // Like SelectPdfFile, but each document goes to a new file, never over an earlier one:
    // Path, else Path with "-2", "-3", ... before ".pdf". SavedDocument says which.
    void SelectNewPdfFiles(const QString& path);
    // Like SelectPdfFile, for a file the user chose in the printer set-up: before a document
    // replaces an existing file there, the user is asked ("Nein" begins no document).
    void SelectChosenPdfFile(const QString& path);
    // True while the device prints through a print queue rather than into a PDF file.
    bool IsSystemPrinter() const { return m_printer.outputFormat() == QPrinter::NativeFormat; }
    // Short German description for the windows: the queue name or "PDF-Datei <path>".
    QString Description() const;
    // Takes over the resolution of the queue now chosen; run after the user changed the printer.
    void PrinterChanged();
    bool DocOpen() const { return m_painter.isActive(); }
    // True while a document is open or still being sent to its queue: the windows' events run
    // during the sending, and nothing may start another document or change the printer then.
    bool Busy() const { return DocOpen() || m_delivering; }

    int DeviceCaps(DeviceCap cap) const override;
    bool BeginDoc(QString* error) override;
    void NewPage() override;
    // A queue's document is sent when it ends, and true only once the scheduler accepted the
    // job (LastJobId); a PDF file is true once it is written whole and in place.
    bool EndDoc(QString* error = nullptr) override;
    void AbandonDoc() override;
    QString SavedDocument() const override { return m_saved; }
    QString WrittenPdf() const override { return m_written; }
    int LastJobId() const { return m_lastJobId; }
    // Called while EndDoc sends a queue's document and waits for the print system; true gives
    // the job up (see SubmitPdfToQueue).
    void SetDeliveryWait(DeliveryWait wait) override { m_waitHook = std::move(wait); }
    bool TurnPaper() override;
    bool CanTurnPaper() const override { return !Busy(); }
    // Lossless: Flate, as the pictures were prepared; otherwise Qt's PDF engine stores them as
    // JPEG of quality 94.
    void SetLosslessPictures(bool lossless) override { m_lossless = lossless; }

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
    bool MayReplace(QString* error);
    bool OpenSpool(QString* error);
    bool OpenPdfPart(QString* error);
    void CloseSpool();
    bool DeliverSpool(QString* error);
    bool DeliverPdf(QString* error);
    CupsOptions JobOptions() const;

    QPrinter m_printer;
    QPainter m_painter; // the canvas draws with it while a document is open
    QPoint m_origin; // the printable area's corner on the sheet while a document is open

    QByteArray m_pdfPath; // the PDF file asked for, as bytes
    QString m_pdfPathShown; // the same as the Qt printer holds it
    bool m_pdfNew = false; // a new file for each document
    bool m_askBeforeReplacing = false; // the user chose the file: ask before it is replaced
    std::unique_ptr<OutputFile> m_pdf; // the PDF being written
    // A queue's document is written here first, then sent; removed afterwards and on signals.
    int m_spoolFd = -1;
    QByteArray m_spoolPath;
    int m_spoolTicket = -1;
    QString m_saved;
    QString m_written; // the PDF file the last document went to
    int m_lastJobId = 0;
    PrintSystemWait m_waitHook;
    bool m_delivering = false; // EndDoc is sending the document to its queue
    bool m_lossless = true; // a print job sets it from its settings
};

// The default file of the PDF file printer: "Kelvora-Druck.pdf" in the user's documents folder.
QString DefaultPdfPrinterFile();
