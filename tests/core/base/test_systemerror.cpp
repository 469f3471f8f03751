// The system's reasons in the program's words: the C library's English text only follows the
// German, for a reason without a German text of its own.
#include "core/base/systemerror.h"
#include "support/qstringprinter.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

TEST(SystemError, GermanReasonFirst)
{
    const struct {
        int error;
        const char* text;
    } rows[] = {
        { EACCES, "keine Berechtigung" },
        { EPERM, "keine Berechtigung" },
        { ENAMETOOLONG, "der Name ist zu lang" },
        { EISDIR, "ein Ordner, keine Datei" },
        { ENOSPC, "kein Platz mehr auf dem Datenträger" },
        { EROFS, "der Datenträger ist schreibgeschützt" },
    };
    for (const auto& r : rows) {
        const QString text = SystemErrorText(r.error);
        EXPECT_EQ(text, QString::fromUtf8(r.text));
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(r.error))));
    }
    // An unusual reason: its number, and the library's words in brackets after the German.
    EXPECT_EQ(SystemErrorText(EPROTO),
        QStringLiteral("Systemfehler %1 (%2)")
            .arg(EPROTO)
            .arg(QString::fromLocal8Bit(std::strerror(EPROTO))));
}
