/*
 * Carries file names from a second start to the window that already runs, over a local socket. The
 * sender encodes its names into one request, writes it and waits for a short confirmation. On the
 * window's side each connection collects its bytes until the decoder finds a whole request; then
 * the confirmation goes out and the names reach the hook from the event loop. Encoder and decoder
 * must change together, as must the confirmation and the sender's check of it.
 */
#include "app/openrequests.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#include <unistd.h>

namespace
{
const QByteArray kMagic = QByteArrayLiteral("KELVORA-OPEN 1\n");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");
// Limits of a request: far beyond what a file manager hands over, far below harm.
constexpr quint32 kMaxNames = 10000;
constexpr quint32 kMaxNameBytes = 4096;
// This total can bite before the other two limits do: 10000 names of 4096 bytes would come to
// about 41 MB, while 8 << 20 is 8388608 bytes.
constexpr int kMaxRequestBytes = 8 << 20;
constexpr int kClientTimeoutMs = 3000;

QByteArray Word(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The display's name as a part of a file name.
QString DisplayPart()
{
    QByteArray display = qgetenv("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qgetenv("DISPLAY");
    QString part;
    // Every other character becomes an underscore, so that a slash in the variable cannot lead
    // into another folder: ":0" gives "_0".
    for (const char c : display)
        part += QChar::fromLatin1(c).isLetterOrNumber() ? QChar::fromLatin1(c) : u'_';
    return part.isEmpty() ? QStringLiteral("none") : part;
}
} // namespace

QString OpenRequestSocketName()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/kelvora-") + DisplayPart() + QStringLiteral(".socket");
    return QDir::tempPath() + QStringLiteral("/kelvora-%1-").arg(getuid()) + DisplayPart()
        + QStringLiteral(".socket");
}

// A single name "/a" makes 25 bytes: 15 of magic, 4 of count, 4 of length and 2 of name.
QByteArray EncodeOpenRequest(const QList<QByteArray>& names)
{
    QByteArray request = kMagic + Word(quint32(names.size()));
    for (const QByteArray& name : names)
        request += Word(quint32(name.size())) + name;
    return request;
}

// Nothing with bad false means that more bytes may still complete the request; with bad true no
// further bytes can help.
std::optional<QList<QByteArray>> DecodeOpenRequest(const QByteArray& data, bool& bad)
{
    bad = false;
    // Only the part received so far is compared, so "KELV" counts as incomplete and not as
    // malformed.
    const qsizetype magic = std::min(data.size(), kMagic.size());
    if (data.left(magic) != kMagic.left(magic) || data.size() > kMaxRequestBytes) {
        bad = true;
        return std::nullopt;
    }
    qsizetype at = kMagic.size();
    auto word = [&](quint32& value) {
        // The sizes are signed: with 4 bytes received, 4 - 15 gives -11, which rightly counts as
        // too few.
        if (data.size() - at < 4)
            return false;
        value = qFromBigEndian<quint32>(data.constData() + at);
        at += 4;
        return true;
    };
    quint32 count = 0;
    if (!word(count))
        return std::nullopt;
    if (count > kMaxNames) {
        bad = true;
        return std::nullopt;
    }
    QList<QByteArray> names;
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!word(length))
            return std::nullopt;
        // One empty name spoils the whole request, so a sender must not include any.
        if (length == 0 || length > kMaxNameBytes) {
            bad = true;
            return std::nullopt;
        }
        if (data.size() - at < qsizetype(length))
            return std::nullopt;
        names << data.mid(at, length);
        at += length;
    }
    if (at != data.size()) { // more than one request, or words after it
        bad = true;
        return std::nullopt;
    }
    return names;
}

// An empty list is sent too: a start without pictures still brings the running window to the
// front.
bool HandToRunningWindow(const QString& socket, const QList<QByteArray>& names, int timeoutMs)
{
    QLocalSocket client;
    client.connectToServer(socket);
    if (!client.waitForConnected(timeoutMs))
        return false;
    client.write(EncodeOpenRequest(names));
    if (!client.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray answer;
    // The answer may arrive in pieces; a timeout or a closed connection ends the loop, and the
    // comparison below then fails.
    while (answer.size() < kAnswer.size() && client.waitForReadyRead(timeoutMs))
        answer += client.readAll();
    return answer == kAnswer;
}

OpenRequestServer::OpenRequestServer(const QString& socket, OpenHook open, QObject* parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
    , m_open(std::move(open))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socket)
        && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // Nobody answered there a moment ago (the caller asked first): a window that crashed
        // left its socket behind.
        QLocalSocket probe;
        // If something does answer, its socket is left alone and Listening stays false.
        probe.connectToServer(socket);
        if (!probe.waitForConnected(200)) {
            QLocalServer::removeServer(socket);
            m_server->listen(socket);
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &OpenRequestServer::Accept);
}

OpenRequestServer::~OpenRequestServer() = default;

bool OpenRequestServer::Listening() const
{
    return m_server->isListening();
}

void OpenRequestServer::Accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* client = m_server->nextPendingConnection()) {
        client->setParent(this);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { Read(client); });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        // A client that stops sending is not waited for.
        QTimer::singleShot(kClientTimeoutMs, client, [client] { client->abort(); });
    }
}

void OpenRequestServer::Read(QLocalSocket* client)
{
    // Bytes of earlier calls are kept in a property of the socket, so clients never mix, and
    // decoding starts again from the first byte.
    QByteArray data = client->property("request").toByteArray() + client->readAll();
    bool bad = false;
    const std::optional<QList<QByteArray>> names = DecodeOpenRequest(data, bad);
    if (bad) {
        client->abort();
        return;
    }
    if (!names) {
        client->setProperty("request", data);
        return;
    }
    client->setProperty("request", QByteArray());
    // The confirmation goes out before the hook runs, so the sender need not wait while pictures
    // are added.
    client->write(kAnswer);
    client->flush();
    client->disconnectFromServer();
    // Not inside the socket's signal: adding pictures runs the event loop and may ask.
    QTimer::singleShot(0, this, [this, names = *names] { m_open(names); });
}
