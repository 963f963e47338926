// The front desk's purchases page against a real Pranaserver, driven from
// its controls as an operator does: a sale from "添加消费", a return from
// the purchases menu, a bill put on account from a double click on the
// purchases, its settlement from "取单结账" (shown only while such a bill is
// listed), each booked with its receipt; the reprints of the purchases
// menu and of the lesson-use menu; the staff picker of a personal service;
// a return onto the balance with its receipt and its message; a scanned
// payment kept across a failed save. With PRANA_SCREENSHOT_DIR set it also
// writes frontdesk-purchases.png (the page with its buttons and menu).

#include "core/devices/TF_ScanPay.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Setup.h"
#include "core/shell/ScreenHooks.h"
#include "core/sms/SmsSettings.h"
#include "core/shared/TF_Send_SMS.h"
#include "members/logic/HyxfSaleLogic.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "members/pickers/p_SelectYg.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/pay/VxPay.h"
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
#include "tests/support/ScanPaySetup.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QGroupBox>
#include <QTimer>
#include <QtTest>

namespace {

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, Chain_ID) values "
    "('S01', '买家', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 100, '01');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values "
    "('W1', '矿泉水', '瓶', 0, 5, 1), ('T1', '瑜伽垫', '张', 0, 80, 1);"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Rgfw, Goods_Xsje, Goods_zt) values "
    "('K1', '私教课', '节', 1, 1, 50, 1);"
    "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('李教练', '教练', 0, '总店');"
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
    QStringList header;          // the texts of its member box
    QStringList preloaded;       // the cart it came with
    QString billId;
    QString staffName;           // the staff picker's choice; empty: cancelled
    int staffAsked = 0;          // times the staff picker opened
    std::function<int(TF_Hyxf_Xgxf *)> lineDialog; // drives the cart line's dialog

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
        header.clear();
        for (const QLabel *l : d->findChild<QGroupBox *>()->findChildren<QLabel *>())
            header << l->text();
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
        shell::wireScreenHooks(); // the text-message dialog of a sale
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Fkfs = '现金' + char(13) + char(10) + '银行卡'"), Saving::background()));
        IniFile ini(apppaths::sysSetupIni());
        ini.writeBool(QStringLiteral("xp"), QStringLiteral("CheckBox_Dyxp"), true);
        ini.writeInteger(QStringLiteral("xp"), QStringLiteral("RadioButton_Xp"), 0);
        ini.writeString(QStringLiteral("xp"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        rawprint::useRecorder(&printer);
        lists::setDialogRunner([this](QDialog *d) -> int {
            if (auto *sale = qobject_cast<TF_Hyxf_Add *>(d))
                return fillSale(sale);
            if (auto *staff = qobject_cast<TF_SelectYg *>(d)) {
                ++staffAsked;
                if (staffName.isEmpty())
                    return int(QDialog::Rejected);
                control<QLineEdit>(staff, "AdvEdit1")->setText(staffName);
                for (QPushButton *b : staff->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("选中"))
                        b->click();
                return staff->result();
            }
            if (auto *line = qobject_cast<TF_Hyxf_Xgxf *>(d))
                return lineDialog ? lineDialog(line) : int(QDialog::Rejected);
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
        QCOMPARE(control<QLabel>(f.get(), "Label_Money")->text(), QStringLiteral("90.00元"));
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

    // A personal service asks who serves it: cancelled, it adds no line
    // (and the empty cart is refused); chosen, the line carries the name
    // to the server. Stocked goods never ask.
    void personalServiceAsksForStaff()
    {
        staffAsked = 0;
        cart = {QStringLiteral("W1"), QStringLiteral("1"), "RadioButton2", QStringLiteral("5")};
        button("Button9")->click();
        const QString water = billId;
        QVERIFY(!water.isEmpty());
        QCOMPARE(staffAsked, 0);

        cart = {QStringLiteral("K1"), QStringLiteral("1"), "RadioButton2", QStringLiteral("50")};
        staffName.clear();
        button("Button9")->click();
        QCOMPARE(staffAsked, 1);
        QCOMPARE(sink.last().text, QStringLiteral("请选择要消费的商品！"));
        QVERIFY(billId.isEmpty());

        staffName = QStringLiteral("李教练");
        button("Button9")->click();
        QCOMPARE(staffAsked, 2);
        QVERIFY(!billId.isEmpty());
        const QString lines = QStringLiteral("select Consumption_Spid, Consumption_yg from Consumption where Consumption_id=");
        QCOMPARE(queryRows(lines + QuotedStr(billId)), QStringLiteral("K1,李教练"));
        QCOMPARE(queryRows(lines + QuotedStr(water)), QStringLiteral("W1,"));
    }

    // "会员退货" back onto the balance: the money goes back to the card, the
    // receipt is printed for the returned bill, and the sale message (when
    // sale messages are on and the member has a phone) tells the figures
    // after the return.
    void returnToTheBalanceWithReceiptAndMessage()
    {
        ClientStateFixture keep;
        hyxf_SMS = true;
        hyxf_nr = QStringLiteral("<会员姓名>退货<消费金额>元，余额<卡内余额>元");
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Lxdh='13800000001' where M_Hykh='S01'"), Saving::background()));
        f->SelectHyxx(QStringLiteral("S01"), true);
        const double before = queryValue(QStringLiteral("select M_Money from Member where M_Hykh='S01'")).toDouble();
        QStringList messages;
        QTimer *message = onModal<TF_Send_SMS>([&messages](TF_Send_SMS *d) {
            messages << control<QPlainTextEdit>(d, "Memo1")->toPlainText();
            d->reject();
        });
        cart = {QStringLiteral("W1"), QStringLiteral("1"), "RadioButton1", QString()};
        menuItem("DBGridEh2", QStringLiteral("会员退货"))->trigger();
        if (messages.isEmpty())
            delete message;
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(opened, QStringLiteral("会员退货"));
        QCOMPARE(journal(billId), QStringLiteral("9|储值卡|-5"));
        const double after = queryValue(QStringLiteral("select M_Money from Member where M_Hykh='S01'")).toDouble();
        QCOMPARE(after, before + 5);
        QCOMPARE(printer.jobs().size(), 1);
        // The returned line and the balance after it.
        QVERIFY2(receipt(0).contains(QStringLiteral("矿泉水        5      -1     -5\n")), qPrintable(receipt(0)));
        QVERIFY2(receipt(0).contains(QStringLiteral("            会员退货 \n")), qPrintable(receipt(0)));
        QVERIFY(!receipt(0).contains(QStringLiteral("会员消费")));
        QVERIFY(receipt(0).contains(QStringLiteral("卡内余额：%1元\n").arg(after)));
        QCOMPARE(messages, QStringList{QStringLiteral("买家退货5元，余额%1元").arg(after)});
    }

    // Paid by a scanned code, the save failing at the server (the goods ran
    // out meanwhile): the money taken is kept, and the retry books that same
    // order without a second scan.
    void scanKeptAcrossAFailedSave()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Lkcxs = 0, Fkfs = '现金' + char(13) + char(10) + '微信';"
                                        "update Stock set Stock_Sl = 5 where Goods_ID = 'T1' and Chain_ID = '01'"), Saving::background()));
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("S01");
        in.name = QStringLiteral("买家");
        TF_Hyxf_Add d(in);
        control<QLineEdit>(&d, "AdvEdit_Sl")->setText(QStringLiteral("2"));
        control<QLineEdit>(&d, "AdvEdit1")->setText(QStringLiteral("T1"));
        control<QPushButton>(&d, "Button_Search")->click();
        QCOMPARE(d.state().lines.size(), 1);
        control<QRadioButton>(&d, "RadioButton4")->click();
        auto *methods = control<QComboBox>(&d, "AdvComboBox_Fkfs");
        methods->setCurrentIndex(methods->findText(QStringLiteral("微信")));
        QVERIFY(Exec_SQL(QStringLiteral("update Stock set Stock_Sl = 1 where Goods_ID = 'T1' and Chain_ID = '01'"), Saving::background()));
        int scans = 0;
        onModal<TF_ScanPay>([&scans](TF_ScanPay *s) {
            ++scans;
            control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
            s->save();
        });
        control<QPushButton>(&d, "Button_Pay")->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY2(sink.last().text.contains(QStringLiteral("库存不足")), qPrintable(sink.last().text));
        QCOMPARE(vxpay::SimulatedLibrary::charges().size(), 1);
        const QString orderNo = vxpay::SimulatedLibrary::charges().value(0).orderNo;

        QVERIFY(Exec_SQL(QStringLiteral("update Stock set Stock_Sl = 5 where Goods_ID = 'T1' and Chain_ID = '01'"), Saving::background()));
        QTimer *stray = onModal<TF_ScanPay>([&scans](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        control<QPushButton>(&d, "Button_Pay")->click();
        if (scans == 1)
            delete stray;
        QCOMPARE(scans, 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(vxpay::SimulatedLibrary::charges().size(), 1);
        QCOMPARE(queryRows(QStringLiteral("select Hyjfjl_djid, Hyjfjl_Fkfs, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_Fkdh=") + QuotedStr(orderNo)),
                 d.state().billId + QStringLiteral(",微信,160"));
        QCOMPARE(stock("T1"), 3.0);
    }

    // The cart line's boxes as a clerk types into them: every key stays, a
    // value that is no number for the box, an empty or out-of-range one is
    // refused with a message that names the box, the dialog stays open and
    // nothing is booked. Then 2.5 mats at 88.88 less 15 % keep 2, shown so,
    // charged 151.10 and printed so.
    void cartLineTakesOnlyNumbers()
    {
        QVERIFY(Exec_SQL(QStringLiteral("update Stock set Stock_Sl = 5 where Goods_ID = 'T1' and Chain_ID = '01'"), Saving::background()));
        const QString booked = QStringLiteral("select (select count(*) from Hyjfjl), (select count(*) from Consumption), "
                                              "(select Stock_Sl from Stock where Goods_ID = 'T1' and Chain_ID = '01')");
        const QString before = queryRow(booked);
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("S01");
        in.name = QStringLiteral("买家");
        auto d = std::make_unique<TF_Hyxf_Add>(in);
        d->show();
        QLabel *discount = nullptr;
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("会员折扣：")))
                discount = l;
        QVERIFY(discount);
        QCOMPARE(discount->text(), QStringLiteral("会员折扣：无折扣"));
        control<QLineEdit>(d, "AdvEdit1")->setText(QStringLiteral("T1"));
        control<QPushButton>(d, "Button_Search")->click();
        QCOMPARE(d->state().lines.size(), 1);

        struct Typed {
            const char *box;
            QString keys, kept, refusal;
        };
        const QString rateRule = QStringLiteral("不正确：折扣率应大于0且不大于1（0.85即8.5折，1为无折扣）！");
        const QVector<Typed> refused = {
            {"AdvEdit_dj", QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("消费单价“abc”不是有效的数字，请重新输入！")},
            {"AdvEdit_dj", QStringLiteral("1e5"), QStringLiteral("1e5"), QStringLiteral("消费单价“1e5”不是有效的数字，请重新输入！")},
            {"AdvEdit_dj", QString(), QString(), QStringLiteral("请输入消费单价！")},
            {"AdvEdit_sl", QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("消费数量“abc”不是有效的数字，请重新输入！")},
            {"AdvEdit_sl", QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("消费数量“0”超出范围：不能小于1！")},
            {"AdvEdit_sl", QStringLiteral("-2"), QStringLiteral("-2"), QStringLiteral("消费数量“-2”超出范围：不能小于1！")},
            {"AdvEdit_sl", QStringLiteral("1000000"), QStringLiteral("1000000"),
             QStringLiteral("消费数量“1000000”超出范围：不能大于100000！")},
            {"AdvEdit_sl", QStringLiteral("100001"), QStringLiteral("100001"),
             QStringLiteral("消费数量“100001”超出范围：不能大于100000！")},
            {"AdvEdit_dzl", QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("折扣率“abc”不是有效的数字，请重新输入！")},
            {"AdvEdit_dzl", QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("折扣率“9”") + rateRule},
            {"AdvEdit_dzl", QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("折扣率“0”") + rateRule},
        };
        int opened = 0;
        // The checks run in an inner function (a failed one leaves it); the
        // dialog's result goes back to the cart.
        const auto drive = [&](TF_Hyxf_Xgxf *line) {
            ++opened;
            line->show();
            const auto box = [line](const char *name) { return control<QLineEdit>(line, name); };
            const auto type = [](QLineEdit *b, const QString &keys) {
                b->setFocus();
                b->selectAll();
                QTest::keyClick(b, Qt::Key_Backspace);
                QTest::keyClicks(b, keys);
            };
            const auto fillValid = [&] {
                for (const auto &[name, text] : {std::pair{"AdvEdit_dj", "80.00"}, {"AdvEdit_sl", "1"}, {"AdvEdit_dzl", "1"}})
                    box(name)->setText(QLatin1String(text));
            };
            if (opened == 1) {
                for (const Typed &t : refused) {
                    fillValid();
                    sink.clear();
                    QVERIFY2(!box(t.box)->isReadOnly(), t.box);
                    type(box(t.box), t.keys);
                    QCOMPARE(box(t.box)->text(), t.kept);
                    QCOMPARE(box("AdvEdit_zje")->text(), QString()); // no total of a refused value
                    QTest::mouseClick(control<QPushButton>(line, "Button_Ok"), Qt::LeftButton);
                    QCOMPARE(sink.texts(), QStringList{t.refusal});
                    QVERIFY(line->isVisible());
                    QCOMPARE(line->focusWidget(), box(t.box));
                }
                // A line beyond the largest amount a bill books.
                fillValid();
                sink.clear();
                type(box("AdvEdit_dj"), QStringLiteral("99999999"));
                type(box("AdvEdit_sl"), QStringLiteral("100000"));
                QTest::mouseClick(control<QPushButton>(line, "Button_Ok"), Qt::LeftButton);
                QCOMPARE(sink.texts(), QStringList{QStringLiteral("合计金额9999999900000.00元超过了允许的最大金额99999999.99元，请分单收费！")});
                QVERIFY(line->isVisible());
                line->reject();
                return;
            }
            type(box("AdvEdit_dj"), QStringLiteral("88.88"));
            type(box("AdvEdit_sl"), QStringLiteral("2.5"));
            type(box("AdvEdit_dzl"), QStringLiteral("0.85"));
            QCOMPARE(box("AdvEdit_sl")->text(), QStringLiteral("2.5"));
            QCOMPARE(box("AdvEdit_zje")->text(), QStringLiteral("151.10"));
            QTest::mouseClick(control<QPushButton>(line, "Button_Ok"), Qt::LeftButton);
            // The line keeps the whole part, and the box shows what it kept.
            QCOMPARE(box("AdvEdit_sl")->text(), QStringLiteral("2"));
        };
        lineDialog = [&](TF_Hyxf_Xgxf *line) {
            drive(line);
            return line->result();
        };
        DataGrid *cartGrid = control<DataGrid>(d, "DBGridEh2");
        doubleClickCell(cartGrid->view(), 0, 1);
        QCOMPARE(opened, 1);
        // Refused and then left: the line is as it was, and leaving the sale books nothing.
        QCOMPARE(d->state().lines.value(0).dj, 80.0);
        QCOMPARE(d->state().lines.value(0).dzl, 1.0);
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_Hjje")->text(), QStringLiteral("80.00"));
        d->reject();
        QCOMPARE(queryRow(booked), before);

        // The same sale edited as meant, paid in cash: booked and printed to the cent.
        d = std::make_unique<TF_Hyxf_Add>(in);
        d->show();
        control<QLineEdit>(d, "AdvEdit1")->setText(QStringLiteral("T1"));
        control<QPushButton>(d, "Button_Search")->click();
        doubleClickCell(control<DataGrid>(d, "DBGridEh2")->view(), 0, 1);
        QCOMPARE(opened, 2);
        lineDialog = {};
        QCOMPARE(d->state().lines.value(0).dzl, 0.85);
        QCOMPARE(d->state().lines.value(0).sl, 2.0);
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_Hjje")->text(), QStringLiteral("151.10"));
        sink.clear();
        printer.clear();
        cart.tendered = QStringLiteral("200");
        control<QRadioButton>(d, "RadioButton2")->click();
        control<QPushButton>(d, "Button_Pay")->click();
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(journal(d->state().billId), QStringLiteral("9|现金|151.1"));
        QCOMPARE(printer.jobs().size(), 1);
        const QString ticket = receipt(0);
        QVERIFY2(ticket.contains(QStringLiteral("            会员消费 \n")), qPrintable(ticket));
        QVERIFY2(ticket.contains(QStringLiteral("88.88  2      151.1\n")), qPrintable(ticket));
        QVERIFY2(ticket.contains(QStringLiteral("消费合计：151.1元\n实收金额：200元\n找零金额：48.9元\n")), qPrintable(ticket));
    }

    // Three mats at 88.88 for a member at 8.5折: each line is 75.548, 75.55
    // to the cent, and the bill the sum of the lines so: the cart's footer,
    // the total box, the amount charged and the printed ticket all say
    // 226.65, where a sum of the lines' own fractions would say 226.64.
    void oneTotalEverywhere()
    {
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) "
            "values ('M1', '垫子', '张', 0, 88.88, 1)"), Saving::background()));
        QVERIFY(Exec_SQL(QStringLiteral("insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('M1', '01', '总店', 10)"), Saving::background()));
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("S01");
        in.name = QStringLiteral("买家");
        in.dzl = 0.85;
        TF_Hyxf_Add d(in);
        d.show();
        for (int i = 0; i < 3; ++i) {
            control<QLineEdit>(&d, "AdvEdit1")->setText(QStringLiteral("M1"));
            control<QPushButton>(&d, "Button_Search")->click();
        }
        QCOMPARE(d.state().lines.size(), 3);
        DataGrid *cartGrid = control<DataGrid>(&d, "DBGridEh2");
        QCOMPARE(cartGrid->footerValue(cartGrid->columnOfField(QStringLiteral("zje"))), QStringLiteral("226.65"));
        QCOMPARE(control<QLineEdit>(&d, "AdvEdit_Hjje")->text(), QStringLiteral("226.65"));
        cart.tendered = QStringLiteral("300");
        control<QRadioButton>(&d, "RadioButton2")->click();
        control<QPushButton>(&d, "Button_Pay")->click();
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(journal(d.state().billId), QStringLiteral("9|现金|226.65"));
        QCOMPARE(printer.jobs().size(), 1);
        const QString ticket = receipt(0);
        QCOMPARE(ticket.count(QStringLiteral("88.88  1      75.55\n")), 3);
        QVERIFY2(ticket.contains(QStringLiteral("消费合计：226.65元\n实收金额：300元\n找零金额：73.35元\n")), qPrintable(ticket));
    }

    // The change is worked out of a tender the dialog takes, or not shown.
    void cashChangeOnlyOfATender()
    {
        TF_Hyxf_Fk cash(Money::fromDouble(10));
        auto *tendered = control<QLineEdit>(&cash, "AdvEdit_Fkje");
        auto *change = control<QLineEdit>(&cash, "AdvEdit_Zlje");
        for (const auto &[typed, shown] : {std::pair{"15", "5.00"}, {"abc", ""}, {"15.555", ""}, {"", ""}, {"9.5", "-0.50"}}) {
            tendered->selectAll();
            QTest::keyClick(tendered, Qt::Key_Backspace);
            QTest::keyClicks(tendered, QLatin1String(typed));
            QCOMPARE(change->text(), QLatin1String(shown));
        }
    }

    // The sale's header shows the member's money as the lists do, to the
    // cent: the balance the desk shows and the total spent.
    void headerShowsMoneyToTheCent()
    {
        const QString keep = queryRow(QStringLiteral("select M_Money, M_Xfje from Member where M_Hykh='S01'"));
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Money = 461.9, M_Xfje = 151.1 where M_Hykh='S01'"), Saving::background()));
        f->SelectHyxx(QStringLiteral("S01"), true);
        QCOMPARE(control<QLabel>(f.get(), "Label_Money")->text(), QStringLiteral("461.90元"));
        cart = {QString(), QString(), "RadioButton2", QString()};
        button("Button9")->click();
        QCOMPARE(opened, QStringLiteral("会员消费"));
        QVERIFY2(header.contains(QStringLiteral("卡内余额：461.90元")), qPrintable(header.join(';')));
        QVERIFY2(header.contains(QStringLiteral("累计消费：151.10元")), qPrintable(header.join(';')));
        const QStringList was = keep.split(QLatin1Char('|'));
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Money = %1, M_Xfje = %2 where M_Hykh='S01'").arg(was.value(0), was.value(1)), Saving::background()));
        f->SelectHyxx(QStringLiteral("S01"), true);
    }

    // A pick from the goods picker closes it under a cart that then has
    // room for all its lines: none is left scrolled out of view.
    void cartShowsItsFirstLineAfterAPick()
    {
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values "
            "('P1', '瑜伽砖', '块', 0, 30, 1), ('P2', '瑜伽带', '条', 0, 20, 1);"
            "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('P1', '01', '总店', 10), ('P2', '01', '总店', 10)"), Saving::background()));
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("S01");
        in.dzl = 1;
        TF_Hyxf_Add d(in);
        d.resize(900, 520);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *search = control<QLineEdit>(&d, "AdvEdit1");
        QTableView *cartView = control<DataGrid>(&d, "DBGridEh2")->view();
        QTableView *picker = control<DataGrid>(&d, "DBGridEh1")->view();
        for (int i = 0; i < 8; ++i) {
            search->setFocus();
            search->setText(QStringLiteral("瑜伽"));
            QTest::keyClick(search, Qt::Key_Return);
            QVERIFY(picker->isVisible());
            QTest::mouseClick(control<QPushButton>(&d, "Button_Pick"), Qt::LeftButton);
            QVERIFY(!picker->isVisible());
            QCOMPARE(d.state().lines.size(), i + 1);
            QCOMPARE(d.focusWidget(), search);
            // As the pick leaves it, and once the window has settled.
            for (int settled = 0; settled < 2; ++settled) {
                if (settled)
                    QApplication::processEvents();
                const QRect shown = cartView->viewport()->rect();
                QVERIFY2(shown.contains(cartView->visualRect(cartView->model()->index(0, 0))),
                         qPrintable(QStringLiteral("line 1 hidden after pick %1").arg(i + 1)));
                QVERIFY(shown.contains(cartView->visualRect(cartView->model()->index(i, 0))));
            }
        }
        d.reject();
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
