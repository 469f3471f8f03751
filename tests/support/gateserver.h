#pragma once
// A print system that answers only once let through: a Unix socket whose connections are passed
// on to a scheduler's own socket after Open; until then nothing is read or answered. For the
// tests of what happens when a scheduler that was silent answers after all.
#include <QByteArray>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

class GateServer
{
public:
    explicit GateServer(const QByteArray& schedulerSocket);
    ~GateServer();
    GateServer(const GateServer&) = delete;
    GateServer& operator=(const GateServer&) = delete;

    bool Listening() const { return m_fd >= 0; }
    // The gate's socket, as CUPS_SERVER or cupsSetServer take it.
    QByteArray Address() const { return m_path; }
    // From now on every connection, waiting ones included, reaches the scheduler.
    void Open() { m_open = true; }

private:
    void Accept();
    void Pass(int client);

    QByteArray m_target;
    QTemporaryDir m_dir;
    QByteArray m_path;
    int m_fd = -1;
    std::atomic<bool> m_open { false };
    std::atomic<bool> m_stop { false };
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_connections;
};
