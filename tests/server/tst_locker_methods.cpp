// Lockers against a real Pranaserver: ranges of new lockers, the numbering
// rules the schema enforces, and one rental's whole life (rent, renew,
// change, return) read back from Ygxx, Member, Yhjfjl and Hyjfjl after
// each step; refusals that write nothing; two desks on one locker;
// temporary rentals with the door's packets and the check-out release;
// stored-value money; one booking per scanned order number.

#include "contract/ServerProxy.h"
#include "contract/packets/CheckinPacket.h"
#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <thread>

namespace {

// Branch 02 exists to prove that locker numbers are kept per branch. All six members start with an
// empty M_Ygbh, meaning no locker, and M4 alone has stored value to spend.
const char kFixture[] =
    "insert into Chain (Chain_ID, Chain_Name) values ('02', '二店');"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('01', '年卡', 0, 365, 1200, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Ygbh) values "
    "('M1', '甲', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, ''),"
    "('M2', '乙', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, ''),"
    "('M3', '丙', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, ''),"
    "('M4', '丁', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 300, ''),"
    "('M5', '戊', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, ''),"
    "('M6', '己', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, '')";

// The server is started with this date as well, so rentals beginning on kToday begin on the
// server's own day.
const QString kToday = QStringLiteral("2026-12-14");

// The values are matched to lockerRangeFields() by position, so their order here must follow that
// list. The inner braces are one record.
Packet rangePacket(int first, int last, int naming, const QString &prefix, double deposit, const QString &chain = "01")
{
    return packetOf(packets::lockerRangeFields(), {{first, last, naming, prefix, deposit, 0, QStringLiteral("备注"), chain}});
}

// CDS_Ygcz as the dialogs fill it.
struct Ygcz {
    // Takes what differs from step to step; method, late fee, order number and branch keep the
    // defaults below and are assigned afterwards where a test needs them. A return passes empty
    // dates. The constructor is not explicit, so a braced list can be handed straight to rent() or
    // giveBack().
    Ygcz(const QString &locker, const QString &card, const QString &start, const QString &end, double rent, double deposit,
         const QString &remark = QString(), int kind = packets::LongTermRental)
        : locker(locker), card(card), start(start), end(end), rent(rent), deposit(deposit), remark(remark), kind(kind)
    {
    }
    QString locker, card, start, end;
    double rent = 0, deposit = 0;
    QString remark;
    int kind = 0;
    QString method = QStringLiteral("现金");
    double lateFee = 0;
    QString orderNo;
    QString chain = QStringLiteral("01");
    // Builds the one record by position, so a field added to lockerRentalFields() has to be added
    // here at the same place. The operator is fixed as admin.
    Packet packet() const
    {
        return packetOf(packets::lockerRentalFields(), {{locker, card, start, end, rent, deposit, remark, kind,
                                                         QStringLiteral("admin"), chain, method, lateFee, orderNo}});
    }
};

} // namespace

// The slots share one database and run in declaration order, and later ones rely on earlier ones.
// rangesCreateNumberedLockers makes the lockers: numbers 1 to 50 with deposit 20, and A1 to A3
// with deposit 100. Rental tests mostly return what they rent, because a member may hold just one
// locker at a time. The last test empties both tables.
class TstLockerMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{kToday + QStringLiteral(" 10:00:00")}};
    // Declared after server so that it is destroyed before it; db in turn works through this
    // client.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // Update methods with the same signature are passed in as member pointers. The status comes
    // back as the result, and the text is copied out only if the caller asks for it.
    int call(int (TServerMethods1Client::*m)(QString &, const Packet &), const Packet &p, QString *message = nullptr)
    {
        QString msg;
        const int status = (proxy.get()->*m)(msg, p);
        if (message)
            *message = msg;
        return status;
    }
    // Renting and renewing use the same server method. It is a renewal when the member already has
    // that locker and the start equals the stored end.
    int rent(const Ygcz &r, QString *message = nullptr) { return call(&TServerMethods1Client::Update_Ygcz, r.packet(), message); }
    // Amounts are given as positive numbers to pay back; the journal then shows them as negative.
    int giveBack(const Ygcz &r, QString *message = nullptr) { return call(&TServerMethods1Client::Update_Hytg, r.packet(), message); }
    // shownEnd is the end date the desk has on its screen. It must match the stored end, so a
    // change based on outdated data is refused.
    int changeLocker(const QString &from, const QString &card, const QString &to, const QString &shownEnd, QString *message = nullptr)
    {
        return call(&TServerMethods1Client::Update_Hyhg,
                    packetOf(packets::lockerChangeFields(), {{from, card, to, QStringLiteral("admin"), shownEnd}}), message);
    }

    // The expected strings show the format: cells are separated by commas and records by '|'.
    QString rows(const QString &sql)
    {
        return db.rows(sql);
    }
    // State, tenant and end of one locker: a free one reads "0,,", a rented one "1,M1,2027-01-14".
    // The branch is part of the condition because A1 exists at both branches.
    QString locker(const QString &id, const QString &chain = QStringLiteral("01"))
    {
        return rows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq from Ygxx where Ygxx_ID = '%1' and Chain_ID = '%2'").arg(id, chain));
    }
    // The member row's own copy of the locker number. It must move together with the Ygxx row, so
    // the tests check both sides.
    QString memberLocker(const QString &card)
    {
        return db.value(QStringLiteral("select M_Ygbh from Member where M_Hykh = '%1'").arg(card)).toString();
    }
    // The newest journal row by ID: locker, start, end, rent, deposit, late fee and kind, where 0
    // is a long-term and 1 a temporary rental.
    QString lastRental(const QString &card)
    {
        return rows(QStringLiteral("select top 1 Yhjfjl_Ygbh, Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zj, Yhjfjl_yj, Yhjfjl_Znj, Yhjfjl_zt "
                                   "from Yhjfjl where Yhjfjl_Hykh = '%1' order by ID desc").arg(card));
    }
    // The newest payment as kind, amount and method. A rental or renewal is booked as kind 2 with
    // a positive amount, a return as kind 8 with a negative one.
    QString lastPayment(const QString &card)
    {
        return rows(QStringLiteral("select top 1 Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Fkfs from Hyjfjl where Hyjfjl_M_Hykh = '%1' "
                                   "order by ID desc").arg(card));
    }
    // Everything a locker step may write.
    QString footprint()
    {
        // Journal rows are counted, while members and lockers are listed with their values. The
        // order by clauses make two snapshots comparable as plain strings.
        return rows(QStringLiteral("select (select count(*) from Yhjfjl), (select count(*) from Hyjfjl)")) + QLatin1Char('#')
            + rows(QStringLiteral("select M_Hykh, M_Ygbh, M_Money from Member order by M_Hykh")) + QLatin1Char('#')
            + rows(QStringLiteral("select Chain_ID, Ygxx_ID, Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq from Ygxx order by Chain_ID, Ygxx_ID"));
    }

private Q_SLOTS:
    // The fixture goes in through db, which needs proxy, which needs the running server, so the
    // order is fixed. The lockers themselves are created by the first test.
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    void rangesCreateNumberedLockers()
    {
        QString msg;
        // With NameNumberOnly and no prefix, both the number and the name are the bare figure. All
        // fifty must be free and carry the deposit of 20 that later rentals have to match.
        QCOMPARE(call(&TServerMethods1Client::Update_Ygxx, rangePacket(1, 50, packets::NameNumberOnly, QString(), 20), &msg), 0);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Ygxx where Chain_ID = '01' and Ygxx_Yj = 20 and Ygxx_zt = 0")).toInt(), 50);
        QCOMPARE(rows(QStringLiteral("select Ygxx_ID, Ygxx_Mc, Ygxx_bz from Ygxx where Ygxx_ID in ('1', '50')  order by Ygxx_Mc")),
                 QStringLiteral("1,1,备注|50,50,备注"));

        // NameNumberAndWord adds the word for locker to the name but not to the number: number A1,
        // name A1衣柜.
        QCOMPARE(call(&TServerMethods1Client::Update_Ygxx, rangePacket(1, 3, packets::NameNumberAndWord, QStringLiteral("A"), 100), &msg), 0);
        QCOMPARE(rows(QStringLiteral("select Ygxx_ID, Ygxx_Mc from Ygxx where Ygxx_ID like 'A%' order by Ygxx_ID")),
                 QStringLiteral("A1,A1衣柜|A2,A2衣柜|A3,A3衣柜"));
        // The same numbers at another branch are other lockers.
        QCOMPARE(call(&TServerMethods1Client::Update_Ygxx, rangePacket(1, 2, packets::NameNumberAndWord, QStringLiteral("A"), 100, "02"), &msg), 0);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Ygxx where Chain_ID = '02'")).toInt(), 2);
    }

    void rangeRefusals_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("message");
        // A2 and A3 exist already; the message names the first clash, A2.
        QTest::newRow("overlapping existing numbers") << 2 << 6 << "A" << "衣柜编号[A2]已经存在";
        QTest::newRow("first above last") << 10 << 5 << "B" << "起始编号不能大于结束编号，请重新输入！";
        // The prefix has 19 characters, so number 9 makes exactly 20 and would fit, while 10 makes
        // 21. The range is refused for its second locker.
        QTest::newRow("number over 20 characters") << 9 << 10 << "ABCDEFGHIJKLMNOPQRS" << "衣柜编号[ABCDEFGHIJKLMNOPQRS10]超过20个字符";
    }
    void rangeRefusals()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, prefix);
        QFETCH(QString, message);
        const QString before = footprint();
        QString msg;
        QVERIFY(call(&TServerMethods1Client::Update_Ygxx, rangePacket(first, last, 0, prefix, 5), &msg) != 0);
        QVERIFY2(msg.contains(message), qPrintable(msg));
        QCOMPARE(footprint(), before); // refused whole: A... the earlier numbers were not created either
    }

    // Plain SQL is sent through Exe_SQL here, past the Update_ methods, so the refusals come from
    // the rules kept in the database.
    void schemaKeepsNumbersAndRentedLockers()
    {
        QString msg;
        // Renumbering onto a number in use at the branch is refused with the operator's text.
        QVERIFY(proxy->Exe_SQL(msg, QStringLiteral("update Ygxx set Ygxx_ID = 'A2' where Ygxx_ID = 'A3' and Chain_ID = '01'")) != 0);
        QVERIFY2(msg.contains(QStringLiteral("衣柜编号已经存在，请重新输入！")), qPrintable(msg));
        // A lower-case a1 collides with A1: numbers are compared without regard to case.
        QVERIFY(proxy->Exe_SQL(msg, QStringLiteral("insert into Ygxx (Ygxx_ID, Chain_ID) values ('a1', '01')")) != 0);
        QVERIFY2(msg.contains(QStringLiteral("衣柜编号已经存在")), qPrintable(msg));
        // Keeping its own number is no collision.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Ygxx set Ygxx_ID = 'A3', Ygxx_Mc = 'A3衣柜' where Ygxx_ID = 'A3'")), 0);

        // Puts a tenant who exists in Member on locker 50, which is what blocks the delete. Once
        // tenant and state are cleared, the same delete goes through, and locker 50 is gone for
        // the tests that follow.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Ygxx set Ygxx_Hykh = 'M5', Ygxx_zt = 1 where Ygxx_ID = '50'")), 0);
        QVERIFY(proxy->Exe_SQL(msg, QStringLiteral("delete from Ygxx where Ygxx_ID = '50'")) != 0);
        QVERIFY2(msg.contains(QStringLiteral("该衣柜正在租用，不能删除！")), qPrintable(msg));
        QCOMPARE(db.value(QStringLiteral("select count(*) from Ygxx where Ygxx_ID = '50'")).toInt(), 1);
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Ygxx set Ygxx_Hykh = '', Ygxx_zt = 0 where Ygxx_ID = '50';"
                                                    "delete from Ygxx where Ygxx_ID = '50'")), 0);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Ygxx where Ygxx_ID = '50'")).toInt(), 0);
    }

    void oneRentalRentRenewChangeReturn()
    {
        QString msg;
        // The deposit of 100 has to equal the one A1 was created with. Together with the rent of
        // 150 it gives the payment of 250 checked below.
        Ygcz r{QStringLiteral("A1"), QStringLiteral("M1"), kToday, QStringLiteral("2027-01-14"), 150, 100, QStringLiteral("长租")};
        QVERIFY2(rent(r, &msg) == 0, qPrintable(msg));
        QCOMPARE(locker("A1"), QStringLiteral("1,M1,2027-01-14"));
        QCOMPARE(memberLocker("M1"), QStringLiteral("A1"));
        QCOMPARE(lastRental("M1"), QStringLiteral("A1,2026-12-14,2027-01-14,150,100,0,0"));
        QCOMPARE(lastPayment("M1"), QStringLiteral("2,250,现金"));

        // The renewal starts from the stored end; a stale start is refused with nothing written.
        Ygcz renew{QStringLiteral("A1"), QStringLiteral("M1"), QStringLiteral("2027-01-14"), QStringLiteral("2027-04-14"), 300, 0};
        // The late fee is added to a renewal's payment: 300 + 10 = 310. No second deposit is
        // taken.
        renew.lateFee = 10;
        QVERIFY2(rent(renew, &msg) == 0, qPrintable(msg));
        QCOMPARE(locker("A1"), QStringLiteral("1,M1,2027-04-14"));
        QCOMPARE(lastRental("M1"), QStringLiteral("A1,2027-01-14,2027-04-14,300,0,10,0"));
        QCOMPARE(lastPayment("M1"), QStringLiteral("2,310,现金"));
        QString before = footprint();
        // The very same packet again: its start of 2027-01-14 was right a moment ago, but the
        // stored end has moved to 2027-04-14, and the message tells the desk that date.
        QVERIFY(rent(renew, &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("2027-04-14")), qPrintable(msg));
        Ygcz early = renew;
        // Here the start is the correct stored end, so what is left to refuse is an end one day
        // before it.
        early.start = QStringLiteral("2027-04-14");
        early.end = QStringLiteral("2027-04-13");
        QVERIFY(rent(early, &msg) != 0);
        QCOMPARE(footprint(), before);

        // The change moves state, tenant and end; the new locker's journal
        // row carries the rental's dates and kind, with no money.
        QVERIFY(changeLocker(QStringLiteral("A1"), QStringLiteral("M1"), QStringLiteral("A2"), QStringLiteral("2027-01-14"), &msg) != 0);
        // The attempt above passed the end from before the renewal and was refused; with the
        // current end the move is accepted.
        QVERIFY2(changeLocker(QStringLiteral("A1"), QStringLiteral("M1"), QStringLiteral("A2"), QStringLiteral("2027-04-14"), &msg) == 0,
                 qPrintable(msg));
        QCOMPARE(locker("A1"), QStringLiteral("0,,"));
        QCOMPARE(locker("A2"), QStringLiteral("1,M1,2027-04-14"));
        QCOMPARE(memberLocker("M1"), QStringLiteral("A2"));
        QCOMPARE(lastRental("M1"), QStringLiteral("A2,2027-01-14,2027-04-14,0,0,0,0"));
        // Still the renewal's payment: changing lockers adds a rental row but no payment row.
        QCOMPARE(lastPayment("M1"), QStringLiteral("2,310,现金"));

        // The return: 50 rent and 100 deposit back, 30 late fee kept: 120 out.
        Ygcz back{QStringLiteral("A2"), QStringLiteral("M1"), QString(), QString(), 50, 100, QStringLiteral("退柜")};
        // The late fee lowers what is paid out: 50 + 100 - 30 = 120, booked as -120. In the rental
        // row, rent and deposit turn negative while the fee stays positive.
        back.lateFee = 30;
        QVERIFY2(giveBack(back, &msg) == 0, qPrintable(msg));
        QCOMPARE(locker("A2"), QStringLiteral("0,,"));
        QCOMPARE(memberLocker("M1"), QString());
        QCOMPARE(lastRental("M1"), QStringLiteral("A2,,,-50,-100,30,0"));
        QCOMPARE(lastPayment("M1"), QStringLiteral("8,-120,现金"));

        // Sending the return twice must not pay twice; the locker no longer has this tenant, so
        // the repeat is refused.
        before = footprint();
        QVERIFY(giveBack(back, &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("没有租给会员")), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // The return pays back the deposit the rental took, whatever the
    // locker's deposit was set to meanwhile; the new deposit applies from
    // the next rental. The rent stays with the studio.
    void returnPaysBackTheDepositTaken()
    {
        QString msg;
        QVERIFY2(call(&TServerMethods1Client::Update_Ygxx, rangePacket(7, 7, packets::NameNumberOnly, QStringLiteral("D"), 20), &msg) == 0,
                 qPrintable(msg));
        Ygcz r{QStringLiteral("D7"), QStringLiteral("M6"), kToday, QStringLiteral("2027-01-14"), 30, 20};
        QVERIFY2(rent(r, &msg) == 0, qPrintable(msg));
        // Edits D7 without renaming it. State and tenant are passed along because the edit happens
        // while M6 is renting, and the rental has to survive it.
        const auto setDeposit = [&](double deposit, int state, const QString &tenant) {
            return call(&TServerMethods1Client::Update_Ygxx,
                        packetOf(packets::lockerEditFields(), {{QStringLiteral("D7"), QStringLiteral("D7"), QStringLiteral("D7"), deposit,
                                                                state, QString(), QStringLiteral("01"), state, tenant}}),
                        &msg);
        };
        QVERIFY2(setDeposit(50, packets::LockerRented, QStringLiteral("M6")) == 0, qPrintable(msg));
        QCOMPARE(db.value(QStringLiteral("select Ygxx_Yj from Ygxx where Ygxx_ID = 'D7'")).toDouble(), 50.0);

        const QString before = footprint();
        // Asks for the locker's new deposit of 50, although 20 was taken. The refusal names 20.00,
        // the amount that may be paid back.
        Ygcz back{QStringLiteral("D7"), QStringLiteral("M6"), QString(), QString(), 0, 50};
        QVERIFY(giveBack(back, &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("20.00")), qPrintable(msg));
        QCOMPARE(footprint(), before);
        back.deposit = 20;
        QVERIFY2(giveBack(back, &msg) == 0, qPrintable(msg));
        QCOMPARE(lastPayment("M6"), QStringLiteral("8,-20,现金"));
        // 30 rent + 20 deposit - 20 returned leaves 30 with the studio.
        QCOMPARE(rows(QStringLiteral("select sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_M_Hykh = 'M6'")), QStringLiteral("30"));

        // The next rental takes the new deposit, and its return gives it back.
        Ygcz again{QStringLiteral("D7"), QStringLiteral("M6"), kToday, QStringLiteral("2027-01-14"), 30, 20};
        // The old deposit of 20 is no longer accepted, since the locker now asks for 50.
        QVERIFY(rent(again, &msg) != 0);
        again.deposit = 50;
        QVERIFY2(rent(again, &msg) == 0, qPrintable(msg));
        back.deposit = 50;
        QVERIFY2(giveBack(back, &msg) == 0, qPrintable(msg));
        // The second round adds 30 + 50 - 50 = 30 to the 30 from the first, so the deposits cancel
        // out and the two rents remain.
        QCOMPARE(rows(QStringLiteral("select sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_M_Hykh = 'M6'")), QStringLiteral("60"));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("lockerId");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("end");
        QTest::addColumn<double>("rentAmount");
        QTest::addColumn<double>("deposit");
        QTest::addColumn<QString>("message");
        QTest::newRow("member holds a locker") << "A3" << "M5" << "2027-01-14" << 10.0 << 100.0 << "该会员已经有衣柜[50]在租用";
        // A3 was created with a deposit of 100, so the other rows send 100 and this one 50.
        QTest::newRow("deposit not the locker's") << "A3" << "M2" << "2027-01-14" << 10.0 << 50.0 << "押金";
        QTest::newRow("end before start") << "A3" << "M2" << "2026-12-13" << 10.0 << 100.0 << "租用起始时间不能大于结束时间";
        QTest::newRow("unknown member") << "A3" << "NOBODY" << "2027-01-14" << 10.0 << 100.0 << "会员卡号[NOBODY]不存在";
        QTest::newRow("negative rent") << "A3" << "M2" << "2027-01-14" << -10.0 << 100.0 << "不能为负数";
        // Rent and deposit each stay below 99999999.99; it is their sum, 100000099, that goes
        // over.
        QTest::newRow("rent and deposit beyond the largest amount")
            << "A3"
            << "M2"
            << "2027-01-14" << 99999999.0 << 100.0 << "租金加押金的合计100000099.00元超过了允许的最大金额99999999.99元！";
        QTest::newRow("unknown locker") << "Z9" << "M2" << "2027-01-14" << 10.0 << 100.0 << "衣柜[Z9]不存在";
        // A3 exists at branch 01, while branch 02 was given just A1 and A2. The values are
        // otherwise valid; the test function switches the branch for this row.
        QTest::newRow("locker of another branch only") << "A3" << "M2" << "2027-01-14" << 10.0 << 100.0 << "衣柜[A3]不存在";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, lockerId);
        QFETCH(QString, card);
        QFETCH(QString, end);
        QFETCH(double, rentAmount);
        QFETCH(double, deposit);
        QFETCH(QString, message);
        // The setup update runs before footprint() is taken, so it does not count as a change.
        // Locker 50 was deleted earlier, which means M_Ygbh alone is enough to count as holding a
        // locker.
        QString msg;
        // M5 holds a locker by its member row (the settings' data).
        QVERIFY(db.exec(QStringLiteral("update Member set M_Ygbh = '50' where M_Hykh = 'M5'")));
        Ygcz r{lockerId, card, kToday, end, rentAmount, deposit};
        // The row is recognised by its tag, so renaming it in the data function means changing the
        // text here too; otherwise the rental would go to branch 01.
        if (QByteArray(QTest::currentDataTag()) == "locker of another branch only")
            r.chain = QStringLiteral("02");
        const QString before = footprint();
        QVERIFY(rent(r, &msg) != 0);
        QVERIFY2(msg.contains(message), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    void twoDesksOneFreeLocker()
    {
        // Two desks, two members, one free locker, at the same moment.
        int status[2] = {-1, -1};
        QString message[2];
        // Each thread opens its own connection and writes to its own array element, so the two
        // share no client and need no lock. The results are read after both joins.
        auto desk = [&](int i, const QString &card) {
            auto own = connectProxy(server);
            Ygcz r{QStringLiteral("A3"), card, kToday, QStringLiteral("2027-01-14"), 10, 100};
            status[i] = own->Update_Ygcz(message[i], r.packet());
        };
        std::thread a(desk, 0, QStringLiteral("M2")), b(desk, 1, QStringLiteral("M3"));
        a.join();
        b.join();
        // Exactly one desk may win, whichever it is. The checks that follow pick the loser's
        // message and the winner's card from the statuses.
        QCOMPARE(int(status[0] == 0) + int(status[1] == 0), 1);
        QVERIFY2((status[0] == 0 ? message[1] : message[0]).contains(QStringLiteral("非可用状态")),
                 qPrintable(message[0] + message[1]));
        // One rental row and one member row prove that the losing call left no half-written
        // booking behind.
        QCOMPARE(db.value(QStringLiteral("select count(*) from Yhjfjl where Yhjfjl_Ygbh = 'A3'")).toInt(), 1);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Member where M_Ygbh = 'A3'")).toInt(), 1);
        const QString winner = status[0] == 0 ? QStringLiteral("M2") : QStringLiteral("M3");
        // Cleans up for the tests below, which rent to M2 and M3 again: a member who still held A3
        // would be refused another locker.
        QVERIFY(giveBack({QStringLiteral("A3"), winner, QString(), QString(), 0, 100}) == 0);
    }

    void temporaryRentalWithTheDoorsPackets()
    {
        QString msg;
        // The door: today to today, no rent, the deposit in cash.
        Ygcz door{QStringLiteral("1"), QStringLiteral("M3"), kToday, kToday, 0, 20, QString(), packets::TemporaryRental};
        QVERIFY2(rent(door, &msg) == 0, qPrintable(msg));
        // For a temporary rental the locker's end holds a fixed text instead of a date, while the
        // journal row keeps the real dates and kind 1.
        QCOMPARE(locker("1"), QStringLiteral("1,M3,临时租用"));
        QCOMPARE(lastRental("M3"), QStringLiteral("1,2026-12-14,2026-12-14,0,20,0,1"));
        QCOMPARE(lastPayment("M3"), QStringLiteral("2,20,现金"));
        // A temporary rental is not renewed, nor taken twice.
        QVERIFY(rent({QStringLiteral("1"), QStringLiteral("M3"), packets::temporaryLockerEnd(), QStringLiteral("2027-01-14"), 10, 0}, &msg) != 0);
        // The same packet once more; M3 already holds this locker, so a repeated save must not
        // take the deposit twice.
        QVERIFY(rent(door, &msg) != 0);

        Ygcz back{QStringLiteral("1"), QStringLiteral("M3"), QString(), QString(), 0, 20, packets::temporaryLockerReturnRemark(),
                  packets::TemporaryRental};
        QVERIFY2(giveBack(back, &msg) == 0, qPrintable(msg));
        QCOMPARE(locker("1"), QStringLiteral("0,,"));
        QCOMPARE(memberLocker("M3"), QString());
        // No rent was taken, so just the deposit turns negative, and the row keeps kind 1 like the
        // rental it closes.
        QCOMPARE(lastRental("M3"), QStringLiteral("1,,,0,-20,0,1"));
        QCOMPARE(lastPayment("M3"), QStringLiteral("8,-20,现金"));
    }

    void checkOutReleasesATemporaryLockerAsAReturn()
    {
        QString msg;
        QVERIFY(rent({QStringLiteral("2"), QStringLiteral("M3"), kToday, kToday, 0, 20, QString(), packets::TemporaryRental}, &msg) == 0);
        // The change keeps it temporary: the check-out still finds it.
        QVERIFY2(changeLocker(QStringLiteral("2"), QStringLiteral("M3"), QStringLiteral("3"), packets::temporaryLockerEnd(), &msg) == 0,
                 qPrintable(msg));
        // The text that marks a temporary rental has moved to locker 3 in place of an end date.
        QCOMPARE(locker("3"), QStringLiteral("1,M3,临时租用"));
        // One packet serves both swipes: with exits recorded, the first counts as coming in and
        // the second as going out.
        const Packet swipe = packetOf(packets::checkinFields(), {{QStringLiteral("M3"), QString(), QStringLiteral("admin"),
                                                                  QStringLiteral("总店"), QStringLiteral("01"), true, QString()}});
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 1"))); // exits are recorded
        QVERIFY2(proxy->Update_HySk(msg, swipe) == 0, qPrintable(msg)); // in
        QVERIFY2(proxy->Update_HySk(msg, swipe) == 0, qPrintable(msg)); // out
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0")));
        // msg still holds the reply to the second swipe, since resetting the setting through db
        // does not touch it.
        QCOMPARE(msg, packets::checkinExitText());
        QCOMPARE(locker("3"), QStringLiteral("0,,"));
        QCOMPARE(memberLocker("M3"), QString());
        // The release writes the same rows as a return at the desk: 20 deposit paid back in cash
        // and a journal row of kind 1, now for locker 3.
        QCOMPARE(lastRental("M3"), QStringLiteral("3,,,0,-20,0,1"));
        QCOMPARE(lastPayment("M3"), QStringLiteral("8,-20,现金"));
    }

    void storedValueTakesAndPaysBack()
    {
        QString msg;
        // The balance is read rather than assumed, so the amounts below follow from whatever M4
        // has at this point.
        const double start = db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'M4'")).toDouble();
        // The rent alone would use up the whole balance, so the deposit of 20 is what makes it
        // insufficient. This shows that both are charged to the card.
        Ygcz tooMuch{QStringLiteral("5"), QStringLiteral("M4"), kToday, QStringLiteral("2027-01-14"), start, 20};
        tooMuch.method = QStringLiteral("储值卡");
        const QString before = footprint();
        QVERIFY(rent(tooMuch, &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("余额不足")), qPrintable(msg));
        QCOMPARE(footprint(), before);

        Ygcz r = tooMuch;
        // Rent plus deposit now equal the balance exactly, 280 + 20 = 300 with the fixture's
        // amount, and spending down to 0 is allowed.
        r.rent = start - 20;
        QVERIFY2(rent(r, &msg) == 0, qPrintable(msg));
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'M4'")).toDouble(), 0.0);
        Ygcz back{QStringLiteral("5"), QStringLiteral("M4"), QString(), QString(), 30, 20};
        back.method = QStringLiteral("储值卡");
        back.lateFee = 5;
        QVERIFY2(giveBack(back, &msg) == 0, qPrintable(msg));
        // The card gets back 30 + 20 - 5 = 45, starting from 0.
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'M4'")).toDouble(), 45.0);
        QCOMPARE(lastPayment("M4"), QStringLiteral("8,-45,储值卡"));
    }

    void scannedOrderIsBookedOnce()
    {
        QString msg;
        // The save fails after the scan (the locker is not free), is
        // retried with the same order number, and books it once.
        QVERIFY(db.exec(QStringLiteral("update Ygxx set Ygxx_zt = 2 where Ygxx_ID = '6'")));
        // The same object is sent twice, so the retry carries the same order number and amounts;
        // between the attempts just the locker's state changes from 2 to 0.
        Ygcz r{QStringLiteral("6"), QStringLiteral("M2"), kToday, QStringLiteral("2027-01-14"), 30, 20};
        r.method = QStringLiteral("微信");
        r.orderNo = QStringLiteral("WX20261214A1");
        QVERIFY(rent(r, &msg) != 0);
        QVERIFY(db.exec(QStringLiteral("update Ygxx set Ygxx_zt = 0 where Ygxx_ID = '6'")));
        QVERIFY2(rent(r, &msg) == 0, qPrintable(msg));
        // The failed attempt must have left neither a payment nor a rental row, so each count is 1
        // after the retry.
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh = 'M2' and Hyjfjl_zt = 2 and Hyjfjl_Fkfs = '微信'")).toInt(), 1);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Yhjfjl where Yhjfjl_Ygbh = '6'")).toInt(), 1);

        // Another rental (or renewal) under the same number is refused.
        Ygcz renew{QStringLiteral("6"), QStringLiteral("M2"), QStringLiteral("2027-01-14"), QStringLiteral("2027-02-14"), 30, 0};
        renew.method = QStringLiteral("微信");
        // Apart from the reused order number this renewal is in order: it starts at the stored end
        // and asks for no deposit. The message names the number that was already booked.
        renew.orderNo = r.orderNo;
        const QString before = footprint();
        QVERIFY(rent(renew, &msg) != 0);
        QVERIFY2(msg.contains(r.orderNo), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // Has to stay the last test, because it removes every member and locker the others work with.
    void initialisationClearsRentedLockers()
    {
        // The system initialisation clears the members before the lockers:
        // a locker whose tenant is gone may go.
        QVERIFY(db.value(QStringLiteral("select count(*) from Ygxx where Ygxx_Hykh <> ''")).toInt() > 0);
        QString msg;
        // The order inside the batch matters. schemaKeepsNumbersAndRentedLockers shows that a
        // locker with an existing tenant cannot be deleted, so the members go first. The check
        // above makes sure there is still a rented locker to prove it on.
        QVERIFY2(proxy->Exe_SQL(msg, QStringLiteral("delete from Member; delete from Ygxx")) == 0, qPrintable(msg));
        QCOMPARE(db.value(QStringLiteral("select count(*) from Ygxx")).toInt(), 0);
    }
};

// Runs the slots without a GUI; the .moc include must follow the class, whose meta-object code it
// brings in.
QTEST_GUILESS_MAIN(TstLockerMethods)
#include "tst_locker_methods.moc"
