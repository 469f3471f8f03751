/*
 * Turns a chosen table path into the name to keep, and moves table text between disk and editor.
 * Reading checks size and content on the raw bytes before decoding them. Reading and writing
 * report failure through the return value and the error text, which success leaves untouched.
 */
#include "core/controls/tablefiles.h"

#include "core/base/systemerror.h"
#include "core/text/textdecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace
{
constexpr qint64 kMaxEditableBytes = 1024 * 1024;
}

QString RelativeInsideFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return path;
    const QString cleanPath = QDir::cleanPath(path);
    QString cleanFolder = QDir::cleanPath(folder);
    // The root folder already ends in a slash; a second one would make "//" and match no path.
    if (!cleanFolder.endsWith(u'/'))
        cleanFolder += u'/';
    // The sizes are equal only when both are the root, where the remainder would be empty.
    if (!cleanPath.startsWith(cleanFolder) || cleanPath.size() == cleanFolder.size())
        return path;
    return cleanPath.mid(cleanFolder.size());
}

QString NewTableFileText()
{
    return QStringLiteral("BEGIN\n0, 0\nEND\n");
}

bool ReadTableFileText(const QString& fileName, QString& text, QString& error)
{
    const QFileInfo info(fileName);
    QFile file(fileName);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(fileName);
        return false;
    }
    // The extra byte reveals an oversized file without loading it whole: 1048576 bytes pass,
    // 1048577 are refused.
    const QByteArray bytes = file.read(kMaxEditableBytes + 1);
    if (bytes.size() > kMaxEditableBytes) {
        error = QStringLiteral("Die Datei \"%1\" ist größer als 1 MiB und keine Tabelle.")
                    .arg(fileName);
        return false;
    }
    if (bytes.contains('\0')) {
        error = QStringLiteral("Die Datei \"%1\" ist keine Textdatei.").arg(fileName);
        return false;
    }
    text = DecodeTextFile(bytes);
    return true;
}

bool WriteTableFileText(const QString& fileName, const QString& text, QString& error)
{
    // The system's reason of the call that failed, in German (errno is read at once).
    auto fail = [&](int reason) {
        error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                    .arg(fileName,
                        reason != 0 ? SystemErrorText(reason)
                                    : QStringLiteral("nicht alle Daten wurden geschrieben"));
        return false;
    };
    QSaveFile file(fileName);
    errno = 0;
    if (fileName.isEmpty())
        return fail(ENOENT);
    if (!file.open(QIODevice::WriteOnly))
        return fail(errno);
    const QByteArray bytes = text.toUtf8();
    // Cleared again so that an earlier value is not blamed on the write; if it stays 0, fail
    // reports incomplete data.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.commit())
        return fail(errno);
    return true;
}
