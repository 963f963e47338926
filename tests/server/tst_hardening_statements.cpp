// One client's statement cannot stop the studio: a real Pranaserver with a
// short statement limit and a small result cap. A long batch is stopped
// at the limit and rolled back while another desk's check-in goes
// through; a client that leaves in the middle of a statement frees the
// write lock at once; a result over the cap is refused with a readable
// message and the connection goes on.

#include "contract/ServerProxy.h"
#include "contract/packets/CheckinPacket.h"
#include "platform/base/wire/Codec.h"
#include "tests/support/RawPeer.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <poll.h>
#include <thread>

namespace {

const char kNow[] = "2024-03-15 10:00:00";

// A few hundred rows, so that a four-way cross join never ends by itself.
QString manyRows()
{
    QStringList values;
    for (int i = 0; i < 300; ++i)
        values << QStringLiteral("('load%1', '2024-03-01 00:00:00', 'x')").arg(i);
    return QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ") + values.join(QStringLiteral(", "));
}

// A write, then a statement that would hold the write lock for hours.
const char kLongBatch[] =
    "update Member set M_Bz = 'batch' where M_Hykh = 'H001';"
    "update UseLog set Content = (select count(*) from UseLog a, UseLog b, UseLog c, UseLog d) where U_Name = 'load0'";

Packet checkin(const QString &card)
{
    return checkinPacket(card, QStringLiteral("王教练"));
}

bool seed(const ServerQueries &db)
{
    return db.exec(manyRows())
           && db.exec(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_zt) values ('T1', '测试卡', 10, 365, 1)"))
           && db.exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Skcs, Chain_ID) "
                                     "values ('H001', '会员', 'T1', 5, 365, '2024-01-01', '2024-12-31', 0, 0, '01')"))
           && db.exec(QStringLiteral("update Xtcs set Xtcs_Sksj = 0"));
}

// A proxy whose calls give up long before a statement limit of minutes,
// so that a lock that is never freed fails the test instead of hanging it.
std::unique_ptr<TServerMethods1Client> impatientProxy(const TestServer &server)
{
    auto c = server.connect();
    c->setTimeout(20000);
    return std::make_unique<TServerMethods1Client>(c.release(), true);
}

// Starts `server` with the seed rows; a proxy for the test's own queries,
// and a raw peer logged on.
bool startSeeded(TestServer &server, std::unique_ptr<TServerMethods1Client> *setup, RawPeer *peer)
{
    if (!server.start())
        return false;
    *setup = connectProxy(server);
    return seed(ServerQueries(setup->get())) && peer->logOn(server.port(), QStringLiteral("qhwbnt")) && peer->signIn();
}

// Sends a client statement past the proxy, which would wait for its reply.
bool sendExeSql(RawPeer &peer, const QString &sql)
{
    QCborMap call;
    call.insert(QStringLiteral("call"), QStringLiteral("TServerMethods1.Exe_SQL"));
    call.insert(QStringLiteral("params"), codec::encodeValues({WireValue::ofText(QString()), WireValue::ofText(sql)}));
    peer.sock.write(frame::encode(call));
    while (peer.sock.bytesToWrite() > 0)
        if (!peer.sock.waitForBytesWritten(60000))
            return false;
    return true;
}

} // namespace

class TstHardeningStatements : public QObject {
    Q_OBJECT
    TestServer limited{TestServer::Options{QString::fromLatin1(kNow), QStringLiteral("qhwbnt"), 0,
                                           "statement_timeout=2\nresult_cap=1048576\n"}};
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(limited.start());
        proxy = connectProxy(limited);
        db = ServerQueries(proxy.get());
        QVERIFY(seed(db));
    }

    void longBatchStopsAtTheLimitWhileACheckInGoesThrough()
    {
        auto batchProxy = connectProxy(limited);
        int batchStatus = -1;
        QString batchMessage;
        std::thread batch([&] { batchStatus = batchProxy->Exe_SQL(batchMessage, QString::fromUtf8(kLongBatch)); });
        QThread::msleep(300); // the batch holds the write lock by now
        auto desk = impatientProxy(limited);
        QString msg;
        const int checkinStatus = desk->Update_HySk(msg, checkin(QStringLiteral("H001")));
        batch.join();
        QCOMPARE(checkinStatus, 0);
        QCOMPARE(msg, packets::checkinEntryText());
        QVERIFY(batchStatus != 0);
        QVERIFY2(batchMessage.contains(QStringLiteral("statement_timeout")), qPrintable(batchMessage));
        // The batch's first statement went with it; the connection goes on.
        QCOMPARE(db.value(QStringLiteral("select isnull(M_Bz, '') from Member where M_Hykh = 'H001'")).toString(), QString());
        QCOMPARE(batchProxy->EchoString(QStringLiteral("on")), QStringLiteral("on"));
    }

    void statementsRunFromInsideAStatementDoNotRestartItsClock()
    {
        // ident_current reads the database itself, once a row.
        auto impatient = impatientProxy(limited);
        QString msg;
        Packet p;
        int status = 0;
        try {
            status = impatient->GetSearchData(msg, QStringLiteral("select count(*) from UseLog a, UseLog b, UseLog c, UseLog d "
                                                                  "where ident_current('UseLog') > 0"), p);
        } catch (const RpcError &e) {
            QFAIL(qPrintable(e.text()));
        }
        QVERIFY(status != 0);
        QVERIFY2(msg.contains(QStringLiteral("statement_timeout")), qPrintable(msg));
    }

    void clientLeavingMidStatementFreesTheLockAtOnce()
    {
        // A limit of minutes: only the client's leaving can end the batch.
        TestServer patient{TestServer::Options{QString::fromLatin1(kNow), QStringLiteral("qhwbnt"), 0, "statement_timeout=600\n"}};
        std::unique_ptr<TServerMethods1Client> setup;
        RawPeer leaver;
        QVERIFY(startSeeded(patient, &setup, &leaver));
        QVERIFY(sendExeSql(leaver, QString::fromUtf8(kLongBatch)));
        QThread::msleep(300);
        leaver.sock.abort();
        auto desk = impatientProxy(patient);
        QString msg;
        int status = -1;
        try {
            status = desk->Update_HySk(msg, checkin(QStringLiteral("H001")));
        } catch (const RpcError &e) {
            QFAIL(qPrintable(QStringLiteral("the check-in waited for a lock nobody frees: ") + e.text()));
        }
        QCOMPARE(status, 0);
        QCOMPARE(ServerQueries(setup.get()).value(QStringLiteral("select isnull(M_Bz, '') from Member where M_Hykh = 'H001'")).toString(),
                 QString());
        patient.stop();
        QVERIFY2(patient.log().contains(QStringLiteral("客户端已断开")), qPrintable(patient.log()));
    }

    void hugeStatementLeavesTheWritersLineToALockLimit()
    {
        // A lock limit of 1 s: a writer waits in line at most 6 s. One
        // client sends a statement of several megabytes; its translation
        // takes far longer than that, and is done before it joins the
        // writers' line, so a check-in sent beside it goes through.
        TestServer small{TestServer::Options{QString::fromLatin1(kNow), QStringLiteral("qhwbnt"), 0, "write_lock_timeout=1\n"}};
        std::unique_ptr<TServerMethods1Client> setup;
        RawPeer sender;
        QVERIFY(startSeeded(small, &setup, &sender));
        QStringList rows;
        for (int i = 0; i < 150000; ++i)
            rows << QStringLiteral("('huge%1', '2024-03-01 00:00:00', 'x')").arg(i);
        const QString huge = QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ") + rows.join(QStringLiteral(", "));
        QVERIFY(sendExeSql(sender, huge));
        QThread::msleep(300); // the server has the whole statement
        auto desk = connectProxy(small);
        QString msg;
        const int status = desk->Update_HySk(msg, checkin(QStringLiteral("H001")));
        QVERIFY2(status == 0, qPrintable(msg));
        QCOMPARE(msg, packets::checkinEntryText());
        // The huge statement is answered too (within its lock limit or
        // refused by it), and the connection goes on.
        pollfd answered{int(sender.sock.socketDescriptor()), POLLIN, 0};
        QVERIFY(::poll(&answered, 1, 300000) == 1);
        QVERIFY(sender.readFrame().isMap());
        sender.sock.abort();
        small.stop();
        QVERIFY2(!small.log().contains(QStringLiteral("refused as busy")), qPrintable(small.log().right(3000)));
    }

    void resultOverTheCapIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("many rows") << QStringLiteral("select replicate('x', 8000) from UseLog a cross join UseLog b")
                                   << QStringLiteral("result_cap");
        QTest::newRow("one huge value") << QStringLiteral("select replicate('x', 1000000) + replicate('y', 1000000)")
                                        << QStringLiteral("result_cap");
    }
    void resultOverTheCapIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mentions);
        QString msg;
        Packet p;
        QVERIFY(proxy->GetSearchData(msg, sql, p) != 0);
        QVERIFY2(msg.contains(mentions), qPrintable(msg));
        QVERIFY(p.rows.isEmpty());
        // A result within the cap on the same connection.
        QCOMPARE(db.value(QStringLiteral("select count(*) from UseLog where U_Name like 'load%'")).toInt(), 300);
    }
};

QTEST_GUILESS_MAIN(TstHardeningStatements)
#include "tst_hardening_statements.moc"
