// The front desk's purchases page against a real Pranaserver, driven from
// its controls as an operator does: a sale from "添加消费", a return from
// the purchases menu, a bill put on account from a double click on the
// purchases, its settlement from "取单结账" (shown only while such a bill is
// listed), each booked with its receipt; the reprints of the purchases
// menu and of the lesson-use menu. With PRANA_SCREENSHOT_DIR set it also
// writes frontdesk-purchases.png (the page with its buttons and menu).

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shell/Setup.h"
#include "members/frontdesk/HyxfSaleLogic.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/text/Gbk.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/print/RawPrinter.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/MemberScreensCase.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, Chain_ID) values "
    "('S01', '买家', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 100, '01');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values "
    "('W1', '矿泉水', '瓶', 0, 5, 1), ('T1', '瑜伽垫', '张', 0, 80, 1);"
    "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('W1', '01', '总店', 20), ('T1', '01', '总店', 5);"
    "insert into Sjxf (Sjxf_rq, Sjxf_Hykh, Sjxf_Xmmc, Sjxf_Sl, Sjxf_Jsjl, Sjxf_Sysl, Sjxf_Bz, U_Name, Chain_ID) values "
    "('2026-12-14 09:00:00', 'S01', '普拉提', 1, '王教练', 7, '', 'admin', '01')";

// How the sale dialog is to be filled: the goods and quantity searched
// for, then the payment choice (its radio button) and the cash tendered.
struct Cart {
    QString goods;
    QString quantity = QStringLiteral("1");
    const char *pay = "RadioButton2";
    QString tendered;
};

} // namespace

class TstFrontdeskSale : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    RecordingRawPrinter printer;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    MemberScreensCase client{server, sink, tmp, state, cm};
    std::unique_ptr<TF_Hyxf> f;

    Cart cart;
    QString opened;              // the sale dialog's caption
    QStringList preloaded;       // the cart it came with
    QString billId;

    QPushButton *button(const char *name) { return control<QPushButton>(f.get(), name); }
    DataGrid *grid(const char *name) { return control<DataGrid>(f.get(), name); }
    QAction *menuItem(const char *gridName, const QString &text)
    {
        auto *menu = control<QMenu>(grid(gridName), (QByteArray("PopupMenu_") + gridName).constData());
        for (QAction *a : menu ? menu->actions() : QList<QAction *>())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // The dialog the desk opened, filled and paid through its controls.
    int fillSale(TF_Hyxf_Add *d)
    {
        opened = d->windowTitle();
        preloaded.clear();
        for (const sale::CartLine &l : d->state().lines)
            preloaded << l.spid + QLatin1Char('x') + QString::number(l.sl);
        if (!cart.goods.isEmpty()) {
            control<QLineEdit>(d, "AdvEdit_Sl")->setText(cart.quantity);
            control<QLineEdit>(d, "AdvEdit1")->setText(cart.goods);
            control<QPushButton>(d, "Button_Search")->click();
        }
        control<QRadioButton>(d, cart.pay)->click();
        control<QPushButton>(d, "Button_Pay")->click();
        billId = d->state().billId;
        return d->result();
    }
    QString receipt(int job) const { return gbk::fromAnsi(printer.jobs().value(job).data); }
    QString journal(const QString &bill)
    {
        return queryRow(QStringLiteral("select Hyjfjl_zt, Hyjfjl_Fkfs, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_djid=") + QuotedStr(bill));
    }
    double stock(const char *goods)
    {
        return queryValue(QStringLiteral("select Stock_Sl from Stock where Goods_ID='%1'").arg(QLatin1String(goods))).toDouble();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Fkfs = '现金' + char(13) + char(10) + '银行卡'")));
        IniFile ini(apppaths::sysSetupIni());
        ini.writeBool(QStringLiteral("xp"), QStringLiteral("CheckBox_Dyxp"), true);
        ini.writeInteger(QStringLiteral("xp"), QStringLiteral("RadioButton_Xp"), 0);
        ini.writeString(QStringLiteral("xp"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        rawprint::useRecorder(&printer);
        lists::setDialogRunner([this](QDialog *d) -> int {
            if (auto *sale = qobject_cast<TF_Hyxf_Add *>(d))
                return fillSale(sale);
            if (auto *cash = qobject_cast<TF_Hyxf_Fk *>(d)) {
                control<QLineEdit>(cash, "AdvEdit_Fkje")->setText(cart.tendered);
                control<QPushButton>(cash, "Button_Ok")->click();
                return cash->result();
            }
            return int(QDialog::Rejected);
        });
        f = std::make_unique<TF_Hyxf>();
        f->resize(1100, 640);
        f->show();
        f->SelectHyxx(QStringLiteral("S01"), true);
        QCOMPARE(f->shownCard(), QStringLiteral("S01"));
    }
    void cleanupTestCase()
    {
        f.reset();
        rawprint::setFactory({});
        client.finish();
    }
    void init()
    {
        sink.clear();
        printer.clear();
        billId.clear();
    }

    void saleReturnAndSettlementFromTheDesk()
    {
        auto *page = f->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        page->setCurrentIndex(0);
        QCOMPARE(button("Button9")->text(), QStringLiteral("添加消费"));
        QCOMPARE(button("Button10")->text(), QStringLiteral("会员退货"));
        QCOMPARE(button("Button11")->text(), QStringLiteral("取单结账"));
        QVERIFY(button("Button9")->isVisible() && button("Button10")->isVisible());
        // Nothing on account yet: no settlement, neither button nor menu item.
        QVERIFY(!button("Button11")->isVisible());
        QVERIFY(!menuItem("DBGridEh2", QStringLiteral("取单结账"))->isVisible());

        // "添加消费": two bottles from the balance; the receipt, the panel's new balance.
        cart = {QStringLiteral("W1"), QStringLiteral("2"), "RadioButton1", QString()};
        button("Button9")->click();
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(opened, QStringLiteral("会员消费"));
        QCOMPARE(journal(billId), QStringLiteral("9|储值卡|10"));
        QCOMPARE(queryValue(QStringLiteral("select M_Money from Member where M_Hykh='S01'")).toDouble(), 90.0);
        QCOMPARE(stock("W1"), 18.0);
        QCOMPARE(control<QLabel>(f.get(), "Label_Money")->text(), QStringLiteral("90元"));
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(receipt(0).contains(QStringLiteral("矿泉水")));
        QCOMPARE(f->CDS_Xfxx.recordCount(), 1);
        QCOMPARE(grid("DBGridEh2")->displayText(0, grid("DBGridEh2")->columnOfField(QStringLiteral("zje"))), QStringLiteral("10.00"));

        // "会员退货" from the purchases menu: one bottle back, in cash.
        printer.clear();
        cart = {QStringLiteral("W1"), QStringLiteral("1"), "RadioButton2", QStringLiteral("5")};
        menuItem("DBGridEh2", QStringLiteral("会员退货"))->trigger();
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(opened, QStringLiteral("会员退货"));
        QCOMPARE(journal(billId), QStringLiteral("9|现金|-5"));
        QCOMPARE(stock("W1"), 19.0);
        QCOMPARE(printer.jobs().size(), 1);

        // A double click on the purchases: a mat put on account; now the
        // settlement is offered, as a button and in the menu.
        printer.clear();
        cart = {QStringLiteral("T1"), QStringLiteral("1"), "RadioButton3", QString()};
        sink.pushAnswer(MsgYes); // "本单要挂账，确认是否要保存?"
        doubleClickCell(grid("DBGridEh2")->view(), 0, 1);
        QCOMPARE(opened, QStringLiteral("会员消费"));
        QCOMPARE(journal(billId), QStringLiteral("9|挂账|0"));
        const QString onAccount = billId;
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(button("Button11")->isVisible());
        QVERIFY(menuItem("DBGridEh2", QStringLiteral("取单结账"))->isVisible());
        QCOMPARE(queryValue(sale::openOnAccountSql(QStringLiteral("S01"), QStringLiteral("01"))).toInt(), 1);
        writeScreenshot();

        // "取单结账": the bill's lines preloaded, paid in cash; the bill is
        // settled and the button goes.
        printer.clear();
        sink.clear();
        cart = {QString(), QString(), "RadioButton2", QStringLiteral("100")};
        button("Button11")->click();
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(preloaded, QStringList{QStringLiteral("T1x1")});
        QVERIFY(billId != onAccount && !billId.isEmpty());
        QCOMPARE(queryValue(sale::openOnAccountSql(QStringLiteral("S01"), QStringLiteral("01"))).toInt(), 0);
        QCOMPARE(stock("T1"), 4.0); // booked once, when it went on account
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(receipt(0).contains(QStringLiteral("瑜伽垫")));
        QVERIFY(!button("Button11")->isVisible());
        QVERIFY(!menuItem("DBGridEh2", QStringLiteral("取单结账"))->isVisible());
    }

    void reprintsFromTheMenus()
    {
        // "补打小票" of the purchases: the selected line's bill again.
        f->SelectHyxx(QStringLiteral("S01"), true);
        QVERIFY(f->CDS_Xfxx.locate(QStringLiteral("Consumption_id"), journalBill(QStringLiteral("储值卡"))));
        menuItem("DBGridEh2", QStringLiteral("补打小票"))->trigger();
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(receipt(0).contains(QStringLiteral("矿泉水")));
        QVERIFY(!receipt(0).contains(QStringLiteral("瑜伽垫")));

        // "补打小票" of the lesson use: the selected use's receipt.
        printer.clear();
        f->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
        QCOMPARE(f->CDS_Sjxf.recordCount(), 1);
        menuItem("DBGridEh4", QStringLiteral("补打小票"))->trigger();
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(receipt(0).contains(QStringLiteral("普拉提")));
        QVERIFY(receipt(0).contains(QStringLiteral("剩余次数：7\n")));
    }

private:
    QString journalBill(const QString &method)
    {
        return queryValue(QStringLiteral("select Hyjfjl_djid from Hyjfjl where Hyjfjl_M_Hykh='S01' and Hyjfjl_Fkfs=")
                          + QuotedStr(method))
            .toString();
    }

    // The page as it stands, with the purchases menu opened over it.
    void writeScreenshot()
    {
        const QString dir = qEnvironmentVariable("PRANA_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QVERIFY(QDir().mkpath(dir));
        QImage shot = f->grab().toImage();
        auto *menu = control<QMenu>(grid("DBGridEh2"), "PopupMenu_DBGridEh2");
        QTableView *view = grid("DBGridEh2")->view();
        const QPoint at = view->viewport()->mapTo(f.get(), view->visualRect(view->model()->index(0, 2)).center());
        menu->popup(view->viewport()->mapToGlobal(view->visualRect(view->model()->index(0, 2)).center()));
        QTest::qWait(50);
        {
            QPainter p(&shot);
            const QPixmap m = menu->grab();
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(QRect(at - QPoint(1, 1), m.size() + QSize(1, 1)));
            p.drawPixmap(at, m);
        }
        menu->hide();
        QVERIFY(shot.save(dir + QStringLiteral("/frontdesk-purchases.png")));
    }
};

QTEST_MAIN(TstFrontdeskSale)
#include "tst_frontdesk_sale.moc"
