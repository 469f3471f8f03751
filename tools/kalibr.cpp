// kelvora_kalibr: fills a calibration table the way the linearised edit does (a table file, or a
// number as a constant table) and prints what it says, so that a table can be checked from the
// shell.
//
//   kelvora_kalibr TEXT [X ...] [--inverse Y ...]
//
// Prints the status, the point count and the header lines, then for each X the interpolated y
// and the slope, for each Y the inverse x. Exit 0 when the table loaded, otherwise 1 with a
// German message on standard error.
#include "core/calibration/calibrationtable.h"
#include "core/text/texthelpers.h"

#include <QStringList>

#include <charconv>
#include <cstdio>
#include <vector>

namespace
{

// Shortest text that reads back as the same double, with '.' whatever the locale.
QString NumberText(double value)
{
    char buf[32];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, r.ptr - buf);
}

void Print(const QString& line)
{
    std::fputs(line.toLocal8Bit().append('\n').constData(), stdout);
}

int Fail(const QString& message)
{
    std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
    return 1;
}

struct Request {
    QString text;
    std::vector<double> xs;
    std::vector<double> ys;
};

// Reads the command line into Request; an empty result text means it is fine.
QString ReadArguments(int argc, char** argv, Request& request)
{
    const QString usage
        = QStringLiteral("Aufruf: kelvora_kalibr TABELLE|ZAHL [X ...] [--inverse Y ...]");
    if (argc < 2)
        return usage;
    request.text = QString::fromLocal8Bit(argv[1]);
    bool inverse = false;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--inverse")) {
            inverse = true;
            continue;
        }
        if (!IsNumber(arg))
            return QStringLiteral("\"%1\" ist keine Zahl.\n%2").arg(arg, usage);
        (inverse ? request.ys : request.xs).push_back(StrToFloatOrZero(arg));
    }
    return QString();
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    const QString problem = ReadArguments(argc, argv, request);
    if (!problem.isEmpty())
        return Fail(problem);

    CalibrationTable table;
    if (!table.LoadOrConstant(request.text))
        return Fail(table.ErrorText());

    Print(QStringLiteral("Status %1").arg(table.Status()));
    Print(QStringLiteral("Punkte %1").arg(table.PointCount()));
    Print(QStringLiteral("Konstante %1").arg(NumberText(table.Constant())));
    Print(QStringLiteral("Kopfzeilen %1").arg(table.HeaderCount()));
    for (const QString& header : table.Headers())
        Print(QStringLiteral("  %1").arg(header));
    for (double x : request.xs)
        Print(
            QStringLiteral("x %1: y %2, Steigung %3")
                .arg(NumberText(x), NumberText(table.Interpolate(x)), NumberText(table.Slope(x))));
    for (double y : request.ys)
        Print(QStringLiteral("y %1: x %2")
                  .arg(NumberText(y), NumberText(table.InverseInterpolate(y))));
    // A table cut at its point limit loaded, but the user should know that points are missing.
    if (!table.ErrorText().isEmpty())
        std::fputs(table.ErrorText().toLocal8Bit().append('\n').constData(), stderr);
    return 0;
}
