#pragma once
// What Kelvora needs of a printer: its capabilities, a document of pages, and a canvas in device
// pixels whose origin is the top-left corner of the printable area (so the sheet's corner lies at
// (-PhysicalOffsetX, -PhysicalOffsetY)). The windows use a Qt printer behind this interface; the
// tests use a recording device with settable capabilities.
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

enum class DeviceCap {
    HorzSize, // printable width, whole mm
    VertSize, // printable height, whole mm
    PhysicalWidth, // sheet width, device pixels
    PhysicalHeight, // sheet height, device pixels
    PhysicalOffsetX, // unprintable strip at the left edge, device pixels
    PhysicalOffsetY, // unprintable strip at the top edge, device pixels
    LogPixelsX, // dots per inch
    LogPixelsY,
    PageWidth, // printable width, device pixels
    PageHeight, // printable height, device pixels
};

// Called about every 50 ms while a finished document waits for the print system, with what it
// waits for (German, for a progress window); true gives the job up.
using DeliveryWait = std::function<bool(const QString& waitingFor)>;

class PrinterDevice
{
public:
    virtual ~PrinterDevice() = default;

    virtual int DeviceCaps(DeviceCap cap) const = 0;

    // Opens the document and its first page; false (with a German reason) when it cannot, or
    // with an empty reason when the user was asked and declined (nothing more to say then).
    virtual bool BeginDoc(QString* error) = 0;
    virtual void NewPage() = 0;
    // Ends and sends the document; a cancelled job ends here too, keeping the pages drawn.
    // True only when the document reached its destination (the queue accepted the job, the
    // file was written whole); otherwise false with a German reason.
    virtual bool EndDoc(QString* error = nullptr) = 0;
    // Where the last document went when the device stands in for a missing printer by saving
    // it as a file; empty otherwise.
    virtual QString SavedDocument() const { return {}; }
    // The PDF file the last document was written to (chosen, numbered or stood in for a
    // printer); empty when it went to a queue or was not written.
    virtual QString WrittenPdf() const { return {}; }
    // Ends an open document without delivering it: a queue gets no job, a PDF file stays as it
    // was. For a job that drew nothing. A device that cannot hold a document back ends it.
    virtual void AbandonDoc() { EndDoc(); }
    // What EndDoc calls while it waits for the print system; empty: it simply waits up to the
    // print system's time limit. Devices that deliver at once never call it.
    virtual void SetDeliveryWait(DeliveryWait wait) { (void)wait; }
    // Turns the sheet between portrait and landscape, as "Drucker einrichten" does; false where
    // the device cannot (it has no such choice, or a document is open).
    virtual bool TurnPaper() { return false; }
    virtual bool CanTurnPaper() const { return false; }
    // How the next document stores its pictures: losslessly, or as high-quality JPEG (a
    // fraction of the size). A device that has only one way ignores it.
    virtual void SetLosslessPictures(bool lossless) { (void)lossless; }

    // Drawing, in device pixels relative to the printable area.
    virtual void SetPen(const QColor& color) = 0; // solid, width 1
    virtual void SetBrush(const QColor& color, bool solid) = 0;
    virtual void SetFontHeight(int heightPx, const QColor& color) = 0;
    virtual void SetFontPointSize(int points) = 0;
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    // (x, y) is the top-left corner of the text cell; an opaque background in the brush colour
    // while the brush is solid, none while it is clear.
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual QSize TextExtent(const QString& text) = 0;
    // Hands a 24-bit bitmap to the device, which scales the whole bitmap into Dest: the device
    // pixels Dest.left() .. Dest.left() + Dest.width() - 1, likewise downwards.
    virtual void StretchDIBits(const QRect& dest, const QImage& bitmap) = 0;
};
