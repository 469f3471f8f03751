#include "core/print/graywedgeprint.h"

#include "core/print/printerdevice.h"
#include "core/print/stretchpicture.h"

#include <QDir>

namespace
{
constexpr int kNumberPoints = 15;

// Ends the document once: on the normal way through End, on an exception in the destructor.
class DocumentEnd
{
public:
    explicit DocumentEnd(PrinterDevice& device)
        : m_device(device)
    {
    }
    ~DocumentEnd() { End(); }
    DocumentEnd(const DocumentEnd&) = delete;
    DocumentEnd& operator=(const DocumentEnd&) = delete;
    // False, with the device's reason, when the document did not reach its destination.
    bool End(QString* error = nullptr)
    {
        if (m_ended)
            return true;
        m_ended = true;
        return m_device.EndDoc(error);
    }

private:
    PrinterDevice& m_device;
    bool m_ended = false;
};
} // namespace

GrayWedgeResult PrintGrayWedge(PrinterDevice& device, const PageGeometry& page, int dpi, int n,
    const ColorCorrection& correction)
{
    GrayWedgeResult result;
    result.Reason = GrayWedgeRefusal(page, dpi, n);
    if (!result.Reason.isEmpty())
        return result;
    // Checked above: every length now fits an int and the bitmap is within the picture limit.
    const GrayWedgeGeometry w = ComputeGrayWedgeGeometry(page, dpi, n);
    const QImage bitmap = GrayWedgeBitmap(correction, int(w.Width), int(w.Height));
    if (bitmap.isNull()) {
        result.Reason = QStringLiteral("Graukeil: zu wenig Arbeitsspeicher für %1 x %2 Bildpunkte, "
                                       "Abbruch")
                            .arg(w.Width)
                            .arg(w.Height);
        return result;
    }
    // A wedge is measured: its steps go to the printer exactly, never through a lossy JPEG.
    device.SetLosslessPictures(true);
    if (!device.BeginDoc(&result.Reason)) {
        if (result.Reason.isEmpty()) // declined when asked; the window still answers the click
            result.Reason = QStringLiteral("Graukeil nicht gedruckt");
        return result;
    }
    DocumentEnd end(device);
    device.SetFontHeight(0, Qt::black); // the colour only: the size follows in points
    device.SetFontPointSize(kNumberPoints);
    device.TextOut(0, int(w.Top), QString::number(n));
    StretchPicture(device,
        QRect(QPoint(int(w.Left), int(w.Top)), QPoint(int(w.Right) - 1, int(w.Bottom) - 1)),
        bitmap);
    result.Reason.clear();
    QString delivery;
    if (!end.End(&delivery)) {
        result.Reason = QStringLiteral("Druck fehlgeschlagen: ") + delivery;
        return result;
    }
    result.Printed = true;
    if (!device.WrittenPdf().isEmpty())
        result.Written = QStringLiteral("Graukeil %1 gedruckt in die PDF-Datei\n%2")
                             .arg(n)
                             .arg(QDir::toNativeSeparators(device.WrittenPdf()));
    return result;
}
