#pragma once
// Typed settings (text, integers, booleans, floats) in named sections, kept either in an INI
// text file or in the per-user settings database. A store is short-lived: an operation creates
// it, reads or writes, calls UpdateFile when it wrote something and lets it go. Nothing reaches
// the disk before UpdateFile; a store freed without it leaves the file or database as it was.
// A database store that has read holds a read lock until it writes, calls UpdateFile or is
// freed, and a save by another store (in this or another program) waits for it up to 2 s.
//
// Section and key names compare without regard to letter case. The empty section is the top
// level: the INI section written as "[]", or the database key itself. Every failure throws
// SettingsError with a German text that names the file and the reason.
#include <QString>

#include <memory>
#include <stdexcept>

// A settings file or database that cannot be read or written. what() is the German text for
// the user (UTF-8); Message() the same as a QString.
class SettingsError : public std::runtime_error
{
public:
    explicit SettingsError(const QString& message, bool oneValue = false);
    QString Message() const { return QString::fromUtf8(what()); }
    // True when only one value could not be read (stored with a type the store cannot read):
    // the store itself is sound, and its other values can still be read.
    bool OneValue() const { return m_oneValue; }

private:
    bool m_oneValue = false;
};

class SettingsBacking;

class SettingsStore
{
public:
    // Store over an INI file, read completely now when it exists (a missing file gives an empty
    // store). An empty FileName means the program's path with the extension ".ini". Throws for
    // a file over 16 MiB or one that exists but cannot be read, since saving over it would drop
    // what it holds.
    static SettingsStore CreateIniFile(const QString& fileName);

    // Store over the per-user database (DatabasePath()) under the key path Key ("\Software\KVR";
    // an empty Key means "\Software\" and the program's name). Reading creates nothing; the
    // first write creates the folder (mode 0700), the database and the key, and opens the one
    // transaction that UpdateFile commits. Throws when an existing database cannot be opened.
    static SettingsStore CreateRegistry(const QString& key);

    // $XDG_CONFIG_HOME/Kelvora/settings.sqlite (~/.config when the variable is not set).
    static QString DatabasePath();

    SettingsStore(SettingsStore&&) noexcept;
    SettingsStore& operator=(SettingsStore&&) noexcept;
    // Discards whatever was written since the last UpdateFile.
    ~SettingsStore();

    // INI: writes the whole file now, atomically (a temporary file renamed over the old one).
    // Database: commits the store's transaction.
    void UpdateFile();

    // True when the section exists (in the database: when a value was ever written to it).
    bool SectionExists(const QString& section);
    // True when the section holds a value named Ident, of whatever type.
    bool ValueExists(const QString& section, const QString& ident);

    // The stored text, or Default when the section or key is absent. Text read from an INI
    // file comes back trimmed; text written by this store comes back as written. Throws when
    // the database holds the value as an integer ("Ungültiger Datentyp").
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue);
    // Stores Value unchanged (leading blanks kept). In an INI file a line break would end the
    // line, so CR and LF are written as blanks there.
    void WriteString(const QString& section, const QString& ident, const QString& value);

    // Decimal text with optional leading blanks and sign, or hexadecimal after "$", "x", "X",
    // "0x" or "0X" (up to 8 digits, taken as 32 bits: "$FFFFFFFF" is -1); a database integer
    // as it is. Anything else, or a number beyond 32 bits, gives Default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue);
    // INI: decimal text. Database: a 32-bit integer, unless the value exists as text, which is
    // then rewritten as decimal text.
    void WriteInteger(const QString& section, const QString& ident, int value);

    // The value read as an integer with default 1 or 0; any non-zero integer is true.
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue);
    // "1" or "0", as text in both backings.
    void WriteBool(const QString& section, const QString& ident, bool value);

    // The stored text, or FloatToText(Default) when absent; an empty text or exactly "NAN"
    // gives 0.0, any other text is read by StrToFloatOrZero (so "1,5" and "1.0x" give 0.0).
    double ReadFloat(const QString& section, const QString& ident, double defaultValue);
    // FloatToText(Value), as text in both backings.
    void WriteFloat(const QString& section, const QString& ident, double value);

private:
    explicit SettingsStore(std::unique_ptr<SettingsBacking> backing);

    std::unique_ptr<SettingsBacking> m_backing;
};

// The float text of the settings files: the shortest text that gives Value to 15 significant
// digits, with '.' as the decimal point. The 15 digits come from the exact binary value, a
// first dropped digit of 5 or more rounding away from zero, so an exact tie rounds up where
// printf's "%.15g" would round it to even.
// Fixed notation from 1e-4 up to below 1e15 ("0.0001", "123456789012345"), otherwise a mantissa
// and an exponent ("1E15", "-2.5E-7"). -0 gives "0"; NaN "NAN"; infinities "INF" and "-INF".
QString FloatToText(double value);
