// Saving calls and their request ids at the server: a repeat is answered
// from the record without being carried out again (also after a restart),
// the same id with other values or for another method is refused, a call
// refused by the rules leaves no record, an identity keeps its newest ids,
// a client asks what became of a save whose answer it lost, and the server
// tells a client its limits at log-on.

#include "contract/ServerProxy.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// The rows of the server's own record, read from the database file.
int recorded(const TestServer &server)
{
    Database db;
    if (!db.open(server.databasePath(), [] { return QDateTime::currentDateTime(); }, nullptr))
        return -1;
    return db.scalar(QStringLiteral("SELECT count(*) FROM Srv_Request")).toInt();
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
        auto con = server.connect(QStringLiteral("vemrix-AAAA"));
        const QString insert = QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', '1')");
        const int before = rows(*con);
        QString first, again;
        QCOMPARE(exec(*con, 7, insert, &first), 0);
        QCOMPARE(exec(*con, 7, insert, &again), 0);
        QCOMPARE(again, first);
        QCOMPARE(rows(*con), before + 1);

        // Another connection of the same identity, after a restart.
        QVERIFY(server.restart());
        con = server.connect(QStringLiteral("vemrix-AAAA"));
        QCOMPARE(exec(*con, 7, insert), 0);
        QCOMPARE(rows(*con), before + 1);
        // The same number under another identity is another save.
        auto other = server.connect(QStringLiteral("vemrix-BBBB"));
        QCOMPARE(exec(*other, 7, insert), 0);
        QCOMPARE(rows(*con), before + 2);
    }

    void sameIdOtherCallRefused()
    {
        auto con = server.connect(QStringLiteral("vemrix-CCCC"));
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
        auto con = server.connect(QStringLiteral("vemrix-DDDD"));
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
        const QString identity = QStringLiteral("vemrix-EEEE");
        auto con = server.connect(identity);
        const auto rowsOf = [&](const QString &what) {
            Database db;
            if (!db.open(server.databasePath(), [] { return QDateTime::currentDateTime(); }, nullptr))
                return -1;
            return db.scalar(QStringLiteral("SELECT %1 FROM Srv_Request WHERE AppID = '%2'").arg(what, identity)).toInt();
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
        const QString earlier = QStringLiteral("vemrix-SETTLE1");
        auto con = server.connect(earlier);
        const QString insert = QStringLiteral("insert into Kq_Xm (Xm_Mc, Xm_Bz) values ('id', 'settle')");
        const int before = rows(*con);
        QString answered;
        QCOMPARE(exec(*con, 11, insert, &answered), 0);
        QVERIFY(exec(*con, 12, QStringLiteral("insert into NoSuchTable (n) values (1)")) != 0);
        con.reset();

        auto later = server.connect(QStringLiteral("vemrix-SETTLE2"));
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
                                              std::pair{QStringLiteral("vemrix-SETTLE2"), 11}}) {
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

    void reconnectKeepsItsSignIn()
    {
        // A desk whose link broke connects again under the same identity and
        // signs in anew; the old connection's end, noticed by the server
        // only afterwards, must not take the new sign-in with it.
        const QString id = QStringLiteral("vemrix-RECONNECT");
        auto signedIn = [&](RpcClient &con) {
            TServerMethods1Client proxy(&con);
            QString r;
            return proxy.czydl(r, QStringLiteral("admin"), id, 0);
        };
        auto old = server.connect(id);
        QCOMPARE(signedIn(*old), 0);
        auto fresh = server.connect(id);
        QCOMPARE(signedIn(*fresh), 0);
        old.reset();
        auto rowsFor = [&] {
            Database db;
            if (!db.open(server.databasePath(), [] { return QDateTime::currentDateTime(); }, nullptr))
                return -1;
            return db.scalar(QStringLiteral("SELECT count(*) FROM Srv_Session WHERE AppID = '%1'").arg(id)).toInt();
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
    }
};

QTEST_MAIN(TstRequestIds)
#include "tst_request_ids.moc"
