// Deleting a member and opening a card by hand on a real Pranaserver: what
// goes with the member and what stays, the refusals, the opening dates
// and the operator's trace in the use log: the operator signed in on the
// connection, whatever name the call carries.

#include "contract/ServerProxy.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// D01 has a row in each table the deletion test looks at, and D03 repeats the leave and the
// reminder to show that only the deleted card's rows go. D02 rents locker Y01, which blocks its
// deletion. K01 and K02 have no opening date; K02's -1 means no day limit. K03 is already open.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt) values "
    "('D01', '要删除', '02', -1, 30, '2026-11-01', '2026-12-01', 0),"
    "('D02', '租柜', '02', -1, 30, '2026-11-01', '2026-12-01', 0),"
    "('D03', '留下', '02', -1, 30, '2026-11-01', '2026-12-01', 0),"
    "('K01', '月卡未开', '02', -1, 30, '', '', 0),"
    "('K02', '不限天', '02', 10, -1, '', '', 0),"
    "('K03', '已开', '02', -1, 30, '2026-12-01', '2026-12-31', 0);"
    "insert into Hyqj (Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('D01', '2026-11-05', '2026-11-10', 5), "
    "('D03', '2026-11-05', '2026-11-10', 5);"
    "insert into Sjtx (Sjtx_Hykh, Sjtx_Bz) values ('D01', '回访'), ('D03', '回访');"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Jfje) values ('D01', 300);"
    "insert into Member_Sk (M_Hykh, Sk_Rq) values ('D01', '2026-11-02 10:00:00');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values ('Y01', '1号柜', 1, '01', 'D02', '2026-12-31')";

} // namespace

// The tests run in the order declared and lean on it: D01 is deleted by the first one, and the
// "deleted already" refusal needs it gone. The fixed clock makes the opening dates predictable.
class TstRecordMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Owns the signed-in connection. `db` uses it through a raw pointer and is declared later, so
    // it goes first on destruction.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // An empty or non-numeric result also reads as 0, so the queries passed here use count(*),
    // which yields a row in any case.
    int count(const QString &sql) { return db.value(sql).toInt(); }

private Q_SLOTS:
    // The sign-in is what the record methods depend on: on a connection without one they refuse,
    // as unsignedConnectionIsRefused shows. The admin account is not in the fixture, so it comes
    // with the server's own database.
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        QString msg;
        QCOMPARE(proxy->czydl(msg, QStringLiteral("admin"), testIdentity(QStringLiteral("TEST")), 0), 0);
        db = ServerQueries(proxy.get());
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    void deleteTakesLeaveAndRemindersKeepsJournals()
    {
        QString msg;
        // The name passed is deliberately not the signed-in operator's, so that the log entry
        // checked at the end tells which of the two the server recorded.
        QCOMPARE(proxy->Delete_Hyxx(msg, QStringLiteral("D01"), QStringLiteral("张三")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from Member where M_Hykh = 'D01'")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from Hyqj where Hyqj_Hykh = 'D01'")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from Sjtx where Sjtx_Hykh = 'D01'")), 0);
        // The books of the past stay, and so does everyone else's.
        QCOMPARE(count(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh = 'D01'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from Member_Sk where M_Hykh = 'D01'")), 1);
        // The other card's leave and reminder must survive, which would fail if the deletion were
        // not limited to the card number.
        QCOMPARE(count(QStringLiteral("select count(*) from Hyqj where Hyqj_Hykh = 'D03'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from Sjtx where Sjtx_Hykh = 'D03'")), 1);
        QCOMPARE(db.value(QStringLiteral("select U_Name from UseLog where Content like '%D01%'")).toString(),
                 QStringLiteral("admin"));
    }

    // The messages are compared whole, with the card number inside the typographic quotes.
    void deleteRefusals_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        QTest::newRow("locker tenant") << "D02" << "该会员还有租用的衣柜，请先退柜！";
        QTest::newRow("unknown card") << "NOPE" << "会员卡号“NOPE”不存在！";
        // Relies on deleteTakesLeaveAndRemindersKeepsJournals having run before.
        QTest::newRow("deleted already") << "D01" << "会员卡号“D01”不存在！";
    }
    void deleteRefusals()
    {
        QFETCH(QString, card);
        QFETCH(QString, message);
        // Counted before the call, as earlier tests have already written to the log; a refusal
        // must leave the number unchanged.
        const int logs = count(QStringLiteral("select count(*) from UseLog"));
        QString msg;
        QVERIFY(proxy->Delete_Hyxx(msg, card, QStringLiteral("admin")) != 0);
        QCOMPARE(msg, message);
        QCOMPARE(count(QStringLiteral("select count(*) from UseLog")), logs);
        // Checks the locker tenant in each of the rows, though only the first one tries to delete
        // that card.
        QCOMPARE(count(QStringLiteral("select count(*) from Member where M_Hykh = 'D02'")), 1);
    }

    void manualOpening_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("expiry");
        // 30 days from 2026-12-14: 17 reach 2026-12-31 and the other 13 lead to 2027-01-13.
        QTest::newRow("thirty days") << "K01" << "2027-01-13";
        // K02 holds -1 days, so there is nothing to add to the opening date and the expiry stays
        // empty.
        QTest::newRow("unlimited days: no expiry") << "K02" << "";
    }
    void manualOpening()
    {
        QFETCH(QString, card);
        QFETCH(QString, expiry);
        QString msg, open, until;
        // `open` and `until` are filled by the call with the dates the server chose; the client
        // sends none.
        QCOMPARE(proxy->Hykk(msg, card, QStringLiteral("李四"), open, until), 0);
        QCOMPARE(open, QStringLiteral("2026-12-14"));
        QCOMPARE(until, expiry);
        // Reads the member back to show that the dates returned are those stored.
        const Packet p = db.select(QStringLiteral("select M_Kkrq, M_Dqrq from Member where M_Hykh = '%1'").arg(card));
        QCOMPARE(p.rows.value(0).value(0).toString(), open);
        QCOMPARE(p.rows.value(0).value(1).toString(), until);
        // Only %1 is a marker here; the other percent signs are SQL wildcards. For K01 the pattern
        // becomes '%手工开卡%K01%'.
        QCOMPARE(db.value(QStringLiteral("select U_Name from UseLog where Content like '%手工开卡%%1%'").arg(card)).toString(),
                 QStringLiteral("admin"));

        // The second opening is the server's to refuse, whatever the list showed.
        QString again, open2, until2;
        // Uses separate output strings, so the results of the first opening are not overwritten.
        QVERIFY(proxy->Hykk(again, card, QStringLiteral("李四"), open2, until2) != 0);
        QCOMPARE(again, QStringLiteral("该会员已经开过卡了，不能重复开卡！"));
    }

    // A connection nobody signed in on deletes and opens nothing.
    void unsignedConnectionIsRefused()
    {
        // A second connection beside the signed-in `proxy`, which stays usable for the counts
        // below.
        auto anonymous = connectProxy(server, QString());
        const int logs = count(QStringLiteral("select count(*) from UseLog"));
        QString msg, open, until;
        QVERIFY(anonymous->Delete_Hyxx(msg, QStringLiteral("D03"), QStringLiteral("admin")) != 0);
        QCOMPARE(msg, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        // K03 is already open, yet the answer is about the missing sign-in, so the server checks
        // the operator before it looks at the card. Passing "admin" as the name does not replace
        // signing in.
        QVERIFY(anonymous->Hykk(msg, QStringLiteral("K03"), QStringLiteral("admin"), open, until) != 0);
        QCOMPARE(msg, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        QCOMPARE(count(QStringLiteral("select count(*) from Member where M_Hykh = 'D03'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from UseLog")), logs);
    }

    void openingRefusals()
    {
        QString msg, open, until;
        QVERIFY(proxy->Hykk(msg, QStringLiteral("K03"), QStringLiteral("admin"), open, until) != 0);
        QCOMPARE(msg, QStringLiteral("该会员已经开过卡了，不能重复开卡！"));
        // The old expiry must remain; a fresh opening today would have made it 2027-01-13.
        QCOMPARE(db.value(QStringLiteral("select M_Dqrq from Member where M_Hykh = 'K03'")).toString(),
                 QStringLiteral("2026-12-31"));
        QVERIFY(proxy->Hykk(msg, QStringLiteral("NOPE"), QStringLiteral("admin"), open, until) != 0);
        QCOMPARE(msg, QStringLiteral("会员卡号“NOPE”不存在！"));
    }
};

// Runs without a display, on a QCoreApplication, whose event loop support the network connection
// to the test server can use.
QTEST_GUILESS_MAIN(TstRecordMethods)
#include "tst_record_methods.moc"
