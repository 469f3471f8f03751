#pragma once
// A printer that only reports its capabilities: A4 at 254 dpi (10 dots per mm) with 4 mm
// unprintable borders, so the millimetres of the layout are easy to check in tests.
#include "print/printerdevice.h"

#include <map>

class FakePrinter : public PrinterDevice {
public:
    FakePrinter();
    std::map<DeviceCap, int> caps;

    int DeviceCaps(DeviceCap cap) const override;
    bool BeginDoc(QString*) override { return true; }
    void NewPage() override { }
    void EndDoc() override { }
    void SetPen(const QColor&) override { }
    void SetBrush(const QColor&, bool) override { }
    void SetFontHeight(int, const QColor&) override { }
    void SetFontPointSize(int) override { }
    void MoveTo(int, int) override { }
    void LineTo(int, int) override { }
    void Rectangle(int, int, int, int) override { }
    void TextOut(int, int, const QString&) override { }
    QSize TextExtent(const QString&) override { return {}; }
    void StretchDIBits(const QRect&, const QImage&) override { }
};
