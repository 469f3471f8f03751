#pragma once
// What the CUPS scheduler knows about a queue that Qt's public printer API does not tell, the
// sending of a finished document to a queue with the job's acceptance checked, and the time
// limit on every call into the print system.
#include "core/print/printerdevice.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The queue's default resolution in dots per inch (the one its driver prints at when nothing else
// is asked), or 0 when no scheduler answers or the queue names none. An empty name asks for the
// scheduler's default queue.
int CupsDefaultResolution(const QString& printerName);

// How long a call into the print system may wait for an answer: 30 s. The environment variable
// KELVORA_PRINT_SYSTEM_TIMEOUT_MS sets another limit (tests use a short one).
int PrintSystemTimeLimitMs();
// "Drucksystem antwortet nicht", with the limit.
QString PrintSystemSilentText();
// Runs Call on a worker thread and waits at most the time limit for it. False when it did not
// end in time: it is then left waiting (nothing can stop a call that waits for an answer), so
// whatever it uses must outlive it; the batch ends the process.
bool RunWithinTimeLimit(std::function<void()> call);

// Whether the scheduler answers, asked by CheckPrintSystem.
enum class PrintSystemState {
    Answers, // it answered (an error status is an answer too)
    Unreachable, // no scheduler there: every call fails at once, nothing hangs
    Silent, // it took the connection and did not answer within the time limit
};
// Asks the scheduler the calling thread would use for its default queue, on a worker, waiting at
// most the time limit. A silent scheduler is left for good: from then on every call into the
// print system in this process, Qt's own included, finds no scheduler and fails at once (Qt then
// offers no queue), rather than wait for an answer that may never come. Once silenced, it says
// Silent at once without asking again. WhileWaiting, if given, is called about every 50 ms
// during the wait (a window repaints).
PrintSystemState CheckPrintSystem(const std::function<void()>& whileWaiting = {});
// True once CheckPrintSystem found the scheduler silent.
bool PrintSystemSilenced();
// For a process that writes PDF files only: from now on no call into the print system, Qt's
// own included (a Qt printer asks for the queues when it is made), reaches a scheduler or waits
// for one; each fails at once as if there were none.
void DoWithoutPrintSystem();

using CupsOptions = QList<QPair<QByteArray, QByteArray>>;
struct CupsJobResult {
    int JobId = 0; // the scheduler's job number once it accepted the whole document
    QString Error; // German, when it did not: the scheduler's reason and the queue's state
};
// Called while a job is sent (see DeliveryWait).
using PrintSystemWait = DeliveryWait;
// Sends the PDF document behind Fd (read from its start) to Queue ("name" or "name/instance")
// as one job with Options. The job ends once the scheduler was silent for the time limit or
// WhileWaiting gave it up; a job given up is cancelled should the scheduler answer later, so a
// print reported as failed is never printed after all.
CupsJobResult SubmitPdfToQueue(const QString& queue, int fd, const CupsOptions& options,
    const PrintSystemWait& whileWaiting = {});
// The reason SubmitPdfToQueue gives for a job that WhileWaiting gave up.
QString PrintSystemWaitCancelledText();
