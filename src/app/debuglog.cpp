#include "app/debuglog.h"

#include "core/base/filenames.h"

#include <QDateTime>
#include <QDir>

#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace
{
constexpr long kMaxLogBytes = 1 << 20;

std::mutex g_mutex;
std::FILE* g_log = nullptr;
QString g_path;

void WriteLine(const char* kind, const QByteArray& text)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_log)
        return;
    const QByteArray when = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
    std::fprintf(g_log, "%s %s: %s\n", when.constData(), kind, text.constData());
    std::fflush(g_log);
}

void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    static const char* const kinds[] = { "debug", "warning", "critical", "fatal", "info" };
    WriteLine(kinds[type <= QtInfoMsg ? type : QtWarningMsg], message.toUtf8());
    if (type == QtFatalMsg) // the process ends: say why where it can be seen
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// libtiff prints its warnings to standard error unless told otherwise; the handler is global
// to the library, which Qt's TIFF plugin shares with this process.
extern "C" void OnTiffMessage(const char* module, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    WriteLine("libtiff", QByteArray(module ? module : "") + ": " + text);
}

void RouteTiffMessages()
{
    using Handler = void (*)(const char*, const char*, va_list);
    using SetHandler = Handler (*)(Handler);
    for (const char* name : { "libtiff.so.6", "libtiff.so.5" }) {
        void* library = ::dlopen(name, RTLD_NOW | RTLD_GLOBAL);
        if (!library)
            continue;
        for (const char* setter : { "TIFFSetWarningHandler", "TIFFSetErrorHandler" })
            if (auto set = reinterpret_cast<SetHandler>(::dlsym(library, setter)))
                set(OnTiffMessage);
        return; // the library stays loaded for the plugin
    }
}
} // namespace

void InstallDebugLog()
{
    if (qEnvironmentVariableIsSet("KELVORA_DEBUG"))
        return;
    // Found without QStandardPaths, whose own warnings would reach standard error before the
    // handler is in place.
    QString cache = FileNameFromBytes(qgetenv("XDG_CACHE_HOME"));
    if (!cache.startsWith(QLatin1Char('/')))
        cache = FileNameFromBytes(qgetenv("HOME")) + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/kelvora");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/debug.log");
    const QByteArray name = FileNameToBytes(path);
    std::FILE* file = std::fopen(name.constData(), "a");
    if (file && std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) > kMaxLogBytes) {
        std::fclose(file);
        file = std::fopen(name.constData(), "w");
    }
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        g_log = file;
        g_path = file ? path : QString();
    }
    // Without a file the lines are dropped: standard error is kept for Kelvora's own messages.
    qInstallMessageHandler(OnQtMessage);
    RouteTiffMessages();
}

QString DebugLogPath()
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    return g_path;
}
