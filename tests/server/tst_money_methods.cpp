// Member money against a real Pranaserver: membership refunds, stored-value
// top-ups and refunds, debt repayment and the card change, each read back
// from the database (terms, balance, debt rows, journal kinds and signs);
// refusals from a client that bypasses the dialogs write nothing.

#include "contract/ServerProxy.h"
#include "contract/packets/MoneyPackets.h"
#include "server/db/CardNumberColumns.h"
#include "server/db/Schema.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QSet>
#include <QtTest>

namespace {

// Rows are loaded once and shared by all tests. A -1 in visits or days marks a term that isn't
// counted, and blank dates mark a card not opened yet. A debt is Ysje - Ssje - Yhje: D01's rows
// give 300-240-0 = 60, 300-250-10 = 40 and 300-300-0 = 0, and D02's gives 300-200-0 = 100. The
// lower-case 'abc' is there for the card-number clash test, and J01 names K01 as introducer so
// that a card change has a second Member column to move.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('03', '十次卡', 10, 0, 500, 1);"
    // card, name, type, visits, days, open, expiry, status, balance
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money) values "
    "('F01', '全退', '02', 8, 30, '2026-12-01', '2026-12-31', 0, 0),"
    "('F02', '全退未开卡', '02', -1, 30, '', '', 0, 0),"
    "('F03', '全退停用', '02', -1, 30, '2026-12-01', '2026-12-31', 2, 0),"
    "('F04', '全退储值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 50),"
    "('C01', '扣天扣次', '02', 8, 30, '2026-12-01', '2026-12-31', 0, 0),"
    "('C02', '未开卡扣天', '02', 8, 30, '', '', 0, 0),"
    "('C03', '不限', '03', -1, -1, '2026-01-01', '', 0, 0),"
    "('C04', '扣到过期', '02', 8, 30, '2026-11-20', '2026-12-20', 0, 0),"
    "('S01', '储值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 300),"
    "('D01', '欠款', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0),"
    "('D02', '部分还款', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0),"
    "('K01', '换卡', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0),"
    "('abc', '小写', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0),"
    "('J01', '被介绍', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0);"
    "update Member set M_JsrID = 'K01' where M_Hykh = 'J01';"
    // Debts: D01 owes 60 on the older and 40 on the newer payment, and
    // overpaid nothing; D02 owes 100 on one payment.
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) values "
    "('D01', '2026-10-01 10:00:00', '月卡', 300, 240, 0),"
    "('D01', '2026-11-01 10:00:00', '月卡', 300, 250, 10),"
    "('D01', '2026-11-15 10:00:00', '月卡', 300, 300, 0),"
    "('D02', '2026-11-01 10:00:00', '月卡', 300, 200, 0)";

// Fixed two decimals let amounts be compared as text, so 300 and 300.0 both read "300.00".
QString money(double v) { return QString::number(v, 'f', 2); }

} // namespace

// QTest::addColumn<Packet> and QFETCH need the metatype. The macro specializes a Qt template, so
// it has to stay outside the unnamed namespace.
Q_DECLARE_METATYPE(Packet)

class TstMoneyMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // The server above runs on a fixed clock, 2026-12-14 10:00:00, and expected dates such as the
    // expiry after a full refund rest on it. The proxy is built on con's raw pointer and db on the
    // proxy's, so keep this declaration order: members are destroyed in reverse, users before what
    // they use.
    std::unique_ptr<RpcClient> con;
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // Builds the refund as the dialog would: type and both dates are read from the member now and
    // sent along, which is what lets the server notice a member changed since. The values are
    // positional and must follow membershipRefundFields(). For mode 0 the days and visits are
    // carried but should have no effect; mode 1 is the custom refund that uses them.
    Packet refundPacket(const QString &card, int mode, double amount, int days, int visits,
                        const QString &method = QStringLiteral("现金"))
    {
        const Packet m = db.select(QStringLiteral("select M_Hylx, M_Kkrq, M_Dqrq from Member where M_Hykh = '%1'").arg(card));
        // value(0) gives an empty row when the card is unknown, so a packet for "NOBODY" can still
        // be built and sent.
        const PacketRow r = m.rows.value(0);
        return packetOf(packets::membershipRefundFields(),
                        {{r.value(0), r.value(1), r.value(2), card, QStringLiteral("月卡"), amount, QStringLiteral("admin"),
                          QStringLiteral("01"), method, packets::membershipRefundRemarkPrefix() + QStringLiteral("退"), mode,
                          days, visits}});
    }
    // Serves both top-up and stored-value refund. "moved" is the change of the balance and "paid"
    // the cash side; both are sent positive in either direction, and the server method called
    // decides the sign.
    static Packet storedValuePacket(const QString &card, double moved, double paid, const QString &method = QStringLiteral("现金"),
                                    const QString &orderNo = QString())
    {
        return packetOf(packets::storedValueFields(), {{card, moved, paid, QStringLiteral("admin"), QStringLiteral("01"), method,
                                                        QStringLiteral("备注"), orderNo}});
    }
    // "repaid" is money received and "forgiven" is waived; together they reduce the debt.
    static Packet repaymentPacket(const QString &card, double repaid, double forgiven, const QString &orderNo = QString())
    {
        return packetOf(packets::repaymentFields(), {{card, repaid, forgiven, QStringLiteral("admin"), QStringLiteral("01"),
                                                      QStringLiteral("现金"), QStringLiteral("还款"), orderNo}});
    }
    static Packet cardChangePacket(const QString &from, const QString &to)
    {
        return packetOf(packets::cardChangeFields(),
                        {{from, to, QStringLiteral("卡丢失"), QStringLiteral("admin"), QStringLiteral("01")}});
    }
    // Joins the cells in the order open|expiry|days|visits|status|balance, the format of the
    // "after" column in membershipRefund_data. Null and empty dates both come out as empty text,
    // and an unknown card gives an empty string.
    QString terms(const QString &card)
    {
        const Packet p = db.select(QStringLiteral("select M_Kkrq, M_Dqrq, M_Ts, M_Cs, M_zt, M_Money from Member where M_Hykh = '%1'").arg(card));
        QStringList cells;
        for (const QVariant &v : p.rows.value(0))
            cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }
    // The last journal row of a member: kind, paid, discount, method.
    QString lastJournal(const QString &card)
    {
        // Newest first by ID, so the first row is the booking just made. Dates wouldn't do,
        // because the fixed clock can give several bookings the same time.
        const Packet p = db.select(QStringLiteral("select Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_Fkfs from Hyjfjl "
                                                  "where Hyjfjl_M_Hykh = '%1' order by ID desc").arg(card));
        // Without this the access to the first row would fail on a member with no bookings; the
        // marker makes the comparison fail readably instead.
        if (p.rows.isEmpty())
            return QStringLiteral("<none>");
        const PacketRow &r = p.rows.first();
        return QStringLiteral("%1|%2|%3|%4").arg(r[0].toString(), money(r[1].toDouble()), money(r[2].toDouble()), r[3].toString());
    }
    // The amounts of a query's rows: cells joined by ":", rows by "/".
    QString cells(const QString &sql)
    {
        QStringList rows;
        for (const PacketRow &r : db.select(sql).rows) {
            QStringList c;
            for (const QVariant &v : r)
                c << money(v.toDouble());
            rows << c.join(QLatin1Char(':'));
        }
        return rows.join(QLatin1Char('/'));
    }
    // Everything the methods here may write.
    QString footprint()
    {
        QStringList cells;
        for (const QString &sql :
             {QStringLiteral("select (select count(*) from Hylxjfjl), (select count(*) from Hyjfjl), (select count(*) from Hyczjl), "
                             "(select count(*) from Member_Hk), (select sum(Hylxjfjl_Ssje) from Hylxjfjl), "
                             "(select sum(Hylxjfjl_Yhje) from Hylxjfjl)"),
              QStringLiteral("select M_Hykh, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_JsrID from Member order by M_Hykh")})
            for (const PacketRow &r : db.select(sql).rows)
                for (const QVariant &v : r)
                    cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    // A failure here makes QtTest skip the other tests. Since the fixture is loaded only here and
    // QtTest runs the slots in declaration order, later tests build on what earlier ones left: C01
    // with 20 days and 5 visits, F04 with a balance of 170, S01 with 1300 and then 0. Moving a
    // test or changing its amounts can break those after it.
    void initTestCase()
    {
        QVERIFY(server.start());
        con = server.connect();
        proxy = std::make_unique<TServerMethods1Client>(con.get());
        db = ServerQueries(proxy.get());
        // The fixture holds Chinese text, so its bytes are decoded as UTF-8 explicitly.
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    // Each row uses its own card, so the rows don't affect one another. The amount is 120
    // throughout, set in the test body.
    void membershipRefund_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("visits");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("after"); // open|expiry|days|visits|status|balance
        // A full refund ends the terms whatever the custom fields hold.
        QTest::newRow("full refund") << "F01" << 0 << 9 << 9 << "现金" << "2026-12-01|2026-12-14|0|0|1|0";
        // With no opening date to keep, both dates become the server's today.
        QTest::newRow("full refund of a card not opened") << "F02" << 0 << 0 << 0 << "现金" << "2026-12-14|2026-12-14|0|0|1|0";
        // Status 2 survives, where the other full refunds end in status 1.
        QTest::newRow("full refund keeps a disabled member disabled") << "F03" << 0 << 0 << 0 << "现金" << "2026-12-01|2026-12-14|0|0|2|0";
        // Paying out to the stored value adds the 120 to the balance: 50 + 120 = 170.
        QTest::newRow("full refund onto the stored value") << "F04" << 0 << 0 << 0 << "储值卡" << "2026-12-01|2026-12-14|0|0|1|170";
        // Expiry 12-31 less 10 days is 12-21, days 30-10 = 20 and visits 8-3 = 5. The new expiry
        // is still ahead of 12-14, so the status stays 0.
        QTest::newRow("custom: days off the expiry, visits off") << "C01" << 1 << 10 << 3 << "现金" << "2026-12-01|2026-12-21|20|5|0|0";
        // Taking exactly what is held is allowed: 30-30 and 8-8 both leave 0. There is no expiry
        // to move, and the status stays 0.
        QTest::newRow("custom: a card not opened loses days only") << "C02" << 1 << 30 << 8 << "现金" << "||0|0|0|0";
        // 500 is far over any count, yet -1 stays -1 and the blank expiry stays blank.
        QTest::newRow("custom: unlimited terms ignore the counts") << "C03" << 1 << 500 << 500 << "现金" << "2026-01-01||-1|-1|0|0";
        // 12-20 less 7 days is 12-13, one day before the server's today, so the member ends with
        // status 1 although 23 days and 8 visits are left.
        QTest::newRow("custom: expiry moved into the past") << "C04" << 1 << 7 << 0 << "现金" << "2026-11-20|2026-12-13|23|8|1|0";
    }
    void membershipRefund()
    {
        QFETCH(QString, card);
        QFETCH(int, mode);
        QFETCH(int, days);
        QFETCH(int, visits);
        QFETCH(QString, method);
        QFETCH(QString, after);
        // Counted before the call, so the test holds whatever rows are already there.
        const int payments = db.value(QStringLiteral("select count(*) from Hylxjfjl")).toInt();
        QString msg;
        QCOMPARE(proxy->Update_Hyxf_HjTf(msg, refundPacket(card, mode, 120, days, visits, method)), 0);
        // On success msg carries the ID of the new journal row, which the remark check below uses
        // to find it.
        QCOMPARE(msg, db.value(QStringLiteral("select max(ID) from Hyjfjl")).toString());
        QCOMPARE(terms(card), after);
        // Money paid out is negative; no membership payment, so debts stay as they were.
        QCOMPARE(lastJournal(card), QStringLiteral("3|-120.00|0.00|") + method);
        // The full text is spelled out rather than built from membershipRefundRemarkPrefix(), so a
        // change of the stored prefix shows up here.
        QCOMPARE(db.value(QStringLiteral("select Hyjfjl_Bz from Hyjfjl where ID = %1").arg(msg)).toString(), QStringLiteral("会籍退费;退"));
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hylxjfjl")).toInt(), payments);
    }

    // 1000 credited for 800 paid: the balance goes from 300 to 1300, and the journal takes 800 as
    // paid and the bonus of 200 as discount. The next test starts from this balance.
    void topUpCreditsTheBonus()
    {
        QString msg;
        QCOMPARE(proxy->Update_Hyxf_Hycz(msg, storedValuePacket(QStringLiteral("S01"), 1000, 800)), 0);
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'S01'")).toDouble(), 1300.0);
        QCOMPARE(lastJournal(QStringLiteral("S01")), QStringLiteral("4|800.00|200.00|现金"));
        QCOMPARE(cells(QStringLiteral("select Hyczjl_Crje, Hyczjl_Jfje from Hyczjl where Hyczjl_Hykh = 'S01'")),
                 QStringLiteral("1000.00:800.00"));
    }

    void storedValueRefundUpToTheBalance()
    {
        // States the precondition left by topUpCreditsTheBonus; run alone, this test stops here
        // with 300.
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'S01'")).toDouble(), 1300.0);
        const QString before = footprint();
        QString msg;
        // One cent over the balance is the smallest amount that must be refused.
        QVERIFY(proxy->Update_Hyxf_HyczTf(msg, storedValuePacket(QStringLiteral("S01"), 1300.01, 1000)) != 0);
        QCOMPARE(msg, packets::refundOverBalanceText());
        QCOMPARE(footprint(), before);
        // The whole balance is accepted; 1000 paid out of 1300 deducted.
        QCOMPARE(proxy->Update_Hyxf_HyczTf(msg, storedValuePacket(QStringLiteral("S01"), 1300, 1000)), 0);
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'S01'")).toDouble(), 0.0);
        // The 300 deducted but not paid out isn't booked as a discount.
        QCOMPARE(lastJournal(QStringLiteral("S01")), QStringLiteral("5|-1000.00|0.00|现金"));
        // The journal nets the takings: 800 in, 1000 out.
        QCOMPARE(db.value(QStringLiteral("select sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_M_Hykh = 'S01'")).toDouble(), -200.0);
    }

    // D01 starts owing 60 + 40 = 100. Repayments change the existing payment rows, raising Ssje
    // for money and Yhje for what is forgiven, until the rows owe nothing.
    void repaymentSettlesTheOldestDebtsFirst()
    {
        // The debts page's sum and the ranking's count, as the window asks for them.
        const QString debtSql = QStringLiteral("select sum(Hylxjfjl_Ysje - Hylxjfjl_Ssje - Hylxjfjl_Yhje) from Hylxjfjl "
                                               "where Hylxjfjl_M_Hykh = '%1'");
        const QString countSql = QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh = '%1'");
        QCOMPARE(db.value(debtSql.arg(QStringLiteral("D01"))).toDouble(), 100.0);
        QString msg;
        // 50 repaid: the older row's 60 falls to 10, the newer stays.
        QCOMPARE(proxy->Update_Hyxf_Hyhk(msg, repaymentPacket(QStringLiteral("D01"), 50, 0)), 0);
        const QString rowsSql = QStringLiteral("select Hylxjfjl_Ssje, Hylxjfjl_Yhje from Hylxjfjl where Hylxjfjl_M_Hykh = 'D01' "
                                               "order by ID");
        // Only the first row moves, 240 + 50 = 290; it still owes 10.
        QCOMPARE(cells(rowsSql), QStringLiteral("290.00:0.00/250.00:10.00/300.00:0.00"));
        // The rest: 30 repaid, 20 forgiven, spread oldest first.
        QCOMPARE(proxy->Update_Hyxf_Hyhk(msg, repaymentPacket(QStringLiteral("D01"), 30, 20)), 0);
        QCOMPARE(db.value(debtSql.arg(QStringLiteral("D01"))).toDouble(), 0.0);
        // The 30 repaid goes first: 10 closes the older row at 300 and 20 brings the newer to 270.
        // The 20 forgiven then lifts the newer row's discount from 10 to 30, and 300-270-30 = 0.
        // The settled third row is untouched.
        QCOMPARE(cells(rowsSql), QStringLiteral("300.00:0.00/270.00:30.00/300.00:0.00"));
        // Still three rows: a repayment is no new membership payment, so the count must not grow.
        QCOMPARE(db.value(countSql.arg(QStringLiteral("D01"))).toInt(), 3);
        QCOMPARE(lastJournal(QStringLiteral("D01")), QStringLiteral("6|30.00|20.00|现金"));
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh = 'D01' and Hyjfjl_zt = 6")).toInt(), 2);
    }

    // QtTest calls this right before the test, so refundPacket reads the members as the earlier
    // tests left them. All rows are refused, so the values read here stay current for the whole
    // table.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<Packet>("packet");
        QTest::addColumn<QString>("expected");
        QTest::newRow("refund: negative amount") << "HjTf" << refundPacket(QStringLiteral("C01"), 0, -1, 0, 0) << "不能为负数";
        QTest::newRow("refund: negative days") << "HjTf" << refundPacket(QStringLiteral("C01"), 1, 10, -1, 0) << "“退费天数”为-1";
        // C01 holds 20 days after its custom refund, so 21 is one too many.
        QTest::newRow("refund: more days than held")
            << "HjTf" << refundPacket(QStringLiteral("C01"), 1, 10, 21, 0) << packets::refundDaysOverText();
        // C01 has 5 visits left, so 6 is one too many.
        QTest::newRow("refund: more visits than left")
            << "HjTf" << refundPacket(QStringLiteral("C01"), 1, 10, 0, 6) << packets::refundVisitsOverText();
        QTest::newRow("refund: no payment method") << "HjTf" << refundPacket(QStringLiteral("C01"), 0, 10, 0, 0, QString())
                                                   << "请选择付款方式";
        QTest::newRow("refund: unknown member") << "HjTf" << refundPacket(QStringLiteral("NOBODY"), 0, 10, 0, 0) << "不存在";
        QTest::newRow("top-up: negative credit") << "Hycz" << storedValuePacket(QStringLiteral("S01"), -100, 0) << "不能为负数";
        QTest::newRow("top-up: negative payment") << "Hycz" << storedValuePacket(QStringLiteral("S01"), 100, -1) << "不能为负数";
        QTest::newRow("top-up: nothing credited") << "Hycz" << storedValuePacket(QStringLiteral("S01"), 0, 100) << "不能为0";
        QTest::newRow("top-up: paid from the stored value")
            << "Hycz" << storedValuePacket(QStringLiteral("S01"), 100, 100, QStringLiteral("储值卡")) << "储值卡";
        // F04's balance is 170 since its refund onto the stored value; this is one cent more.
        QTest::newRow("stored refund: over the balance")
            << "HyczTf" << storedValuePacket(QStringLiteral("F04"), 170.01, 1) << packets::refundOverBalanceText();
        QTest::newRow("stored refund: negative") << "HyczTf" << storedValuePacket(QStringLiteral("F04"), -5, -5) << "不能为负数";
        // Neither part exceeds D02's debt of 100, but 90 + 20 = 110 does, so the sum has to be
        // checked.
        QTest::newRow("repayment: over the debt")
            << "Hyhk" << repaymentPacket(QStringLiteral("D02"), 90, 20) << packets::repaymentOverDebtText();
        // 110 - 10 comes to exactly the debt of 100, so a check of the sum alone would let it
        // through; the sign needs its own check.
        QTest::newRow("repayment: negative forgiven") << "Hyhk" << repaymentPacket(QStringLiteral("D02"), 110, -10) << "不能为负数";
        QTest::newRow("repayment: nothing") << "Hyhk" << repaymentPacket(QStringLiteral("D02"), 0, 0) << "不能都为0";
        // S01 has no payment rows at all, which must count as a debt of zero.
        QTest::newRow("repayment: no debt at all") << "Hyhk" << repaymentPacket(QStringLiteral("S01"), 1, 0)
                                                   << packets::repaymentOverDebtText();
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, method);
        QFETCH(Packet, packet);
        QFETCH(QString, expected);
        const QString before = footprint();
        QString msg;
        int status = 0;
        // Any name not matched here goes to the repayment call, so a new method name in the data
        // needs its own branch.
        if (method == QLatin1String("HjTf"))
            status = proxy->Update_Hyxf_HjTf(msg, packet);
        else if (method == QLatin1String("Hycz"))
            status = proxy->Update_Hyxf_Hycz(msg, packet);
        else if (method == QLatin1String("HyczTf"))
            status = proxy->Update_Hyxf_HyczTf(msg, packet);
        else
            status = proxy->Update_Hyxf_Hyhk(msg, packet);
        QVERIFY(status != 0);
        // Only a fragment of the message is expected, so the rest of its wording may change.
        QVERIFY2(msg.contains(expected), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    void staleRefundIsRefused()
    {
        // The dialog was opened; another desk renewed the member meanwhile.
        const Packet stale = refundPacket(QStringLiteral("C01"), 0, 10, 0, 0);
        // The packet above still carries the old expiry, 2026-12-21. It is a full refund with
        // valid amounts, so the changed date is the only reason left to refuse it.
        QVERIFY(db.exec(QStringLiteral("update Member set M_Dqrq = '2027-01-30' where M_Hykh = 'C01'")));
        const QString before = footprint();
        QString msg;
        QVERIFY(proxy->Update_Hyxf_HjTf(msg, stale) != 0);
        QVERIFY2(msg.contains(QStringLiteral("已经改变")), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // One order number may be booked once, whichever method brings it. F01's membership was ended
    // by its full refund, and the top-up is accepted all the same.
    void orderNumberIsBookedOnce()
    {
        const QString order = QStringLiteral("ZFK20261214100000010A1B2C3099");
        QString msg;
        QCOMPARE(proxy->Update_Hyxf_Hycz(msg, storedValuePacket(QStringLiteral("F01"), 100, 100, QStringLiteral("支付宝"), order)), 0);
        // Taken after the first booking, so the comparison below covers just the two refused
        // calls.
        QString before = footprint();
        // A retry of the same save, and the number on a repayment.
        QVERIFY(proxy->Update_Hyxf_Hycz(msg, storedValuePacket(QStringLiteral("F01"), 100, 100, QStringLiteral("支付宝"), order)) != 0);
        QVERIFY2(msg.contains(QStringLiteral("已经入账")), qPrintable(msg));
        // 10 is well within D02's debt of 100, so only the used order number can stop it.
        QVERIFY(proxy->Update_Hyxf_Hyhk(msg, repaymentPacket(QStringLiteral("D02"), 10, 0, order)) != 0);
        QVERIFY2(msg.contains(QStringLiteral("已经入账")), qPrintable(msg));
        QCOMPARE(footprint(), before);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh = 'F01' and Hyjfjl_zt = 4")).toInt(), 1);
    }

    // Compares both ways: a column that looks like a card number but isn't listed fails in the
    // loop, and a listed column the schema lacks fails the final comparison. It builds the schema
    // in a memory database of its own and needs nothing from the server.
    void cardNumberColumnsCoverTheSchema()
    {
        // Every column named like a card number, in every table of the
        // schema, is one the card change moves.
        Database mem;
        QString error;
        QVERIFY(mem.open(QStringLiteral(":memory:"), [] { return QDateTime::currentDateTime(); }, &error));
        for (const QString &s : schema::ddl())
            QVERIFY2(mem.exec(s, {}, &error), qPrintable(error));
        QSet<QString> listed;
        // Keys are "table.column" in lower case, because SQLite ignores case in these names while
        // the sets do not.
        for (const schema::CardColumn &c : schema::kCardNumberColumns)
            listed.insert(QStringLiteral("%1.%2").arg(QLatin1String(c.table), QLatin1String(c.column)).toLower());
        Packet tables;
        QVERIFY(mem.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"), {},
                          &tables, &error));
        QSet<QString> found;
        for (const PacketRow &t : tables.rows) {
            const QString table = t.value(0).toString();
            Packet cols;
            QVERIFY(mem.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}, &cols, &error));
            for (const PacketRow &c : cols.rows) {
                const QString column = c.value(0).toString();
                const QString key = QStringLiteral("%1.%2").arg(table, column).toLower();
                // M_JsrID holds an introducer's card number without saying so in its name, so it
                // is matched by name. Another column of that sort would have to be added here too.
                const bool cardLike = column.contains(QLatin1String("Hykh"), Qt::CaseInsensitive)
                    || column.compare(QLatin1String("M_JsrID"), Qt::CaseInsensitive) == 0;
                if (listed.contains(key))
                    found.insert(key);
                else if (cardLike && table.compare(QLatin1String("Member_Hk"), Qt::CaseInsensitive) != 0)
                    QFAIL(qPrintable(QStringLiteral("card-number column %1 is not moved by a card change").arg(key)));
            }
        }
        // And no listed column is missing from the schema.
        QCOMPARE(found, listed);
    }

    // K01 must come out of every row unchanged, as the next test renames it.
    void cardChangeRefusals_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("expected");
        // Clashes with the fixture's 'abc'.
        QTest::newRow("taken, letter case ignored") << "K01" << "ABC" << "已经存在";
        QTest::newRow("a separator") << "K01" << "a/b" << "不能含有";
        QTest::newRow("two dots") << "K01" << "a..b" << "不能含有";
        QTest::newRow("empty") << "K01" << "   " << packets::emptyCardNumberText();
        // Differs from the old number in letter case only, which counts as the same card.
        QTest::newRow("unchanged") << "K01" << "k01" << "相同";
        // 23 characters; the message has to name the field.
        QTest::newRow("too long") << "K01" << "K0123456789012345678901" << "“新卡号”";
        // N01 is free, so the unknown old card is the only reason to refuse.
        QTest::newRow("old card unknown") << "NOBODY" << "N01" << "不存在";
    }
    void cardChangeRefusals()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, expected);
        const QString before = footprint();
        QString msg;
        QVERIFY(proxy->Update_Hyhk(msg, cardChangePacket(from, to)) != 0);
        QVERIFY2(msg.contains(expected), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    void cardChangeMovesEveryRecord()
    {
        // One row naming K01 in every listed column (besides the member's own).
        for (const schema::CardColumn &c : schema::kCardNumberColumns) {
            // Member's columns are already covered by the fixture: K01's own row and J01's
            // M_JsrID.
            if (QLatin1String(c.table) == QLatin1String("Member"))
                continue;
            // A locker row needs its number.
            const bool locker = QLatin1String(c.table) == QLatin1String("Ygxx");
            QVERIFY(db.exec(QStringLiteral("insert into %1 (%2%3) values ('K01'%4)")
                                .arg(QLatin1String(c.table), QLatin1String(c.column), locker ? QStringLiteral(", Ygxx_ID") : QString(),
                                     locker ? QStringLiteral(", 'Y01'") : QString())));
        }
        // Counts per listed column, not per row, so with one K01 in each column the total equals
        // the length of the list. A table listed with two columns got two rows above and still
        // adds up.
        const auto rowsNaming = [&](const QString &card) {
            int n = 0;
            for (const schema::CardColumn &c : schema::kCardNumberColumns)
                n += db.value(QStringLiteral("select count(*) from %1 where %2 = '%3'")
                                  .arg(QLatin1String(c.table), QLatin1String(c.column), card))
                         .toInt();
            return n;
        };
        const int listed = int(schema::kCardNumberColumns.size());
        // The member's own row and J01's introducer among them.
        QCOMPARE(rowsNaming(QStringLiteral("K01")), listed);

        // The change failing on its last table changes nothing.
        const schema::CardColumn last = schema::kCardNumberColumns.back();
        // A second, direct connection to the server's database puts the trigger in place.
        // RAISE(ABORT) undoes only the statement that fails, so taking back the updates already
        // made to other tables depends on the server's own transaction.
        std::unique_ptr<Database> direct = openServerDatabase(server);
        QVERIFY(direct->exec(QStringLiteral("CREATE TRIGGER money_test_block BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'blocked'); END")
                                 .arg(QLatin1String(last.table))));
        const QString before = footprint();
        QString msg;
        QVERIFY(proxy->Update_Hyhk(msg, cardChangePacket(QStringLiteral("K01"), QStringLiteral("K99"))) != 0);
        QVERIFY2(msg.contains(QStringLiteral("blocked")), qPrintable(msg));
        QCOMPARE(footprint(), before);
        // footprint() doesn't look into most of the listed tables, so this count shows that they
        // kept K01 as well.
        QCOMPARE(rowsNaming(QStringLiteral("K01")), listed);
        // Left in place, the trigger would stop the real change below too.
        QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER money_test_block")));

        // The old number is typed in lower case and must still find K01.
        QCOMPARE(proxy->Update_Hyhk(msg, cardChangePacket(QStringLiteral("k01"), QStringLiteral("K99"))), 0);
        QCOMPARE(rowsNaming(QStringLiteral("K01")), 0);
        QCOMPARE(rowsNaming(QStringLiteral("K99")), listed);
        QCOMPARE(db.value(QStringLiteral("select M_JsrID from Member where M_Hykh = 'J01'")).toString(), QStringLiteral("K99"));
        const Packet hk = db.select(QStringLiteral("select Ykh, Xkh, bz, U_Name, Date_Time from Member_Hk"));
        // Exactly one row: neither the refusals before nor the blocked attempt left a record.
        QCOMPARE(hk.rows.size(), 1);
        // The log holds the number as stored, not the "k01" that was sent.
        QCOMPARE(hk.rows[0][0].toString(), QStringLiteral("K01"));
        QCOMPARE(hk.rows[0][1].toString(), QStringLiteral("K99"));
        QCOMPARE(hk.rows[0][4].toString(), QStringLiteral("2026-12-14 10:00:00"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstMoneyMethods)
#include "tst_money_methods.moc"
