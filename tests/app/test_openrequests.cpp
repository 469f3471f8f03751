// "Open with" on a running Kelvora: a second start hands its pictures over a local socket; the
// window's side reads them without ever waiting for a client.
#include "app/openrequests.h"
#include "support/tempdir.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Names as a file manager hands them over: spaces, a newline, a Latin-1 byte.
const QList<QByteArray> kNames { QByteArrayLiteral("/tmp/Urlaub 2024/a b.jpg"),
    QByteArrayLiteral("/tmp/zwei\nZeilen.jpg"), QByteArrayLiteral("/tmp/\xC4pfel.jpg") };

class OpenRequestTest : public TempDirTest
{
protected:
    // Serves on the test's own socket and collects what arrives.
    std::unique_ptr<OpenRequestServer> Serve()
    {
        return std::make_unique<OpenRequestServer>(
            socket, [this](const QList<QByteArray>& names) { received << names; });
    }
    // Hands Names over from another thread, as another process would, while this one serves.
    bool HandOver(const QList<QByteArray>& names)
    {
        auto done
            = std::async(std::launch::async, [&] { return HandToRunningWindow(socket, names); });
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // the names reach the window after the answer
        return done.get();
    }

    QString socket = PathOf(QStringLiteral("kelvora.socket"));
    QList<QList<QByteArray>> received;
};
} // namespace

TEST(OpenRequest, EncodedNamesComeBackByteExactAndMalformedRequestsAreRefused)
{
    bool bad = true;
    EXPECT_EQ(DecodeOpenRequest(EncodeOpenRequest(kNames), bad), kNames);
    EXPECT_FALSE(bad);
    EXPECT_EQ(DecodeOpenRequest(EncodeOpenRequest({}), bad), QList<QByteArray>());

    const QByteArray whole = EncodeOpenRequest(kNames);
    struct Case {
        const char* what;
        QByteArray data;
        bool bad;
    } cases[] = {
        { "half a request", whole.left(whole.size() / 2), false },
        { "the magic line alone", whole.left(15), false },
        { "another protocol", QByteArrayLiteral("GET / HTTP/1.0\r\n\r\n"), true },
        { "words after the request", whole + "x", true },
        { "a million names", QByteArray("KELVORA-OPEN 1\n\x00\x0f\x42\x40", 19), true },
        { "an empty name", QByteArray("KELVORA-OPEN 1\n\x00\x00\x00\x01\x00\x00\x00\x00", 23),
            true },
        { "a name of 2 GB", QByteArray("KELVORA-OPEN 1\n\x00\x00\x00\x01\x7f\xff\xff\xff", 23),
            true },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeOpenRequest(c.data, bad)) << c.what;
        EXPECT_EQ(bad, c.bad) << c.what;
    }
}

TEST_F(OpenRequestTest, NamesReachTheRunningWindowAndNothingListensAfterIt)
{
    EXPECT_FALSE(HandToRunningWindow(socket, kNames)) << "no window runs yet";
    auto server = Serve();
    ASSERT_TRUE(server->Listening());
    EXPECT_TRUE(HandOver(kNames));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], kNames);
    server.reset();
    EXPECT_FALSE(HandToRunningWindow(socket, kNames));
}

TEST_F(OpenRequestTest, AStaleSocketIsReplaced)
{
    // What a window that crashed leaves: the socket file, with nobody listening.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socket);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socket));
    EXPECT_FALSE(HandToRunningWindow(socket, kNames));
    auto server = Serve();
    EXPECT_TRUE(server->Listening());
    EXPECT_TRUE(HandOver(kNames));
    EXPECT_EQ(received.size(), 1);
}

TEST_F(OpenRequestTest, AClientThatStopsOrSpeaksAnotherProtocolHoldsNothingUp)
{
    auto server = Serve();
    QLocalSocket stalled;
    stalled.connectToServer(socket);
    ASSERT_TRUE(stalled.waitForConnected(1000));
    stalled.write(EncodeOpenRequest(kNames).left(20));
    stalled.flush();
    QLocalSocket foreign;
    foreign.connectToServer(socket);
    ASSERT_TRUE(foreign.waitForConnected(1000));
    foreign.write("GET / HTTP/1.0\r\n\r\n");
    foreign.flush();
    QTest::qWait(50);
    // The window goes on serving while the first never finishes.
    EXPECT_TRUE(HandOver({ kNames[0] }));
    EXPECT_EQ(received, QList<QList<QByteArray>> { { kNames[0] } });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return foreign.state() == QLocalSocket::UnconnectedState; }, 1000));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return stalled.state() == QLocalSocket::UnconnectedState; }, 5000))
        << "a client that stops sending is dropped";
}

// The second start of the real program: it hands its pictures, named relative to its folder,
// to the window of this user and display, and ends at once.
TEST_F(OpenRequestTest, ASecondStartHandsItsPicturesOverAndEnds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":47"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    qputenv("DISPLAY", ":47");
    qunsetenv("WAYLAND_DISPLAY");
    socket = OpenRequestSocketName();
    auto server = Serve();
    ASSERT_TRUE(server->Listening());
    QProcess second;
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(dir.path());
    second.start(QStringLiteral(KELVORA_EXE),
        { QStringLiteral("bild eins.jpg"), QStringLiteral("/tmp/zwei.png") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0],
        (QList<QByteArray> { QFile::encodeName(dir.path()) + "/bild eins.jpg", "/tmp/zwei.png" }));
}
