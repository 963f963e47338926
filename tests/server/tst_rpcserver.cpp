// The transport's server end in-process: it owns its connections' threads,
// so stopping it leaves no thread and no session behind, and a connection
// the peer closes leaves the set of live connections.

#include "platform/base/rpc/RpcClient.h"
#include "server/net/RpcServer.h"

#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_sessions{0};
std::atomic<bool> g_inCall{false};

// "Slow" takes a while, so that a stop meets a call under way.
class CountedSession : public RpcSession {
public:
    CountedSession() { ++g_sessions; }
    ~CountedSession() override { --g_sessions; }
    bool call(const QString &method, QVector<WireValue> &params, QString *) override
    {
        if (method == QLatin1String("Slow")) {
            g_inCall = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        params.append(WireValue::ofInt(0));
        return true;
    }
};

struct RunningServer {
    RpcServer server{RpcServerOptions{QStringLiteral("127.0.0.1"), 0, 1u << 20, QStringLiteral("pw")},
                     [](const QString &, const QString &) { return std::make_unique<CountedSession>(); },
                     [](const QString &) {}};
    std::thread loop;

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
        c->setUser(QStringLiteral("vemrix-T"));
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
};

QTEST_GUILESS_MAIN(TstRpcServer)
#include "tst_rpcserver.moc"
