#pragma once
// A calibration table maps a value x to a value y by linear interpolation between measured
// points read from a ".dat" text file, or by a constant when no file is named. It also answers
// the inverse question (the x for a given y) and the local slope dy/dx. x and y carry whatever
// units the table's author measured in (for example a grey value and a printed density); the
// table does not know them.
//
// File format, one item per line (CR, LF or CR LF end a line; UTF-8, else Windows-1252):
//   free header lines (the first 255 kept, each cut to 80 characters)
//   BEGIN                 (any case, anything may follow)
//   x y [PENUP...]        one point per line, separated by blanks, tabs, ',' or ';'
//   END                   (any case; without it every line up to the end is a point, but a
//                          last line that is no point is taken as the end line)
// x must rise strictly from point to point; at most 8190 points are read.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CalibrationTable
{
public:
    // Result of the last operation. Callers that predate NotANumber know 0, 2, 4 and 5 only.
    enum StatusCode : std::uint8_t {
        Loaded = 0,
        NotReadable = 2, // no such file, not a regular file, too large, no BEGIN or nothing after
        NotANumber = 3, // a data line whose first two tokens are not both numbers
        XNotRising = 4,
        TooManyPoints = 5, // 8190 or more points: the first 8190 were loaded (a success)
    };

    static constexpr int kMaxPoints = 8190;
    static constexpr int kMaxHeaders = 255;
    static constexpr int kMaxHeaderLength = 80;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // Reads FileName, or FileName followed by ".dat" when the name as given cannot be opened,
    // and parses it. Only regular files up to 16 MiB are read, so a pipe or a device named like
    // a table never blocks. True on success (Loaded or TooManyPoints); on failure the table
    // keeps its previous points and only Status, ErrorText and ErrorLine change.
    bool Load(const QString& fileName);

    // The same for a file's bytes; SourceName names the file in messages.
    bool Parse(const QByteArray& bytes, const QString& sourceName = QString());

    // Load(Text); when that fails and Text is a number, SetConstant of it. True if either worked.
    bool LoadOrConstant(const QString& text);

    // A single point (0, Value), no headers, Constant = Value, Status Loaded.
    void SetConstant(double value);

    // y for x; outside the points' x range along the first or last segment. No points give 0,
    // one point gives Constant.
    double Interpolate(double xValue) const;

    // x for y. Works on rising and on falling y (the direction is taken from the first and last
    // point); one point gives its x.
    double InverseInterpolate(double yValue) const;

    // dy/dx of the segment that holds x; 0 with fewer than two points.
    double Slope(double xValue) const;

    // Load reads the whole file and closes it before it returns, so there is never a file left
    // open; kept so that callers may close a table after use.
    void Close() { }

    int Status() const { return m_status; }
    int HeaderCount() const { return int(m_headers.size()); }
    int PointCount() const { return int(m_x.size()); }
    const QStringList& Headers() const { return m_headers; }
    const std::vector<double>& X() const { return m_x; }
    const std::vector<double>& Y() const { return m_y; }
    const std::vector<bool>& PenUp() const { return m_penUp; }
    // y of the first point after a load (0 for an empty table), the value after SetConstant.
    double Constant() const { return m_constant; }

    // German message for the last operation's Status, naming the file, the reason and the line:
    // empty after Loaded, a warning after TooManyPoints, the reason after a failure.
    const QString& ErrorText() const { return m_errorText; }
    // 1-based line of the file the last failure or warning refers to; 0 when there is none.
    int ErrorLine() const { return m_errorLine; }

private:
    struct Segment {
        size_t lo;
        size_t hi;
    };

    bool Fail(StatusCode status, const QString& text, int line = 0);
    bool ReadFile(const QString& fileName, QByteArray& bytes, QString& usedName);
    Segment FindSegment(const std::vector<double>& keys, double value, bool falling) const;

    std::uint8_t m_status = Loaded;
    QStringList m_headers;
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<bool> m_penUp;
    double m_constant = 0;
    QString m_errorText;
    int m_errorLine = 0;
};
