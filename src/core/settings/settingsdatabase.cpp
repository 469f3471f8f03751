#include "core/settings/settingsdatabase.h"

#include "core/settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

namespace
{

// A failed SQLite call, turned into a SettingsError by the operation that knows what it was
// doing.
struct SqlFailure {
    QString Reason;
};

QString ReasonText(sqlite3* db, int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("die Datenbank ist von einem anderen Programm gesperrt");
    case SQLITE_FULL:
        return QStringLiteral("der Datenträger ist voll");
    case SQLITE_READONLY:
        return QStringLiteral("die Datenbank ist schreibgeschützt");
    case SQLITE_CORRUPT:
        return QStringLiteral("die Datenbank ist beschädigt");
    case SQLITE_NOTADB:
        return QStringLiteral("die Datei ist keine Datenbank");
    case SQLITE_CANTOPEN:
        return QStringLiteral("die Datenbank kann nicht geöffnet werden");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Zugriff verweigert");
    case SQLITE_IOERR: {
        // The system's reason (a full disk, a file size limit) says more than SQLite's.
        const QString kind = rc == SQLITE_IOERR_WRITE ? QStringLiteral("Schreibfehler")
            : rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ
            ? QStringLiteral("Lesefehler")
            : QStringLiteral("Ein-/Ausgabefehler");
        const int error = db ? sqlite3_system_errno(db) : 0;
        return error ? kind + QStringLiteral(": ") + qt_error_string(error) : kind;
    }
    default:
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
}

void Check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SqlFailure { ReasonText(db, rc) };
}

void BindText(sqlite3_stmt* st, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Steps a statement once; true when it produced a row.
bool Step(sqlite3* db, sqlite3_stmt* st)
{
    const int rc = sqlite3_step(st);
    Check(db, rc);
    return rc == SQLITE_ROW;
}

const char* const SelectVersion = "PRAGMA user_version";
const char* const SelectValue
    = "SELECT e.type, e.value FROM entries e JOIN keys k ON k.id = e.key_id"
      " WHERE k.path = ?1 AND e.name = ?2";
const char* const SelectKey = "SELECT id FROM keys WHERE path = ?1";
const char* const InsertKey = "INSERT INTO keys(path) VALUES(?1)";
const char* const SelectType = "SELECT type FROM entries WHERE key_id = ?1 AND name = ?2";
const char* const UpsertValue
    = "INSERT INTO entries(key_id, name, type, value) VALUES(?1, ?2, ?3, ?4)"
      " ON CONFLICT(key_id, name) DO UPDATE SET name = excluded.name, type = excluded.type,"
      " value = excluded.value";

// Value names and key paths are ASCII in this program; NOCASE folds ASCII letters only.
const char* const CreateSchema = "CREATE TABLE IF NOT EXISTS keys("
                                 " id INTEGER PRIMARY KEY,"
                                 " path TEXT NOT NULL UNIQUE COLLATE NOCASE);"
                                 "CREATE TABLE IF NOT EXISTS entries("
                                 " key_id INTEGER NOT NULL REFERENCES keys(id),"
                                 " name TEXT NOT NULL COLLATE NOCASE,"
                                 " type INTEGER NOT NULL," // 1 text, 4 32-bit integer
                                 " value NOT NULL,"
                                 " PRIMARY KEY(key_id, name)) WITHOUT ROWID;"
                                 "PRAGMA user_version = 1;";

} // namespace

SettingsDatabase::SettingsDatabase(const QString& file, const QString& key)
    : m_file(file)
{
    m_key = key;
    while (m_key.startsWith(u'\\'))
        m_key.remove(0, 1);
    while (m_key.endsWith(u'\\'))
        m_key.chop(1);
    if (!QFileInfo::exists(m_file))
        return;
    try {
        Open(SQLITE_OPEN_READWRITE);
        m_hasSchema = HasSchema(); // a file that is no database, or of a later version, fails here
    } catch (const SqlFailure& f) {
        Close();
        Fail(QStringLiteral("Die Einstellungen können nicht gelesen werden"), f.Reason);
    }
}

SettingsDatabase::~SettingsDatabase()
{
    Close();
}

// Opens the connection with the settings every connection needs; throws SqlFailure.
void SettingsDatabase::Open(int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(m_file).constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        throw SqlFailure { ReasonText(m_db, rc) };
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    Exec("PRAGMA journal_mode = DELETE");
    Exec("PRAGMA synchronous = FULL");
}

void SettingsDatabase::Close()
{
    if (m_transaction != Transaction::None)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_transaction = Transaction::None;
    for (auto& [sql, st] : m_statements)
        sqlite3_finalize(st);
    m_statements.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

// True when the tables exist; throws SqlFailure for a schema this program does not know.
bool SettingsDatabase::HasSchema()
{
    sqlite3_stmt* st = Prepared(SelectVersion);
    const auto reset = qScopeGuard([st] { sqlite3_reset(st); });
    Step(m_db, st);
    const int version = sqlite3_column_int(st, 0);
    if (version > SchemaVersion)
        throw SqlFailure { QStringLiteral("unbekannte Version %1 der Datenbank").arg(version) };
    return version == SchemaVersion;
}

void SettingsDatabase::CreateFolder() const
{
    // Each missing folder on the way is made private to the user, as the settings may tell
    // which pictures and printers the user works with.
    const QString folder = QFileInfo(m_file).absolutePath();
    const QByteArray path = QFile::encodeName(folder);
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        const QByteArray part = path.left(i);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            throw SqlFailure { QStringLiteral("Ordner %1 kann nicht angelegt werden: %2")
                                   .arg(QFile::decodeName(part), qt_error_string(errno)) };
    }
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw SqlFailure {
            QStringLiteral("%1 ist kein Ordner").arg(QDir::toNativeSeparators(folder))
        };
}

// Reads share one transaction: one lock and one look at the file for all of them (instead of
// one per value), and one consistent state even while another program saves.
void SettingsDatabase::BeginReading()
{
    if (m_transaction != Transaction::None)
        return;
    Exec("BEGIN");
    m_transaction = Transaction::Reading;
    m_hasSchema = HasSchema();
}

void SettingsDatabase::BeginWriting()
{
    if (m_transaction == Transaction::Writing)
        return;
    if (m_transaction == Transaction::Reading) {
        // The read lock goes first: holding it while waiting for another program's save would
        // keep that save from ever committing.
        Exec("COMMIT");
        m_transaction = Transaction::None;
        m_keyIds.clear(); // known under the state just read; the write starts from a fresh look
    }
    if (!m_db) {
        CreateFolder();
        try {
            Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        } catch (const SqlFailure&) {
            Close(); // the next write tries again from the start
            throw;
        }
    }
    // IMMEDIATE takes the write lock now, waiting for another program's save to end, rather
    // than at the first change, where two stores waiting for each other could not go on.
    Exec("BEGIN IMMEDIATE");
    m_transaction = Transaction::Writing;
    if (!HasSchema())
        Check(m_db, sqlite3_exec(m_db, CreateSchema, nullptr, nullptr, nullptr));
    m_hasSchema = true;
    KeyId(QString(), true); // the store's own key exists once it has been written to
}

void SettingsDatabase::Exec(const char* sql)
{
    Check(m_db, sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr));
}

sqlite3_stmt* SettingsDatabase::Prepared(const char* sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    Check(m_db, sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr));
    m_statements.emplace(sql, st);
    return st;
}

QString SettingsDatabase::KeyPath(const QString& section) const
{
    return section.isEmpty() ? m_key : m_key + u'\\' + section;
}

// The id of the section's key; 0 when it does not exist and Create is false.
qint64 SettingsDatabase::KeyId(const QString& section, bool create)
{
    const QString path = KeyPath(section);
    const QString cacheKey = path.toLower();
    if (const auto it = m_keyIds.constFind(cacheKey); it != m_keyIds.constEnd())
        return *it;
    sqlite3_stmt* select = Prepared(SelectKey);
    const auto reset = qScopeGuard([select] { sqlite3_reset(select); });
    BindText(select, 1, path);
    qint64 id = Step(m_db, select) ? sqlite3_column_int64(select, 0) : 0;
    if (id == 0 && create) {
        sqlite3_stmt* insert = Prepared(InsertKey);
        const auto resetInsert = qScopeGuard([insert] { sqlite3_reset(insert); });
        BindText(insert, 1, path);
        Step(m_db, insert);
        id = sqlite3_last_insert_rowid(m_db);
    }
    if (id != 0)
        m_keyIds.insert(cacheKey, id);
    return id;
}

std::optional<StoredValue> SettingsDatabase::Read(const QString& section, const QString& ident)
{
    if (!m_db)
        return std::nullopt;
    try {
        BeginReading();
        if (!m_hasSchema)
            return std::nullopt;
        sqlite3_stmt* st = Prepared(SelectValue);
        const auto reset = qScopeGuard([st] { sqlite3_reset(st); });
        BindText(st, 1, KeyPath(section));
        BindText(st, 2, ident);
        if (!Step(m_db, st))
            return std::nullopt;
        StoredValue v;
        const int type = sqlite3_column_int(st, 0);
        if (type == TextType) {
            v.Type = StoredValue::Kind::Text;
            v.Text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                sqlite3_column_bytes(st, 1));
        } else if (type == IntegerType) {
            v.Type = StoredValue::Kind::Integer;
            v.Number = std::int32_t(sqlite3_column_int64(st, 1));
        } else {
            v.Type = StoredValue::Kind::Other;
        }
        return v;
    } catch (const SqlFailure& f) {
        Fail(QStringLiteral("Fehler beim Lesen der Daten für '%1'").arg(ident), f.Reason);
    }
}

// Stores Text, or Number when Integer is true.
void SettingsDatabase::Store(
    const QString& section, const QString& ident, bool integer, const QString& text, int number)
{
    try {
        BeginWriting();
        KeyId(section, true);
    } catch (const SqlFailure& f) {
        Fail(QStringLiteral("Erzeugung von Schlüssel %1 misslungen").arg(KeyPath(section)),
            f.Reason);
    }
    try {
        const qint64 key = KeyId(section, true);
        int type = integer ? IntegerType : TextType;
        if (integer) {
            // An integer that already exists as text stays text, as the registry keeps it.
            sqlite3_stmt* st = Prepared(SelectType);
            const auto reset = qScopeGuard([st] { sqlite3_reset(st); });
            sqlite3_bind_int64(st, 1, key);
            BindText(st, 2, ident);
            if (Step(m_db, st) && sqlite3_column_int(st, 0) == TextType)
                type = TextType;
        }
        sqlite3_stmt* st = Prepared(UpsertValue);
        const auto reset = qScopeGuard([st] { sqlite3_reset(st); });
        sqlite3_bind_int64(st, 1, key);
        BindText(st, 2, ident);
        sqlite3_bind_int(st, 3, type);
        if (type == IntegerType)
            sqlite3_bind_int(st, 4, number);
        else
            BindText(st, 4, integer ? QString::number(number) : text);
        Step(m_db, st);
    } catch (const SqlFailure& f) {
        Fail(QStringLiteral("Fehler beim Setzen der Daten für '%1'").arg(ident), f.Reason);
    }
}

void SettingsDatabase::WriteText(const QString& section, const QString& ident, const QString& value)
{
    Store(section, ident, false, value, 0);
}

void SettingsDatabase::WriteInteger(const QString& section, const QString& ident, int value)
{
    Store(section, ident, true, QString(), value);
}

bool SettingsDatabase::SectionExists(const QString& section)
{
    if (!m_db)
        return false;
    try {
        BeginReading();
        return m_hasSchema && KeyId(section, false) != 0;
    } catch (const SqlFailure& f) {
        Fail(QStringLiteral("Fehler beim Lesen von Schlüssel %1").arg(KeyPath(section)), f.Reason);
    }
}

void SettingsDatabase::UpdateFile()
{
    if (m_transaction == Transaction::None)
        return;
    const bool writing = m_transaction == Transaction::Writing;
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK || !writing) {
        m_transaction = Transaction::None;
        return;
    }
    const QString reason = ReasonText(m_db, rc);
    // A commit that failed may leave the transaction open (a lock not obtained in time); the
    // changes are dropped either way, so that no later commit writes half of them.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_transaction = Transaction::None;
    m_keyIds.clear();
    Fail(QStringLiteral("Die Einstellungen können nicht gespeichert werden"), reason);
}

QString SettingsDatabase::InvalidTypeMessage(const QString& ident) const
{
    return QStringLiteral("Ungültiger Datentyp für '%1' (Datenbank %2)")
        .arg(ident, QDir::toNativeSeparators(m_file));
}

void SettingsDatabase::Fail(const QString& what, const QString& reason) const
{
    throw SettingsError(QStringLiteral("%1 (Datenbank %2: %3)")
                            .arg(what, QDir::toNativeSeparators(m_file), reason));
}

bool SettingsDatabaseIsDamaged(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, SettingsDatabase::BusyTimeoutMs);
    sqlite3_stmt* check = nullptr;
    bool damaged = false;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        damaged = true;
    else if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
            damaged = true;
        else if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            damaged = !text || std::strcmp(text, "ok") != 0;
        }
    }
    sqlite3_finalize(check);
    // Sound as a file, but a settings database of this program's version without one of its
    // tables: every read and every save would fail, start after start.
    if (!damaged && rc == SQLITE_ROW) {
        const char* const incomplete
            = "SELECT (SELECT user_version FROM pragma_user_version) >= 1"
              " AND (SELECT count(*) FROM sqlite_master WHERE type = 'table'"
              " AND name IN ('keys', 'entries')) < 2";
        sqlite3_stmt* schema = nullptr;
        if (sqlite3_prepare_v2(db, incomplete, -1, &schema, nullptr) == SQLITE_OK
            && sqlite3_step(schema) == SQLITE_ROW)
            damaged = sqlite3_column_int(schema, 0) != 0;
        sqlite3_finalize(schema);
    }
    sqlite3_close(db);
    return damaged;
}
