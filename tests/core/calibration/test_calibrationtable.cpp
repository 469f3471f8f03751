/*
 * Checks how a table of x/y points is read from text, looked up in both directions and loaded from
 * disk. The parsing and lookup tests hand bytes straight to Parse, while the file tests go through
 * Load or LoadOrConstant with files in a temporary folder. Results are read back from the table
 * itself: status, error line and German message beside the points. A failed load changes only the
 * status and error side and leaves the earlier points usable, so callers have to look at the
 * result or the status and not at the points to notice a failure.
 */
#include "core/calibration/calibrationtable.h"
#include "support/qstringprinter.h"
#include "support/tempdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cmath>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// A table file whose data section holds Count points (i, 2 i), ended by END.
QByteArray PointsText(int count)
{
    // The last x is count - 1, which lets the limit test tell how many points were kept. A count
    // of 0 gives a valid empty section.
    QByteArray text = "BEGIN\n";
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(i) + ' ' + QByteArray::number(2 * i) + '\n';
    return text + "END\n";
}

// The result of Parse is dropped here, so a test that depends on a good table has to check Status
// itself.
CalibrationTable Parsed(const QByteArray& bytes)
{
    CalibrationTable table;
    table.Parse(bytes, QStringLiteral("t.dat"));
    return table;
}

} // namespace

TEST(CalibrationTableParse, ReadsTheFormatAndItsFaults)
{
    // Lines are counted from 1 over the whole text, headers and empty lines included; an errorLine
    // of 0 means that no line is to blame. The points of failing rows stay empty and are not
    // compared.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
        int status;
        std::vector<double> x;
        std::vector<double> y;
        int errorLine = 0;
    };
    using C = CalibrationTable;
    const Case cases[] = {
        { "CR LF", "BEGIN\r\n0 1\r\n2 3\r\nEND\r\n", true, C::Loaded, { 0, 2 }, { 1, 3 } },
        { "CR alone", "BEGIN\r0 1\r2 3\rEND", true, C::Loaded, { 0, 2 }, { 1, 3 } },
        { "delimiters", "BEGIN\n\t0;1\a\n,2\v\f3\b\nEND\n", true, C::Loaded, { 0, 2 }, { 1, 3 } },
        { "NUL delimiter",
            QByteArray("BEGIN\n0\0"
                       "1\nEND",
                13),
            true, C::Loaded, { 0 }, { 1 } },
        { "number forms", "BEGIN\n-.5 +1e2\n5. 5E-1\nEND", true, C::Loaded, { -0.5, 5 },
            { 100, 0.5 } },
        { "any case, text after the keywords", "begin of data\n0 1\nEndlich\n9 9\n", true,
            C::Loaded, { 0 }, { 1 } },
        { "empty line after BEGIN", "BEGIN\n\n0 1\n\n2 3\nEND\n", true, C::Loaded, { 0, 2 },
            { 1, 3 } },
        { "line of delimiters only is empty", "BEGIN\n  \t,;\n0 1\nEND\n", true, C::Loaded, { 0 },
            { 1 } },
        { "no END keeps the last line", "BEGIN\n0 1\n2 3", true, C::Loaded, { 0, 2 }, { 1, 3 } },
        { "no END, line end at the end", "BEGIN\n0 1\n2 3\n", true, C::Loaded, { 0, 2 }, { 1, 3 } },
        { "lines after END ignored", "BEGIN\n0 1\nEND\nabc\n0 0\n", true, C::Loaded, { 0 }, { 1 } },
        { "empty data section", "BEGIN\nEND\n", true, C::Loaded, {}, {} },
        { "decimal comma splits numbers", "BEGIN\n0,5, 1,0\nEND", true, C::Loaded, { 0 }, { 5 } },
        { "equal x", "BEGIN\n0 1\n\n0 2\nEND\n", false, C::XNotRising, {}, {}, 4 },
        { "falling x", "BEGIN\n1 1\n0 2\nEND\n", false, C::XNotRising, {}, {}, 3 },
        { "no BEGIN", "0 1\n2 3\n", false, C::NotReadable, {}, {} },
        { "empty file", "", false, C::NotReadable, {}, {} },
        { "BEGIN is the last line", "Kopf\nBEGIN", false, C::NotReadable, {}, {}, 2 },
        { "BEGIN then line end", "BEGIN\n", false, C::NotReadable, {}, {}, 1 },
        { "BEGIN then empty lines", "BEGIN\n\n  \n", false, C::NotReadable, {}, {}, 1 },
        { "garbage line", "Kopf\nBEGIN\n0 1\nabc, def\nEND\n", false, C::NotANumber, {}, {}, 4 },
        { "one number only", "BEGIN\n0 1\n5\nEND\n", false, C::NotANumber, {}, {}, 3 },
        { "number too large", "BEGIN\n1e400 1\nEND\n", false, C::NotANumber, {}, {}, 2 },
        { "nan", "BEGIN\n0 nan\nEND\n", false, C::NotANumber, {}, {}, 2 },
        { "number glued to text", "BEGIN\n0 1x\nEND\n", false, C::NotANumber, {}, {}, 2 },
        { "leading blank hides END", "BEGIN\n0 1\n END\n2 3\n", false, C::NotANumber, {}, {}, 3 },
        // Without END the last line that is no point is the end line, not a fault.
        { "no END, closing text line", "BEGIN\n0 1\n2 3\nMessung vom 3. Mai\n", true, C::Loaded,
            { 0, 2 }, { 1, 3 } },
        { "no END, cut off in the keyword", "BEGIN\n0 1\n2 3\nEN", true, C::Loaded, { 0, 2 },
            { 1, 3 } },
        { "no END, text then empty lines", "BEGIN\n0 1\nfertig\n\n ;\n", true, C::Loaded, { 0 },
            { 1 } },
        { "no END, hidden END at the end", "BEGIN\n0 1\n END\n", true, C::Loaded, { 0 }, { 1 } },
        { "no END, text before the last point", "BEGIN\n0 1\nabc\n2 3\n", false, C::NotANumber, {},
            {}, 3 },
        { "no END, two text lines at the end", "BEGIN\n0 1\nabc\ndef\n", false, C::NotANumber, {},
            {}, 3 },
    };
    for (const Case& c : cases) {
        CalibrationTable table;
        EXPECT_EQ(table.Parse(c.bytes, QStringLiteral("t.dat")), c.ok) << c.name;
        EXPECT_EQ(table.Status(), c.status) << c.name;
        EXPECT_EQ(table.ErrorLine(), c.errorLine) << c.name;
        // ErrorText must be empty after a good parse, so a caller may use it to decide whether
        // there is something to report.
        if (c.ok) {
            EXPECT_EQ(table.X(), c.x) << c.name;
            EXPECT_EQ(table.Y(), c.y) << c.name;
            EXPECT_EQ(table.ErrorText(), QString()) << c.name;
        } else {
            // The name given to Parse appears in quotes in each failure, even where no line can be
            // named.
            EXPECT_TRUE(table.ErrorText().contains(QStringLiteral("\"t.dat\""))) << c.name;
            if (c.errorLine > 0) {
                EXPECT_TRUE(table.ErrorText().contains(QStringLiteral("Zeile %1").arg(c.errorLine)))
                    << c.name << ": " << table.ErrorText().toStdString();
            }
        }
    }
}

TEST(CalibrationTableParse, KeepsHeadersAndPenUpMarks)
{
    // The mark counts only as the third field and is matched by its beginning in any case:
    // "penup-x" sets it, while PENUP in fourth place after "3 4 5" does not.
    const CalibrationTable table = Parsed("Graukeil\n\nDrucker A\nBEGIN\n0 0 PENUP\n1;2;penup-x\n"
                                          "2,3,down\n3 4 5 PENUP\nEND\n");
    // The empty line between the headers is kept as a header of its own, so header positions match
    // the file's lines.
    EXPECT_EQ(table.Headers(), QStringList({ "Graukeil", "", "Drucker A" }));
    EXPECT_EQ(table.HeaderCount(), 3);
    EXPECT_EQ(table.PenUp(), std::vector<bool>({ true, true, false, false }));
    EXPECT_EQ(table.Constant(), 0);
}

TEST(CalibrationTableParse, LimitsHeadersTo255Of80Characters)
{
    QByteArray text;
    // Each line is longer than 80 characters, the shortest having 7 + 100 = 107, so all of them
    // have to be cut.
    for (int i = 0; i < 300; ++i)
        text += "Kopf " + QByteArray::number(i) + ' ' + QByteArray(100, 'x') + '\n';
    const CalibrationTable table = Parsed(text + PointsText(2));
    ASSERT_EQ(table.HeaderCount(), 255);
    // "Kopf 0 " takes 7 characters, which leaves 73 of the 100 x. The last header kept is number
    // 254, so the surplus is dropped from the end and not from the start.
    EXPECT_EQ(table.Headers().front(), "Kopf 0 " + QString(73, u'x'));
    EXPECT_TRUE(table.Headers().back().startsWith(QStringLiteral("Kopf 254 ")));
    for (const QString& h : table.Headers())
        EXPECT_EQ(h.size(), 80);
}

TEST(CalibrationTableParse, DecodesUtf8WithBomElseWindows1252)
{
    struct Case {
        const char* name;
        QByteArray header;
        QString expected;
    };
    // Text without a BOM is taken as UTF-8 when it is valid, and as Windows-1252 otherwise. The
    // last row begins its special characters with a lone b5, which is not valid UTF-8; its bytes
    // 80, 84 and 93 tell Windows-1252 from Latin-1, where they would be control characters.
    const Case cases[] = {
        { "UTF-8 with BOM", "\xEF\xBB\xBFGrau \xC3\xA4", QStringLiteral("Grau \u00E4") },
        { "UTF-8 without BOM", "Grau \xC3\xA4", QStringLiteral("Grau \u00E4") },
        { "Windows-1252", "Dichte \xB5 \x80 \x84x\x93",
            QStringLiteral("Dichte \u00B5 \u20AC \u201Ex\u201C") },
    };
    for (const Case& c : cases) {
        const CalibrationTable table = Parsed(c.header + '\n' + PointsText(2));
        EXPECT_EQ(table.Headers(), QStringList { c.expected }) << c.name;
        EXPECT_EQ(table.PointCount(), 2) << c.name;
    }
    // A BOM before BEGIN itself: the first line still begins with the keyword.
    EXPECT_EQ(Parsed("\xEF\xBB\xBF" + PointsText(1)).Status(), CalibrationTable::Loaded);
}

TEST(CalibrationTableParse, StopsAt8190PointsWithStatus5)
{
    struct Case {
        int points;
        int status;
        int loaded;
    };
    // The limit is reported as soon as it is reached: exactly 8190 points already give
    // TooManyPoints, and 8189 is the largest count that ends as Loaded.
    const Case cases[] = {
        { 8189, CalibrationTable::Loaded, 8189 },
        { 8190, CalibrationTable::TooManyPoints, 8190 },
        { 9000, CalibrationTable::TooManyPoints, 8190 },
    };
    for (const Case& c : cases) {
        CalibrationTable table;
        // Reaching the limit is a warning and no failure: Parse still returns true and the points
        // read so far can be used, but ErrorText is filled. A caller that looks only at the result
        // would miss it.
        EXPECT_TRUE(table.Parse(PointsText(c.points), QStringLiteral("t.dat"))) << c.points;
        EXPECT_EQ(table.Status(), c.status) << c.points;
        EXPECT_EQ(table.PointCount(), c.loaded) << c.points;
        // With 9000 points offered the last x is 8189, so the first ones are kept.
        EXPECT_EQ(table.X().back(), c.loaded - 1) << c.points;
        EXPECT_EQ(table.ErrorText().isEmpty(), c.status == CalibrationTable::Loaded) << c.points;
    }
    // Lines past the limit are not read: a broken one there does not fail the load.
    QByteArray text = PointsText(8190);
    // The last four bytes are "END\n", so the broken line lands between the last point and END.
    text.insert(text.size() - 4, "abc\n");
    EXPECT_EQ(Parsed(text).Status(), CalibrationTable::TooManyPoints);
}

TEST(CalibrationTableLookup, InterpolatesExtrapolatesAndInverts)
{
    struct Case {
        const char* table;
        double x;
        double y;
        double slope;
    };
    // Outside the points the first or last segment is continued: for x = 10 the segment from (4,
    // 70) to (8, -10) has slope -80 / 4 = -20, which gives -10 + 2 * -20 = -50. Inside, x = 3
    // gives 30 + 1 * 20 = 50. In the last rows the distance 1e308 - -1e308 is itself beyond a
    // double, so the plain difference of the two x cannot be used.
    const Case cases[] = {
        { "BEGIN\n0 0\n10 100\nEND", 5, 50, 10 },
        { "BEGIN\n0 0\n10 100\nEND", 20, 200, 10 },
        { "BEGIN\n0 0\n10 100\nEND", -10, -100, 10 },
        { "BEGIN\n0 0\n10 100\nEND", 10, 100, 10 },
        { "BEGIN\n0 0\n1 10\n2 30\n4 70\n8 -10\nEND", 0.5, 5, 10 },
        { "BEGIN\n0 0\n1 10\n2 30\n4 70\n8 -10\nEND", 2, 30, 20 },
        { "BEGIN\n0 0\n1 10\n2 30\n4 70\n8 -10\nEND", 3, 50, 20 },
        { "BEGIN\n0 0\n1 10\n2 30\n4 70\n8 -10\nEND", 6, 30, -20 },
        { "BEGIN\n0 0\n1 10\n2 30\n4 70\n8 -10\nEND", 10, -50, -20 },
        { "BEGIN\n0 0\n1 10\n2 30\n4 70\n8 -10\nEND", -1, -10, 10 },
        { "BEGIN\n3 7\nEND", 100, 7, 0 }, // one point: its y everywhere
        { "BEGIN\nEND", 5, 0, 0 },
        // x spanning more than the largest double: no overflow to infinity or NaN
        { "BEGIN\n-1e308 -1e308\n1e308 1e308\nEND", 1e308, 1e308, 1 },
        { "BEGIN\n-1e308 -1e308\n1e308 1e308\nEND", 0, 0, 1 },
    };
    for (const Case& c : cases) {
        const CalibrationTable table = Parsed(c.table);
        // A table that did not load would answer with zeros and hide the real cause behind wrong
        // numbers, so the test ends here.
        ASSERT_TRUE(table.Status() == CalibrationTable::Loaded) << c.table;
        EXPECT_DOUBLE_EQ(table.Interpolate(c.x), c.y) << c.table << " at " << c.x;
        EXPECT_DOUBLE_EQ(table.Slope(c.x), c.slope) << c.table << " at " << c.x;
    }
}

TEST(CalibrationTableLookup, InverseOnRisingAndFallingTables)
{
    struct Case {
        const char* table;
        double y;
        double x;
    };
    // The search has to work for y rising or falling: 75 lies halfway between 100 and 50, so x is
    // 5, and -50 continues the last segment by 10 to 30. A flat segment has no single answer and
    // would divide by zero; its starting x is taken. One point gives its x for any y, an empty
    // table 0.
    const Case cases[] = {
        { "BEGIN\n0 0\n10 100\nEND", 50, 5 },
        { "BEGIN\n0 0\n10 100\nEND", 150, 15 },
        { "BEGIN\n0 0\n1 10\n2 30\n4 70\nEND", 50, 3 },
        // a density falling over the grey value
        { "BEGIN\n0 100\n10 50\n20 0\nEND", 75, 5 },
        { "BEGIN\n0 100\n10 50\n20 0\nEND", 25, 15 },
        { "BEGIN\n0 100\n10 50\n20 0\nEND", 0, 20 },
        { "BEGIN\n0 100\n10 50\n20 0\nEND", -50, 30 },
        { "BEGIN\n0 100\n10 50\n20 0\nEND", 150, -10 },
        { "BEGIN\n0 2\n10 2\nEND", 2, 0 }, // flat segment: its start
        { "BEGIN\n3 7\nEND", 100, 3 },
        { "BEGIN\nEND", 5, 0 },
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Parsed(c.table).InverseInterpolate(c.y), c.x) << c.table << " at " << c.y;
}

TEST(CalibrationTableLookup, FreshTableGivesZero)
{
    // Lookups need no load first: without points they answer 0 and do not touch the empty lists.
    const CalibrationTable table;
    EXPECT_EQ(table.PointCount(), 0);
    EXPECT_EQ(table.Interpolate(5), 0);
    EXPECT_EQ(table.InverseInterpolate(5), 0);
    EXPECT_EQ(table.Slope(5), 0);
}

// A suite of its own is needed because gtest does not allow TEST and TEST_F under one suite name.
class CalibrationTableFile : public TempDirTest
{
};

TEST_F(CalibrationTableFile, LoadOrConstantTakesANumberWhenNoFileIsNamed)
{
    CalibrationTable table;
    // The number becomes a table with the single point (0, 2.5), which is why the lookups below
    // give 2.5 for any x and the inverse gives 0.
    ASSERT_TRUE(table.LoadOrConstant(QStringLiteral("2.5")));
    EXPECT_EQ(table.Status(), CalibrationTable::Loaded);
    EXPECT_EQ(table.PointCount(), 1);
    EXPECT_EQ(table.HeaderCount(), 0);
    EXPECT_EQ(table.Constant(), 2.5);
    for (double x : { -1e6, 0.0, 7.0, 1e6 }) {
        EXPECT_EQ(table.Interpolate(x), 2.5);
        EXPECT_EQ(table.Slope(x), 0);
    }
    EXPECT_EQ(table.InverseInterpolate(2.5), 0);

    // Neither a file nor a number: the load fails, and the constant set before stays in force.
    EXPECT_FALSE(table.LoadOrConstant(PathOf("nichts")));
    EXPECT_EQ(table.Status(), CalibrationTable::NotReadable);
    EXPECT_EQ(table.Constant(), 2.5);
}

TEST_F(CalibrationTableFile, FindsTheNameAsGivenThenWithDat)
{
    // Each file has one point, whose y comes back as Constant and so tells which file was read.
    // With both b and b.dat present, the name "b" must give 2 and not 3: the exact name goes
    // before the added ending.
    WriteFile("a.dat", "BEGIN\n0 1\nEND\n");
    WriteFile("b", "BEGIN\n0 2\nEND\n");
    WriteFile("b.dat", "BEGIN\n0 3\nEND\n");
    CalibrationTable table;
    ASSERT_TRUE(table.Load(PathOf("a")));
    EXPECT_EQ(table.Constant(), 1);
    ASSERT_TRUE(table.Load(PathOf("a.dat")));
    ASSERT_TRUE(table.Load(PathOf("b")));
    EXPECT_EQ(table.Constant(), 2);

    EXPECT_FALSE(table.Load(PathOf("c")));
    EXPECT_EQ(table.Status(), CalibrationTable::NotReadable);
    EXPECT_TRUE(table.ErrorText().contains(QStringLiteral("wurde nicht gefunden")));
    // The message names the second attempt too, so the user sees which file would have been
    // accepted.
    EXPECT_TRUE(table.ErrorText().contains(PathOf("c.dat")));
}

TEST_F(CalibrationTableFile, AFailedLoadKeepsTheTable)
{
    WriteFile("gut.dat", "Kopf\nBEGIN\n0 0\n10 100 PENUP\nEND\n");
    // One example for each way to fail: x not rising, text in place of numbers, no BEGIN, and
    // BEGIN with nothing after it.
    const QByteArray broken[]
        = { "BEGIN\n0 0\n0 1\nEND\n", "BEGIN\nabc, def\nEND\n", "0 0\n", "BEGIN" };
    for (const QByteArray& bytes : broken) {
        CalibrationTable table;
        ASSERT_TRUE(table.Load(PathOf("gut")));
        const QString path = WriteFile("schlecht.dat", bytes);
        EXPECT_FALSE(table.Load(path)) << bytes.constData();
        EXPECT_NE(table.Status(), CalibrationTable::Loaded);
        EXPECT_TRUE(table.ErrorText().contains(path)) << table.ErrorText().toStdString();
        // Points, marks and headers all have to be the old ones; a parser that filled the table
        // line by line would leave a mixture, for instance the first point of the broken file.
        EXPECT_EQ(table.X(), std::vector<double>({ 0, 10 }));
        EXPECT_EQ(table.Y(), std::vector<double>({ 0, 100 }));
        EXPECT_EQ(table.PenUp(), std::vector<bool>({ false, true }));
        EXPECT_EQ(table.Headers(), QStringList { "Kopf" });
        EXPECT_EQ(table.Interpolate(5), 50);
        // The next good load clears the failure.
        ASSERT_TRUE(table.Load(PathOf("gut")));
        // Without this reset a message from the failed load would still be shown beside a good
        // table.
        EXPECT_EQ(table.ErrorText(), QString());
        EXPECT_EQ(table.ErrorLine(), 0);
    }
}

TEST_F(CalibrationTableFile, RefusesWhatIsNoRegularFileWithoutReadingIt)
{
    // Opening a pipe for reading blocks until a writer comes, and /dev/zero never ends, so the
    // kind of file has to be checked before any read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(PathOf("pipe.dat")).constData(), 0600), 0);
    QDir(dir.path()).mkdir(QStringLiteral("ordner.dat"));
    // Both "pipe" and "pipe.dat" are tried, so the check must also cover a name found through the
    // added ending.
    const QString names[]
        = { PathOf("pipe"), PathOf("pipe.dat"), PathOf("ordner"), QStringLiteral("/dev/zero") };
    for (const QString& name : names) {
        // Run aside, so that a load blocked on the pipe fails the test instead of hanging it.
        auto load = std::async(std::launch::async, [name] {
            CalibrationTable table;
            const bool ok = table.Load(name);
            // The table stays inside the task; only the result and the text leave it, so the two
            // threads share no table.
            return std::make_pair(ok, table.ErrorText());
        });
        QElapsedTimer timer;
        timer.start();
        if (load.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
            // The test goes on after this failure, because the task must still end: load.get()
            // below would otherwise wait forever.
            ADD_FAILURE() << name.toStdString() << " blocked";
            // A writer that opens and closes the pipe lets a blocked reader end.
            const int fd
                = ::open(QFile::encodeName(PathOf("pipe.dat")).constData(), O_WRONLY | O_NONBLOCK);
            // Opening for writing without blocking fails when nobody is reading the pipe, which is
            // the normal case for the other names.
            if (fd >= 0)
                ::close(fd);
        }
        const auto [ok, message] = load.get();
        EXPECT_FALSE(ok) << name.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("keine gewöhnliche Datei")))
            << message.toStdString();
        EXPECT_LT(timer.elapsed(), 1000) << name.toStdString();
    }
}

TEST_F(CalibrationTableFile, RefusesFilesOver16MiBUnread)
{
    struct Case {
        qint64 size;
        const char* reason;
    };
    // Both sizes give NotReadable, so only the reason tells them apart. One byte over the limit is
    // refused by its size; exactly the limit is let through, and then the parser misses BEGIN.
    const Case cases[] = {
        { CalibrationTable::kMaxFileBytes + 1, "größer als 16 MiB" },
        { CalibrationTable::kMaxFileBytes, "keine Zeile \"BEGIN\"" }, // read, then parsed
    };
    for (const Case& c : cases) {
        QFile f(PathOf("gross.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file by resize fills it with zero bytes, so no 16 MiB have to be built in
        // memory and no BEGIN can occur.
        ASSERT_TRUE(f.resize(c.size));
        f.close();
        CalibrationTable table;
        EXPECT_FALSE(table.Load(PathOf("gross.dat")));
        EXPECT_EQ(table.Status(), CalibrationTable::NotReadable);
        EXPECT_TRUE(table.ErrorText().contains(QString::fromUtf8(c.reason)))
            << table.ErrorText().toStdString();
    }
}
