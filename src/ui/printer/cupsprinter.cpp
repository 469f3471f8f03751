#include "ui/printer/cupsprinter.h"

#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cups/cups.h>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

int CupsDefaultResolution(const QString& printerName)
{
    const QByteArray name = printerName.toUtf8();
    cups_dest_t* dest
        = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (!dest)
        return 0;
    int dpi = 0;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        ipp_attribute_t* attr
            = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution");
        if (attr && ippGetValueTag(attr) == IPP_TAG_RESOLUTION) {
            ipp_res_t units = IPP_RES_PER_INCH;
            int yres = 0;
            int xres = ippGetResolution(attr, 0, &yres, &units);
            // Drivers name either unit; the device works in whole dots per inch.
            dpi = units == IPP_RES_PER_CM ? static_cast<int>(xres * 2.54 + 0.5) : xres;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return dpi > 0 ? dpi : 0;
}

int PrintSystemTimeLimitMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("KELVORA_PRINT_SYSTEM_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 30000;
}

QString PrintSystemSilentText()
{
    return QStringLiteral("Drucksystem antwortet nicht (keine Antwort in %1 s)")
        .arg(PrintSystemTimeLimitMs() / 1000.0, 0, 'g', 3);
}

bool RunWithinTimeLimit(std::function<void()> call)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([call = std::move(call), done] {
        try {
            call();
        } catch (...) {
            // the caller learns nothing more from a failed call than from a finished one
        }
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::milliseconds(PrintSystemTimeLimitMs()))
        == std::future_status::ready;
}

namespace
{
// Gives up a wait that reached the time limit instead of waiting again.
int GiveUp(http_t*, void*)
{
    return 0;
}

// What the scheduler says about Queue, in German: whether it accepts jobs, whether it is
// stopped, and its own message; empty when it says nothing.
QString QueueState(http_t* http, const QByteArray& queue)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
        "/printers/%s", queue.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[]
        = { "printer-is-accepting-jobs", "printer-state", "printer-state-message" };
    ippAddStrings(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cupsDoRequest(http, request, "/");
    if (!response)
        return {};
    QStringList state;
    ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (a && !ippGetBoolean(a, 0))
        state << QStringLiteral("sie nimmt keine Aufträge an");
    a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    if (a && ippGetInteger(a, 0) == IPP_PSTATE_STOPPED)
        state << QStringLiteral("sie ist angehalten");
    a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
    const QString message
        = a ? QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed() : QString();
    if (!message.isEmpty())
        state << QStringLiteral("Meldung „%1“").arg(message);
    ippDelete(response);
    return state.join(QStringLiteral(", "));
}

bool TimedOut(http_t* http)
{
    return httpError(http) == ETIMEDOUT || cupsLastError() == IPP_STATUS_ERROR_TIMEOUT;
}
} // namespace

namespace
{
// Where the scheduler is, as the calling thread sees it (CUPS keeps it per thread).
struct Scheduler {
    QByteArray server;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
};

// The exchange with the scheduler; Progress is called after every answer and every part of the
// document sent.
CupsJobResult Submit(const Scheduler& scheduler, const QString& printerName, int fd,
    const CupsOptions& options, const std::function<void()>& progress)
{
    CupsJobResult result;
    const int limitMs = PrintSystemTimeLimitMs();
    // CUPS expects the queue without the instance; the instance only chose the options.
    const QByteArray queue = printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QString queueText = QString::fromLocal8Bit(queue);
    http_t* http = httpConnect2(scheduler.server.constData(), scheduler.port, nullptr, AF_UNSPEC,
        scheduler.encryption, 1, limitMs, nullptr);
    if (!http) {
        result.Error = errno == ETIMEDOUT
            ? PrintSystemSilentText()
            : QStringLiteral("Das Drucksystem ist nicht erreichbar (%1)")
                  .arg(QString::fromLocal8Bit(cupsLastErrorString()));
        return result;
    }
    httpSetTimeout(http, limitMs / 1000.0, GiveUp, nullptr);
    progress();
    auto fail = [&](const QString& what) {
        if (TimedOut(http))
            result.Error = PrintSystemSilentText();
        else
            result.Error
                = what + QStringLiteral(": ") + QString::fromLocal8Bit(cupsLastErrorString());
        return result;
    };
    std::vector<cups_option_t> opts;
    for (const auto& o : options)
        opts.push_back(
            { const_cast<char*>(o.first.constData()), const_cast<char*>(o.second.constData()) });
    const int job = cupsCreateJob(
        http, queue.constData(), "Kelvora", int(opts.size()), opts.empty() ? nullptr : opts.data());
    if (job <= 0) {
        fail(QStringLiteral("Die Warteschlange „%1“ hat den Auftrag abgelehnt").arg(queueText));
        if (!TimedOut(http)) {
            const QString state = QueueState(http, queue);
            if (!state.isEmpty())
                result.Error += QStringLiteral(" (%1)").arg(state);
        }
        httpClose(http);
        return result;
    }
    progress();
    bool sent = cupsStartDocument(http, queue.constData(), job, "Kelvora", CUPS_FORMAT_PDF, 1)
        == HTTP_STATUS_CONTINUE;
    std::vector<char> buffer(1 << 16);
    off_t at = 0;
    while (sent) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0) {
            sent = false;
            break;
        }
        if (n == 0)
            break;
        at += n;
        sent = cupsWriteRequestData(http, buffer.data(), std::size_t(n)) == HTTP_STATUS_CONTINUE;
        progress();
    }
    const ipp_status_t finished = cupsFinishDocument(http, queue.constData());
    if (!sent || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
        fail(QStringLiteral("Die Warteschlange „%1“ hat das Dokument nicht ganz erhalten")
                 .arg(queueText));
        if (!TimedOut(http))
            cupsCancelJob2(http, queue.constData(), job, 0);
        httpClose(http);
        return result;
    }
    httpClose(http);
    result.JobId = job;
    return result;
}
} // namespace

CupsJobResult SubmitPdfToQueue(const QString& printerName, int fd, const CupsOptions& options)
{
    // CUPS gives up a single wait at the time limit but may try again on its own; the exchange
    // runs on a worker, and the job ends once the scheduler has been silent for the limit.
    using Clock = std::chrono::steady_clock;
    struct Shared {
        std::atomic<Clock::rep> lastAnswer { Clock::now().time_since_epoch().count() };
        std::promise<CupsJobResult> result;
    };
    auto shared = std::make_shared<Shared>();
    std::future<CupsJobResult> finished = shared->result.get_future();
    const Scheduler scheduler { cupsServer(), ippPort(), cupsEncryption() };
    const int own = ::dup(fd); // the worker's own: the caller may close and remove its file
    if (own < 0)
        return { 0, QStringLiteral("Die Druckdatei kann nicht gelesen werden") };
    std::thread([shared, scheduler, printerName, own, options] {
        CupsJobResult r = Submit(scheduler, printerName, own, options,
            [&shared] { shared->lastAnswer = Clock::now().time_since_epoch().count(); });
        ::close(own);
        shared->result.set_value(r);
    }).detach();
    const auto limit = std::chrono::milliseconds(PrintSystemTimeLimitMs());
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const Clock::time_point last { Clock::duration(shared->lastAnswer.load()) };
        if (Clock::now() - last > limit)
            return { 0, PrintSystemSilentText() };
    }
    return finished.get();
}
