#pragma once
// A small fixed set of worker threads for work spread over the processor's cores (decoding the
// pictures of a batch beside the window thread). Tasks start in the order they are handed in;
// each hands back its result, or its exception, through a future. Destroying the pool drops the
// tasks not yet started and waits for the ones running.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Threads for work spread over the cores: KELVORA_THREADS when it is a number from 1 up (1 keeps
// all the work on the calling thread), otherwise one per core.
int WorkerThreadCount();

class WorkerPool
{
public:
    // Starts up to Threads threads; when the system gives none, tasks run on the caller.
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return int(m_threads.size()); }

    template <class Task> std::future<std::invoke_result_t<Task>> Submit(Task task)
    {
        using Result = std::invoke_result_t<Task>;
        auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> future = job->get_future();
        Push([job] { (*job)(); });
        return future;
    }

private:
    void Push(std::function<void()> job);
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
