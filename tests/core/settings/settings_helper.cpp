// A second program for the settings tests: saves settings in its own process, so that a test
// can kill it mid-save, run two of them at once or limit its file size (a full disk).
//
//   settings_helper save <count> <first>   saves whole states first, first + 1, ... (count 0:
//                                          without end) to the database, printing "w <n>" after
//                                          the n-th value of a state is written and "c <state>"
//                                          once it is committed
//   settings_helper hold <state>           writes a whole state, prints "written" and waits
//                                          for its end without UpdateFile
//   settings_helper ini <file> <limit> <n> writes n characters into the INI file with the file
//                                          size limited to limit bytes
//   settings_helper db <limit> <n>         the same with the database
// Exit status: 0 done, 3 a SettingsError (its text on stderr), 2 wrong use.
#include "core/settings/settingsstore.h"
#include "settingsstate.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

void LimitFileSize(long bytes)
{
    // Without this the system would end the process at the limit instead of failing the write.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit { rlim_t(bytes), rlim_t(bytes) };
    setrlimit(RLIMIT_FSIZE, &limit);
}

int Run(const QStringList& args)
{
    const QString command = args.value(1);
    if (command == "save" && args.size() == 4) {
        const int count = args[2].toInt();
        for (int state = args[3].toInt(), done = 0; count == 0 || done < count; ++state, ++done) {
            SettingsStore store = SettingsStore::CreateRegistry(TestKey);
            WriteState(store, state, [](int n) {
                std::printf("w %d\n", n);
                std::fflush(stdout);
            });
            store.UpdateFile();
            std::printf("c %d\n", state);
            std::fflush(stdout);
        }
        return 0;
    }
    if (command == "hold" && args.size() == 3) {
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        WriteState(store, args[2].toInt());
        std::printf("written\n");
        std::fflush(stdout);
        char c;
        while (read(0, &c, 1) > 0) { }
        return 0;
    }
    if (command == "ini" && args.size() == 5) {
        LimitFileSize(args[3].toLong());
        SettingsStore store = SettingsStore::CreateIniFile(args[2]);
        store.WriteString("Big", "Text", QString(args[4].toInt(), u'x'));
        store.UpdateFile();
        return 0;
    }
    if (command == "db" && args.size() == 4) {
        LimitFileSize(args[2].toLong());
        SettingsStore store = SettingsStore::CreateRegistry(TestKey);
        store.WriteString("Big", "Text", QString(args[3].toInt(), u'x'));
        store.UpdateFile();
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return Run(app.arguments());
    } catch (const SettingsError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
}
