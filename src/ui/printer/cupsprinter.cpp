#include "ui/printer/cupsprinter.h"

#include "core/base/systemerror.h"

#include <QStringList>

#include <algorithm>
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

namespace
{
// Waits at most the time limit for Finished; WhileWaiting, if given, is called about every 50 ms
// meanwhile (a window repaints). Returns whether it was ready in time.
template <class T>
bool ReadyWithinTimeLimit(const std::future<T>& finished, const std::function<void()>& whileWaiting)
{
    using Clock = std::chrono::steady_clock;
    const Clock::duration limit = std::chrono::milliseconds(PrintSystemTimeLimitMs());
    const Clock::time_point end = Clock::now() + limit;
    const Clock::duration step = whileWaiting ? std::chrono::milliseconds(50) : limit;
    for (;;) {
        if (finished.wait_for(std::min(step, end - Clock::now())) == std::future_status::ready)
            return true;
        if (Clock::now() >= end)
            return false;
        if (whileWaiting)
            whileWaiting();
    }
}
} // namespace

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
    return ReadyWithinTimeLimit(finished, {});
}

namespace
{
// Gives up a wait that reached the time limit instead of waiting again.
int GiveUp(http_t*, void*)
{
    return 0;
}

// What the scheduler says about Queue, in German: whether it accepts jobs (unless the reason
// said so already), whether it is stopped, and its own message, which the queue's keeper wrote
// (it tells why and until when); empty when it says nothing.
QString QueueState(http_t* http, const QByteArray& queue, bool acceptanceSaid)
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
    if (a && !ippGetBoolean(a, 0) && !acceptanceSaid)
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

// Why the scheduler refused the last request, in German. CUPS's own words (English) follow in
// brackets only for a refusal without a German text here, where they are all there is to go on.
QString RefusalReason()
{
    const ipp_status_t status = cupsLastError();
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("sie nimmt keine Aufträge an");
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return QStringLiteral("das Dokument ist dem Drucksystem zu groß");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("die Warteschlange gibt es nicht (mehr)");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("keine Berechtigung, auf ihr zu drucken");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("sie kann keine PDF-Dokumente drucken");
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
        return QStringLiteral("zu viele Aufträge warten schon");
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_TEMPORARY:
        return QStringLiteral("das Drucksystem ist gerade nicht bereit; später noch einmal "
                              "versuchen");
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return QStringLiteral("sie ist abgeschaltet");
    case IPP_STATUS_ERROR_INTERNAL:
        return QStringLiteral("interner Fehler des Drucksystems");
    case IPP_STATUS_ERROR_TIMEOUT:
        return QStringLiteral("keine Antwort in der Wartezeit");
    default:
        break;
    }
    return QStringLiteral("Fehler des Drucksystems (%1)")
        .arg(QString::fromLocal8Bit(cupsLastErrorString()));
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

    static Scheduler OfThisThread() { return { cupsServer(), ippPort(), cupsEncryption() }; }
    http_t* Connect(int limitMs) const
    {
        return httpConnect2(
            server.constData(), port, nullptr, AF_UNSPEC, encryption, 1, limitMs, nullptr);
    }
};

// Withdraws a job whose sending was given up, over a connection of its own: the one that sent
// it may be in the middle of a request.
void CancelJob(const Scheduler& scheduler, const QByteArray& queue, int job)
{
    const int limitMs = PrintSystemTimeLimitMs();
    if (http_t* http = scheduler.Connect(limitMs)) {
        httpSetTimeout(http, limitMs / 1000.0, GiveUp, nullptr);
        cupsCancelJob2(http, queue.constData(), job, 0);
        httpClose(http);
    }
}

// CUPS expects the queue without the instance; the instance only chose the options.
QByteArray QueueOf(const QString& printerName)
{
    return printerName.section(QLatin1Char('/'), 0, 0).toLocal8Bit();
}

enum class Sending { Sent, Failed, GivenUp };

// Sends the document behind Fd as Job's one document, in parts.
Sending SendDocument(
    http_t* http, const QByteArray& queue, int job, int fd, const std::function<bool()>& goOn)
{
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
        if (!goOn())
            return Sending::GivenUp;
    }
    const ipp_status_t finished = cupsFinishDocument(http, queue.constData());
    if (!goOn())
        return Sending::GivenUp;
    return sent && finished <= IPP_STATUS_OK_EVENTS_COMPLETE ? Sending::Sent : Sending::Failed;
}

// The exchange with the scheduler. GoOn is called after every answer and every part of the
// document sent; once it says false the job is given up, and withdrawn if it was created.
CupsJobResult Submit(const Scheduler& scheduler, const QString& printerName, int fd,
    const CupsOptions& options, const std::function<bool()>& goOn)
{
    CupsJobResult result;
    const int limitMs = PrintSystemTimeLimitMs();
    const QByteArray queue = QueueOf(printerName);
    const QString queueText = QString::fromLocal8Bit(queue);
    http_t* http = scheduler.Connect(limitMs);
    if (!http) {
        result.Error = errno == ETIMEDOUT
            ? PrintSystemSilentText()
            : QStringLiteral("Das Drucksystem ist nicht erreichbar: %1")
                  .arg(SystemErrorText(errno));
        return result;
    }
    httpSetTimeout(http, limitMs / 1000.0, GiveUp, nullptr);
    auto fail = [&](const QString& what) {
        if (TimedOut(http))
            result.Error = PrintSystemSilentText();
        else
            result.Error = what + QStringLiteral(": ") + RefusalReason();
        return result;
    };
    auto givenUp = [&](int job) {
        httpClose(http);
        if (job > 0)
            CancelJob(scheduler, queue, job);
        result.Error = PrintSystemWaitCancelledText();
        return result;
    };
    if (!goOn())
        return givenUp(0);
    std::vector<cups_option_t> opts;
    for (const auto& o : options)
        opts.push_back(
            { const_cast<char*>(o.first.constData()), const_cast<char*>(o.second.constData()) });
    const int job = cupsCreateJob(
        http, queue.constData(), "Kelvora", int(opts.size()), opts.empty() ? nullptr : opts.data());
    if (job > 0 && !goOn())
        return givenUp(job);
    if (job <= 0) {
        const bool notAccepting = cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
        fail(QStringLiteral("Die Warteschlange „%1“ hat den Auftrag abgelehnt").arg(queueText));
        if (!TimedOut(http)) {
            QString state = QueueState(http, queue, notAccepting);
            if (!state.isEmpty())
                result.Error += QStringLiteral(" (%1)").arg(state);
        }
        httpClose(http);
        return result;
    }
    const Sending sending = SendDocument(http, queue, job, fd, goOn);
    if (sending == Sending::GivenUp)
        return givenUp(job);
    if (sending == Sending::Failed) {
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

// What a job being sent waits for, for its progress window.
QString WaitingText(const QString& printerName, qint64 silentMs)
{
    if (silentMs < 1000)
        return QStringLiteral("sende an %1 ...").arg(printerName);
    return QStringLiteral("warte auf das Drucksystem (%1 s) ...").arg(silentMs / 1000);
}
} // namespace

QString PrintSystemWaitCancelledText()
{
    return QStringLiteral("abgebrochen, bevor das Drucksystem den Auftrag angenommen hat");
}

CupsJobResult SubmitPdfToQueue(const QString& printerName, int fd, const CupsOptions& options,
    const PrintSystemWait& whileWaiting)
{
    // CUPS gives up a single wait at the time limit but may try again on its own; the exchange
    // runs on a worker, and the job ends once the scheduler has been silent for the limit.
    using Clock = std::chrono::steady_clock;
    // Who ended the job: the worker once the scheduler accepted it, or the caller that gave it
    // up; whichever comes first decides, so a job reported as failed is never kept.
    enum Phase { kSending, kAccepted, kGivenUp };
    struct Shared {
        std::atomic<Clock::rep> lastAnswer { Clock::now().time_since_epoch().count() };
        std::atomic<int> phase { kSending };
        std::promise<CupsJobResult> result;
    };
    auto shared = std::make_shared<Shared>();
    std::future<CupsJobResult> finished = shared->result.get_future();
    const Scheduler scheduler = Scheduler::OfThisThread();
    const int own = ::dup(fd); // the worker's own: the caller may close and remove its file
    if (own < 0)
        return { 0, QStringLiteral("Die Druckdatei kann nicht gelesen werden") };
    std::thread([shared, scheduler, printerName, own, options] {
        CupsJobResult r = Submit(scheduler, printerName, own, options, [&shared] {
            shared->lastAnswer = Clock::now().time_since_epoch().count();
            return shared->phase.load() != kGivenUp;
        });
        ::close(own);
        int sending = kSending;
        if (r.JobId > 0 && !shared->phase.compare_exchange_strong(sending, kAccepted)) {
            CancelJob(scheduler, QueueOf(printerName), r.JobId);
            r = { 0, PrintSystemWaitCancelledText() };
        }
        shared->result.set_value(r);
    }).detach();
    // Gives the job up unless the worker has just had it accepted; then that is the answer.
    auto giveUp = [&shared, &finished](const QString& reason) {
        int sending = kSending;
        if (shared->phase.compare_exchange_strong(sending, kGivenUp))
            return CupsJobResult { 0, reason };
        return finished.get();
    };
    const auto limit = std::chrono::milliseconds(PrintSystemTimeLimitMs());
    while (finished.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const Clock::time_point last { Clock::duration(shared->lastAnswer.load()) };
        const auto silent = Clock::now() - last;
        if (silent > limit)
            return giveUp(PrintSystemSilentText());
        const qint64 silentMs
            = std::chrono::duration_cast<std::chrono::milliseconds>(silent).count();
        if (whileWaiting && whileWaiting(WaitingText(printerName, silentMs)))
            return giveUp(PrintSystemWaitCancelledText());
    }
    return finished.get();
}

namespace
{
std::atomic<bool> g_silenced { false };
// A scheduler address that cannot exist (nothing can be made below /dev/null): every connection
// to it fails at once.
constexpr char kNoScheduler[] = "/dev/null/kelvora-print-system-silent";

PrintSystemState AskScheduler(const Scheduler& scheduler, int limitMs)
{
    http_t* http = scheduler.Connect(limitMs);
    if (!http)
        return errno == ETIMEDOUT ? PrintSystemState::Silent : PrintSystemState::Unreachable;
    httpSetTimeout(http, limitMs / 1000.0, GiveUp, nullptr);
    ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    const PrintSystemState state = response ? PrintSystemState::Answers
        : TimedOut(http)                    ? PrintSystemState::Silent
                                            : PrintSystemState::Unreachable;
    ippDelete(response);
    httpClose(http);
    return state;
}

void PointAtNoScheduler()
{
    // CUPS keeps the scheduler per thread: threads that start later read the environment, this
    // one (where Qt asks) may have been told another one.
    qputenv("CUPS_SERVER", kNoScheduler);
    cupsSetServer(kNoScheduler);
}

void LeavePrintSystem()
{
    g_silenced = true;
    PointAtNoScheduler();
}
} // namespace

void DoWithoutPrintSystem()
{
    PointAtNoScheduler();
}

PrintSystemState CheckPrintSystem(const std::function<void()>& whileWaiting)
{
    if (g_silenced)
        return PrintSystemState::Silent;
    const Scheduler scheduler = Scheduler::OfThisThread();
    const int limitMs = PrintSystemTimeLimitMs();
    auto answer = std::make_shared<std::promise<PrintSystemState>>();
    std::future<PrintSystemState> asked = answer->get_future();
    std::thread([answer, scheduler, limitMs] {
        answer->set_value(AskScheduler(scheduler, limitMs));
    }).detach();
    const PrintSystemState state
        = ReadyWithinTimeLimit(asked, whileWaiting) ? asked.get() : PrintSystemState::Silent;
    if (state == PrintSystemState::Silent)
        LeavePrintSystem();
    return state;
}

bool PrintSystemSilenced()
{
    return g_silenced;
}
