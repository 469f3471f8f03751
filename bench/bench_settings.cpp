// Saving the 90 values the program writes at exit and reading them back, in the settings
// database and in an INI file of the settings store, beside QSettings doing the same with an
// INI file; and reading an INI file with a 1 MiB line. The database and the files live in a
// temporary folder (XDG_CONFIG_HOME points there), so the user's settings stay untouched.
#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace
{

// Borrowed pointer to the QTemporaryDir on main's stack. It is null until main sets it, so PathOf
// may only be called from a running benchmark, not from a static initializer.
QTemporaryDir* Folder = nullptr;

QString PathOf(const char* name)
{
    return Folder->filePath(QString::fromLatin1(name));
}

const QString Key = QStringLiteral("\\Software\\KVR");
constexpr int PerKind = 30; // 30 integers, 30 texts, 30 floats

// The names are the same in every call and only the values move with run, so a repeated save
// rewrites the same 90 entries. With run 2 and i 3, I3 is 5, S3 is "2" and F3 is 2.75; the floats
// go under an empty section name.
void Write90(SettingsStore& store, int run)
{
    for (int i = 0; i < PerKind; ++i) {
        store.WriteInteger("Form4", QStringLiteral("I%1").arg(i), run + i);
        store.WriteString("ColorDLG", QStringLiteral("S%1").arg(i), QString::number(run));
        store.WriteFloat("", QStringLiteral("F%1").arg(i), run + i * 0.25);
    }
}

// Folds every value into one sum so that no read can be dropped as unused; a text counts by its
// length. After Write90(store, 1) the sum is 465 + 30 + 138.75 = 633.75.
double Read90(SettingsStore& store)
{
    double sum = 0;
    for (int i = 0; i < PerKind; ++i) {
        sum += store.ReadInteger("Form4", QStringLiteral("I%1").arg(i), 0);
        sum += store.ReadString("ColorDLG", QStringLiteral("S%1").arg(i), "").size();
        sum += store.ReadFloat("", QStringLiteral("F%1").arg(i), 0);
    }
    return sum;
}

void BM_SaveDatabase90(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state) {
        // Created inside the loop, so each pass also times opening and destroying the store.
        SettingsStore store = SettingsStore::CreateRegistry(Key);
        Write90(store, ++run);
        store.UpdateFile();
    }
}
BENCHMARK(BM_SaveDatabase90)->Unit(benchmark::kMillisecond);

void BM_ReadDatabase90(benchmark::State& state)
{
    {
        // Untimed setup, which lets this benchmark run alone under a filter. The block destroys
        // the writing store before the first timed one is opened.
        SettingsStore store = SettingsStore::CreateRegistry(Key);
        Write90(store, 1);
        store.UpdateFile();
    }
    for (auto _ : state) {
        SettingsStore store = SettingsStore::CreateRegistry(Key);
        benchmark::DoNotOptimize(Read90(store));
    }
}
BENCHMARK(BM_ReadDatabase90)->Unit(benchmark::kMillisecond);

void BM_SaveIniFile90(benchmark::State& state)
{
    int run = 0;
    const QString path = PathOf("store.ini");
    for (auto _ : state) {
        SettingsStore store = SettingsStore::CreateIniFile(path);
        Write90(store, ++run);
        store.UpdateFile();
    }
}
BENCHMARK(BM_SaveIniFile90)->Unit(benchmark::kMillisecond);

void BM_ReadIniFile90(benchmark::State& state)
{
    const QString path = PathOf("store.ini");
    {
        // Rewrites store.ini with the values of run 1, whatever BM_SaveIniFile90 left in it.
        SettingsStore store = SettingsStore::CreateIniFile(path);
        Write90(store, 1);
        store.UpdateFile();
    }
    for (auto _ : state) {
        SettingsStore store = SettingsStore::CreateIniFile(path);
        benchmark::DoNotOptimize(Read90(store));
    }
}
BENCHMARK(BM_ReadIniFile90)->Unit(benchmark::kMillisecond);

void BM_SaveQSettings90(benchmark::State& state)
{
    int run = 0;
    const QString path = PathOf("qsettings.ini");
    for (auto _ : state) {
        QSettings s(path, QSettings::IniFormat);
        ++run;
        for (int i = 0; i < PerKind; ++i) {
            s.setValue(QStringLiteral("Form4/I%1").arg(i), run + i);
            s.setValue(QStringLiteral("ColorDLG/S%1").arg(i), QString::number(run));
            // Without a slash in the key, QSettings files the value under the INI file's [General]
            // section.
            s.setValue(QStringLiteral("F%1").arg(i), run + i * 0.25);
        }
        // Writes the pending changes now, as the counterpart of UpdateFile in the store's
        // benchmarks.
        s.sync();
    }
}
BENCHMARK(BM_SaveQSettings90)->Unit(benchmark::kMillisecond);

void BM_ReadQSettings90(benchmark::State& state)
{
    const QString path = PathOf("qsettings.ini");
    {
        // No sync is needed here: the destructor at the end of the block writes the changes out.
        QSettings s(path, QSettings::IniFormat);
        for (int i = 0; i < PerKind; ++i) {
            s.setValue(QStringLiteral("Form4/I%1").arg(i), i);
            s.setValue(QStringLiteral("ColorDLG/S%1").arg(i), QString::number(i));
            s.setValue(QStringLiteral("F%1").arg(i), i * 0.25);
        }
    }
    for (auto _ : state) {
        QSettings s(path, QSettings::IniFormat);
        double sum = 0;
        for (int i = 0; i < PerKind; ++i) {
            // Values from an INI file come back as text, so the conversions are part of the
            // measured work, as is building the keys.
            sum += s.value(QStringLiteral("Form4/I%1").arg(i), 0).toInt();
            sum += s.value(QStringLiteral("ColorDLG/S%1").arg(i), "").toString().size();
            sum += s.value(QStringLiteral("F%1").arg(i), 0).toDouble();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadQSettings90)->Unit(benchmark::kMillisecond);

void BM_ReadIniFileWith1MiBLine(benchmark::State& state)
{
    const QString path = PathOf("long.ini");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The long line stands before j, so a reader going from the top has to get past it to find
        // the value. Leaving the block closes the file and flushes it before the loop starts.
        f.write("[A]\r\nk=" + QByteArray(1024 * 1024, 'x') + "\r\nj=1\r\n");
    }
    for (auto _ : state) {
        SettingsStore store = SettingsStore::CreateIniFile(path);
        benchmark::DoNotOptimize(store.ReadInteger("A", "j", 0));
    }
}
BENCHMARK(BM_ReadIniFileWith1MiBLine)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // Must be set before RunSpecifiedBenchmarks, as the benchmarks build their file paths from it.
    Folder = &folder;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
