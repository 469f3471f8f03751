// Kelvora: lays out photographs on printer sheets and prints them.
#include "app/application.h"
#include "app/batch.h"
#include "app/commandline.h"
#include "app/debuglog.h"
#include "app/openrequests.h"
#include "app/startup.h"
#include "core/base/filenames.h"
#include "ui/windows/messagebox.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <malloc.h>

int main(int argc, char** argv)
{
    // Under a file size limit (ulimit -f) a write beyond it ends the process by default, with
    // the old settings or template half replaced; ignored, the write fails and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // A print makes and frees blocks of a few MB for every picture (decoding, reducing, Qt's PDF
    // engine). glibc hands such blocks back to the system at once and maps them anew, so every
    // picture paid for touching fresh pages again (a tenth of a print's processor time); kept in
    // the heap, the next picture reuses them.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // File names stay the bytes the system gave, also where they are not UTF-8.
    QStringList args;
    QList<QByteArray> rawArgs;
    for (int i = 1; i < argc; ++i) {
        args << FileNameFromBytes(QByteArray(argv[i]));
        rawArgs << QByteArray(argv[i]);
    }
    const CommandLine cl = ParseCommandLine(args, rawArgs);
    if (!cl.Error.isEmpty()) {
        std::fprintf(stderr, "kelvora: %s\n", cl.Error.toLocal8Bit().constData());
        std::fputs("Aufruf: kelvora [BILD...] | kelvora --print [OPTIONEN] [--] BILD... | "
                   "kelvora --help\n",
            stderr);
        return 2;
    }
    if (cl.Options.Help) {
        std::fputs(CommandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (cl.Options.Version) {
        std::printf("kelvora %s\n", KELVORA_VERSION);
        return 0;
    }
    // Batch printing shows no window, so it needs no display: it runs the same from a terminal
    // without one, over ssh or from a timer job whose DISPLAY no longer answers.
    if (cl.Options.Print && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees only the program name: the words after it are Kelvora's own, and a picture named
    // like one of Qt's options ("-style", "-reverse") must stay a picture.
    int qtArgc = 1;
    InstallDebugLog(); // before Qt starts: its platform plugin may have words too
    Application app(qtArgc, argv);
    // No display name: it would be appended to every window title ("Kelvora V1.01 — Kelvora").
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    if (cl.Options.Print)
        return RunBatchPrint(cl.Options);
    // A window runs already for this user and display: the pictures go there ("Open with").
    const bool ownWindow = cl.Options.NewWindow || !cl.Options.Template.isEmpty()
        || !cl.Options.ColorFile.isEmpty() || qEnvironmentVariableIsSet("KELVORA_QUIT_WHEN_IDLE");
    if (!ownWindow) {
        QList<QByteArray> names;
        for (const QString& file : cl.Options.Files)
            names << FileNameToBytes(AbsoluteFileName(file));
        if (HandToRunningWindow(OpenRequestSocketName(), names))
            return 0;
    }
    InstallMessageBoxes();
    // For the start-up benchmark: end as soon as the shown window has gone idle.
    std::function<void(MainWindow&)> whenIdle;
    if (qEnvironmentVariableIsSet("KELVORA_QUIT_WHEN_IDLE"))
        whenIdle = [](MainWindow&) {};
    return RunWindows(
        cl.Options.Files, whenIdle, cl.Options.Template, cl.Options.ColorFile, !ownWindow);
}
