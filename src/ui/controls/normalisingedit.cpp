#include "ui/controls/normalisingedit.h"

#include "core/base/messages.h"

#include <QFocusEvent>

#include <exception>

NormalisingEdit::NormalisingEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &NormalisingEdit::OnChange);
    // Return applies a typed value as leaving the edit does; the focus stays.
    connect(this, &QLineEdit::returnPressed, this, &NormalisingEdit::Apply);
}

void NormalisingEdit::Update()
{
    repaint();
    Normalise();
    emit OnExit();
}

void NormalisingEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The edit's own context menu and a switch to another window do not leave the edit: the
    // focus comes back to it, and rewriting the text under an open menu would surprise the user.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    Apply();
}

void NormalisingEdit::Apply()
{
    try {
        Normalise();
    } catch (const std::exception& error) {
        // Events must not throw through Qt. The message box waits until this focus change or
        // key has finished, as an error report after the event would; the text stays for
        // correcting.
        const QString message = QString::fromUtf8(error.what());
        QMetaObject::invokeMethod(
            this, [message] { ShowInfo(message); }, Qt::QueuedConnection);
        return;
    }
    emit OnExit();
}
