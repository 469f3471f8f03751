/*
 * Turns an errno value into a short German phrase through one switch, falling back to the number
 * and the C library's text for values without a case.
 */
#include "core/base/systemerror.h"

#include <cerrno>
#include <cstring>

// The value comes in as an argument and errno itself is not read, so callers save it before
// another call can change it. The phrases carry no full stop because CalibrationTable::ReadFile
// sets them into its own sentence after a colon.
QString SystemErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung");
    case ENOENT:
        return QStringLiteral("nicht gefunden");
    case ENOTDIR:
        return QStringLiteral("ein Teil des Pfades ist kein Ordner");
    case EISDIR:
        return QStringLiteral("ein Ordner, keine Datei");
    case ENAMETOOLONG:
        return QStringLiteral("der Name ist zu lang");
    case ELOOP:
        return QStringLiteral("symbolische Verknüpfungen zeigen im Kreis");
    case ENOSPC:
        return QStringLiteral("kein Platz mehr auf dem Datenträger");
    case EDQUOT:
        return QStringLiteral("das Speicherkontingent ist erschöpft");
    case EFBIG:
        return QStringLiteral("die Datei wird zu groß");
    case EROFS:
        return QStringLiteral("der Datenträger ist schreibgeschützt");
    case EEXIST:
        return QStringLiteral("die Datei gibt es schon");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("die Datei ist in Gebrauch");
    // EMFILE is the process's own limit and ENFILE the whole system's; both give the same phrase.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("zu viele offene Dateien");
    case ENOMEM:
        return QStringLiteral("zu wenig Arbeitsspeicher");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    case EXDEV:
        return QStringLiteral("Quelle und Ziel liegen auf verschiedenen Datenträgern");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("das Gerät ist nicht bereit");
    case ETIMEDOUT:
        return QStringLiteral("keine Antwort in der Wartezeit");
    case ECONNREFUSED:
        return QStringLiteral("die Verbindung wurde abgewiesen");
    case EINVAL:
        return QStringLiteral("ungültiger Name oder Wert");
    default:
        break;
    }
    // Zero has no case and ends up here too. On Linux, 32 (EPIPE) gives "Systemfehler 32 (Broken
    // pipe)" with untranslated library text.
    return QStringLiteral("Systemfehler %1 (%2)")
        .arg(error)
        .arg(QString::fromLocal8Bit(std::strerror(error)));
}
