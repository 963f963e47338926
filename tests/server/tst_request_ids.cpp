// Saving calls and their request ids at the server: a repeat is answered
// from the record without being carried out again (also after a restart),
// the same id with other values or for another method is refused, a call
// refused by the rules leaves no record, an identity keeps its newest ids,
// a client asks what became of a save whose answer it lost, and the server
// tells a client its limits at log-on.

#include "contract/ServerMethodTable.h"
#include "contract/ServerProxy.h"
#include "server/db/Database.h"
#include "server/methods/MethodContext.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// The rows of the server's own record, read from the database file.
int recorded(const TestServer &server)
{
    return openServerDatabase(server)->scalar(QStringLiteral("SELECT count(*) FROM Srv_Request")).toInt();
}

} // namespace

class TstRequestIds : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0,
                                          QByteArray("statement_timeout=3\nwrite_lock_timeout=4\n")}};

    // Exe_SQL carrying `id`; the status, the message in *text.
    static int exec(RpcClient &con, quint64 id, const QString &sql, QString *text = nullptr)
    {
        TServerMethods1Client proxy(&con);
        QString r;
        con.reuseRequestId(id);
        const int status = proxy.Exe_SQL(r, sql);
        if (text)
            *text = r;
        return status;
    }
    // What Settle_Request answers about `identity`'s save `id`.
    struct Asked {
        int status = -1;
        bool booked = false;
        QString text, answer;
        int answerStatus = -1;
    };
    static Asked ask(RpcClient &con, const QString &identity, int id)
    {
        TServerMethods1Client proxy(&con);
        Asked a;
        a.status = proxy.Settle_Request(a.text, identity, id, a.booked, a.answer, a.answerStatus);
        return a;
    }
    // The rows the record holds for `identity`, marks of unbooked ids included.
    int rowsOf(const QString &identity) const
    {
        return openServerDatabase(server)
            ->scalar(QStringLiteral("SELECT count(*) FROM Srv_Request WHERE AppID = ?"), {identity})
            .toInt();
    }
    static int rows(RpcClient &con)
    {
        TServerMethods1Client proxy(&con);
        QString r;
        Packet p;
        proxy.GetSearchData(r, QStringLiteral("select count(*) from Kq_Xm where Xm_Mc = 'id'"), p);
        return p.rows.isEmpty() ? -1 : p.rows.first().at(0).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
    }

    void repeatAnsweredFromTheRecord()
    {
        auto con = server.connect(testIdentity(QStringLiteral("AAAA")));
        const QString insert = QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', '1')");
        const int before = rows(*con);
        QString first, again;
        QCOMPARE(exec(*con, 7, insert, &first), 0);
        QCOMPARE(exec(*con, 7, insert, &again), 0);
        QCOMPARE(again, first);
        QCOMPARE(rows(*con), before + 1);

        // Another connection of the same identity, after a restart.
        QVERIFY(server.restart());
        con = server.connect(testIdentity(QStringLiteral("AAAA")));
        QCOMPARE(exec(*con, 7, insert), 0);
        QCOMPARE(rows(*con), before + 1);
        // The same number under another identity is another save.
        auto other = server.connect(testIdentity(QStringLiteral("BBBB")));
        QCOMPARE(exec(*other, 7, insert), 0);
        QCOMPARE(rows(*con), before + 2);
    }

    void sameIdOtherCallRefused()
    {
        auto con = server.connect(testIdentity(QStringLiteral("CCCC")));
        const int before = rows(*con);
        QCOMPARE(exec(*con, 3, QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', '1')")), 0);
        QString text;
        QCOMPARE(exec(*con, 3, QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', '2')"), &text), 1);
        QVERIFY2(text.contains(QStringLiteral("不同")), qPrintable(text));
        TServerMethods1Client proxy(con.get());
        con->reuseRequestId(3);
        QString r;
        QCOMPARE(proxy.Update_Hydq(r), 1);
        QVERIFY2(r.contains(QStringLiteral("另一项")), qPrintable(r));
        QCOMPARE(rows(*con), before + 1);
    }

    void refusedCallLeavesNoRecord()
    {
        auto con = server.connect(testIdentity(QStringLiteral("DDDD")));
        const int kept = recorded(server);
        const int before = rows(*con);
        QVERIFY(exec(*con, 5, QStringLiteral("insert into NoSuchTable (n) values (1)")) != 0);
        QCOMPARE(recorded(server), kept);
        // Carried out for real when it can be.
        QCOMPARE(exec(*con, 5, QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', '5')")), 0);
        QCOMPARE(rows(*con), before + 1);
    }

    void oldIdsPruned()
    {
        const QString identity = testIdentity(QStringLiteral("EEEE"));
        auto con = server.connect(identity);
        const auto rowsOf = [&](const QString &what) {
            return openServerDatabase(server)
                ->scalar(QStringLiteral("SELECT %1 FROM Srv_Request WHERE AppID = '%2'").arg(what, identity))
                .toInt();
        };
        const QString insert = QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', 'pruned')");
        const QString touch = QStringLiteral("update Kq_Xm set Xm_Bz = Xm_Bz where 1 = 0");
        const int before = rows(*con);
        QCOMPARE(exec(*con, 1, insert), 0);
        for (quint64 id = 2; id <= 5; ++id)
            QCOMPARE(exec(*con, id, touch), 0);
        // An id far ahead costs the identity one row, not the rows below it:
        // the first save is still answered from its record.
        QCOMPARE(exec(*con, 1u << 30, touch), 0);
        QCOMPARE(rowsOf(QStringLiteral("count(*)")), 6);
        QCOMPARE(exec(*con, 1, insert), 0);
        QCOMPARE(rows(*con), before + 1);
        // Past 1,000 rows the lowest ids go, one for each new one.
        for (quint64 id = 6; id <= 1000; ++id)
            QCOMPARE(exec(*con, id, touch), 0);
        QCOMPARE(rowsOf(QStringLiteral("count(*)")), 1000);
        QCOMPARE(rowsOf(QStringLiteral("min(Seq)")), 2);
    }

    // What became of a save whose answer was lost, asked by its identity
    // and id: booked with its answer, or not booked, and then never, even
    // when the call itself arrives afterwards. A later run of the program,
    // under a new identity, asks about its earlier run's.
    void outcomeSettled()
    {
        const QString earlier = testIdentity(QStringLiteral("SETTLE1"));
        auto con = server.connect(earlier);
        const QString insert = QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', 'settle')");
        const int before = rows(*con);
        QString answered;
        QCOMPARE(exec(*con, 11, insert, &answered), 0);
        QVERIFY(exec(*con, 12, QStringLiteral("insert into NoSuchTable (n) values (1)")) != 0);
        con.reset();

        auto later = server.connect(testIdentity(QStringLiteral("SETTLE2")));
        TServerMethods1Client proxy(later.get());
        struct Asked {
            int status = -1;
            bool booked = false;
            QString answer;
            int answerStatus = -1;
        };
        const auto ask = [&](const QString &identity, int id) {
            Asked a;
            QString r;
            a.status = proxy.Settle_Request(r, identity, id, a.booked, a.answer, a.answerStatus);
            return a;
        };
        for (int round = 0; round < 2; ++round) { // asked again, the same answers
            const Asked booked = ask(earlier, 11);
            QCOMPARE(booked.status, 0);
            QVERIFY(booked.booked);
            QCOMPARE(booked.answer, answered);
            QCOMPARE(booked.answerStatus, 0);
            // Refused by the rules, never sent, or another identity's number.
            for (const auto &[identity, id] : {std::pair{earlier, 12}, std::pair{earlier, 13},
                                              std::pair{testIdentity(QStringLiteral("SETTLE2")), 11}}) {
                const Asked none = ask(identity, id);
                QCOMPARE(none.status, 0);
                QVERIFY2(!none.booked, qPrintable(identity + QString::number(id)));
            }
        }
        // The save settled as not booked arrives after all (it was still on
        // its way): refused, nothing written.
        auto late = server.connect(earlier);
        QString text;
        QCOMPARE(exec(*late, 13, insert, &text), 1);
        QCOMPARE(rows(*late), before + 1);
        QCOMPARE(ask(earlier, 13).booked, false);
        // Nothing to ask about.
        QString r;
        bool booked = true;
        QString answer;
        int answerStatus = 0;
        QVERIFY(proxy.Settle_Request(r, earlier, 0, booked, answer, answerStatus) != 0);
    }

    // A save whose record the server has let go, by age or by count, is
    // neither booked nor not booked: "unknown", with status 2 (which an
    // older desk takes for a question it could not ask). Asked again, the
    // same. Above where the record was let go, "not booked" still holds.
    void letGoRecordSettledUnknown()
    {
        auto asker = server.connect(testIdentity(QStringLiteral("ASKER")));
        const QString touch = QStringLiteral("update Kq_Xm set Xm_Bz = Xm_Bz where 1 = 0");

        const QString aged = testIdentity(QStringLiteral("HOLIDAY"));
        auto desk = server.connect(aged);
        QCOMPARE(exec(*desk, 1, touch), 0);
        QCOMPARE(exec(*desk, 2, touch), 0);
        // A week's closure: the rows are older than the record keeps, and
        // the next save of anyone lets them go.
        QVERIFY(openServerDatabase(server)->exec(
            QStringLiteral("UPDATE Srv_Request SET Done_At = Done_At - 8 * 86400 WHERE AppID = ?"), {aged}));
        QCOMPARE(exec(*asker, 1, touch), 0);
        QCOMPARE(rowsOf(aged), 0);

        const QString counted = testIdentity(QStringLiteral("BUSY"));
        desk = server.connect(counted);
        QCOMPARE(exec(*desk, 1, touch), 0);
        // 1,000 more booked saves, then one more: the lowest two go.
        QVERIFY(openServerDatabase(server)->exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 1001) "
                           "INSERT INTO Srv_Request (AppID, Seq, Method, Digest, Reply, Done_At) "
                           "SELECT ?, i, 'Exe_SQL', x'00', x'00', strftime('%s', 'now') FROM n"),
            {counted}));
        QCOMPARE(exec(*desk, 1002, touch), 0);
        QCOMPARE(rowsOf(counted), 1000);

        for (int round = 0; round < 2; ++round) {
            for (const auto &[identity, id] : {std::pair{aged, 1}, std::pair{aged, 2}, std::pair{counted, 1}, std::pair{counted, 2}}) {
                const Asked a = ask(*asker, identity, id);
                QCOMPARE(a.status, methods::kSettleUnknown);
                QVERIFY(!a.booked);
                QVERIFY2(a.text.contains(QStringLiteral("无法查明")), qPrintable(a.text));
            }
            QCOMPARE(ask(*asker, aged, 3).status, 0); // never sent, above the pruning
            QCOMPARE(ask(*asker, counted, 1003).booked, false);
            QVERIFY(ask(*asker, counted, 1002).booked);
        }
    }

    // A record an earlier build pruned without keeping how far: what lies
    // below an identity's lowest row is "unknown" after the upgrade.
    void recordOfAnEarlierBuildKnowsItsGaps()
    {
        const QString identity = testIdentity(QStringLiteral("EARLIERBUILD"));
        server.stop();
        {
            auto db = openServerDatabase(server);
            QVERIFY(db->exec(QStringLiteral("DROP TABLE Srv_Request_Pruned")));
            QVERIFY(db->exec(QStringLiteral("INSERT INTO Srv_Request (AppID, Seq, Method, Digest, Reply, Done_At) "
                                            "VALUES (?, 5, 'Exe_SQL', x'00', x'00', strftime('%s', 'now'))"),
                             {identity}));
        }
        QVERIFY(server.start());
        auto con = server.connect();
        QCOMPARE(ask(*con, identity, 4).status, methods::kSettleUnknown);
        QCOMPARE(ask(*con, identity, 6).status, 0);
    }

    // Settling cannot crowd out a desk's records: a signed-in peer's 999
    // far-future settles plant nothing, and 999 marks just above the desk's
    // ids do not count against its booked rows, so the desk's lost-reply
    // repeat is still answered from its record. Marks are bounded per
    // connection; a connection that never signed in settles nothing.
    void settlingCannotCrowdOutRecords()
    {
        const QString identity = testIdentity(QStringLiteral("CROWDED"));
        auto desk = server.connect(identity);
        const QString insert = QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', 'crowded')");
        const int before = rows(*desk);
        QCOMPARE(exec(*desk, 1, insert), 0);
        QCOMPARE(exec(*desk, 2, QStringLiteral("update Kq_Xm set Xm_Bz = Xm_Bz where 1 = 0")), 0);

        auto unsigned_ = server.connect(testIdentity(QStringLiteral("NOSIGNIN")), QString());
        const Asked refused = ask(*unsigned_, identity, 5);
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.text, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        QCOMPARE(rowsOf(identity), 2);

        auto peer = server.connect(testIdentity(QStringLiteral("CROWDER")));
        for (int k = 1; k <= 999; ++k)
            QCOMPARE(ask(*peer, identity, (1 << 30) + k).status, methods::kSettleUnknown);
        QCOMPARE(rowsOf(identity), 2);
        for (int id = 3; id <= 1001; ++id) {
            const Asked a = ask(*peer, identity, id);
            QCOMPARE(a.status, 0);
            QVERIFY(!a.booked);
        }
        QCOMPARE(rowsOf(identity), 1001);
        // The desk's repeat of its first save: answered, not booked again.
        QCOMPARE(exec(*desk, 1, insert), 0);
        QCOMPARE(rows(*desk), before + 1);
        QVERIFY(ask(*desk, identity, 1).booked);

        // One connection plants so many marks and no more; a new one may go on.
        QCOMPARE(ask(*peer, identity, 1002).status, 0);
        const Asked over = ask(*peer, identity, 1003);
        QCOMPARE(over.status, 1);
        QVERIFY2(over.text.contains(QStringLiteral("重新连接")), qPrintable(over.text));
        QCOMPARE(rowsOf(identity), 1002);
        peer = server.connect(testIdentity(QStringLiteral("CROWDER")));
        QCOMPARE(ask(*peer, identity, 1003).status, 0);
        // An identity no client can log on with booked nothing: no question.
        QCOMPARE(ask(*peer, QStringLiteral("vemrix-"), 1).status, 1);
    }

    void reconnectKeepsItsSignIn()
    {
        // A desk whose link broke connects again under the same identity and
        // signs in anew; the old connection's end, noticed by the server
        // only afterwards, must not take the new sign-in with it.
        const QString id = testIdentity(QStringLiteral("RECONNECT"));
        // Signed in, whether or not an earlier case's admin session is still
        // on the server's books (the server ends those as it notices them).
        auto signedIn = [&](RpcClient &con) {
            TServerMethods1Client proxy(&con);
            QString r;
            const int status = proxy.czydl(r, QStringLiteral("admin"), id, 0);
            return status == 0 || status == methods::kSignedInElsewhere;
        };
        auto old = server.connect(id);
        QVERIFY(signedIn(*old));
        auto fresh = server.connect(id);
        QVERIFY(signedIn(*fresh));
        old.reset();
        auto rowsFor = [&] {
            return openServerDatabase(server)
                ->scalar(QStringLiteral("SELECT count(*) FROM Srv_Session WHERE AppID = '%1'").arg(id))
                .toInt();
        };
        // The old session's clean-up runs on the server's writer lane; the
        // writes sent meanwhile pass through the same lane after it.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2000) {
            QCOMPARE(exec(*fresh, 0, QStringLiteral("update Kq_Xm set Xm_Bz = Xm_Bz where 1 = 0")), 0);
            QCOMPARE(rowsFor(), 1);
            QTest::qWait(50);
        }
    }

    void limitsToldAtLogOn()
    {
        auto con = server.connect();
        QCOMPARE(con->serverLimits().statementMs, 3000);
        QCOMPARE(con->serverLimits().writeLockMs, 4000);
        QCOMPARE(con->serverLimits().writeWaitMs, 9000);
        QVERIFY(con->replyTimeoutMs() > 3000 + 9000 + 4000);
        QVERIFY(con->replyTimeoutMs() < 30000);
        // The record is the server's own: client SQL cannot reach it.
        QString text;
        QVERIFY(exec(*con, 0, QStringLiteral("delete from Srv_Request"), &text) != 0);
        QVERIFY(exec(*con, 0, QStringLiteral("delete from Srv_Request_Pruned"), &text) != 0);
    }
};

QTEST_MAIN(TstRequestIds)
#include "tst_request_ids.moc"
