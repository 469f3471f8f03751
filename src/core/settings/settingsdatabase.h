#pragma once
// The per-user settings database behind a registry-style store: keys by path ("Software\KVR",
// "Software\KVR\Form4": one subkey per section, named exactly as the section, the empty section
// being the key itself), each holding named values typed as text (REG_SZ) or a 32-bit integer
// (REG_DWORD). Key paths and value names compare without regard to ASCII case.
//
// Reading creates nothing; the reads of a store share one read transaction, so they see one
// whole state, and another program's save waits (up to 2 s) until the store writes, calls
// UpdateFile or is freed. The first write ends the reading, creates the folder (mode 0700),
// the database and its tables, and begins the store's one write transaction (waiting up to
// 2 s for another program that is saving); UpdateFile commits it, and a store freed without
// UpdateFile rolls it back, so a kill, a crash or a full disk leaves the values of the last
// whole save. Rollback journal
// with full synchronisation: it works in read-only and network folders, unlike a write-ahead
// log, and a short-lived store gains nothing from one.
#include "core/settings/settingsbacking.h"

#include <QHash>

#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

class SettingsDatabase : public SettingsBacking
{
public:
    // Value types, numbered as the registry numbers them.
    static constexpr int TextType = 1; // REG_SZ
    static constexpr int IntegerType = 4; // REG_DWORD
    static constexpr int SchemaVersion = 1; // PRAGMA user_version
    static constexpr int BusyTimeoutMs = 2000;

    // Opens File when it exists (throws SettingsError when it cannot be opened or is not a
    // settings database of a known version); Key is the store's key path.
    SettingsDatabase(const QString& file, const QString& key);
    ~SettingsDatabase() override;
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    std::optional<StoredValue> Read(const QString& section, const QString& ident) override;
    void WriteText(const QString& section, const QString& ident, const QString& value) override;
    void WriteInteger(const QString& section, const QString& ident, int value) override;
    bool SectionExists(const QString& section) override;
    void UpdateFile() override;
    QString InvalidTypeMessage(const QString& ident) const override;

private:
    void Open(int flags);
    void Close();
    bool HasSchema();
    void BeginReading();
    void BeginWriting();
    void CreateFolder() const;
    qint64 KeyId(const QString& section, bool create);
    void Store(const QString& section, const QString& ident, bool integer, const QString& text,
        int number);
    QString KeyPath(const QString& section) const;
    sqlite3_stmt* Prepared(const char* sql);
    void Exec(const char* sql);
    [[noreturn]] void Fail(const QString& what, const QString& reason) const;

    QString m_file;
    QString m_key; // without leading and trailing backslashes
    sqlite3* m_db = nullptr;
    enum class Transaction { None, Reading, Writing };
    Transaction m_transaction = Transaction::None;
    bool m_hasSchema = false; // the tables exist
    QHash<QString, qint64> m_keyIds; // by lower-case key path
    std::unordered_map<const char*, sqlite3_stmt*> m_statements; // by SQL text
};

// True when the file at Path exists but is no settings database SQLite can use: not a database
// at all, damaged (its integrity check fails), or of this program's version with one of its
// tables missing. Such a file is set aside by the start-up
// rather than reported at every start and exit. A locked or unreadable file is not damaged.
bool SettingsDatabaseIsDamaged(const QString& path);
