#pragma once
// The private print queue that scripts/test.sh starts (scripts/test-printer.sh): its folder, the
// PDF file each job is written to, and its name, from the environment. Under CI=true a test that
// finds no queue fails; elsewhere it is skipped.
#include <QString>

#include <gtest/gtest.h>

struct TestPrinterQueue {
    QString dir; // the scheduler's folder (logs in dir/log)
    QString output; // the PDF file each job writes (the next job overwrites it)
    QString name; // the queue, also the default printer

    static TestPrinterQueue FromEnvironment();
    bool Available() const { return !dir.isEmpty() && !output.isEmpty() && !name.isEmpty(); }
    // True once the queue has finished every job, so its output file is complete.
    bool WaitUntilIdle() const;
};

// In a test body or SetUp: Queue := the test queue, or fail (CI) or skip the test.
#define REQUIRE_TEST_PRINTER(queue)                                                                \
    do {                                                                                           \
        queue = TestPrinterQueue::FromEnvironment();                                               \
        if (!queue.Available()) {                                                                  \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << "no test printer: scripts/test.sh starts it (scripts/test-printer.sh)";  \
            GTEST_SKIP() << "no test printer; run scripts/test.sh, which starts one";              \
        }                                                                                          \
    } while (0)
