// Leave and manual points on a real Pranaserver, with two desks at once:
// two leaves of one member keep all their days and never overlap; ending
// a leave moves the expiry from the stored row (a renewal made meanwhile
// stays); a deduction that the stored balance does not cover is refused
// and writes nothing; an addition never grows past a packet Integer; the
// journal and the leave rows name the operator signed in on the
// connection.

#include "contract/ServerProxy.h"
#include "contract/packets/FieldBounds.h"
#include "contract/packets/LeavePacket.h"
#include "contract/packets/PointsPacket.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <thread>

namespace {

// Two more operators of the administrators' group, written straight into
// the database.
const char kOperator[] =
    "INSERT INTO Users (ID, U_Name, Chain_ID, Qx_Name) SELECT ?, ?, '01', Qx_Name FROM Users WHERE U_Name = 'admin'";

// Each member belongs to particular tests, so that one test's leaves or points do not upset
// another's sums. The Q cards start with the expiry 2027-03-31, save Q04, which has none; the J
// cards differ in their points, 50 or 0. Changing a date or balance here changes the expected
// values worked out from it below.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Jf) values "
    "('Q01', '两张请假单', '02', -1, 30, '2026-12-01', '2027-03-31', 0, 0),"
    "('Q02', '两台同时', '02', -1, 30, '2026-12-01', '2027-03-31', 0, 0),"
    "('Q03', '续费后销假', '02', -1, 30, '2026-12-01', '2027-03-31', 0, 0),"
    "('Q04', '无到期', '02', 10, -1, '', '', 0, 0),"
    "('J01', '积分', '02', -1, 30, '2026-12-01', '2027-03-31', 0, 50),"
    "('J02', '积分上限', '02', -1, 30, '2026-12-01', '2027-03-31', 0, 0),"
    "('J03', '两台扣分', '02', -1, 30, '2026-12-01', '2027-03-31', 0, 50)";

const QString kRange = QStringLiteral("2027-01-01");

} // namespace

// The tests share one server and one database, and Qt Test runs them in the order they are
// declared. Some build on what earlier ones left: the refusals need the leaves of Q01, and the
// last tests expect J03 at 10 points. The server's clock is set to 2026-12-14 10:00, which decides
// what counts as already ended and what time the rows carry.
class TstLeavePointsMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Declared after the server and before db, so that members are destroyed in the order db,
    // proxy, server, each going before the one it uses.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // A desk of its own: a connection with `name` signed in.
    std::unique_ptr<TServerMethods1Client> desk(const QString &name)
    {
        auto p = connectProxy(server);
        QString msg;
        // Statuses 0 and 5 both pass without a word. With any other the proxy is still returned
        // after a warning, so the failure shows in the checks of the calling test.
        const int status = p->czydl(msg, name, testIdentity(name), 0);
        if (status != 0 && status != 5)
            qWarning("czydl %s: %s", qPrintable(name), qPrintable(msg));
        return p;
    }
    QString text(const QString &sql) { return db.value(sql).toString(); }
    // Every row of a result: cells joined by ",", rows by "|".
    QString rows(const QString &sql)
    {
        return db.rows(sql);
    }
    // Also used for ids and balances. A result that is no number gives 0.
    int count(const QString &sql) { return db.value(sql).toInt(); }
    QString expiryOf(const QString &card) { return text(QStringLiteral("select M_Dqrq from Member where M_Hykh='%1'").arg(card)); }
    int pointsOf(const QString &card) { return count(QStringLiteral("select M_Jf from Member where M_Hykh='%1'").arg(card)); }
    int journalRows(const QString &card)
    {
        return count(QStringLiteral("select count(*) from Member_jfjl where Member_jfjl_Hykh='%1'").arg(card));
    }

    // Records a leave with a fixed remark and chain, so that tests differ only in desk, card and
    // dates. The other leave's end and the moved expiry are copied out whatever the status, since
    // a refused overlap is checked by the end it reports. Callers that do not need them pass
    // nothing.
    int recordLeave(TServerMethods1Client &p, const QString &card, const QString &begin, const QString &end, QString *msg,
                    QString *otherEnd = nullptr, QString *expiry = nullptr)
    {
        QString other, moved;
        const int status = p.Update_Hyqj(*msg, card, begin, end, QStringLiteral("出差"), QStringLiteral("01"), other, moved);
        if (otherEnd)
            *otherEnd = other;
        if (expiry)
            *expiry = moved;
        return status;
    }
    // Adds or deducts points with a fixed remark and chain. The balance starts at -1, which no
    // test expects, so a call that reports no balance cannot be taken for one that left 0.
    int adjust(TServerMethods1Client &p, const QString &card, int n, int direction, QString *msg, int *after = nullptr)
    {
        int balance = -1;
        const int status = p.Update_Hyjf(*msg, card, n, direction, QStringLiteral("活动"), QStringLiteral("01"), balance);
        if (after)
            *after = balance;
        return status;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        // The operator admin is there from the start, while amy and bob must be inserted before
        // any test opens a desk for them.
        proxy = desk(QStringLiteral("admin"));
        // Borrows the proxy's pointer, so it can be set only once the proxy exists.
        db = ServerQueries(proxy.get());
        const auto direct = openServerDatabase(server);
        // The new operator takes the group of admin by selecting from that row. Only the id and
        // the name are bound.
        QVERIFY(direct->exec(QString::fromUtf8(kOperator), {QStringLiteral("05"), QStringLiteral("amy")}));
        QVERIFY(direct->exec(QString::fromUtf8(kOperator), {QStringLiteral("06"), QStringLiteral("bob")}));
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    // Two dialogs opened on one member at the same expiry: each leave adds
    // its days to the stored expiry, not to the one its dialog showed.
    void twoLeavesKeepAllTheirDays()
    {
        auto amy = desk(QStringLiteral("amy"));
        QString msg, expiry;
        QCOMPARE(recordLeave(*proxy, QStringLiteral("Q01"), QStringLiteral("2027-01-01"), QStringLiteral("2027-01-11"), &msg,
                             nullptr, &expiry),
                 0);
        // From 1 to 11 January is 10 days, the end day not counted, and 2027-03-31 plus 10 is
        // 2027-04-10.
        QCOMPARE(expiry, QStringLiteral("2027-04-10"));
        QCOMPARE(recordLeave(*amy, QStringLiteral("Q01"), QStringLiteral("2027-02-01"), QStringLiteral("2027-02-06"), &msg,
                             nullptr, &expiry),
                 0);
        // Five more days on the stored 2027-04-10. Counted from the expiry both dialogs had shown,
        // 2027-03-31, the result would be 2027-04-05 and the first leave's days would be lost.
        QCOMPARE(expiry, QStringLiteral("2027-04-15"));
        QCOMPARE(expiryOf(QStringLiteral("Q01")), QStringLiteral("2027-04-15"));
        // Each row names the operator of the connection it came over, and its time is the server's
        // fixed clock.
        QCOMPARE(rows(QStringLiteral("select U_Name, Hyqj_Ts, Hyqj_rq, Hyqj_Bz, Chain_ID from Hyqj where Hyqj_Hykh='Q01' order by ID")),
                 QStringLiteral("admin,10,2026-12-14 10:00,出差,01|amy,5,2026-12-14 10:00,出差,01"));
    }

    // Two desks at the same moment, many times over: leaves that overlap
    // have one winner, leaves that do not both count.
    void twoDesksAtOnce()
    {
        // Each thread gets a connection of its own, so the two calls can meet in the server and do
        // not queue on one proxy.
        auto amy = desk(QStringLiteral("amy"));
        auto bob = desk(QStringLiteral("bob"));
        QString expected = QStringLiteral("2027-03-31");
        // Rounds start two months apart. The first round uses 1 to 16 January and then 1 to 8
        // February, and the next begins on 1 March, so a leave can only meet its rival of the same
        // round.
        for (int round = 0; round < 8; ++round) {
            const QDate start = QDate(2027, 1, 1).addMonths(round * 2);
            // Desk a asks for days 0 to 10 and desk b for days 5 to 15. They overlap, and both are
            // 10 days long, so the expiry moves by the same amount whoever wins.
            const QString a1 = start.toString(Qt::ISODate), a2 = start.addDays(10).toString(Qt::ISODate);
            const QString b1 = start.addDays(5).toString(Qt::ISODate), b2 = start.addDays(15).toString(Qt::ISODate);
            // The threads write only to their own element, and the results are read after both
            // joins. The checks stay on the main thread, because a failed QCOMPARE only returns
            // from the function it stands in.
            int status[2] = {-1, -1};
            QString message[2], otherEnd[2];
            std::thread a([&] { status[0] = recordLeave(*amy, QStringLiteral("Q02"), a1, a2, &message[0], &otherEnd[0]); });
            std::thread b([&] { status[1] = recordLeave(*bob, QStringLiteral("Q02"), b1, b2, &message[1], &otherEnd[1]); });
            a.join();
            b.join();
            // Two winners would mean that both desks looked for overlaps before either had
            // written. No winner would mean that they refused each other.
            QCOMPARE(int(status[0] == 0) + int(status[1] == 0), 1);
            const int loser = status[0] == 0 ? 1 : 0;
            QCOMPARE(status[loser], packets::kLeaveRefused);
            // The loser is told the end of the leave that won: a2 if b lost, b2 if a lost.
            QCOMPARE(message[loser], packets::leaveOverlapText(loser == 1 ? a2 : b2));
            QCOMPARE(otherEnd[loser], loser == 1 ? a2 : b2);
            expected = QDate::fromString(expected, Qt::ISODate).addDays(10).toString(Qt::ISODate);
            QCOMPARE(expiryOf(QStringLiteral("Q02")), expected);

            // Touching leaves one month on: both stand, both move the expiry.
            const QDate next = start.addMonths(1);
            // The first leave takes 4 days and the second 3, and they share the day c2. A leave
            // may begin on the day another ends, so both must be accepted.
            const QString c1 = next.toString(Qt::ISODate), c2 = next.addDays(4).toString(Qt::ISODate),
                          d2 = next.addDays(7).toString(Qt::ISODate);
            std::thread c([&] { status[0] = recordLeave(*amy, QStringLiteral("Q02"), c1, c2, &message[0]); });
            std::thread d([&] { status[1] = recordLeave(*bob, QStringLiteral("Q02"), c2, d2, &message[1]); });
            c.join();
            d.join();
            QCOMPARE(status[0], 0);
            QCOMPARE(status[1], 0);
            // 4 and 3 days make 7. If one desk had written over the other's expiry, only 3 or 4
            // would have been added.
            expected = QDate::fromString(expected, Qt::ISODate).addDays(7).toString(Qt::ISODate);
            QCOMPARE(expiryOf(QStringLiteral("Q02")), expected);
        }
        // No two leaves of the member overlap.
        QCOMPARE(count(QStringLiteral("select count(*) from Hyqj a, Hyqj b where a.Hyqj_Hykh='Q02' and b.Hyqj_Hykh='Q02' "
                                      "and a.ID<b.ID and a.Hyqj_Begin<b.Hyqj_End and a.Hyqj_End>b.Hyqj_Begin")),
                 0);
        // Eight rounds with one winner and two touching leaves each make 24 rows, so no refused
        // leave was written.
        QCOMPARE(count(QStringLiteral("select count(*) from Hyqj where Hyqj_Hykh='Q02'")), 24);
    }

    // A renewal booked after the leave list was read: ending the leave
    // early takes its days off the renewed expiry.
    void endingKeepsALaterRenewal()
    {
        QString msg, expiry;
        QCOMPARE(recordLeave(*proxy, QStringLiteral("Q03"), QStringLiteral("2026-12-10"), QStringLiteral("2026-12-30"), &msg), 0);
        // From 10 to 30 December is 20 days, which takes 2027-03-31 to 2027-04-20.
        QCOMPARE(expiryOf(QStringLiteral("Q03")), QStringLiteral("2027-04-20"));
        const int id = count(QStringLiteral("select ID from Hyqj where Hyqj_Hykh='Q03'"));
        // Stands in for the renewal: the expiry moves a month on while the leave is still open.
        QVERIFY(db.exec(QStringLiteral("update Member set M_Dqrq='2027-05-20' where M_Hykh='Q03'")));
        QCOMPARE(proxy->Update_Hyxj(msg, id, QStringLiteral("2026-12-20"), expiry), 0);
        // Ending on the 20th instead of the 30th gives back 10 days, taken from the renewed
        // 2027-05-20. Worked out from the expiry before the renewal, it would be 2027-04-10.
        QCOMPARE(expiry, QStringLiteral("2027-05-10"));
        QCOMPARE(expiryOf(QStringLiteral("Q03")), QStringLiteral("2027-05-10"));
        // A second end from a dialog still showing the first planned end
        // counts from the stored end.
        QCOMPARE(proxy->Update_Hyxj(msg, id, QStringLiteral("2026-12-18"), expiry), 0);
        // The stored end is now the 20th, so the 18th takes off 2 more days. Counted from the
        // first planned end, the 30th, it would take off 12 and give 2027-04-28.
        QCOMPARE(expiryOf(QStringLiteral("Q03")), QStringLiteral("2027-05-08"));
        QCOMPARE(text(QStringLiteral("select Hyqj_End from Hyqj where ID=%1").arg(id)), QStringLiteral("2026-12-18"));
    }

    void leaveRefusalsWriteNothing_data()
    {
        // The "end" rows use the card only to find a leave, and their begin is left empty because
        // ending takes no start date.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("start after end") << "record" << "Q04" << "2027-01-02" << "2027-01-01" << packets::leaveRangeText();
        QTest::newRow("no date") << "record" << "Q04" << "2027-02-30" << "2027-03-01"
                                 << "请假的开始时间或结束时间不是正确的日期！";
        QTest::newRow("unknown member") << "record" << "NOPE" << "2027-01-01" << "2027-01-02" << "会员卡号“NOPE”不存在！";
        QTest::newRow("end: unknown leave") << "end" << "0" << "" << "2027-01-02" << "该请假记录不存在，请刷新后再试！";
        // The first leave of Q01 begins on 2027-01-01, so this is one day too early. The row
        // depends on twoLeavesKeepAllTheirDays having recorded that leave.
        QTest::newRow("end: before the start") << "end" << "Q01" << "" << "2026-12-31" << packets::leaveEndBeforeStartText();
        QTest::newRow("end: no date") << "end" << "Q01" << "" << "2027-13-01" << "销假时间不是正确的日期！";
    }
    void leaveRefusalsWriteNothing()
    {
        QFETCH(QString, op);
        QFETCH(QString, card);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, message);
        // Every leave's end and every member's expiry, not just those of the card in question, so
        // that a write to the wrong row is noticed too.
        const QString state = rows(QStringLiteral("select ID, Hyqj_End from Hyqj order by ID")) + QLatin1Char('#')
            + rows(QStringLiteral("select M_Hykh, M_Dqrq from Member order by M_Hykh"));
        QString msg, expiry;
        int status = 0;
        if (op == QLatin1String("record")) {
            status = recordLeave(*proxy, card, begin, end, &msg);
        } else {
            // The card "0" stands for the id 0, which no leave has. Any other card gives the id of
            // its earliest recorded leave.
            const int id = card == QLatin1String("0") ? 0
                                                       : count(QStringLiteral("select min(ID) from Hyqj where Hyqj_Hykh='%1'").arg(card));
            status = proxy->Update_Hyxj(msg, id, end, expiry);
        }
        QCOMPARE(status, packets::kLeaveRefused);
        QCOMPARE(msg, message);
        QCOMPARE(rows(QStringLiteral("select ID, Hyqj_End from Hyqj order by ID")) + QLatin1Char('#')
                     + rows(QStringLiteral("select M_Hykh, M_Dqrq from Member order by M_Hykh")),
                 state);
    }

    void leaveEndedBeforeTodayIsRefused()
    {
        // Inserted directly, since the test needs a leave that ended on 13 December, the day
        // before the server's clock.
        QVERIFY(db.exec(QStringLiteral("insert into Hyqj (Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values "
                                       "('Q04', '2026-12-01', '2026-12-13', 12)")));
        const int id = count(QStringLiteral("select ID from Hyqj where Hyqj_Hykh='Q04'"));
        QString msg, expiry;
        // The 5th is a proper date and lies after the start, so the refusal can only come from the
        // leave being over.
        QCOMPARE(proxy->Update_Hyxj(msg, id, QStringLiteral("2026-12-05"), expiry), packets::kLeaveRefused);
        QCOMPARE(msg, packets::leaveEndedText());
        QCOMPARE(text(QStringLiteral("select Hyqj_End from Hyqj where ID=%1").arg(id)), QStringLiteral("2026-12-13"));
    }

    // A deduction the stored balance does not cover, whatever the dialog
    // was opened with, is refused and writes nothing.
    void staleDeductionIsRefused()
    {
        auto amy = desk(QStringLiteral("amy"));
        QString msg;
        int after = 0;
        // The list showed 100; the row holds 50.
        QCOMPARE(adjust(*amy, QStringLiteral("J01"), 80, packets::PointsDeduct, &msg), packets::kPointsRefused);
        QCOMPARE(msg, packets::pointsShortText());
        QCOMPARE(pointsOf(QStringLiteral("J01")), 50);
        QCOMPARE(journalRows(QStringLiteral("J01")), 0);
        // Exactly the balance leaves 0; adding 0 still journals.
        QCOMPARE(adjust(*amy, QStringLiteral("J01"), 50, packets::PointsDeduct, &msg, &after), 0);
        QCOMPARE(after, 0);
        QCOMPARE(adjust(*amy, QStringLiteral("J01"), 0, packets::PointsAdd, &msg, &after), 0);
        // The first column holds points added and the second points deducted, so the deduction
        // reads 0,50 and the empty addition 0,0. The refused 80 has no row.
        QCOMPARE(rows(QStringLiteral("select Member_jfjl_Add, Member_jfjl_Mod, U_Name, Member_jfjl_Rq, Member_jfjl_Bz, Chain_ID "
                                     "from Member_jfjl where Member_jfjl_Hykh='J01' order by ID")),
                 QStringLiteral("0,50,amy,2026-12-14 10:00,活动,01|0,0,amy,2026-12-14 10:00,活动,01"));
    }

    // Either deduction of 40 fits the 50 points alone, but both together do not. Had both desks
    // checked the balance before either wrote, both would pass and 80 points would be given for
    // 50. One must win and leave 10, a balance that later tests rely on.
    void twoDesksDeductAtOnce()
    {
        auto amy = desk(QStringLiteral("amy"));
        auto bob = desk(QStringLiteral("bob"));
        int status[2] = {-1, -1};
        QString message[2];
        std::thread a([&] { status[0] = adjust(*amy, QStringLiteral("J03"), 40, packets::PointsDeduct, &message[0]); });
        std::thread b([&] { status[1] = adjust(*bob, QStringLiteral("J03"), 40, packets::PointsDeduct, &message[1]); });
        a.join();
        b.join();
        QCOMPARE(int(status[0] == 0) + int(status[1] == 0), 1);
        // The message is taken from the desk that lost, whichever it was.
        QCOMPARE(status[0] == 0 ? message[1] : message[0], packets::pointsShortText());
        QCOMPARE(pointsOf(QStringLiteral("J03")), 10);
        QCOMPARE(journalRows(QStringLiteral("J03")), 1);
    }

    void additionStaysAnInteger()
    {
        QString msg;
        int after = 0;
        // A balance the largest adjustment takes to the last point of the range.
        const qint64 most = packets::countBound(QStringLiteral("Update_Hyjf"), QStringLiteral("jf"))->most;
        // Starting at the maximum less that adjustment, the next call lands exactly on the
        // maximum.
        QVERIFY(db.exec(QStringLiteral("update Member set M_Jf = %1 where M_Hykh = 'J02'").arg(packets::kMaxPoints - most)));
        QCOMPARE(adjust(*proxy, QStringLiteral("J02"), int(most), packets::PointsAdd, &msg, &after), 0);
        QCOMPARE(after, 2147483647);
        // One point more would pass 2147483647, the largest 32-bit integer, so it must be refused
        // and not wrap to a negative balance.
        QCOMPARE(adjust(*proxy, QStringLiteral("J02"), 1, packets::PointsAdd, &msg), packets::kPointsRefused);
        QCOMPARE(msg, packets::pointsTooManyText());
        QCOMPARE(pointsOf(QStringLiteral("J02")), 2147483647);
        // Only the accepted addition was journalled.
        QCOMPARE(journalRows(QStringLiteral("J02")), 1);
    }

    void pointsRefusals_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("message");
        // The card exists and 5 points are within its balance, so the direction 7 is the only
        // thing wrong.
        QTest::newRow("unknown direction") << "J03" << 5 << 7 << "积分调整方式不正确！";
        QTest::newRow("unknown member") << "NOPE" << 5 << int(packets::PointsAdd) << "会员卡号“NOPE”不存在！";
    }
    void pointsRefusals()
    {
        QFETCH(QString, card);
        QFETCH(int, points);
        QFETCH(int, direction);
        QFETCH(QString, message);
        // Counted over the whole journal, because a row written for an unknown card would not show
        // up under a known one.
        const int journal = count(QStringLiteral("select count(*) from Member_jfjl"));
        const QString balances = rows(QStringLiteral("select M_Hykh, M_Jf from Member order by M_Hykh"));
        QString msg;
        QCOMPARE(adjust(*proxy, card, points, direction, &msg), packets::kPointsRefused);
        QCOMPARE(msg, message);
        QCOMPARE(count(QStringLiteral("select count(*) from Member_jfjl")), journal);
        QCOMPARE(rows(QStringLiteral("select M_Hykh, M_Jf from Member order by M_Hykh")), balances);
    }

    // A remark is held to its column; the dialogs' boxes take no more.
    void remarksAreHeldToTheirColumn()
    {
        QString msg, other, expiry;
        // The longest remark allowed. With one character more it is refused, and the expected text
        // fixes the limit at 200.
        const QString longest(packets::kLeaveRemarkSize, QLatin1Char('x'));
        QCOMPARE(proxy->Update_Hyqj(msg, QStringLiteral("Q04"), QStringLiteral("2027-07-01"), QStringLiteral("2027-07-02"),
                                    longest + QLatin1Char('x'), QStringLiteral("01"), other, expiry),
                 1);
        QCOMPARE(msg, QStringLiteral("“备注”有201个字符，超过了允许的200个字符，请缩短后再保存！"));
        // Exactly 200 characters pass with the same dates, so the refused attempt left no leave
        // behind that would overlap this one.
        QCOMPARE(proxy->Update_Hyqj(msg, QStringLiteral("Q04"), QStringLiteral("2027-07-01"), QStringLiteral("2027-07-02"), longest,
                                    QStringLiteral("01"), other, expiry),
                 0);
        int balance = 0;
        QCOMPARE(proxy->Update_Hyjf(msg, QStringLiteral("J03"), 1, packets::PointsAdd, QString(packets::kPointsRemarkSize + 1, QLatin1Char('x')),
                                    QStringLiteral("01"), balance),
                 1);
        QCOMPARE(msg, QStringLiteral("“备注”有201个字符，超过了允许的200个字符，请缩短后再保存！"));
        // Still the 10 points left by twoDesksDeductAtOnce, so the refused addition of 1 was not
        // booked.
        QCOMPARE(pointsOf(QStringLiteral("J03")), 10);
    }

    // A connection nobody signed in on books nothing to anybody.
    void unsignedConnectionIsRefused()
    {
        // Connected without an operator, unlike the desks above. Recording a leave, ending one and
        // changing points must each be refused with the same message.
        auto anonymous = connectProxy(server, QString());
        QString msg, expiry;
        QVERIFY(recordLeave(*anonymous, QStringLiteral("Q04"), QStringLiteral("2027-06-01"), QStringLiteral("2027-06-02"), &msg) != 0);
        QCOMPARE(msg, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        QVERIFY(anonymous->Update_Hyxj(msg, 1, QStringLiteral("2027-06-02"), expiry) != 0);
        QCOMPARE(msg, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        QVERIFY(adjust(*anonymous, QStringLiteral("J03"), 1, packets::PointsAdd, &msg) != 0);
        QCOMPARE(msg, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        // Looks for the one leave tried here, since Q04 has other leaves from the tests before.
        QCOMPARE(count(QStringLiteral("select count(*) from Hyqj where Hyqj_Hykh='Q04' and Hyqj_Begin='2027-06-01'")), 0);
        QCOMPARE(pointsOf(QStringLiteral("J03")), 10);
    }
};

// No window system is needed. The tests talk to the server only through connections and its
// database.
QTEST_GUILESS_MAIN(TstLeavePointsMethods)
#include "tst_leave_points_methods.moc"
