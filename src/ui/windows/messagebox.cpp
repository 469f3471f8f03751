/*
 * Turns the program's messages into modal Qt boxes through one hook, which must be installed
 * before the first message is to appear as a box.
 */
#include "ui/windows/messagebox.h"

#include "core/base/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace
{
bool ShowBox(MessageKind kind, const QString& msg)
{
    QMessageBox box;
    box.setText(msg);
    if (kind == MessageKind::Info) {
        box.setWindowTitle(QStringLiteral("Informationen"));
        box.setIcon(QMessageBox::Information);
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return true;
    }
    box.setWindowTitle(QStringLiteral("Bestätigung"));
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    // Escape counts as No through the escape button, so only a press of yes gives true. An
    // information box returns true regardless.
    return box.clickedButton() == yes;
}
} // namespace

void InstallMessageBoxes()
{
    SetMessageHook(&ShowBox);
}
