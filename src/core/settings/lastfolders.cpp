/*
 * Remembers one folder per kind of file in the settings store: KeepFolder writes it, and
 * StartFolder reads it back under the same key.
 */
#include "core/settings/lastfolders.h"

#include "core/settings/settingsstore.h"

#include <QFileInfo>

namespace
{
const QString kSection = QStringLiteral("Ordner");

// These names are stored, so changing one loses the folder remembered under it.
QString Key(FileKind kind)
{
    switch (kind) {
    case FileKind::Pictures:
        return QStringLiteral("Bilder");
    case FileKind::Templates:
        return QStringLiteral("Bildformate");
    case FileKind::ColourFiles:
        return QStringLiteral("Farbdefinitionen");
    }
    return QString();
}
} // namespace

QString StartFolder(SettingsStore& store, FileKind kind, const QString& fallback)
{
    const QString folder = store.ReadString(kSection, Key(kind), QString());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : fallback;
}

void KeepFolder(SettingsStore& store, FileKind kind, const QString& chosen)
{
    if (chosen.isEmpty())
        return;
    // Drops the file name: "/a/b.fmt" is kept as "/a".
    store.WriteString(kSection, Key(kind), QFileInfo(chosen).absolutePath());
}
