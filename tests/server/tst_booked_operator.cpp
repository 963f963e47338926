// Who a write is booked to, against a real Pranaserver: signed in as one
// clerk, every method that books an operator is called naming another in
// its packet or its parameters, and every row it writes carries the clerk
// who is signed in; no row anywhere names the other. A connection that has
// not signed in saves nothing, whatever the saving call.

#include "contract/ServerMethodTable.h"
#include "contract/ServerProxy.h"
#include "contract/packets/CheckinPacket.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/RedemptionPacket.h"
#include "contract/packets/RenewalPacket.h"
#include "server/db/Database.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <functional>

namespace {

// Runs one table of saving calls, each wrapped in a Call, over two kinds of connection to the same
// server. On the signed-in desk each call must add rows under clerk and none under other; on a
// connection without a sign-in each must be refused and leave the tables as they were. The results
// are read through a second, direct database handle, so the checks do not depend on the methods
// under test. All tests share one database, and the signed-in calls run in the order of their
// rows, some building on earlier ones.
const char kFixture[] =
    "insert into Users (ID, U_Name, Qx_Name) values ('U1', 'clerk', '系统管理员'), ('U2', 'other', '系统管理员');"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, Chain_ID) values "
    "('C01', '会员', '02', -1, 30, '2026-11-14', '2026-12-31', 0, 500, 100, '01'),"
    "('C02', '换卡', '02', -1, 30, '2026-11-14', '2026-12-31', 0, 0, 0, '01'),"
    "('C03', '注销', '02', -1, 30, '2026-11-14', '2026-12-31', 0, 0, 0, '01'),"
    "('C04', '开卡', '02', -1, 30, '', '', 3, 0, 0, '01');"
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) "
    "values ('C01', '2026-11-01 10:00:00', '月卡', 300, 200, 0);"
    "insert into Sjgl (ID, Sjgl_ID, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Sl, Sjgl_Sysl, Sjgl_Dqrq) values "
    "(301, 'F301', 'C01', '王教练', '瑜伽', 5, 5, '');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_Xsje, Goods_Jhje, Goods_Kcsp, Goods_zt) values "
    "('G1', '毛巾', 10, 5, 0, 1), ('G3', '课时卡', 10, 0, 1, 1), ('G9', '待删', 10, 5, 1, 1);"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID) values "
    "('A1', '一号柜', 100, 0, '01'), ('A2', '二号柜', 100, 0, '01');"
    "update Xtcs set Xtcs_Dhjf = 1, Xtcs_Dhhj = 1";

using Call = std::function<int(TServerMethods1Client &, QString &)>;

// Both names are users in the fixture, so other is a name that a method could really have booked
// had it believed the packet.
const QString kClerk = QStringLiteral("clerk"), kOther = QStringLiteral("other");

} // namespace

// QTest::addColumn and QFETCH need Call as a metatype. The macro specialises a Qt template and
// therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Call)

class TstBookedOperator : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Signed in as clerk once, in initTestCase, and used by every row of the signed-in test.
    std::unique_ptr<TServerMethods1Client> desk;
    std::unique_ptr<Database> direct;

    // Rows naming `name` as their operator, over every table but the
    // operators' own and the sessions.
    int booked(const QString &name)
    {
        Packet tables;
        // The tables are found by their U_Name column and not from a list, so a table added later
        // is counted without a change here. Users is left out because it holds both names from the
        // start.
        direct->query(QStringLiteral("SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' "
                                     "AND c.name = 'U_Name' AND m.name NOT IN ('Users', 'Srv_Session')"),
                      {}, &tables);
        int n = 0;
        for (const PacketRow &t : tables.rows) {
            QVariant v;
            // A table name cannot be a bound parameter, so it is put into the text; it comes from
            // sqlite_master. The operator's name is bound.
            direct->value(QStringLiteral("SELECT count(*) FROM %1 WHERE U_Name = ?").arg(t.value(0).toString()), {name}, &v);
            n += v.toInt();
        }
        return n;
    }

    // Every row of every table but the sessions and the request records.
    QString everyRow()
    {
        Packet tables;
        // Both orders are fixed, tables by name and rows by rowid, so that two snapshots of
        // unchanged data are equal as text. Ordering by rowid needs ordinary tables, not ones
        // declared WITHOUT ROWID.
        direct->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'Srv_%' "
                                     "AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                      {}, &tables);
        QStringList all;
        for (const PacketRow &t : tables.rows) {
            Packet rows;
            direct->query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t.value(0).toString()), {}, &rows);
            for (const PacketRow &r : rows.rows) {
                QStringList cells;
                for (const QVariant &v : r)
                    cells << v.toString();
                // The table name in front shows where a row belongs when two snapshots differ, and
                // keeps equal rows of two tables apart.
                all << t.value(0).toString() + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return all.join(QLatin1Char('\n'));
    }

    // The values are positional and must follow the order of lockerRentalFields. One shape serves
    // both renting and returning; kOther is the operator that the server has to ignore. It is
    // static, like storedValue, so the lambdas below can call it without holding the test object.
    static Packet lockerRental(const QString &locker, const QString &card)
    {
        return packetOf(packets::lockerRentalFields(),
                        {{locker, card, QStringLiteral("2026-12-14"), QStringLiteral("2027-01-14"), 50.0, 100.0, QString(), 0,
                          kOther, QStringLiteral("01"), QStringLiteral("现金"), 0.0, QString()}});
    }
    // The same amount is given as the value moved and as the money paid, so there is no bonus to
    // account for.
    static Packet storedValue(double amount)
    {
        return packetOf(packets::storedValueFields(),
                        {{QStringLiteral("C01"), amount, amount, kOther, QStringLiteral("01"), QStringLiteral("现金"), QString(), QString()}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        direct = openServerDatabase(server);
        QString error;
        // The fixture is split at each semicolon and run piece by piece, so no value in it may
        // contain one, and the last statement ends without one to avoid an empty piece.
        for (const QString &s : QString::fromUtf8(kFixture).split(QLatin1Char(';')))
            QVERIFY2(direct->exec(s, {}, &error), qPrintable(error));
        desk = connectProxy(server);
        QString msg;
        // Status 0 means signed in. Everything that desk does afterwards rests on this call.
        QCOMPARE(desk->czydl(msg, kClerk, testIdentity(QStringLiteral("CLERK")), 0), 0);
    }

    // Row order matters. The locker is rented as A1, moved to A2 and returned from A2, and the
    // purchase return follows the purchase, so a row run by itself may lack what it builds on.
    // Calls that remove or rename something have their own records: C02 for the card change, C03
    // and G9 for the deletions, C04 for opening a card.
    void bookedToTheSignedInOperator_data()
    {
        QTest::addColumn<Call>("call");
        QTest::newRow("new member") << Call([](TServerMethods1Client &s, QString &m) {
            QString kkrq, dqrq;
            // The operator sits in the member packet. The locker packet has fields but no rows and
            // the commission packet is empty, so this books a plain joining.
            const Packet member = packetByName(
                packets::memberFields(),
                {{"zt", true}, {"M_Hykh", "N01"}, {"M_Hymc", "新会员"}, {"M_Hylx", "02"}, {"M_Hylxmc", "月卡"}, {"M_Cs", -1},
                 {"M_Ts", 30}, {"M_Jrrq", "2026-12-14"}, {"M_Fkfs", "现金"}, {"M_Jf", 0}, {"kkzt", 0}, {"M_Srzt", 0},
                 {"U_Name", kOther}, {"Chain_ID", "01"}, {"Ysje", 300.0}, {"Ssje", 300.0}, {"Yhje", 0.0}, {"M_Money", 0.0},
                 {"M_Xfje", 0.0}});
            return s.Update_Member(m, member, packetOf(packets::lockerRentalFields()), commissionPacket({}), kkrq, dqrq);
        });
        // The new term is 60 days from 2026-11-14, which ends on 2027-01-13. The last five values
        // repeat C01's terms from the fixture, so a row that alters them must not be put before
        // this one.
        QTest::newRow("renewal") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Hyxf_Hj(m,
                                    packetOf(packets::renewalFields(),
                                             {{QStringLiteral("02"), -1, 60, QStringLiteral("2026-11-14"), QStringLiteral("2027-01-13"), 0,
                                               QStringLiteral("C01"), QStringLiteral("月卡"), 300.0, 300.0, 0.0, kOther,
                                               QStringLiteral("01"), QStringLiteral("现金"), QString(), QString(),
                                               // the terms the dialog read
                                               QStringLiteral("02"), -1, 30, QStringLiteral("2026-11-14"), QStringLiteral("2026-12-31")}}),
                                    commissionPacket({}));
        });
        QTest::newRow("top-up") << Call([](TServerMethods1Client &s, QString &m) { return s.Update_Hyxf_Hycz(m, storedValue(100)); });
        QTest::newRow("stored-value refund")
            << Call([](TServerMethods1Client &s, QString &m) { return s.Update_Hyxf_HyczTf(m, storedValue(10)); });
        // C01 has a fee record of 300 with 200 paid, which leaves 100 open; the 50 here stays
        // within it.
        QTest::newRow("repayment") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Hyxf_Hyhk(m, packetOf(packets::repaymentFields(),
                                                  {{"C01", 50.0, 0.0, kOther, "01", "现金", "还款", QString()}}));
        });
        // The header's 10.0 paid equals the one line's total, 10.0 * 1.0 * 1.0. Only the header
        // names an operator.
        QTest::newRow("sale") << Call([](TServerMethods1Client &s, QString &m) {
            QString bill;
            const Packet header = packetOf(packets::saleHeaderFields(), {{QStringLiteral("C01"), 10.0, 0.0, QString(), kOther,
                                                                          QStringLiteral("01"), QString(), QStringLiteral("现金"),
                                                                          0.0, 0, int(packets::SaleNormal), QString(), QString()}});
            const Packet cart = packetOf(packets::saleLineFields(),
                                         {{QStringLiteral("G3"), QString(), QString(), 10.0, 1.0, 1.0, 10.0, QString(), QString(), 10.0, 1}});
            return s.Update_Hyxf(m, bill, header, cart);
        });
        QTest::newRow("lesson purchase") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Sjgl(m, packetByName(packets::lessonPurchaseFields(),
                                                 {{"Gmrq", "2026-12-14"}, {"Dqrq", ""}, {"Hykh", "C01"}, {"Ygmc", "王教练"},
                                                  {"Xmmc", "瑜伽"}, {"Dj", 100.0}, {"Sl", 2}, {"Ssje", 200.0}, {"Fkfs", "现金"},
                                                  {"Bz", ""}, {"U_Name", kOther}, {"Chain_ID", "01"}, {"Sjgl_Zt", "购买"}, {"fkbz", ""}}));
        });
        // Takes 1 of the 5 lessons left on fixture row 301.
        QTest::newRow("lesson used") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Sjxf(m, packetByName(packets::lessonUseFields(), {{"rq", "2026-12-14 10:00"}, {"sl", 1}, {"hykh", "C01"},
                                                                             {"U_Name", kOther}, {"Chain_ID", "01"}, {"id", 301}}));
        });
        QTest::newRow("locker rental") << Call([](TServerMethods1Client &s, QString &m) { return s.Update_Ygcz(m, lockerRental("A1", "C01")); });
        // Needs the rental above: A1 must be held by C01 and A2 must be free. The end date is the
        // one that the rental set.
        QTest::newRow("locker change") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Hyhg(m, packetOf(packets::lockerChangeFields(),
                                             {{QStringLiteral("A1"), QStringLiteral("C01"), QStringLiteral("A2"), kOther,
                                               QStringLiteral("2027-01-14")}}));
        });
        QTest::newRow("locker return") << Call([](TServerMethods1Client &s, QString &m) { return s.Update_Hytg(m, lockerRental("A2", "C01")); });
        QTest::newRow("check-in") << Call([](TServerMethods1Client &s, QString &m) {
            Packet p;
            p.fields = packets::checkinFields();
            p.rows << PacketRow{QStringLiteral("C01"), QStringLiteral("王教练"), kOther, QStringLiteral("总店"), QStringLiteral("01"),
                                false, packets::checkinSourceFrontDesk()};
            return s.Update_HySk(m, p);
        });
        // The operator is only in the header packet; the line packet has no such field set.
        QTest::newRow("redemption") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Dhsp(m, packetByName(packets::redemptionHeaderFields(), {{"Chain_ID", "01"}, {"U_Name", kOther}, {"hykh", "C01"}}),
                                 packetByName(packets::redemptionLineFields(), {{"spid", ""}, {"sl", 10}, {"jf", 10}, {"kcsp", 1}}));
        });
        // Uses a card of its own, since C02 becomes C22 and the later calls go on using C01.
        QTest::newRow("card change") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Hyhk(m, packetOf(packets::cardChangeFields(), {{"C02", "C22", "", kOther, "01"}}));
        });
        QTest::newRow("opening stock") << Call([](TServerMethods1Client &s, QString &m) {
            return s.Update_Goods(m, packetByName(packets::goodsFields(),
                                                  {{"Goods_ID", "G2"}, {"Goods_Mc", "瑜伽垫"}, {"Goods_Kcsp", 0}, {"Goods_Jhje", 50.0},
                                                   {"Goods_Xsje", 88.0}, {"Kcsl", 5.0}, {"zt", true}, {"Chain_ID", "01"},
                                                   {"U_Name", kOther}}));
        });
        // Shared by the purchase and its return, so the same 3 pieces at 5.0, 15.0 in all, come in
        // and go out again.
        const auto purchaseLines = [] {
            return packetByName(packets::purchaseLineFields(), {{"Goods_ID", "G1"}, {"dj", 5.0}, {"sl", 3.0}, {"zje", 15.0}});
        };
        // Here the operator is a plain parameter and not a packet field. The lambda captures by
        // value because the stored Call runs after this function has returned and its locals are
        // gone.
        QTest::newRow("purchase") << Call([=](TServerMethods1Client &s, QString &m) {
            return s.Update_Goods_Jh(m, purchaseLines(), QStringLiteral("01"), QStringLiteral("总店"), kOther);
        });
        QTest::newRow("purchase return") << Call([=](TServerMethods1Client &s, QString &m) {
            return s.Update_Goods_Th(m, purchaseLines(), QStringLiteral("01"), QStringLiteral("总店"), kOther);
        });
        QTest::newRow("goods deleted") << Call([](TServerMethods1Client &s, QString &m) { return s.Delete_Goods(m, QStringLiteral("G9"), kOther); });
        // This call has no operator argument at all, so the name in its rows can only come from
        // the sign-in. The same holds for the points by hand.
        QTest::newRow("leave") << Call([](TServerMethods1Client &s, QString &m) {
            QString other, expiry;
            return s.Update_Hyqj(m, QStringLiteral("C01"), QStringLiteral("2026-12-20"), QStringLiteral("2026-12-22"), QString(),
                                 QStringLiteral("01"), other, expiry);
        });
        QTest::newRow("points by hand") << Call([](TServerMethods1Client &s, QString &m) {
            int now = 0;
            return s.Update_Hyjf(m, QStringLiteral("C01"), 5, 0, QString(), QStringLiteral("01"), now);
        });
        // C04 is the one card in the fixture with state 3 and empty dates; the call hands the
        // dates back in kkrq and dqrq.
        QTest::newRow("card opened") << Call([](TServerMethods1Client &s, QString &m) {
            QString kkrq, dqrq;
            return s.Hykk(m, QStringLiteral("C04"), kOther, kkrq, dqrq);
        });
        QTest::newRow("member deleted") << Call([](TServerMethods1Client &s, QString &m) { return s.Delete_Hyxx(m, QStringLiteral("C03"), kOther); });
    }
    void bookedToTheSignedInOperator()
    {
        QFETCH(Call, call);
        // Counted before each call because the rows of earlier calls are still there; only the
        // increase proves that this call booked something under clerk.
        const int before = booked(kClerk);
        QString msg;
        QVERIFY2(call(*desk, msg) == 0, qPrintable(msg));
        QVERIFY(booked(kClerk) > before);
        // An absolute count over all tables, so one row booked to other also fails every row of
        // the table that follows.
        QCOMPARE(booked(kOther), 0);
    }

    // A connection that never signed in saves nothing: each of the calls
    // above is refused before it reads its packets, and so is every other
    // saving method of the table, whatever it carries; the start-up
    // housekeeping, which carries nothing, and the sign-in itself go on.
    void unsignedConnectionSavesNothing_data() { bookedToTheSignedInOperator_data(); }
    // Runs the same calls again on data that the signed-in test has already changed. That does no
    // harm, because the refusal must come before any of it is looked at.
    void unsignedConnectionSavesNothing()
    {
        QFETCH(Call, call);
        auto tool = connectProxy(server, QString());
        // Taken after the connection is made, so only the call itself lies between the two
        // snapshots.
        const QString before = everyRow();
        QString msg;
        QVERIFY(call(*tool, msg) != 0);
        // The exact text is compared, so a call that failed for another reason, such as a locker
        // already returned, does not pass as a refusal.
        QCOMPARE(msg, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        QCOMPARE(everyRow(), before);
    }
    void unsignedConnectionCallsNoSavingMethod()
    {
        // The bare connection is used here because the methods are called by name from the table,
        // not through the typed proxy.
        auto tool = server.connect(testIdentity(QStringLiteral("TOOL")), QString());
        const QString before = everyRow();
        int refused = 0;
        for (const MethodSpec &spec : methods::table()) {
            if (!spec.writes)
                continue;
            // One value of the declared type for each parameter and nothing else in it, so the
            // call has the right signature but no content.
            QVector<WireValue> params;
            for (const MethodParam &p : spec.params) {
                WireValue v;
                v.type = p.type;
                params << v;
            }
            const QVector<WireValue> r = tool->call(methods::kClassPrefix + QLatin1String(spec.name), params);
            // The results are read by position: the message is the first value and the status the
            // last.
            const bool isRefused = r.last().integer != 0 && r.first().text == QStringLiteral("操作员未登录，请重新登录后再操作！");
            // Checks both directions: a method that needs a sign-in must be refused with this
            // message, and one that does not must not be, though it may fail in some other way.
            QVERIFY2(isRefused == methods::needsSignIn(spec), spec.name);
            refused += isRefused;
        }
        // Keeps the loop from passing with nothing tested, for instance if the writes flag were
        // lost from the table.
        QVERIFY(refused >= 30);
        // Nor does a query that writes.
        QString msg;
        // Wraps the same connection, which is still not signed in, so the typed calls below start
        // from the same state.
        TServerMethods1Client proxy(tool.get());
        Packet p;
        QVERIFY(proxy.GetSearchData(msg, QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ('tool', '2026-12-14 10:00:00', 'x'); select 1 as n"), p) != 0);
        QCOMPARE(msg, QStringLiteral("操作员未登录，请重新登录后再操作！"));
        // One snapshot covers the whole loop and the query; UseLog is among the compared tables,
        // so the insert would show.
        QCOMPARE(everyRow(), before);
        // Comes after the comparison because housekeeping may change rows.
        QCOMPARE(proxy.Update_Hydq(msg), 0);
        // The answer is 5 and not 0, yet the connection now counts as signed in: the top-up after
        // it succeeds. This has to stay last, since every check above needs a connection without a
        // sign-in.
        QCOMPARE(proxy.czydl(msg, kClerk, testIdentity(QStringLiteral("TOOL")), 0), 5);
        QCOMPARE(proxy.Update_Hyxf_Hycz(msg, storedValue(1)), 0);
    }
};

QTEST_GUILESS_MAIN(TstBookedOperator)
#include "tst_booked_operator.moc"
