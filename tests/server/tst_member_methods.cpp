// Joining and editing members through a real Pranaserver: the opening
// modes with payment, discount, debt and commissions; the locker rental and
// the introducer's points; refusals that leave nothing behind; the edit
// rules for opened and unopened cards; one booking per scanned order
// number; the next card number; the chat-account search.

#include "contract/ServerProxy.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/PointsPacket.h"
#include "contract/packets/MemberPacket.h"
#include "contract/security/PasswordHash.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// Seed rows that the assertions count on: type 01 costs 1200 and runs 365 days, and type 09 has
// state 0, so it is refused for a new card while members 000200 and 000300 still hold it. Lockers
// A01 and A03 start with state 0 and A02 with 1. J001 starts with 5 points, and the rate
// Xtcs_Jsrjf is 100. Changing any of these numbers changes the expected values further down.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('01', '年卡', 0, 365, 1200, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '次卡', 10, 0, 500, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('09', '旧卡', 0, 30, 100, 0);"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID) values ('A01', '一号柜', 100, 0, '01');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh) values ('A02', '二号柜', 100, 1, '01', 'X');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID) values ('A03', '三号柜', 100, 0, '01');"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Jf, Chain_ID) values ('J001', '介绍人', '01', -1, 365, 5, '01');"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, Chain_ID) values ('000100', '老会员', '01', -1, 365, '01');"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, Chain_ID) values "
    "('000200', '请过假', '09', -1, 30, '2026-12-01', '2026-12-31', 0, '01'),"
    "('000300', '退过货', '09', -1, 30, '2026-12-01', '2026-12-31', 0, '01');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_Lx, Goods_Kcsp, Goods_Jhje, Goods_Xsje, Goods_zt) values "
    "('S01', '私教指导', '00000001', 1, 0, 50, 1);"
    "update Xtcs set Xtcs_Jsrjf = 100";

// The member packet as the add dialog fills it, with `values` over the defaults.
Packet memberPacket(const QVariantMap &values)
{
    // The defaults describe a new card of type 01, paid in full: 1200 due, 1200 paid, no discount.
    // M_Hykh has no default, so a test has to pass its own card number; M_Kkrq and M_Mm are absent
    // too, which the tests use as "not set".
    QVariantMap v{{"zt", true},       {"M_Hymc", "张三"},   {"M_Hylx", "01"},     {"M_Hylxmc", "年卡"},
                  {"M_Cs", -1},       {"M_Ts", 365},       {"M_Jrrq", "2026-12-01"}, {"M_Fkfs", "现金"},
                  {"M_Jf", 0},        {"M_Xb", "女"},       {"kkzt", 0},          {"M_Srzt", 0},
                  {"U_Name", "admin"}, {"Chain_ID", "01"},  {"Ysje", 1200.0},     {"Ssje", 1200.0},
                  {"Yhje", 0.0},      {"M_Money", 0.0},    {"M_Xfje", 0.0}};
    // QVariantMap::insert replaces the value of a key that is already there, so the caller's value
    // wins over the default, and a key without a default is simply added.
    for (auto it = values.begin(); it != values.end(); ++it)
        v.insert(it.key(), it.value());
    // Values are matched to the contract's field list by name, so the order of the map does not
    // matter here, unlike in the packets built from plain rows.
    return packetByName(packets::memberFields(), v);
}

// One rental row for the given locker and card, from the server's test day to a month later. The
// rent of 150 and the deposit of 100 come back in the checks as one journal amount of 250.
Packet lockerPacket(const QString &locker, const QString &card)
{
    // The row is positional: its values must stay in the order of lockerRentalFields(), and a
    // field added to that list needs a value at the same place here.
    return packetOf(packets::lockerRentalFields(),
                    {{locker, card, QStringLiteral("2026-12-14"), QStringLiteral("2027-01-14"), 150.0, 100.0,
                      QStringLiteral("入会租柜"), 0, QStringLiteral("admin"), QStringLiteral("01"), QStringLiteral("现金"), 0.0}});
}

} // namespace

// Runs the tests against one server whose clock is set to 2026-12-14 10:00:00, with one database
// for the whole run. QtTest calls the slots in the order they are declared and nothing is rolled
// back between them, so cards, points and lockers pile up. Some slots rely on this: editRefusals()
// edits card 400002, which editOfAnUnopenedCardChangesVisitsAndDays() created. A new test should
// take card numbers of its own and keep locker A03 free.
class TstMemberMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Empty until initTestCase() has started the server. It is declared after the server, so it is
    // destroyed before it.
    std::unique_ptr<TServerMethods1Client> proxy;
    // Built on the raw pointer of the proxy, so the proxy has to outlive it; declaring it last
    // among the three gives that order on destruction.
    ServerQueries db;

    // The answer to one save: status 0 means saved, anything else is a refusal explained in
    // message. The -1 stands until the call has returned. The two dates are the open and expiry
    // dates as the server reports them, empty for a card not yet opened.
    struct Saved {
        int status = -1;
        QString message, kkrq, dqrq;
    };
    // The default locker and commission packets carry the field lists but no rows, which stands
    // for a save without a rental and without commissions.
    Saved save(const Packet &member, const Packet &locker = packetOf(packets::lockerRentalFields()),
               const Packet &commissions = packetOf(packets::commissionFields()))
    {
        // Update_Member writes the message and both dates straight into the struct, so a test can
        // compare the server's answer with the rows it stored.
        Saved s;
        s.status = proxy->Update_Member(s.message, member, locker, commissions, s.kkrq, s.dqrq);
        return s;
    }
    // Rows of every table a save writes, so that a refusal can be shown to
    // have written nothing.
    QString footprint()
    {
        QStringList cells;
        // The counts show added rows and the number of lockers taken; the two sums show a change
        // of points or money in members that exist already, such as an introducer's points. Dates,
        // names and phone numbers are not part of it, so tests that care about those read them
        // separately.
        const Packet p = db.select(QStringLiteral(
            "select (select count(*) from Member), (select count(*) from Hylxjfjl), (select count(*) from Hyjfjl), "
            "(select count(*) from Personnel_Tc), (select count(*) from Yhjfjl), "
            "(select count(*) from Ygxx where Ygxx_zt = 1), (select count(*) from Member_jfjl), "
            "(select sum(M_Jf) from Member), (select sum(M_Money) from Member)"));
        for (const QVariant &v : p.rows.value(0))
            cells << v.toString();
        // The separator keeps neighbouring cells apart: without it, 1 followed by 23 would read
        // the same as 12 followed by 3.
        return cells.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    // QtTest runs this once before the other slots. The settings and the account list are in the
    // server's directory before it starts, the proxy connects to the running server, and the seed
    // rows go in through that proxy.
    void initTestCase()
    {
        QDir dir(server.dir());
        QFile ini(dir.filePath(QStringLiteral("Pranaserver.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[wechat]\nsource=simulated\nusers_file=wx_users.txt\n");
        // Closing flushes the buffered text, so the server finds the complete settings when it
        // opens the file.
        ini.close();
        // Three accounts with tab-separated fields, plus a comment line and an empty line that
        // must not turn up as accounts in the search.
        writeWxUsers("oA1\t小明\t广东 深圳\noA2\t小红\t北京\n# a comment\n\noB3\tMike\t上海\n");
        QVERIFY(server.start());
        proxy = connectProxy(server);
        db = ServerQueries(proxy.get());
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    // Each row uses its own card number, because the members stay in the shared database. The debt
    // column is what remains of the 1200 due after payment and discount.
    void createInEachOpeningMode_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("join");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<double>("debt");
        // Mode 0 leaves both dates empty at the time of joining, even though the member has a join
        // date.
        QTest::newRow("first check-in, paid in full") << "100001" << 0 << "2026-12-01" << 1200.0 << 0.0 << "" << "" << 0.0;
        // Mode 1 opens the card on the server's day, not on the join date: 2026-12-14 plus 365
        // days is 2027-12-14. The discount closes the gap, 1200 - 1000 - 200 = 0, so no debt is
        // left.
        QTest::newRow("today, with a discount") << "100002" << 1 << "2026-12-01" << 1000.0 << 200.0 << "2026-12-14"
                                                << "2027-12-14" << 0.0;
        // Mode 2 counts from the join date, here before the server's day: 2026-11-01 plus 365 days
        // is 2027-11-01. With no discount, 1200 - 800 - 0 leaves a debt of 400.
        QTest::newRow("join date, with a debt") << "100003" << 2 << "2026-11-01" << 800.0 << 0.0 << "2026-11-01"
                                                << "2027-11-01" << 400.0;
        // More paid than due: the whole payment is kept, the surplus a
        // negative discount, no debt (the renewal books it alike).
        QTest::newRow("overpaid, surplus as a negative discount") << "100004" << 0 << "2026-12-01" << 3900.0 << -2700.0 << ""
                                                                  << "" << 0.0;
    }
    // Saves one member per data row, then follows the same figures through the tables the save
    // writes: the member, the card payment, the journal and the commissions.
    void createInEachOpeningMode()
    {
        QFETCH(QString, card);
        QFETCH(int, mode);
        QFETCH(QString, join);
        QFETCH(double, paid);
        QFETCH(double, discount);
        QFETCH(QString, open);
        QFETCH(QString, expiry);
        QFETCH(double, debt);

        // The password is sent already hashed and has to be stored exactly as it came; hashing it
        // a second time would make it useless for checking 1234.
        const QString stored = security::hashPassword(QStringLiteral("1234"));
        const Saved s = save(memberPacket({{"M_Hykh", card}, {"kkzt", mode}, {"M_Jrrq", join}, {"Ssje", paid},
                                           {"Yhje", discount}, {"M_Mm", stored}, {"M_Jf", 20}}),
                             packetOf(packets::lockerRentalFields()),
                             commissionPacket({{QStringLiteral("王顾问"), 50.0}, {QStringLiteral("李教练"), 30.5}}));
        QVERIFY2(s.status == 0, qPrintable(s.message));
        // The dates in the answer and the dates in the member row are compared with the same
        // expectation, so the desk cannot be shown something other than what was stored.
        QCOMPARE(s.kkrq, open);
        QCOMPARE(s.dqrq, expiry);

        const Packet m = db.select(QStringLiteral("select M_Kkrq, M_Dqrq, M_Mcjm, M_Cs, M_Ts, M_zt, M_Ssje, M_Mm, M_Jf, M_Ygbh "
                                               "from Member where M_Hykh = '%1'").arg(card));
        QCOMPARE(m.rows.size(), 1);
        const PacketRow &r = m.rows.first();
        QCOMPARE(r[0].toString(), open);
        QCOMPARE(r[1].toString(), expiry);
        // The packet sets no M_Mcjm, so the server has derived these initials from the name.
        QCOMPARE(r[2].toString(), QStringLiteral("zs"));
        QCOMPARE(r[3].toInt(), -1);
        QCOMPARE(r[4].toInt(), 365);
        QCOMPARE(r[5].toInt(), 0);
        QCOMPARE(r[6].toDouble(), paid);
        QCOMPARE(r[7].toString(), stored);
        QCOMPARE(r[8].toInt(), 20);

        // The debt is worked out in the query as due - paid - discount. For the overpaid row this
        // gives 1200 - 3900 + 2700 = 0.
        const Packet pay = db.select(QStringLiteral("select Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje, "
                                                 "Hylxjfjl_Ysje - Hylxjfjl_Ssje - Hylxjfjl_Yhje, Hylxjfjl_Fkfs, U_Name "
                                                 "from Hylxjfjl where Hylxjfjl_M_Hykh = '%1'").arg(card));
        QCOMPARE(pay.rows.size(), 1);
        QCOMPARE(pay.rows[0][0].toString(), QStringLiteral("年卡"));
        QCOMPARE(pay.rows[0][1].toDouble(), 1200.0);
        QCOMPARE(pay.rows[0][2].toDouble(), paid);
        QCOMPARE(pay.rows[0][3].toDouble(), discount);
        QCOMPARE(pay.rows[0][4].toDouble(), debt);
        QCOMPARE(pay.rows[0][5].toString(), QStringLiteral("现金"));
        QCOMPARE(pay.rows[0][6].toString(), QStringLiteral("admin"));

        // The card payment makes exactly one journal row, of kind 1, with the paid amount rather
        // than the price. Its time is that of the server's set clock, which is why it can be
        // compared to the second.
        const Packet journal = db.select(QStringLiteral("select Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_bcjf, Hyjfjl_Rq "
                                                     "from Hyjfjl where Hyjfjl_M_Hykh = '%1'").arg(card));
        QCOMPARE(journal.rows.size(), 1);
        QCOMPARE(journal.rows[0][0].toInt(), 1);
        QCOMPARE(journal.rows[0][1].toDouble(), paid);
        QCOMPARE(journal.rows[0][2].toDouble(), discount);
        QCOMPARE(journal.rows[0][3].toInt(), 20);
        QCOMPARE(journal.rows[0][4].toString(), QStringLiteral("2026-12-14 10:00:00"));

        // Sorting by amount, largest first, fixes the order of the two rows, so 50 can be expected
        // before 30.5.
        const Packet tc = db.select(QStringLiteral("select Personnel_ID, Personnel_Mc, Tc_Je, Hylx_Mc from Personnel_Tc "
                                                "where Tc_Hykh = '%1' order by Tc_Je desc").arg(card));
        QCOMPARE(tc.rows.size(), 2);
        QCOMPARE(tc.rows[0][1].toString(), QStringLiteral("王顾问"));
        QCOMPARE(tc.rows[0][2].toDouble(), 50.0);
        QCOMPARE(tc.rows[1][2].toDouble(), 30.5);
        QCOMPARE(tc.rows[1][3].toString(), QStringLiteral("年卡"));
    }

    // One save that has to reach the member, the locker, the rental record, the journal and the
    // introducer together.
    void lockerRentalAndIntroducerPoints()
    {
        // 1050 paid plus 150 discount settles the 1200 due. The 1050 is also the figure the
        // introducer's points are reckoned from, so the discount earns none.
        const Saved s = save(memberPacket({{"M_Hykh", "200001"}, {"M_JsrID", "J001"}, {"M_JsrMc", "介绍人"}, {"Ssje", 1050.0},
                                           {"Yhje", 150.0}, {"M_Mm", "clear"}, {"M_Ygbh", "A01"}}),
                             lockerPacket(QStringLiteral("A01"), QStringLiteral("200001")));
        QVERIFY2(s.status == 0, qPrintable(s.message));

        // The locker row itself has to show that it is taken, by which card and until which date;
        // the member row carries the locker number in turn.
        const Packet locker = db.select(QStringLiteral("select Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq from Ygxx where Ygxx_ID = 'A01'"));
        QCOMPARE(locker.rows[0][0].toInt(), 1);
        QCOMPARE(locker.rows[0][1].toString(), QStringLiteral("200001"));
        QCOMPARE(locker.rows[0][2].toString(), QStringLiteral("2027-01-14"));
        QCOMPARE(db.value(QStringLiteral("select M_Ygbh from Member where M_Hykh = '200001'")).toString(), QStringLiteral("A01"));
        const Packet rent = db.select(QStringLiteral("select Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zj, Yhjfjl_yj, Yhjfjl_zt "
                                                  "from Yhjfjl where Yhjfjl_Hykh = '200001'"));
        QCOMPARE(rent.rows.size(), 1);
        QCOMPARE(rent.rows[0][0].toString(), QStringLiteral("2026-12-14"));
        QCOMPARE(rent.rows[0][2].toDouble(), 150.0);
        QCOMPARE(rent.rows[0][3].toDouble(), 100.0);
        // The rental gets a journal row of its own, of kind 2, holding rent and deposit together:
        // 150 + 100 = 250.
        QCOMPARE(db.value(QStringLiteral("select Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh = '200001' and Hyjfjl_zt = 2")).toDouble(),
                 250.0);

        // A password that arrives in clear text is kept hashed.
        const QString pw = db.value(QStringLiteral("select M_Mm from Member where M_Hykh = '200001'")).toString();
        QVERIFY(security::isHashedPassword(pw));
        QVERIFY(security::verifyPassword(QStringLiteral("clear"), pw));

        // One point per 100 of the 1050 paid for the card (the locker does not count).
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = 'J001'")).toInt(), 15);
        // The points log keeps the amount added, not the balance: 1050 / 100 gives 10 whole
        // points, and J001's 5 from the seed rows make the 15 above.
        QCOMPARE(db.value(QStringLiteral("select Member_jfjl_Add from Member_jfjl where Member_jfjl_Hykh = 'J001'")).toInt(), 10);

        // With the rate at 0 the introducer earns nothing.
        QString msg;
        // At the normal rate this second card, paid with 1200, would have added 12 points. The
        // balance staying at 15 shows that a rate of 0 switches the reward off and does not make
        // the save fail.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Xtcs set Xtcs_Jsrjf = 0")), 0);
        QCOMPARE(save(memberPacket({{"M_Hykh", "200002"}, {"M_JsrID", "J001"}})).status, 0);
        // Put back to the seeded rate because later slots share the same settings row.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Xtcs set Xtcs_Jsrjf = 100")), 0);
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = 'J001'")).toInt(), 15);
    }

    // Each row spoils one thing in an otherwise valid save and names a piece of the message it
    // must produce. Rows with locker A03 also ask for a free locker, so a refusal on the member's
    // side has to leave that locker untouched as well.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("locker");
        QTest::addColumn<QString>("expected");
        QTest::newRow("duplicate card") << QVariantMap{{"M_Hykh", "000100"}} << "A03" << "会员卡号[000100]已经存在";
        QTest::newRow("locker not free") << QVariantMap{{"M_Hykh", "300001"}} << "A02" << "非可用状态";
        QTest::newRow("unknown locker") << QVariantMap{{"M_Hykh", "300001"}} << "Z99" << "衣柜[Z99]不存在";
        QTest::newRow("unknown introducer") << QVariantMap{{"M_Hykh", "300001"}, {"M_JsrID", "NOPE"}} << "A03" << "介绍人[NOPE]不存在";
        // The introducer is the very card being created, which does not exist yet; the message
        // must name this case and not report an unknown introducer.
        QTest::newRow("own introducer") << QVariantMap{{"M_Hykh", "300001"}, {"M_JsrID", "300001"}} << "" << "介绍人不能与会员相同";
        QTest::newRow("card type out of use") << QVariantMap{{"M_Hykh", "300001"}, {"M_Hylx", "09"}} << "" << "已停用";
        // The new member has a balance of 0, so nothing is there to cover the 1200 due.
        QTest::newRow("stored value without balance")
            << QVariantMap{{"M_Hykh", "300001"}, {"M_Fkfs", "储值卡"}} << "A03" << "卡内余额不足";
        // -1 is the lowest value allowed and is used by the defaults, so -2 is the first one
        // outside the range.
        QTest::newRow("visits below -1") << QVariantMap{{"M_Hykh", "300001"}, {"M_Cs", -2}} << "" << "超出了允许的范围（-1至100000）";
        // The text has the right shape, but February has no 30th day, so a check of the format
        // alone would let it through.
        QTest::newRow("bad join date") << QVariantMap{{"M_Hykh", "300001"}, {"M_Jrrq", "2026-02-30"}} << "" << "不是正确的日期";
        // A name made of blanks counts as no name.
        QTest::newRow("no name") << QVariantMap{{"M_Hykh", "300001"}, {"M_Hymc", "  "}} << "" << "会员姓名不能为空";
        // 1200 - 3900 - 0 would leave -2700 as a debt. The same payment is accepted in
        // createInEachOpeningMode() when the surplus is given as a discount of -2700.
        QTest::newRow("overpayment as a debt") << QVariantMap{{"M_Hykh", "300001"}, {"Ssje", 3900.0}} << "" << "优惠金额不正确";
        // The difference between due and paid is 200, so a discount of 300 would push the debt to
        // -100.
        QTest::newRow("discount beyond the difference")
            << QVariantMap{{"M_Hykh", "300001"}, {"Ssje", 1000.0}, {"Yhje", 300.0}} << "" << "优惠金额不正确";
        // Due and paid agree here, so only the size is wrong: 100000000.00 is one cent above the
        // limit.
        QTest::newRow("amount beyond any payment")
            << QVariantMap{{"M_Hykh", "300001"}, {"Ysje", 100000000.0}, {"Ssje", 100000000.0}} << "" << "应收金额超出范围：不能大于99999999.99";
        // The sum works out, 1200 + 10 - 1210 = 0, so the refusal has to come from the sign of the
        // payment and not from the discount rule.
        QTest::newRow("negative amount paid")
            << QVariantMap{{"M_Hykh", "300001"}, {"Ssje", -10.0}, {"Yhje", 1210.0}} << "" << "金额不能为负数";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, locker);
        QFETCH(QString, expected);
        // Taken right before the save, since earlier slots have already filled these tables.
        const QString before = footprint();
        const QString card = values.value(QStringLiteral("M_Hykh")).toString();
        // A commission is sent with every row, so a save that wrote part of its data before
        // failing would show up in the footprint.
        const Saved s = save(memberPacket(values),
                             locker.isEmpty() ? packetOf(packets::lockerRentalFields()) : lockerPacket(locker, card),
                             commissionPacket({{QStringLiteral("王顾问"), 50.0}}));
        QVERIFY(s.status != 0);
        QVERIFY2(s.message.contains(expected), qPrintable(s.message));
        QCOMPARE(footprint(), before);
        QCOMPARE(db.value(QStringLiteral("select Ygxx_zt from Ygxx where Ygxx_ID = 'A03'")).toInt(), 0);
    }

    // Once a card is open, an edit may change personal data and the open date. Card type, visits,
    // days, money and points stay as stored, whatever the packet says, and nothing new is booked.
    void editOfAnOpenedCardKeepsMoneyTermsAndPayments()
    {
        QVERIFY(save(memberPacket({{"M_Hykh", "400001"}, {"kkzt", 1}})).status == 0);
        QString msg;
        // Gives the stored row values that differ from those the edit sends, so a value copied
        // from the packet by mistake would be noticed.
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("update Member set M_Money = 300, M_Xfje = 88.5, M_Jf = 40, M_Cs = 7, "
                                                    "M_Skcs = 3 where M_Hykh = '400001'")),
                 0);
        const QString payments = db.select(QStringLiteral("select count(*), sum(Hyjfjl_Jfje) from Hyjfjl")).rows.value(0).value(0).toString();
        const int tcBefore = db.value(QStringLiteral("select count(*) from Personnel_Tc")).toInt();

        // The packet asks for type 02, 99 visits, 10 days and zero amounts, and the save still
        // succeeds: these values are passed over, not refused. The open date moves six days, from
        // 2026-12-14 to 2026-12-20, and the expiry moves with it from 2027-12-14 to 2027-12-20.
        const Saved s = save(memberPacket({{"zt", false}, {"M_Hykh", "400001"}, {"M_Hymc", "李四"}, {"M_Hylx", "02"},
                                           {"M_Cs", 99}, {"M_Ts", 10}, {"M_Jf", 0}, {"M_Money", 0.0}, {"M_Xfje", 0.0},
                                           {"Ssje", 0.0}, {"Ysje", 0.0}, {"M_Kkrq", "2026-12-20"}, {"M_Lxdh", "13800000000"}}));
        QVERIFY2(s.status == 0, qPrintable(s.message));
        QCOMPARE(s.kkrq, QStringLiteral("2026-12-20"));
        QCOMPARE(s.dqrq, QStringLiteral("2027-12-20"));

        const Packet m = db.select(QStringLiteral("select M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_Money, M_Xfje, M_Jf, M_Skcs, "
                                               "M_Kkrq, M_Dqrq, M_Lxdh, M_Ssje from Member where M_Hykh = '400001'"));
        const PacketRow &r = m.rows.first();
        QCOMPARE(r[0].toString(), QStringLiteral("李四"));
        QCOMPARE(r[1].toString(), QStringLiteral("ls"));
        QCOMPARE(r[2].toString(), QStringLiteral("01"));
        QCOMPARE(r[3].toInt(), 7);
        QCOMPARE(r[4].toInt(), 365);
        QCOMPARE(r[5].toDouble(), 300.0);
        QCOMPARE(r[6].toDouble(), 88.5);
        QCOMPARE(r[7].toInt(), 40);
        QCOMPARE(r[8].toInt(), 3);
        QCOMPARE(r[9].toString(), QStringLiteral("2026-12-20"));
        QCOMPARE(r[10].toString(), QStringLiteral("2027-12-20"));
        QCOMPARE(r[11].toString(), QStringLiteral("13800000000"));
        // The amount paid at the opening survives, although the edit sent 0.
        QCOMPARE(r[12].toDouble(), 1200.0);
        QCOMPARE(db.select(QStringLiteral("select count(*), sum(Hyjfjl_Jfje) from Hyjfjl")).rows.value(0).value(0).toString(), payments);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Personnel_Tc")).toInt(), tcBefore);

        // An unset open date leaves both dates as they are.
        const Saved again = save(memberPacket({{"zt", false}, {"M_Hykh", "400001"}, {"M_Hymc", "李四"}}));
        QVERIFY2(again.status == 0, qPrintable(again.message));
        QCOMPARE(again.kkrq, QStringLiteral("2026-12-20"));
        QCOMPARE(again.dqrq, QStringLiteral("2027-12-20"));
        QCOMPARE(db.value(QStringLiteral("select M_Dqrq from Member where M_Hykh = '400001'")).toString(), QStringLiteral("2027-12-20"));
    }

    // Before the first opening the visits and days can still be changed, provided the edit also
    // sends the values it started from.
    void editOfAnUnopenedCardChangesVisitsAndDays()
    {
        QVERIFY(save(memberPacket({{"M_Hykh", "400002"}})).status == 0);
        // The edit says what it read (the new member's -1 and 365).
        const Saved s = save(
            memberPacket({{"zt", false}, {"M_Hykh", "400002"}, {"M_Cs", 20}, {"M_Ts", 90}, {"Old_Cs", -1}, {"Old_Ts", 365}}));
        QVERIFY2(s.status == 0, qPrintable(s.message));
        // No dates are made up by the edit: the card still waits for its opening, so both come
        // back empty.
        QCOMPARE(s.kkrq, QString());
        QCOMPARE(s.dqrq, QString());
        const Packet m = db.select(QStringLiteral("select M_Cs, M_Ts, M_Kkrq, M_Dqrq from Member where M_Hykh = '400002'"));
        QCOMPARE(m.rows[0][0].toInt(), 20);
        QCOMPARE(m.rows[0][1].toInt(), 90);
        QCOMPARE(m.rows[0][2].toString(), QString());
    }

    // A desk too old to say what its edit read: a change of the counts is
    // refused with the advice to update (not answered as saved while
    // nothing changed); an edit that leaves them as stored goes through.
    void olderDeskEditOfCountsIsRefused()
    {
        QVERIFY(save(memberPacket({{"M_Hykh", "400003"}})).status == 0);
        // The Old_ fields are left out of the field list itself, so the packet lacks the columns
        // altogether instead of carrying them empty.
        QVector<FieldDef> fields;
        for (const FieldDef &f : packets::memberFields())
            if (!f.name.startsWith(QLatin1String("Old_")))
                fields << f;
        // Starts from the values stored for card 400003, so what a caller passes in is the one
        // real change in the edit.
        const auto oldEdit = [&](const QVariantMap &values) {
            QVariantMap v{{"zt", false},     {"M_Hykh", "400003"}, {"M_Hymc", "张三"}, {"M_Hylx", "01"}, {"M_Cs", -1},
                          {"M_Ts", 365},     {"M_Jrrq", "2026-12-01"}, {"M_Xb", "女"}, {"U_Name", "admin"}, {"Chain_ID", "01"}};
            for (auto it = values.begin(); it != values.end(); ++it)
                v.insert(it.key(), it.value());
            return packetByName(fields, v);
        };
        // Reads visits, days and phone as one text, for example -1|365| while no phone is stored.
        const auto stored = [&] {
            const Packet m = db.select(QStringLiteral("select M_Cs, M_Ts, M_Lxdh from Member where M_Hykh = '400003'"));
            return QStringLiteral("%1|%2|%3").arg(m.rows[0][0].toInt()).arg(m.rows[0][1].toInt()).arg(m.rows[0][2].toString());
        };
        // Visits and days are tried one at a time, so a check that covered just one of them would
        // fail here.
        for (const QVariantMap &counts : {QVariantMap{{"M_Cs", 20}}, QVariantMap{{"M_Ts", 90}}}) {
            const Saved s = save(oldEdit(counts));
            QVERIFY(s.status != 0);
            QVERIFY2(s.message.startsWith(QStringLiteral("修改会员")) && s.message.contains(QStringLiteral("更新程序")),
                     qPrintable(s.message));
            QCOMPARE(stored(), QStringLiteral("-1|365|"));
        }
        const Saved s = save(oldEdit({{"M_Lxdh", "13800000000"}}));
        QVERIFY2(s.status == 0, qPrintable(s.message));
        QCOMPARE(stored(), QStringLiteral("-1|365|13800000000"));
    }

    // A corrected open date moves the expiry by the days it moved: the days
    // a leave added since the opening stay.
    void correctedOpenDateKeepsTheLeaveDays()
    {
        QString msg, otherEnd, moved;
        // Books a leave from 2026-12-15 to 2026-12-21 on the seeded card that ran from 2026-12-01
        // to 2026-12-31.
        QCOMPARE(proxy->Update_Hyqj(msg, QStringLiteral("000200"), QStringLiteral("2026-12-15"), QStringLiteral("2026-12-21"),
                                    QStringLiteral("出差"), QStringLiteral("01"), otherEnd, moved),
                 0);
        const QString afterLeave = db.value(QStringLiteral("select M_Dqrq from Member where M_Hykh = '000200'")).toString();
        // Dates written year first with fixed width sort as text in calendar order, so a string
        // comparison is enough to show that the leave extended the card.
        QVERIFY2(afterLeave > QStringLiteral("2026-12-31"), qPrintable(afterLeave));
        // The open date moves by one day. Counting afresh, 2026-12-02 plus 30 days would give
        // 2027-01-01 and lose the leave, so the expected expiry is built from the extended one
        // plus one day. The member's type 09 is out of use, which does not stop an edit.
        const Saved s = save(memberPacket({{"zt", false}, {"M_Hykh", "000200"}, {"M_Hymc", "请过假"}, {"M_Hylx", "09"},
                                           {"M_Ts", 30}, {"M_Kkrq", "2026-12-02"}}));
        QVERIFY2(s.status == 0, qPrintable(s.message));
        const QString expected = QDate::fromString(afterLeave, Qt::ISODate).addDays(1).toString(Qt::ISODate);
        QCOMPARE(s.kkrq, QStringLiteral("2026-12-02"));
        QCOMPARE(s.dqrq, expected);
        QCOMPARE(db.rows(QStringLiteral("select M_Kkrq, M_Dqrq from Member where M_Hykh = '000200'")),
                 QStringLiteral("2026-12-02,") + expected);
    }

    // An expiry the server computes stays a date: an open date whose expiry
    // would lie past 9999-12-31 is refused by the field's name, for a
    // correction and for a new card opened on its join date alike.
    void expiryBeyondTheCalendarRefused()
    {
        const QString before = footprint();
        // The footprint holds no dates, so the two of this member are kept apart to show that the
        // refused correction left them alone.
        const QString stored = db.rows(QStringLiteral("select M_Kkrq, M_Dqrq from Member where M_Hykh = '000200'"));
        Saved s = save(memberPacket({{"zt", false}, {"M_Hykh", "000200"}, {"M_Hymc", "请过假"}, {"M_Hylx", "09"},
                                     {"M_Ts", 30}, {"M_Kkrq", "9999-12-31"}}));
        QCOMPARE(s.status, 1);
        QVERIFY2(s.message.startsWith(QStringLiteral("开卡日期[9999-12-31]")), qPrintable(s.message));
        QCOMPARE(db.rows(QStringLiteral("select M_Kkrq, M_Dqrq from Member where M_Hykh = '000200'")), stored);
        // A new card opened on its join date would need 365 days after the last day of the
        // calendar, and must be refused without creating member 100009.
        s = save(memberPacket({{"M_Hykh", "100009"}, {"M_Jrrq", "9999-12-31"}, {"kkzt", int(packets::OpenOnJoinDate)}}));
        QCOMPARE(s.status, 1);
        QVERIFY2(s.message.startsWith(QStringLiteral("开卡日期[9999-12-31]")), qPrintable(s.message));
        QCOMPARE(footprint(), before);
    }

    // Points a member earned on goods, spent, then gave back with the goods
    // stay owed (the balance goes below zero, the screens show it); the
    // stored points an edit sends back never stop the edit.
    void memberOwingPointsIsEdited()
    {
        // Sells or takes back one item of S01 at 50. Amount and points get their sign from the
        // caller, while the line stays the same for both directions; the mode tells a sale from a
        // return.
        const auto sale = [&](double paid, int points, int mode) {
            const Packet head = packetOf(packets::saleHeaderFields(),
                                         {{QStringLiteral("000300"), paid, 0.0, QString(), QStringLiteral("admin"), QStringLiteral("01"),
                                           QStringLiteral("总店"), QStringLiteral("现金"), 0.0, points, mode, QStringLiteral("01"), QString()}});
            const Packet line = packetOf(packets::saleLineFields(), {{QStringLiteral("S01"), QString(), QString(), 50.0, 1.0, 1.0,
                                                                      50.0, QString(), QString(), 50.0, 1}});
            QString msg, bill;
            const int status = proxy->Update_Hyxf(msg, bill, head, line);
            // The callers compare the status alone, so the server's reason is printed here, or a
            // failure would show no more than a number.
            if (status != 0)
                qWarning("%s", qPrintable(msg));
            return status;
        };
        // The balance goes 0 + 50 = 50 with the sale, to 0 when the points are spent, and to -50
        // when the goods come back.
        QCOMPARE(sale(50, 50, packets::SaleNormal), 0);
        QString msg;
        int balance = -1;
        QCOMPARE(proxy->Update_Hyjf(msg, QStringLiteral("000300"), 50, packets::PointsDeduct, QStringLiteral("兑换"),
                                    QStringLiteral("01"), balance),
                 0);
        QCOMPARE(balance, 0);
        QCOMPARE(sale(-50, -50, packets::SaleReturn), 0);
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = '000300'")).toInt(), -50);

        // Sends the stored -50 back as a desk would. The edit has to accept it although it is
        // below zero, store the phone number and leave the points as they are.
        const Saved s = save(memberPacket({{"zt", false}, {"M_Hykh", "000300"}, {"M_Hymc", "退过货"}, {"M_Hylx", "09"},
                                           {"M_Jf", -50}, {"M_Lxdh", "13911112222"}}));
        QVERIFY2(s.status == 0, qPrintable(s.message));
        QCOMPARE(db.rows(QStringLiteral("select M_Lxdh, M_Jf from Member where M_Hykh = '000300'")), QStringLiteral("13911112222,-50"));
        // Owed points are spent on nothing until earned back.
        QVERIFY(proxy->Update_Hyjf(msg, QStringLiteral("000300"), 1, packets::PointsDeduct, QStringLiteral("兑换"),
                                   QStringLiteral("01"), balance) != 0);
    }

    void editRefusals()
    {
        const QString before = footprint();
        // An edit of an unknown card is refused and does not quietly create the member.
        Saved s = save(memberPacket({{"zt", false}, {"M_Hykh", "NOSUCH"}}));
        QVERIFY(s.status != 0);
        QVERIFY2(s.message.contains(QStringLiteral("不存在")), qPrintable(s.message));
        // An edit cannot carry a locker rental, even for A03, which is free at this point.
        s = save(memberPacket({{"zt", false}, {"M_Hykh", "400002"}}), lockerPacket(QStringLiteral("A03"), QStringLiteral("400002")));
        QVERIFY(s.status != 0);
        // Nor can it carry a scanned order number, since an edit books no payment.
        s = save(memberPacket({{"zt", false}, {"M_Hykh", "400002"}, {"fkbz", "ZFK1"}}));
        QVERIFY(s.status != 0);
        QCOMPARE(footprint(), before);
    }

    void scannedOrderNumberIsBookedOnce()
    {
        const QString order = QStringLiteral("ZFK20261214100000010A1B2C3001");
        // The first save fails after the payment was collected ...
        Saved s = save(memberPacket({{"M_Hykh", "000100"}, {"M_Fkfs", "支付宝"}, {"fkbz", order}}));
        // Card 000100 exists already, so this save is refused. The refusal must not use up the
        // order number, or the customer's payment could not be booked on the retry.
        QVERIFY(s.status != 0);
        // ... the retry with the same order number books it ...
        s = save(memberPacket({{"M_Hykh", "500001"}, {"M_Fkfs", "支付宝"}, {"fkbz", order}}));
        QVERIFY2(s.status == 0, qPrintable(s.message));
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_Fkdh = '%1'").arg(order)).toInt(), 1);
        // ... and a further save with it is refused.
        const QString before = footprint();
        // The card number is new and the rest is valid, so the order number is the one thing that
        // can cause the refusal.
        s = save(memberPacket({{"M_Hykh", "500002"}, {"M_Fkfs", "支付宝"}, {"fkbz", order}}));
        QVERIFY(s.status != 0);
        QVERIFY2(s.message.contains(QStringLiteral("已经入账")), qPrintable(s.message));
        QCOMPARE(footprint(), before);
    }

    // The highest card made up of digits alone counts. VIP9999999 holds a larger number but is
    // passed over because of its letters.
    void nextCardNumberFollowsTheLargestNumericCard()
    {
        QString msg;
        QCOMPARE(proxy->Exe_SQL(msg, QStringLiteral("insert into Member (M_Hykh, M_Hymc) values ('0999990', 'a');"
                                                    "insert into Member (M_Hykh, M_Hymc) values ('VIP9999999', 'b')")),
                 0);
        QString id;
        QCOMPARE(proxy->Auto_id(msg, id, 2), 0);
        // 999990 + 1 is written back at the width of the card it follows, so the leading zero
        // stays.
        QCOMPARE(id, QStringLiteral("0999991"));
    }

    // Goes through one search session after another with the simulated account list. It ends with
    // the source switched off, so a slot added after this one would have to write the settings
    // again.
    void chatAccountSearch()
    {
        QString msg;
        Packet p;
        QCOMPARE(proxy->Select_wxSelectUser(msg, QStringLiteral("小"), 0, p), 0);
        QCOMPARE(p.fields.size(), 3);
        QVERIFY(p.fieldIndex(QStringLiteral("NickName")) >= 0 && p.fieldIndex(QStringLiteral("OpenID")) >= 0
                && p.fieldIndex(QStringLiteral("Address")) >= 0);
        // A part of the nickname is enough: two of the three accounts contain the character
        // searched for, and they come back in the order of the file.
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows[0][p.fieldIndex(QStringLiteral("OpenID"))].toString(), QStringLiteral("oA1"));
        QCOMPARE(p.rows[0][p.fieldIndex(QStringLiteral("Address"))].toString(), QStringLiteral("广东 深圳"));
        // Upper and lower case are treated alike, so mike finds Mike.
        QCOMPARE(proxy->Select_wxSelectUser(msg, QStringLiteral("mike"), 1, p), 0);
        QCOMPARE(p.rows.size(), 1);

        // The list is fetched again when a search session starts.
        writeWxUsers("oA1\t小明\t广东\noA2\t小红\t北京\noA4\t小刚\t天津\n");
        // The new list has three matches, but a call with 2 continues the running session and
        // still answers from the two fetched before. The next call, with 0, starts a new one and
        // sees all three.
        QCOMPARE(proxy->Select_wxSelectUser(msg, QStringLiteral("小"), 2, p), 0);
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(proxy->Select_wxSelectUser(msg, QStringLiteral("小"), 0, p), 0);
        QCOMPARE(p.rows.size(), 3);

        // Blanks alone count as an empty search text and are refused, not taken as a match for
        // everyone.
        QVERIFY(proxy->Select_wxSelectUser(msg, QStringLiteral("  "), 0, p) != 0);
        QCOMPARE(msg, QStringLiteral("查询条件不能为空，请重新输入！"));

        // Without a configured account the search is refused with a reason.
        QFile ini(QDir(server.dir()).filePath(QStringLiteral("Pranaserver.ini")));
        // Opening for writing empties the file first, so the earlier source and list name are
        // gone. The server is not restarted: the search has to notice the changed setting while
        // running.
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[wechat]\nsource=none\n");
        ini.close();
        QVERIFY(proxy->Select_wxSelectUser(msg, QStringLiteral("小"), 0, p) != 0);
        QVERIFY2(msg.contains(QStringLiteral("微信")), qPrintable(msg));
    }

private:
    // Replaces the whole account list. It sits outside the private slots, since QtTest would
    // otherwise run it as a test.
    void writeWxUsers(const char *content)
    {
        // The name must agree with users_file in the settings written by initTestCase().
        QFile f(QDir(server.dir()).filePath(QStringLiteral("wx_users.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file is closed and flushed when f goes out of scope, so the new list is complete on
        // disk before the caller's next search.
        f.write(content);
    }
};

// Provides main() with a QCoreApplication, so the tests run without a display. The moc include
// below it is needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstMemberMethods)
#include "tst_member_methods.moc"
