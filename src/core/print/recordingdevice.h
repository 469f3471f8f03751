#pragma once
// A printer that draws nothing: it reports capabilities the test sets and records every call, so
// tests can check the exact device arithmetic of the layout, the print job and the grey wedge.
// Units are those of PrinterDevice: device pixels, whole millimetres for HorzSize/VertSize.
#include "core/print/printerdevice.h"

#include <QList>
#include <QMap>

struct RecordedCall {
    QString name; // the PrinterDevice function, e.g. "LineTo"
    QList<int>
        args; // integer arguments in declaration order (a rectangle as left, top, right, bottom)
    QString text; // TextOut's text
    QColor color; // SetPen, SetBrush, SetFontHeight
    bool solid = false; // SetBrush
    QImage bitmap; // StretchDIBits: the bitmap as handed over

    // "LineTo 10 20", "TextOut 5 6 name.jpg", "StretchDIBits 0 0 100 50 (40x20)", "SetPen #000000".
    QString ToString() const;
};

class RecordingDevice : public PrinterDevice
{
public:
    RecordingDevice();

    // An A4 sheet at 600 dpi with 4 mm margins, the figures of an ordinary office printer.
    void SetA4At600Dpi();
    void SetCap(DeviceCap cap, int value) { m_caps[cap] = value; }
    // BeginDoc fails with Reason while it is not empty.
    void FailBeginDoc(const QString& reason) { m_beginError = reason; }
    // EndDoc reports that the document did not arrive, with Reason, while it is not empty.
    void FailEndDoc(const QString& reason) { m_endError = reason; }
    // What SavedDocument reports after the next EndDoc.
    void SetSavedDocument(const QString& file) { m_savedNext = file; }
    // What WrittenPdf reports after the next EndDoc (the saved document when empty).
    void SetWrittenPdf(const QString& file) { m_writtenNext = file; }
    // TextExtent reports Width per character and the cell height of the current font.
    void SetCharWidth(int width) { m_charWidth = width; }

    const QList<RecordedCall>& Calls() const { return m_calls; }
    QStringList CallTexts() const; // ToString of every call, in order
    void Clear() { m_calls.clear(); }
    int PageCount() const { return m_pages; } // pages begun in the current or last document
    bool DocOpen() const { return m_open; }
    void SetLosslessPictures(bool lossless) override { m_lossless = lossless; }
    bool LosslessPictures() const { return m_lossless; }

    int DeviceCaps(DeviceCap cap) const override;
    bool BeginDoc(QString* error) override;
    void NewPage() override;
    bool EndDoc(QString* error = nullptr) override;
    void AbandonDoc() override;
    QString SavedDocument() const override { return m_saved; }
    // The sheet's sides and strips change places, as a printer's do when its sheet is turned.
    bool TurnPaper() override;
    bool CanTurnPaper() const override { return !m_open; }
    QString WrittenPdf() const override { return m_written; }
    void SetPen(const QColor& color) override;
    void SetBrush(const QColor& color, bool solid) override;
    void SetFontHeight(int heightPx, const QColor& color) override;
    void SetFontPointSize(int points) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void TextOut(int x, int y, const QString& text) override;
    QSize TextExtent(const QString& text) override;
    void StretchDIBits(const QRect& dest, const QImage& bitmap) override;

private:
    RecordedCall& Record(const QString& name, QList<int> args = {});

    QMap<DeviceCap, int> m_caps;
    QList<RecordedCall> m_calls;
    QString m_beginError, m_endError;
    QString m_savedNext, m_saved;
    QString m_writtenNext, m_written;
    int m_charWidth = 10;
    int m_fontHeight = 20;
    int m_pages = 0;
    bool m_open = false;
    bool m_lossless = false;
};
