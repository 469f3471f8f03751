#pragma once
// Printing from the command line without a window: the pictures go through the very catalogue,
// layout and print code of the "Drucken" button; the questions the print would ask are answered
// by the options; every message goes to standard error. Needs a QApplication.
#include "app/commandline.h"

// Returns the exit status: 0 when everything was printed, 1 when the job failed or a picture
// could not be printed.
int RunBatchPrint(const BatchOptions& options);
