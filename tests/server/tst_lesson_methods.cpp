// Private lessons on a real Pranaserver: purchases (paid, gift, from the
// balance, scanned) with their package and payment row, uses that lower
// the lessons left, and every refusal leaving the database as it was.

#include "contract/ServerProxy.h"
#include "contract/packets/LessonPacket.h"
#include "platform/base/rpc/RpcClient.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// The compiler joins these literals into one string, run as a single exec in initTestCase. The
// three balances matter: L01 can pay from its card, L02 is kept short at 50, and L03 owns package
// 104. Fixed package ids let the use tests name a package directly.
const char kFixture[] =
    "insert into Member (M_Hykh, M_Hymc, M_Money) values ('L01', '甲', 500), ('L02', '乙', 50), ('L03', '丙', 0);"
    // id 101 expired yesterday, 102 expires today, 103 has no expiry, 104 belongs to L03
    "insert into Sjgl (ID, Sjgl_ID, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Sl, Sjgl_Sysl, Sjgl_Dqrq) values "
    "(101, 'F101', 'L01', '王教练', '瑜伽', 5, 5, '2026-12-13'),"
    "(102, 'F102', 'L01', '王教练', '普拉提', 5, 5, '2026-12-14'),"
    "(103, 'F103', 'L01', '李教练', '冥想', 5, 3, ''),"
    "(104, 'F104', 'L03', '李教练', '冥想', 5, 5, '')";

// The defaults are valid: 10 lessons at 100 make 1000, of which 800 is paid in cash. An entry in
// changes replaces the default under the same key, so each test row states just what differs.
QVariantMap purchase(const QVariantMap &changes = {})
{
    QVariantMap m{{"Gmrq", "2026-12-14"}, {"Dqrq", "2027-12-14"}, {"Hykh", "L01"}, {"Ygmc", "王教练"},
                  {"Xmmc", "瑜伽"}, {"Dj", 100.0}, {"Sl", 10}, {"Ssje", 800.0}, {"Fkfs", "现金"},
                  {"Bz", "十节"}, {"U_Name", "amy"}, {"Chain_ID", "01"}, {"Sjgl_Zt", "购买"}, {"fkbz", ""}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        m[it.key()] = it.value();
    return m;
}

// Item, coach, Sysl 99 and the 2099 expiry are deliberately untrue. A server that believed the
// packet instead of the stored package would fail the expectations on the journal row, the count
// left and the expired package.
QVariantMap lessonUse(int id, int count, const QString &card = QStringLiteral("L01"))
{
    return {{"rq", "2026-12-14 10:00"}, {"xmmc", "随便"}, {"sl", count}, {"hykh", card}, {"jsjl", "随便"},
            {"U_Name", "amy"}, {"Chain_ID", "01"}, {"bz", "上课"}, {"id", id}, {"Sysl", 99}, {"Dqrq", "2099-01-01"}};
}

} // namespace

// Maps from purchase() and lessonUse() go through buy() and use(), and the result is read back
// with SQL through row(). Refusal tests take footprint() before and after the call. The slots
// share one database and Qt Test runs them in declaration order, so bookings made by one test are
// still there in the next.
class TstLessonMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Declared after server, so it is destroyed first and the client goes before the server it
    // talks to.
    std::unique_ptr<TServerMethods1Client> proxy;
    ServerQueries db;

    // Returns the server's status, 0 for a booking. The message is then the new package's Sjgl_ID,
    // which the tests use to find its rows; otherwise it is the refusal text.
    int buy(const QVariantMap &m, QString *message)
    {
        return proxy->Update_Sjgl(*message, packetByName(packets::lessonPurchaseFields(), m));
    }
    // Returns 0 when the use is booked, with the number of lessons left as the message.
    int use(const QVariantMap &m, QString *message)
    {
        return proxy->Update_Sjxf(*message, packetByName(packets::lessonUseFields(), m));
    }
    // Joins the first result row with '|'. With no row, value(0) yields an empty one and the
    // result is an empty string, so a missing record fails the comparison.
    QString row(const QString &sql)
    {
        QStringList cells;
        for (const QVariant &v : db.select(sql).rows.value(0))
            cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }
    // Counts catch added or removed rows, the sum of Sjgl_Sysl catches lessons taken off a
    // package, and the joined M_Money values catch a charged balance. Bill_No is counted too, so a
    // refusal may not leave a number row behind.
    QString footprint()
    {
        QStringList all;
        for (const QString &sql :
             {QStringLiteral("select count(*), sum(Sjgl_Sysl) from Sjgl"), QStringLiteral("select count(*) from Sjxf"),
              QStringLiteral("select count(*) from Hyjfjl"), QStringLiteral("select count(*) from Bill_No"),
              QStringLiteral("select group_concat(M_Money, ',') from Member")})
            all << row(sql);
        return all.join(QLatin1Char(';'));
    }

private Q_SLOTS:
    // The steps depend on each other: db works through proxy, proxy needs the started server, and
    // the Users row for amy has to exist before czydl is called with that name.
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

    void purchasesReadBack_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("package"); // Sl, Sysl, Ssje, Fkfs, Zt, Dqrq
        QTest::addColumn<QString>("payment"); // Jfje, Yhje, Fkfs, Bz, U_Name, Chain_ID
        QTest::addColumn<double>("balance");
        // Ten lessons at 100 make 1000; 800 paid leaves 200 as the discount in Hyjfjl_Yhje. Cash
        // does not touch the card balance of 500.
        QTest::newRow("paid 80 of 100") << QVariantMap{} << "10|10|800|现金|购买|2027-12-14" << "800|200|现金|十节|amy|01" << 500.0;
        // With nothing paid the whole 1000 is discount. The package text ends in '|' because the
        // empty expiry is stored as an empty last cell.
        QTest::newRow("gift keeps its method")
            << QVariantMap{{"Ssje", 0.0}, {"Sjgl_Zt", "赠送"}, {"Dqrq", ""}} << "10|10|0|现金|赠送|"
            << "0|1000|现金|十节|amy|01" << 500.0;
        // Three lessons make 300, 299.5 paid leaves a discount of 0.5, and the card drops from 500
        // to 200.5.
        QTest::newRow("stored value") << QVariantMap{{"Sl", 3}, {"Ssje", 299.5}, {"Fkfs", "储值卡"}}
                                      << "3|3|299.5|储值卡|购买|2027-12-14" << "299.5|0.5|储值卡|十节|amy|01" << 200.5;
    }
    void purchasesReadBack()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, package);
        QFETCH(QString, payment);
        QFETCH(double, balance);
        // The stored-value row spends from this card, so the balance is put back to 500 to keep
        // each data row independent of the ones before it.
        QVERIFY(db.exec(QStringLiteral("update Member set M_Money = 500 where M_Hykh = 'L01'")));
        QString msg;
        QCOMPARE(buy(purchase(changes), &msg), 0);
        const QString id = msg;
        QVERIFY(!id.isEmpty());
        QCOMPARE(row(QStringLiteral("select Sjgl_Sl, Sjgl_Sysl, Sjgl_Ssje, Sjgl_Fkfs, Sjgl_Zt, Sjgl_Dqrq from Sjgl "
                                    "where Sjgl_ID = '%1'").arg(id)),
                 package);
        // Sjgl_jrrq is not in the purchase map; the expected value is the time the TestServer was
        // started with.
        QCOMPARE(row(QStringLiteral("select Sjgl_jrrq, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Dj from Sjgl where Sjgl_ID = '%1'").arg(id)),
                 QStringLiteral("2026-12-14 10:00:00|L01|王教练|瑜伽|100"));
        // The count of 1 is what makes the max() columns trustworthy: they are then the values of
        // the single payment row tied to this package by Hyjfjl_djid.
        QCOMPARE(row(QStringLiteral("select count(*), max(Hyjfjl_Jfje), max(Hyjfjl_Yhje), max(Hyjfjl_Fkfs), max(Hyjfjl_Bz), "
                                    "max(U_Name), max(Chain_ID) from Hyjfjl where Hyjfjl_zt = 7 and Hyjfjl_djid = '%1'")
                         .arg(id)),
                 QStringLiteral("1|") + payment);
        QCOMPARE(db.value(QStringLiteral("select M_Money from Member where M_Hykh = 'L01'")).toDouble(), balance);
    }

    void purchaseRefusals_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown card") << QVariantMap{{"Hykh", "NOPE"}} << "不存在";
        QTest::newRow("no card") << QVariantMap{{"Hykh", ""}} << "请先选择会员";
        QTest::newRow("purchase date") << QVariantMap{{"Gmrq", "2026-13-01"}} << "购买日期";
        QTest::newRow("expiry") << QVariantMap{{"Dqrq", "tomorrow"}} << "到期日期";
        // Ssje is set to 0 as well, because the default 800 would also exceed a total of 0 and
        // could be refused for that reason instead.
        QTest::newRow("quantity 0") << QVariantMap{{"Sl", 0}, {"Ssje", 0.0}} << "购买数量";
        QTest::newRow("quantity -1") << QVariantMap{{"Sl", -1}, {"Ssje", 0.0}} << "购买数量";
        QTest::newRow("negative price") << QVariantMap{{"Dj", -1.0}, {"Ssje", 0.0}} << "负数";
        QTest::newRow("negative paid") << QVariantMap{{"Ssje", -1.0}} << "负数";
        // One cent above 10 x 100, so the limit itself is tested and not just a grossly wrong
        // amount.
        QTest::newRow("paid above total") << QVariantMap{{"Ssje", 1000.01}} << "实收金额不能大于金额合计";
        QTest::newRow("unknown status") << QVariantMap{{"Sjgl_Zt", "退货"}} << "购买状态";
        QTest::newRow("paid gift") << QVariantMap{{"Sjgl_Zt", "赠送"}} << "赠送";
        // L02 holds 50, so 50.01 is short by one cent while still far below the total of 1000.
        QTest::newRow("short balance") << QVariantMap{{"Hykh", "L02"}, {"Fkfs", "储值卡"}, {"Ssje", 50.01}} << "卡内余额不足";
        QTest::newRow("no method for money") << QVariantMap{{"Fkfs", ""}} << "付款方式";
    }
    void purchaseRefusals()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, message);
        const QString before = footprint();
        QString msg;
        QVERIFY(buy(purchase(changes), &msg) != 0);
        QVERIFY2(msg.contains(message), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // A scanned payment whose save failed is retried with its number: the
    // retry books it on the kind-7 row, a further save is refused.
    void scannedOrderBookedOnce()
    {
        const QString order = QStringLiteral("WFK20261214100000LESSON1");
        QString msg;
        // The unknown card makes this first save fail after the order number was sent; the number
        // must stay usable for the retry below.
        QVERIFY(buy(purchase({{"Hykh", "NOPE"}, {"Fkfs", "微信"}, {"fkbz", order}}), &msg) != 0);
        QCOMPARE(buy(purchase({{"Fkfs", "微信"}, {"fkbz", order}}), &msg), 0);
        QCOMPARE(row(QStringLiteral("select count(*), max(Hyjfjl_zt), max(Hyjfjl_djid) from Hyjfjl where Hyjfjl_Fkdh = '%1'").arg(order)),
                 QStringLiteral("1|7|") + msg);
        const QString before = footprint();
        QVERIFY(buy(purchase({{"Fkfs", "微信"}, {"fkbz", order}}), &msg) != 0);
        QVERIFY2(msg.contains(QStringLiteral("已经入账")), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    void useLowersTheCount()
    {
        // Package 103 starts with 3 lessons, so using 2 leaves 1, whatever the packet's Sysl of 99
        // says.
        QString msg;
        // The package's own item and coach are booked, not the packet's.
        QCOMPARE(use(lessonUse(103, 2), &msg), 0);
        QCOMPARE(msg, QStringLiteral("1"));
        QCOMPARE(db.value(QStringLiteral("select Sjgl_Sysl from Sjgl where ID = 103")).toInt(), 1);
        QCOMPARE(row(QStringLiteral("select top 1 Sjxf_rq, Sjxf_Hykh, Sjxf_Xmmc, Sjxf_Sl, Sjxf_Jsjl, Sjxf_Sysl, Sjxf_Bz, U_Name, "
                                    "Chain_ID from Sjxf order by ID desc")),
                 QStringLiteral("2026-12-14 10:00|L01|冥想|2|李教练|1|上课|amy|01"));
        // Expiring today still counts; the last lesson left may be used.
        QCOMPARE(use(lessonUse(102, 5), &msg), 0);
        QCOMPARE(msg, QStringLiteral("0"));
    }

    void useRefusals_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        // Package 104 belongs to L03, has 5 lessons left and no expiry, so in the quantity rows
        // the count alone can cause the refusal; 6 is one more than it holds.
        QTest::newRow("quantity 0") << 104 << 0 << "L03" << "消费次数必须大于0";
        QTest::newRow("quantity -1") << 104 << -1 << "L03" << "“消费次数”为-1，超出了允许的范围";
        QTest::newRow("more than left") << 104 << 6 << "L03" << "剩余次数小于消费次数";
        // Package 101 still has 5 lessons and the packet claims an expiry in 2099, so the refusal
        // must come from the stored date.
        QTest::newRow("expired yesterday") << 101 << 1 << "L01" << "已经到期";
        QTest::newRow("another card's package") << 104 << 1 << "L01" << "不属于会员";
        QTest::newRow("no such package") << 999 << 1 << "L01" << "请选择要消费的私教项目";
    }
    void useRefusals()
    {
        QFETCH(int, id);
        QFETCH(int, count);
        QFETCH(QString, card);
        QFETCH(QString, message);
        const QString before = footprint();
        QString msg;
        QVERIFY(use(lessonUse(id, count, card), &msg) != 0);
        QVERIFY2(msg.contains(message), qPrintable(msg));
        QCOMPARE(footprint(), before);
    }

    // Two desks using the last lesson at the same moment: one is booked.
    void lastLessonRace()
    {
        QVERIFY(db.exec(QStringLiteral("insert into Sjgl (ID, Sjgl_ID, Sjgl_Hykh, Sjgl_Sl, Sjgl_Sysl) values (200, 'F200', 'L03', 1, 1)")));
        const int usesBefore = db.value(QStringLiteral("select count(*) from Sjxf")).toInt();
        std::vector<std::unique_ptr<RpcClient>> desks;
        // Four connections compete for the single lesson. They are opened before any thread
        // starts, so connecting does not spread the calls out in time.
        for (int i = 0; i < 4; ++i)
            desks.push_back(server.connect(testIdentity(QStringLiteral("DESK%1").arg(i))));
        std::atomic<int> ok{0}, refused{0}, broken{0};
        std::vector<std::thread> threads;
        const Packet p = packetByName(packets::lessonUseFields(), lessonUse(200, 1, QStringLiteral("L03")));
        for (auto &desk : desks) {
            // The client pointer is copied into c for each thread. The counters and the packet are
            // captured by reference, which holds because the threads are joined before this
            // function ends.
            threads.emplace_back([&, c = desk.get()] {
                TServerMethods1Client s(c);
                // An exception leaving a thread function would end the whole test program, so a
                // failed call is counted and judged later on the main thread.
                try {
                    QString msg;
                    (s.Update_Sjxf(msg, p) == 0 ? ok : refused)++;
                } catch (const RpcError &) {
                    broken++;
                }
            });
        }
        // Join before the first QCOMPARE: a failed check returns at once, and destroying a thread
        // that is still joinable terminates the process.
        for (auto &t : threads)
            t.join();
        // The three losers must get an ordinary refusal, not an RpcError.
        QCOMPARE(broken.load(), 0);
        QCOMPARE(ok.load(), 1);
        QCOMPARE(refused.load(), 3);
        QCOMPARE(db.value(QStringLiteral("select Sjgl_Sysl from Sjgl where ID = 200")).toInt(), 0);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Sjxf")).toInt(), usesBefore + 1);
    }
};

// Generates a main() without a GUI. The .moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TstLessonMethods)
#include "tst_lesson_methods.moc"
