/*
 * Installs Qt's German texts once for the running application and remembers the translator.
 */
#include "ui/windows/qttranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

bool InstallQtGermanTranslation()
{
    // Owned by the application object: a later application object loads it again.
    static QPointer<QTranslator> translator;
    if (translator)
        return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    const QStringList folders { QLibraryInfo::path(QLibraryInfo::TranslationsPath),
        QStringLiteral("/usr/share/qt6/translations") };
    for (const QString& folder : folders) {
        // The first folder that yields an installable translation ends the search.
        if (loaded->load(QStringLiteral("qtbase_de"), folder)
            && QCoreApplication::installTranslator(loaded)) {
            translator = loaded;
            return true;
        }
    }
    // Nothing is remembered after a failure, so the next call searches again.
    delete loaded;
    return false;
}
