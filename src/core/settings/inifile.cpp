#include "core/settings/inifile.h"

#include "core/base/systemerror.h"
#include "core/settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* const Cp1252 = "windows-1252";

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

// The text between Begin and End without leading and trailing blanks and control characters.
QStringView Trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// A line break inside a name or value would end the line in the file and turn the rest into a
// line of its own (possibly a section header), so it is written as a blank.
QString OneLine(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString s = text;
    s.replace(u'\r', u' ').replace(u'\n', u' ');
    return s;
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

IniFile::IniFile(const QString& path)
    : m_path(path)
{
    Load();
}

void IniFile::Load()
{
    const QByteArray name = QFile::encodeName(m_path);
    struct stat st {
    };
    if (::stat(name.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return; // a new file: the store starts empty (a save says what stands in the way)
        throw SettingsError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2.")
                                .arg(Native(m_path), SystemErrorText(errno)));
    }
    // A folder cannot be read, and a pipe or a device named like a settings file would block
    // the reading or never end.
    if (S_ISDIR(st.st_mode))
        throw SettingsError(QStringLiteral("%1 ist ein Ordner, keine Datei, und kann nicht "
                                           "gelesen werden.")
                                .arg(Native(m_path)));
    if (!S_ISREG(st.st_mode))
        throw SettingsError(QStringLiteral("%1 ist keine gewöhnliche Datei (sondern ein Gerät "
                                           "oder eine Pipe) und wird nicht gelesen.")
                                .arg(Native(m_path)));
    if (st.st_size > MaxFileBytes)
        throw SettingsError(
            QStringLiteral("Die Datei %1 ist größer als 16 MiB und wird nicht gelesen.")
                .arg(Native(m_path)));
    QFile file;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        const int error = fd < 0 ? errno : EIO;
        if (fd >= 0)
            ::close(fd);
        throw SettingsError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2.")
                                .arg(Native(m_path), SystemErrorText(error)));
    }
    // Read one byte beyond the limit, so a device that reports no size cannot feed us forever.
    errno = 0;
    QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw SettingsError(QStringLiteral("Die Datei %1 kann nicht gelesen werden: %2.")
                                .arg(Native(m_path), SystemErrorText(errno ? errno : EIO)));
    if (bytes.size() > MaxFileBytes)
        throw SettingsError(
            QStringLiteral("Die Datei %1 ist größer als 16 MiB und wird nicht gelesen.")
                .arg(Native(m_path)));
    Parse(Decode(bytes));
}

QString IniFile::Decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8Bom;
        return QString::fromUtf8(bytes.sliced(3));
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        m_encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        QStringDecoder utf16(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
            QStringConverter::Flag::Stateless);
        return utf16(bytes.sliced(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        m_encoding = Encoding::Utf8;
        return text;
    }
    // Not UTF-8: a file from a system that writes its ANSI code page.
    QStringDecoder ansi(Cp1252);
    if (ansi.isValid()) {
        m_encoding = Encoding::Windows1252;
        return ansi(bytes);
    }
    m_encoding = Encoding::Latin1; // Qt without a Windows-1252 codec
    return QString::fromLatin1(bytes);
}

QByteArray IniFile::Encode(const QString& text)
{
    switch (m_encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8Bom:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        QStringEncoder utf16(
            m_encoding == Encoding::Utf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
            QStringConverter::Flag::WriteBom);
        return utf16(text);
    }
    case Encoding::Windows1252:
    case Encoding::Latin1: {
        QStringEncoder ansi = m_encoding == Encoding::Windows1252
            ? QStringEncoder(Cp1252)
            : QStringEncoder(QStringConverter::Latin1);
        QByteArray bytes = ansi(text);
        if (!ansi.hasError())
            return bytes;
        // A character the code page cannot hold would be lost; the whole file goes to UTF-8,
        // which the reader recognises, instead.
        m_encoding = Encoding::Utf8;
        return text.toUtf8();
    }
    }
    return text.toUtf8();
}

void IniFile::Parse(const QString& text)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = Trimmed(QStringView(text).sliced(start, end - start));
        start = end + 1;
        if (end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n')
            ++start;
        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
            m_sections.push_back({ Trimmed(line.sliced(1, line.size() - 2)).toString(), {} });
            continue;
        }
        if (m_sections.empty())
            continue; // before the first section header
        const qsizetype eq = line.indexOf(u'=');
        Line l;
        if (eq < 0) {
            l.Key = line.toString();
        } else {
            l.HasKey = true;
            l.Key = Trimmed(line.first(eq)).toString();
            l.Value = Trimmed(line.sliced(eq + 1)).toString();
        }
        m_sections.back().Lines.push_back(std::move(l));
    }
}

QString IniFile::Serialise() const
{
    QString out;
    for (const Section& s : m_sections) {
        out += u'[' + s.Name + QStringLiteral("]\r\n");
        for (const Line& l : s.Lines) {
            out += l.Key;
            if (l.HasKey)
                out += u'=' + l.Value;
            out += u"\r\n";
        }
        out += u"\r\n";
    }
    return out;
}

IniFile::Section* IniFile::FindSection(const QString& name)
{
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it)
        if (it->Name.compare(name, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

IniFile::Line* IniFile::FindKey(Section& section, const QString& ident)
{
    for (auto it = section.Lines.rbegin(); it != section.Lines.rend(); ++it)
        if (it->HasKey && it->Key.compare(ident, Qt::CaseInsensitive) == 0)
            return &*it;
    return nullptr;
}

std::optional<StoredValue> IniFile::Read(const QString& section, const QString& ident)
{
    Section* s = FindSection(section);
    Line* l = s ? FindKey(*s, ident) : nullptr;
    if (!l)
        return std::nullopt;
    return StoredValue { StoredValue::Kind::Text, l->Value, 0 };
}

void IniFile::WriteText(const QString& section, const QString& ident, const QString& value)
{
    const QString name = OneLine(section);
    Section* s = FindSection(name);
    if (!s) {
        m_sections.push_back({ name, {} });
        s = &m_sections.back();
    }
    Line* l = FindKey(*s, OneLine(ident));
    if (!l) {
        s->Lines.push_back({});
        l = &s->Lines.back();
        l->HasKey = true;
    }
    l->Key = OneLine(ident);
    l->Value = OneLine(value);
}

void IniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteText(section, ident, QString::number(value));
}

bool IniFile::SectionExists(const QString& section)
{
    return FindSection(section) != nullptr;
}

void IniFile::UpdateFile()
{
    const QByteArray bytes = Encode(Serialise());
    auto fail = [&](const QString& reason) {
        return SettingsError(
            QStringLiteral("Datei %1 kann nicht erstellt werden: %2").arg(Native(m_path), reason));
    };
    // The system's reason of the call that just failed, in German.
    auto systemReason = [] {
        return errno != 0 ? SystemErrorText(errno)
                          : QStringLiteral("nicht alle Daten wurden geschrieben");
    };
    // A temporary file beside the target, renamed over it only when every byte is written: a
    // crash, a kill or a full disk leaves the old file whole. QSaveFile's commit() alone does
    // not notice a last buffer that could not be written, so the counts and the flush are
    // checked here. Unbuffered, a short write is followed by one that fails with the reason.
    QSaveFile file(m_path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw fail(systemReason());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done != bytes.size() || !file.flush()) {
        const QString reason = file.error() == QFileDevice::NoError
            ? QStringLiteral("nicht alle Daten wurden geschrieben")
            : systemReason();
        file.cancelWriting();
        throw fail(reason);
    }
    errno = 0;
    if (!file.commit())
        throw fail(systemReason());
}

QString IniFile::InvalidTypeMessage(const QString& ident) const
{
    return QStringLiteral("Ungültiger Datentyp für '%1' (Datei %2)").arg(ident, Native(m_path));
}
