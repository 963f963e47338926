// Points redemption on a real Pranaserver: goods and days lines saved and
// then cancelled (points, stock, movements and expiry back as they were),
// a card not yet opened getting its days only, and every refusal a bypassed
// client can provoke writing nothing.

#include "contract/ServerProxy.h"
#include "contract/packets/RedemptionPacket.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// The expected values in the tests are worked out from these numbers. The rate is 30 days for each
// full 100 points, and G1 costs 50 points apiece, G2 200. G1 is stocked at two branches so that a
// booking at 01 can be shown to leave 02 alone.
const char kFixture[] =
    "update Xtcs set Xtcs_Dhjf = 100, Xtcs_Dhhj = 30, Xtcs_Lkcxs = 0;"
    "insert into Member (M_Hykh, M_Hymc, M_Jf, M_Ts, M_Kkrq, M_Dqrq, M_zt) values "
    "('P1', '甲', 1000, 365, '2026-01-01', '2027-01-01', 0),"  // opened, with a day limit
    "('P2', '乙', 1000, 365, '', '', 0),"                     // not opened
    "('P3', '丙', 1000, -1, '2026-01-01', '', 0),"            // no day limit
    "('P4', '丁', 1000, 365, '2026-01-01', '2026-12-01', 1);" // expired
    // G1 stocked, G2 not stocked, G3 not redeemable, G4 out of use
    "insert into Goods (Goods_ID, Goods_Mc, Goods_Kcsp, Goods_zt, Goods_Dhjfzt, Goods_Dhjf) values "
    "('G1', '毛巾', 0, 1, 1, 50), ('G2', '体验课', 1, 1, 1, 200), ('G3', '水', 0, 1, 0, 10), ('G4', '旧垫', 0, 0, 1, 10);"
    "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('G1', '01', '总店', 5), ('G1', '02', '分店', 9)";

// The cells follow the order of packets::redemptionLineFields(), so a change there must be made
// here too. `points` is the total of the line and not the price of one piece: two G1 are sent as
// 100. `kcsp` 0 claims stocked goods. The name stays empty, and the booked rows still carry one,
// which the server must have supplied.
QVariantList goods(const QString &id, int quantity, int points, int kcsp = 0)
{
    return {id, QString(), quantity, points, QStringLiteral("备注"), kcsp};
}
// A days line has no goods ID and is named by packets::daysItemName(). Its quantity is the number
// of days claimed and its points the total paid for them, so days(60, 250) claims 60 days for 250
// points.
QVariantList days(int quantity, int points)
{
    return {QString(), packets::daysItemName(), quantity, points, QStringLiteral("会籍增加"), 1};
}

} // namespace

// The tests share one server and one set of rows and run in the order declared. Each that changes
// a card, the stock or the settings puts them back, because later tests start from the fixture's
// numbers.
class TstPointsMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Declared between the server and the queries so that it is destroyed before the server it
    // talks to; `db` is built on its raw pointer while ownership stays here.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // Books one redemption as amy at branch 01 and returns the server's status, 0 for success.
    // `message` must not be null; it receives the server's text.
    int redeem(const QString &card, const QList<QVariantList> &lines, QString *message)
    {
        const Packet header = packetOf(packets::redemptionHeaderFields(), {{"01", "amy", "总店", card}});
        return proxy->Update_Dhsp(*message, header, packetOf(packets::redemptionLineFields(), lines));
    }
    // First row of a query, cells joined with "|". No row gives an empty string, and a NULL cell
    // looks the same as an empty one.
    QString row(const QString &sql)
    {
        QStringList cells;
        for (const QVariant &v : db.select(sql).rows.value(0))
            cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }
    // Reads in the order points, days, expiry, state, so P1 starts as "1000|365|2027-01-01|0".
    QString member(const QString &card)
    {
        return row(QStringLiteral("select M_Jf, M_Ts, M_Dqrq, M_zt from Member where M_Hykh = '%1'").arg(card));
    }
    // Every row of a query, cells joined with "|" and rows with ",".
    QString rows(const QString &sql)
    {
        QStringList out;
        for (const PacketRow &r : db.select(sql).rows) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(','));
    }
    // A snapshot to compare before and after a call. Members and stock are listed value by value
    // in a fixed order, since SQL promises none without "order by". Movements and redemptions are
    // only counted, which is enough to show that a row was added or removed.
    QString footprint()
    {
        return rows("select M_Hykh, M_Jf, M_Ts, M_Dqrq, M_zt from Member order by M_Hykh") + ';'
            + rows("select Goods_ID, Chain_ID, Stock_Sl from Stock order by Goods_ID, Chain_ID") + ';'
            + row("select count(*) from StockChange") + ';' + row("select count(*) from Exchange");
    }

private Q_SLOTS:
    // The order matters: the server must run before the proxy connects, the queries go through
    // that proxy, and amy must exist in Users before she can sign in.
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
        // The desk's operator, whom every booking names.
        QVERIFY(db.exec(QStringLiteral("insert into Users (ID, U_Name, Qx_Name) values ('U1', 'amy', '系统管理员')")));
        QString msg;
        QCOMPARE(proxy->czydl(msg, QStringLiteral("amy"), testIdentity(QStringLiteral("TEST")), 0), 0);
    }

    void savedThenCancelled()
    {
        // Taken before any movement exists, which is what lets the comparison at the end work
        // after StockChange has been emptied.
        const QString before = footprint();
        QString msg;
        // Two lines of the same stocked goods, one not stocked (the packet
        // claims it stocked: the goods table decides) and 250 points for 60 days.
        QCOMPARE(redeem("P1", {goods("G1", 2, 100), goods("G1", 1, 50), goods("G2", 1, 200, 0), days(60, 250)}, &msg), 0);
        // Points: 1000 - 100 - 50 - 200 - 250 = 400. 250 points hold two full blocks of 100, so 60
        // days: 365 becomes 425, and 60 days after 2027-01-01 is 2027-03-02.
        QCOMPARE(member("P1"), QStringLiteral("400|425|2027-03-02|0"));
        // Both lines count against the same stock row: 5 - 2 - 1 = 2. Branch 02 keeps its 9.
        QCOMPARE(row("select Stock_Sl from Stock where Goods_ID = 'G1' and Chain_ID = '01'"), QStringLiteral("2"));
        QCOMPARE(row("select Stock_Sl from Stock where Goods_ID = 'G1' and Chain_ID = '02'"), QStringLiteral("9"));
        // One movement per line, not one per goods: two rows with -2 and -1, both of kind 6.
        QCOMPARE(row("select count(*), sum(sl), min(zt), max(ztsm) from StockChange where Goods_ID = 'G1'"),
                 QStringLiteral("2|-3|6|积分兑换"));
        QCOMPARE(row("select count(*) from StockChange where Goods_ID = 'G2'"), QStringLiteral("0"));
        // The goods names come back although the lines were sent without them, and the days line
        // has an empty goods ID, hence the leading "|" in the last row.
        QCOMPARE(rows("select Exchange_Spid, Exchange_Spmc, Exchange_Sl, Exchange_Jf, U_Name, Chain_ID from Exchange "
                      "where Exchange_Hykh = 'P1' order by ID"),
                 QStringLiteral("G1|毛巾|2|100|amy|01,G1|毛巾|1|50|amy|01,G2|体验课|1|200|amy|01,|积分换会籍|60|250|amy|01"));

        // A cancellation takes one booked row, so all four IDs are fetched first and cancelled one
        // by one.
        const Packet ids = db.select("select ID from Exchange where Exchange_Hykh = 'P1' order by ID");
        QCOMPARE(ids.rows.size(), 4);
        for (const PacketRow &r : ids.rows) {
            QCOMPARE(proxy->Update_DeleteDhsp(msg, r.value(0).toInt()), 0);
        }
        // Cancelling does not remove the first movements but adds opposite ones of kind 7, here +2
        // and +1.
        QCOMPARE(row("select count(*), sum(sl), max(zt) from StockChange where Goods_ID = 'G1' and zt = 7"),
                 QStringLiteral("2|3|7"));
        // Points, stock and expiry as before; the movements stay as the record.
        db.exec("delete from StockChange");
        // The Exchange count is part of the footprint, so this also shows that cancelling removes
        // the redemption rows.
        QCOMPARE(footprint(), before);
    }

    // P2 has no expiry to move: 100 points turn 365 days into 395 and the date stays empty, both
    // when booking and when cancelling. The newest Exchange ID is the row just booked.
    void unopenedCardGetsDaysOnly()
    {
        QString msg;
        QCOMPARE(redeem("P2", {days(30, 100)}, &msg), 0);
        QCOMPARE(member("P2"), QStringLiteral("900|395||0"));
        QCOMPARE(proxy->Update_DeleteDhsp(msg, db.value("select max(ID) from Exchange").toInt()), 0);
        QCOMPARE(member("P2"), QStringLiteral("1000|365||0"));
    }

    void cancellingDaysCanExpire()
    {
        // Days bought, then the expiry was moved back: taking them off again
        // leaves the card expired.
        QString msg;
        // Leaves P1 at 395 days with an expiry of 2027-01-31, which the next statement overwrites.
        QCOMPARE(redeem("P1", {days(30, 100)}, &msg), 0);
        db.exec("update Member set M_Dqrq = '2026-12-20' where M_Hykh = 'P1'");
        QCOMPARE(proxy->Update_DeleteDhsp(msg, db.value("select max(ID) from Exchange").toInt()), 0);
        // The 30 days come off the current expiry, not off the one at booking: 2026-12-20 becomes
        // 2026-11-20. That lies before the server's day, 2026-12-14, so the state turns to 1.
        QCOMPARE(member("P1"), QStringLiteral("1000|365|2026-11-20|1"));
        db.exec("update Member set M_Dqrq = '2027-01-01', M_zt = 0 where M_Hykh = 'P1'");
    }

    // Each row is meant to break one rule and satisfy the others, so the points on a line match
    // its price unless the price is the subject. The message need only be contained in the
    // server's answer.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QList<QVariantList>>("lines");
        QTest::addColumn<QString>("message");
        // Every line is priced correctly and none exceeds 1000 alone; only the sum, 600 + 400 + 50
        // = 1050, does.
        QTest::newRow("total over the points") << "P1" << QList<QVariantList>{goods("G2", 3, 600), goods("G2", 2, 400), goods("G1", 1, 50)}
                                               << "兑换的积分大于该会员可用的积分！";
        QTest::newRow("wrong points") << "P1" << QList<QVariantList>{goods("G1", 2, 99)} << "兑换积分不正确";
        QTest::newRow("quantity -1") << "P1" << QList<QVariantList>{goods("G1", -1, -50)} << "“兑换数量”为-1";
        // 99 points do not fill a block of 100, so they buy 0 days. The claimed 0 agrees with that
        // and the line is still refused.
        QTest::newRow("0-day line") << "P1" << QList<QVariantList>{days(0, 99)} << "兑换的积分不足以兑换会籍，请重新输入！";
        // 250 points buy 60 days, not 90.
        QTest::newRow("days not matching the points") << "P1" << QList<QVariantList>{days(90, 250)} << "天数与积分不符";
        QTest::newRow("beyond stock") << "P1" << QList<QVariantList>{goods("G1", 6, 300)} << "商品[毛巾]库存不足！";
        // Each G1 line fits the stock of 5 by itself, but together they need 6. The days line
        // before them is valid, so its effect must be undone as well.
        QTest::newRow("a good line then beyond stock")
            << "P1" << QList<QVariantList>{days(30, 100), goods("G1", 3, 150), goods("G1", 3, 150)} << "库存不足";
        QTest::newRow("not redeemable") << "P1" << QList<QVariantList>{goods("G3", 1, 10)} << "不能用积分兑换";
        QTest::newRow("out of use") << "P1" << QList<QVariantList>{goods("G4", 1, 10)} << "已停用";
        QTest::newRow("unknown goods") << "P1" << QList<QVariantList>{goods("NOPE", 1, 10)} << "不存在";
        QTest::newRow("no day limit") << "P3" << QList<QVariantList>{days(30, 100)} << "不限天数";
        QTest::newRow("member not usable") << "P4" << QList<QVariantList>{goods("G1", 1, 50)} << "状态为不用";
        QTest::newRow("unknown member") << "NOPE" << QList<QVariantList>{goods("G1", 1, 50)} << "不存在";
        QTest::newRow("no lines") << "P1" << QList<QVariantList>{} << "请选择要兑换的商品！";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, card);
        QFETCH(QList<QVariantList>, lines);
        QFETCH(QString, message);
        // Taken afresh for each row, so a refusal that wrote something fails under its own name.
        const QString before = footprint();
        QString msg;
        QVERIFY(redeem(card, lines, &msg) != 0);
        QVERIFY2(msg.contains(message), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // Either side of the rate 0: no line buys a day, whatever days it claims.
    void zeroRateRefusesDays_data()
    {
        // The rate is an assignment placed directly into the update statement.
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("claimed");
        QTest::newRow("no points per block") << "Xtcs_Dhjf = 0" << 0;
        QTest::newRow("no days per block") << "Xtcs_Dhhj = 0" << 0;
        QTest::newRow("no days per block, days claimed") << "Xtcs_Dhhj = 0" << 30;
    }
    void zeroRateRefusesDays()
    {
        QFETCH(QString, rate);
        QFETCH(int, claimed);
        db.exec("update Xtcs set " + rate);
        const QString before = footprint();
        QString msg;
        // The status is kept and the rate restored before anything is checked, because a failing
        // QVERIFY leaves the function at once and would leave the zero rate for the tests that
        // follow.
        const int status = redeem("P1", {days(claimed, 100)}, &msg);
        db.exec("update Xtcs set Xtcs_Dhjf = 100, Xtcs_Dhhj = 30");
        QVERIFY(status != 0);
        QCOMPARE(msg, QStringLiteral("兑换的积分不足以兑换会籍，请重新输入！"));
        QCOMPARE(footprint(), before);
    }

    // With the setting at 1, six G1 are booked against a stock of 5, leaving -1. Cancelling adds
    // the six back, so the count returns to 5 from below zero.
    void beyondStockAllowedBySetting()
    {
        db.exec("update Xtcs set Xtcs_Lkcxs = 1");
        QString msg;
        QCOMPARE(redeem("P1", {goods("G1", 6, 300)}, &msg), 0);
        QCOMPARE(row("select Stock_Sl from Stock where Goods_ID = 'G1' and Chain_ID = '01'"), QStringLiteral("-1"));
        QCOMPARE(proxy->Update_DeleteDhsp(msg, db.value("select max(ID) from Exchange").toInt()), 0);
        QCOMPARE(row("select Stock_Sl from Stock where Goods_ID = 'G1' and Chain_ID = '01'"), QStringLiteral("5"));
        db.exec("update Xtcs set Xtcs_Lkcxs = 0");
    }

    // The ID is far above any this run hands out, so the call finds no row.
    void cancelUnknownRow()
    {
        const QString before = footprint();
        QString msg;
        QVERIFY(proxy->Update_DeleteDhsp(msg, 999999) != 0);
        QCOMPARE(msg, QStringLiteral("该兑换记录不存在！"));
        QCOMPARE(footprint(), before);
    }
};

QTEST_GUILESS_MAIN(TstPointsMethods)
#include "tst_points_methods.moc"
