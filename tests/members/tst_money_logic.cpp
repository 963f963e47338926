// The widget-free half of the member money dialogs and the payments window:
// the dialogs' guard table, the scan gate across a failed save, the status
// boxes, the password change, the points batch, and the card change with
// its files; the window's queries as sent, through a real Pranaserver.

#include "contract/security/PasswordHash.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "members/logic/FrontDeskLogic.h"
#include "members/logic/MoneyLogic.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace money;

namespace {

// Status 0 is usable, 1 expired and 2 disabled; A04 differs only by its branch. A01 owes 100 on
// its older payment and nothing on the newer. The last Hyjfjl row lies one second before December
// to test the edge of a date range. P01 still has its password in clear, and K01 exists for the
// card change.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, M_Mm, Chain_ID) values "
    "('A01', '正常', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 10, '', '01'),"
    "('A02', '到期', '02', -1, 30, '2026-10-01', '2026-10-31', 1, 0, 0, '', '01'),"
    "('A03', '停用', '02', -1, 30, '2026-12-01', '2026-12-31', 2, 0, 0, '', '01'),"
    "('A04', '别店', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '', '02'),"
    "('P01', '旧密码', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 5, '1234', '01'),"
    "('K01', '换卡', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '', '01');"
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) values "
    "('A01', '2026-11-01 10:00:00', '月卡', 300, 200, 0),"
    "('A01', '2026-12-01 10:00:00', '月卡', 300, 300, 0),"
    "('A02', '2026-10-01 10:00:00', '月卡', 300, 300, 0);"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Chain_ID) values "
    "('A01', '2026-12-01 10:00:00', 1, 300, '01'), ('A01', '2026-12-02 10:00:00', 6, 20, '01'),"
    "('A02', '2026-12-03 10:00:00', 6, 10, '02'), ('A02', '2026-11-30 23:59:59', 6, 99, '01')";

// The first column of every row of a query, joined by ",".
QString column(const QString &sql)
{
    DataSet ds;
    // A failed query yields a text that no expected list contains, so it cannot pass for a query
    // that found no rows.
    if (!Select_SQL(sql, ds))
        return QStringLiteral("<failed>");
    QStringList out;
    // Only the first column is kept, so a test compares whichever column its query selects first:
    // card, time or period.
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(0).toString();
    return out.join(QLatin1Char(','));
}

} // namespace

// The slots share one database and run in declaration order. The status boxes expect K01 before
// the card change renames it, and the journal ranges are checked before the repayments add rows of
// their own.
class TstMoneyLogic : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;


private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        // Redirects the program's files into the temporary directory, so the photos and
        // fingerprint templates written later never touch a real installation.
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        cm = new TCM;
        state.signInAdmin().useDataModule(cm).buildMemberSql();
        QVERIFY(signInOnServer());
        // The fixture travels through the client's own connection, so it comes after connecting
        // and signing in.
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
    }
    void cleanupTestCase()
    {
        // The shared state must let go of the module before it is deleted, or it would keep a
        // pointer to freed memory.
        state.useDataModule(nullptr);
        delete cm;
        apppaths::setBaseDir(QString());
    }

    void guardTable()
    {
        // The checks run while the table is being built; got already holds the result, and the
        // loop only compares it and names the failing row.
        struct Case {
            const char *name;
            Refusal got;
            QString expected; // "" = accepted
        };
        RefundInput custom;
        custom.custom = true;
        custom.paymentChosen = true;
        custom.payment = QStringLiteral("现金");
        custom.heldDays = 20;
        // -1 stands for unlimited visits, so there is no figure to compare a deduction with: 999
        // visits pass below, while 21 days against 20 held are refused.
        custom.heldVisits = -1;
        RefundInput tooManyDays = custom;
        tooManyDays.days = 21;
        RefundInput unlimitedVisits = custom;
        unlimitedVisits.days = 20;
        unlimitedVisits.visits = 999;
        RefundInput noMethod = custom;
        // The payment text still says cash; it is the flag that decides whether a method was
        // chosen.
        noMethod.paymentChosen = false;
        // The pairs sit on both sides of each limit: 50 of 50 passes and 50.01 does not; 80 + 20 =
        // 100 meets the debt, 90 + 20 = 110 exceeds it.
        const Case cases[] = {
            {"top-up of 0 with a payment typed", checkTopUp(0, true), QStringLiteral("卡内存入金额不能为0，请重新输入！")},
            {"top-up 1000 for 800", checkTopUp(1000, true), {}},
            {"top-up without a method", checkTopUp(1000, false), QStringLiteral("请选择付款方式！")},
            {"stored refund of 0", checkStoredValueRefund(0, 50, true), QStringLiteral("卡内扣除金额不能为0，请重新输入！")},
            {"stored refund of the whole balance", checkStoredValueRefund(50, 50, true), {}},
            {"stored refund one cent over", checkStoredValueRefund(50.01, 50, true),
             QStringLiteral("卡内扣除金额不能大于卡内余额，请重新输入！")},
            {"repayment 80 + 20 of 100", checkRepayment(80, 20, 100, true), {}},
            {"repayment 90 + 20 of 100", checkRepayment(90, 20, 100, true), QStringLiteral("还款金额加优惠金额大于欠款金额！")},
            {"repayment without a method", checkRepayment(80, 0, 100, false), QStringLiteral("请选择付款方式！")},
            {"refund days over what is held", checkRefund(tooManyDays), QStringLiteral("扣除天数不能大于会员可用的天数！")},
            {"refund visits of an unlimited card", checkRefund(unlimitedVisits), {}},
            {"refund without a method", checkRefund(noMethod), QStringLiteral("请选择付款方式！")},
        };
        for (const Case &c : cases) {
            // Checks that ok() and the message agree: an accepted input carries no text, and a
            // refused one has its exact words.
            QVERIFY2(c.got.ok() == c.expected.isEmpty(), c.name);
            QVERIFY2(c.got.message == c.expected, c.name);
        }
        // A refusal also says which box the dialog should focus, so a changed enum value would
        // send the operator to the wrong field.
        QCOMPARE(checkRepayment(90, 20, 100, true).focus, Focus::Second);
        QVERIFY(refundAsksStoredValue(QStringLiteral("储值卡")));
        QVERIFY(!refundAsksStoredValue(QStringLiteral("现金")));

        // 1000 credited for 800 paid: the packet carries both, the message the bonus.
        DataSet cds;
        fillStoredValuePacket(cds, QStringLiteral("A01"), 1000, 800, QStringLiteral("现金"), QStringLiteral("送200"), QString(),
                              QStringLiteral("admin"), QStringLiteral("01"));
        QCOMPARE(cds.asCurrency(QStringLiteral("Crje")), 1000.0);
        QCOMPARE(cds.asCurrency(QStringLiteral("Jfje")), 800.0);
        TopUp t;
        t.card = QStringLiteral("A01");
        t.credited = 1000;
        t.paid = 800;
        DataSet row;
        QVERIFY(Select_SQL(QStringLiteral("select M_Hymc, M_Jf, M_Money, M_Xfje, M_Lxdh from Member where M_Hykh='A01'"), row));
        // The bonus is derived, not stored in the top-up: 1000 credited - 800 paid = 200. The
        // receipt shows the credited amount.
        QCOMPARE(topUpMessage(t, row, QStringLiteral("x")).zsje, 200.0);
        QCOMPARE(topUpReceipt(t, QStringLiteral("2026-12-14 10:00:00"), QStringLiteral("admin")).crje, 1000.0);

        // A full refund sends no days or visits, whatever page "2" holds;
        // a custom refund of unlimited visits sends none either.
        RefundPacketInput full;
        // Values are left in the days and visits on purpose, as when the operator filled them in
        // and then went back to a full refund.
        full.days = 7;
        full.visits = 3;
        full.remark = QStringLiteral("搬家");
        // Reuses the data set that held the top-up packet, so the fill also has to work on one
        // that already has fields and a row.
        fillRefundPacket(cds, full, QStringLiteral("admin"), QStringLiteral("01"));
        QCOMPARE(cds.asInteger(QStringLiteral("tfzt")), 0);
        QCOMPARE(cds.asInteger(QStringLiteral("tfts")) + cds.asInteger(QStringLiteral("tfcs")), 0);
        QCOMPARE(cds.asString(QStringLiteral("bz")), QStringLiteral("会籍退费;搬家"));
        RefundPacketInput part = full;
        part.custom = true;
        // The 3 visits are still in the input, but with the box disabled they go out as 0; the 7
        // days are sent unchanged.
        part.visitsEnabled = false;
        fillRefundPacket(cds, part, QStringLiteral("admin"), QStringLiteral("01"));
        QCOMPARE(cds.asInteger(QStringLiteral("tfzt")), 1);
        QCOMPARE(cds.asInteger(QStringLiteral("tfts")), 7);
        QCOMPARE(cds.asInteger(QStringLiteral("tfcs")), 0);
    }

    // Follows the gate through its life: plan is asked before each save, collected records a
    // payment taken, and booked is called once the save has gone through. Between the last two the
    // gate accepts only a repeat of the same method and amount.
    void scanGateChargesOnce()
    {
        ScanGate g;
        // Cash needs no scan, and neither does an amount of 0, since there is nothing to collect.
        QCOMPARE(g.plan(QStringLiteral("现金"), 80), ScanGate::Step::None);
        QCOMPARE(g.plan(QStringLiteral("支付宝"), 0), ScanGate::Step::None);
        QCOMPARE(g.plan(QStringLiteral("支付宝"), 80), ScanGate::Step::Scan);
        g.collected(QStringLiteral("ZFK1"), QStringLiteral("支付宝"), 80);
        // The save failed; the retry reuses the number, a change is refused.
        QCOMPARE(g.plan(QStringLiteral("支付宝"), 80), ScanGate::Step::Reuse);
        // One cent more is already a different payment. Reusing the number here would book 80.01
        // against 80 collected.
        QCOMPARE(g.plan(QStringLiteral("支付宝"), 80.01), ScanGate::Step::Refuse);
        QCOMPARE(g.plan(QStringLiteral("微信"), 80), ScanGate::Step::Refuse);
        // Cash would normally give None. While an order is open it is refused too, or the money
        // already collected would stay without a booking.
        QCOMPARE(g.plan(QStringLiteral("现金"), 80), ScanGate::Step::Refuse);
        QVERIFY(g.refusal().contains(QStringLiteral("ZFK1")));
        QCOMPARE(g.orderNo(), QStringLiteral("ZFK1"));
        g.booked();
        // The same question as before booked, now with a different answer: the gate has forgotten
        // the order and a new payment can start.
        QCOMPARE(g.plan(QStringLiteral("现金"), 80), ScanGate::Step::None);
    }

    // The expected texts fix the order as well as the choice: K01 comes before P01 although the
    // fixture inserts it after.
    void statusBoxes_data()
    {
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<bool>("onlyDisabled");
        QTest::addColumn<QString>("cards");
        QTest::newRow("neither: usable members") << false << false << "A01,K01,P01";
        QTest::newRow("all members") << true << false << "A01,A02,A03,K01,P01";
        // Status 1 and 2 both count here. With both boxes ticked this one wins, so the next row
        // expects the same cards.
        QTest::newRow("only disabled or expired") << false << true << "A02,A03";
        QTest::newRow("both: disabled or expired") << true << true << "A02,A03";
    }
    void statusBoxes()
    {
        QFETCH(bool, showAll);
        QFETCH(bool, onlyDisabled);
        QFETCH(QString, cards);
        // The operator's branch only: A04 belongs to another.
        QCOMPARE(column(membersQuery(Member_SQL, QStringLiteral("01"), QString(), showAll, onlyDisabled)), cards);
    }

    void windowQueries()
    {
        // Both ends count as whole days. The first query below therefore finds the three December
        // rows but not the one from 30 November 23:59:59.
        const QDate from(2026, 12, 1), to(2026, 12, 14);
        // Journal: days within the range, one kind, one branch, a search.
        QCOMPARE(column(journalQuery(from, to, QString(), 0, QString())), QStringLiteral("2026-12-01 10:00:00,2026-12-02 10:00:00,2026-12-03 10:00:00"));
        // Two rows of kind 6 lie in the range; the one of 3 December belongs to branch 02 and
        // drops out.
        QCOMPARE(column(journalQuery(from, to, QString(), 6, QStringLiteral("01"))), QStringLiteral("2026-12-02 10:00:00"));
        // With the same day at both ends the range still reaches its last second; an end at
        // midnight would miss this row.
        QCOMPARE(column(journalQuery(QDate(2026, 11, 30), QDate(2026, 11, 30), QString(), 6, QString())),
                 QStringLiteral("2026-11-30 23:59:59"));
        // The search text is a member's name, A02's, so the journal is searched through the member
        // and not only by card number.
        QCOMPARE(column(journalQuery(from, to, QStringLiteral("到期"), 0, QString())), QStringLiteral("2026-12-03 10:00:00"));
        DataSet ds;
        // The quote must be escaped inside the statement. It is enough that the query runs, as no
        // member has this name.
        QVERIFY(Select_SQL(journalQuery(from, to, QStringLiteral("O'Neil"), 6, QString()), ds));
        QVERIFY(Select_SQL(journalQuery(from, from, QString(), 1, QString()), ds));
        QCOMPARE(ds.asString(QStringLiteral("jfsm")), QStringLiteral("购买会籍"));
        // Analysis by day, month and year: due less discount.
        QCOMPARE(column(analysisQuery(QDate(2026, 10, 1), to, 1)), QStringLiteral("2026-10,2026-11,2026-12"));
        // Starting in 2016 does not produce empty years: a period without payments gives no row,
        // and so no bar.
        QCOMPARE(column(analysisQuery(QDate(2016, 1, 1), to, 2)), QStringLiteral("2026"));
        QVERIFY(Select_SQL(analysisQuery(QDate(2026, 10, 1), to, 0), ds));
        // By day the fixture's three payments fall on 1 October, 1 November and 1 December, one
        // row each.
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(analysisStart(0, QDate(2026, 12, 14)), QDate(2026, 12, 1));
        QCOMPARE(analysisStart(1, QDate(2026, 12, 14)), QDate(2026, 1, 1));
        QCOMPARE(analysisStart(2, QDate(2026, 12, 14)), QDate(2016, 1, 1));
        // The list starts at 0 and the kinds at 1, so kind 6 is found at index 5.
        QCOMPARE(journalKindTexts().value(5), QStringLiteral("会员还款"));
    }

    void repaymentShowsOnTheDebtsPage()
    {
        const QDate from(2026, 1, 1), to(2026, 12, 31);
        DataSet ds;
        QVERIFY(Select_SQL(debtsQuery(QString()), ds));
        // A member without a membership payment is not on the page.
        QCOMPARE(ds.recordCount(), 2);
        QVERIFY(ds.locate(QStringLiteral("M_Hykh"), QStringLiteral("A01")));
        // Summed over both payments of A01: (300 - 200) + (300 - 300) = 100.
        QCOMPARE(ds.asCurrency(QStringLiteral("qkje")), 100.0);
        // Taken before any repayment and compared at the end, because paying off a debt must not
        // count as another purchase in the ranking.
        const QString count = column(rankingQuery(from, to, QStringLiteral("A01")));

        // Sends the repayment as the dialog would: it fills the packet and calls the server method
        // directly, so the server's way of spreading the money over the payments is tested too.
        const auto repay = [](double repaid, double forgiven) {
            DataSet cds;
            fillRepaymentPacket(cds, QStringLiteral("A01"), repaid, forgiven, QStringLiteral("现金"), QString(), QString(),
                                U_Name, Chain_ID);
            const Packet p = cds.toPacket();
            // Given a name so that it lives until CallServer has returned; an unnamed temporary
            // would end with its own statement, before the call.
            const Saving saving = Saving::background();
            return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyxf_Hyhk(r, p); });
        };
        QVERIFY(repay(60, 0));
        QVERIFY(Select_SQL(debtsQuery(QStringLiteral("A01")), ds));
        // 100 - 60 = 40 is left.
        QCOMPARE(ds.asCurrency(QStringLiteral("qkje")), 40.0);
        // The detail: the older payment holds what is left.
        QVERIFY(Select_SQL(debtDetailQuery(QStringLiteral("A01")), ds));
        QStringList left;
        for (ds.first(); !ds.eof(); ds.next())
            left << money2(ds.asCurrency(QStringLiteral("qkje")));
        // The 60 went to the older payment, lifting it from 200 to 260 of 300. The newer one was
        // settled already and stays at 0.
        QCOMPARE(left, (QStringList{QStringLiteral("40.00"), QStringLiteral("0.00")}));
        // Forgiven money clears a debt just as repaid money does: 30 + 10 = 40 brings it to 0.
        QVERIFY(repay(30, 10));
        QVERIFY(Select_SQL(debtsQuery(QString()), ds));
        QVERIFY(ds.locate(QStringLiteral("M_Hykh"), QStringLiteral("A01")));
        QCOMPARE(ds.asCurrency(QStringLiteral("qkje")), 0.0);
        // "只显示欠款会员" then drops it without a new query.
        ds.setFilter(QStringLiteral("qkje<>0"));
        // The filter text has an effect only once filtering is switched on. It works on the rows
        // already loaded, so locate no longer sees A01.
        ds.setFiltered(true);
        QVERIFY(!ds.locate(QStringLiteral("M_Hykh"), QStringLiteral("A01")));
        ds.setFiltered(false);
        // The ranking still counts two payments.
        QCOMPARE(column(rankingQuery(from, to, QStringLiteral("A01"))), count);
    }

    void passwordTable_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("expected");
        // Hashed while the table is built, so the rows test against a value the program itself
        // would store.
        const QString hash = security::hashPassword(QStringLiteral("8888"));
        QTest::newRow("no password, old box empty") << "" << "" << "";
        QTest::newRow("no password, old box typed") << "" << "1234" << "原密码不正确，请重新输入！";
        // A stored value that is not a hash is compared as clear text, after the blanks around the
        // typed one are cut off.
        QTest::newRow("older clear value") << "1234" << " 1234 " << "";
        QTest::newRow("older clear value, wrong") << "1234" << "12345" << "原密码不正确，请重新输入！";
        QTest::newRow("hash, right") << hash << "8888" << "";
        QTest::newRow("hash, wrong") << hash << "8889" << "原密码不正确，请重新输入！";
        // An empty old box is accepted only when no password is stored; otherwise anyone could
        // replace a password without knowing it.
        QTest::newRow("hash, old box empty") << hash << "" << "原密码不正确，请重新输入！";
    }
    void passwordTable()
    {
        QFETCH(QString, stored);
        QFETCH(QString, old);
        QFETCH(QString, expected);
        // The new password and its repetition are equal in every row, so a refusal can only come
        // from the old one.
        QCOMPARE(checkPasswordChange(stored, old, QStringLiteral("a"), QStringLiteral("a")).message, expected);
    }

    void passwordIsStoredHashed()
    {
        // The old password is fine here, both being empty, so the differing new entries are what
        // is refused, and the focus goes to the new box.
        QCOMPARE(checkPasswordChange(QString(), QString(), QStringLiteral("1"), QStringLiteral("2")).focus, Focus::New);
        // An older clear value passes and is replaced by a hash.
        const QString stored = queryRow(QStringLiteral("select M_Mm from Member where M_Hykh='P01'"));
        QVERIFY(checkPasswordChange(stored, QStringLiteral("1234"), QStringLiteral("abc"), QStringLiteral("abc")).ok());
        // The blanks are cut off before hashing; otherwise " abc " would be stored and the
        // member's "abc" would never match.
        QVERIFY(Exec_SQL(passwordStatement(QStringLiteral("P01"), storedPasswordFor(QStringLiteral(" abc "))), Saving::background()));
        const QString now = queryRow(QStringLiteral("select M_Mm from Member where M_Hykh='P01'"));
        QVERIFY(security::isHashedPassword(now));
        QVERIFY(security::verifyPassword(QStringLiteral("abc"), now));
        // With a hash in the row the former clear value no longer opens it.
        QVERIFY(!checkPasswordChange(now, QStringLiteral("1234"), QString(), QString()).ok());
        // An empty new password removes it.
        QVERIFY(Exec_SQL(passwordStatement(QStringLiteral("P01"), storedPasswordFor(QStringLiteral("  "))), Saving::background()));
        // Blanks alone count as empty and are stored as an empty string. A hash of nothing would
        // look like a password that is set.
        QCOMPARE(queryRow(QStringLiteral("select M_Mm from Member where M_Hykh='P01'")), QString());
    }

    void pointsAdjustment()
    {
        // Blanks are ignored and an empty box counts as 0. A fraction and a negative number both
        // become -1, which checkPoints refuses below.
        QCOMPARE(pointsOf(QStringLiteral(" 12 ")), 12);
        QCOMPARE(pointsOf(QString()), 0);
        QCOMPARE(pointsOf(QStringLiteral("1.5")), -1);
        QCOMPARE(pointsOf(QStringLiteral("-3")), -1);
        QCOMPARE(remainingPoints(10, 4, false), qint64(6));
        QCOMPARE(remainingPoints(10, 4, true), qint64(14));
        // The sum passes the 32-bit limit of 2147483647, so it is computed in 64 bits; in 32 bits
        // it would overflow before the limit could be checked.
        QCOMPARE(remainingPoints(2147483647, 999999999, true), qint64(3147483646));
        QVERIFY(checkPoints(10, 10, false).ok());
        QCOMPARE(checkPoints(10, 11, false).message, QStringLiteral("会员积分小于要减少的积分，请重新输入！"));
        // The points held limit only a deduction, so adding 11 to 10 is fine.
        QVERIFY(checkPoints(10, 11, true).ok());
        QVERIFY(!checkPoints(10, -1, true).ok());
        // 2000000000 + 147483648 = 2147483648 is one more than the limit; the next call adds one
        // less and lands exactly on it.
        QCOMPARE(checkPoints(2000000000, 147483648, true).message, QStringLiteral("增加后的会员积分超过2147483647，不能保存！"));
        QVERIFY(checkPoints(2000000000, 147483647, true).ok());

        // Deducting exactly the points leaves 0; adding 0 still journals.
        QString refusal;
        // Starts at -1 so that the 0 checked below must have been written by the call.
        int balance = -1;
        QCOMPARE(adjustPoints(QStringLiteral("A01"), 10, false, QStringLiteral("兑换"), Chain_ID, &refusal, &balance), CallOutcome::Done);
        QCOMPARE(balance, 0);
        // Adds nothing but still writes a row, and the quote in the remark has to survive the way
        // into the statement.
        QCOMPARE(adjustPoints(QStringLiteral("A01"), 0, true, QStringLiteral("O'Neil"), Chain_ID, &refusal), CallOutcome::Done);
        QCOMPARE(queryRow(QStringLiteral("select M_Jf from Member where M_Hykh='A01'")), QStringLiteral("0"));
        // column keeps only the Add values. The deduction has 0 there because its 10 is in Mod,
        // and the second row added 0.
        QCOMPARE(column(QStringLiteral("select Member_jfjl_Add, Member_jfjl_Mod from Member_jfjl where Member_jfjl_Hykh='A01' order by ID")),
                 QStringLiteral("0,0"));
        // queryRow shows the deduction, the older row. The time is kept to the minute and the
        // operator is the one signed in.
        QCOMPARE(queryRow(QStringLiteral("select Member_jfjl_Mod, Member_jfjl_Bz, Member_jfjl_Rq, U_Name from Member_jfjl "
                                         "where Member_jfjl_Hykh='A01' order by ID")),
                 QStringLiteral("10|兑换|2026-12-14 10:00|admin"));
        // The row holds 0 whatever the caller was shown: refused, nothing written.
        QCOMPARE(adjustPoints(QStringLiteral("A01"), 1, false, QString(), Chain_ID, &refusal), CallOutcome::Refused);
        QCOMPARE(refusal, QStringLiteral("会员积分小于要减少的积分，请重新输入！"));
        // The count is still the two rows from above, so the refused deduction left no trace in
        // the journal.
        QCOMPARE(column(QStringLiteral("select count(*) from Member_jfjl where Member_jfjl_Hykh='A01'")), QStringLiteral("2"));

        // A journal row that fails leaves the points as they were.
        std::unique_ptr<Database> direct = openServerDatabase(server);
        // The trigger makes each insert into the points journal fail, which puts the error between
        // the two writes of an adjustment. It is set on the database directly, beside the client.
        QVERIFY(direct->exec(QStringLiteral("CREATE TRIGGER money_test_block BEFORE INSERT ON Member_jfjl "
                                            "BEGIN SELECT RAISE(ABORT, 'blocked'); END")));
        // Failed and Refused are different outcomes: here the server ran into an error, while a
        // refusal is a rule saying no.
        QCOMPARE(adjustPoints(QStringLiteral("P01"), 3, true, QString(), Chain_ID, &refusal), CallOutcome::Failed);
        QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER money_test_block")));
        // Still 5 and not 8, so the change of points is undone together with the journal row that
        // could not be written.
        QCOMPARE(queryRow(QStringLiteral("select M_Jf from Member where M_Hykh='P01'")), QStringLiteral("5"));
        // The remark lists are stored trimmed, a line break as the desk's.
        QVERIFY(Exec_SQL(remarkStatement(true, QStringLiteral(" 活动\n兑换 \n")), Saving::background()));
        // The flag picks the list: true writes the remarks for adding, false those for deducting,
        // and each leaves the other untouched.
        QVERIFY(Exec_SQL(remarkStatement(false, QStringLiteral("扣除\n过期")), Saving::background()));
        QCOMPARE(queryRow(QStringLiteral("select jfbz_add, jfbz_dec from Xtcs")), QStringLiteral("活动\r\n兑换|扣除\r\n过期"));
    }

    void cardChangeRenamesFilesForTheFingerLookUp()
    {
        SimulatedFingerprintEngine engine;
        // Each name gives a template of its own, so a match below can only come from this finger
        // and not from the stale one.
        const QByteArray finger = SimulatedFingerprintEngine::templateFor(QStringLiteral("k01-left"));
        // The template's file name is the card number and a suffix, so the look-up can only name
        // the right card if the file is renamed with the card.
        QVERIFY(engine.SaveTemplate(apppaths::fileIn(QStringLiteral("FingerPrint"), QStringLiteral("K01_1"), QStringLiteral(".tpl")), finger));
        // A stale template under the new number is replaced.
        QVERIFY(engine.SaveTemplate(apppaths::fileIn(QStringLiteral("FingerPrint"), QStringLiteral("K02_1"), QStringLiteral(".tpl")),
                                    SimulatedFingerprintEngine::templateFor(QStringLiteral("someone"))));
        QFile photo(apppaths::fileIn(QStringLiteral("Picture"), QStringLiteral("K01"), QStringLiteral(".jpg")));
        QVERIFY(photo.open(QIODevice::WriteOnly));
        photo.write("jpg");
        photo.close();

        DataSet cds;
        fillCardChangePacket(cds, QStringLiteral("K01"), QStringLiteral(" K02 "), QStringLiteral("丢失"), U_Name, Chain_ID);
        // The packet already holds the trimmed number. The files must be renamed to the same text,
        // or they would no longer belong to the card.
        QCOMPARE(cds.asString(QStringLiteral("Xkh")), QStringLiteral("K02"));
        const Packet p = cds.toPacket();
        const Saving saving = Saving::background();
        // The server changes the card first and the files follow. In the other order a refused
        // change would leave files under a number the member does not have.
        QVERIFY(CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyhk(r, p); }));
        QCOMPARE(renameCardFiles(QStringLiteral("K01"), QStringLiteral("K02")), QStringList());
        // Finds the card by matching the finger against the templates in the folder. K02 proves
        // that the file moved and that the stranger's template no longer stands in its place.
        QCOMPARE(frontdesk::FindFingerprintCard(engine, apppaths::file(QStringLiteral("FingerPrint")), finger), QStringLiteral("K02"));
        QVERIFY(QFile::exists(apppaths::file(QStringLiteral("Picture/K02.jpg"))));
        QVERIFY(!QFile::exists(apppaths::file(QStringLiteral("Picture/K01.jpg"))));
        // A template left under the old number would let the same finger match a card that no
        // longer exists.
        QVERIFY(!QFile::exists(apppaths::file(QStringLiteral("FingerPrint/K01_1.tpl"))));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Member where M_Hykh='K02'")), QStringLiteral("1"));
        // A refused new number is named in the server's words; nothing to rename.
        QVERIFY(renameCardFiles(QStringLiteral("K01"), QStringLiteral("K03")).isEmpty());
    }
};

QTEST_MAIN(TstMoneyLogic)
#include "tst_money_logic.moc"
