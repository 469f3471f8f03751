#include "core/base/workerpool.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <system_error>

int WorkerThreadCount()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("KELVORA_THREADS", &ok);
    // More threads than this only hold more decoded pictures at once; they gain nothing.
    constexpr int kMaxThreads = 64;
    if (ok && wanted >= 1)
        return std::min(wanted, kMaxThreads);
    return std::clamp(QThread::idealThreadCount(), 1, kMaxThreads);
}

WorkerPool::WorkerPool(int threads)
{
    m_threads.reserve(std::size_t(std::max(threads, 0)));
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { Run(); });
        } catch (const std::system_error&) {
            break; // the threads already started do the work
        }
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear(); // their futures report a broken promise; nobody waits for them
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void WorkerPool::Push(std::function<void()> job)
{
    if (m_threads.empty()) {
        job();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void WorkerPool::Run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(); // a packaged task: its exception goes to its future
    }
}
