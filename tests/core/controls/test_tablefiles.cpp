/*
 * Checks how table files are named, read and written. Paths inside a folder are shortened, text is
 * read with a size limit and a fallback from UTF-8 to Windows-1252, and writing produces UTF-8.
 * Failures return false, with the path in the error where the tests look at it.
 */
#include "core/controls/tablefiles.h"
#include "support/qstringprinter.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(TableFiles, OnlyAPathInsideTheFolderBecomesRelative)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* kept;
    };
    // The folder must match as whole path parts: "/home/a/fotos" begins with "/home/a/foto" but
    // lies outside it. The folder itself stays absolute, and the root already ends in the slash
    // that other folders lack.
    const Case cases[] = {
        { "/home/a/foto/x.dat", "/home/a/foto", "x.dat" },
        { "/home/a/foto/x.dat", "/home/a/foto/", "x.dat" },
        { "/home/a/foto/sub/x.dat", "/home/a/foto", "sub/x.dat" },
        { "/home/a/fotos/x.dat", "/home/a/foto", "/home/a/fotos/x.dat" },
        { "/home/b/x.dat", "/home/a/foto", "/home/b/x.dat" },
        { "/home/a/foto", "/home/a/foto", "/home/a/foto" },
        { "x.dat", "/home/a/foto", "x.dat" },
        { "/x.dat", "/", "x.dat" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeInsideFolder(QString::fromLatin1(c.path), QString::fromLatin1(c.folder)),
            QString::fromLatin1(c.kept))
            << c.path << " in " << c.folder;
}

class TableFileTest : public TempDirTest
{
};

TEST_F(TableFileTest, ReadsTextAndRefusesWhatIsNoTable)
{
    QString text, error;
    ASSERT_TRUE(ReadTableFileText(WriteFile("a.dat", "BEGIN\n1 2\nEND\n"), text, error));
    EXPECT_EQ(text, QStringLiteral("BEGIN\n1 2\nEND\n"));
    // The literal is split because \xDF followed by e would be read as one longer hex escape. F6
    // and DF do not form valid UTF-8 here.
    ASSERT_TRUE(ReadTableFileText(WriteFile("w.dat",
                                      "Gr\xF6\xDF"
                                      "e\n"),
        text, error));
    EXPECT_EQ(text, QStringLiteral("Größe\n")); // Windows-1252

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The length 10 keeps the zero byte inside the JPEG header. The second file is one byte over 1
    // MiB; limit.dat below has exactly 1 MiB and is accepted.
    const Case refused[] = {
        { "photo.jpg", QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10) },
        { "big.dat", QByteArray(1024 * 1024 + 1, 'x') },
    };
    for (const Case& c : refused) {
        const QString path = WriteFile(c.name, c.bytes);
        // A known value shows that a refused file leaves the caller's text alone.
        text = QStringLiteral("unchanged");
        error.clear();
        EXPECT_FALSE(ReadTableFileText(path, text, error)) << c.name;
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_EQ(text, QStringLiteral("unchanged"));
    }
    EXPECT_TRUE(
        ReadTableFileText(WriteFile("limit.dat", QByteArray(1024 * 1024, 'x')), text, error));
    EXPECT_FALSE(ReadTableFileText(PathOf("missing.dat"), text, error));
    EXPECT_FALSE(ReadTableFileText(dir.path(), text, error)); // a folder
}

TEST_F(TableFileTest, WritesUtf8AndReportsAFailureNamingTheFile)
{
    QString error;
    const QString path = PathOf("t.dat");
    ASSERT_TRUE(WriteTableFileText(path, QStringLiteral("BEGIN\n0, 0\nEND\n# Größe\n"), error));
    // The raw bytes are compared, since reading through ReadTableFileText would hide which
    // encoding was written.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
        QByteArray("BEGIN\n0, 0\nEND\n# Gr\xC3\xB6\xC3\x9F"
                   "e\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "t.dat" }); // no leftovers

    // The parent folders do not exist, so the file cannot be created.
    const QString bad = PathOf("no/such/folder/t.dat");
    EXPECT_FALSE(WriteTableFileText(bad, QStringLiteral("x"), error));
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
    EXPECT_FALSE(WriteTableFileText(QString(), QStringLiteral("x"), error));
}
