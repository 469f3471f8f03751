// The per-user settings database: value types, names, transactions, and the faults a user can
// meet (a kill mid-save, a second Kelvora saving at once, a full disk, a damaged or locked
// database). Every test points XDG_CONFIG_HOME at its own temporary folder. The tests run as
// root on the build machines, where permission bits stop nothing, so faults are made real by
// other means: a file size limit in a second process, a folder that is a file, random bytes.
#include "core/settings/settingsstore.h"
#include "settingsstate.h"
#include "support/qstringprinter.h"
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>

namespace
{

// Drives the settings database from three sides: through SettingsStore in this process, through
// plain SQLite queries that look at the file itself, and through a helper process that can be
// killed, limited or set to save at the same time. Most checks save a numbered state, disturb the
// next save and then read the number back through a new store. The configuration folder must be
// set before a store is opened, because the path of the database follows from it.
class SettingsDatabaseTest : public TempDirTest
{
protected:
    void SetUp() override
    {
        // Whether the variable was set is kept apart from its value, since qgetenv gives an empty
        // array both for an unset variable and for an empty one.
        FHadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        FConfigHome = qgetenv("XDG_CONFIG_HOME");
        SetConfigHome(dir.path());
    }

    void TearDown() override
    {
        // A variable that was not set is removed again, not left behind as an empty one, so that
        // later tests in the same process find the environment as it was.
        if (FHadConfigHome)
            qputenv("XDG_CONFIG_HOME", FConfigHome);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    static void SetConfigHome(const QString& folder)
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }

    // Built from the temporary folder and not asked of SettingsStore, so it can serve as the
    // expected value. It does not follow SetConfigHome: tests that point elsewhere spell out their
    // own path.
    QString DbPath() const { return PathOf("Kelvora/settings.sqlite"); }

    // The first row of Sql on the database, each column as text; Params bound as ?1, ?2, ...
    QStringList Row(const char* sql, const QStringList& params = {}) const
    {
        sqlite3* db = nullptr;
        QStringList row;
        // Opened without SQLITE_OPEN_CREATE, so a missing database is a failed expectation and not
        // a new empty file.
        EXPECT_EQ(sqlite3_open_v2(
                      QFile::encodeName(DbPath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // SQLite numbers its parameters from 1, so params[0] becomes ?1. SQLITE_TRANSIENT makes
        // SQLite copy the bytes, which is needed because the array from toUtf8 is gone after the
        // call.
        for (int i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, i + 1, params[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
        // A statement that failed to prepare is null and is not stepped. No row gives an empty
        // list, which differs from every expected list in these tests.
        if (st && sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        // The statement goes first, since sqlite3_close refuses to close a connection that still
        // has one.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return row;
    }

    // Type number, SQL type and value of a stored value.
    QStringList Stored(const QString& section, const QString& name) const
    {
        // typeof gives the storage class SQLite really used, independent of the type number in the
        // entry. A section becomes part of the key path: "Form4" is looked up as
        // Software\KVR\Form4, and the empty section as Software\KVR itself.
        return Row("SELECT e.type, typeof(e.value), e.value FROM entries e"
                   " JOIN keys k ON k.id = e.key_id WHERE k.path = ?1 AND e.name = ?2",
            { section.isEmpty() ? "Software\\KVR" : "Software\\KVR\\" + section, name });
    }

    void ExpectIntact() const
    {
        // integrity_check answers with the single row "ok" when it finds nothing wrong.
        EXPECT_EQ(Row("PRAGMA integrity_check"), QStringList { "ok" });
        // "delete" is the rollback journal, whose file is removed at the commit. A write-ahead log
        // would be recorded in the database and show here on a new connection too.
        EXPECT_EQ(Row("PRAGMA journal_mode"), QStringList { "delete" });
    }

    static void SaveState(int state)
    {
        // The store lives only for this call, so it holds no lock on the database once the state
        // is saved.
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        WriteState(store, state);
        store.UpdateFile();
    }

    static std::optional<int> StoredState()
    {
        // A new store has no pending writes of its own, so it sees just what was committed.
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        return ReadState(store);
    }

    // The text of the SettingsError Action throws; empty when it throws none.
    static QString ErrorOf(const std::function<void()>& action)
    {
        // Only SettingsError is turned into text; an exception of another type passes on and fails
        // the test.
        try {
            action();
        } catch (const SettingsError& e) {
            return e.Message();
        }
        return {};
    }

private:
    bool FHadConfigHome = false;
    QByteArray FConfigHome;
};

} // namespace

TEST_F(SettingsDatabaseTest, LivesUnderTheConfigHome)
{
    EXPECT_EQ(SettingsStore::DatabasePath(), DbPath());
}

TEST_F(SettingsDatabaseTest, ReadingCreatesNothing)
{
    {
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        EXPECT_EQ(store.ReadString("Form4", "x", "d"), "d");
        EXPECT_EQ(store.ReadInteger("", "x", 3), 3);
        EXPECT_FALSE(store.SectionExists(""));
        // An UpdateFile with nothing written must not create the folder or the database either.
        store.UpdateFile();
    }
    EXPECT_FALSE(QFileInfo::exists(PathOf("Kelvora")));
}

TEST_F(SettingsDatabaseTest, FirstWriteMakesPrivateFoldersAndARollbackJournalDatabase)
{
    // Neither "config" nor "home" exists yet, so the first write has to make three levels of
    // folders.
    SetConfigHome(PathOf("config/home"));
    SettingsStore store = SettingsStore::CreateRegistry(TestKey);
    store.WriteInteger("", "Top", 1);
    store.UpdateFile();
    for (const char* folder : { "config", "config/home", "config/home/Kelvora" }) {
        struct stat st;
        ASSERT_EQ(stat(QFile::encodeName(PathOf(folder)).constData(), &st), 0) << folder;
        // The mask drops the file type bits from st_mode; 0700 leaves access to the owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_TRUE(QFileInfo::exists(PathOf("config/home/Kelvora/settings.sqlite")));
}

TEST_F(SettingsDatabaseTest, ValuesAreTypedAsInTheRegistry)
{
    {
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        store.WriteInteger("Form4", "Count", -5);
        store.WriteString("Form4", "Name", " 1.00");
        store.WriteBool("Form4", "Tick", true);
        store.WriteFloat("Form4", "Gamma", 2.5);
        store.WriteString("Form4", "Was text", "3");
        store.WriteInteger("Form4", "Was text", 7); // stays text
        store.WriteString("Form4", "Empty", "");
        store.UpdateFile();
    }
    ExpectIntact();
    // Only the value first written as an integer has type 4. Strings, booleans and floats are all
    // text of type 1, and "Was text" shows that a later integer write keeps the type the entry
    // already has.
    EXPECT_EQ(Stored("Form4", "Count"), (QStringList { "4", "integer", "-5" }));
    EXPECT_EQ(Stored("Form4", "Name"), (QStringList { "1", "text", " 1.00" }));
    EXPECT_EQ(Stored("Form4", "Tick"), (QStringList { "1", "text", "1" }));
    EXPECT_EQ(Stored("Form4", "Gamma"), (QStringList { "1", "text", "2.5" }));
    EXPECT_EQ(Stored("Form4", "Was text"), (QStringList { "1", "text", "7" }));
    EXPECT_EQ(Stored("Form4", "Empty"), (QStringList { "1", "text", "" }));

    SettingsStore store = SettingsStore::CreateRegistry(TestKey);
    EXPECT_EQ(store.ReadInteger("Form4", "Count", 0), -5);
    // The integer -5 reads as true, being other than zero.
    EXPECT_EQ(store.ReadBool("Form4", "Count", false), true);
    EXPECT_EQ(store.ReadString("Form4", "Name", ""), " 1.00"); // the blank kept
    EXPECT_EQ(store.ReadInteger("Form4", "Was text", 0), 7);
    EXPECT_EQ(store.ReadFloat("Form4", "Gamma", 0), 2.5);
    EXPECT_EQ(store.ReadString("Form4", "Empty", "d"), "");
    // Reading is strict in one direction: text that holds a number can be read as an integer, but
    // an entry stored as an integer raises this error when read as a string or a float.
    const QString expected = "Ungültiger Datentyp für 'Count' (Datenbank " + DbPath() + ")";
    EXPECT_EQ(ErrorOf([&] { store.ReadString("Form4", "Count", ""); }), expected);
    EXPECT_EQ(ErrorOf([&] { store.ReadFloat("Form4", "Count", 0); }), expected);
}

TEST_F(SettingsDatabaseTest, SectionsAreSubkeysAndNamesIgnoreCase)
{
    {
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        store.WriteString("Form4", "EDBreite", "10");
        store.WriteString("Form4.Panel1", "EDBreite", "20");
        store.WriteString("", "Top", "30");
        store.WriteString("FORM4", "edbreite", "11"); // the same value
        store.UpdateFile();
    }
    // A dot in a section name makes no further level: Form4.Panel1 is a key beside Form4, not
    // below it.
    EXPECT_EQ(Row("SELECT group_concat(path, '|') FROM (SELECT path FROM keys ORDER BY path)"),
        QStringList { "Software\\KVR|Software\\KVR\\Form4|Software\\KVR\\Form4.Panel1" });
    // Four writes leave three entries, because "FORM4" with "edbreite" replaced the value 10 by
    // 11.
    EXPECT_EQ(Row("SELECT count(*) FROM entries"), QStringList { "3" });
    // The key itself is also found in other case and with a backslash at its end.
    SettingsStore store = SettingsStore::CreateRegistry("Software\\kvr\\");
    EXPECT_EQ(store.ReadString("form4", "EDBREITE", ""), "11");
    EXPECT_EQ(store.ReadString("Form4.panel1", "EDBreite", ""), "20");
    EXPECT_EQ(store.ReadString("", "top", ""), "30");
    EXPECT_TRUE(store.SectionExists(""));
    EXPECT_TRUE(store.SectionExists("FORM4.PANEL1"));
    // The beginning of an existing section's name is not a section.
    EXPECT_FALSE(store.SectionExists("Form4.Panel"));
    // Names are data, never SQL.
    store.WriteString("x'; DROP TABLE keys; --", "'", "1");
    EXPECT_EQ(store.ReadString("x'; DROP TABLE keys; --", "'", ""), "1");
}

TEST_F(SettingsDatabaseTest, OnlyUpdateFileCommits)
{
    SaveState(1);
    {
        // This store ends without UpdateFile, so its state 2 is dropped and state 1 remains.
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        WriteState(store, 2);
        EXPECT_EQ(ReadState(store), 2); // the store sees its own writes
    }
    EXPECT_EQ(StoredState(), 1);
    SettingsStore store = SettingsStore::CreateRegistry(TestKey);
    WriteState(store, 3);
    store.UpdateFile();
    EXPECT_EQ(StoredState(), 3);
    WriteState(store, 4); // a second transaction of the same store
    store.UpdateFile();
    EXPECT_EQ(StoredState(), 4);
    ExpectIntact();
}

TEST_F(SettingsDatabaseTest, AConfigFolderThatIsAFile)
{
    // The configuration home is a plain file, so no Kelvora folder can be made below it.
    SetConfigHome(WriteFile("file", "not a folder"));
    SettingsStore store = SettingsStore::CreateRegistry(TestKey);
    // Reading treats the unreachable database as an absent one and gives the default; only the
    // write raises an error.
    EXPECT_EQ(store.ReadInteger("Form4", "x", 9), 9);
    const QString error = ErrorOf([&] { store.WriteInteger("Form4", "x", 1); });
    const QString db = PathOf("file/Kelvora/settings.sqlite");
    // Only the start of the message is compared, up to the word before the folder.
    EXPECT_TRUE(error.startsWith(
        "Erzeugung von Schlüssel Software\\KVR\\Form4 misslungen (Datenbank " + db + ": Ordner "))
        << error.toStdString();
}

TEST_F(SettingsDatabaseTest, DamagedDatabasesRaiseErrorsNamingTheFile)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(14);
    auto randomBytes = [&](int n) {
        QByteArray bytes(n, '\0');
        for (char& c : bytes)
            c = char(random());
        return bytes;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("Kelvora"));
    WriteFile("Kelvora/settings.sqlite", randomBytes(8192));
    // The error already comes from opening the store, before a value is read.
    EXPECT_EQ(ErrorOf([] { SettingsStore::CreateRegistry(TestKey); }),
        "Die Einstellungen können nicht gelesen werden (Datenbank " + DbPath()
            + ": die Datei ist keine Datenbank)");

    // A good header followed by damaged pages.
    QFile::remove(DbPath());
    SaveState(1);
    QFile f(DbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The first 4096 bytes stay as they are, with the file header in them, so the file still looks
    // like a database. The random bytes fill the rest up to the old end and leave the size
    // unchanged.
    ASSERT_TRUE(f.seek(4096));
    f.write(randomBytes(int(f.size()) - 4096));
    f.close();
    // Where the damage is noticed depends on the pages met, so opening, reading, writing and
    // committing all run in one action, and only the naming of the database is checked.
    const QString error = ErrorOf([] {
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        ReadState(store);
        WriteState(store, 2);
        store.UpdateFile();
    });
    EXPECT_TRUE(error.contains("(Datenbank " + DbPath() + ": ")) << error.toStdString();
}

TEST_F(SettingsDatabaseTest, ALaterSchemaVersionIsRefused)
{
    SaveState(1);
    Row("PRAGMA user_version = 2");
    const QString error = ErrorOf([] { SettingsStore::CreateRegistry(TestKey); });
    EXPECT_TRUE(error.contains("unbekannte Version 2")) << error.toStdString();
}

TEST_F(SettingsDatabaseTest, ASaveWaitsForAnotherOneAndGivesUpAfterTheTimeout)
{
    SaveState(1);
    SettingsStore first = SettingsStore::CreateRegistry(TestKey);
    // The writes stay in an open transaction until first.UpdateFile, and meanwhile no other store
    // can write.
    WriteState(first, 2);
    {
        // The reader ends with this block. With a rollback journal a commit has to wait for
        // readers, so one still open would hold up first.UpdateFile below.
        SettingsStore reader = SettingsStore::CreateRegistry(TestKey);
        EXPECT_EQ(ReadState(reader), 1); // reading goes on while another store saves
    }
    SettingsStore second = SettingsStore::CreateRegistry(TestKey);
    // The error comes from the first write, not from UpdateFile, since the write is what needs the
    // lock.
    const QString error = ErrorOf([&] { second.WriteInteger("Form4", "I0", 3); });
    EXPECT_EQ(error,
        "Erzeugung von Schlüssel Software\\KVR\\Form4 misslungen (Datenbank " + DbPath()
            + ": die Datenbank ist von einem anderen Programm gesperrt)");
    // Once the first store has committed, the second one can write after all: the failed attempt
    // does not spoil it.
    first.UpdateFile();
    WriteState(second, 3);
    second.UpdateFile();
    EXPECT_EQ(StoredState(), 3);
}

TEST_F(SettingsDatabaseTest, AKillBeforeUpdateFileLeavesTheOldValues)
{
    SaveState(1);
    QProcess helper;
    helper.start(SETTINGS_HELPER, { "hold", "2" });
    ASSERT_TRUE(helper.waitForReadyRead(30000));
    // The line shows that the helper has written its values, so the kill falls between the writes
    // and a commit.
    ASSERT_EQ(helper.readLine().trimmed(), "written");
    // On Unix this is SIGKILL, which leaves the helper no chance to commit or tidy up.
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(StoredState(), 1);
    ExpectIntact();
}

// Start-up reading while another Kelvora saves at its exit: the reads of one store see one
// whole state; the save waits for them and then commits.
TEST_F(SettingsDatabaseTest, AStoreReadsOneStateWhileAnotherProgramSaves)
{
    SaveState(1);
    // Held in an optional so that the store can be ended in the middle of the test.
    std::optional<SettingsStore> reader = SettingsStore::CreateRegistry(TestKey);
    // This read comes before the helper starts and fixes the state that the later reads of this
    // store must show.
    EXPECT_EQ(reader->ReadInteger("Form4", "I0", -1), 1);
    QProcess helper;
    helper.start(SETTINGS_HELPER, { "save", "1", "2" });
    QByteArray line;
    while (line != "w 90") {
        // Lines already buffered are taken first, as waitForReadyRead only reports new data. It
        // returns false on a timeout or when the helper has ended, so the loop cannot hang.
        ASSERT_TRUE(helper.canReadLine() || helper.waitForReadyRead(30000));
        line = helper.readLine().trimmed();
    }
    EXPECT_EQ(ReadState(*reader), 1); // the helper is at its commit now
    // Ending the store gives up its hold on the database, and the helper's commit can go through.
    reader.reset();
    ASSERT_TRUE(helper.waitForFinished(30000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    EXPECT_EQ(StoredState(), 2);
}

// The kill lands after a given number of values of the second save: before its first value,
// among its values, and in its commit (after the 90th).
TEST_F(SettingsDatabaseTest, AKillMidSaveLeavesOneWholeState)
{
    SaveState(0);
    // The four runs with 90 repeat the kill around the commit, whose moment differs from run to
    // run.
    for (int killAfter : { 0, 1, 2, 17, 45, 46, 88, 89, 90, 90, 90, 90 }) {
        SCOPED_TRACE(killAfter);
        QProcess helper;
        helper.start(SETTINGS_HELPER, { "save", "0", "100" });
        int committed = 0;
        int written = 0;
        auto readLines = [&] {
            // Only whole lines are taken, so a line cut off by the kill is not mistaken for a
            // smaller number.
            while (helper.canReadLine()) {
                const QList<QByteArray> word = helper.readLine().trimmed().split(' ');
                if (word.value(0) == "c") {
                    committed = word.value(1).toInt();
                    // The count belongs to the save in progress and starts again after each
                    // commit.
                    written = 0;
                } else if (word.value(0) == "w") {
                    written = word.value(1).toInt();
                }
            }
        };
        // Waits for "c 100" and then for enough values of the next save. With killAfter 17 it
        // stops once "w 17" is read, with 0 as soon as "c 100" is; it also stops if a later commit
        // has been reported already.
        while (committed == 0 || (committed == 100 && written < killAfter)) {
            ASSERT_TRUE(helper.canReadLine() || helper.waitForReadyRead(30000));
            readLines();
        }
        helper.kill();
        ASSERT_TRUE(helper.waitForFinished(30000));
        // Lines sent before the kill may still be waiting, and without them committed could be too
        // old for the check below.
        readLines();
        // The last state committed, or the next one when the kill came between its commit and
        // its line.
        const std::optional<int> state = StoredState();
        ASSERT_TRUE(state.has_value());
        // After "c 100" the database may hold 100 or 101, but no mixture and nothing older.
        EXPECT_TRUE(*state == committed || *state == committed + 1)
            << *state << " after " << committed;
        ExpectIntact();
    }
}

TEST_F(SettingsDatabaseTest, TwoProgramsSavingAtOnceEndInOneWholeState)
{
    SaveState(0);
    QProcess a;
    QProcess b;
    a.start(SETTINGS_HELPER, { "save", "20", "1000" });
    b.start(SETTINGS_HELPER, { "save", "20", "2000" });
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    // Both must succeed: each save waits for the other program's and does not give up.
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    const std::optional<int> state = StoredState();
    ASSERT_TRUE(state.has_value());
    // Twenty states counted from 1000 and from 2000 end at 1019 and 2019; whichever program
    // commits last decides.
    EXPECT_TRUE(*state == 1019 || *state == 2019) << *state;
    ExpectIntact();
}

TEST_F(SettingsDatabaseTest, AFullDiskLeavesTheOldValues)
{
    SaveState(1);
    // The present size is handed to the helper as its file size limit, so the database cannot grow
    // and the save fails as it would on a full disk.
    const qint64 size = QFileInfo(DbPath()).size();
    QProcess helper;
    helper.start(SETTINGS_HELPER, { "db", QString::number(size), "200000" });
    ASSERT_TRUE(helper.waitForFinished(30000));
    // The helper must end by itself with this code, which tells a reported error from a crash or a
    // save that went through.
    EXPECT_EQ(helper.exitCode(), 3);
    const QString error = QString::fromUtf8(helper.readAllStandardError());
    EXPECT_TRUE(error.contains("(Datenbank " + DbPath() + ": ")) << error.toStdString();
    EXPECT_EQ(StoredState(), 1);
    ExpectIntact();
}
