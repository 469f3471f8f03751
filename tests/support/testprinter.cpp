/*
 * Reads the test queue's settings from the environment and waits for it through its script.
 */
#include "support/testprinter.h"

#include "support/pdftools.h"

TestPrinterQueue TestPrinterQueue::FromEnvironment()
{
    return { qEnvironmentVariable("KELVORA_TEST_PRINTER_DIR"),
        qEnvironmentVariable("KELVORA_TEST_PRINTER_OUTPUT"), qEnvironmentVariable("PRINTER") };
}

bool TestPrinterQueue::WaitUntilIdle() const
{
    const QString script = QStringLiteral(KELVORA_SOURCE_DIR "/scripts/test-printer.sh");
    // Null means failure, so a script that succeeds without printing still counts.
    return !RunTool(QStringLiteral("bash"), { script, QStringLiteral("--wait"), dir }).isNull();
}
