/*
 * A panel that signals its creation and destruction, and a label that turns mouse events into
 * signals. Exceptions derived from std::exception that leave a panel handler are shown to the
 * user.
 */
#include "ui/controls/describedpanel.h"

#include "core/base/messages.h"

#include <QMetaObject>

#include <exception>

namespace
{

// Handlers of OnCreate and OnDestroy must not throw through Qt: their errors go to the user.
template <class Emit> void ReportingErrors(Emit emitSignal)
{
    try {
        emitSignal();
    } catch (const std::exception& error) {
        ShowInfo(QString::fromUtf8(error.what()));
    }
}

} // namespace

DescribedPanel::DescribedPanel(QWidget* parent)
    : QFrame(parent)
{
    resize(320, 240);
}

DescribedPanel::~DescribedPanel()
{
    BeginDestruction();
}

void DescribedPanel::FinishCreation()
{
    BuildParts();
    // The parts exist before OnCreate, which waits for the event loop; Qt drops the queued call if
    // the panel is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { ReportingErrors([this] { emit OnCreate(); }); }, Qt::QueuedConnection);
}

void DescribedPanel::BeginDestruction()
{
    if (m_destroying)
        return;
    // Set before emitting, so that the destructor, or a handler leading back here, does not emit
    // OnDestroy a second time.
    m_destroying = true;
    ReportingErrors([this] { emit OnDestroy(); });
}

HoverLabel::HoverLabel(QWidget* parent)
    : QLabel(parent)
{
}

void HoverLabel::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    emit MouseEnter();
}

void HoverLabel::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    emit MouseLeave();
}

void HoverLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    emit MouseDown();
}
