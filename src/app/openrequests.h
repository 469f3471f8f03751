#pragma once
// One window for "Open with": a second start of Kelvora for the same user and display hands
// its pictures to the window that runs (added as if dropped, the window raised) and ends.
//
// The two talk over a local socket in the user's runtime folder. A request is the magic line
// "KELVORA-OPEN 1\n", a count and that many file names, each a 32-bit big-endian length and the
// name's bytes exactly as the system gave them (a name may hold newlines or bytes that are not
// UTF-8). The window answers "OK\n" once it has the names. Anything else is dropped unread; a
// client that stops sending is dropped after a few seconds, and the window never waits for one.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The socket of this user and display: in XDG_RUNTIME_DIR where it is set (a folder only the
// user can enter), otherwise in the temporary folder with the user id in the name.
QString OpenRequestSocketName();

// The request for Names (absolute, as bytes).
QByteArray EncodeOpenRequest(const QList<QByteArray>& names);
// The names of a whole request; nothing while it is incomplete. Throws nothing: a request that
// is malformed or larger than the limits sets Bad.
std::optional<QList<QByteArray>> DecodeOpenRequest(const QByteArray& data, bool& bad);

// Hands Names to the window that runs on Socket; true once it confirmed them. False at once
// when none listens there (or the socket is stale), and after TimeoutMs when it does not answer.
bool HandToRunningWindow(
    const QString& socket, const QList<QByteArray>& names, int timeoutMs = 1000);

// The window's side: listens on Socket (replacing a stale socket of a window that crashed)
// and calls Open with the names of every request.
class OpenRequestServer : public QObject
{
public:
    using OpenHook = std::function<void(const QList<QByteArray>& names)>;
    OpenRequestServer(const QString& socket, OpenHook open, QObject* parent = nullptr);
    ~OpenRequestServer() override;
    // False when another process listens there or the socket cannot be made; the window then
    // simply runs on its own.
    bool Listening() const;

private:
    void Accept();
    void Read(QLocalSocket* client);

    QLocalServer* m_server;
    OpenHook m_open;
};
