#include "core/settings/settingsstore.h"

#include "core/settings/inifile.h"
#include "core/settings/settingsdatabase.h"
#include "core/text/texthelpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

SettingsError::SettingsError(const QString& message, bool oneValue)
    : std::runtime_error(message.toStdString())
    , m_oneValue(oneValue)
{
}

namespace
{

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return 99;
}

// Decimal with leading blanks and a sign, or hexadecimal after "$", "x", "X", "0x", "0X". A
// decimal must fit a signed 32-bit integer; a hexadecimal number up to 8 digits is taken as
// the 32 bits it spells, so "$FFFFFFFF" is -1 as it would be in a DWORD.
std::optional<int> TextToInteger(const QString& s)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        negative = s[i++] == u'-';
    int base = 10;
    if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == n)
        return std::nullopt;
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
    std::uint64_t v = 0;
    for (; i < n; ++i) {
        const int d = DigitValue(s[i]);
        if (d >= base)
            return std::nullopt;
        v = v * std::uint64_t(base) + std::uint64_t(d);
        if (v > limit)
            return std::nullopt;
    }
    std::uint32_t bits = std::uint32_t(v);
    if (negative)
        bits = 0u - bits;
    return int(std::int32_t(bits));
}

// Adds one in the last place of a digit string; returns false when it grew a digit (all 9s).
bool IncrementDigits(std::string& digits)
{
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    digits.pop_back();
    return false;
}

} // namespace

QString FloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0"); // -0 too
    // The first 16 significant digits of the exact value, cut, not rounded. 25 correctly
    // rounded digits give them unless digits 17 to 25 are all 9s, where the rounding may have
    // carried into the 16th; then the exact expansion is written out (a double has at most 767
    // significant digits, and to_chars writes them exactly).
    char buf[800];
    auto r
        = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 24);
    if (std::string_view(buf + 17, 9) == "999999999")
        r = std::to_chars(
            buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 770);
    const std::string text(buf, r.ptr);
    const size_t e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    int exponent = std::stoi(text.substr(e + 1));
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up && !IncrementDigits(digits))
        ++exponent;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = value < 0 ? "-" : "";
    const size_t count = digits.size();
    if (exponent >= 15 || exponent < -4) {
        out.append(digits, 0, 1);
        if (count > 1)
            out.append(1, '.').append(digits, 1);
        out.append(1, 'E').append(std::to_string(exponent));
    } else if (exponent < 0) {
        out.append("0.").append(size_t(-exponent - 1), '0').append(digits);
    } else if (count <= size_t(exponent) + 1) {
        out.append(digits).append(size_t(exponent) + 1 - count, '0');
    } else {
        const size_t point = size_t(exponent) + 1;
        out.append(digits, 0, point).append(1, '.').append(digits, point);
    }
    return QString::fromLatin1(out);
}

SettingsStore::SettingsStore(std::unique_ptr<SettingsBacking> backing)
    : m_backing(std::move(backing))
{
}

SettingsStore::SettingsStore(SettingsStore&&) noexcept = default;
SettingsStore& SettingsStore::operator=(SettingsStore&&) noexcept = default;
SettingsStore::~SettingsStore() = default;

SettingsStore SettingsStore::CreateIniFile(const QString& fileName)
{
    QString path = fileName;
    if (path.isEmpty()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        path = program.absolutePath() + u'/' + program.completeBaseName() + QStringLiteral(".ini");
    }
    return SettingsStore(std::make_unique<IniFile>(path));
}

SettingsStore SettingsStore::CreateRegistry(const QString& key)
{
    QString path = key;
    if (path.isEmpty())
        path = QStringLiteral("\\Software\\")
            + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return SettingsStore(std::make_unique<SettingsDatabase>(DatabasePath(), path));
}

QString SettingsStore::DatabasePath()
{
    // GenericConfigLocation, not ConfigLocation: the latter adds the application's name, and
    // the tests and the program must agree whatever that name is.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Kelvora/settings.sqlite");
}

void SettingsStore::UpdateFile()
{
    m_backing->UpdateFile();
}

bool SettingsStore::SectionExists(const QString& section)
{
    return m_backing->SectionExists(section);
}

bool SettingsStore::ValueExists(const QString& section, const QString& ident)
{
    return m_backing->Read(section, ident).has_value();
}

QString SettingsStore::ReadString(
    const QString& section, const QString& ident, const QString& defaultValue)
{
    const std::optional<StoredValue> v = m_backing->Read(section, ident);
    if (!v)
        return defaultValue;
    if (v->Type != StoredValue::Kind::Text)
        throw SettingsError(m_backing->InvalidTypeMessage(ident), true);
    return v->Text;
}

void SettingsStore::WriteString(const QString& section, const QString& ident, const QString& value)
{
    m_backing->WriteText(section, ident, value);
}

int SettingsStore::ReadInteger(const QString& section, const QString& ident, int defaultValue)
{
    const std::optional<StoredValue> v = m_backing->Read(section, ident);
    if (!v)
        return defaultValue;
    switch (v->Type) {
    case StoredValue::Kind::Integer:
        return v->Number;
    case StoredValue::Kind::Text:
        return TextToInteger(v->Text).value_or(defaultValue);
    case StoredValue::Kind::Other:
        break;
    }
    throw SettingsError(m_backing->InvalidTypeMessage(ident), true);
}

void SettingsStore::WriteInteger(const QString& section, const QString& ident, int value)
{
    m_backing->WriteInteger(section, ident, value);
}

bool SettingsStore::ReadBool(const QString& section, const QString& ident, bool defaultValue)
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void SettingsStore::WriteBool(const QString& section, const QString& ident, bool value)
{
    m_backing->WriteText(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

double SettingsStore::ReadFloat(const QString& section, const QString& ident, double defaultValue)
{
    // The default goes through its text, so that a NaN or infinite default reads as 0.0 too.
    const std::optional<StoredValue> v = m_backing->Read(section, ident);
    if (v && v->Type != StoredValue::Kind::Text)
        throw SettingsError(m_backing->InvalidTypeMessage(ident), true);
    const QString text = v ? v->Text : FloatToText(defaultValue);
    if (text.isEmpty() || text == u"NAN")
        return 0.0;
    return StrToFloatOrZero(text);
}

void SettingsStore::WriteFloat(const QString& section, const QString& ident, double value)
{
    m_backing->WriteText(section, ident, FloatToText(value));
}
