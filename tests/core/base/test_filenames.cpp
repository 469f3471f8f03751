// File names as bytes: every name the system may give comes back as the same bytes, and names
// that are not UTF-8 read as Latin-1.
#include "core/base/filenames.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(FileNames, BytesSurviveTheRoundTripAndReadAsLatin1)
{
    struct Row {
        const char* what;
        QByteArray bytes;
        QString readable;
    };
    // The odd rows pin down that damaged UTF-8 falls back byte by byte: the overlong bytes c0 af
    // must read as the two characters À¯ and not as a slash, and a lone c3 at the end as Ã.
    const Row rows[] = {
        { "ASCII", "/fotos/a.jpg", QStringLiteral("/fotos/a.jpg") },
        { "UTF-8", "/fotos/\xc3\x84pfel.jpg", QStringLiteral("/fotos/Äpfel.jpg") },
        { "Latin-1", "/fotos/\xc4pfel \xdf.jpg", QStringLiteral("/fotos/Äpfel ß.jpg") },
        { "UTF-8 and Latin-1 side by side", "\xc3\xa4-\xe4.jpg", QStringLiteral("ä-ä.jpg") },
        { "four-byte UTF-8, then a stray byte", "\xf0\x9f\x93\xb7\xff.jpg",
            QStringLiteral("\U0001F4F7ÿ.jpg") },
        { "cut-off sequence at the end", "a\xc3", QStringLiteral("aÃ") },
        { "overlong form of '/'", "\xc0\xaf", QStringLiteral("À¯") },
        { "encoded surrogate", "\xed\xb2\x80", QStringLiteral("í²\u0080") },
        { "empty", "", QString() },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString name = FileNameFromBytes(r.bytes);
        // Compared as bytes, since two different names can read alike: the bytes c3 a4 and the
        // single byte e4 both show as ä, and only the stored name still tells them apart.
        EXPECT_EQ(FileNameToBytes(name), r.bytes);
        EXPECT_EQ(ReadableFileName(name), r.readable);
    }
}

TEST(FileNames, BaseNameAndAbsoluteName)
{
    const QString latin1 = FileNameFromBytes("/fotos/\xe4.jpg");
    EXPECT_EQ(ReadableBaseName(latin1), QStringLiteral("ä.jpg"));
    // An absolute name must come back untouched, the undecodable byte e4 included.
    EXPECT_EQ(AbsoluteFileName(latin1), latin1);
    EXPECT_EQ(AbsoluteFileName(QStringLiteral("b.jpg")), QDir::currentPath() + "/b.jpg");
    EXPECT_EQ(AbsoluteFileName(QStringLiteral("./b.jpg")), QDir::currentPath() + "/b.jpg");
}
