// The front-desk sale's rules without a window: line and bill totals, the
// points, the payment checks, the two packets as the dialog sends them
// (accepted by a real server), and the settlement's preload of the
// member's open bills on account; the dialog's pick list taking Enter.

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/lists/ListKit.h"
#include "core/public/Setup.h"
#include "members/logic/HyxfSaleLogic.h"
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Looks only at the first row, which is enough for the header packets compared here, and finds the
// column by field name, so the tests don't depend on column order.
QVariant cell(const Packet &p, const char *field)
{
    return p.rows.value(0).value(p.fieldIndex(QString::fromLatin1(field)));
}


// The default rate of 10 means one point per ten yuan, so a 30 yuan bill is worth 3 points. The
// tests pass mode 0 for a sale, 1 for settling an account and 2 for a return. The branch is fixed
// at 01, which must match the stock rows inserted in initTestCase and the branch asked for in the
// open-bill queries.
sale::Bill bill(const QString &card, Money total, const QString &method, int mode, double rate = 10)
{
    sale::Bill b;
    b.card = card;
    b.total = total;
    b.method = method;
    b.mode = mode;
    b.pointsRate = rate;
    b.userName = QStringLiteral("admin");
    b.userId = QStringLiteral("01");
    b.chainId = QStringLiteral("01");
    b.chainName = QStringLiteral("总店");
    return b;
}

// Sends a bill straight to the server without going through checkPayment, so a refusal seen
// through this helper is the server's own. It returns false on a refusal, whose text then reaches
// the sink. The bill's id is handed back through billId, which must not be null.
bool save(const sale::Bill &b, const QVector<sale::CartLine> &lines, QString *billId)
{
    const Packet head = sale::headerPacket(b);
    const Packet cart = sale::cartPacket(lines);
    // Held in a local so that it stays alive until CallServer has returned.
    const Saving saving = Saving::background();
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyxf(r, *billId, head, cart); });
}

} // namespace

// The tests share one server and its database, and Qt Test runs the slots in the order they are
// declared, so rows and balances left by one test are there for the next. Stock of W1 falls from
// 10 to 8 in onAccountPreloadedAndSettled, for example. Moving a test, or reusing its member
// cards, can change the figures that others expect; K2 and K3 are created inside their own tests
// for a clean start.
class TstGoodsSale : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    // The sink is installed before connecting so that messages from the connection are recorded
    // too, and the SQL needs the connection to be up. W1 is a stocked item with 10 at branch 01.
    // T1 has Goods_Kcsp 1 and no Stock row, yet it can be sold. K1 starts with 50 on the card, too
    // little for the bill settled later.
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values ('W1', '水', '瓶', 0, 12.34, 1), ('T1', '推拿', '次', 1, 99, 1);"
            "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('W1', '01', '总店', 10);"
            "insert into Member (M_Hykh, M_Hymc, M_zt, M_Money) values ('K1', '会员', 0, 50)"), Saving::background()));
    }
    // Without this, sink.last() could match a message left by the previous test.
    void init() { sink.clear(); }
    // Runs after a failed test as well, so a scripted dialog answer can't leak into the next test.
    void cleanup() { lists::setDialogRunner({}); }
    // The sink is a member of this object, so the global pointer to it has to be dropped before
    // the object is destroyed.
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    // Qt Test runs moneyTable once for each row added here.
    void moneyTable_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("pointsRate");
        QTest::addColumn<double>("line");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("points");
        // 12.34 × 0.85 = 10.489 stays unrounded on the line; only the total is rounded, to 10.49,
        // and at one yuan per point that earns 10.
        QTest::newRow("discount 0.85 on 12.34") << 12.34 << 1.0 << 0.85 << 1.0 << 10.489 << "10.49" << 10;
        // 99 / 10 = 9.9 gives 9: a part of a point is dropped, not rounded up.
        QTest::newRow("99 at rate 10") << 99.0 << 1.0 << 1.0 << 10.0 << 99.0 << "99.00" << 9;
        // A rate of 0 can't be used as a divisor, so it has to mean no points.
        QTest::newRow("rate 0 earns nothing") << 99.0 << 1.0 << 1.0 << 0.0 << 99.0 << "99.00" << 0;
        QTest::newRow("total 0 earns nothing") << 0.0 << 3.0 << 1.0 << 10.0 << 0.0 << "0.00" << 0;
        // An exact multiple must not lose a point to the rounding down: 300 / 100 is 3, not 2.
        QTest::newRow("300 at 100: exactly 3") << 100.0 << 3.0 << 1.0 << 100.0 << 300.0 << "300.00" << 3;
    }
    void moneyTable()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(double, rate);
        QFETCH(double, pointsRate);
        QFETCH(double, line);
        QFETCH(QString, total);
        QFETCH(int, points);
        const sale::CartLine l = sale::lineFor(QStringLiteral("W1"), QStringLiteral("水"), QString(), price, QString(), 0,
                                               quantity, rate, QString());
        // QCOMPARE on doubles allows a small relative difference, so a value such as 10.489, which
        // binary can't hold exactly, still matches.
        QCOMPARE(l.total().toDouble(), line);
        const Money t = sale::cartTotal({l});
        QCOMPARE(t.toText(), total);
        QCOMPARE(sale::pointsFor(t, pointsRate), qint64(points));
        QCOMPARE(sale::pointsText(0, points), QStringLiteral("本次消费共积%1分").arg(points));
    }

    // The edit asks for 2.5 and the line keeps 2, with the fraction cut off. The total follows the
    // stored quantity: 5 × 2 × 0.8 = 8, where 2.5 would have given 10.
    void lineEditKeepsWholeQuantity()
    {
        sale::CartLine l = sale::lineFor(QStringLiteral("W1"), QString(), QString(), 5, QString(), 0, 1, 1, QString());
        sale::applyEdit(l, 5, 2.5, 0.8, QString());
        QCOMPARE(l.sl, 2.0);
        QCOMPARE(l.total().toDouble(), 8.0);
    }

    // The last argument is the card balance. One cent short, 29.99 against 30, is refused for a
    // sale and for a settlement, while a balance equal to the bill passes. A return passes even
    // with a balance of 0, since it puts money back onto the card.
    void paymentChecks()
    {
        const QVector<sale::CartLine> one{sale::lineFor(QStringLiteral("W1"), QString(), QString(), 30, QString(), 0, 1, 1, QString())};
        QCOMPARE(sale::checkPayment(0, {}, sale::Pay::Cash, QString(), Money(), 0), QStringLiteral("请选择要消费的商品！"));
        QCOMPARE(sale::checkPayment(0, one, sale::Pay::Other, QString(), Money::yuan(30), 0), QStringLiteral("请选择付款方式！"));
        QCOMPARE(sale::checkPayment(0, one, sale::Pay::StoredValue, QString(), Money::yuan(30), 29.99),
                 QStringLiteral("卡内余额不足，请选择其它付款方式！"));
        QCOMPARE(sale::checkPayment(1, one, sale::Pay::StoredValue, QString(), Money::yuan(30), 29.99),
                 QStringLiteral("卡内余额不足，请选择其它付款方式！"));
        QVERIFY(sale::checkPayment(2, one, sale::Pay::StoredValue, QString(), Money::yuan(30), 0).isEmpty());
        QVERIFY(sale::checkPayment(0, one, sale::Pay::StoredValue, QString(), Money::yuan(30), 30).isEmpty());
    }

    // A huge bill: its points are counted without wrapping, and the bill is
    // refused by name with its amount and the limit before anything is sent.
    void hugeBillsAreRefusedNotWrapped()
    {
        // 99999999 / 0.01 is 9999999900, more than 32 bits can hold, so the count has to stay a
        // qint64 here and in the text below.
        QCOMPARE(sale::pointsFor(Money::yuan(99999999), 0.01), qint64(9999999900));
        QCOMPARE(sale::pointsText(0, sale::pointsFor(Money::yuan(99999999), 0.01)), QStringLiteral("本次消费共积9999999900分"));
        // 2 / 1e-300 is far beyond any 64-bit integer, and converting such a double is undefined
        // in C++. The count is capped at 9.0e18, just under the qint64 maximum.
        QCOMPARE(sale::pointsFor(Money::yuan(1) + Money::yuan(1), 1e-300), qint64(9.0e18));
        const QVector<sale::CartLine> big{
            sale::lineFor(QStringLiteral("W1"), QStringLiteral("水"), QString(), 99999999, QString(), 0, 100000, 1, QString())};
        // A single line over the limit is reported by its goods name, with 99999999 × 100000 as
        // the amount.
        QCOMPARE(sale::checkPayment(0, big, sale::Pay::Cash, QString(), sale::cartTotal(big), 0),
                 QStringLiteral("商品“水”的合计金额9999999900000.00元超过了允许的最大金额99999999.99元，请分单收费！"));
        // Each line is under the limit by itself and only their sum, 120000000, exceeds it, so
        // this message speaks of the bill total instead of an item.
        const QVector<sale::CartLine> two{
            sale::lineFor(QStringLiteral("W1"), QStringLiteral("水"), QString(), 60000000, QString(), 0, 1, 1, QString()),
            sale::lineFor(QStringLiteral("W2"), QStringLiteral("茶"), QString(), 60000000, QString(), 0, 1, 1, QString())};
        QCOMPARE(sale::checkPayment(0, two, sale::Pay::Cash, QString(), sale::cartTotal(two), 0),
                 QStringLiteral("消费合计120000000.00元超过了允许的最大金额99999999.99元，请分单收费！"));
        QCOMPARE(sale::checkPayment(2, two, sale::Pay::Cash, QString(), sale::cartTotal(two), 0),
                 QStringLiteral("退货合计120000000.00元超过了允许的最大金额99999999.99元，请分单收费！"));
        const QVector<sale::CartLine> one{
            sale::lineFor(QStringLiteral("W1"), QStringLiteral("水"), QString(), 90000000, QString(), 0, 1, 1, QString())};
        // The amount is allowed this time, but 90000000 / 0.01 makes 9000000000 points, over the
        // 32-bit maximum. The last argument is the points rate; at 100 the same bill earns 900000
        // and passes.
        QCOMPARE(sale::checkPayment(0, one, sale::Pay::Cash, QString(), sale::cartTotal(one), 0, 0.01),
                 QStringLiteral("本次积分9000000000分超过了允许的最大积分2147483647分，请调整积分比例（每多少元积一分）！"));
        QVERIFY(sale::checkPayment(0, one, sale::Pay::Cash, QString(), sale::cartTotal(one), 0, 100).isEmpty());
        // The header never carries a wrapped count.
        sale::Bill b;
        b.method = QStringLiteral("现金");
        b.total = Money::yuan(90000000);
        b.pointsRate = 0.01;
        // The field is capped at the largest 32-bit value. Wrapped, 9000000000 would turn into
        // 410065408, a believable but wrong number.
        QCOMPARE(cell(sale::headerPacket(b), "jf").toInt(), 2147483647);
    }

    void headerPackets()
    {
        QVERIFY(Exec_SQL(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_zt, M_Money) values ('K3', '退货', 0, 0)"), Saving::background()));
        // For a return the bill's total is given as a positive 30; headerPacket turns the amounts
        // and the points negative.
        const sale::Bill back = bill(QStringLiteral("K3"), Money::yuan(30), QStringLiteral("储值卡"), 2);
        Packet p = sale::headerPacket(back);
        QCOMPARE(cell(p, "Ssje").toDouble(), -30.0);
        QCOMPARE(cell(p, "czk").toDouble(), -30.0);
        QCOMPARE(cell(p, "jf").toInt(), -3);
        QCOMPARE(cell(p, "dj_zt").toInt(), 2);
        // The server books the return as the packet says: the money back
        // onto the card, the points taken back, the journal's amount negative.
        QString id;
        // On failure the recorded messages are printed, so the server's reason shows up in the
        // test log.
        QVERIFY2(save(back, {sale::lineFor(QStringLiteral("T1"), QStringLiteral("推拿"), QStringLiteral("次"), 30, QString(), 1, 1, 1, QString())},
                      &id),
                 qPrintable(sink.texts().join(QLatin1Char('/'))));
        // The card started at 0, and taking off -30 leaves 30.
        QCOMPARE(queryRow(QStringLiteral("select M_Money, M_Jf from Member where M_Hykh='K3'")), QStringLiteral("30|-3"));
        QCOMPARE(queryRow(QStringLiteral("select Hyjfjl_Jfje, Hyjfjl_Fkfs from Hyjfjl where Hyjfjl_djid=") + QuotedStr(id)),
                 QStringLiteral("-30|储值卡"));
        // On account no money has come in yet, so the amount received, the card amount and the
        // points are all 0. The points are earned when the bill is settled.
        p = sale::headerPacket(bill(QStringLiteral("K1"), Money::yuan(30), QStringLiteral("挂账"), 0));
        QCOMPARE(cell(p, "Ssje").toDouble(), 0.0);
        QCOMPARE(cell(p, "jf").toInt(), 0);
        QCOMPARE(cell(p, "czk").toDouble(), 0.0);
        p = sale::headerPacket(bill(QStringLiteral("K1"), Money::yuan(30), QStringLiteral("现金"), 0));
        QCOMPARE(cell(p, "czk").toDouble(), 0.0);
        QCOMPARE(cell(p, "Ssje").toDouble(), 30.0);
    }

    void onAccountPreloadedAndSettled()
    {
        // The lines come to 12.34 × 2 × 0.85 = 20.978 and 99, together 119.978, which is rounded
        // once to 119.98.
        const QVector<sale::CartLine> cart{
            sale::lineFor(QStringLiteral("W1"), QStringLiteral("水"), QStringLiteral("瓶"), 12.34, QString(), 0, 2, 0.85, QString()),
            sale::lineFor(QStringLiteral("T1"), QStringLiteral("推拿"), QStringLiteral("次"), 99, QString(), 1, 1, 1, QStringLiteral("张三"))};
        QString id;
        QVERIFY(save(bill(QStringLiteral("K1"), sale::cartTotal(cart), QStringLiteral("挂账"), 0), cart, &id));
        QCOMPARE(queryValue(sale::openOnAccountSql(QStringLiteral("K1"), QStringLiteral("01"))).toInt(), 1);
        // Open bills are counted per branch, so branch 02 doesn't see the one made at 01.
        QCOMPARE(queryValue(sale::openOnAccountSql(QStringLiteral("K1"), QStringLiteral("02"))).toInt(), 0);

        // The preload gives the cart back as it was put on account.
        DataSet pre;
        QVERIFY(Select_SQL(sale::settlementPreloadSql(QStringLiteral("K1"), QStringLiteral("01")), pre));
        QCOMPARE(pre.recordCount(), 2);
        QVector<sale::CartLine> again;
        // Only the fields needed for pricing, stock and staff are copied back; the totals are then
        // worked out again from price, quantity and discount, which shows that the server stored
        // them without loss.
        for (pre.first(); !pre.eof(); pre.next()) {
            sale::CartLine l;
            l.spid = pre.asString(QStringLiteral("spid"));
            l.dj = pre.asFloat(QStringLiteral("dj"));
            l.sl = pre.asFloat(QStringLiteral("sl"));
            l.dzl = pre.asFloat(QStringLiteral("dzl"));
            l.yg = pre.asString(QStringLiteral("yg"));
            l.kcsp = pre.asInteger(QStringLiteral("Kcsp"));
            again << l;
        }
        QCOMPARE(again[0].total().toDouble(), 20.978);
        QCOMPARE(again[1].yg, QStringLiteral("张三"));
        const Money total = sale::cartTotal(again);
        QCOMPARE(total.toText(), QStringLiteral("119.98"));
        // The two bottles left the stock when the bill was put on account, 10 - 2 = 8. Settling
        // must not take them again, which the same query after the cash payment confirms.
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='W1'")).toDouble(), 8.0);

        // Settled by card beyond the balance: refused, nothing changes.
        QVERIFY(!save(bill(QStringLiteral("K1"), total, QStringLiteral("储值卡"), 1), again, &id));
        QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！卡内余额不足，不能选择储值卡结账！"));
        QCOMPARE(queryValue(sale::openOnAccountSql(QStringLiteral("K1"), QStringLiteral("01"))).toInt(), 1);
        // In cash: the bill is settled, the stock stays, the button's rule sees nothing open.
        QVERIFY(save(bill(QStringLiteral("K1"), total, QStringLiteral("现金"), 1), again, &id));
        QCOMPARE(queryValue(sale::openOnAccountSql(QStringLiteral("K1"), QStringLiteral("01"))).toInt(), 0);
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='W1'")).toDouble(), 8.0);
        // 119.98 / 10 gives 11 points, booked once, at settlement.
        QCOMPARE(queryValue(QStringLiteral("select M_Jf from Member where M_Hykh='K1'")).toInt(), 11);
    }

    void saleDialog()
    {
        QVERIFY(Exec_SQL(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_zt, M_Money) values ('K2', '会员2', 0, 10)"), Saving::background()));
        ClientStateFixture keep;
        // With one point per yuan, the 10.49 bill below earns 10.
        Xtcs_Hyxfjf = 1; // one point per yuan
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("K2");
        in.dzl = 0.85;
        in.knje = 10;
        TF_Hyxf_Add dlg(in);
        QCOMPARE(dlg.state().pay, sale::Pay::StoredValue);
        dlg.PayClick();
        QCOMPARE(sink.last().text, QStringLiteral("请选择要消费的商品！"));
        dlg.SearchClick(QStringLiteral("none"));
        QCOMPARE(sink.last().text, QStringLiteral("没有找到相应的商品信息，请重新查询！"));
        // One hit is added at the member's discount.
        dlg.SearchClick(QStringLiteral("W1"));
        QCOMPARE(dlg.state().lines.size(), 1);
        QCOMPARE(dlg.state().total.toText(), QStringLiteral("10.49"));
        QCOMPARE(dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Hjje"))->text(), QStringLiteral("10.49"));
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("Label14"))->text(), QStringLiteral("本次消费共积10分"));
        // Beyond the balance by card: refused in the dialog.
        dlg.PayClick();
        QCOMPARE(sink.last().text, QStringLiteral("卡内余额不足，请选择其它付款方式！"));
        // In cash: tendered 20, change 9.51; one bill booked.
        dlg.SetPay(sale::Pay::Cash);
        // Stands in for the clerk in the cash dialog. It first tenders 5, which must be refused;
        // if that were accepted, or the change were wrong, it returns Rejected and the result
        // check after PayClick fails. The cast assumes that the cash dialog is the only one opened
        // while this runner is set.
        lists::setDialogRunner([](QDialog *d) {
            auto *cash = static_cast<TF_Hyxf_Fk *>(d);
            cash->setTendered(QStringLiteral("5"));
            cash->OkClick();
            if (d->result() == QDialog::Accepted)
                return int(QDialog::Rejected);
            cash->setTendered(QStringLiteral("20"));
            if (cash->change().toText() != QStringLiteral("9.51"))
                return int(QDialog::Rejected);
            cash->OkClick();
            return d->result();
        });
        // Cleared so that the search below sees only messages from this payment. It looks through
        // all of them, because the refusal of 5 need not be the last one.
        sink.clear();
        dlg.PayClick();
        QVERIFY(sink.containsText(QStringLiteral("付款金额不能小于应付金额！")));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.state().billId.isEmpty());
        QCOMPARE(queryValue(QStringLiteral("select Hyjfjl_Jfje from Hyjfjl where Hyjfjl_djid=%1").arg(QuotedStr(dlg.state().billId))).toDouble(), 10.49);
        QCOMPARE(queryValue(QStringLiteral("select M_Jf from Member where M_Hykh='K2'")).toInt(), 10);
    }

    // Several hits: Enter in the search box shows the pick list with the
    // focus on it; Enter there adds the row the clerk moved to with the panel's
    // quantity and hands the keys back to the search box.
    void enterInThePickListAddsTheItem()
    {
        // A second item whose number starts with W makes the search ambiguous; with a single hit
        // the dialog would add it directly and show no pick list.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values ('W2', '气泡水', '瓶', 0, 5, 1);"
            "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('W2', '01', '总店', 10)"), Saving::background()));
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("K1");
        in.dzl = 1;
        in.knje = 50;
        TF_Hyxf_Add dlg(in);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto *search = dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit1"));
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("W"));
        QTest::keyClick(search, Qt::Key_Return);
        QTableView *list = dlg.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->view();
        QVERIFY(list->isVisible());
        // Asks the dialog for its own focus widget, so the check doesn't depend on which window is
        // active on the desktop.
        QCOMPARE(dlg.focusWidget(), list);
        dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Sl"))->setText(QStringLiteral("2"));
        list->setFocus();
        // Enter picks the row the clerk moved to (down and back up to the first).
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dlg.state().lines.size(), 1);
        // The 2 comes from the panel's quantity box, filled in after the list opened, so the box
        // is read when the row is picked. value(0) also avoids an out-of-range access if no line
        // was added.
        QCOMPARE(dlg.state().lines.value(0).sl, 2.0);
        QVERIFY(!list->isVisible());
        QCOMPARE(dlg.focusWidget(), search);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included here,
// after the class definition.
QTEST_MAIN(TstGoodsSale)
#include "tst_goods_sale.moc"
