#include "ui/windows/filedialogs.h"

#include "core/base/messages.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{
QString DocumentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(docs).isDir() ? docs : QDir::homePath();
}
} // namespace

QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, bool save)
{
    QFileDialog dialog(parent, title, DocumentsFolder(), filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

QString FileToSave(const QString& chosen, const std::function<QString(const QString&)>& nameRule)
{
    if (chosen.isEmpty())
        return {};
    const QString file = nameRule(chosen);
    if (QFileInfo::exists(file) && !AskYesNo(QStringLiteral("Datei existiert, Überschreiben?")))
        return {};
    return file;
}
