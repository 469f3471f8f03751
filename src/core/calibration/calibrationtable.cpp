#include "core/calibration/calibrationtable.h"

#include "core/base/systemerror.h"
#include "core/text/textdecoding.h"
#include "core/text/texthelpers.h"
#include "core/text/tokenizer.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{

// What separates the numbers of a data line: blank, tab, LF, VT, FF, CR, BEL, BS, NUL, ',' and
// ';'. A decimal comma therefore splits a number in two.
const QString& DataDelimiters()
{
    static const QString delims = [] {
        const char16_t chars[]
            = { u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\a', u'\b', u'\0', u',', u';' };
        return QString(reinterpret_cast<const QChar*>(chars), std::size(chars));
    }();
    return delims;
}

// The table's name as it appears in messages: ` "t.dat"`, or nothing when parsed from bytes.
QString Quoted(const QString& name)
{
    return name.isEmpty() ? QString()
                          : QStringLiteral(" \"%1\"").arg(QDir::toNativeSeparators(name));
}

// A line as it may appear inside a message: control characters shown as blanks, cut short.
QString Shown(QStringView line)
{
    const qsizetype limit = 40;
    QString shown = line.left(limit).toString();
    for (QChar& c : shown)
        if (c < u' ')
            c = u' ';
    return line.size() > limit ? shown + QStringLiteral("...") : shown;
}

QString NumberText(double value)
{
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, r.ptr - buf);
}

// Walks the lines of a text; CR, LF and CR LF each end a line, and a line end at the very end
// starts no further line. Lines are views into the text, numbered from 1.
class LineReader
{
public:
    explicit LineReader(const QString& text)
        : m_text(text)
    {
    }

    bool Next(QString& line)
    {
        if (m_pos >= m_text.size())
            return false;
        qsizetype end = m_pos;
        while (end < m_text.size() && m_text[end] != u'\n' && m_text[end] != u'\r')
            ++end;
        // Raw data: no copy of the line, the text outlives every use of it.
        line = QString::fromRawData(m_text.constData() + m_pos, end - m_pos);
        m_pos = end;
        if (m_pos < m_text.size()) {
            const QChar ending = m_text[m_pos++];
            if (ending == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n')
                ++m_pos;
        }
        ++m_number;
        return true;
    }

    int Number() const { return m_number; }

    // True when nothing but the characters of Blank and line ends follows the line just read.
    bool RestIsBlank(const QString& blank) const
    {
        for (qsizetype i = m_pos; i < m_text.size(); ++i)
            if (m_text[i] != u'\n' && m_text[i] != u'\r' && !blank.contains(m_text[i]))
                return false;
        return true;
    }

private:
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_number = 0;
};

// A header line cut to its first 80 characters, never between the halves of a surrogate pair.
// A copy of its own: the line is a view into text that is gone once the parse ends (left() of
// a view may still share it).
QString CutHeader(const QString& line)
{
    qsizetype keep = qMin(line.size(), qsizetype(CalibrationTable::kMaxHeaderLength));
    if (keep < line.size() && keep > 0 && line[keep - 1].isHighSurrogate())
        --keep;
    return QString(line.constData(), keep);
}

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };

// Reads a regular file whole. A pipe or a device is refused before it is opened (opening a pipe
// blocks until a writer comes, /dev/zero never ends), and checked again on the open descriptor
// in case the name was swapped in between.
ReadResult ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& bytes, int& error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {
    };
    if (::stat(name.constData(), &st) != 0) {
        error = errno;
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode))
        return ReadResult::NotRegular;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        result = ReadResult::NotRegular;
    else if (st.st_size > maxBytes)
        result = ReadResult::TooLarge;
    // The file may grow while it is read: one byte beyond the limit tells.
    QByteArray buffer(result == ReadResult::Ok ? st.st_size + 1 : 0, Qt::Uninitialized);
    qsizetype filled = 0;
    while (result == ReadResult::Ok) {
        if (filled == buffer.size()) {
            if (buffer.size() > maxBytes) {
                result = ReadResult::TooLarge;
                break;
            }
            buffer.resize(qMin(buffer.size() * 2 + 4096, maxBytes + 1));
        }
        const ssize_t got = ::read(fd, buffer.data() + filled, size_t(buffer.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = errno;
            result = ReadResult::Failed;
        } else if (got == 0) {
            break;
        } else {
            filled += got;
        }
    }
    ::close(fd);
    if (result == ReadResult::Ok && filled > maxBytes)
        result = ReadResult::TooLarge;
    if (result == ReadResult::Ok) {
        buffer.truncate(filled);
        bytes = std::move(buffer);
    }
    return result;
}

// Doubles that differ by more than the largest double (x from -1e308 to 1e308) are subtracted
// without overflow in extended precision; the result is rounded to double only at the end.
double ToDouble(long double value)
{
    if (value > std::numeric_limits<double>::max())
        return std::numeric_limits<double>::infinity();
    if (value < -std::numeric_limits<double>::max())
        return -std::numeric_limits<double>::infinity();
    return double(value);
}

} // namespace

bool CalibrationTable::Load(const QString& fileName)
{
    QByteArray bytes;
    QString usedName;
    if (!ReadFile(fileName, bytes, usedName))
        return false;
    return Parse(bytes, usedName);
}

bool CalibrationTable::ReadFile(const QString& fileName, QByteArray& bytes, QString& usedName)
{
    const QString candidates[] = { fileName, fileName + QStringLiteral(".dat") };
    // The first name that exists but cannot be read gives the reason.
    for (const QString& candidate : candidates) {
        int error = 0;
        const ReadResult result = ReadRegularFile(candidate, kMaxFileBytes, bytes, error);
        if (result == ReadResult::Ok) {
            usedName = candidate;
            return true;
        }
        const QString table = QStringLiteral("Die Kalibriertabelle") + Quoted(candidate);
        switch (result) {
        case ReadResult::Missing:
            continue;
        case ReadResult::NotRegular:
            Fail(NotReadable,
                QStringLiteral("%1 ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder "
                               "eine Pipe) und wird nicht gelesen.")
                    .arg(table));
            return false;
        case ReadResult::TooLarge:
            Fail(NotReadable,
                QStringLiteral("%1 ist größer als %2 MiB und wird nicht gelesen.")
                    .arg(table, QString::number(kMaxFileBytes / (1024 * 1024))));
            return false;
        default:
            Fail(NotReadable,
                error == EACCES || error == EPERM
                    ? QStringLiteral("%1 kann nicht gelesen werden: keine Leseberechtigung.")
                          .arg(table)
                    : QStringLiteral("%1 kann nicht gelesen werden: %2.")
                          .arg(table, SystemErrorText(error)));
            return false;
        }
    }
    Fail(NotReadable,
        QStringLiteral("Die Kalibriertabelle%1 wurde nicht gefunden (auch nicht als%2).")
            .arg(Quoted(fileName), Quoted(candidates[1])));
    return false;
}

bool CalibrationTable::Parse(const QByteArray& bytes, const QString& sourceName)
{
    const QString table = QStringLiteral("Die Kalibriertabelle") + Quoted(sourceName);
    const QString text = DecodeTextFile(bytes);
    LineReader lines(text);
    QString line;

    QStringList headers;
    bool begun = false;
    while (!begun && lines.Next(line)) {
        begun = BeginsWithText(QStringLiteral("BEGIN"), line);
        if (!begun && headers.size() < kMaxHeaders)
            headers.append(CutHeader(line));
    }
    if (!begun)
        return Fail(NotReadable, QStringLiteral("%1 enthält keine Zeile \"BEGIN\".").arg(table));
    const int beginLine = lines.Number();

    std::vector<double> x, y;
    std::vector<bool> penUp;
    std::vector<int> lineOfPoint;
    bool ended = false;
    Tokenizer tokens;
    const QString& delims = DataDelimiters();
    while (int(x.size()) < kMaxPoints && lines.Next(line)) {
        if (BeginsWithText(QStringLiteral("END"), line)) {
            ended = true;
            break;
        }
        tokens.SetText(line);
        const QString xText = tokens.NextToken(delims);
        if (xText.isEmpty())
            continue; // empty, or delimiters only
        const QString yText = tokens.NextToken(delims);
        // A file without "END" ends at its last line: one that is no point is that end line,
        // as such files have always been read (a closing remark, a cut-off "EN").
        if ((!IsNumber(xText) || !IsNumber(yText)) && lines.RestIsBlank(delims))
            break;
        if (!IsNumber(xText) || !IsNumber(yText))
            return Fail(NotANumber,
                QStringLiteral("%1 enthält in Zeile %2 keinen Punkt aus zwei Zahlen: \"%3\".")
                    .arg(table, QString::number(lines.Number()), Shown(line)),
                lines.Number());
        x.push_back(StrToFloatOrZero(xText));
        y.push_back(StrToFloatOrZero(yText));
        penUp.push_back(BeginsWithText(QStringLiteral("PENUP"), tokens.NextToken(delims)));
        lineOfPoint.push_back(lines.Number());
    }
    // Nothing but empty lines after BEGIN: the file was cut off where its points should begin.
    if (!ended && x.empty())
        return Fail(NotReadable,
            QStringLiteral("%1 endet nach der Zeile \"BEGIN\" (Zeile %2) ohne Punkte und ohne "
                           "\"END\".")
                .arg(table, QString::number(beginLine)),
            beginLine);
    for (size_t i = 1; i < x.size(); ++i)
        if (!(x[i] > x[i - 1]))
            return Fail(XNotRising,
                QStringLiteral(
                    "%1 ist in Zeile %2 ungültig: x muss von Punkt zu Punkt steigen, hier "
                    "folgt %3 auf %4.")
                    .arg(table, QString::number(lineOfPoint[i]), NumberText(x[i]),
                        NumberText(x[i - 1])),
                lineOfPoint[i]);

    m_headers = std::move(headers);
    m_x = std::move(x);
    m_y = std::move(y);
    m_penUp = std::move(penUp);
    m_constant = m_y.empty() ? 0.0 : m_y.front();
    if (int(m_x.size()) == kMaxPoints) {
        m_status = TooManyPoints;
        m_errorLine = lineOfPoint.back();
        m_errorText = QStringLiteral("%1 enthält %2 oder mehr Punkte; geladen wurden die ersten "
                                     "%2 (bis Zeile %3).")
                          .arg(table, QString::number(kMaxPoints), QString::number(m_errorLine));
    } else {
        m_status = Loaded;
        m_errorLine = 0;
        m_errorText.clear();
    }
    return true;
}

bool CalibrationTable::LoadOrConstant(const QString& text)
{
    if (Load(text))
        return true;
    if (!IsNumber(text))
        return false;
    SetConstant(StrToFloatOrZero(text));
    return true;
}

void CalibrationTable::SetConstant(double value)
{
    m_headers.clear();
    m_x.assign(1, 0.0);
    m_y.assign(1, value);
    m_penUp.assign(1, false);
    m_constant = value;
    m_status = Loaded;
    m_errorText.clear();
    m_errorLine = 0;
}

bool CalibrationTable::Fail(StatusCode status, const QString& text, int line)
{
    m_status = status;
    m_errorText = text;
    m_errorLine = line;
    return false;
}

CalibrationTable::Segment CalibrationTable::FindSegment(
    const std::vector<double>& keys, double value, bool falling) const
{
    size_t lo = 0;
    size_t hi = keys.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (falling ? value > keys[mid] : value < keys[mid])
            hi = mid;
        else
            lo = mid;
    }
    return { lo, hi };
}

namespace
{

// Linear interpolation on the segment (lo, hi) of Keys -> Values; a segment without width gives
// the value at its start.
double AlongSegment(const std::vector<double>& keys, const std::vector<double>& values, size_t lo,
    size_t hi, double key)
{
    const long double d = (long double)keys[hi] - keys[lo];
    const long double t = d != 0 ? (key - (long double)keys[lo]) / d : 0.0L;
    return ToDouble(values[lo] * (1 - t) + values[hi] * t);
}

} // namespace

double CalibrationTable::Interpolate(double xValue) const
{
    if (m_x.empty())
        return 0;
    if (m_x.size() == 1)
        return m_constant;
    const Segment s = FindSegment(m_x, xValue, false);
    return AlongSegment(m_x, m_y, s.lo, s.hi, xValue);
}

double CalibrationTable::InverseInterpolate(double yValue) const
{
    if (m_y.empty())
        return 0;
    if (m_y.size() == 1)
        return m_x.front();
    // A falling table (a density over a grey value) is searched from its other end.
    const Segment s = FindSegment(m_y, yValue, m_y.back() < m_y.front());
    return AlongSegment(m_y, m_x, s.lo, s.hi, yValue);
}

double CalibrationTable::Slope(double xValue) const
{
    if (m_x.size() <= 1)
        return 0;
    const Segment s = FindSegment(m_x, xValue, false);
    const long double dx = (long double)m_x[s.hi] - m_x[s.lo];
    const long double dy = (long double)m_y[s.hi] - m_y[s.lo];
    return dx != 0 ? ToDouble(dy / dx) : 0.0;
}
