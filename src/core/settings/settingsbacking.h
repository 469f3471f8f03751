#pragma once
// What a settings store needs from the place its values live: an INI file in memory or the
// per-user database. Used by SettingsStore only; the typed conversions live there.
#include <QString>

#include <cstdint>
#include <optional>

// A stored value as the backing holds it: text, a 32-bit integer (the database only) or a
// type the store cannot read (a database value of another type).
struct StoredValue {
    enum class Kind { Text, Integer, Other };
    Kind Type = Kind::Text;
    QString Text;
    std::int32_t Number = 0;
};

class SettingsBacking
{
public:
    virtual ~SettingsBacking() = default;

    virtual std::optional<StoredValue> Read(const QString& section, const QString& ident) = 0;
    virtual void WriteText(const QString& section, const QString& ident, const QString& value) = 0;
    virtual void WriteInteger(const QString& section, const QString& ident, int value) = 0;
    virtual bool SectionExists(const QString& section) = 0;
    virtual void UpdateFile() = 0;
    // The error text for a value of the wrong type, naming the file.
    virtual QString InvalidTypeMessage(const QString& ident) const = 0;
};
