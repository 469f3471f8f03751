#pragma once
// A print system that never answers: a loopback socket whose connections the kernel accepts (its
// backlog) and nobody ever reads or answers. For the tests of the print system's time limit.
#include <QString>

class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Listening() const { return m_port != 0; }
    // "127.0.0.1:PORT", as CUPS_SERVER or cupsSetServer take it.
    QString Address() const;

private:
    int m_fd = -1;
    int m_port = 0;
};
