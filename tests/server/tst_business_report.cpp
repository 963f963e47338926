// The business report's one method, Select_Yybb, against a real
// Pranaserver. The fixture is booked through the business methods that
// write those rows at the desk (joining, renewing, refunds, stored value,
// repayment, sales with a return and a bill on account, lessons with a
// gift, a locker rent and return with a late fee), by two operators at two
// branches; a few rows are then moved to other times. Every total below is
// worked out by hand from that list.

#include "contract/ServerProxy.h"
#include "contract/packets/BusinessReportPacket.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/MemberPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/RenewalPacket.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// Books a fixed list of business through two signed-in desks, shifts some rows in time, and
// compares what Select_Yybb returns for different periods, operators and branches. Each report is
// flattened into two short texts, one for the totals and one for the amounts by payment method, so
// a data row can state its whole result. The bookings are made once, in initTestCase, and every
// expected figure depends on them: a changed amount there changes several rows of periods_data.
// Later tests add only data outside those periods.
const char kFixture[] =
    "insert into Users (ID, U_Name, Qx_Name) values ('U1', 'amy', '系统管理员'), ('U2', 'bob', '系统管理员');"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Chain (Chain_ID, Chain_Name) values ('02', '二店');"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, Chain_ID) values "
    "('R01', '续费', '02', -1, 30, '2026-11-14', '2026-12-14', 0, 0, '01'),"
    "('R02', '储值续费', '02', -1, 30, '2026-11-14', '2026-12-14', 0, 500, '02'),"
    "('S01', '储值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, '02'),"
    "('D01', '欠款', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, '01'),"
    "('M01', '消费', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 500, '01');"
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) "
    "values ('D01', '2026-11-01 10:00:00', '月卡', 300, 200, 0);"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_Xsje, Goods_Kcsp, Goods_zt) values ('G1', '毛巾', 10, 1, 1), ('G2', '饮料', 20, 1, 1);"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID) values ('A1', '一号柜', 100, 0, '01')";

// The same names are in the fixture's Users and are used to sign in, so the rows carry them
// whatever the packets say.
const QString kAmy = QStringLiteral("amy"), kBob = QStringLiteral("bob");

// The 18 totals in the packet's order, amounts in their shortest form.
QString totalsText(const Packet &p)
{
    // Cells are looked up by name, so the text keeps its order even if the columns move.
    // QString::number keeps six significant digits, so totals must stay below a million to be
    // compared exactly.
    QStringList cells;
    for (const QString &name : packets::businessTotalNames())
        cells << QString::number(ServerQueries::cell(p, name).toDouble());
    return cells.join(QLatin1Char(' '));
}

// Writes each row as group:method:amount, for example 1:现金:1030. The groups are 1 member payments,
// 2 sales, 3 lessons and 4 lockers. Rows are not sorted here, so the expected text also fixes the
// order in which the server returns them.
QString detailText(const Packet &p)
{
    QStringList rows;
    for (const PacketRow &r : p.rows)
        rows << QStringLiteral("%1:%2:%3").arg(r.value(2).toInt()).arg(r.value(0).toString()).arg(r.value(1).toDouble());
    return rows.join(QLatin1Char(' '));
}

} // namespace

class TstBusinessReport : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    std::unique_ptr<TServerMethods1Client> proxy;
    // Sends its SQL through proxy, so it is set after the connection is made and proxy must
    // outlive it.
    ServerQueries db;

    // The list price is 300 and what is not paid goes in as the discount, so the three amounts
    // agree. The last five values are the card's terms before the renewal, the same for R01 and
    // R02 in the fixture.
    static Packet renewalPacket(const QString &card, double paid, const QString &method, const QString &op, const QString &chain)
    {
        return packetOf(packets::renewalFields(),
                        {{QStringLiteral("02"), -1, 60, QStringLiteral("2026-11-14"), QStringLiteral("2027-01-13"), 0, card,
                          QStringLiteral("月卡"), 300.0, paid, 300.0 - paid, op, chain, method, QStringLiteral("续费"), QString(),
                          QStringLiteral("02"), -1, 30, QStringLiteral("2026-11-14"), QStringLiteral("2026-12-14")}});
    }
    // The value moved and the money paid are separate: S01 gets 1000 for 800, and the report
    // counts the 800.
    static Packet storedValuePacket(const QString &card, double moved, double paid, const QString &op, const QString &chain)
    {
        return packetOf(packets::storedValueFields(),
                        {{card, moved, paid, op, chain, QStringLiteral("现金"), QStringLiteral("备注"), QString()}});
    }
    static Packet saleHeader(double paid, const QString &method, int mode, const QString &op, const QString &chain)
    {
        // The stored-value share is the full payment or nothing; a sale paid partly from the card
        // is not covered by this helper.
        const double storedValue = method == packets::storedValuePayment() ? paid : 0.0;
        return packetOf(packets::saleHeaderFields(), {{QStringLiteral("M01"), paid, 0.0, QString(), op, chain, QString(),
                                                       method, storedValue, 0, mode, QString(), QString()}});
    }
    // The line total comes from the shared saleLineTotal and not from a formula here, so it is
    // rounded as the contract does it: 2 pieces at 10 with a rate of 0.9 give 18.
    static Packet cart(const QString &goods, double price, double quantity, double rate = 1)
    {
        return packetOf(packets::saleLineFields(),
                        {{goods, QString(), QString(), price, quantity, rate,
                          packets::saleLineTotal(quantity, price, rate).toDouble(), QString(), QString(), price, 1}});
    }
    // The kind separates bought lessons (购买) from gifts (赠送), which the report counts in different
    // columns.
    static Packet lesson(int count, double paid, const QString &method, const QString &kind, const QString &op,
                         const QString &chain)
    {
        return packetByName(packets::lessonPurchaseFields(),
                            {{"Gmrq", "2026-12-14"}, {"Dqrq", ""}, {"Hykh", "M01"}, {"Ygmc", "王教练"}, {"Xmmc", "瑜伽"},
                             {"Dj", 100.0}, {"Sl", count}, {"Ssje", paid}, {"Fkfs", method}, {"Bz", ""}, {"U_Name", op},
                             {"Chain_ID", chain}, {"Sjgl_Zt", kind}, {"fkbz", ""}});
    }
    // Used for renting and for returning. All amounts are positive; on a return the method called
    // makes rent and deposit money out and the late fee money in.
    static Packet lockerPacket(double rent, double deposit, double lateFee)
    {
        return packetOf(packets::lockerRentalFields(),
                        {{QStringLiteral("A1"), QStringLiteral("M01"), QStringLiteral("2026-12-14"), QStringLiteral("2027-01-14"),
                          rent, deposit, QString(), 0, kAmy, QStringLiteral("01"), QStringLiteral("现金"), lateFee, QString()}});
    }

    struct Report {
        // Starts as a failure, so a report that was never filled cannot be taken for a good one.
        int status = -1;
        QString message;
        Packet totals, detail;
    };
    // Operator and branch are empty unless given, and empty means no filter.
    Report report(const QString &from, const QString &to, const QString &op = QString(), const QString &chain = QString())
    {
        Report r;
        r.status = proxy->Select_Yybb(r.message, from, to, op, chain, r.totals, r.detail);
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
        // Runs before any booking, because the bookings need these cards, goods, users and the
        // locker to exist.
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
        QString msg, kkrq, dqrq, bill;
        // Each booking from a desk where its operator is signed in.
        const auto amy = connectProxy(server, kAmy), bob = connectProxy(server, kBob);
        // QVERIFY shows only the expression, so the server's reason is printed here. The call is
        // an argument and has finished before the body runs, so msg already holds its text.
        auto ok = [&](int status) {
            if (status != 0)
                qWarning("booking refused: %s", qPrintable(msg));
            return status == 0;
        };
        // Member payments: the opening fee 1200; renewals 300 (微信, moved
        // to November below) and 300 from the stored value (left out); a
        // refund -120; a top-up 800 (moved to 3 December) and a stored-value
        // refund -100; a repayment 50 by bob at branch 01.
        const Packet member = packetByName(
            packets::memberFields(),
            {{"zt", true}, {"M_Hykh", "N01"}, {"M_Hymc", "新会员"}, {"M_Hylx", "02"}, {"M_Hylxmc", "月卡"}, {"M_Cs", -1},
             {"M_Ts", 30}, {"M_Jrrq", "2026-12-14"}, {"M_Fkfs", "现金"}, {"M_Jf", 0}, {"kkzt", 0}, {"M_Srzt", 0},
             {"U_Name", kAmy}, {"Chain_ID", "01"}, {"Ysje", 1200.0}, {"Ssje", 1200.0}, {"Yhje", 0.0}, {"M_Money", 0.0},
             {"M_Xfje", 0.0}});
        // The locker packet has no rows and the commission is empty, so the 1200 fee is the only
        // money that this joining books.
        QVERIFY(ok(amy->Update_Member(msg, member, packetOf(packets::lockerRentalFields()), commissionPacket({}), kkrq, dqrq)));
        QVERIFY(ok(amy->Update_Hyxf_Hj(msg, renewalPacket("R01", 300, "微信", kAmy, "01"), commissionPacket({}))));
        // Paid from the stored value on R02, which is why this 300 is in no expected figure: that
        // money was counted when the card was topped up.
        QVERIFY(ok(bob->Update_Hyxf_Hj(msg, renewalPacket("R02", 300, "储值卡", kBob, "02"), commissionPacket({}))));
        // The renewal has just changed R01's terms, so they are read back for the refund; the
        // values from the fixture would be out of date.
        const Packet terms = db.select(QStringLiteral("select M_Hylx, M_Kkrq, M_Dqrq from Member where M_Hykh = 'R01'"));
        const PacketRow t = terms.rows.value(0);
        QVERIFY(ok(amy->Update_Hyxf_HjTf(
            msg, packetOf(packets::membershipRefundFields(),
                          {{t.value(0), t.value(1), t.value(2), "R01", "月卡", 120.0, kAmy, "01", "现金",
                            packets::membershipRefundRemarkPrefix() + "退", 1, 1, 0}}))));
        // Bob's top-up has to come before the refund below, since S01 starts with a stored value
        // of 0.
        QVERIFY(ok(bob->Update_Hyxf_Hycz(msg, storedValuePacket("S01", 1000, 800, kBob, "02"))));
        QVERIFY(ok(amy->Update_Hyxf_HyczTf(msg, storedValuePacket("S01", 100, 100, kAmy, "01"))));
        QVERIFY(ok(bob->Update_Hyxf_Hyhk(
            msg, packetOf(packets::repaymentFields(), {{"D01", 50.0, 0.0, kBob, "01", "现金", "还款", QString()}}))));
        // Sales: 30 in cash, 40 from the stored value (bob, 02), 20 by 微信
        // (moved to 14:05:30), 18 on account (2 × 10 × 0.9), a cash return -10.
        QVERIFY(ok(amy->Update_Hyxf(msg, bill, saleHeader(30, "现金", packets::SaleNormal, kAmy, "01"), cart("G1", 10, 3))));
        // M01 holds 500 in stored value, enough for this 40 and for the lessons at 200 further
        // down.
        QVERIFY(ok(bob->Update_Hyxf(msg, bill, saleHeader(40, "储值卡", packets::SaleNormal, kBob, "02"), cart("G1", 10, 4))));
        QVERIFY(ok(amy->Update_Hyxf(msg, bill, saleHeader(20, "微信", packets::SaleNormal, kAmy, "01"), cart("G2", 20, 1))));
        QVERIFY(ok(amy->Update_Hyxf(msg, bill, saleHeader(0, "挂账", packets::SaleNormal, kAmy, "01"), cart("G1", 10, 2, 0.9))));
        // The payment is negative but the quantity stays positive; the return mode is what turns
        // the sale round. Cash sales are therefore 30 - 10 = 20.
        QVERIFY(ok(amy->Update_Hyxf(msg, bill, saleHeader(-10, "现金", packets::SaleReturn, kAmy, "01"), cart("G1", 10, 1))));
        // Lessons: 10 bought for 800; a gift of 5 (bob, moved to 3 December);
        // 2 bought from the stored value (counted, its 200 left out).
        QVERIFY(ok(amy->Update_Sjgl(msg, lesson(10, 800, "现金", "购买", kAmy, "01"))));
        QVERIFY(ok(bob->Update_Sjgl(msg, lesson(5, 0, "现金", "赠送", kBob, "02"))));
        QVERIFY(ok(amy->Update_Sjgl(msg, lesson(2, 200, "储值卡", "购买", kAmy, "01"))));
        // A locker: 150 rent and 100 deposit; returned (moved to 14:06:00)
        // with 50 rent and the deposit back and a late fee of 30.
        QVERIFY(ok(amy->Update_Ygcz(msg, lockerPacket(150, 100, 0))));
        // Rent nets to 150 - 50 = 100 and the deposit to 100 - 100 = 0; with the late fee of 30
        // the lockers bring in 130.
        QVERIFY(ok(amy->Update_Hytg(msg, lockerPacket(50, 100, 30))));

        // The server's clock is set to 2026-12-14 10:00, so the bookings land on that day and are
        // moved by SQL afterwards. The conditions must each hit just the intended rows: state 1
        // moves R01's renewal but leaves its refund on the 14th, and a negative rent picks out the
        // locker's return.
        QVERIFY(db.exec(QStringLiteral(
            "update Hyjfjl set Hyjfjl_Rq = '2026-12-14 08:29:59' where Hyjfjl_M_Hykh = 'N01' and Hyjfjl_zt = 1;"
            "update Hyjfjl set Hyjfjl_Rq = '2026-11-30 23:59:59' where Hyjfjl_M_Hykh = 'R01' and Hyjfjl_zt = 1;"
            "update Hyjfjl set Hyjfjl_Rq = '2026-12-03 10:00:00' where Hyjfjl_zt = 4;"
            "update Hyjfjl set Hyjfjl_Rq = '2026-12-14 14:05:30' where Hyjfjl_zt = 9 and Hyjfjl_Fkfs = '微信';"
            "update Sjgl set Sjgl_jrrq = '2026-12-03 10:00:00' where Sjgl_Zt = '赠送';"
            "update Yhjfjl set Yhjfjl_rq = '2026-12-14 14:06:00' where Yhjfjl_zj < 0")));
    }

    void periods_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("chain");
        // Khsf Hjxf Czkjf Hyhk Hyjfqk_zje | czxf xjxf qtxf gzxf Hyxfqk_zje |
        // sjgmsl sjzssl sjqk_zje | zjje yjje znjje yg_zje | zje
        QTest::addColumn<QString>("totals");
        // Has one entry for each group and method with money in it; the stored-value lessons and
        // the gift have none.
        QTest::addColumn<QString>("detail");
        // The grand total takes real money only: members 1030, cash sales 20, other sales 20,
        // lessons 800 and lockers 130 make 2000. The 40 from stored value and the 18 on account
        // are in the sales total of 98 but not in this sum.
        QTest::newRow("the day") << "2026-12-14" << "2026-12-14" << "" << ""
                                 << "1200 -120 -100 50 1030 40 20 20 18 98 12 0 800 100 0 30 130 2000"
                                 << "1:现金:1030 2:现金:20 2:储值卡:40 2:微信:20 2:挂账:18 3:现金:800 4:现金:130";
        // Adds what was moved to 3 December: the top-up of 800, which turns -100 into 700, and the
        // 5 gift lessons. The total rises to 2800.
        QTest::newRow("the month") << "2026-12-01" << "2026-12-31" << "" << ""
                                   << "1200 -120 700 50 1830 40 20 20 18 98 12 5 800 100 0 30 130 2800"
                                   << "1:现金:1830 2:现金:20 2:储值卡:40 2:微信:20 2:挂账:18 3:现金:800 4:现金:130";
        // The first day counts in full, so the renewal at 23:59:59 on 30 November is included: 300
        // more in renewals, a 微信 row of its own and a total of 3100.
        QTest::newRow("November to December") << "2026-11-30" << "2026-12-31" << "" << ""
                                              << "1200 180 700 50 2130 40 20 20 18 98 12 5 800 100 0 30 130 3100"
                                              << "1:现金:1830 1:微信:300 2:现金:20 2:储值卡:40 2:微信:20 2:挂账:18 3:现金:800 4:现金:130";
        // Bob's money is the top-up of 800 and the repayment of 50. His sale of 40 from stored
        // value shows among the sales but not in the total of 850.
        QTest::newRow("one operator") << "2026-12-01" << "2026-12-31" << "bob" << ""
                                      << "0 0 800 50 850 40 0 0 0 40 0 5 0 0 0 0 0 850" << "1:现金:850 2:储值卡:40";
        // Bob's sale at branch 02 drops out, so sales fall from 98 to 58. His repayment stays
        // because it was booked at branch 01, and the total is still 2000 because stored value was
        // never part of it.
        QTest::newRow("one branch") << "2026-12-14" << "2026-12-14" << "" << "01"
                                    << "1200 -120 -100 50 1030 0 20 20 18 58 12 0 800 100 0 30 130 2000"
                                    << "1:现金:1030 2:现金:20 2:微信:20 2:挂账:18 3:现金:800 4:现金:130";
        // A period that runs backwards is not an error: the status is 0, with a row of zeros and
        // no detail rows.
        QTest::newRow("start after end") << "2026-12-31" << "2026-12-01" << "" << ""
                                         << "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" << "";
        // 08:29:59 is before the shift, 14:05:30 within its last minute,
        // 14:06:00 after it; bob's repayment is at the branch but not his.
        QTest::newRow("a shift") << "2026-12-14 08:30" << "2026-12-14 14:05" << "amy" << "01"
                                 << "0 -120 -100 0 -220 0 20 20 18 58 12 0 800 150 100 0 250 870"
                                 << "1:现金:-220 2:现金:20 2:微信:20 2:挂账:18 3:现金:800 4:现金:250";
    }
    // For the shift row the total is -220 + 20 + 20 + 800 + 250 = 870: the joining fee is too
    // early and the locker's return too late, so the full 150 rent and 100 deposit still count.
    void periods()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, op);
        QFETCH(QString, chain);
        QFETCH(QString, totals);
        QFETCH(QString, detail);
        const Report r = report(from, to, op, chain);
        QCOMPARE(r.status, 0);
        // The column lists are compared as well, because the two text helpers would not notice an
        // extra or renamed field.
        QCOMPARE(r.totals.fields, packets::businessTotalFields());
        // There is exactly one row of totals, even when nothing falls in the period.
        QCOMPARE(r.totals.rows.size(), 1);
        QCOMPARE(r.detail.fields, packets::businessDetailFields());
        QCOMPARE(totalsText(r.totals), totals);
        QCOMPARE(detailText(r.detail), detail);
    }

    // Methods that the text collation holds equal (letter case, trailing
    // blanks) are one row, under the text first booked.
    void methodsGroupByTheCollation()
    {
        // Booked in June 2025, outside every period tested above, so these rows cannot change the
        // other results whatever the order of the tests.
        QVERIFY(db.exec(QStringLiteral(
            "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Fkfs, U_Name, Chain_ID) values "
            "('R01', '2025-06-01 10:00:00', 9, 10, 'Card', 'amy', '01'),"
            "('R01', '2025-06-01 11:00:00', 9, 20, 'card ', 'amy', '01'),"
            "('R01', '2025-06-01 12:00:00', 9, 5, '现金', 'amy', '01')")));
        const Report r = report(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-01"));
        QCOMPARE(r.status, 0);
        // Card and its lower-case form with a trailing blank make 10 + 20 = 30 under the first
        // spelling, while 现金 stays a row of its own.
        QCOMPARE(detailText(r.detail), QStringLiteral("2:Card:30 2:现金:5"));
    }

    // Each row spoils one end of the period and leaves the other valid. Month 13 has the right
    // shape but is no date, so checking the pattern alone is not enough; a time is accepted to the
    // minute, not with seconds.
    void malformedPeriodRefused_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("short day") << "2026-12-1" << "2026-12-14";
        QTest::newRow("slashes") << "2026-12-01" << "2026/12/14";
        QTest::newRow("seconds") << "2026-12-14 08:30:00" << "2026-12-14 14:05";
        QTest::newRow("no such month") << "2026-13-01" << "2026-12-14";
        QTest::newRow("empty") << "" << "2026-12-14";
        QTest::newRow("quote") << "2026-12-01' or 1=1 --" << "2026-12-14";
    }
    void malformedPeriodRefused()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const Report r = report(from, to);
        QVERIFY(r.status != 0);
        // The message must name the expected form, so a failure from elsewhere, such as an SQL
        // error caused by the quote, does not count as a refusal.
        QVERIFY2(r.message.contains(QStringLiteral("yyyy-mm-dd")), qPrintable(r.message));
    }
};

QTEST_GUILESS_MAIN(TstBusinessReport)
#include "tst_business_report.moc"
