// Membership renewal: the new terms as the renewal dialog computes them,
// checked on the packet and then in the database of a real Pranaserver;
// the server's checks of the terms; stored-value payment against the
// balance; points, commissions and debt; one booking per order number.

#include "contract/ServerProxy.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/RenewalPacket.h"
#include "platform/base/data/DataSet.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// One batch fills the price list, the introducer rate and the members. A type stores 0 for
// unlimited visits or days, while a member stores -1, so both codings occur here on purpose. Only
// type 01 has an amount in Hylx_Hyxf_je, which is what lets the points test compare a type that
// earns points with one that does not. Type 09 has Hylx_zt 0 and stands for a type no longer sold.
// Most cards belong to one test, because a booking changes the row for good.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hyxf_je, Hylx_zt) values ('01', '年卡', 0, 365, 1200, 100, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('03', '十次卡', 10, 0, 500, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('04', '季卡', 0, 90, 200, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('05', '畅游卡', 0, 0, 2000, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('09', '旧卡', 0, 30, 100, 0);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('06', '次月卡', 10, 30, 400, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('07', '五次季卡', 5, 45, 500, 1);"
    "update Xtcs set Xtcs_Jsrjf = 100;"
    // card, type, visits, days, open, expiry, status, balance, points, introducer
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, M_JsrID) values "
    "('R01', '到期当天', '02', -1, 30, '2026-11-14', '2026-12-14', 0, 0, 0, ''),"
    "('R02', '已过期', '02', -1, 30, '2026-11-13', '2026-12-13', 1, 0, 0, ''),"
    "('R03', '不限次', '03', -1, -1, '2026-01-01', '', 0, 0, 0, ''),"
    "('R04', '剩三次', '03', 3, -1, '2026-01-01', '', 0, 0, 0, ''),"
    "('R05', '未开卡', '02', -1, 30, '', '', 0, 0, 0, ''),"
    "('R06', '换便宜卡', '01', -1, 365, '2026-06-01', '2027-06-01', 0, 0, 0, ''),"
    "('R07', '自定义', '02', -1, 30, '2026-10-01', '2026-10-31', 1, 0, 0, ''),"
    "('R08', '改不限天', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, ''),"
    "('R09', '旧卡自定义', '09', 4, -1, '2026-01-01', '', 0, 0, 0, ''),"
    "('S01', '储值', '02', -1, 30, '2026-11-20', '2026-12-20', 0, 299.99, 0, ''),"
    "('S02', '退差价', '02', -1, 30, '2026-11-20', '2026-12-20', 0, 50, 0, ''),"
    "('P01', '积分', '02', -1, 30, '2026-11-20', '2026-12-20', 0, 0, 7, 'J001'),"
    "('J001', '介绍人', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, 0, ''),"
    // changed between the dialog's read and its save
    "('M01', '续费开卡', '06', 10, 30, '', '', 0, 0, 0, ''),"
    "('M02', '换类型开卡', '06', 10, 30, '', '', 0, 0, 0, ''),"
    "('M03', '换类型签到', '06', 3, 30, '2026-12-01', '2026-12-31', 0, 0, 0, ''),"
    "('M04', '重开卡请假', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, ''),"
    "('M05', '稍后开卡请假', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, ''),"
    "('M06', '自定义开卡', '06', 10, 30, '', '', 0, 0, 0, ''),"
    "('M07', '不限天开卡', '02', -1, 30, '', '', 0, 0, 0, ''),"
    "('M08', '换类型续过', '06', 3, 30, '2026-12-01', '2026-12-31', 0, 0, 0, ''),"
    "('M09', '换类型请假', '06', 3, 30, '2026-12-01', '2026-12-31', 0, 0, 0, ''),"
    "('O01', '旧程序', '02', -1, 30, '2026-11-20', '2026-12-20', 0, 0, 0, '')";

// Has to be the same day as the clock given to TestServer below. The dialog functions take today
// as an argument while the server uses its own clock, and a card that is opened or reopened today
// is compared across both. The expiry dates in the fixture are chosen around this day too: R01
// expires on it, R02 the day before.
const QDate kToday(2026, 12, 14);

} // namespace

// Runs the dialog's calculations and a live server against each other. The slots run in the order
// they are declared, on one database that is filled once and not reset between them, so a test
// that reuses a card finds what earlier tests left on it. Each refusal test takes a footprint
// before the call and compares it afterwards, and the successful bookings are read back with plain
// queries.
class TstRenewalMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Declared after the server and before the queries, so that the connection is closed while the
    // server still exists. The queries are built on this object's raw pointer, so it must stay in
    // place once initTestCase has set it.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // What the caller hands the dialog: the member's current terms.
    packets::MemberTerms currentTerms(const QString &card)
    {
        // The column order here is the index order used below: type, expiry, opening date, days,
        // visits, balance. A column added in the middle would shift the values without any compile
        // error.
        const Packet p = db.select(QStringLiteral("select M_Hylx, M_Dqrq, M_Kkrq, M_Ts, M_Cs, M_Money from Member where M_Hykh = '%1'").arg(card));
        packets::MemberTerms t;
        // A card that does not exist gives an empty row, and so empty texts and zeros instead of a
        // crash. A mistyped card number therefore shows up later, as wrong terms or a refusal by
        // the server.
        const PacketRow &r = p.rows.value(0);
        t.typeId = r.value(0).toString();
        t.expiry = r.value(1).toString();
        t.openDate = r.value(2).toString();
        t.days = r.value(3).toInt();
        t.visits = r.value(4).toInt();
        t.balance = r.value(5).toDouble();
        return t;
    }
    // Hands over visits and days as the type stores them, with 0 still meaning unlimited. The turn
    // into the member's -1 happens in cardTypeRenewal: type 05 has 0 and 0 here and arrives as -1
    // and -1 in the table of terms.
    packets::RenewalCardType cardType(const QString &id)
    {
        const Packet p = db.select(QStringLiteral("select Hylx_Cs, Hylx_Ts, Hylx_Sj from Hylx where Hylx_ID = '%1'").arg(id));
        return {id, p.rows.value(0).value(0).toInt(), p.rows.value(0).value(1).toInt(), p.rows.value(0).value(2).toDouble()};
    }
    // Puts one renewal row together as the dialog would send it. The values are matched to
    // renewalFields by position: fifteen for the new terms and the payment up to the remark, then
    // the order number, the five terms that were read, and the type change flag. The terms read
    // come from the database at the moment of this call, so a test about a change meanwhile has to
    // build the packet before it makes the change.
    Packet renewalPacket(const QString &card, const QString &typeId, const QString &typeName, const packets::RenewalTerms &t,
                         double paid, double discount, const QString &method, const QString &remark,
                         const QString &orderNo = QString(), bool typeChange = false)
    {
        // Built just before it is sent: the dialog read the member as stored.
        const packets::MemberTerms read = currentTerms(card);
        return packetOf(packets::renewalFields(),
                        {{typeId, t.visits, t.days, t.openDate, t.expiry, 0, card, typeName, t.due, paid, discount,
                          QStringLiteral("admin"), QStringLiteral("01"), method, remark, orderNo, read.typeId, read.visits,
                          read.days, read.openDate, read.expiry, typeChange ? 1 : 0}});
    }
    // Joins the terms with bars for comparison in one string. An empty date leaves an empty cell,
    // so a card with unlimited days that waits to be opened reads 05|-1|-1||.
    QString storedTerms(const QString &card)
    {
        QStringList cells;
        for (const QVariant &v :
             db.select(QStringLiteral("select M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq from Member where M_Hykh = '%1'").arg(card)).rows.value(0))
            cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }
    // What happens at another desk or the door while the renewal dialog is open.
    bool meanwhile(const QString &what, const QString &card)
    {
        QString msg;
        // Goes through the server's own check-in, because its side effects are what the tests
        // need: it opens an unopened card today and takes one visit.
        if (what == QLatin1String("checkin"))
            return proxy->Update_HySk(msg, checkinPacket(card)) == 0;
        // The expiry is written as a fixed date: 2026-12-31 plus ten days is 2027-01-10. A card
        // with another expiry would get a date that does not match its leave record.
        if (what == QLatin1String("leave")) // ten days, as the leave dialog writes them (the cards expire on 2026-12-31)
            return db.exec(QStringLiteral("insert into Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts, U_Name, Hyqj_Bz, Chain_ID) "
                                          "values ('%1', '2026-12-14 10:00', '2027-01-01', '2027-01-11', 10, 'admin', '出差', '01');"
                                          "update Member set M_Dqrq = '2027-01-10' where M_Hykh = '%1'")
                               .arg(card));
        // Raises the day count as well as the expiry, 30 to 60 days and 2026-12-31 to 2027-01-30.
        // The leave above moves the expiry alone, and the tests expect the server to treat the two
        // differently.
        if (what == QLatin1String("renewal")) // another desk added 30 days
            return db.exec(QStringLiteral("update Member set M_Ts = M_Ts + 30, M_Dqrq = '2027-01-30' where M_Hykh = '%1'").arg(card));
        return false;
    }
    // Returns the server's status, 0 for booked. The message has two uses: after a booking it
    // holds the ID of the new Hyjfjl row, after a refusal the text for the user. Tests that put it
    // into a query therefore check the status first.
    int renew(const Packet &renewal, QString *message, const Packet &commissions = commissionPacket({}))
    {
        return proxy->Update_Hyxf_Hj(*message, renewal, commissions);
    }
    // Flattens the row counts of the four booking tables and the state of every member into one
    // string. Equal strings before and after a call show that no row was added and no member's
    // terms, status, points or balance moved, the introducer's included. An edit inside an
    // existing booking row would not show, since those tables are only counted. The sort by card
    // keeps the string comparable.
    QString footprint()
    {
        QStringList cells;
        for (const QString &sql :
             {QStringLiteral("select (select count(*) from Hylxjfjl), (select count(*) from Hyjfjl), "
                             "(select count(*) from Personnel_Tc), (select count(*) from Member_jfjl)"),
              QStringLiteral("select M_Hykh, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Jf, M_Money from Member order by M_Hykh")})
            for (const PacketRow &r : db.select(sql).rows)
                for (const QVariant &v : r)
                    cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    // The order matters: the proxy needs a running server, and the queries need the proxy. If a
    // check fails here, Qt Test runs none of the test functions, so they can rely on the fixture
    // being loaded.
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
        // The literal holds Chinese names in UTF-8, so it is decoded explicitly before it goes to
        // the server.
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    // Each row uses a card of its own, because the test books for real and then expects exactly
    // one payment row for that card. The status column is what the server should store for the new
    // expiry: 1 once that date has passed, otherwise 0.
    void termTable_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("mode"); // "renew", "change", "custom", "reopen"
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("visits");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<double>("due");
        QTest::addColumn<QString>("expiryText");
        QTest::addColumn<int>("status");
        // The old expiry is today, which still counts as valid: 2026-12-14 plus 30 days is
        // 2027-01-13. The day count adds up separately, 30 and 30 to 60.
        QTest::newRow("on the expiry day: from the old expiry")
            << "R01" << "renew" << "02" << -1 << 60 << "2026-11-14" << "2027-01-13" << 300.0 << "2027-01-13" << 0;
        // This card ran out one day earlier and ends on the same date as the one above, since the
        // 30 days now start today. Counted from the old expiry it would be 2027-01-12. The status
        // also goes back from 1 to 0.
        QTest::newRow("after the expiry day: from today")
            << "R02" << "renew" << "02" << -1 << 60 << "2026-11-13" << "2027-01-13" << 300.0 << "2027-01-13" << 0;
        // The -1 for unlimited must not take part in the sum: the result is 10 visits, not 9.
        QTest::newRow("unlimited visits to a ten-visit type")
            << "R03" << "renew" << "03" << 10 << -1 << "2026-01-01" << "" << 500.0 << "不限天数" << 0;
        QTest::newRow("three visits left plus ten")
            << "R04" << "renew" << "03" << 13 << -1 << "2026-01-01" << "" << 500.0 << "不限天数" << 0;
        QTest::newRow("card not yet opened") << "R05" << "renew" << "02" << -1 << 60 << "" << "" << 300.0 << "开卡后60天" << 0;
        // A type change replaces the terms and keeps the opening date: 2026-06-01 plus 90 days is
        // 2026-08-30, which has passed, so the status becomes 1. The amount is the difference of
        // the prices, 200 less 1200.
        QTest::newRow("type change to a cheaper type")
            << "R06" << "change" << "04" << -1 << 90 << "2026-06-01" << "2026-08-30" << -1000.0 << "2026-08-30" << 1;
        // A custom renewal extends the old expiry even when it has passed: 2026-10-31 plus 10 days
        // is 2026-11-10, so the card stays expired. The five extra visits leave unlimited visits
        // at -1.
        QTest::newRow("custom renewal with a past expiry")
            << "R07" << "custom" << "02" << -1 << 40 << "2026-10-01" << "2026-11-10" << 80.0 << "2026-11-10" << 1;
        // The card still gets an expiry although its days are unlimited: 2026-12-14 plus 30, as
        // many days as the card had before. The label speaks of unlimited days all the same.
        QTest::newRow("unlimited days, reopened today")
            << "R08" << "reopen" << "05" << -1 << -1 << "2026-12-14" << "2027-01-13" << 2000.0 << "不限天数" << 0;
        // The card stays on its own type 09, and the server accepts that. Moving R01 to the same
        // type is refused in malformedTermsAreRefused.
        QTest::newRow("custom renewal of a type no longer sold")
            << "R09" << "custom" << "09" << 9 << -1 << "2026-01-01" << "" << 80.0 << "不限天数" << 0;
    }
    // Computes the terms as the dialog does, compares them with the row, then books them and
    // compares what the database holds with the same row. A difference in the first half lies in
    // the shared calculation, one in the second half in the packet or the server.
    void termTable()
    {
        QFETCH(QString, card);
        QFETCH(QString, mode);
        QFETCH(QString, type);
        QFETCH(int, visits);
        QFETCH(int, days);
        QFETCH(QString, open);
        QFETCH(QString, expiry);
        QFETCH(double, due);
        QFETCH(QString, expiryText);
        QFETCH(int, status);

        const packets::MemberTerms cur = currentTerms(card);
        packets::RenewalTerms t;
        if (mode == QLatin1String("custom")) {
            // Adds ten days and five visits for 80.0. The custom rows of the table are worked out
            // from these fixed numbers, so they have to be changed together.
            t = packets::customRenewal(cur, 10, 5, 80.0);
        } else {
            // The price of the type the card has now matters for a change of type, where the
            // amount due is the new price less this one.
            const double currentPrice = cardType(cur.typeId).price;
            t = packets::cardTypeRenewal(cur, cardType(type), mode == QLatin1String("change"), currentPrice, kToday);
            // Checked in both directions: the question about the expiry must come up for the
            // reopen row and stay away for the other rows that pass here. R03 and R04 also end
            // with unlimited days, but they had no expiry to decide about.
            QCOMPARE(packets::needsExpiryChoice(cur, t, mode == QLatin1String("change")), mode == QLatin1String("reopen"));
            if (mode == QLatin1String("reopen"))
                packets::applyExpiryChoice(t, cur, packets::ExpiryChoice::ReopenNow, kToday);
        }
        // On the packet ...
        QCOMPARE(t.visits, visits);
        QCOMPARE(t.days, days);
        QCOMPARE(t.openDate, open);
        QCOMPARE(t.expiry, expiry);
        QCOMPARE(t.due, due);
        QCOMPARE(t.expiryText, expiryText);

        // ... and in the database.
        const QString typeName = db.value(QStringLiteral("select Hylx_Mc from Hylx where Hylx_ID = '%1'").arg(type)).toString();
        const QString remark = (mode == QLatin1String("custom") ? packets::customRenewalRemarkPrefix() : packets::renewalRemarkPrefix())
            + QStringLiteral("备注");
        QString msg;
        // Pays exactly what is due without a discount. For the cheaper type this means that -1000
        // is booked as both due and paid.
        QCOMPARE(renew(renewalPacket(card, type, typeName, t, t.due, 0, QStringLiteral("现金"), remark), &msg), 0);
        // The message of a booked renewal is the ID of its journal row. The highest ID for the
        // card is the right one, because the row has just been added.
        QCOMPARE(msg, db.value(QStringLiteral("select max(ID) from Hyjfjl where Hyjfjl_M_Hykh = '%1'").arg(card)).toString());

        const Packet m = db.select(QStringLiteral("select M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt from Member where M_Hykh = '%1'").arg(card));
        const PacketRow &r = m.rows.first();
        QCOMPARE(r[0].toString(), type);
        QCOMPARE(r[1].toInt(), visits);
        QCOMPARE(r[2].toInt(), days);
        QCOMPARE(r[3].toString(), open);
        QCOMPARE(r[4].toString(), expiry);
        QCOMPARE(r[5].toInt(), status);
        const Packet pay = db.select(QStringLiteral("select Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Bz from Hylxjfjl "
                                                 "where Hylxjfjl_M_Hykh = '%1'").arg(card));
        QCOMPARE(pay.rows.size(), 1);
        QCOMPARE(pay.rows[0][0].toString(), typeName);
        QCOMPARE(pay.rows[0][1].toDouble(), due);
        QCOMPARE(pay.rows[0][2].toDouble(), due);
        QCOMPARE(pay.rows[0][3].toString(), remark);
    }

    // Works on the dialog's functions alone, with terms made up here, and sends nothing to the
    // server.
    void termTableTexts()
    {
        // The labels of the cases that the table above does not show.
        packets::MemberTerms notOpened;
        notOpened.days = 30;
        // For an unopened card a type change counts the new type's 90 days alone, where a renewal
        // would add them to the 30. The amount is 200 less 300.
        const packets::RenewalTerms change = packets::cardTypeRenewal(notOpened, {QStringLiteral("04"), 0, 90, 200}, true, 300, kToday);
        QCOMPARE(change.expiryText, QStringLiteral("开卡后90天"));
        QCOMPARE(change.visitsText, QStringLiteral("不限次数"));
        QCOMPARE(change.due, -100.0);
        // Here the days do add up, 30 and 10 to 40, and the custom label puts the number in
        // brackets, unlike the label for a card type.
        const packets::RenewalTerms custom = packets::customRenewal(notOpened, 10, 0, 50);
        QCOMPARE(custom.expiryText, QStringLiteral("开卡后[40]天到期"));

        packets::MemberTerms withExpiry;
        withExpiry.openDate = QStringLiteral("2026-12-01");
        withExpiry.expiry = QStringLiteral("2026-12-31");
        withExpiry.days = 30;
        withExpiry.visits = 3;
        packets::RenewalTerms t = packets::cardTypeRenewal(withExpiry, {QStringLiteral("05"), 0, 0, 2000}, false, 300, kToday);
        QCOMPARE(t.visitsText, QStringLiteral("不限次数"));
        packets::applyExpiryChoice(t, withExpiry, packets::ExpiryChoice::KeepOldExpiry, kToday);
        QCOMPARE(t.expiry, QStringLiteral("2026-12-31"));
        // Applied to the same terms as the choice before it. It has to clear the expiry that the
        // earlier choice set, so a user who changes their mind is left with nothing from the first
        // answer.
        packets::applyExpiryChoice(t, withExpiry, packets::ExpiryChoice::ReopenLater, kToday);
        QCOMPARE(t.openDate, QString());
        QCOMPARE(t.expiry, QString());
        // Unlimited days stay unlimited in a custom renewal, whatever is typed.
        packets::MemberTerms unlimited = withExpiry;
        // Unlimited days with an expiry still in place, as a reopened card of type 05 has them.
        // The 100 days typed change neither the days nor the expiry, while the visits still go
        // from 3 to 5.
        unlimited.days = -1;
        const packets::RenewalTerms keep = packets::customRenewal(unlimited, 100, 2, 10);
        QCOMPARE(keep.days, -1);
        QCOMPARE(keep.expiry, QStringLiteral("2026-12-31"));
        QCOMPARE(keep.visits, 5);
    }

    // The balance is one cent short at first, 299.99 against 300, then exactly enough. A balance
    // equal to the price must be accepted and leave 0. The terms are computed once and sent both
    // times, since the refused attempt must not have changed the member.
    void storedValueIsCheckedAgainstTheBalance()
    {
        packets::RenewalTerms t = packets::cardTypeRenewal(currentTerms(QStringLiteral("S01")), cardType(QStringLiteral("02")), false, 300, kToday);
        const QString before = footprint();
        QString msg;
        // The dialog would refuse this too; the server refuses it on its own.
        QVERIFY(renew(renewalPacket(QStringLiteral("S01"), QStringLiteral("02"), QStringLiteral("月卡"), t, 300, 0,
                                    QStringLiteral("储值卡"), QStringLiteral("会籍续费;")),
                      &msg) != 0);
        QCOMPARE(msg, QStringLiteral("卡内余额不足，不能选择储值卡结账！"));
        QCOMPARE(footprint(), before);

        // Sets the balance directly, after the footprint has been compared, since this update
        // would change the footprint itself.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Member set M_Money = 300 where M_Hykh = 'S01'")), 0);
        QCOMPARE(renew(renewalPacket(QStringLiteral("S01"), QStringLiteral("02"), QStringLiteral("月卡"), t, 300, 0,
                                     QStringLiteral("储值卡"), QStringLiteral("会籍续费;")),
                       &msg),
                 0);
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'S01'")).toDouble(), 0.0);
        // The expiry moved by a single renewal, 2026-12-20 plus 30 days, so the refused attempt
        // left nothing behind.
        QCOMPARE(db.value(QStringLiteral("select M_Dqrq from Member where M_Hykh = 'S01'")).toString(), QStringLiteral("2027-01-19"));
    }

    // Two renewals of one card, the first with a points rate and a part payment, the second
    // without a rate. The expected totals run on from one to the other, so the order of the two
    // cannot be swapped.
    void pointsCommissionsAndDebt()
    {
        const packets::MemberTerms cur = currentTerms(QStringLiteral("P01"));
        const packets::RenewalTerms t = packets::cardTypeRenewal(cur, cardType(QStringLiteral("01")), false, 300, kToday);
        QString msg;
        // 1000 of 1200 paid, the rest left as debt ("该客户欠款": no discount).
        QCOMPARE(renew(renewalPacket(QStringLiteral("P01"), QStringLiteral("01"), QStringLiteral("年卡"), t, 1000, 0,
                                     QStringLiteral("银行卡"), QStringLiteral("会籍续费;续一年")),
                       &msg, commissionPacket({{QStringLiteral("王顾问"), 60.0}})),
                 0);
        // One point per 100 paid for the member, and as much for the introducer.
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = 'P01'")).toInt(), 17);
        // The message can go into the query as a number because the status was compared with 0
        // above, and a failed comparison leaves the test.
        QCOMPARE(db.value(QStringLiteral("select Hyjfjl_bcjf from Hyjfjl where ID = %1").arg(msg)).toInt(), 10);
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = 'J001'")).toInt(), 10);
        // The debt is worked out from the payment row: due 1200, less 1000 paid, less a discount
        // of 0, leaves 200.
        QCOMPARE(db.value(QStringLiteral("select Hylxjfjl_Ysje - Hylxjfjl_Ssje - Hylxjfjl_Yhje from Hylxjfjl "
                                    "where Hylxjfjl_M_Hykh = 'P01'")).toDouble(),
                 200.0);
        const Packet tc = db.select(QStringLiteral("select Personnel_Mc, Tc_Je, Hylx_Mc, Tc_Bz from Personnel_Tc where Tc_Hykh = 'P01'"));
        QCOMPARE(tc.rows.size(), 1);
        QCOMPARE(tc.rows[0][1].toDouble(), 60.0);
        QCOMPARE(tc.rows[0][2].toString(), QStringLiteral("年卡"));

        // A type without a points rate earns the member nothing.
        const packets::RenewalTerms month = packets::cardTypeRenewal(currentTerms(QStringLiteral("P01")), cardType(QStringLiteral("02")), false, 1200, kToday);
        QCOMPARE(renew(renewalPacket(QStringLiteral("P01"), QStringLiteral("02"), QStringLiteral("月卡"), month, 300, 0,
                                     QStringLiteral("现金"), QStringLiteral("会籍续费;")),
                       &msg),
                 0);
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = 'P01'")).toInt(), 17);
        // The introducer's points use the general rate from Xtcs and not the type's: 10 plus 300 /
        // 100 gives 13, although the member's own points stay at 17.
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = 'J001'")).toInt(), 13);
    }

    // Each row overwrites one field of the packet, by its name in renewalFields, and gives a part
    // of the message expected for it.
    void malformedTermsAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("open date not a date") << "M_Kkrq" << QVariant("2026-13-01") << "不是正确的日期";
        QTest::newRow("expiry not a date") << "M_Dqrq" << QVariant("14.12.2026") << "不是正确的日期";
        // This is a proper date, but it lies before the opening date 2026-12-01 that the test puts
        // into the packet.
        QTest::newRow("expiry before opening") << "M_Dqrq" << QVariant("2026-11-01") << "到期日期不能早于开卡日期";
        QTest::newRow("visits below -1") << "M_Cs" << QVariant(-2) << "“续卡次数”为-2，超出了允许的范围（-1至100000）";
        QTest::newRow("days below -1") << "M_Ts" << QVariant(-5) << "“续卡天数”为-5，超出了允许的范围（-1至100000）";
        QTest::newRow("unknown member") << "M_Hykh" << QVariant("NOBODY") << "不存在";
        QTest::newRow("unknown type") << "M_Hylx" << QVariant("77") << "不存在";
        QTest::newRow("type no longer sold") << "M_Hylx" << QVariant("09") << "已停用";
        QTest::newRow("paid without a method") << "M_Fkfs" << QVariant("") << "请选择付款方式";
        // Due and paid 300: any discount, and an overpayment left without
        // its negative discount, do not fit the difference.
        QTest::newRow("discount without a difference") << "Yhje" << QVariant(50.0) << "优惠金额不正确";
        QTest::newRow("overpayment as a debt") << "Ssje" << QVariant(3000.0) << "优惠金额不正确";
        QTest::newRow("amount beyond any payment") << "Ysje" << QVariant(100000000.0) << "应收金额超出范围：不能大于99999999.99";
    }
    // Builds the packet for R01, replaces the one field in a DataSet and sends the result. The
    // terms that were read are filled in before the replacement, so they still belong to R01 in
    // the row with an unknown member.
    void malformedTermsAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        packets::RenewalTerms t;
        t.visits = -1;
        t.days = 60;
        t.openDate = QStringLiteral("2026-12-01");
        t.expiry = QStringLiteral("2027-01-30");
        t.due = 300;
        DataSet ds;
        ds.loadPacket(renewalPacket(QStringLiteral("R01"), QStringLiteral("02"), QStringLiteral("月卡"), t, 300, 0,
                                    QStringLiteral("现金"), QStringLiteral("会籍续费;")));
        ds.first();
        ds.edit();
        ds.setValue(field, value);
        ds.post();
        const QString before = footprint();
        QString msg;
        // A commission goes along so that the footprint, which counts Personnel_Tc, would also
        // show a commission booked for a refused renewal.
        QVERIFY(renew(ds.toPacket(), &msg, commissionPacket({{QStringLiteral("王顾问"), 10.0}})) != 0);
        QVERIFY2(msg.contains(expected), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // More paid than due: the whole payment is kept and the surplus booked
    // as a negative discount, as a new member's is; no debt either way.
    void overpaymentIsANegativeDiscount()
    {
        const packets::RenewalTerms t = packets::cardTypeRenewal(currentTerms(QStringLiteral("R04")), cardType(QStringLiteral("03")), false, 500, kToday);
        QString msg;
        QCOMPARE(renew(renewalPacket(QStringLiteral("R04"), QStringLiteral("03"), QStringLiteral("十次卡"), t, 2700, -2200,
                                     QStringLiteral("现金"), QStringLiteral("会籍续费;")),
                       &msg),
                 0);
        // Takes the newest payment row, because the table of terms has already booked a renewal
        // for this card.
        const Packet pay = db.select(QStringLiteral("select top 1 Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje, "
                                                 "Hylxjfjl_Ysje - Hylxjfjl_Ssje - Hylxjfjl_Yhje from Hylxjfjl where Hylxjfjl_M_Hykh = 'R04' "
                                                 "order by ID desc"));
        QCOMPARE(pay.rows.size(), 1);
        // The debt comes to 500 - 2700 + 2200 = 0. The parentheses around the row are needed,
        // since the macro would otherwise split its arguments at the commas inside the braces.
        QCOMPARE(pay.rows[0], (PacketRow{500.0, 2700.0, -2200.0, 0.0}));
        QCOMPARE(db.value(QStringLiteral("select Hyjfjl_Jfje from Hyjfjl where ID = %1").arg(msg)).toDouble(), 2700.0);
    }

    // Money goes back (a negative amount) only on a change to a cheaper
    // type, and no more than the two prices differ by: -1000 on the same
    // type would raise the balance by 1000.
    void moneyBackOnlyForACheaperType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("the same type") << "02" << -1000.0 << "只有更换为价格更低的会员类型时，应收金额和实收金额才能为负数！";
        QTest::newRow("a dearer type") << "01" << -100.0 << "只有更换为价格更低的会员类型时，应收金额和实收金额才能为负数！";
        // One cent more than the difference of 100, to test the limit itself together with the
        // next row.
        QTest::newRow("beyond the difference") << "04" << -100.01 << "退还的金额不能超过两个会员类型的差价100.00元！";
        QTest::newRow("the difference") << "04" << -100.0 << "";
    }
    void moneyBackOnlyForACheaperType()
    {
        QFETCH(QString, type);
        QFETCH(double, amount);
        QFETCH(QString, message);
        packets::RenewalTerms t = packets::cardTypeRenewal(currentTerms(QStringLiteral("S02")), cardType(type), true, 300, kToday);
        // Replaces the computed amount with the one from the row, and the same amount is sent as
        // paid. Due and paid then agree, and the check on the discount cannot be what refuses the
        // packet.
        t.due = amount;
        const QString before = footprint();
        QString msg;
        const int status = renew(renewalPacket(QStringLiteral("S02"), type, QString(), t, amount, 0, QStringLiteral("储值卡"),
                                               QStringLiteral("会籍续费;")),
                                 &msg);
        if (!message.isEmpty()) {
            QVERIFY(status != 0);
            QCOMPARE(msg, message);
            QCOMPARE(footprint(), before);
            return;
        }
        QVERIFY2(status == 0, qPrintable(msg));
        // A negative payment by stored value is credited to the card: 50 plus 100 gives 150.
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'S02'")).toDouble(), 150.0);
        QCOMPARE(db.value(QStringLiteral("select M_Hylx from Member where M_Hykh = 'S02'")).toString(), QStringLiteral("04"));
    }

    // A renewal whose member changed between the dialog's read and its save
    // in a way that decides the outcome is booked as a dialog opened now
    // would book it: a check-in at the door that opened the card, a leave
    // under a renewal that opens the card again. A change of type that pays
    // the difference sets the new type's own terms. Where the terms changed
    // otherwise it is refused and books nothing.
    void changesMeanwhile_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("how");      // 0 renewal, 1 type change, 2 reopen now, 3 reopen later, 4 custom +10 days +5 visits
        QTest::addColumn<QString>("event"); // what happened meanwhile
        QTest::addColumn<QString>("stored"); // M_Hylx|M_Cs|M_Ts|M_Kkrq|M_Dqrq afterwards; "" refused
        // The dialog computed 20 visits and 60 days without dates. The check-in opened the card on
        // 2026-12-14 and took a visit, so 19 are left and the expiry is that day plus 60,
        // 2027-02-12.
        QTest::newRow("renewal, card opened by a check-in") << "M01" << "06" << 0 << "checkin" << "06|19|60|2026-12-14|2027-02-12";
        // The new type's 5 visits and 45 days are set as they are, and the visit just taken is not
        // deducted. The opening date of the check-in stays, and 45 days from it is 2027-01-28.
        QTest::newRow("type change, card opened by a check-in") << "M02" << "07" << 1 << "checkin" << "07|5|45|2026-12-14|2027-01-28";
        QTest::newRow("type change over a visit taken") << "M03" << "07" << 1 << "checkin" << "07|5|45|2026-12-01|2027-01-15";
        // The ten days of leave are not carried over: the expiry is 2026-12-01 plus the new type's
        // 45 days, the same as after a visit in the row above.
        QTest::newRow("type change over a leave") << "M09" << "07" << 1 << "leave" << "07|5|45|2026-12-01|2027-01-15";
        QTest::newRow("reopened now over a leave") << "M04" << "05" << 2 << "leave" << "05|-1|-1|2026-12-14|2027-01-13";
        QTest::newRow("reopened later over a leave") << "M05" << "05" << 3 << "leave" << "05|-1|-1||";
        // 10 visits plus 5 less the one taken gives 14, and the 40 days count from the check-in:
        // 2026-12-14 plus 40 is 2027-01-23.
        QTest::newRow("custom, card opened by a check-in") << "M06" << "06" << 4 << "checkin" << "06|14|40|2026-12-14|2027-01-23";
        // The dialog saw no expiry and so had no question to ask about it. The check-in has since
        // given the card one, and the renewal is refused.
        QTest::newRow("day limit lifted, card opened since") << "M07" << "05" << 0 << "checkin" << "";
        QTest::newRow("type change over another renewal") << "M08" << "07" << 1 << "renewal" << "";
    }
    // Plays the dialog in its real order: read the terms, compute, build the packet, let the event
    // happen, then save. Moving the event before the packet would put the changed terms into it
    // and leave nothing to detect.
    void changesMeanwhile()
    {
        QFETCH(QString, card);
        QFETCH(QString, type);
        QFETCH(int, how);
        QFETCH(QString, event);
        QFETCH(QString, stored);
        const packets::MemberTerms read = currentTerms(card);
        packets::RenewalTerms t;
        if (how == 4) {
            t = packets::customRenewal(read, 10, 5, 200);
        } else {
            const double currentPrice = cardType(read.typeId).price;
            t = packets::cardTypeRenewal(read, cardType(type), how == 1, currentPrice, kToday);
            if (how == 2 || how == 3)
                packets::applyExpiryChoice(t, read, how == 2 ? packets::ExpiryChoice::ReopenNow : packets::ExpiryChoice::ReopenLater,
                                           kToday);
        }
        const double paid = how == 4 ? 200 : t.due;
        // The card number makes the order number different for each row, which is needed because
        // the server books an order number once. It also finds this renewal's journal row further
        // down.
        const QString order = QStringLiteral("WFK2026121410%1").arg(card);
        const Packet renewal = renewalPacket(card, how == 4 ? read.typeId : type, QString(), t, paid, 0, QStringLiteral("微信"),
                                             QStringLiteral("会籍续费;"), order, how == 1);
        QVERIFY(meanwhile(event, card));
        // Taken after the event, so that the event's own changes do not count against a refused
        // renewal.
        const QString before = footprint();
        QString msg;
        const int status = renew(renewal, &msg);
        if (stored.isEmpty()) {
            QVERIFY(status != 0);
            QCOMPARE(msg, QStringLiteral("会员的会籍已经改变，请重新打开会籍续费后再保存！"));
            QCOMPARE(footprint(), before);
            return;
        }
        QVERIFY2(status == 0, qPrintable(msg));
        QCOMPARE(storedTerms(card), stored);
        // Counts and sums together: one journal row, holding the full amount paid, also where the
        // server adjusted the terms.
        const Packet journal = db.select(QStringLiteral("select count(*), sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_Fkdh = '%1'").arg(order));
        QCOMPARE(journal.rows.value(0).value(0).toInt(), 1);
        QCOMPARE(journal.rows.value(0).value(1).toDouble(), paid);
    }

    // The expiry the server moves onto one that changed meanwhile stays a
    // date: past 9999-12-31 the renewal is refused by the field's name, and
    // books nothing.
    void expiryBeyondTheCalendarRefused()
    {
        QVERIFY(db.exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt) "
                                       "values ('E01', '远期', '02', -1, 30, '9999-11-20', '9999-12-20', 0)")));
        // The expiry computed here is still a valid date, 9999-12-20 plus 10 days. It leaves the
        // calendar when the server adds the same 10 days to the later expiry 9999-12-25 stored
        // below.
        const packets::RenewalTerms t = packets::customRenewal(currentTerms(QStringLiteral("E01")), 10, 0, 100);
        QCOMPARE(t.expiry, QStringLiteral("9999-12-30"));
        const Packet renewal = renewalPacket(QStringLiteral("E01"), QStringLiteral("02"), QString(), t, 100, 0,
                                             QStringLiteral("现金"), QStringLiteral("自定义续费;"));
        QVERIFY(db.exec(QStringLiteral("update Member set M_Dqrq = '9999-12-25' where M_Hykh = 'E01'"))); // a leave meanwhile
        const QString before = footprint();
        QString msg;
        QCOMPARE(renew(renewal, &msg), 1);
        // The message names the expiry now stored, 9999-12-25, and not the 9999-12-30 that was
        // sent.
        QVERIFY2(msg.startsWith(QStringLiteral("到期日期[9999-12-25]")), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // A desk too old to send what it read is told to update, not to open
    // the dialog again (which would send the same packet).
    void olderDeskIsToldToUpdate()
    {
        const packets::RenewalTerms t = packets::cardTypeRenewal(currentTerms(QStringLiteral("O01")), cardType(QStringLiteral("02")), false, 300, kToday);
        QVector<FieldDef> fields = packets::renewalFields();
        // Cuts off the order number, the five terms read and the type change flag. The row below
        // must have exactly these fifteen values in the same order.
        fields.resize(15); // up to `bz`
        const Packet old = packetOf(fields, {{QStringLiteral("02"), t.visits, t.days, t.openDate, t.expiry, 0, QStringLiteral("O01"),
                                              QStringLiteral("月卡"), 300.0, 300.0, 0.0, QStringLiteral("admin"), QStringLiteral("01"),
                                              QStringLiteral("现金"), QStringLiteral("会籍续费;")}});
        const QString before = footprint();
        QString msg;
        QVERIFY(renew(old, &msg) != 0);
        QVERIFY2(msg.startsWith(QStringLiteral("会籍续费")) && msg.contains(QStringLiteral("更新程序")), qPrintable(msg));
        // Advice to open the dialog again would not help, so the text must not contain it.
        QVERIFY2(!msg.contains(QStringLiteral("重新打开")), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // Sends the same order twice. The second packet is built anew and so carries the member's
    // terms as they stand after the first booking. The refusal then comes from the order number
    // and not from changed terms, which the check on the message confirms.
    void orderNumberIsBookedOnce()
    {
        const QString order = QStringLiteral("WFK20261214100000010A1B2C3002");
        const packets::RenewalTerms t = packets::cardTypeRenewal(currentTerms(QStringLiteral("R05")), cardType(QStringLiteral("02")), false, 300, kToday);
        QString msg;
        QCOMPARE(renew(renewalPacket(QStringLiteral("R05"), QStringLiteral("02"), QStringLiteral("月卡"), t, 300, 0,
                                     QStringLiteral("微信"), QStringLiteral("会籍续费;"), order),
                       &msg),
                 0);
        const QString before = footprint();
        QVERIFY(renew(renewalPacket(QStringLiteral("R05"), QStringLiteral("02"), QStringLiteral("月卡"), t, 300, 0,
                                    QStringLiteral("微信"), QStringLiteral("会籍续费;"), order),
                      &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("已经入账")), qPrintable(msg));
        QCOMPARE(footprint(), before);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_Fkdh = '%1'").arg(order)).toInt(), 1);
    }
};

// The tests need an event loop but no windows, so they also run on a machine without a display.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TstRenewalMethods)
#include "tst_renewal_methods.moc"
