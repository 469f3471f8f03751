/*
 * Keeps a fixed table of paths that a signal handler unlinks before the process ends. Registering
 * fills a free slot and returns its index as the ticket; forgetting clears the slot's flag. The
 * handler takes no lock and allocates nothing, as it may interrupt code at any point.
 */
#include "core/base/removeonsignal.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace
{
// A few at a time: one part file and one spool file per job.
constexpr int kSlots = 8;
constexpr int kPathMax = 4096;
struct Slot {
    std::atomic<bool> used { false };
    char path[kPathMax] = {};
};
Slot g_slots[kSlots];
std::mutex g_mutex; // guards registration only; the handler reads the flags
bool g_installed = false;
constexpr int kSignals[] = { SIGINT, SIGTERM, SIGHUP };

extern "C" void RemoveAndEnd(int signal)
{
    for (Slot& s : g_slots)
        if (s.used.load())
            ::unlink(s.path);
    // With the default action back in place, the raised signal ends the process, and its parent
    // sees that signal as the cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Install()
{
    if (g_installed)
        return;
    g_installed = true;
    for (int s : kSignals) {
        struct sigaction now = {}, before = {};
        now.sa_handler = RemoveAndEnd;
        sigemptyset(&now.sa_mask);
        if (sigaction(s, &now, &before) == 0 && before.sa_handler == SIG_IGN)
            sigaction(s, &before, nullptr);
    }
}
} // namespace

int RemoveOnSignal(const QByteArray& path)
{
    // The size must stay below kPathMax because the closing zero is copied too.
    if (path.isEmpty() || path.size() >= kPathMax)
        return -1;
    const std::lock_guard<std::mutex> lock(g_mutex);
    Install();
    for (int k = 0; k < kSlots; ++k) {
        if (!g_slots[k].used.load()) {
            std::memcpy(g_slots[k].path, path.constData(), std::size_t(path.size()) + 1);
            // Set after the path is complete, so the handler never finds a flagged slot with half
            // a name.
            g_slots[k].used.store(true);
            return k;
        }
    }
    return -1;
}

void ForgetOnSignal(int ticket)
{
    if (ticket < 0 || ticket >= kSlots)
        return;
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_slots[ticket].used.store(false);
}
