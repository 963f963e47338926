// Purchasing and purchase returns through their page against a real
// server, and the stock and movement queries that show the result: buy 10,
// return 3, stock 7; the line dialog's quantity check; an item stocked only
// at another branch bought in here; a return beyond the stock refused with
// the list kept; the pick list taking Enter.

#include "backoffice/backoffice.h"
#include "backoffice/goods/p_Spgl_Spjh.h"
#include "backoffice/goods/p_Spgl_Stock.h"
#include "core/logic/goods/GoodsLogic.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {


// The line dialog answered with this price and quantity.
void answerLines(const QString &price, const QString &quantity)
{
    lists::setDialogRunner([price, quantity](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("AdvEdit_Jhje"))->setText(price);
        d->findChild<QLineEdit *>(QStringLiteral("AdvEdit_jhsl"))->setText(quantity);
        static_cast<TF_Spgl_SpjhAdd *>(d)->SaveClick();
        return d->result();
    });
}

bool pick(TF_Spgl_Spjh &page, const QString &id, const QString &search = QString())
{
    page.SetSearch(search.isEmpty() ? id : search);
    return page.CDS_Spxx.locate(QStringLiteral("Goods_ID"), id);
}

} // namespace

class TstGoodsPurchase : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Chain (Chain_ID, Chain_Name, Chain_Stop) values ('02', '分店B', 0);"
            "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Jhje, Goods_zt) values "
            "('P1', 'O''Neil水', '瓶', 0, 2.5, 1), ('P2', '只在B店', '个', 0, 4, 1), ('P3', '服务', '次', 1, 0, 1);"
            "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('P2', '02', '分店B', 6)"), Saving::background()));
    }
    void init() { sink.clear(); }
    void cleanup()
    {
        lists::setDialogRunner({});
        Clock::reset();
    }
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void lineDialog()
    {
        goods::PurchaseLine l;
        l.price = 3;
        l.quantity = 1;
        TF_Spgl_SpjhAdd dlg({false, l, QStringLiteral("01")});
        dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_jhsl"))->setText(QStringLiteral("2.5"));
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("Label_zje"))->text(), QStringLiteral("7.50"));
        dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_jhsl"))->setText(QStringLiteral("0"));
        dlg.SaveClick();
        QCOMPARE(sink.last().text, QStringLiteral("请输入数量！"));
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_jhsl"))->setText(QStringLiteral("-1"));
        dlg.SaveClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.quantity(), -1.0);
    }

    void buyTenReturnThree()
    {
        TF_Spgl_Spjh buy(TF_Spgl_Spjh::Mode::Purchase);
        buy.SaveClick();
        QCOMPARE(sink.last().text, QStringLiteral("请选择要进货的商品！"));
        // A quote in the search and the same item twice: two lines.
        QVERIFY(pick(buy, QStringLiteral("P1"), QStringLiteral("O'Neil")));
        answerLines(QStringLiteral("3"), QStringLiteral("4"));
        buy.AddClick();
        answerLines(QStringLiteral("3"), QStringLiteral("6"));
        buy.AddClick();
        QCOMPARE(buy.state().lines.size(), 2);
        QCOMPARE(buy.CDS_SelectSpxx.recordCount(), 2);
        sink.clear();
        buy.SaveClick();
        QCOMPARE(sink.last().text, QStringLiteral("保存完成！"));
        QVERIFY(buy.state().lines.isEmpty());
        QCOMPARE(buy.CDS_Spxx.asFloat(QStringLiteral("Stock_Sl")), 10.0);

        TF_Spgl_Spjh ret(TF_Spgl_Spjh::Mode::Return);
        QVERIFY(pick(ret, QStringLiteral("P1")));
        answerLines(QStringLiteral("3"), QStringLiteral("3"));
        ret.AddClick();
        ret.SaveClick();
        QCOMPARE(sink.last().text, QStringLiteral("保存完成！"));
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='P1' and Chain_ID='01'")).toDouble(), 7.0);

        // The purchase summary nets the return; the movement detail shows in 10 and out 3.
        DataSet sum;
        QVERIFY(Select_SQL(goods::purchaseSummarySql(QStringLiteral("01"), QStringLiteral("2026-12-14"), QStringLiteral("2026-12-14"), QStringLiteral("P1")), sum));
        QCOMPARE(sum.asFloat(QStringLiteral("sl")), 7.0);
        QCOMPARE(sum.asFloat(QStringLiteral("zje")), 21.0);
        DataSet mv;
        QVERIFY(Select_SQL(goods::movementSql(QStringLiteral("P1"), QStringLiteral("01"), QStringLiteral("2026-12-14"), QStringLiteral("2026-12-14")), mv));
        double in = 0, out = 0;
        for (mv.first(); !mv.eof(); mv.next()) {
            in += mv.asFloat(QStringLiteral("rksl"));
            out += mv.asFloat(QStringLiteral("cksl"));
        }
        QCOMPARE(in, 10.0);
        QCOMPARE(out, 3.0);
        // A period ending before it starts lists nothing.
        QVERIFY(Select_SQL(goods::movementSql(QStringLiteral("P1"), QStringLiteral("01"), QStringLiteral("2026-12-15"), QStringLiteral("2026-12-14")), mv));
        QCOMPARE(mv.recordCount(), 0);
        // The all-branch stock lists the row; zero rows only when asked.
        DataSet stock;
        QVERIFY(Select_SQL(goods::stockSql(QString(), QString(), QStringLiteral("P"), false, false), stock));
        QCOMPARE(stock.recordCount(), 2);
    }

    void returnBeyondStockKeepsTheList()
    {
        TF_Spgl_Spjh ret(TF_Spgl_Spjh::Mode::Return);
        QVERIFY(pick(ret, QStringLiteral("P1")));
        answerLines(QStringLiteral("3"), QStringLiteral("8"));
        ret.AddClick();
        ret.SaveClick();
        QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！商品[O'Neil水]库存不足！"));
        QCOMPARE(ret.state().lines.size(), 1);
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='P1' and Chain_ID='01'")).toDouble(), 7.0);
    }

    void stockedElsewhereIsBoughtHere()
    {
        TF_Spgl_Spjh buy(TF_Spgl_Spjh::Mode::Purchase);
        QVERIFY(pick(buy, QStringLiteral("P2")));
        QCOMPARE(buy.CDS_Spxx.recordCount(), 1);
        QCOMPARE(buy.CDS_Spxx.asFloat(QStringLiteral("Stock_Sl")), 0.0);
        // Services are not listed.
        buy.SetSearch(QStringLiteral("P3"));
        QCOMPARE(buy.CDS_Spxx.recordCount(), 0);
        QVERIFY(pick(buy, QStringLiteral("P2")));
        answerLines(QStringLiteral("4"), QStringLiteral("5"));
        buy.AddClick();
        buy.SaveClick();
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='P2' and Chain_ID='01'")).toDouble(), 5.0);
        QCOMPARE(queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='P2' and Chain_ID='02'")).toDouble(), 6.0);
    }

    // The keyboard path: Enter in the search box with several items listed
    // goes to the pick list, Enter there adds the current item.
    void enterInThePickListAddsTheItem()
    {
        TF_Spgl_Spjh buy(TF_Spgl_Spjh::Mode::Purchase);
        buy.resize(1000, 600);
        buy.show();
        QVERIFY(QTest::qWaitForWindowExposed(&buy));
        // On a page of a 1024-pixel screen the pick list shows its last column, 库存数量.
        {
            QTableView *view = buy.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->view();
            const int last = buy.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->columnOfField(QStringLiteral("Stock_Sl"));
            QVERIFY(view->columnViewportPosition(last) + view->columnWidth(last) <= view->viewport()->width());
        }
        auto *search = buy.findChild<QLineEdit *>(QStringLiteral("AdvEdit2"));
        search->setFocus();
        QTest::keyClick(search, Qt::Key_P);
        QCOMPARE(buy.CDS_Spxx.recordCount(), 2);
        QTest::keyClick(search, Qt::Key_Return);
        QTableView *list = buy.findChild<DataGrid *>(QStringLiteral("DBGridEh1"))->view();
        QCOMPARE(buy.focusWidget(), list);
        const QString first = buy.CDS_Spxx.asString(QStringLiteral("Goods_ID"));
        answerLines(QStringLiteral("2"), QStringLiteral("3"));
        // Enter picks the row the clerk moved to (down and back up to the first).
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(buy.state().lines.size(), 1);
        QCOMPARE(buy.CDS_SelectSpxx.asString(QStringLiteral("Goods_ID")), first);
    }

    // On a 1600-pixel window both lists show all their columns; the
    // chosen lines' 数量 total reads as its rows do.
    void chosenLinesInViewAndTotalled()
    {
        TF_Spgl_Spjh buy(TF_Spgl_Spjh::Mode::Purchase);
        buy.resize(1600, 700);
        buy.show();
        QVERIFY(QTest::qWaitForWindowExposed(&buy));
        QVERIFY(pick(buy, QStringLiteral("P1")));
        answerLines(QStringLiteral("3"), QStringLiteral("24"));
        buy.AddClick();
        QVERIFY(pick(buy, QStringLiteral("P2")));
        answerLines(QStringLiteral("3"), QStringLiteral("5"));
        buy.AddClick();
        lists::setDialogRunner({});
        QCoreApplication::processEvents();
        for (const char *name : {"DBGridEh1", "DBGridEh2"}) {
            auto *grid = buy.findChild<DataGrid *>(QLatin1String(name));
            QTableView *view = grid->view();
            const int last = grid->displayedColumns().constLast();
            QVERIFY2(view->columnViewportPosition(last) + view->columnWidth(last) <= view->viewport()->width(), name);
        }
        auto *lines = buy.findChild<DataGrid *>(QStringLiteral("DBGridEh2"));
        const int sl = lines->columnOfField(QStringLiteral("sl"));
        QCOMPARE(lines->displayText(0, sl), QStringLiteral("24"));
        QCOMPARE(lines->displayText(1, sl), QStringLiteral("5"));
        QCOMPARE(lines->footerValue(sl), QStringLiteral("29"));
        QCOMPARE(lines->footerValue(lines->columnOfField(QStringLiteral("zje"))), QStringLiteral("87.00"));
    }

    void stockAndQueryPages()
    {
        // After the purchases above: P1 7 and P2 5 here, P2 6 at B; a zero row and a sale at 0.8.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Goods (Goods_ID, Goods_Mc, Goods_Kcsp, Goods_zt) values ('P4', '空', 0, 1);"
            "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('P4', '01', '总店', 0);"
            "insert into StockChange (Goods_ID, Chain_ID, zt, ztsm, sl, dj, dzl, Date_Time) values "
            "('P1', '01', 4, '会员消费', 2, 5, 0.8, '2026-12-14 11:00:00')"), Saving::background()));
        TF_Spgl_Stock stock;
        TF_Spgl_Stock::State st;
        st.search = QStringLiteral("P");
        stock.setState(st);
        stock.Query();
        QCOMPARE(stock.CDS_Stock.recordCount(), 3); // one row per item and branch, no zero row
        st.showZero = true;
        stock.setState(st);
        stock.Query();
        QCOMPARE(stock.CDS_Stock.recordCount(), 4);
        // The detail ("查看明细") of a row reads the movements of that row's
        // branch on the days it shows (the client's today, set to the
        // server's day of the movements here): P2 was bought at the head
        // office only, so its head-office row lists that purchase and B's
        // row nothing.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QStringList details;
        lists::setDialogRunner([&details](QDialog *d) {
            auto *mx = qobject_cast<TF_Spgl_StockMx *>(d);
            if (!mx) {
                details << QStringLiteral("<another dialog>");
                return int(QDialog::Rejected);
            }
            // The heading the dialog shows over the list: the row's number and stock.
            auto text = [mx](const char *name) { return mx->findChild<QLabel *>(QLatin1String(name))->text(); };
            details << text("Label_Goods_ID") + QLatin1Char('|') + text("Label_Stock_Sl") + QLatin1Char('|')
                           + mx->state().from + QLatin1Char('|') + QString::number(mx->CDS_Mx.recordCount());
            return int(QDialog::Rejected);
        });
        auto *detail = stock.findChild<QPushButton *>(QStringLiteral("Button_Mx"));
        QVERIFY(detail);
        QVERIFY(stock.CDS_Stock.locate(QStringLiteral("Goods_ID;Chain_ID"), QVariantList{QStringLiteral("P2"), QStringLiteral("01")}));
        QTest::mouseClick(detail, Qt::LeftButton);
        st.chainName = QStringLiteral("分店B");
        stock.setState(st);
        stock.Query();
        QCOMPARE(stock.CDS_Stock.recordCount(), 1);
        QTest::mouseClick(detail, Qt::LeftButton);
        QCOMPARE(details, (QStringList{QStringLiteral("商品编号：P2|库存数量：5|2026-12-14|1"),
                                       QStringLiteral("商品编号：P2|库存数量：6|2026-12-14|0")}));

        TF_Spgl_Cx purchases(TF_Spgl_Cx::Mode::Purchases);
        const QDate day(2026, 12, 14); // the server's clock
        purchases.setPeriod(day, day);
        purchases.setSearch(QStringLiteral("P1"));
        purchases.Query();
        QCOMPARE(purchases.CDS_Hz.asFloat(QStringLiteral("sl")), 7.0);
        QCOMPARE(purchases.CDS_Mx.recordCount(), 3);
        TF_Spgl_Cx sales(TF_Spgl_Cx::Mode::Sales);
        sales.setPeriod(day, day);
        sales.setSearch(QStringLiteral("P1"));
        sales.Query();
        QCOMPARE(sales.CDS_Mx.recordCount(), 1);
        QCOMPARE(sales.CDS_Mx.asFloat(QStringLiteral("zje")), 8.0);
        // A period that ends before it starts.
        sales.setPeriod(QDate(2026, 12, 15), QDate(2026, 12, 14));
        sales.Query();
        QCOMPARE(sales.CDS_Mx.recordCount(), 0);
    }
};

QTEST_MAIN(TstGoodsPurchase)
#include "tst_goods_purchase.moc"
