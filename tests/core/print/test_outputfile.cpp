// The output file: which names it refuses and why, that "..", links and byte names resolve as
// the system opens them, that the part file appears only beside the target and the target only
// once the part is whole, and that numbered names never replace an earlier print.
#include "core/print/outputfile.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Runs OutputFile against a real temporary folder and looks at the outcome with system calls. The
// usual path is Resolve or ResolveNew to settle the target, OpenPart to create the part file, a
// write to PartFd, and Commit to put the result under its final name. An object that goes out of
// scope before Commit must leave the old target as it was and no part behind. Names travel as
// bytes throughout, and PdfFileComplete is tested separately on an open descriptor.
class OutputFileTest : public TempDirTest
{
protected:
    QByteArray Bytes(const QString& name) const { return QFile::encodeName(PathOf(name)); }
    static bool Exists(const QByteArray& path)
    {
        struct stat st = {};
        // lstat does not follow links, so a link to nowhere still counts as existing.
        return ::lstat(path.constData(), &st) == 0;
    }
    // By the system's own calls: Qt's file names are text, and not every name is.
    static QByteArray ReadAll(const QByteArray& path)
    {
        QByteArray bytes;
        const int fd = ::open(path.constData(), O_RDONLY);
        char buffer[4096];
        // A file that cannot be opened gives empty bytes, just like an empty file, so the callers
        // compare with content that is not empty.
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, n);
        if (fd >= 0)
            ::close(fd);
        return bytes;
    }
    QList<QByteArray> Entries() const
    {
        // The names come in whatever order the folder yields them. QByteArray copies each one,
        // because the next readdir may overwrite the entry.
        QList<QByteArray> names;
        if (DIR* d = ::opendir(QFile::encodeName(dir.path()).constData())) {
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names << QByteArray(e->d_name);
            ::closedir(d);
        }
        return names;
    }
    // Writes Bytes through the part file and puts it in place.
    static bool WriteThrough(OutputFile& out, const QByteArray& bytes, QString* error)
    {
        if (!out.OpenPart(error))
            return false;
        // A short write counts as failure and skips Commit, so an incomplete part never becomes
        // the target. The error text is not set in this case.
        if (::write(out.PartFd(), bytes.constData(), std::size_t(bytes.size())) != bytes.size())
            return false;
        return out.Commit(error);
    }
};

// The offset after startxref has to fit the bytes before it: 9 for the header line, 8 + 5 + 7 for
// the object, so xref begins at byte 29. Changing the text above it means changing that number.
const QByteArray kPdf = "%PDF-1.4\n1 0 obj\n<<>>\nendobj\nxref\n0 1\n0000000000 65535 f \n"
                        "trailer\n<<>>\nstartxref\n29\n%%EOF\n";
} // namespace

TEST_F(OutputFileTest, RefusesWhatCannotBeAnOutputAndSaysWhy)
{
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("ordner.pdf"))));
    ASSERT_TRUE(QFile::link(PathOf(QStringLiteral("nirgends")), PathOf(QStringLiteral("tot.pdf"))));
    struct Case {
        const char* what;
        QByteArray path;
        OutputRefusal refusal;
        const char* reason;
    };
    // The last name has 252 + 4 = 256 bytes, one more than the limit named in its message. "neu/"
    // does not exist, so the slash alone must be enough to refuse it.
    const Case cases[] = {
        { "a new name", Bytes(QStringLiteral("neu.pdf")), OutputRefusal::None, "" },
        { "a folder", Bytes(QStringLiteral("ordner.pdf")), OutputRefusal::NotAFile, "Ordner" },
        { "a trailing slash", Bytes(QStringLiteral("neu/")), OutputRefusal::NotAFile, "Ordner" },
        { "a device", "/dev/null", OutputRefusal::NotAFile, "Gerät" },
        { "a link to nowhere", Bytes(QStringLiteral("tot.pdf")), OutputRefusal::NotAFile,
            "ins Leere" },
        { "a missing folder", Bytes(QStringLiteral("fehlt/out.pdf")), OutputRefusal::Unwritable,
            "fehlt" },
        { "256 bytes", Bytes(QString(252, QLatin1Char('x')) + QStringLiteral(".pdf")),
            OutputRefusal::Unwritable, "länger als 255 Bytes" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutputFile out;
        QString error;
        EXPECT_EQ(out.Resolve(c.path, &error), c.refusal);
        // For the accepted name this holds for whatever text is there, since every string contains
        // the empty one.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        if (c.refusal != OutputRefusal::None) {
            EXPECT_TRUE(error.contains(QFile::decodeName(c.path))) << "names the file";
        }
    }
}

TEST_F(OutputFileTest, DotDotThroughALinkIsResolvedAsTheSystemDoes)
{
    // link -> tief/innen, so link/.. is tief, not the test folder as the text suggests.
    ASSERT_TRUE(QDir().mkpath(PathOf(QStringLiteral("tief/innen"))));
    // The link's text is relative and is resolved from the folder that holds the link.
    ASSERT_TRUE(::symlink("tief/innen", Bytes(QStringLiteral("link")).constData()) == 0);
    OutputFile out;
    QString error;
    ASSERT_EQ(out.Resolve(Bytes(QStringLiteral("link/../out.pdf")), &error), OutputRefusal::None)
        << error.toStdString();
    // canonicalPath resolves links in the temporary folder's own path too, so that both sides of
    // the comparison are fully resolved.
    const QByteArray real
        = QFile::encodeName(QDir(PathOf(QStringLiteral("tief"))).canonicalPath()) + "/out.pdf";
    EXPECT_EQ(out.Path(), real);
    ASSERT_TRUE(WriteThrough(out, kPdf, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(real), kPdf);
    // Shortening "link/.." as mere text would have put the file here.
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("out.pdf"))));

    // A folder missing behind the link is found out at once, not after the job.
    ASSERT_TRUE(::symlink("weg/innen", Bytes(QStringLiteral("link2")).constData()) == 0);
    // The link points to a folder that does not exist, so ".." behind it leads nowhere, although
    // the shortened text would name a writable place.
    EXPECT_EQ(
        out.Resolve(Bytes(QStringLiteral("link2/../out.pdf")), &error), OutputRefusal::Unwritable);
}

TEST_F(OutputFileTest, TheSameFileIsFoundThroughLinksAndOtherNames)
{
    const QString photo = WriteFile(QStringLiteral("foto.jpg"), "JPEG");
    ASSERT_TRUE(QFile::link(photo, PathOf(QStringLiteral("verweis.jpg"))));
    ASSERT_EQ(
        ::link(QFile::encodeName(photo).constData(), Bytes(QStringLiteral("hart.jpg")).constData()),
        0);
    // It has the same content as the photo, so a comparison by content would wrongly match it.
    const QByteArray other = QFile::encodeName(WriteFile(QStringLiteral("anders.jpg"), "JPEG"));
    for (const QString& name : { QStringLiteral("foto.jpg"), QStringLiteral("verweis.jpg"),
             QStringLiteral("hart.jpg"), QStringLiteral("./foto.jpg") }) {
        SCOPED_TRACE(name.toStdString());
        OutputFile out;
        QString error;
        ASSERT_EQ(out.Resolve(Bytes(name), &error), OutputRefusal::None);
        // The answer is the path as it stands in the list, not the name that was resolved. The
        // hard link has a path of its own and is no symbolic link, so comparing resolved paths
        // would miss it.
        EXPECT_EQ(out.SameFileAmong({ other, QFile::encodeName(photo) }), QFile::encodeName(photo));
        EXPECT_TRUE(out.SameFileAmong({ other }).isEmpty());
    }
    OutputFile fresh;
    ASSERT_EQ(fresh.Resolve(Bytes(QStringLiteral("neu.pdf")), nullptr), OutputRefusal::None);
    // A target that does not exist yet cannot be the same file as one in the list.
    EXPECT_TRUE(fresh.SameFileAmong({ other }).isEmpty());
}

TEST_F(OutputFileTest, NamesAreKeptAsBytes)
{
    struct Case {
        const char* what;
        QByteArray name;
    };
    // The byte ff occurs in no valid UTF-8 text. In the second case 251 + 4 = 255 bytes are just
    // allowed for the target, but ".part" would make 260.
    const Case cases[] = {
        { "Latin-1, not UTF-8", QByteArray("\xff") + "out.pdf" },
        { "255 bytes: the part file's name is shortened", QByteArray(251, 'n') + ".pdf" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Joined as bytes, because going through QString could change a name that is not valid
        // text.
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + c.name;
        OutputFile out;
        QString error;
        ASSERT_EQ(out.Resolve(path, &error), OutputRefusal::None) << error.toStdString();
        ASSERT_TRUE(WriteThrough(out, kPdf, &error)) << error.toStdString();
        EXPECT_EQ(ReadAll(path), kPdf);
        // The whole folder is compared, so each case has to remove its file before the next one
        // starts.
        EXPECT_EQ(Entries(), QList<QByteArray> { c.name }) << "no part left";
        ::unlink(path.constData());
    }
}

TEST_F(OutputFileTest, ReplacesOnlyWhenCommittedAndDiscardKeepsTheOldFile)
{
    const QString target = WriteFile(QStringLiteral("gut.pdf"), "alt");
    const QByteArray part = QFile::encodeName(target) + ".part";
    {
        // The inner scope ends the object's life without a Commit, which is what discards the
        // part.
        OutputFile out;
        ASSERT_EQ(out.Resolve(QFile::encodeName(target), nullptr), OutputRefusal::None);
        ASSERT_TRUE(out.OpenPart(nullptr));
        EXPECT_TRUE(Exists(part));
        EXPECT_EQ(ReadAll(QFile::encodeName(target)), "alt");
    } // discarded
    EXPECT_FALSE(Exists(part));
    EXPECT_EQ(ReadAll(QFile::encodeName(target)), "alt");

    // A link planted at the part's name is removed, never written through.
    const QString victim = WriteFile(QStringLiteral("opfer.txt"), "bleibt");
    // Opening the part by following this link would overwrite the file it points to.
    ASSERT_TRUE(QFile::link(victim, QFile::decodeName(part)));
    OutputFile out;
    QString error;
    ASSERT_EQ(out.Resolve(QFile::encodeName(target), &error), OutputRefusal::None);
    ASSERT_TRUE(WriteThrough(out, kPdf, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(QFile::encodeName(target)), kPdf);
    EXPECT_EQ(ReadAll(QFile::encodeName(victim)), "bleibt");
    EXPECT_FALSE(Exists(part));
}

TEST_F(OutputFileTest, NewFilesAreNumberedAndNeverReplaceAnEarlierOne)
{
    const QByteArray folder = QFile::encodeName(dir.path());
    QStringList written;
    for (int k = 0; k < 3; ++k) {
        OutputFile out;
        QString error;
        // In the third round the first two names are taken, so number 3 is chosen. The foreign
        // file then takes it, and Commit has to move on to number 4 instead of replacing it.
        ASSERT_EQ(out.ResolveNew(folder, "Kelvora-Druck", &error), OutputRefusal::None);
        if (k == 2) // taken between choosing the name and putting the file in place
            WriteFile(QStringLiteral("Kelvora-Druck-3.pdf"), "fremd");
        ASSERT_TRUE(WriteThrough(out, kPdf, &error)) << error.toStdString();
        // Asked only after Commit, which may still have changed the number.
        written << QFileInfo(out.DisplayPath()).fileName();
    }
    EXPECT_EQ(written,
        QStringList({ "Kelvora-Druck.pdf", "Kelvora-Druck-2.pdf", "Kelvora-Druck-4.pdf" }));
    EXPECT_EQ(ReadAll(folder + "/Kelvora-Druck-3.pdf"), "fremd");
}

TEST_F(OutputFileTest, OnlyAWholePdfCountsAsComplete)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool complete;
    };
    // Taking off 7 bytes removes the end mark and the line break before it but leaves the offset
    // 29. The first 40 bytes stop inside the cross-reference entry. The offset 999 lies far beyond
    // the roughly 90 bytes of the file, while its end mark is intact.
    const Case cases[] = {
        { "whole", kPdf, true },
        { "cut before the end mark", kPdf.left(kPdf.size() - 7), false },
        { "cut in the middle", kPdf.left(40), false },
        { "cross-reference offset outside the file", QByteArray(kPdf).replace("29\n%%", "999\n%%"),
            false },
        { "empty", QByteArray(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = WriteFile(QStringLiteral("t.pdf"), c.bytes);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(PdfFileComplete(fd), c.complete);
        ::close(fd);
    }
}
