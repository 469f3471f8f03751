#pragma once
// What the CUPS scheduler knows about a queue that Qt's public printer API does not tell.
#include <QString>

// The queue's default resolution in dots per inch (the one its driver prints at when nothing else
// is asked), or 0 when no scheduler answers or the queue names none. An empty name asks for the
// scheduler's default queue.
int CupsDefaultResolution(const QString& printerName);
