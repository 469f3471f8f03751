#pragma once
// An INI text file held in memory for a settings store: read whole when the store is created,
// written whole (and atomically) by UpdateFile.
//
// Reading: CR, LF or CR LF end a line; each line is trimmed of blanks and control characters
// (every character up to U+0020); empty lines and lines starting with ';' are dropped, and so
// is everything before the first section header. "[name]" opens a section (the name trimmed;
// "[]" is the empty section); in a section a line with '=' is split at its first '=' into a
// trimmed key and value; a line without '=' stays in its section and matches no key. Of a
// section or key present twice, the last one is read and written, the others stay untouched.
//
// Writing: a key replaces its line in place, spelled as the writer spells it; a new key goes
// to the end of its section, a new section to the end of the file. Every section is written
// as "[name]", its lines and one empty line, each line ending in CR LF, in the encoding the
// file was read in: UTF-8 (with its BOM if it had one), Windows-1252 for a file that is not
// valid UTF-8, UTF-16 after its BOM; a new file is UTF-8 without a BOM.
#include "core/settings/settingsbacking.h"

#include <QByteArray>

#include <vector>

class IniFile : public SettingsBacking
{
public:
    // Files above this size are refused unread (bytes).
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

    // Reads Path now when it exists; throws SettingsError when it is too large or unreadable.
    explicit IniFile(const QString& path);

    std::optional<StoredValue> Read(const QString& section, const QString& ident) override;
    void WriteText(const QString& section, const QString& ident, const QString& value) override;
    void WriteInteger(const QString& section, const QString& ident, int value) override;
    bool SectionExists(const QString& section) override;
    void UpdateFile() override;
    QString InvalidTypeMessage(const QString& ident) const override;

private:
    enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Windows1252, Latin1 };

    struct Line {
        bool HasKey = false;
        QString Key; // the whole trimmed line when HasKey is false
        QString Value;
    };
    struct Section {
        QString Name;
        std::vector<Line> Lines;
    };

    void Load();
    void Parse(const QString& text);
    QString Decode(const QByteArray& bytes);
    QByteArray Encode(const QString& text);
    QString Serialise() const;
    Section* FindSection(const QString& name);
    static Line* FindKey(Section& section, const QString& ident);

    QString m_path;
    std::vector<Section> m_sections;
    Encoding m_encoding = Encoding::Utf8;
};
