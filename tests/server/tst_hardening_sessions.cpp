// Sessions are bounded: a real Pranaserver refuses a log-on over its
// session cap (and logs why) while it serves the others, closes a session
// idle past its time-out, and under a flood of connections that never log
// on, with few descriptors, still lets a good client in without spinning.

#include "contract/ServerProxy.h"
#include "tests/support/RawPeer.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QtTest>
#include <unistd.h>
#include <vector>

namespace {

// The CPU time (user and system) the process has used so far, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

bool serving(const TestServer &server)
{
    try {
        auto c = server.connect();
        TServerMethods1Client proxy(c.get());
        return proxy.EchoString(QStringLiteral("ok")) == QLatin1String("ok");
    } catch (const RpcError &) {
        return false;
    }
}

} // namespace

class TstHardeningSessions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void logOnOverTheCapIsRefusedWhileOthersAreServed()
    {
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, "max_sessions=3\n"}};
        QVERIFY(server.start());
        std::vector<std::unique_ptr<RpcClient>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(server.connect(QStringLiteral("vemrix-HELD%1").arg(i)));
        QVERIFY_THROWS_EXCEPTION(RpcError, server.connect(QStringLiteral("vemrix-ONEMORE")));
        for (auto &c : held) {
            TServerMethods1Client proxy(c.get());
            QCOMPARE(proxy.EchoString(QStringLiteral("held")), QStringLiteral("held"));
        }
        // A place freed is a place for the next one.
        held.pop_back();
        bool admitted = false;
        for (int i = 0; i < 100 && !admitted; ++i) {
            admitted = serving(server);
            if (!admitted)
                QThread::msleep(50);
        }
        QVERIFY(admitted);
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("refused log-on from 127.0.0.1 (user \"vemrix-ONEMORE\"): 3 sessions open")),
                 qPrintable(server.log()));
    }

    void idleSessionIsClosedAfterItsTimeOut()
    {
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, "idle_timeout=1\n"}};
        QVERIFY(server.start());
        RawPeer idle;
        QVERIFY(idle.logOn(server.port(), QStringLiteral("qhwbnt")));
        QVERIFY(idle.closedByServer());
        QVERIFY(serving(server));
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("idle for 1 s, connection closed")), qPrintable(server.log()));
    }

    void floodOfSilentConnectionsNeitherSpinsNorKeepsAGoodClientOut()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' runtime probes memory through a pipe of its own;
        // with every descriptor taken it reports faults that are not there
        // and stops the server. The plain build runs this case.
        QSKIP("descriptor exhaustion cannot be tested under the sanitizers");
#endif
        // Few descriptors, and more silent connections than they could hold.
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, {}, 256}};
        QVERIFY(server.start());
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < 400; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            s->connectToHost(QStringLiteral("127.0.0.1"), server.port());
            flood.push_back(std::move(s));
        }
        for (auto &s : flood)
            s->waitForConnected(5000);
        // The silent ones that came first make room for a newcomer; the
        // backlog ahead of it is worked through one drop at a time, which a
        // sanitized build on a loaded machine does slowly: allow for that.
        bool admitted = false;
        for (int i = 0; i < 300 && !admitted; ++i)
            admitted = serving(server) || (QThread::msleep(100), false);
        if (!admitted) {
            server.stop();
            QFAIL(qPrintable(QStringLiteral("no log-on got through the flood:\n") + server.log().right(3000)));
        }
        // With the flood still there, the server rests: a busy accept loop
        // would burn the whole interval.
        const double before = cpuSeconds(server.processId());
        QThread::msleep(2000);
        const double used = cpuSeconds(server.processId()) - before;
        QVERIFY(before >= 0);
        QVERIFY2(used < 0.5, qPrintable(QStringLiteral("%1 s of CPU in 2 s").arg(used)));
        QVERIFY(serving(server));
        flood.clear();
        QVERIFY(serving(server));
    }
};

QTEST_GUILESS_MAIN(TstHardeningSessions)
#include "tst_hardening_sessions.moc"
