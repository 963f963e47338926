// The transport's server end in-process: it owns its connections' threads,
// so stopping it leaves no thread and no session behind, and a connection
// the peer closes leaves the set of live connections.

#include "platform/base/rpc/Messages.h"
#include "platform/base/rpc/RpcClient.h"
#include "server/net/RpcServer.h"
#include "tests/support/RawPeer.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

std::atomic<int> g_sessions{0};
std::atomic<bool> g_inCall{false};
std::atomic<int> g_saved{0};

// "Slow" takes a while, so that a stop meets a call under way; "Save"
// writes, and is counted.
class CountedSession : public RpcSession {
public:
    CountedSession() { ++g_sessions; }
    ~CountedSession() override { --g_sessions; }
    bool writes(const QString &method) const override { return method == QLatin1String("Save"); }
    bool call(const QString &method, QVector<WireValue> &params, QString *) override
    {
        if (method == QLatin1String("Save"))
            ++g_saved;
        if (method == QLatin1String("Slow")) {
            g_inCall = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        if (method == QLatin1String("Big"))
            params.append(WireValue::ofText(QString(16 * 1024 * 1024, QLatin1Char('b'))));
        params.append(WireValue::ofInt(0));
        return true;
    }
};

RpcServerOptions testOptions()
{
    return RpcServerOptions{QStringLiteral("127.0.0.1"), 0, 1u << 20, QStringLiteral("pw")};
}

struct RunningServer {
    explicit RunningServer(RpcServerOptions options = testOptions())
        : server(std::move(options), [](const QString &, const QString &) { return std::make_unique<CountedSession>(); },
                 [this](const QString &line) {
                     std::lock_guard<std::mutex> g(logMutex);
                     logged << line;
                 })
    {
    }
    std::mutex logMutex;
    QStringList logged;
    RpcServer server;
    std::thread loop;

    QString log()
    {
        std::lock_guard<std::mutex> g(logMutex);
        return logged.join(QLatin1Char('\n'));
    }

    bool start()
    {
        QString error;
        if (!server.listen(&error))
            return false;
        loop = std::thread([this] { server.run(); });
        return true;
    }
    ~RunningServer()
    {
        server.stop();
        if (loop.joinable())
            loop.join();
    }
    std::unique_ptr<RpcClient> connect() const
    {
        auto c = std::make_unique<RpcClient>();
        c->setPort(QString::number(server.port()));
        c->setUser(testIdentity(QStringLiteral("T")));
        c->setPassword(QStringLiteral("pw"));
        c->setTimeout(5000);
        c->open();
        return c;
    }
    // The live set settles a moment after the peer's close reaches the server.
    bool waitForActive(int n) const
    {
        for (int i = 0; i < 500; ++i) {
            if (server.activeConnections() == n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

// Sends bytes past Qt on the peer's socket.
bool sendAll(int fd, const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

class TstRpcServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stopEndsEverySessionAndJoinsItsThreads()
    {
        g_inCall = false;
        RunningServer s;
        QVERIFY(s.start());
        auto idle1 = s.connect();
        auto idle2 = s.connect();
        auto busy = s.connect();
        std::thread caller([&] {
            try {
                busy->call(QStringLiteral("Slow"), {});
            } catch (const RpcError &) {
                // The stop may cut the reply off; only the server's side matters here.
            }
        });
        for (int i = 0; i < 5000 && !g_inCall; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int liveBefore = s.server.activeConnections();
        s.server.stop();
        // Back from stop: the call under way has finished and every
        // connection, with its session, is gone, and so are the threads.
        const int sessionsAfter = g_sessions.load();
        const int liveAfter = s.server.activeConnections();
        caller.join();
        QVERIFY(g_inCall);
        QCOMPARE(liveBefore, 3);
        QCOMPARE(sessionsAfter, 0);
        QCOMPARE(liveAfter, 0);
    }

    void connectionsClosedByThePeerLeaveTheLiveSet()
    {
        RunningServer s;
        QVERIFY(s.start());
        std::vector<std::unique_ptr<RpcClient>> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(s.connect());
        // Connections opened and closed quickly while others stay: a
        // descriptor number freed by one is soon handed to the next accept.
        std::atomic<int> failures{0};
        std::vector<std::thread> churn;
        for (int t = 0; t < 6; ++t)
            churn.emplace_back([&] {
                for (int i = 0; i < 20; ++i) {
                    try {
                        auto c = s.connect();
                        c->call(QStringLiteral("Echo"), {});
                    } catch (const RpcError &) {
                        ++failures;
                    }
                }
            });
        for (auto &t : churn)
            t.join();
        QCOMPARE(failures.load(), 0);
        QVERIFY(s.waitForActive(4));
        for (auto &c : held)
            QVERIFY(c->call(QStringLiteral("Echo"), {}).size() == 1);
        held.clear();
        QVERIFY(s.waitForActive(0));
        // A session's clean-up writes, so it runs where writes wait their
        // turn, a moment after its connection has gone.
        for (int i = 0; i < 500 && g_sessions.load() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QCOMPARE(g_sessions.load(), 0);
    }

    void slowButSteadyReaderKeepsItsConnection()
    {
        // A reply of 16 MB that the peer takes 32 KB every 20 ms, for far
        // longer than the time a reply may go unread: it comes whole. A
        // peer that stops reading is closed, and the log says why.
        RpcServerOptions o = testOptions();
        o.replyTimeoutMs = 3000;
        RunningServer s(o);
        QVERIFY(s.start());
        const QByteArray big = frame::encodeBody(messages::encodeCall(QStringLiteral("Big"), {}));
        RawPeer steady, stalled;
        QVERIFY(steady.logOn(s.server.port(), QStringLiteral("pw")));
        QVERIFY(stalled.logOn(s.server.port(), QStringLiteral("pw")));
        const int steadyFd = int(steady.sock.socketDescriptor());
        const int stalledFd = int(stalled.sock.socketDescriptor());
        QVERIFY(sendAll(steadyFd, big) && sendAll(stalledFd, big));
        qint64 frameSize = 0;
        const qint64 got = readSteadily(steadyFd, 32 * 1024, 20, &frameSize);
        QVERIFY2(frameSize > 16 * 1024 * 1024 && got == frameSize,
                 qPrintable(QStringLiteral("%1 of %2 bytes\n").arg(got).arg(frameSize) + s.log()));
        // The stalled peer reads only once it is closed: what it gets ends
        // short of its reply.
        qint64 stalledFrame = 0;
        const qint64 stalledGot = readSteadily(stalledFd, 1024 * 1024, 0, &stalledFrame);
        QVERIFY(stalledGot < stalledFrame);
        QVERIFY2(s.log().contains(QStringLiteral("was not read for 3 s")), qPrintable(s.log()));
    }

    void requestFollowedByAHalfCloseIsAnswered_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("read") << QStringLiteral("Echo");
        QTest::newRow("saving call") << QStringLiteral("Save");
    }

    void requestFollowedByAHalfCloseIsAnswered()
    {
        // Fifty calls, each followed at once by a half-close. A read is
        // always answered. A saving call is answered, or the log says it
        // was not carried out (its peer may as well have gone for good);
        // none is carried out without its answer, nor left out unsaid.
        QFETCH(QString, method);
        g_saved = 0;
        RunningServer s;
        QVERIFY(s.start());
        constexpr int kCalls = 50;
        int answered = 0;
        for (int i = 0; i < kCalls; ++i) {
            RawPeer peer;
            QVERIFY(peer.logOn(s.server.port(), QStringLiteral("pw")));
            const int fd = int(peer.sock.socketDescriptor());
            QVERIFY(sendAll(fd, frame::encodeBody(messages::encodeCall(method, {WireValue::ofText(QStringLiteral("half"))}))));
            ::shutdown(fd, SHUT_WR);
            QVector<WireValue> values;
            bool isError = true;
            QString serverError, error;
            if (messages::decodeReply(peer.readFrame().toCbor(), &values, &isError, &serverError, &error) && !isError
                && values.size() == 2 && values.first().text == QLatin1String("half"))
                ++answered;
        }
        s.server.stop();
        const int notCarriedOut = int(s.log().count(QStringLiteral("was not carried out")));
        const QString figures = QStringLiteral("%1 answered, %2 logged as not carried out, %3 carried out\n")
                                    .arg(answered).arg(notCarriedOut).arg(g_saved.load());
        if (method == QLatin1String("Echo"))
            QVERIFY2(answered == kCalls, qPrintable(figures + s.log()));
        else
            QVERIFY2(answered + notCarriedOut == kCalls && g_saved == answered, qPrintable(figures + s.log()));
    }
};

QTEST_GUILESS_MAIN(TstRpcServer)
#include "tst_rpcserver.moc"
