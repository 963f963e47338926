// The transport of a real Pranaserver: log-on, call layout, and faults that
// must end one connection only.

#include "contract/ServerProxy.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/rpc/Logon.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"
#include "tests/support/RawPeer.h"
#include "tests/support/TestServer.h"

#include <QCborMap>
#include <QTcpSocket>
#include <QtTest>
#include <atomic>
#include <stdexcept>
#include <mutex>
#include <thread>

class TstTransport : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 1 << 20}};

    // The server still answers a well-behaved client.
    void assertServing()
    {
        auto c = server.connect();
        TServerMethods1Client proxy(c.get());
        QCOMPARE(proxy.EchoString(QStringLiteral("ping")), QStringLiteral("ping"));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(server.start()); }

    void callLayoutReadsStatusAfterLastParameter()
    {
        auto c = server.connect(testIdentity(QStringLiteral("TEST")), QString());
        // czydl: Result_Str, U_Name, AppID, Client_Ver, then the status at ordinal 4.
        const auto r = c->call(QStringLiteral("TServerMethods1.czydl"),
                               {WireValue::ofText(QString()), WireValue::ofText(QStringLiteral("admin")),
                                WireValue::ofText(testIdentity(QStringLiteral("X"))), WireValue::ofInt(0)});
        QCOMPARE(r.size(), 5);
        QCOMPARE(r[4].type, WireType::Integer);
        QCOMPARE(r[4].integer, 0);
        // Update_Hydq: Result_Str, then the status at ordinal 1.
        const auto h = c->call(QStringLiteral("TServerMethods1.Update_Hydq"), {WireValue::ofText(QString())});
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[1].integer, 0);
    }

    void varTextGoesOutWithCallersValueAndComesBackOverwritten()
    {
        auto c = server.connect();
        TServerMethods1Client proxy(c.get());
        // Auto_id's S_ID is a var text: sent as the caller holds it, replaced by the server.
        QString msg, id = QStringLiteral("导入");
        QCOMPARE(proxy.Auto_id(msg, id, 2), 0);
        QCOMPARE(id, QStringLiteral("000001"));
        // A refused call still returns its var values and a readable message.
        QString kk = QStringLiteral("导入"), dq;
        const int status = proxy.Hykk(msg, QStringLiteral("none"), QStringLiteral("admin"), kk, dq);
        QVERIFY(status != 0);
        QVERIFY(!msg.isEmpty());
    }

    // Calls sent ahead of their replies run in order on the connection's
    // session and are answered each whole, as if one by one: a read that
    // went out behind a save sees it, one read before a save is not used
    // after it (it goes again), and a call answered with an error among
    // them leaves the others and the connection as they were.
    void callsSentAheadRunInOrder()
    {
        auto c = server.connect();
        QCOMPARE(c->aheadLimit(), RpcClient::kAheadMax);
        TServerMethods1Client proxy(c.get());
        const QString countSql = QStringLiteral("select count(*) as n from Chain where Chain_ID like 'A%'");
        const auto plan = [&](const std::function<void()> &read) {
            c->setPlanning(true);
            try {
                read();
            } catch (const RpcPlanned &) {
            }
            c->setPlanning(false);
        };
        const auto planCount = [&] {
            plan([&] {
                QString r;
                Packet p;
                proxy.GetSearchData(r, countSql, p);
            });
        };
        const auto count = [&] {
            QString r;
            Packet p;
            if (proxy.GetSearchData(r, countSql, p) != 0)
                return -1;
            DataSet ds;
            ds.loadPacket(std::move(p));
            return ds.asInteger(QStringLiteral("n"));
        };
        const auto insert = [&](const char *id) {
            QString r;
            return proxy.Exe_SQL(r, QStringLiteral("insert into Chain (Chain_ID, Chain_Name) values ('%1', '%1')")
                                        .arg(QLatin1String(id)));
        };
        QCOMPARE(count(), 0);
        // Behind the save: sees it.
        planCount();
        QCOMPARE(insert("A1"), 0);
        QCOMPARE(count(), 1);
        // Sent before the save (behind a read): read again after it.
        planCount();
        QCOMPARE(proxy.ReverseString(QStringLiteral("ab")), QStringLiteral("ba"));
        QCOMPARE(insert("A2"), 0);
        QCOMPARE(count(), 2);
        // An error among them is that call's own.
        plan([&] { c->call(QStringLiteral("TServerMethods1.NoSuch"), {}); });
        planCount();
        QCOMPARE(proxy.EchoString(QStringLiteral("x")), QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(RpcError, c->call(QStringLiteral("TServerMethods1.NoSuch"), {}));
        QCOMPARE(count(), 2);
        QVERIFY(c->dropAhead());
        QVERIFY(c->connected());
        // Planned and never made: read off the link and dropped.
        planCount();
        QCOMPARE(proxy.EchoString(QStringLiteral("y")), QStringLiteral("y"));
        QVERIFY(c->dropAhead());
        QCOMPARE(proxy.EchoString(QStringLiteral("z")), QStringLiteral("z"));
        assertServing();
    }

    void unknownOperatorIsRefusedWithAMessage()
    {
        auto c = server.connect();
        TServerMethods1Client proxy(c.get());
        QString msg;
        QVERIFY(proxy.czydl(msg, QStringLiteral("nobody"), testIdentity(QStringLiteral("Y")), 0) != 0);
        QVERIFY(msg.contains(QStringLiteral("nobody")));
    }

    void wrongPasswordIsRefusedAndOthersGoOn()
    {
        RpcClient bad;
        bad.setHost(QStringLiteral("127.0.0.1"));
        bad.setPort(server.portText());
        bad.setUser(testIdentity(QStringLiteral("BAD")));
        bad.setPassword(QStringLiteral("wrong!"));
        QVERIFY_THROWS_EXCEPTION(RpcError, bad.open());
        assertServing();
    }

    void faultsEndOnlyThatConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not CBOR") << QByteArray::fromHex("00000004ffffffff");
        QTest::newRow("over the cap") << QByteArray::fromHex("7fffffff") + QByteArray(64, 'x');
    }
    void faultsEndOnlyThatConnection()
    {
        QFETCH(QByteArray, bytes);
        auto other = server.connect();
        RawPeer raw;
        QVERIFY(raw.logOn(server.port(), QStringLiteral("qhwbnt")));
        raw.sock.write(bytes);
        raw.sock.flush();
        QVERIFY(raw.closedByServer());
        TServerMethods1Client proxy(other.get());
        QCOMPARE(proxy.EchoString(QStringLiteral("still")), QStringLiteral("still"));
    }

    void peerLeavingMidCallDoesNotHurtTheServer()
    {
        RawPeer raw;
        QVERIFY(raw.logOn(server.port(), QStringLiteral("qhwbnt")));
        QCborMap call;
        call.insert(QStringLiteral("call"), QStringLiteral("TServerMethods1.GetSearchData"));
        call.insert(QStringLiteral("params"), codec::encodeValues({WireValue::ofText(QString()),
            WireValue::ofText(QStringLiteral("select * from Member")), WireValue::ofPacket(Packet())}));
        const QByteArray f = frame::encode(call);
        raw.sock.write(f.left(f.size() / 2)); // half a frame, then gone
        raw.sock.flush();
        raw.sock.abort();
        raw.sock.close();
        QTest::qWait(50);
        assertServing();
    }

    void unknownMethodAndWrongParametersComeBackAsErrors()
    {
        auto c = server.connect();
        QVERIFY_THROWS_EXCEPTION(RpcError, c->call(QStringLiteral("TServerMethods1.NoSuch"), {}));
        QVERIFY_THROWS_EXCEPTION(RpcError, c->call(QStringLiteral("TServerMethods1.Exe_SQL"), {WireValue::ofInt(1)}));
        // The connection survives a refused call.
        TServerMethods1Client proxy(c.get());
        QCOMPARE(proxy.EchoString(QStringLiteral("x")), QStringLiteral("x"));
    }

    void hundredClientsAtOnceLoseNoCall()
    {
        constexpr int kClients = 100;
        std::atomic<int> failures{0}, calls{0};
        // The first few failures, so that a failed run says what failed.
        std::mutex seenMutex;
        QStringList seen;
        auto failed = [&](const QString &what) {
            ++failures;
            std::lock_guard<std::mutex> g(seenMutex);
            if (seen.size() < 5)
                seen << what;
        };
        std::vector<std::thread> threads;
        for (int i = 0; i < kClients; ++i) {
            threads.emplace_back([&, i] {
                try {
                    // A crowd logging on at once may see the server turn away
                    // log-ons that stay silent too long on a loaded machine
                    // (its defence against silent peers); a desk reconnects
                    // then, and so does each client here: what is checked is
                    // that no call is lost once connected.
                    std::unique_ptr<RpcClient> c;
                    for (int attempt = 1; !c; ++attempt) {
                        try {
                            c = server.connect(testIdentity(QStringLiteral("LOAD%1").arg(i)));
                        } catch (const std::exception &) {
                            if (attempt == 20)
                                throw;
                        }
                        if (!c && attempt == 20)
                            throw std::runtime_error("no connection");
                        if (!c)
                            std::this_thread::sleep_for(std::chrono::milliseconds(50 * attempt));
                    }
                    TServerMethods1Client proxy(c.get());
                    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
                    int n = 0;
                    while (std::chrono::steady_clock::now() < until && n < 200) {
                        QString msg;
                        Packet p;
                        const QString mine = QStringLiteral("c%1-%2").arg(i).arg(n);
                        if (proxy.EchoString(mine) != mine)
                            failed(QStringLiteral("client %1: echo differs").arg(i));
                        if (proxy.GetSearchData(msg, QStringLiteral("select count(*) as n from Users"), p) != 0 || p.rows.size() != 1)
                            failed(QStringLiteral("client %1: query: %2").arg(i).arg(msg));
                        if (n % 10 == 0 && proxy.Exe_SQL(msg, QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ('c%1', '2026-01-01 00:00:00', 'load')").arg(i)) != 0)
                            failed(QStringLiteral("client %1: insert: %2").arg(i).arg(msg));
                        ++n;
                        calls += 2;
                    }
                } catch (const std::exception &e) {
                    failed(QStringLiteral("client %1: %2").arg(i).arg(QString::fromUtf8(e.what())));
                }
            });
        }
        for (auto &t : threads)
            t.join();
        QVERIFY2(failures.load() == 0, qPrintable(QStringLiteral("%1 failed: ").arg(failures.load()) + seen.join(QStringLiteral("; "))));
        QVERIFY(calls.load() > kClients);
    }
};

QTEST_GUILESS_MAIN(TstTransport)
#include "tst_transport.moc"
