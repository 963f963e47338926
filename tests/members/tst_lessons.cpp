// Private lessons through their dialogs and statements against a real
// Pranaserver: the purchase and use checks (each refusal sends nothing),
// a scan payment kept across a failed save, the page's queries, the change
// of coach and the delete batch.

#include "contract/ServerProxy.h"
#include "core/devices/TF_ScanPay.h"
#include "core/devices/U_Pay.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "members/logic/LessonLogic.h"
#include "members/lessons/LessonDialogs.h"
#include "members/lessons/p_Hygl_Sjgl.h"
#include "members/lessons/p_Hygl_SjglAdd.h"
#include "members/lessons/p_Hyxf_Sjxf.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/ScanPaySetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using vxpay::SimulatedLibrary;

namespace {

// One database serves the whole run, and Qt Test calls the slots in the order they are declared,
// so later tests count on rows left by earlier ones. D01 has no purchase until deletePurchase, and
// 401 has 8 of 10 lessons left so that it counts as used. The doubled quote in O''Neil stores a
// name with one quote, which the query tests then search for.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_zt) values ('01', '年卡', 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Money, Chain_ID) values ('K01', '甲', '01', 50, '01'), "
    "('K03', '丙', '01', 0, '01'), ('K04', '丁', '01', 0, '01'), ('P01', 'O''Neil', '01', 0, '01'), "
    "('P02', '张三', '01', 0, '01'), ('D01', '戊', '01', 300, '01');"
    "insert into Personnel (Personnel_ID, Personnel_Mc, Personnel_Zw, Personnel_Zt) values "
    "('1', '王教练', '教练', 0), ('2', '李教练', '教练', 0);"
    "insert into Sjxm (Sjxm_Mc, Sjxm_Je) values ('瑜伽', 100), ('普拉提', 200);"
    // the use dialog's packages of K03: expired yesterday, expiring today, none
    "insert into Sjgl (ID, Sjgl_ID, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Sl, Sjgl_Sysl, Sjgl_Dqrq, Sjgl_Gmrq) values "
    "(301, 'F301', 'K03', '王教练', '瑜伽', 5, 5, '2026-12-13', '2026-11-01'),"
    "(302, 'F302', 'K03', '王教练', '普拉提', 5, 5, '2026-12-14', '2026-11-01'),"
    "(303, 'F303', 'K03', '李教练', '冥想', 2, 2, '', '2026-11-01'),"
    // the page's purchases
    "(401, 'F401', 'P01', '王教练', '瑜伽', 10, 8, '', '2026-12-01'),"
    "(402, 'F402', 'P01', '李教练', '普拉提', 5, 5, '', '2026-12-05'),"
    "(403, 'F403', 'P01', '王教练', '瑜伽', 1, 1, '', '2026-11-30'),"
    "(404, 'F404', 'P02', '王教练', '瑜伽', 3, 3, '', '2026-12-03'),"
    "(405, 'F405', 'P01', '赵教练', '冥想', 1, 1, '', '2025-01-01'),"
    "(406, 'F406', 'P02', '赵教练', '冥想', 1, 1, '', '2025-01-01');"
    "update Sjgl set Sjgl_Dj = 100 where ID = 401";

// A text that is not in the list gives index -1, which leaves the box with nothing chosen. A
// misspelt name therefore shows up later as a refused save, not here.
void choose(QObject *d, const char *combo, const QString &text)
{
    auto *c = control<QComboBox>(d, combo);
    c->setCurrentIndex(c->findText(text));
}

// The named fields of every row of a query: "a|b;a|b".
QString fieldOf(const QString &sql, std::initializer_list<const char *> fields)
{
    DataSet ds;
    // The marker keeps a failed query apart from one without rows, which gives an empty string.
    if (!Select_SQL(sql, ds))
        return QStringLiteral("<failed>");
    QStringList rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (const char *f : fields)
            cells << ds.asString(QLatin1String(f));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

// The name and card type are the same for whatever card is passed. The balance is taken from the
// caller and not read from Member, so it has to agree with the fixture: 50 for K01, 300 for D01.
TF_Hygl_SjglAdd::Input deskMember(const QString &card, double balance)
{
    TF_Hygl_SjglAdd::Input in;
    in.fromDesk = true;
    in.member.hykh = card;
    in.member.hymc = QStringLiteral("甲");
    in.member.hylx = QStringLiteral("年卡");
    in.member.knje = balance;
    return in;
}

} // namespace

// All tests share one server, one database and one message sink. The server's clock is set to
// 2026-12-14 10:00, and the expiry and purchase dates in the expectations are worked out from that
// day. A new test that adds purchases or uses can change what memberPageLists expects, so its
// place in the order matters.
class TstLessons : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;

    // A purchase filled in: the item's price, quantity, method and paid amount.
    static void fill(TF_Hygl_SjglAdd &d, const QString &coach, const QString &item, int count, const QString &method,
                     const QString &paid = QString())
    {
        // An empty coach or item leaves the box as the dialog opened it, which is how the "no
        // coach" and "no item" rows are made.
        if (!coach.isEmpty())
            choose(&d, "AdvComboBox_Jsjl", coach);
        if (!item.isEmpty()) {
            choose(&d, "AdvComboBox_Xmmc", item);
            // The handler brings in the item's price, which the amounts below need: 瑜伽 gives 100,
            // 普拉提 gives 200.
            d.AdvComboBox_XmmcChange();
        }
        control<QLineEdit>(&d, "AdvEdit_Sl")->setText(QString::number(count));
        d.AmountChange();
        choose(&d, "AdvComboBox_Fkfs", method);
        // Written last, because a new quantity fills the paid box with the new total and would
        // overwrite an amount set before it.
        if (!paid.isEmpty())
            control<QLineEdit>(&d, "AdvEdit_Ssje")->setText(paid);
    }

    // Takes the members above by reference, so it is declared after them: members are built in
    // order of declaration and destroyed in reverse.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        // The same moment as in the server's options. Package 302, due on 2026-12-14, tests the
        // last valid day with this date and no other.
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
    }
    // Qt Test runs this before each test function and each data row. The tests compare the whole
    // list of messages, so one left over from the row before would fail them.
    void init() { sink.clear(); }
    void cleanupTestCase()
    {
        client.finish();
    }

    // Each refused row has one thing wrong and the rest filled in, so the expected message can
    // come from one check. The quantity is 1 throughout, which makes the total 100 for 瑜伽.
    void purchaseChecks_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("coach");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("message"); // empty: booked
        QTest::newRow("no member") << "" << "王教练" << "瑜伽" << "现金" << "" << "请先选择会员！";
        QTest::newRow("no coach") << "K01" << "" << "瑜伽" << "现金" << "" << "请选择健身教练！";
        QTest::newRow("no item") << "K01" << "王教练" << "" << "现金" << "" << "请选择购买的项目名称！";
        QTest::newRow("no method") << "K01" << "王教练" << "瑜伽" << "" << "" << "请选择付款方式！";
        QTest::newRow("120 of 100") << "K01" << "王教练" << "瑜伽" << "现金" << "120" << "实收金额不能大于金额合计！";
        // 50.01 is one cent above the balance of 50 and still below the total of 100, so the check
        // of paid against total lets it pass and the balance check has to refuse it.
        QTest::newRow("stored value short") << "K01" << "王教练" << "瑜伽" << "储值卡" << "50.01"
                                            << "卡内余额不足，不能选择储值卡结账！";
        // Paying less than the total is allowed: the row is booked with 80 paid, not 100.
        QTest::newRow("80 of 100") << "K01" << "王教练" << "瑜伽" << "现金" << "80" << "";
    }
    void purchaseChecks()
    {
        QFETCH(QString, card);
        QFETCH(QString, coach);
        QFETCH(QString, item);
        QFETCH(QString, method);
        QFETCH(QString, paid);
        QFETCH(QString, message);
        // The sum is taken along with the count, so that a changed amount in an existing row would
        // be noticed as well as a new row.
        const QString before = queryRow(QStringLiteral("select count(*), sum(Sjgl_Ssje) from Sjgl where Sjgl_Hykh='K01'"));
        // Without a card the dialog gets a default Input, with no member from the desk.
        TF_Hygl_SjglAdd d(card.isEmpty() ? TF_Hygl_SjglAdd::Input() : deskMember(card, 50));
        fill(d, coach, item, 1, method, paid);
        // The handler is called directly on a dialog that was never run modally; accepting it
        // still sets result(), which is what the booked case checks.
        d.Button1Click();
        if (message.isEmpty()) {
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
            // The highest ID is the row just booked. The empty last field is the expiry, which
            // stays blank because its box was not ticked.
            QCOMPARE(queryRow(QStringLiteral("select top 1 Sjgl_Ssje, Sjgl_Sl, Sjgl_Zt, Sjgl_Dqrq from Sjgl where Sjgl_Hykh='K01' "
                                             "order by ID desc")),
                     QStringLiteral("80|1|购买|"));
        } else {
            QCOMPARE(sink.texts(), QStringList{message});
            QVERIFY(!d.CDS.active()); // nothing was sent
            QCOMPARE(queryRow(QStringLiteral("select count(*), sum(Sjgl_Ssje) from Sjgl where Sjgl_Hykh='K01'")), before);
        }
    }

    // Typed as an operator types: a quantity the save refuses makes no
    // total, and the save names the box before it compares paid and total.
    void numbersBeforeAmounts()
    {
        // Starts from a valid purchase of 1 at 100, so the boxes hold amounts that the bad
        // quantity has to clear.
        TF_Hygl_SjglAdd d(deskMember(QStringLiteral("K01"), 50));
        fill(d, QStringLiteral("王教练"), QStringLiteral("瑜伽"), 1, QStringLiteral("现金"));
        // The dialog is shown because the test sends real key and mouse events and later asks
        // which box has the focus.
        d.show();
        auto *count = control<QLineEdit>(&d, "AdvEdit_Sl");
        auto *total = control<QLineEdit>(&d, "AdvEdit_Zje");
        auto *paid = control<QLineEdit>(&d, "AdvEdit_Ssje");
        // Sends keys instead of calling setText, which does not emit textEdited. Selecting all and
        // pressing Backspace empties the box first, so the new text replaces the old one.
        const auto type = [](QLineEdit *box, const QString &keys) {
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClicks(box, keys);
        };
        const QString before = queryRow(QStringLiteral("select count(*) from Sjgl"));
        type(count, QStringLiteral("2.5"));
        // The total and the paid amount both go blank; the 100 worked out for the old quantity
        // must not stay beside 2.5.
        QCOMPARE(total->text(), QString());
        QCOMPARE(paid->text(), QString());
        // 250 is what 2.5 lessons at 100 would come to. With the total blank, the save must
        // complain about the quantity and not about the amount, and it puts the focus back in the
        // quantity box.
        type(paid, QStringLiteral("250"));
        QTest::mouseClick(control<QPushButton>(&d, "Button1"), Qt::LeftButton);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("购买数量“2.5”不是整数，请输入整数！")});
        QCOMPARE(d.focusWidget(), count);
        // A whole number makes the total again; more paid is then refused.
        sink.clear();
        // 2 at 100 makes 200.00, and the paid box follows the total until something else is typed
        // there. The 250 typed next is then 50 too much.
        type(count, QStringLiteral("2"));
        QCOMPARE(total->text(), QStringLiteral("200.00"));
        QCOMPARE(paid->text(), QStringLiteral("200.00"));
        type(paid, QStringLiteral("250"));
        QTest::mouseClick(control<QPushButton>(&d, "Button1"), Qt::LeftButton);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("实收金额不能大于金额合计！")});
        // A refused save leaves the dialog open with its entries, so the operator can correct
        // them.
        QVERIFY(d.isVisible());
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl")), before);
    }

    // A gift sends 0 and "赠送" with the chosen method; the ticked expiry goes along.
    void giftSendsNothingPaid()
    {
        TF_Hygl_SjglAdd d(deskMember(QStringLiteral("K01"), 50));
        fill(d, QStringLiteral("李教练"), QStringLiteral("普拉提"), 2, QStringLiteral("现金"));
        control<QCheckBox>(&d, "CheckBox_Zs")->setChecked(true);
        // setChecked does not emit clicked, so the click handler is called by hand. It sets the
        // paid amount to 0.00 and leaves the total at 2 x 200 = 400.00.
        d.CheckBox_ZsClick();
        QCOMPARE(d.state().paid, QStringLiteral("0.00"));
        QCOMPARE(d.state().total, QStringLiteral("400.00"));
        control<QCheckBox>(&d, "CheckBox_Dqrq")->setChecked(true);
        d.Button1Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.CDS.asString(QStringLiteral("Sjgl_Zt")), QStringLiteral("赠送"));
        // The test ticks the expiry without setting a date, so 2027-12-14 is the dialog's own
        // proposal: one year after today.
        QCOMPARE(queryRow(QStringLiteral("select top 1 Sjgl_Ssje, Sjgl_Fkfs, Sjgl_Dqrq from Sjgl where Sjgl_Hykh='K01' order by ID desc")),
                 QStringLiteral("0|现金|2027-12-14"));
    }

    // Follows one payment through three saves. The first scans 300 (3 x 100) and is refused by the
    // server, the second is refused in the dialog because the amount was changed, and the third
    // books the purchase with the payment already taken. One scan, one charge and one payment row
    // must be the result.
    void scanKeptAcrossFailedSave()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        int scans = 0;
        TF_Hygl_SjglAdd d(deskMember(QStringLiteral("K01"), 50));
        fill(d, QStringLiteral("王教练"), QStringLiteral("瑜伽"), 3, QStringLiteral("微信"));
        // The first save fails at the server: the member is away meanwhile.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='K01-away' where M_Hykh='K01'"), Saving::background()));
        // The scan dialog opens modally inside Button1Click, which does not return until it
        // closes. The code that fills it in must therefore be waiting before the click.
        onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
            s->save();
        });
        d.Button1Click();
        QVERIFY(d.result() != QDialog::Accepted);
        // The order number outlives the failed save: it is the dialog's record that money was
        // taken, and the final queries find the payment by it.
        const QString orderNo = d.pendingOrderNo();
        QVERIFY(!orderNo.isEmpty());
        QVERIFY(sink.containsText(QStringLiteral("服务器返回提示！会员卡号[K01]不存在！")));
        // The card gets its number back so that the third save can succeed; later tests use K01
        // too.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='K01' where M_Hykh='K01-away'"), Saving::background()));

        // A changed amount is refused without a scan.
        sink.clear();
        // 299 differs from the 300.00 already collected. The message names the amount, the method
        // and the order number, so the operator knows what to put back.
        control<QLineEdit>(&d, "AdvEdit_Ssje")->setText(QStringLiteral("299"));
        d.Button1Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("已扫码收款300.00元（微信，单号") + orderNo
                                           + QStringLiteral("），请按原金额和付款方式保存！")});

        // This one is meant not to run. Should the third save open a scan dialog after all, it
        // counts the scan and closes the dialog, so the test fails on its checks instead of
        // hanging.
        QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        control<QLineEdit>(&d, "AdvEdit_Ssje")->setText(QStringLiteral("300.00"));
        d.Button1Click();
        // No scan dialog came, so the timer is still waiting. Its lambda holds scans by reference
        // and must not outlive this function.
        if (scans == 1)
            delete stray;
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(scans, 1);
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        // Exactly one payment row carries the order number, for the full 300 and with Hyjfjl_zt 7.
        // deletePurchase uses the same value to tell lesson payments from sale bills.
        QCOMPARE(queryRow(QStringLiteral("select count(*), max(Hyjfjl_zt), sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_Fkdh=")
                          + QuotedStr(orderNo)),
                 QStringLiteral("1|7|300"));
        // The payment points at its purchase through Hyjfjl_djid = Sjgl_ID. The count of 1 shows
        // that the payment of the failed save was tied to the purchase booked later.
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl s inner join Hyjfjl h on h.Hyjfjl_djid=s.Sjgl_ID "
                                         "where h.Hyjfjl_Fkdh=") + QuotedStr(orderNo)),
                 QStringLiteral("1"));
        // Takes the setup file away again, so that the tests after this one do not start with it.
        QFile::remove(apppaths::sysSetupIni());
    }

    // A new item from the purchase dialog joins its list with its price;
    // a blank name is refused.
    void itemFromThePurchase()
    {
        // The runner stands in for opening the dialog: it gets the dialog, drives it and returns
        // its result. QCOMPARE cannot be used here because it leaves with a bare return, so a
        // wrong message returns Rejected and the comparisons after SpeedButton2Click fail.
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            auto *add = qobject_cast<TF_Hygl_SjxmAdd *>(dlg);
            if (!add)
                return QDialog::Rejected;
            control<QLineEdit>(add, "AdvEdit_Xmmc")->setText(QStringLiteral("  "));
            add->Button1Click();
            if (sink.texts() != QStringList{QStringLiteral("项目名称不能为空，请重新输入！")})
                return QDialog::Rejected;
            // The same dialog is still usable after the refusal. The outer spaces are cut off,
            // while the quote inside the name must reach the database unchanged.
            control<QLineEdit>(add, "AdvEdit_Xmmc")->setText(QStringLiteral(" 普拉提'进阶 "));
            control<QLineEdit>(add, "AdvEdit_Xmdj")->setText(QStringLiteral("250.5"));
            add->Button1Click();
            return add->result();
        });
        TF_Hygl_SjglAdd d(deskMember(QStringLiteral("K01"), 50));
        d.SpeedButton2Click();
        // The runner is global and this one captures the test object and its sink, so it is
        // cleared before the next test opens a dialog.
        lists::setDialogRunner({});
        QCOMPARE(control<QComboBox>(&d, "AdvComboBox_Xmmc")->currentText(), QStringLiteral("普拉提'进阶"));
        // The box shows the price with two decimals, 250.50, though 250.5 was typed.
        QCOMPARE(control<QLineEdit>(&d, "AdvEdit_Dj")->text(), QStringLiteral("250.50"));
        QCOMPARE(queryRow(QStringLiteral("select Sjxm_Je from Sjxm where Sjxm_Mc='普拉提''进阶'")), QStringLiteral("250.5"));
    }

    // The rows run in order on the same packages, so the refusals come before the bookings:
    // package 303 must still have its 2 lessons when 3 are asked for, and the last row then uses
    // them up.
    void useChecks_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<int>("package"); // 0: no row
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message"); // empty: booked
        QTest::newRow("no row") << "K04" << 0 << "1" << "请选择要消费的私教项目！";
        QTest::newRow("expired yesterday") << "K03" << 301 << "1" << "该消费项目已经到期，请重新选择！";
        QTest::newRow("more than left") << "K03" << 303 << "3" << "该项目的剩余次数小于消费次数，请重新选择！";
        // A count that is no whole number of lessons is refused as typed, by name.
        QTest::newRow("1.5") << "K03" << 303 << "1.5"
                             << "消费次数“1.5”不是整数，请输入整数！";
        QTest::newRow("-1") << "K03" << 303 << "-1"
                            << "消费次数“-1”超出范围：不能小于1！";
        // 1e5 could be read as the whole number 100000. It is refused for the way it is written,
        // before the lessons left come into it.
        QTest::newRow("1e5") << "K03" << 303 << "1e5"
                             << "消费次数“1e5”不是有效的数字，请重新输入！";
        // The expiry day itself still counts as valid: package 302 is due today, and 2 of its 5
        // lessons are used, leaving 3.
        QTest::newRow("expires today") << "K03" << 302 << "2" << "";
        // An empty expiry date means the package does not run out. Using 2 of 2 is allowed and
        // leaves 0.
        QTest::newRow("no expiry, the last two") << "K03" << 303 << "2" << "";
    }
    void useChecks()
    {
        QFETCH(QString, card);
        QFETCH(int, package);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        // Lessons left over all packages, together with the number of uses. A refused use must
        // change neither of them.
        const QString before = queryRow(QStringLiteral("select sum(Sjgl_Sysl), (select count(*) from Sjxf) from Sjgl"));
        TF_Hyxf_Sjxf d({card, QStringLiteral("丙"), QStringLiteral("年卡"), QStringLiteral("0.00元"), QString(), 0});
        if (package)
            QVERIFY(d.CDS_Sjmx.locate(QStringLiteral("ID"), package));
        // The dialog's figure follows the current row of CDS_Sjmx, so locate is enough to choose a
        // package. Without a row the figure is blank, not 0.
        QCOMPARE(d.state().left, package ? d.CDS_Sjmx.asString(QStringLiteral("Sjgl_Sysl")) : QString());
        control<QLineEdit>(&d, "AdvEdit_Sl")->setText(quantity);
        d.Button1Click();
        if (message.isEmpty()) {
            QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
            QCOMPARE(d.result(), int(QDialog::Accepted));
            const int left = queryRow(QStringLiteral("select Sjgl_Sysl from Sjgl where ID=%1").arg(package)).toInt();
            // What the dialog reports to its caller must be what the database holds after the use,
            // not a figure worked out from an older read.
            QCOMPARE(d.outcome().left, left);
            // The use row also stores the lessons left after it, so 2 taken from the 5 of package
            // 302 reads "2|3".
            QCOMPARE(queryRow(QStringLiteral("select top 1 Sjxf_Sl, Sjxf_Sysl from Sjxf order by ID desc")),
                     quantity + QLatin1Char('|') + QString::number(left));
        } else {
            QCOMPARE(sink.texts(), QStringList{message});
            QVERIFY(!d.CDS.active());
            QCOMPARE(queryRow(QStringLiteral("select sum(Sjgl_Sysl), (select count(*) from Sjxf) from Sjgl")), before);
        }
    }

    // A use books the package's item and coach as the dialog shows them,
    // with the member, the day and the remark the operator chose.
    void useBooksWhatTheDialogShows()
    {
        TF_Hyxf_Sjxf d({QStringLiteral("K03"), QStringLiteral("丙"), QStringLiteral("年卡"), QStringLiteral("0.00元"), QString(), 0});
        QVERIFY(d.CDS_Sjmx.locate(QStringLiteral("ID"), 302));
        QCOMPARE(d.state().item, QStringLiteral("普拉提"));
        // A day other than today, so that a save which ignored the box and booked the current date
        // would be caught.
        control<QDateEdit>(&d, "DateTimePicker_Xfrq")->setDate(QDate(2026, 12, 10));
        control<QLineEdit>(&d, "AdvEdit_Sl")->setText(QStringLiteral("1"));
        // The quote in the remark would break the statement if it were not escaped on its way to
        // the database.
        control<QLineEdit>(&d, "AdvEdit_Bz")->setText(QStringLiteral("补课'一节"));
        QTest::mouseClick(control<QPushButton>(&d, "Button1"), Qt::LeftButton);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const QStringList booked = queryRow(QStringLiteral("select top 1 Sjxf_Hykh, Sjxf_Xmmc, Sjxf_Jsjl, Sjxf_Bz, Sjxf_rq from Sjxf "
                                                           "order by ID desc"))
                                       .split(QLatin1Char('|'));
        QCOMPARE(booked.mid(0, 4), (QStringList{QStringLiteral("K03"), d.state().item, d.state().coach, QStringLiteral("补课'一节")}));
        // Compares the day alone, whatever the stored value holds after it.
        QVERIFY2(booked.value(4).startsWith(QStringLiteral("2026-12-10")), qPrintable(booked.value(4)));
    }

    void pageQueries()
    {
        // The range takes in 401, bought on its first day, and leaves out 403, bought the day
        // before, and the two purchases of 2025.
        lessons::PageFilter f{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-10")};
        QCOMPARE(queryRows(lessons::summarySql(f)),
                 QStringLiteral("P01,O'Neil,李教练,普拉提,5,5|P01,O'Neil,王教练,瑜伽,10,8|P02,张三,王教练,瑜伽,3,3"));
        f.coach = QStringLiteral("王教练");
        QCOMPARE(queryRows(lessons::summarySql(f)), QStringLiteral("P01,O'Neil,王教练,瑜伽,10,8|P02,张三,王教练,瑜伽,3,3"));
        // Each filter is cleared before the next is set, so the coach, the item and the text are
        // first tried alone.
        f.coach.clear();
        f.item = QStringLiteral("普拉提");
        QCOMPARE(queryRows(lessons::summarySql(f)), QStringLiteral("P01,O'Neil,李教练,普拉提,5,5"));
        f.item.clear();
        // The search text is part of a name and holds a quote, so it shows both a partial match
        // and the escaping.
        f.text = QStringLiteral("O'N");
        QCOMPARE(queryRows(lessons::summarySql(f)), QStringLiteral("P01,O'Neil,李教练,普拉提,5,5|P01,O'Neil,王教练,瑜伽,10,8"));
        // The detail keeps the filters, newest first.
        f.coach = QStringLiteral("王教练");
        // The text filter is still set, so both filters apply and leave 401 alone. Its zje of 1000
        // is 10 lessons at the unit price of 100 that the fixture gives this row.
        QCOMPARE(fieldOf(lessons::detailSql(f), {"ID", "zje", "M_Hymc"}), QStringLiteral("401|1000|O'Neil"));
        // The summary row's purchases: the card in the range, whatever the filters.
        QCOMPARE(fieldOf(lessons::cardPurchasesSql(QStringLiteral("P01"), f.from, f.to), {"ID"}), QStringLiteral("402;401"));
    }

    // The member page's three lists (K03's packages were used above).
    void memberPageLists()
    {
        // The cards are sorted here, so the expectations do not depend on the order of the query.
        // A failed query gives no cards and so fails the comparison.
        auto cards = [](lessons::MemberList list) {
            DataSet ds;
            Select_SQL(lessons::memberPageSql(Member_SQL, Chain_ID, QString(), list), ds);
            QStringList c;
            for (ds.first(); !ds.eof(); ds.next())
                c << ds.asString(QStringLiteral("M_Hykh"));
            c.sort();
            return c.join(QLatin1Char(','));
        };
        // K01 is here because of the purchases booked by the tests above. D01 buys in
        // deletePurchase, which runs later, and so still counts as a member who never bought.
        QCOMPARE(cards(lessons::MemberList::Bought), QStringLiteral("K01,K03,P01,P02"));
        QCOMPARE(cards(lessons::MemberList::NeverBought), QStringLiteral("D01,K04"));
        // K03 drops out because useChecks booked uses for it. P01 stays although 401 has 8 of 10
        // lessons left: this list goes by the booked uses in Sjxf, not by the lessons left.
        QCOMPARE(cards(lessons::MemberList::BoughtNeverUsed), QStringLiteral("K01,P01,P02"));
        DataSet ds;
        QVERIFY(Select_SQL(lessons::memberPageSql(Member_SQL, Chain_ID, QStringLiteral("O'N"), lessons::MemberList::Bought), ds));
        QCOMPARE(ds.recordCount(), 1);
    }

    void coachChange()
    {
        // With a card given, the change is limited to that member: 405 of P01 moves to the new
        // coach, while 406 of P02 keeps the old one.
        QVERIFY(Exec_SQL(lessons::coachChangeSql(QStringLiteral("P01"), QStringLiteral("赵教练"), QStringLiteral("李教练")), Saving::background()));
        QCOMPARE(queryRows(QStringLiteral("select ID, Sjgl_Ygmc from Sjgl where ID in (402, 405, 406) order by ID")),
                 QStringLiteral("402,李教练|405,李教练|406,赵教练"));
        // An empty card means all members. No purchase is left with 王教练 afterwards, so later tests
        // cannot look for that coach in Sjgl.
        QVERIFY(Exec_SQL(lessons::coachChangeSql(QString(), QStringLiteral("王教练"), QStringLiteral("钱教练")), Saving::background()));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl where Sjgl_Ygmc='王教练'")), QStringLiteral("0"));
        QCOMPARE(queryRows(QStringLiteral("select ID from Sjgl where Sjgl_Ygmc='钱教练' and ID in (401, 403, 404) order by ID")),
                 QStringLiteral("401|403|404"));
        QCOMPARE(lessons::coachChangeLog(QStringLiteral("王教练"), QStringLiteral("钱教练")),
                 QStringLiteral("变更私教；由[王教练]变更为[钱教练]"));
    }

    void deletePurchase()
    {
        // A stored-value purchase, one use of it, and a sale bill that
        // happens to carry the same number.
        TF_Hygl_SjglAdd d(deskMember(QStringLiteral("D01"), 300));
        // The total is 200 and 150 is paid from the card, so the balance goes from 300 to 150. The
        // paid amount is what a delete has to give back.
        fill(d, QStringLiteral("李教练"), QStringLiteral("瑜伽"), 2, QStringLiteral("储值卡"), QStringLiteral("150"));
        d.Button1Click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const QString row = queryRow(QStringLiteral("select top 1 ID, Sjgl_ID from Sjgl where Sjgl_Hykh='D01' order by ID desc"));
        const int id = row.section(QLatin1Char('|'), 0, 0).toInt();
        const QString lessonId = row.section(QLatin1Char('|'), 1);
        QCOMPARE(queryRow(QStringLiteral("select M_Money from Member where M_Hykh='D01'")), QStringLiteral("150"));
        // The use row names the member and not the purchase, whose own lesson count stays at 2 of
        // 2. The purchase is therefore still unused when it is deleted.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_djid) values "
                                        "('D01', 9, 46, %1); insert into Sjxf (Sjxf_Hykh, Sjxf_Sl) values ('D01', 1)")
                             .arg(QuotedStr(lessonId)), Saving::background()));
        // Five figures in one row: the purchase, its payment (7), the sale bill with the same
        // number (9), the member's uses and the balance. Comparing them together shows what a
        // delete touched and what it left alone.
        const QString state = QStringLiteral("select (select count(*) from Sjgl where ID=%1), "
                                             "(select count(*) from Hyjfjl where Hyjfjl_djid=%2 and Hyjfjl_zt=7), "
                                             "(select count(*) from Hyjfjl where Hyjfjl_djid=%2 and Hyjfjl_zt=9), "
                                             "(select count(*) from Sjxf where Sjxf_Hykh='D01'), "
                                             "(select M_Money from Member where M_Hykh='D01')")
                                  .arg(id)
                                  .arg(QuotedStr(lessonId));
        QCOMPARE(queryRow(state), QStringLiteral("1|1|1|1|150"));

        // Made to fail on its last statement, the batch changes nothing.
        QStringList broken = lessons::deletePurchaseStatements({id});
        broken.last() = QStringLiteral("delete from NoSuchTable where ID=1");
        QVERIFY(!Exec_SQL(broken.join(QLatin1Char(';')), Saving::background()));
        // If a statement ahead of the broken one had kept its effect, the purchase would be gone
        // or the balance raised.
        QCOMPARE(queryRow(state), QStringLiteral("1|1|1|1|150"));

        QVERIFY(Exec_SQL(lessons::deletePurchaseStatements({id}).join(QLatin1Char(';')), Saving::background()));
        // The purchase and its own payment row go and 150 + 150 makes 300. The sale bill and the
        // use row stay, so the number alone does not decide which payment rows are deleted.
        QCOMPARE(queryRow(state), QStringLiteral("0|0|1|1|300"));
        // A used stored-value purchase keeps its money and its rows.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Sjgl (ID, Sjgl_ID, Sjgl_Hykh, Sjgl_Sl, Sjgl_Sysl, Sjgl_Fkfs, Sjgl_Ssje) values "
                                        "(490, 'U490', 'D01', 5, 4, '储值卡', 250); insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_zt, "
                                        "Hyjfjl_Jfje, Hyjfjl_djid) values ('D01', 7, 250, 'U490')"), Saving::background()));
        // The batch succeeds although it deletes nothing: a used purchase is passed over without
        // an error. A caller cannot take success to mean that the row is gone.
        QVERIFY(Exec_SQL(lessons::deletePurchaseStatements({490}).join(QLatin1Char(';')), Saving::background()));
        QCOMPARE(queryRow(QStringLiteral("select (select count(*) from Sjgl where ID=490), (select count(*) from Hyjfjl where "
                                         "Hyjfjl_djid='U490'), (select M_Money from Member where M_Hykh='D01')")),
                 QStringLiteral("1|1|300"));
        // An unused cash purchase gives nothing back; a used one stays.
        QVERIFY(Exec_SQL(lessons::deletePurchaseStatements({402}).join(QLatin1Char(';')), Saving::background()));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl where ID=402")), QStringLiteral("0"));
        // 401 has 8 of 10 lessons left and no row in Sjxf, so it is the lesson count that marks a
        // purchase as used here.
        QVERIFY(Exec_SQL(lessons::deletePurchaseStatements({401}).join(QLatin1Char(';')), Saving::background()));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl where ID=401")), QStringLiteral("1"));
        QCOMPARE(queryRow(QStringLiteral("select M_Money from Member where M_Hykh='P01'")), QStringLiteral("0"));
    }

    // The page on rows of its own: the filters through its boxes, the
    // summary row's purchases, the change of coach for all, a new expiry,
    // delete.
    void page()
    {
        // The dates fall between 11-12 and 11-15, so the range 11-10 to 11-20 chosen below leaves
        // out the fixture's purchases of 11-01 and 11-30.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Sjgl (ID, Sjgl_ID, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Sl, Sjgl_Sysl, Sjgl_Dqrq, Sjgl_Gmrq) values "
            "(501, 'F501', 'P01', '孙教练', '瑜伽', 1, 1, '', '2026-11-12'), (502, 'F502', 'P01', '孙教练', '普拉提', 1, 1, '', "
            "'2026-11-15'), (503, 'F503', 'P02', '孙教练', '瑜伽', 1, 1, '', '2026-11-14')"), Saving::background()));
        TF_Hygl_Sjgl p;
        control<QDateEdit>(&p, "DateTimePicker1")->setDate(QDate(2026, 11, 10));
        control<QDateEdit>(&p, "DateTimePicker2")->setDate(QDate(2026, 11, 20));
        choose(&p, "AdvComboBox1", QStringLiteral("瑜伽"));
        p.Query();
        QCOMPARE(p.CDS_Hz.recordCount(), 2);
        // The purchases in CDS_Hzmx belong to the current summary row, so the row is chosen before
        // they are counted.
        QVERIFY(p.CDS_Hz.locate(QStringLiteral("Sjgl_Hykh"), QStringLiteral("P01")));
        QCOMPARE(p.CDS_Hzmx.recordCount(), 2); // 502 (普拉提) too: the item filter does not apply
        QCOMPARE(p.CDS_Mx.recordCount(), 2);

        // One runner serves both dialogs the page opens, told apart by their type. An unexpected
        // dialog is rejected, so it changes nothing.
        lists::setDialogRunner([](QDialog *dlg) -> int {
            if (auto *b = qobject_cast<TF_Hygl_Bgsj *>(dlg)) {
                choose(b, "AdvComboBox_Jsjl", QStringLiteral("李教练"));
                control<QRadioButton>(b, "RadioButton2")->setChecked(true);
                b->Button1Click();
                return b->result();
            }
            if (auto *y = qobject_cast<TF_Hygl_Ycdqrq *>(dlg)) {
                y->Button1Click();
                return y->result();
            }
            return QDialog::Rejected;
        });
        p.ChangeCoach(false);
        // 503 belongs to P02 and 502 to another item than the filter shows, so the change reached
        // past both the current row and the filter.
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl where Sjgl_Ygmc='李教练' and ID in (501, 502, 503)")),
                 QStringLiteral("3"));
        QCOMPARE(p.CDS_Hz.asString(QStringLiteral("Sjgl_Ygmc")), QStringLiteral("李教练")); // queried again
        p.showDetail(true);
        QVERIFY(p.CDS_Mx.locate(QStringLiteral("ID"), 503));
        p.ExtendExpiry();
        // The dialog was confirmed as it opened, so the new date is its own proposal, today. The
        // page is still on 503 and already shows the new date.
        QCOMPARE(p.CDS_Mx.asString(QStringLiteral("Sjgl_Dqrq")), QStringLiteral("2026-12-14"));
        QCOMPARE(queryRow(QStringLiteral("select Sjgl_Dqrq from Sjgl where ID=503")), QStringLiteral("2026-12-14"));
        QVERIFY(queryRow(QStringLiteral("select Content from UseLog order by ID desc")).startsWith(QStringLiteral("延长私教有效期；由[无]延长到[2026-12-14]")));
        lists::setDialogRunner({});

        // Delete: refused on the summary, asked on the detail.
        p.showDetail(false);
        sink.clear();
        p.DeleteClick();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("请切换到明细记录中再选择删除！")});
        // The refusal also switches to the detail tab, so the next click on delete can go ahead.
        QCOMPARE(control<QTabWidget>(&p, "PageControl2")->currentIndex(), 1);
        QVERIFY(p.CDS_Mx.locate(QStringLiteral("ID"), 503));
        // The question is asked inside DeleteClick, so the answer has to be queued before the
        // call.
        sink.pushAnswer(MsgNo);
        p.DeleteClick();
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl where ID=503")), QStringLiteral("1"));
        sink.pushAnswer(MsgYes);
        p.DeleteClick();
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl where ID=503")), QStringLiteral("0"));
        QCOMPARE(p.CDS_Mx.recordCount(), 1);
        // The log names the coach set by the change above, not the one the row was inserted with.
        QCOMPARE(queryRow(QStringLiteral("select Content from UseLog order by ID desc")),
                 QStringLiteral("删除私教购买记录；会员卡号[P02]私教姓名[李教练]"));

        // A lesson taken since the list was read: the delete is refused and
        // the purchase, its money and its payment rows stay.
        p.CDS_Mx.first();
        const int used = p.CDS_Mx.asInteger(QStringLiteral("ID"));
        // Changes the row behind the page's back: the list still shows 1 lesson left, so the page
        // asks its question and the refusal has to come from the current data.
        QVERIFY(Exec_SQL(QStringLiteral("update Sjgl set Sjgl_Sysl=0 where ID=%1").arg(used), Saving::background()));
        // A refused delete must not leave a log entry either, so the count is kept for comparison.
        const int logs = queryRow(QStringLiteral("select count(*) from UseLog")).toInt();
        sink.clear();
        sink.pushAnswer(MsgYes);
        p.DeleteClick();
        // Looks at the last message because the question was asked before it. The check further
        // down expects the refusal as the one message.
        QCOMPARE(sink.last().text, QStringLiteral("该私教购买记录已经消费过，不能删除！"));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjgl where ID=%1").arg(used)), QStringLiteral("1"));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from UseLog")).toInt(), logs);
        // Read again, the list shows it used: refused before the question.
        QVERIFY(p.CDS_Mx.locate(QStringLiteral("ID"), used));
        sink.clear();
        p.DeleteClick();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("该私教购买记录已经消费过，不能删除！")});
    }

    // The item list edits an item in place: a double click opens the editor
    // on the row, showing its name and price, and the list comes back on it.
    void itemListEditsInPlace()
    {
        // Filled by the runner while the editor is open and checked after it has closed, since
        // QCOMPARE cannot be used in a lambda that returns a value.
        TF_Hygl_SjxmAdd::State shown;
        lists::setDialogRunner([&shown](QDialog *dlg) -> int {
            auto *edit = qobject_cast<TF_Hygl_SjxmAdd *>(dlg);
            if (!edit)
                return QDialog::Rejected;
            shown = edit->state();
            control<QLineEdit>(edit, "AdvEdit_Xmdj")->setText(QStringLiteral("120"));
            QTest::mouseClick(control<QPushButton>(edit, "Button1"), Qt::LeftButton);
            return edit->result();
        });
        const QString items = queryRow(QStringLiteral("select count(*) from Sjxm"));
        TF_Hygl_Sjxm list;
        list.show();
        // The grid needs a laid-out window before visualRect can give a usable position for the
        // mouse.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.CDS_Sjxm.locate(QStringLiteral("Sjxm_Mc"), QStringLiteral("瑜伽")));
        const int id = list.CDS_Sjxm.asInteger(QStringLiteral("ID"));
        // Moves the current row away from 瑜伽, so that the click on the first row, and not the
        // locate above, decides which item is edited.
        list.CDS_Sjxm.last();
        QTableView *view = control<DataGrid>(&list, "DBGridEh1")->view();
        const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
        // The events go to the viewport, which is the widget that receives the mouse in an item
        // view; visualRect is given in its coordinates.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        lists::setDialogRunner({});
        QCOMPARE(int(shown.mode), int(TF_Hygl_SjxmAdd::Mode::Edit));
        QCOMPARE(shown.name, QStringLiteral("瑜伽"));
        QCOMPARE(shown.price, QStringLiteral("100.00"));
        // The row is looked up by the ID noted before the edit, so the new price must have landed
        // on that same item.
        QCOMPARE(queryRow(QStringLiteral("select Sjxm_Je from Sjxm where ID=%1").arg(id)), QStringLiteral("120"));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Sjxm")), items); // changed, not added
        QCOMPARE(list.CDS_Sjxm.asInteger(QStringLiteral("ID")), id);
    }
};

// Creates the QApplication the dialogs need and runs the slots. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstLessons)
#include "tst_lessons.moc"
