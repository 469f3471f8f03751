#pragma once
// Files that must not outlive a job ended from outside (Ctrl+C, kill, a closed terminal): an
// unfinished PDF beside its final name and the spool file of a print queue. While a file is
// registered, SIGINT, SIGTERM and SIGHUP remove it and then end the process as they would have.
// A signal the caller chose to ignore (nohup, a background job) stays ignored.
#include <QByteArray>

// Registers Path (bytes as the system names it); returns a ticket for Forget, or -1 when the
// table is full or the name too long (the file is then simply not removed on a signal).
int RemoveOnSignal(const QByteArray& path);
// The file is finished or gone: a signal leaves it alone again.
void ForgetOnSignal(int ticket);
