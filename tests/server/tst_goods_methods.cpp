// Goods, purchasing and the front-desk sale on a real Pranaserver: the
// goods save (dialog and import), delete and re-typing; purchases and
// returns through the one stock routine; the sale's bill with its stock,
// balance, points, settlement of bills on account and scanned payments.
// Every refusal is checked to leave the database as it was.

#include "contract/ServerProxy.h"
#include "contract/packets/GoodsPacket.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace {

// Each case builds packets in the shape the dialogs send, calls a server method through the proxy,
// then reads the tables back with plain SQL. One server, connection and database serve all the
// cases, and nothing is reset between them, so a case starts from the stock, balances and bills
// the ones before it left. The cases therefore depend on their order: W01 must be back at 20 and
// M01 at 5 before the sale refusals run. Refused calls are judged by comparing a text of the
// written tables from before and after.
const char kFixture[] =
    "insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('02', '分店B', 0);"
    "insert into Goods_Class (Father_Num, Child_Num, NoteName) values ('00000001', '00000002', '饮料');"
    "insert into Goods_Class (Father_Num, Child_Num, NoteName) values ('00000001', '00000003', '器材');"
    "insert into Goods_Class (Father_Num, Child_Num, NoteName) values ('00000003', '00000004', '饮料');"
    // number, name, category, stocked (0) or not, purchase price, sale price
    "insert into Goods (Goods_ID, Goods_Mc, Goods_Lx, Goods_Kcsp, Goods_Jhje, Goods_Xsje, Goods_zt) values "
    "('W01', '矿泉水', '00000002', 0, 1, 3, 1),"
    "('M01', '瑜伽垫', '00000003', 0, 50, 120, 1),"
    "('S01', '私教指导', '00000001', 1, 0, 200, 1),"
    "('B01', '只在B店', '00000002', 0, 5, 10, 1),"
    "('H01', '有历史', '00000002', 0, 5, 10, 1),"
    "('H02', '有消费', '00000002', 1, 0, 10, 1),"
    "('H03', '有兑换', '00000002', 0, 5, 10, 1),"
    "('D01', '可删除', '00000002', 0, 5, 10, 1);"
    "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('B01', '02', '分店B', 4), ('D01', '01', '总店', 2),"
    "('W01', '01', '总店', 20), ('M01', '01', '总店', 5);"
    "insert into StockChange (Goods_ID, Chain_ID, zt, sl) values ('H01', '01', 2, 1);"
    "insert into Consumption (Consumption_id, Consumption_Spid, Consumption_sl) values ('X', 'H02', 1);"
    "insert into Exchange (Exchange_Spid, Exchange_Sl) values ('H03', 1);"
    "update Xtcs set Xtcs_Jsrjf = 10;"
    "insert into Member (M_Hykh, M_Hymc, M_zt, M_Money, M_Jf, M_Xfje, M_JsrID) values "
    "('C01', '储值会员', 0, 100, 0, 0, 'J01'),"
    "('C02', '挂账会员', 0, 0, 0, 0, ''),"
    "('C03', '停用会员', 2, 100, 0, 0, ''),"
    "('J01', '介绍人', 0, 0, 0, 0, '')";

// This name appears again in the log and movement rows that the cases compare, so the packets and
// the expected values take it from one place.
QString admin() { return QStringLiteral("admin"); }
// Has to match the Chain_Name the fixture gives to chain 01, since a stock row made by a purchase
// is compared with it.
QString headOffice() { return QStringLiteral("总店"); }

// One sale line, filled by position: number, price, quantity, then the rate. The rate multiplies
// the line total, so leaving it out means full price, and 0.85 charges 85 percent.
struct CartLine {
    QString id;
    double price;
    double quantity;
    double rate = 1;
};

} // namespace

// The members depend on each other in the order they are declared: the proxy uses the connection's
// raw pointer, and the query helper uses the proxy's. Destruction runs in reverse, so both clients
// go before the connection, and the connection before the server. Moving a member changes that.
class TstGoodsMethods : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    std::unique_ptr<RpcClient> con;
    std::unique_ptr<TServerMethods1Client> proxy;
    // Default-made and of no use until initTestCase assigns one that is bound to the proxy.
    ServerQueries db;

    // Makes a complete goods packet from the few values a case cares about. Without overrides it
    // is a new stocked item (zt true, Goods_Kcsp 0) bought at 2 and sold at 5, with no opening
    // stock; a case sends zt false to change an existing item.
    Packet goods(const QVariantMap &values, bool import = false)
    {
        QVariantMap v{{QStringLiteral("Goods_zt"), true},      {QStringLiteral("Goods_Kcsp"), 0},
                      {QStringLiteral("Goods_Jhje"), 2.0},     {QStringLiteral("Goods_Xsje"), 5.0},
                      {QStringLiteral("Goods_Rgfw"), false},   {QStringLiteral("Goods_Dhjfzt"), false},
                      {QStringLiteral("Goods_Dhjf"), 0},       {QStringLiteral("Kcsl"), 0.0},
                      {QStringLiteral("zt"), true},            {QStringLiteral("Goods_Lx"), QStringLiteral("00000002")},
                      {QStringLiteral("Chain_ID"), QStringLiteral("01")}, {QStringLiteral("Chain_Name"), headOffice()},
                      {QStringLiteral("U_Name"), admin()}};
        // The overrides go in after the defaults, so a case's value replaces the default under the
        // same key.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            v[it.key()] = it.value();
        // Import and dialog have different field lists; the values are matched to either by name,
        // so one map serves both.
        return packetByName(import ? packets::goodsImportFields() : packets::goodsFields(), v);
    }
    // Purchase lines from pairs of number and quantity, all at one price. The values are placed by
    // position and must follow the order of purchaseLineFields. The goods name is left blank,
    // which matters to the refusals that quote it.
    Packet lines(const QList<QPair<QString, double>> &idQty, double price = 2.0)
    {
        QList<QVariantList> rows;
        for (const auto &l : idQty)
            rows << QVariantList{l.first, QString(), QString(), price, l.second, price * l.second, QString(), 0.0, price};
        return packetOf(packets::purchaseLineFields(), rows);
    }
    // Buying in and returning take the same arguments, so one flag picks the method. A return is
    // sent with a positive quantity; the server stores it as negative.
    int purchase(const Packet &p, bool isReturn, QString *msg, const QString &chain = QStringLiteral("01"),
                 const QString &chainName = QStringLiteral("总店"))
    {
        return isReturn ? proxy->Update_Goods_Th(*msg, p, chain, chainName, admin())
                        : proxy->Update_Goods_Jh(*msg, p, chain, chainName, admin());
    }
    // The bill's header, by position in saleHeaderFields. Mode 0 is a sale, 1 the settlement of
    // bills on account and 2 a return. The chain's name stays that of the head office whichever
    // chain number is passed.
    Packet header(const QString &card, double paid, const QString &method, int jf, int mode,
                  const QString &orderNo = QString(), double czk = -1, const QString &chain = QStringLiteral("01"))
    {
        // czk -1: what the dialog sends (the amount paid by card, else 0).
        const double storedValue = czk >= 0 ? czk : (method == QStringLiteral("储值卡") ? paid : 0.0);
        return packetOf(packets::saleHeaderFields(),
                        {{card, paid, 0.0, QStringLiteral("备注"), admin(), chain, headOffice(), method, storedValue, jf, mode,
                          QStringLiteral("01"), orderNo}});
    }
    // Sale lines by position in saleLineFields. The total comes from the same saleLineTotal the
    // dialog uses and goes out unrounded, so 1 x 12.34 x 0.85 is sent as 10.489.
    Packet cart(const QList<CartLine> &ls)
    {
        QList<QVariantList> rows;
        for (const CartLine &l : ls)
            rows << QVariantList{l.id, QString(), QString(), l.price, l.quantity, l.rate,
                                 packets::saleLineTotal(l.quantity, l.price, l.rate).toDouble(), QString(), QString(),
                                 l.price, 0};
        return packetOf(packets::saleLineFields(), rows);
    }
    // Posts one bill and returns the server's code, 0 for saved. The server hands the bill number
    // back through its second argument; a case that doesn't need it leaves billId null.
    int sale(const Packet &h, const Packet &c, QString *msg, QString *billId = nullptr)
    {
        QString id;
        const int rc = proxy->Update_Hyxf(*msg, id, h, c);
        if (billId)
            *billId = id;
        return rc;
    }
    // Reads 0 when there is no stock row as well as when the row holds 0, because an empty result
    // converts to 0. A case that must prove a row is absent asks isValid instead, as the service
    // item's check does.
    double stockOf(const QString &id, const QString &chain = QStringLiteral("01"))
    {
        return db.value(QStringLiteral("select Stock_Sl from Stock where Goods_ID = '%1' and Chain_ID = '%2'").arg(id, chain))
            .toDouble();
    }
    // Everything a goods or sale method may write, as one text.
    QString footprint()
    {
        QStringList cells;
        for (const QString &sql : {
                 QStringLiteral("select * from Goods order by Goods_ID"),
                 QStringLiteral("select * from Stock order by Goods_ID, Chain_ID"),
                 QStringLiteral("select * from StockChange order by ID"),
                 QStringLiteral("select * from Consumption order by ID"),
                 QStringLiteral("select * from Hyjfjl order by ID"),
                 QStringLiteral("select M_Hykh, M_Money, M_Jf, M_Xfje from Member order by M_Hykh"),
                 QStringLiteral("select count(*) from UseLog"),
                 QStringLiteral("select count(*) from Bill_No"),
             })
            for (const PacketRow &r : db.select(sql).rows)
                for (const QVariant &v : r)
                    cells << v.toString();
        return cells.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    // Runs once before the first case. The server has to be up before the connection, and the
    // proxy has to exist before the query helper that wraps it; the fixture goes in last, through
    // that helper.
    void initTestCase()
    {
        QVERIFY(server.start());
        con = server.connect();
        proxy = std::make_unique<TServerMethods1Client>(con.get());
        db = ServerQueries(proxy.get());
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
    }

    void categoryNumbersAreUnique()
    {
        // Category numbers are eight digits, padded with zeros on the left.
        QCOMPARE(packets::categoryNumber(42), QStringLiteral("00000042"));
        // The index settles two desks that numbered a category alike.
        QVERIFY(db.exec(QStringLiteral("insert into Goods_Class (Father_Num, Child_Num, NoteName) values ('00000001', '00000090', 'a')")));
        // Same parent and same number under another name: the insert itself has to fail, and the
        // count of 1 below shows that the first row stayed alone.
        QVERIFY(!db.exec(QStringLiteral("insert into Goods_Class (Father_Num, Child_Num, NoteName) values ('00000001', '00000090', 'b')")));
        QCOMPARE(db.value(QStringLiteral("select count(*) from Goods_Class where Child_Num = '00000090'")).toInt(), 1);
    }

    void addAndChangeGoods()
    {
        QString msg;
        // A new stocked item with an opening stock: its stock row and a kind-1 movement.
        QCOMPARE(proxy->Update_Goods(msg, goods({{QStringLiteral("Goods_ID"), QStringLiteral("N01")},
                                                 {QStringLiteral("Goods_Mc"), QStringLiteral(" 能量棒 ")},
                                                 {QStringLiteral("Goods_Tm"), QStringLiteral("690001")},
                                                 {QStringLiteral("Kcsl"), 12.0}})),
                 0);
        const Packet g = db.select(QStringLiteral("select Goods_Mc, Goods_Mcjm, Goods_Lx, Goods_Kcsp, Goods_Jhje from Goods where Goods_ID = 'N01'"));
        // The name was sent with a blank on each side and is stored without them; its short code
        // nlb is made by the server from the initials of the name's pinyin. The price of 2 is the
        // helper's default.
        QCOMPARE(g.rows.value(0), (PacketRow{QStringLiteral("能量棒"), QStringLiteral("nlb"), QStringLiteral("00000002"), 0, 2.0}));
        QCOMPARE(stockOf(QStringLiteral("N01")), 12.0);
        const Packet m = db.select(QStringLiteral("select zt, sl, dj, Chain_ID, U_Name from StockChange where Goods_ID = 'N01'"));
        QCOMPARE(m.rows.size(), 1);
        QCOMPARE(m.rows[0], (PacketRow{1, 12.0, 2.0, QStringLiteral("01"), admin()}));

        // A service: no stock, no purchase price, whatever was sent.
        QCOMPARE(proxy->Update_Goods(msg, goods({{QStringLiteral("Goods_ID"), QStringLiteral("N02")},
                                                 {QStringLiteral("Goods_Mc"), QStringLiteral("推拿")},
                                                 {QStringLiteral("Goods_Kcsp"), 1}, {QStringLiteral("Goods_Rgfw"), true},
                                                 {QStringLiteral("Kcsl"), 5.0}})),
                 0);
        QCOMPARE(db.value(QStringLiteral("select Goods_Jhje from Goods where Goods_ID = 'N02'")).toDouble(), 0.0);
        QVERIFY(!db.value(QStringLiteral("select 1 from Stock where Goods_ID = 'N02'")).isValid());

        // A change keeps the number and ignores the stock quantity.
        QCOMPARE(proxy->Update_Goods(msg, goods({{QStringLiteral("Goods_ID"), QStringLiteral("N01")},
                                                 {QStringLiteral("Goods_Mc"), QStringLiteral("蛋白棒")},
                                                 {QStringLiteral("Goods_Xsje"), 9.5},
                                                 {QStringLiteral("Kcsl"), 99.0}, {QStringLiteral("zt"), false}})),
                 0);
        QCOMPARE(db.select(QStringLiteral("select Goods_Mc, Goods_Xsje from Goods where Goods_ID = 'N01'")).rows.value(0),
                 (PacketRow{QStringLiteral("蛋白棒"), 9.5}));
        QCOMPARE(stockOf(QStringLiteral("N01")), 12.0);
    }

    void goodsRefusals_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("import");
        QTest::addColumn<QString>("message");
        // Sent in lower case and still found to be in use; the message names the item as W01.
        QTest::newRow("number in use") << QVariantMap{{QStringLiteral("Goods_ID"), QStringLiteral("w01")}, {QStringLiteral("Goods_Mc"), QStringLiteral("x")}}
                                       << false << QStringLiteral("商品编码[W01]已经存在，请重新输入！");
        QTest::newRow("change of an unknown item") << QVariantMap{{QStringLiteral("Goods_ID"), QStringLiteral("ZZ")}, {QStringLiteral("Goods_Mc"), QStringLiteral("x")}, {QStringLiteral("zt"), false}}
                                                   << false << QStringLiteral("商品编码[ZZ]不存在，不能修改！");
        // Two blanks count as no name, since the name is trimmed before it is checked.
        QTest::newRow("no name") << QVariantMap{{QStringLiteral("Goods_ID"), QStringLiteral("ZZ")}, {QStringLiteral("Goods_Mc"), QStringLiteral("  ")}}
                                 << false << QStringLiteral("商品名称不能为空，请重新输入！");
        QTest::newRow("negative opening stock") << QVariantMap{{QStringLiteral("Goods_ID"), QStringLiteral("ZZ")}, {QStringLiteral("Goods_Mc"), QStringLiteral("x")}, {QStringLiteral("Kcsl"), -1.0}}
                                                << false << QStringLiteral("“库存数量”为-1，超出了允许的范围（0至100000），不能保存！");
        QTest::newRow("import: unknown category") << QVariantMap{{QStringLiteral("Goods_ID"), QStringLiteral("ZZ")}, {QStringLiteral("Goods_Mc"), QStringLiteral("x")}, {QStringLiteral("splx"), QStringLiteral("零食")}, {QStringLiteral("Kcsl"), 3.0}}
                                                  << true << QStringLiteral("商品类型[零食]不存在！");
    }
    void goodsRefusals()
    {
        QFETCH(QVariantMap, values);
        QFETCH(bool, import);
        QFETCH(QString, message);
        const QString before = footprint();
        QString msg;
        // Any code but 0 counts as a refusal here; the message is what tells the cases apart.
        QVERIFY(proxy->Update_Goods(msg, goods(values, import)) != 0);
        QCOMPARE(msg, message);
        QCOMPARE(footprint(), before);
    }

    void importResolvesCategories_data()
    {
        QTest::addColumn<QString>("splx");
        QTest::addColumn<QString>("category");
        QTest::newRow("a number") << "00000003" << "00000003";
        // The fixture gives this name to 00000002 and 00000004, so a name alone is ambiguous and
        // the lower number has to win.
        QTest::newRow("a name: the oldest of two") << "饮料" << "00000002";
        QTest::newRow("empty: the root") << "" << "00000001";
    }
    void importResolvesCategories()
    {
        QFETCH(QString, splx);
        QFETCH(QString, category);
        // The function runs once for each data row against the same database. The static counter
        // lives on between the runs and gives I1, I2 and I3, so no row meets a number already in
        // use.
        static int n = 0;
        const QString id = QStringLiteral("I%1").arg(++n);
        QString msg;
        // Goods_Lx is overridden with the raw text as well. Its default is 00000002, the very
        // answer expected for the name, and would hide an import that never resolved it.
        QCOMPARE(proxy->Update_Goods(msg, goods({{QStringLiteral("Goods_ID"), id}, {QStringLiteral("Goods_Mc"), id},
                                                 {QStringLiteral("Goods_Lx"), splx}, {QStringLiteral("splx"), splx}},
                                                true)),
                 0);
        QCOMPARE(db.value(QStringLiteral("select Goods_Lx from Goods where Goods_ID = '%1'").arg(id)).toString(), category);
    }

    void deleteGoods()
    {
        QString msg;
        // Each has one kind of history in the fixture: H01 a stock movement, H02 a sale line, H03
        // an exchange. Any one of them is enough to block the delete.
        for (const char *id : {"H01", "H02", "H03"}) {
            const QString before = footprint();
            QCOMPARE(proxy->Delete_Goods(msg, QString::fromLatin1(id), admin()), 1);
            QVERIFY2(msg.contains(QStringLiteral("不能删除")), qPrintable(msg));
            QCOMPARE(footprint(), before);
        }
        // D01 still has 2 in stock at the head office. Stock without history doesn't block the
        // delete, and the stock row goes with the item.
        QCOMPARE(proxy->Delete_Goods(msg, QStringLiteral("D01"), admin()), 0);
        QVERIFY(!db.value(QStringLiteral("select 1 from Goods where Goods_ID = 'D01'")).isValid());
        QVERIFY(!db.value(QStringLiteral("select 1 from Stock where Goods_ID = 'D01'")).isValid());
        // The newest log entry must be the delete's own, so nothing that writes to the log may
        // come between the two.
        QCOMPARE(db.select(QStringLiteral("select top 1 U_Name, Content from UseLog order by ID desc")).rows.value(0),
                 (PacketRow{admin(), QStringLiteral("删除商品；商品编码[D01]商品名称[可删除]")}));
        QCOMPARE(proxy->Delete_Goods(msg, QStringLiteral("D01"), admin()), 1);
    }

    void retypeAllOrNone()
    {
        QString msg;
        const Packet three = packetOf(packets::retypeFields(), {{QStringLiteral("W01")}, {QStringLiteral("M01")}, {QStringLiteral("B01")}});
        QCOMPARE(proxy->Update_Spxx_lb(msg, QStringLiteral("00000004"), three), 0);
        // An exact count works because no earlier case puts goods into 00000004; the import by
        // name chose 00000002.
        QCOMPARE(db.value(QStringLiteral("select count(*) from Goods where Goods_Lx = '00000004'")).toInt(), 3);

        const QString before = footprint();
        QCOMPARE(proxy->Update_Spxx_lb(msg, QStringLiteral("00000099"), three), 1);
        QCOMPARE(msg, QStringLiteral("商品类型[00000099]不存在！"));
        // W01 is valid and comes first, so a routine that saved line by line would have moved it
        // to 00000002 before meeting NONE. The unchanged footprint shows that it did not.
        const Packet withUnknown = packetOf(packets::retypeFields(), {{QStringLiteral("W01")}, {QStringLiteral("NONE")}});
        QCOMPARE(proxy->Update_Spxx_lb(msg, QStringLiteral("00000002"), withUnknown), 1);
        QCOMPARE(msg, QStringLiteral("商品编码[NONE]不存在！"));
        QCOMPARE(footprint(), before);
    }

    void purchaseAndReturn()
    {
        QString msg;
        // P01 has no stock row yet: the first purchase has to make it. 10 in and 3 out leave 7,
        // both in the stock and as the sum of the movements, 10 + (-3).
        QVERIFY(db.exec(QStringLiteral("insert into Goods (Goods_ID, Goods_Mc, Goods_Kcsp) values ('P01', '进货测试', 0)")));
        QCOMPARE(purchase(lines({{QStringLiteral("P01"), 10}}, 3.0), false, &msg), 0);
        QCOMPARE(purchase(lines({{QStringLiteral("P01"), 3}}, 3.0), true, &msg), 0);
        QCOMPARE(stockOf(QStringLiteral("P01")), 7.0);
        // The purchase summary's net quantity and the movement detail's in and out.
        QCOMPARE(db.value(QStringLiteral("select sum(sl) from StockChange where Goods_ID = 'P01' and zt in (1, 2, 3)")).toDouble(), 7.0);
        const Packet kinds = db.select(QStringLiteral("select zt, ztsm, sl, dj, Chain_ID from StockChange where Goods_ID = 'P01' order by ID"));
        QCOMPARE(kinds.rows.size(), 2);
        QCOMPARE(kinds.rows[0], (PacketRow{2, QStringLiteral("商品进货"), 10.0, 3.0, QStringLiteral("01")}));
        QCOMPARE(kinds.rows[1], (PacketRow{3, QStringLiteral("采购退货"), -3.0, 3.0, QStringLiteral("01")}));

        // Goods stocked only at branch B are bought in at A: A's row is made.
        QCOMPARE(purchase(lines({{QStringLiteral("B01"), 2}}), false, &msg), 0);
        QCOMPARE(stockOf(QStringLiteral("B01")), 2.0);
        QCOMPARE(stockOf(QStringLiteral("B01"), QStringLiteral("02")), 4.0);
        QCOMPARE(db.value(QStringLiteral("select Chain_Name from Stock where Goods_ID = 'B01' and Chain_ID = '01'")).toString(), headOffice());
    }

    void purchaseRefusals_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("isReturn");
        QTest::addColumn<QString>("message");
        // A line is named by its goods, as the other refusals name them.
        QTest::newRow("a -1 line") << "W01" << -1.0 << false << "第2行（W01 矿泉水）的“进货数量”为-1，超出了允许的范围（0至100000），不能保存！";
        QTest::newRow("a 0 return") << "W01" << 0.0 << true << "商品[矿泉水]的数量必须大于0！";
        // M01 has 5 in stock at this point, so a return of 6 is one too many.
        QTest::newRow("return beyond stock") << "M01" << 6.0 << true << "商品[瑜伽垫]库存不足！";
        QTest::newRow("unknown goods") << "XX" << 1.0 << false << "商品编码[XX]不存在！";
        QTest::newRow("goods not stocked") << "S01" << 1.0 << false << "商品[私教指导]不计库存，不能进货或退货！";
    }
    void purchaseRefusals()
    {
        QFETCH(QString, id);
        QFETCH(double, quantity);
        QFETCH(bool, isReturn);
        QFETCH(QString, message);
        const QString before = footprint();
        QString msg;
        // A good first line is rolled back with the refused one.
        Packet p = lines({{QStringLiteral("W01"), 1}, {id, quantity}});
        // The refusal of the -1 line quotes the goods name, which lines() leaves blank, so it is
        // filled in from the database. The unknown number XX finds no name and keeps an empty one.
        for (PacketRow &row : p.rows)
            row[1] = db.value(QStringLiteral("select Goods_Mc from Goods where Goods_ID = '%1'").arg(row[0].toString())).toString();
        QCOMPARE(purchase(p, isReturn, &msg), 1);
        QCOMPARE(msg, message);
        QCOMPARE(footprint(), before);
    }

    void returnBeyondStockWhenAllowed()
    {
        QString msg;
        // With this setting on, stock may go below zero: 5 - 6 = -1. The purchase of 6 brings M01
        // back to 5 and the setting is switched off again, as the sale refusals count on both. A
        // check that fails in between leaves the setting on for the cases after it.
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Lkcxs = 1")));
        QCOMPARE(purchase(lines({{QStringLiteral("M01"), 6}}), true, &msg), 0);
        QCOMPARE(stockOf(QStringLiteral("M01")), -1.0);
        QCOMPARE(purchase(lines({{QStringLiteral("M01"), 6}}), false, &msg), 0);
        QVERIFY(db.exec(QStringLiteral("update Xtcs set Xtcs_Lkcxs = 0")));
    }

    void saleMoney()
    {
        // The line total and the bill total the dialog charges.
        QCOMPARE(packets::saleLineTotal(1, 12.34, 0.85).toDouble(), 10.489);
        QCOMPARE(packets::saleLineTotal(1, 12.34, 0.85).roundedToCents().toText(), QStringLiteral("10.49"));
        QCOMPARE(packets::purchaseLineTotal(3.0, 2.5).toText(), QStringLiteral("7.50"));

        QString msg, bill;
        // A card sale: stock, balance, points, spending, one payment row, introducer points.
        QCOMPARE(sale(header(QStringLiteral("C01"), 10.49, QStringLiteral("储值卡"), 1, packets::SaleNormal),
                      cart({{QStringLiteral("W01"), 12.34, 1, 0.85}, {QStringLiteral("S01"), 0, 1}}), &msg, &bill),
                 0);
        QVERIFY(!bill.isEmpty());
        QCOMPARE(stockOf(QStringLiteral("W01")), 19.0);
        const Packet m = db.select(QStringLiteral("select M_Money, M_Jf, M_Xfje from Member where M_Hykh = 'C01'"));
        QCOMPARE(m.rows[0], (PacketRow{89.51, 1, 10.49}));
        const Packet pay = db.select(QStringLiteral("select Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Fkfs, Hyjfjl_bcjf, Chain_ID from Hyjfjl where Hyjfjl_djid = '%1'").arg(bill));
        QCOMPARE(pay.rows.size(), 1);
        QCOMPARE(pay.rows[0], (PacketRow{9, 10.49, QStringLiteral("储值卡"), 1, QStringLiteral("01")}));
        QCOMPARE(db.value(QStringLiteral("select count(*) from Consumption where Consumption_id = '%1'").arg(bill)).toInt(), 2);
        QCOMPARE(db.value(QStringLiteral("select M_Jf from Member where M_Hykh = 'J01'")).toInt(), 1);
        // A sale's movement, kind 4, holds the quantity sold as a positive number although the
        // stock goes down. This is the reverse of purchases, where the sign follows the stock.
        const Packet mv = db.select(QStringLiteral("select zt, sl, dj, dzl from StockChange where Goods_ID = 'W01' and zt = 4"));
        QCOMPARE(mv.rows.value(0), (PacketRow{4, 1.0, 12.34, 0.85}));

        // The return of it: lines negative, stock and balance back, points taken off.
        QString returnBill;
        // Only the header's amount and points are negative; the cart line goes out as +1 and the
        // server turns it round. Bill line and kind-5 movement both read -1, while the stock rises
        // from 19 to 20.
        QCOMPARE(sale(header(QStringLiteral("C01"), -10.49, QStringLiteral("储值卡"), -1, packets::SaleReturn),
                      cart({{QStringLiteral("W01"), 12.34, 1, 0.85}}), &msg, &returnBill),
                 0);
        QVERIFY(returnBill != bill);
        QCOMPARE(stockOf(QStringLiteral("W01")), 20.0);
        QCOMPARE(db.select(QStringLiteral("select M_Money, M_Jf from Member where M_Hykh = 'C01'")).rows[0], (PacketRow{100.0, 0}));
        QCOMPARE(db.value(QStringLiteral("select Consumption_sl from Consumption where Consumption_id = '%1'").arg(returnBill)).toDouble(), -1.0);
        QCOMPARE(db.select(QStringLiteral("select Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_djid = '%1'").arg(returnBill)).rows.value(0),
                 (PacketRow{9, -10.49}));
        QCOMPARE(db.value(QStringLiteral("select sl from StockChange where zt = 5 and Goods_ID = 'W01'")).toDouble(), -1.0);
    }

    void saleRefusals_data()
    {
        QTest::addColumn<Packet>("head");
        QTest::addColumn<Packet>("lines");
        QTest::addColumn<QString>("message");
        const Packet one = cart({{QStringLiteral("W01"), 3, 1}});
        // C01 is back at exactly 100 after the sale and its return, so 100.01 is over by one cent.
        QTest::newRow("over the balance") << header(QStringLiteral("C01"), 100.01, QStringLiteral("储值卡"), 0, 0)
                                          << one << "卡内余额不足，不能选择储值卡结账！";
        // Each line alone fits the 5 in stock, but 2 + 4 = 6 does not. Lines for the same goods
        // have to be counted together.
        QTest::newRow("beyond stock") << header(QStringLiteral("C02"), 360, QStringLiteral("现金"), 0, 0)
                                      << cart({{QStringLiteral("M01"), 120, 2}, {QStringLiteral("M01"), 120, 4}})
                                      << "商品[瑜伽垫]库存不足！";
        QTest::newRow("a disabled member") << header(QStringLiteral("C03"), 3, QStringLiteral("现金"), 0, 0) << one
                                           << "该会员状态为不用，不能消费！";
        QTest::newRow("an unknown member") << header(QStringLiteral("C99"), 3, QStringLiteral("现金"), 0, 0) << one
                                           << "会员卡号[C99]不存在！";
        QTest::newRow("unknown goods") << header(QStringLiteral("C02"), 3, QStringLiteral("现金"), 0, 0)
                                       << cart({{QStringLiteral("W01"), 3, 1}, {QStringLiteral("XX"), 3, 1}})
                                       << "商品编码[XX]不存在！";
        QTest::newRow("a -1 line") << header(QStringLiteral("C02"), 3, QStringLiteral("现金"), 0, 0)
                                   << cart({{QStringLiteral("W01"), 3, -1}}) << "“消费数量”为-1，超出了允许的范围（0至100000），不能保存！";
        QTest::newRow("a negative sale") << header(QStringLiteral("C02"), -3, QStringLiteral("现金"), 0, 0) << one
                                         << "消费金额和积分不能小于0！";
        QTest::newRow("a positive return") << header(QStringLiteral("C02"), 3, QStringLiteral("现金"), 0, 2) << one
                                           << "退货金额和积分不能大于0！";
        QTest::newRow("a return on account") << header(QStringLiteral("C02"), 0, QStringLiteral("挂账"), 0, 2) << one
                                             << "退货不能挂账，请选择其它付款方式！";
        // The amount paid is 3 and the card amount is forced to 1. A card payment needs the two to
        // be equal; the next case sends a card amount with cash, which must be 0.
        QTest::newRow("card amount not the paid one") << header(QStringLiteral("C01"), 3, QStringLiteral("储值卡"), 0, 0, QString(), 1)
                                                      << one << "储值卡付款金额与实收金额不符！";
        QTest::newRow("card amount with cash") << header(QStringLiteral("C01"), 3, QStringLiteral("现金"), 0, 0, QString(), 3)
                                               << one << "储值卡付款金额与实收金额不符！";
        QTest::newRow("settlement with nothing open") << header(QStringLiteral("C01"), 3, QStringLiteral("现金"), 0, 1)
                                                      << one << "该会员没有挂账的消费单！";
        QTest::newRow("an empty cart") << header(QStringLiteral("C02"), 0, QStringLiteral("现金"), 0, 0)
                                       << packetOf(packets::saleLineFields()) << "请选择要消费的商品！";
        // Price and quantity each an amount and a count, their product not.
        QTest::newRow("a line beyond the largest amount")
            << header(QStringLiteral("C02"), 3, QStringLiteral("现金"), 0, 0) << cart({{QStringLiteral("W01"), 99999999, 2}})
            << "商品[矿泉水]的合计金额199999998.00元超过了允许的最大金额99999999.99元！";
    }
    void saleRefusals()
    {
        QFETCH(Packet, head);
        QFETCH(Packet, lines);
        QFETCH(QString, message);
        const QString before = footprint();
        QString msg;
        QCOMPARE(sale(head, lines, &msg), 1);
        QCOMPARE(msg, message);
        QCOMPARE(footprint(), before);
    }

    // Goods leave the stock when they are put on account, not when the bill is paid: W01 goes from
    // 20 to 18 and M01 from 5 to 4. The settlement of 6 + 120 + 200 = 326 closes all of the
    // member's open bills at its own branch with one new bill.
    void onAccountThenSettled()
    {
        QString msg, first, second, settlement;
        QCOMPARE(sale(header(QStringLiteral("C02"), 0, QStringLiteral("挂账"), 0, 0), cart({{QStringLiteral("W01"), 3, 2}}), &msg, &first), 0);
        QCOMPARE(sale(header(QStringLiteral("C02"), 0, QStringLiteral("挂账"), 0, 0),
                      cart({{QStringLiteral("M01"), 120, 1}, {QStringLiteral("S01"), 200, 1}}), &msg, &second),
                 0);
        // A bill on account at another branch stays open.
        QString elsewhere;
        QCOMPARE(sale(header(QStringLiteral("C02"), 0, QStringLiteral("挂账"), 0, 0, QString(), -1, QStringLiteral("02")),
                      cart({{QStringLiteral("B01"), 10, 1}}), &msg, &elsewhere),
                 0);
        QCOMPARE(stockOf(QStringLiteral("W01")), 18.0);
        QCOMPARE(stockOf(QStringLiteral("M01")), 4.0);
        // Taken after the three bills on account, so that any movement the settlement writes would
        // show in the count.
        const QString moves = db.value(QStringLiteral("select count(*) from StockChange")).toString();

        // Settled as preloaded: the stock does not move again.
        QCOMPARE(sale(header(QStringLiteral("C02"), 326, QStringLiteral("现金"), 32, 1),
                      cart({{QStringLiteral("W01"), 3, 2}, {QStringLiteral("M01"), 120, 1}, {QStringLiteral("S01"), 200, 1}}),
                      &msg, &settlement),
                 0);
        QCOMPARE(stockOf(QStringLiteral("W01")), 18.0);
        QCOMPARE(stockOf(QStringLiteral("M01")), 4.0);
        QCOMPARE(db.value(QStringLiteral("select count(*) from StockChange")).toString(), moves);
        // Hyjfjl_Jzid holds the number of the bill that settled the row and is empty while the row
        // is open. C02's earlier sales were all refused, so these four rows, in the order they
        // were saved, are all the member has.
        const Packet marked = db.select(QStringLiteral("select Hyjfjl_djid, Hyjfjl_Jzid from Hyjfjl where Hyjfjl_M_Hykh = 'C02' order by ID"));
        QCOMPARE(marked.rows.size(), 4);
        QCOMPARE(marked.rows[0], (PacketRow{first, settlement}));
        QCOMPARE(marked.rows[1], (PacketRow{second, settlement}));
        QCOMPARE(marked.rows[2], (PacketRow{elsewhere, QString()}));
        QCOMPARE(marked.rows[3], (PacketRow{settlement, QString()}));
        QCOMPARE(db.select(QStringLiteral("select M_Jf, M_Xfje from Member where M_Hykh = 'C02'")).rows[0], (PacketRow{32, 326.0}));

        // Nothing open any more; a changed settlement moves only the difference.
        QCOMPARE(sale(header(QStringLiteral("C02"), 3, QStringLiteral("现金"), 0, 1), cart({{QStringLiteral("W01"), 3, 1}}), &msg), 1);
        QCOMPARE(sale(header(QStringLiteral("C02"), 0, QStringLiteral("挂账"), 0, 0), cart({{QStringLiteral("W01"), 3, 2}}), &msg), 0);
        // Two W01 were on account, taking the stock from 18 to 16. The settlement lists three and
        // adds one M01, so just one more of each leaves: W01 ends at 15 and M01 at 3.
        QCOMPARE(sale(header(QStringLiteral("C02"), 9, QStringLiteral("现金"), 0, 1),
                      cart({{QStringLiteral("W01"), 3, 3}, {QStringLiteral("M01"), 120, 1}}), &msg),
                 0);
        QCOMPARE(stockOf(QStringLiteral("W01")), 15.0);
        QCOMPARE(stockOf(QStringLiteral("M01")), 3.0);
    }

    void scanPaidOnce()
    {
        // A scan collected, the save failed (beyond stock), the retry sends
        // the same order number: one charge, one bill; a second use is refused.
        QString msg, bill;
        // One header serves all three calls, so each carries the same order number.
        const Packet head = header(QStringLiteral("C02"), 240, QStringLiteral("微信"), 24, 0, QStringLiteral("WX0001"));
        // M01 has 3 left after the settlements: 9 is refused, 2 goes through. The refused bill
        // must not use up the order number, or the retry could not be saved.
        QCOMPARE(sale(head, cart({{QStringLiteral("M01"), 120, 9}}), &msg), 1);
        QCOMPARE(sale(head, cart({{QStringLiteral("M01"), 120, 2}}), &msg, &bill), 0);
        QCOMPARE(db.value(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_Fkdh = 'WX0001'")).toInt(), 1);
        QCOMPARE(db.value(QStringLiteral("select Hyjfjl_djid from Hyjfjl where Hyjfjl_Fkdh = 'WX0001'")).toString(), bill);
        const QString before = footprint();
        // The cart is different and in stock, so the order number alone is the reason for the
        // refusal.
        QCOMPARE(sale(head, cart({{QStringLiteral("W01"), 3, 1}}), &msg), 1);
        QCOMPARE(msg, QStringLiteral("付款单号[WX0001]已经入账，不能重复入账！"));
        QCOMPARE(footprint(), before);
    }
};

// Needs no display. Qt Test runs the private slots in the order they are declared, which the
// shared database relies on.
QTEST_GUILESS_MAIN(TstGoodsMethods)
#include "tst_goods_methods.moc"
