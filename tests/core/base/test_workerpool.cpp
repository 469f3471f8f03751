// The worker pool: how many threads KELVORA_THREADS asks for, results and exceptions through the
// futures, and a pool destroyed with work still queued.
#include "core/base/workerpool.h"

#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{

TEST(WorkerPoolTest, ThreadCountFromTheEnvironment)
{
    const int cores = std::max(1, QThread::idealThreadCount());
    struct Row {
        const char* value; // null: not set
        int expected;
    };
    const Row rows[] = {
        { nullptr, cores },
        { "1", 1 },
        { "3", 3 },
        { "0", cores }, // no threads at all makes no sense: one per core
        { "-2", cores },
        { "zwei", cores },
        { "", cores },
        { "100000", 64 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value ? r.value : "(not set)");
        if (r.value)
            qputenv("KELVORA_THREADS", r.value);
        else
            qunsetenv("KELVORA_THREADS");
        EXPECT_EQ(WorkerThreadCount(), std::min(r.expected, 64));
    }
    qunsetenv("KELVORA_THREADS");
}

TEST(WorkerPoolTest, ResultsAndExceptionsComeBackThroughTheFutures)
{
    WorkerPool pool(2);
    EXPECT_EQ(pool.Threads(), 2);
    std::vector<std::future<int>> results;
    for (int i = 0; i < 20; ++i)
        results.push_back(pool.Submit([i] {
            if (i == 7)
                throw std::runtime_error("sieben");
            return i * i;
        }));
    for (int i = 0; i < 20; ++i) {
        if (i == 7)
            EXPECT_THROW(results[std::size_t(i)].get(), std::runtime_error);
        else
            EXPECT_EQ(results[std::size_t(i)].get(), i * i);
    }
}

TEST(WorkerPoolTest, DestroyedPoolFinishesRunningTasksAndDropsTheQueued)
{
    std::atomic<int> ran { 0 };
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::vector<std::future<void>> queued;
    std::thread opener;
    {
        WorkerPool pool(1);
        std::promise<void> started;
        auto running = pool.Submit([&, gate] {
            started.set_value();
            gate.wait();
            ++ran;
        });
        for (int i = 0; i < 5; ++i)
            queued.push_back(pool.Submit([&] { ++ran; }));
        started.get_future().wait();
        // The first task is let go once the queued ones were dropped (or, should the pool keep
        // them, after a while, so that the test fails instead of hanging).
        opener = std::thread([&] {
            for (std::future<void>& f : queued)
                f.wait_for(std::chrono::seconds(10));
            release.set_value();
        });
    } // the pool goes while its first task still runs
    opener.join();
    EXPECT_EQ(ran.load(), 1);
    for (std::future<void>& f : queued) {
        try {
            f.get();
            ADD_FAILURE() << "a queued task ran";
        } catch (const std::future_error& e) {
            EXPECT_EQ(e.code(), std::future_errc::broken_promise);
        }
    }
}
} // namespace
