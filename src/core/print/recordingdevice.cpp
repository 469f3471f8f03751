/*
 * Stands in for a printer by appending a record to one call list for each drawing or document
 * call, which CallTexts turns into lines of text to compare. Capabilities live in a map that
 * starts as an A4 sheet and feeds DeviceCaps, the font height and TurnPaper. BeginDoc and EndDoc
 * follow preset results, and the open flag they maintain decides whether the paper may be turned.
 * Queries such as DeviceCaps and TextExtent leave no record.
 */
#include "core/print/recordingdevice.h"

#include <cmath>

QString RecordedCall::ToString() const
{
    QStringList parts { name };
    for (int a : args)
        parts << QString::number(a);
    // Tests for null, not empty: drawing an empty but non-null string still adds a part, seen as a
    // trailing blank.
    if (!text.isNull())
        parts << text;
    if (color.isValid())
        parts << color.name();
    if (name == QLatin1String("SetBrush"))
        parts << (solid ? QStringLiteral("solid") : QStringLiteral("clear"));
    if (name == QLatin1String("StretchDIBits"))
        parts << QStringLiteral("(%1x%2)").arg(bitmap.width()).arg(bitmap.height());
    return parts.join(QLatin1Char(' '));
}

RecordingDevice::RecordingDevice()
{
    SetA4At600Dpi();
}

void RecordingDevice::SetA4At600Dpi()
{
    // 4 mm at 600 dpi are 94.49 px; a driver reports whole pixels and
    // whole printable mm, cut down so that the right and bottom strips are not too small.
    const int dpi = 600, paperW = 4961, paperH = 7016, offset = 95;
    const int pageW = paperW - 2 * offset, pageH = paperH - 2 * offset;
    m_caps[DeviceCap::LogPixelsX] = dpi;
    m_caps[DeviceCap::LogPixelsY] = dpi;
    m_caps[DeviceCap::PhysicalWidth] = paperW;
    m_caps[DeviceCap::PhysicalHeight] = paperH;
    m_caps[DeviceCap::PhysicalOffsetX] = offset;
    m_caps[DeviceCap::PhysicalOffsetY] = offset;
    m_caps[DeviceCap::PageWidth] = pageW;
    m_caps[DeviceCap::PageHeight] = pageH;
    // Rounded down to whole millimetres: 4771 px give 201.97, reported as 201; the height's 6826
    // px give 288.97, reported as 288.
    m_caps[DeviceCap::HorzSize] = static_cast<int>(std::floor(pageW * 25.4 / dpi));
    m_caps[DeviceCap::VertSize] = static_cast<int>(std::floor(pageH * 25.4 / dpi));
}

QStringList RecordingDevice::CallTexts() const
{
    QStringList texts;
    for (const RecordedCall& c : m_calls)
        texts << c.ToString();
    return texts;
}

// The reference points into m_calls, so callers fill in the remaining fields at once; a later
// Record or Clear may invalidate it.
RecordedCall& RecordingDevice::Record(const QString& name, QList<int> args)
{
    RecordedCall call;
    call.name = name;
    call.args = std::move(args);
    m_calls.append(call);
    return m_calls.last();
}

bool RecordingDevice::TurnPaper()
{
    // The sheet keeps its sides while a document is open; the caller learns this from false.
    if (m_open)
        return false;
    const std::pair<DeviceCap, DeviceCap> sides[] = { { DeviceCap::HorzSize, DeviceCap::VertSize },
        { DeviceCap::PhysicalWidth, DeviceCap::PhysicalHeight },
        { DeviceCap::PhysicalOffsetX, DeviceCap::PhysicalOffsetY },
        { DeviceCap::LogPixelsX, DeviceCap::LogPixelsY },
        { DeviceCap::PageWidth, DeviceCap::PageHeight } };
    for (const auto& [a, b] : sides) {
        // The first value is held back because the next line overwrites it. A page of 4771 x 6826
        // becomes 6826 x 4771, and a second turn restores it.
        const int v = m_caps.value(a, 0);
        m_caps[a] = m_caps.value(b, 0);
        m_caps[b] = v;
    }
    return true;
}

int RecordingDevice::DeviceCaps(DeviceCap cap) const
{
    return m_caps.value(cap, 0);
}

bool RecordingDevice::BeginDoc(QString* error)
{
    // A refused start leaves no record and changes neither the open flag nor the page count.
    if (!m_beginError.isEmpty()) {
        if (error)
            *error = m_beginError;
        return false;
    }
    Record(QStringLiteral("BeginDoc"));
    m_open = true;
    // The first page comes with the document, so one NewPage call makes two pages.
    m_pages = 1;
    return true;
}

void RecordingDevice::NewPage()
{
    Record(QStringLiteral("NewPage"));
    ++m_pages;
}

void RecordingDevice::AbandonDoc()
{
    Record(QStringLiteral("AbandonDoc"));
    m_open = false;
    m_saved.clear();
    m_written.clear();
}

bool RecordingDevice::EndDoc(QString* error)
{
    Record(QStringLiteral("EndDoc"));
    m_open = false;
    // The preset names take effect only here, and a failed end clears both results. m_saved must
    // be set first, since m_written falls back to it.
    m_saved = m_endError.isEmpty() ? m_savedNext : QString();
    m_written = !m_endError.isEmpty() ? QString()
        : m_writtenNext.isEmpty()     ? m_saved
                                      : m_writtenNext;
    if (m_endError.isEmpty())
        return true;
    if (error)
        *error = m_endError;
    return false;
}

void RecordingDevice::SetPen(const QColor& color)
{
    Record(QStringLiteral("SetPen")).color = color;
}

void RecordingDevice::SetBrush(const QColor& color, bool solid)
{
    RecordedCall& c = Record(QStringLiteral("SetBrush"));
    c.color = color;
    c.solid = solid;
}

void RecordingDevice::SetFontHeight(int heightPx, const QColor& color)
{
    Record(QStringLiteral("SetFontHeight"), { heightPx }).color = color;
    m_fontHeight = heightPx;
}

void RecordingDevice::SetFontPointSize(int points)
{
    Record(QStringLiteral("SetFontPointSize"), { points });
    const int dpi = m_caps.value(DeviceCap::LogPixelsY, 0);
    // Points are 1/72 inch: 10 points at 600 dpi are 83.33, rounded to 83 px.
    m_fontHeight = static_cast<int>(std::lround(points * dpi / 72.0));
}

void RecordingDevice::MoveTo(int x, int y)
{
    Record(QStringLiteral("MoveTo"), { x, y });
}

void RecordingDevice::LineTo(int x, int y)
{
    Record(QStringLiteral("LineTo"), { x, y });
}

void RecordingDevice::Rectangle(int left, int top, int right, int bottom)
{
    Record(QStringLiteral("Rectangle"), { left, top, right, bottom });
}

void RecordingDevice::TextOut(int x, int y, const QString& text)
{
    Record(QStringLiteral("TextOut"), { x, y }).text = text;
}

QSize RecordingDevice::TextExtent(const QString& text)
{
    // Counts UTF-16 units, so with the default width of 10 and height of 20, "abc" measures 30 x
    // 20.
    return QSize(m_charWidth * static_cast<int>(text.size()), m_fontHeight);
}

void RecordingDevice::StretchDIBits(const QRect& dest, const QImage& bitmap)
{
    // Right and bottom are computed as exclusive edges, because QRect::right() is one less: a 100
    // px wide rectangle at 0 records 100, not 99.
    Record(QStringLiteral("StretchDIBits"),
        { dest.left(), dest.top(), dest.left() + dest.width(), dest.top() + dest.height() })
        .bitmap
        = bitmap;
}
