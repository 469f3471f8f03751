// INI files of the settings store: text in, operations, text out; encodings; bad files; and
// failed saves, which must leave the old file whole.
#include "core/settings/settingsstore.h"
#include "support/qstringprinter.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace
{

class IniFileTest : public TempDirTest
{
protected:
    QByteArray ReadBytes(const QString& path) const
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so does not compile in
        // a function that returns one. If the file cannot be opened the test is marked failed and
        // the result is empty.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }

    // The error text of CreateIniFile or UpdateFile over Path; empty when nothing was thrown.
    static QString ErrorOf(const std::function<void()>& action)
    {
        // Only SettingsError is turned into text; another exception passes through and fails the
        // test. Callers look for words in the result, so an action that throws nothing fails them
        // as well.
        try {
            action();
        } catch (const SettingsError& e) {
            return e.Message();
        }
        return {};
    }
};

using Operations = std::function<void(SettingsStore&)>;

} // namespace

TEST_F(IniFileTest, TextOperationsAndResultingText)
{
    // Each row goes through read, operations and save. The expected text shows the form the writer
    // gives to a file whatever line ends it had: CR LF after each line and an empty line after
    // each section.
    const struct {
        const char* name;
        QByteArray before;
        Operations operations;
        QByteArray after;
    } cases[] = {
        { "the empty section round trip", "[]\r\nA=1\r\n",
            [](SettingsStore& s) {
                // The file has "A" and the lookup uses "a": keys are compared without regard to
                // case. The section with the empty name is a real one, written as "[]".
                EXPECT_EQ(s.ReadString("", "a", ""), "1");
                s.WriteString("", "b", "2");
            },
            "[]\r\nA=1\r\nb=2\r\n\r\n" },
        { "the empty section made new", "", [](SettingsStore& s) { s.WriteInteger("", "Left", 5); },
            "[]\r\nLeft=5\r\n\r\n" },
        { "last duplicate read and written, the others kept", "[S]\nk=1\nk=2\n[s]\nk=3\nk=4\n",
            [](SettingsStore& s) {
                // [S] and [s] count as the same section. The last one is used, and in it the last
                // k, hence 4. Writing K replaces that line and takes over the new spelling, while
                // k=1, k=2 and k=3 stay as they were.
                EXPECT_EQ(s.ReadString("S", "k", ""), "4");
                s.WriteString("S", "K", "5");
            },
            "[S]\r\nk=1\r\nk=2\r\n\r\n[s]\r\nk=3\r\nK=5\r\n\r\n" },
        { "a key only in the earlier duplicate section is not found", "[S]\nold=1\n[S]\nk=2\n",
            [](SettingsStore& s) { EXPECT_EQ(s.ReadString("S", "old", "none"), "none"); },
            "[S]\r\nold=1\r\n\r\n[S]\r\nk=2\r\n\r\n" },
        { "replaced in place, new keys at the end of their section, new sections at the end",
            "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n",
            [](SettingsStore& s) {
                // The order A, C, A matters: "new" must still land at the end of [A], although [C]
                // was added in between.
                s.WriteString("A", "x", "9");
                s.WriteString("C", "n", "1");
                s.WriteString("A", "new", "7");
            },
            "[A]\r\nx=9\r\ny=2\r\nnew=7\r\n\r\n[B]\r\nz=3\r\n\r\n[C]\r\nn=1\r\n\r\n" },
        { "the key spelled as the writer spells it, the section as the file does",
            "[Form4]\nEDBreite=1\n",
            [](SettingsStore& s) { s.WriteInteger("FORM4", "edbreite", 2); },
            "[Form4]\r\nedbreite=2\r\n\r\n" },
        { "a leading blank kept on writing", "",
            [](SettingsStore& s) {
                s.WriteString("C", "v", " 1.00");
                // Read from the same store before saving, the value still has its blank. After a
                // new read from the file it is gone, as the next test shows.
                EXPECT_EQ(s.ReadString("C", "v", ""), " 1.00");
            },
            "[C]\r\nv= 1.00\r\n\r\n" },
        { "comments, empty lines and lines before the first section dropped",
            "top=1\n; note\r[A]\r\n  ; indented note\r\n\r\n k = v \r\n",
            [](SettingsStore& s) { EXPECT_EQ(s.ReadString("", "top", "none"), "none"); },
            "[A]\r\nk=v\r\n\r\n" },
        { "a line without '=' kept, matching no key", "[A]\n  no value here \nk=1\n",
            [](SettingsStore& s) {
                // The text of such a line is no key, so reading gives the default, and writing
                // under that name adds a line with '=' instead of replacing the old one.
                EXPECT_EQ(s.ReadString("A", "no value here", "none"), "none");
                s.WriteString("A", "no value here", "2");
            },
            "[A]\r\nno value here\r\nk=1\r\nno value here=2\r\n\r\n" },
        { "split at the first '='", "[A]\nk = a=b \n",
            [](SettingsStore& s) { EXPECT_EQ(s.ReadString("A", "k", ""), "a=b"); },
            "[A]\r\nk=a=b\r\n\r\n" },
        { "CR, LF and CR LF end lines; control characters trimmed",
            QByteArray("[A]\rk=1\n\tj\x01=\x02 2\x7f\r\n[ B ]\r\nn=\0\0", 29),
            [](SettingsStore& s) {
                // The input is built with its length of 29 bytes because it ends in two NUL bytes,
                // which a plain literal would cut off. Control characters up to the blank are
                // trimmed at both ends of names and values, so "\x02 2\x7f" becomes "2\x7f"; the
                // 0x7f is kept.
                EXPECT_EQ(s.ReadString("A", "k", ""), "1");
                EXPECT_EQ(s.ReadString("A", "j", ""), "2\x7f");
                EXPECT_EQ(s.ReadString("b", "n", "none"), "");
            },
            "[A]\r\nk=1\r\nj=2\x7f\r\n\r\n[B]\r\nn=\r\n\r\n" },
        { "a line break in a value cannot start a line of its own", "",
            [](SettingsStore& s) { s.WriteString("A", "k", "1\r\n[B]\nx=2"); },
            "[A]\r\nk=1  [B] x=2\r\n\r\n" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QStringLiteral("t%1.ini").arg(n++));
        // A row with empty text gets no file at all, so those rows also cover a store opened on a
        // missing path and the file being created by the save.
        if (!c.before.isEmpty())
            WriteFile(QFileInfo(path).fileName(), c.before);
        SettingsStore store = SettingsStore::CreateIniFile(path);
        c.operations(store);
        store.UpdateFile();
        // Compared as bytes, so line ends count too. In the last row each CR and LF of the value
        // must have become one blank: "1\r\n[B]\nx=2" is saved as "1  [B] x=2", and no section [B]
        // arises.
        EXPECT_EQ(ReadBytes(path), c.after);
    }
}

TEST_F(IniFileTest, ALeadingBlankComesBackTrimmedFromTheFile)
{
    const QString path = PathOf("colour.kvc");
    {
        // The block ends the first store before the file is opened again, so the second one can
        // know the value only from the disk.
        SettingsStore store = SettingsStore::CreateIniFile(path);
        store.WriteString("", "s0", " 1.00");
        store.UpdateFile();
    }
    SettingsStore again = SettingsStore::CreateIniFile(path);
    EXPECT_EQ(again.ReadString("", "s0", ""), "1.00");
}

TEST_F(IniFileTest, ChangesWithoutUpdateFileAreLost)
{
    const QString path = WriteFile("t.ini", "[A]\r\nk=1\r\n\r\n");
    {
        SettingsStore store = SettingsStore::CreateIniFile(path);
        store.WriteString("A", "k", "2");
    }
    // The store's end must not save by itself: an abandoned change leaves the file's bytes as they
    // were.
    EXPECT_EQ(ReadBytes(path), "[A]\r\nk=1\r\n\r\n");
}

TEST_F(IniFileTest, WrittenBackInTheEncodingRead)
{
    auto utf16 = [](QStringConverter::Encoding e, const QString& text) {
        QStringEncoder enc(e, QStringConverter::Flag::WriteBom);
        // The encoder returns a proxy that still refers to enc and converts only when it is
        // assigned. The QByteArray forces the conversion while enc exists; returning the proxy
        // would leave it pointing at a dead local.
        return QByteArray(enc(text));
    };
    // The two characters tell the encodings apart. In Windows-1252 they are the bytes FC 80, which
    // are not valid UTF-8, and 80 is the euro sign there but a control character in Latin-1.
    const QString before = QString::fromUtf8("[A]\r\nn=ü€\r\n");
    // The new key follows the old one, and the writer adds the empty line that the input did not
    // have.
    const QString after = QString::fromUtf8("[A]\r\nn=ü€\r\nk=äß\r\n\r\n");
    const struct {
        const char* name;
        QByteArray before;
        QString value;
        QByteArray after;
    } cases[] = {
        { "UTF-8", before.toUtf8(), "äß", after.toUtf8() },
        { "UTF-8 with BOM", "\xEF\xBB\xBF" + before.toUtf8(), "äß",
            "\xEF\xBB\xBF" + after.toUtf8() },
        { "Windows-1252", "[A]\r\nn=\xFC\x80\r\n", "äß",
            "[A]\r\nn=\xFC\x80\r\nk=\xE4\xDF\r\n\r\n" },
        // a character the code page has not would be lost: the file goes to UTF-8 instead
        { "Windows-1252 with a new character beyond it", "[A]\r\nn=\xFC\x80\r\n",
            QString::fromUtf8("ł"), QString::fromUtf8("[A]\r\nn=ü€\r\nk=ł\r\n\r\n").toUtf8() },
        { "UTF-16 LE", utf16(QStringConverter::Utf16LE, before), "äß",
            utf16(QStringConverter::Utf16LE, after) },
        { "UTF-16 BE", utf16(QStringConverter::Utf16BE, before), "äß",
            utf16(QStringConverter::Utf16BE, after) },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(QStringLiteral("e%1.ini").arg(n++), c.before);
        SettingsStore store = SettingsStore::CreateIniFile(path);
        // Whatever the bytes on disk, the decoded text must be the same in each row. This is
        // checked before the write, so a wrong guess of the encoding shows here and not only in
        // the saved file.
        EXPECT_EQ(store.ReadString("A", "n", ""), QString::fromUtf8("ü€"));
        store.WriteString("A", "k", QString(c.value));
        store.UpdateFile();
        // Comparing bytes also checks the byte order mark: kept where the file had one, not added
        // where it had none.
        EXPECT_EQ(ReadBytes(path), c.after);
    }
}

TEST_F(IniFileTest, NewFilesAreUtf8WithoutBom)
{
    const QString path = PathOf("new.ini");
    SettingsStore store = SettingsStore::CreateIniFile(path);
    store.WriteString("Ä", "k", QString::fromUtf8("€"));
    store.UpdateFile();
    // The section name and the value both hold characters beyond ASCII, so both must pass through
    // the UTF-8 encoder, and the file starts directly with "[".
    EXPECT_EQ(ReadBytes(path), QString::fromUtf8("[Ä]\r\nk=€\r\n\r\n").toUtf8());
}

TEST_F(IniFileTest, BadContentGivesDefaultsAndNoCrash)
{
    // The fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 random(14);
    QByteArray garbage(64 * 1024, '\0');
    for (char& c : garbage)
        c = char(random());
    const QByteArray longLine = "[A]\r\nk=" + QByteArray(1024 * 1024, 'x') + "\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        { "random bytes", garbage },
        { "NUL bytes only", QByteArray(4096, '\0') },
        { "a 1 MiB line", longLine },
        { "a section header 1 MiB long", "[" + QByteArray(1024 * 1024, 'y') + "]\r\nk=1" },
        { "CR only", "[A]\rk=\r\r\r" },
        { "brackets alone", "[\r\n]\r\n[[]]\r\n=\r\n" },
        { "absurd values", "[A]\r\nI=999999999999999999999999\r\nF=1e99999\r\nB=yes" },
    };
    int n = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // The number in the name is the row's place in the table, counted from 0. The check after
        // the loop opens bad2.ini by that number, so a row put in before the long line would
        // change which file it reads.
        const QString path = WriteFile(QStringLiteral("bad%1.ini").arg(n++), f.bytes);
        SettingsStore store = SettingsStore::CreateIniFile(path);
        EXPECT_EQ(store.ReadInteger("A", "I", 3), 3);
        EXPECT_EQ(store.ReadFloat("A", "F", 0), 0.0);
        EXPECT_EQ(store.ReadBool("A", "B", true), true);
        EXPECT_EQ(store.ReadString("Absent", "k", "d"), "d");
        // Bad content must not block saving either: the new value has to be found by a second
        // store that reads the written file.
        store.WriteString("A", "new", "1");
        store.UpdateFile();
        SettingsStore again = SettingsStore::CreateIniFile(path);
        EXPECT_EQ(again.ReadString("A", "new", ""), "1");
    }
    // bad2.ini is the row with the 1 MiB line. It has been loaded and saved once by now, and the
    // value must still have its full length.
    SettingsStore store = SettingsStore::CreateIniFile(PathOf("bad2.ini"));
    EXPECT_EQ(store.ReadString("A", "k", "").size(), 1024 * 1024);
}

TEST_F(IniFileTest, FilesOver16MiBAreRefusedUnread)
{
    const QString path = PathOf("huge.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit. Resizing sets the length without the test having to write 16 MiB.
    ASSERT_TRUE(f.resize(16 * 1024 * 1024 + 1));
    f.close();
    const QString error = ErrorOf([&] { SettingsStore::CreateIniFile(path); });
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains("16 MiB")) << error.toStdString();
}

TEST_F(IniFileTest, WhatIsNoFileIsRefusedWithWhatItIs)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    // A pipe without a writer would block the opening for good.
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf("pipe.ini")).constData(), 0600), 0);
    // Each kind needs its own refusal before any reading: a folder has no text, a pipe may wait
    // for a writer, and /dev/zero never comes to an end.
    const struct {
        QString path;
        const char* reason;
    } rows[] = {
        { PathOf("folder.ini"), "ist ein Ordner, keine Datei" },
        { PathOf("pipe.ini"), "ist keine gewöhnliche Datei (sondern ein Gerät oder eine Pipe)" },
        { QStringLiteral("/dev/zero"), "ist keine gewöhnliche Datei" },
    };
    for (const auto& r : rows) {
        const QString error = ErrorOf([&] { SettingsStore::CreateIniFile(r.path); });
        // Only the start is compared, so more text may follow the reason; the row for /dev/zero
        // leaves out the words in brackets. The reason is a UTF-8 literal and has to be decoded
        // for its umlaut.
        EXPECT_TRUE(error.startsWith(r.path + " " + QString::fromUtf8(r.reason)))
            << error.toStdString();
    }
}

TEST_F(IniFileTest, AFailedSaveNamesTheFileAndTheReason)
{
    // An ordinary file stands where the path needs a folder. The save then fails for any user,
    // which missing write permission would not do for root.
    WriteFile("file", "not a folder");
    const QString path = PathOf("file/settings.ini");
    // Opening lies outside ErrorOf and must succeed: a path that cannot be reached counts as a
    // file not there yet, and the error comes with the save.
    SettingsStore store = SettingsStore::CreateIniFile(path);
    store.WriteString("A", "k", "1");
    const QString error = ErrorOf([&] { store.UpdateFile(); });
    EXPECT_TRUE(error.startsWith("Datei " + path + " kann nicht erstellt werden: "))
        << error.toStdString();
    // The system's reason in German, not the C library's "Not a directory".
    EXPECT_TRUE(error.endsWith("ein Teil des Pfades ist kein Ordner")) << error.toStdString();
}

TEST_F(IniFileTest, SavingThroughASymbolicLinkKeepsTheLink)
{
    const QString target = WriteFile("target.ini", "[A]\r\nk=1\r\n");
    const QString link = PathOf("link.ini");
    ASSERT_TRUE(QFile::link(target, link));
    SettingsStore store = SettingsStore::CreateIniFile(link);
    store.WriteString("A", "k", "2");
    store.UpdateFile();
    // A save that renames a new file onto the given path would replace the link with an ordinary
    // file and leave the target old. So both are checked: the link is still a link, and the target
    // has the new text.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(target), "[A]\r\nk=2\r\n\r\n");
}

// A full disk, made real with a file size limit in a second process: QSaveFile's commit alone
// would put the truncated file in place of the old one.
TEST_F(IniFileTest, AFullDiskLeavesTheOldFileWhole)
{
    const QByteArray old = "[Old]\r\nk=1\r\n\r\n";
    const QString path = WriteFile("full.ini", old);
    // The limit is half the number of characters, for example 500 bytes for 1000, so the text
    // cannot fit. The sizes differ widely because a small text may stay in a write buffer and fail
    // only when that is flushed.
    for (int chars : { 1000, 40000, 200000 }) {
        SCOPED_TRACE(chars);
        // The limit holds for a whole process and the helper lowers the hard limit too, which an
        // ordinary process cannot raise again. Set here, it would hit the tests that follow.
        QProcess helper;
        helper.start(
            SETTINGS_HELPER, { "ini", path, QString::number(chars / 2), QString::number(chars) });
        ASSERT_TRUE(helper.waitForFinished(30000));
        // 3 means that the helper caught a SettingsError; 0 would mean that the save was reported
        // as done although the text did not fit.
        EXPECT_EQ(helper.exitCode(), 3);
        const QString error = QString::fromUtf8(helper.readAllStandardError());
        EXPECT_TRUE(error.startsWith("Datei " + path + " kann nicht erstellt werden: "))
            << error.toStdString();
        EXPECT_EQ(ReadBytes(path), old);
        // No half-written temporary file may stay beside the old one, and the next size starts
        // from the same folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "full.ini" });
    }
}
