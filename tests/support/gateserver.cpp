/*
 * Relays stream connections from a Unix socket of its own to a scheduler's socket, but holds them
 * back until the gate is opened. The constructor binds, listens and starts one accepting thread,
 * which gives each client a thread of its own running Pass. These threads share only the two
 * atomic flags, which they poll at short intervals, so opening or stopping needs no wake-up.
 */
#include "support/gateserver.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
sockaddr_un UnixAddress(const QByteArray& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and the last byte is never written, so even a path cut to fit ends
    // in a null.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    return address;
}
} // namespace

GateServer::GateServer(const QByteArray& schedulerSocket)
    : m_target(schedulerSocket)
    , m_path(QFile::encodeName(m_dir.filePath(QStringLiteral("gate.sock"))))
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = UnixAddress(m_path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(fd, 64) != 0) {
        if (fd >= 0)
            ::close(fd);
        // m_fd stays -1 here, so Listening() is false and the destructor finds no thread to join.
        return;
    }
    m_fd = fd;
    m_acceptor = std::thread([this] { Accept(); });
}

GateServer::~GateServer()
{
    m_stop = true;
    // The acceptor goes first: after that no thread is added to m_connections while the loop joins
    // them. Pass never takes the mutex, so joining under it cannot deadlock.
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (std::thread& t : m_connections)
        t.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void GateServer::Accept()
{
    while (!m_stop) {
        pollfd p { m_fd, POLLIN, 0 };
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connections.emplace_back([this, client] { Pass(client); });
    }
}

void GateServer::Pass(int client)
{
    // The client is already accepted, so it sees a connection that stays silent.
    while (!m_open && !m_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = UnixAddress(m_target);
    if (m_stop || server < 0
        || ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0)
            ::close(server);
        ::close(client);
        return;
    }
    // Both ways until either side closes.
    char buffer[1 << 14];
    pollfd ends[2] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
    bool closed = false;
    while (!m_stop && !closed) {
        if (::poll(ends, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2 && !closed; ++i) {
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
            // End of stream, an error or a short send ends the relay in both directions.
            closed = n <= 0 || ::send(ends[1 - i].fd, buffer, std::size_t(n), MSG_NOSIGNAL) != n;
        }
    }
    ::close(server);
    ::close(client);
}
