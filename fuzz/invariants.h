#pragma once
// What must hold for any input of the calibration table reader and the tokenizer. The fuzz
// targets stop on the first broken rule; the seed replay test runs the same checks on every
// file of fuzz/seeds and fuzz/regressions. Each check returns an empty text when all is well,
// else what went wrong.
#include "core/calibration/calibrationtable.h"
#include "core/text/tokenizer.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace fuzzcheck
{

inline bool AllDelimiters(const QString& text, qsizetype from1, qsizetype to1, const QString& d)
{
    for (qsizetype p = std::max<qsizetype>(from1, 1); p <= to1; ++p)
        if (!d.contains(text[p - 1]))
            return false;
    return true;
}

// Splits Text completely: tokens hold no delimiter, come in text order, are the text at their
// positions, skip only delimiters, and the split ends. Then, after RestAfter tokens, RestOfText
// is trimmed, lies after the last token, and no token follows it.
inline std::string CheckTokenizer(const QString& text, const QString& delims, int restAfter)
{
    Tokenizer t(text);
    qsizetype lastStop = 0;
    for (qsizetype calls = 0;; ++calls) {
        if (calls > text.size() + 1)
            return "the split does not end";
        const QString token = t.NextToken(delims);
        if (token.isEmpty()) {
            if (!AllDelimiters(text, lastStop, text.size(), delims))
                return "text after the last token was not returned";
            if (!t.NextToken(delims).isEmpty())
                return "a token after the empty result";
            break;
        }
        for (QChar c : token)
            if (delims.contains(c))
                return "a token holds a delimiter";
        if (t.Start() <= lastStop || t.Stop() <= t.Start())
            return "tokens out of text order";
        if (text.mid(t.Start() - 1, t.Stop() - t.Start()) != token)
            return "a token differs from the text at Start..Stop";
        if (!AllDelimiters(text, lastStop, t.Start() - 1, delims))
            return "text between tokens was skipped";
        if (t.Stop() <= text.size() && !delims.contains(text[t.Stop() - 1]))
            return "a token ends before a delimiter";
        lastStop = t.Stop();
    }

    Tokenizer r(text);
    for (int i = 0; i < restAfter; ++i)
        r.NextToken(delims);
    const qsizetype stop = r.Stop();
    const QString rest = r.RestOfText();
    if (!rest.isEmpty()) {
        if (rest.front() <= u' ' || rest.back() <= u' ')
            return "RestOfText not trimmed";
        if (text.indexOf(rest, stop) < 0)
            return "RestOfText is not text after the current token";
    }
    if (!r.NextToken(delims).isEmpty())
        return "a token after RestOfText";
    if (r.Len() > text.size())
        return "Len beyond the text";
    return {};
}

inline bool Between(double v, double a, double b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

inline std::string CheckLoadedTable(const CalibrationTable& table)
{
    const auto& x = table.X();
    const auto& y = table.Y();
    const size_t n = x.size();
    if (table.Status() != CalibrationTable::Loaded
        && table.Status() != CalibrationTable::TooManyPoints)
        return "success with a failure status";
    if (n > size_t(CalibrationTable::kMaxPoints) || y.size() != n || table.PenUp().size() != n
        || size_t(table.PointCount()) != n)
        return "point count out of range or arrays of different length";
    if ((table.Status() == CalibrationTable::TooManyPoints)
        != (n == size_t(CalibrationTable::kMaxPoints)))
        return "status 5 and the point limit disagree";
    if (table.ErrorText().isEmpty() != (table.Status() == CalibrationTable::Loaded))
        return "message and status disagree";
    if (table.HeaderCount() > CalibrationTable::kMaxHeaders)
        return "too many headers";
    for (const QString& h : table.Headers())
        if (h.size() > CalibrationTable::kMaxHeaderLength)
            return "a header longer than 80 characters";
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]))
            return "a coordinate is not finite";
        if (i > 0 && !(x[i] > x[i - 1]))
            return "x does not rise strictly";
    }
    if (table.Constant() != (n == 0 ? 0.0 : y[0]))
        return "Constant is not the first y";
    if (n < 2)
        return {};

    const double yMin = *std::min_element(y.begin(), y.end());
    const double yMax = *std::max_element(y.begin(), y.end());
    bool rising = true, falling = true;
    for (size_t i = 1; i < n; ++i) {
        rising = rising && y[i] > y[i - 1];
        falling = falling && y[i] < y[i - 1];
    }
    for (size_t i = 0; i < n; ++i) {
        if (table.Interpolate(x[i]) != y[i])
            return "Interpolate misses a point";
        if (std::isnan(table.Slope(x[i])))
            return "Slope is NaN inside the table";
        if ((rising || falling) && table.InverseInterpolate(y[i]) != x[i])
            return "InverseInterpolate misses a point of a monotonic table";
        if (i + 1 == n)
            break;
        const double mid = std::midpoint(x[i], x[i + 1]);
        const double at = table.Interpolate(mid);
        if (!std::isfinite(at) || !Between(at, yMin, yMax))
            return "Interpolate inside the x range is not finite or leaves the y range";
        if (rising || falling) {
            const double back = table.InverseInterpolate(std::midpoint(y[i], y[i + 1]));
            if (!std::isfinite(back) || !Between(back, x[i], x[i + 1]))
                return "InverseInterpolate inside a monotonic table leaves its segment";
        }
    }
    return {};
}

// Parses Bytes into a fresh table and into one that already holds a table: a success must give
// a sound table, a failure must leave the held table exactly as it was.
inline std::string CheckTableBytes(const QByteArray& bytes)
{
    CalibrationTable table;
    if (table.Parse(bytes, QStringLiteral("probe.dat"))) {
        std::string problem = CheckLoadedTable(table);
        if (!problem.empty())
            return problem;
    } else {
        const int s = table.Status();
        if (s != CalibrationTable::NotReadable && s != CalibrationTable::NotANumber
            && s != CalibrationTable::XNotRising)
            return "failure with a success status";
        if (!table.ErrorText().contains(QStringLiteral("probe.dat")))
            return "the failure message does not name the file";
        if (s != CalibrationTable::NotReadable && table.ErrorLine() < 1)
            return "the failure message has no line";
    }

    CalibrationTable held;
    held.Parse("Kopf\nBEGIN\n0 1\n2 3 PENUP\nEND\n");
    if (!held.Parse(bytes)) {
        const std::vector<double> x { 0, 2 }, y { 1, 3 };
        if (held.X() != x || held.Y() != y || held.PenUp() != std::vector<bool> { false, true }
            || held.Headers() != QStringList { QStringLiteral("Kopf") } || held.Constant() != 1)
            return "a failed load changed the table";
    }
    return {};
}

// A tokenizer fuzz input: the low 3 bits of the first byte give the number of delimiter bytes
// that follow, the high 5 bits the tokens taken before RestOfText; the rest is the text. Bytes
// are Latin-1, so NUL and every other byte can be text or delimiter.
inline std::string CheckTokenizerBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return CheckTokenizer(QString(), QString(), 0);
    const auto head = static_cast<unsigned char>(bytes[0]);
    const qsizetype count = std::min<qsizetype>(head & 7, bytes.size() - 1);
    const QString delims = QString::fromLatin1(bytes.mid(1, count));
    const QString text = QString::fromLatin1(bytes.mid(1 + count));
    return CheckTokenizer(text, delims, head >> 3);
}

} // namespace fuzzcheck
