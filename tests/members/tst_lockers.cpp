// The locker dialogs against a real server: the picker's list, filter and
// checks on both pages; the amount boxes' limit; one rental through the
// dialogs (rent, renew with its late-fee box, change, return with its
// total) read back from the server after each; a member holding a locker
// refused before any scan; the temporary return reading the tenant's own
// deposit; a scan kept across a failed save (one charge, one rental); the
// print option kept.

#include "core/devices/TF_ScanPay.h"
#include "core/devices/U_Pay.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "members/logic/LockerLogic.h"
#include "members/lockers/LockerWidgets.h"
#include "members/lockers/p_Hygl_YgglHyhg.h"
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/lockers/p_Xzyg.h"
#include "members/lockers/p_Xzyg2.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/pickers/p_Sfts.h"
#include "members/members.h"
#include "core/shared/p_SelectHy.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/pay/VxPay.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/ScanPaySetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using vxpay::SimulatedLibrary;

namespace {

// Ygxx_zt is 0 for a free locker, 1 for a rented one and 2 for one out of use. L5 and M2 name each
// other, as a rental requires on both sides. L4 exists at two branches with deposits 20 and 55, so
// a query that forgets Chain_ID shows up as a wrong amount.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('01', '年卡', 0, 365, 1200, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Ygbh, Chain_ID) values "
    "('M1', '甲', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, '', '01'),"
    "('M2', '乙', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, 'L5', '01'),"
    "('M3', '丙', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, '', '01');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values "
    "('L1', '一号', 100, 0, '01', '', ''), ('L2', '二号', 100, 0, '01', '', ''), ('L3', '三号', 100, 0, '01', '', ''),"
    "('L4', '四号', 20, 0, '01', '', ''), ('L5', '五号', 100, 1, '01', 'M2', '2027-01-01'),"
    "('L9', '坏柜', 100, 2, '01', '', ''), ('L4', '分店四号', 55, 0, '02', '', '')";

// The locker numbers in list order. The walk moves the data set's cursor and does not put it back.
QString ids(DataSet &ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.asString(QStringLiteral("Ygxx_ID"));
    return out.join(QLatin1Char(','));
}

// The method is found by its text; a text the box lacks gives index -1 and leaves nothing
// selected.
void choosePayment(QObject *dialog, const QString &method)
{
    auto *box = control<QComboBox>(dialog, "AdvComboBox_Fkfs");
    box->setCurrentIndex(box->findText(method));
}

} // namespace

// The slots share one server database and run in the order written, so each must leave the lockers
// as later ones expect. The rental test frees L1 again for the two join tests, and M3 gives L4
// back before renting L2. Dialogs opened through the list kit are answered by the runner set in
// initTestCase, scan dialogs by onModal.
class TstLockers : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    QString pickCard; // the member TF_SelectHy picks
    // Noted by the runner while the picker exists, since the picker is opened inside the member
    // dialog and the test has no hold on it.
    bool pickerHidTemporary = false;

    // The member section of the rent dialog, filled through its search.
    void chooseMember(TF_Xzyg2 &dlg, const QString &card)
    {
        // Set before the search, because the runner answers TF_SelectHy with this card while
        // SpeedButton1Click is still running.
        pickCard = card;
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(card);
        dlg.SpeedButton1Click();
    }

    // Built from the members above, which C++ initialises in declaration order, so it must stay
    // below them. cm is still null at this point; the runner uses it once start() has run.
    MemberScreensCase client{server, sink, tmp, state, cm};

    // The member dialog filled for a new year-card member, no locker yet.
    static std::unique_ptr<TF_Hygl_HyxxAdd> newJoin(const QString &card)
    {
        // Held by a unique_ptr, so the dialog is destroyed even when a failing check returns early
        // from the test.
        auto d = std::make_unique<TF_Hygl_HyxxAdd>();
        control<QLineEdit>(d.get(), "AdvEdit_Hykh")->setText(card);
        control<QLineEdit>(d.get(), "AdvEdit_Hyxm")->setText(QStringLiteral("新会员"));
        auto *types = control<QComboBox>(d.get(), "AdvComboBox_Hylx");
        types->setCurrentIndex(types->findText(QStringLiteral("年卡")));
        d->AdvComboBox_HylxChange();
        control<QLineEdit>(d.get(), "AdvEdit_Lxdh")->setText(QStringLiteral("13800000000"));
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            // The choice is made by moving the cursor of the data module's member list to
            // pickCard; the dialog itself is left alone. An unknown card cancels the search.
            if (auto *s = qobject_cast<TF_SelectHy *>(dlg)) {
                if (!cm->CDS_SelectHy.locate(QStringLiteral("M_Hykh"), pickCard))
                    return QDialog::Rejected;
                Q_UNUSED(s);
                return QDialog::Accepted;
            }
            // Used by the join tests: L1 with a rent of 60, which with its deposit of 100 makes
            // 160.
            if (auto *x = qobject_cast<TF_Xzyg *>(dlg)) {
                pickerHidTemporary = !control<QTabWidget>(x, "PageControl1")->isTabVisible(1);
                if (!x->list()->locate(QStringLiteral("L1")))
                    return QDialog::Rejected;
                control<QLineEdit>(x, "AdvEdit_Zj")->setText(QStringLiteral("60"));
                x->Button1Click();
                return x->result();
            }
            if (qobject_cast<TF_Sfts *>(dlg))
                return QDialog::Accepted;
            // The picker behind the change dialog is a different class from TF_Xzyg, and here it
            // gives L3.
            if (auto *p = qobject_cast<TF_Yggl_Xzyg *>(dlg)) {
                if (!p->list()->locate(QStringLiteral("L3")))
                    return QDialog::Rejected;
                p->Button1Click();
                return p->result();
            }
            return QDialog::Rejected;
        });
    }
    // Qt Test calls this before each test, so sink.last() cannot be a message left by an earlier
    // one.
    void init() { sink.clear(); }
    void cleanupTestCase()
    {
        client.finish();
    }

    void pickerListsFiltersAndChecks()
    {
        // Free lockers of branch 01 come first: L5 is rented, L9 out of use, and the L4 of branch
        // 02 is left out even when the box below widens the list.
        TF_Xzyg dlg;
        lockerscreens::LockerListPanel *list = dlg.list();
        QCOMPARE(ids(list->CDS_Ygxx), QStringLiteral("L1,L2,L3,L4")); // the branch's free lockers
        control<QCheckBox>(&dlg, "CheckBox1")->click();
        QCOMPARE(ids(list->CDS_Ygxx), QStringLiteral("L1,L2,L3,L4,L5,L9"));
        // The text is part of the locker's name, not its number, so the filter covers both
        // columns. setText emits no textEdited, hence the direct call to filterTyped().
        control<QLineEdit>(&dlg, "AdvEdit_Ygid")->setText(QStringLiteral("坏"));
        list->filterTyped();
        QCOMPARE(ids(list->CDS_Ygxx), QStringLiteral("L9"));
        QCOMPARE(control<QLabel>(&dlg, "Label_Ygmc")->text(), QStringLiteral("坏柜"));
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("该衣柜为非可用状态，请选择其它衣柜！"));

        // A text quoting itself matches nothing: empty labels, "0.00元", nothing to rent.
        control<QCheckBox>(&dlg, "CheckBox1")->click();
        // Real key strokes this time, so the box filters by itself. The quote must not break the
        // filter and the percent sign must not act as a wildcard, which would match every locker.
        QTest::keyClicks(control<QLineEdit>(&dlg, "AdvEdit_Ygid"), QStringLiteral("'%"));
        QCOMPARE(list->CDS_Ygxx.recordCount(), 0);
        QCOMPARE(control<QLabel>(&dlg, "Label_Ygid")->text(), QString());
        QCOMPARE(control<QLabel>(&dlg, "Label_Hjje")->text(), QStringLiteral("0.00元"));
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("请选择要出租的衣柜！"));

        // Up and Down in the number box move the cursor.
        control<QLineEdit>(&dlg, "AdvEdit_Ygid")->clear();
        list->filterTyped();
        // The unfiltered list stands on L1, so one step down gives L2, the locker the outcome
        // below must name.
        QTest::keyClick(control<QLineEdit>(&dlg, "AdvEdit_Ygid"), Qt::Key_Down);
        QCOMPARE(list->currentId(), QStringLiteral("L2"));

        // End before start refused; the same day accepted, total = rent + deposit.
        auto *start = control<QDateEdit>(&dlg, "DateTimePicker1");
        auto *end = control<QDateEdit>(&dlg, "DateTimePicker2");
        // The offered end is one month after the start, 2026-12-14 to 2027-01-14. The rental tests
        // rely on this default.
        QCOMPARE(end->date(), QDate(2027, 1, 14));
        end->setDate(start->date().addDays(-1));
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("租用起始时间不能大于结束时间，请重新输入！"));
        // A rental of one day is the shortest allowed. The total is the rent of 50 plus L2's
        // deposit of 100.
        end->setDate(start->date());
        control<QLineEdit>(&dlg, "AdvEdit_Zj")->setText(QStringLiteral("50"));
        QCOMPARE(control<QLabel>(&dlg, "Label_Hjje")->text(), QStringLiteral("150.00元"));
        dlg.Button1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.outcome().Ygxx_ID, QStringLiteral("L2"));
        // The outcome keeps rent and deposit apart; the total on the label is not what the caller
        // gets.
        QCOMPARE(dlg.outcome().rent, 50.0);
        QCOMPARE(dlg.outcome().Ygxx_Yj, 100.0);
        QVERIFY(dlg.outcome().longTerm);
        QCOMPARE(dlg.outcome().payment, QStringLiteral("现金"));

        // The temporary page: the visit only, no rent, cash.
        TF_Xzyg temp;
        // Page 1 has its own remark box, AdvEdit_Bz1. Button1Click serves both pages and goes by
        // the one in front.
        control<QTabWidget>(&temp, "PageControl1")->setCurrentIndex(1);
        control<QLineEdit>(&temp, "AdvEdit_Bz1")->setText(QStringLiteral("临时"));
        temp.Button1Click();
        QCOMPARE(temp.result(), int(QDialog::Accepted));
        QVERIFY(!temp.outcome().longTerm);
        QCOMPARE(temp.outcome().start, QDate(2026, 12, 14));
        QCOMPARE(temp.outcome().end, QDate(2026, 12, 14));
        QCOMPARE(temp.outcome().rent, 0.0);
        QCOMPARE(temp.outcome().remark, QStringLiteral("临时"));

        // The constructor argument takes the temporary page away, as the member dialog does when
        // it opens the picker.
        TF_Xzyg hidden({true});
        QVERIFY(!control<QTabWidget>(&hidden, "PageControl1")->isTabVisible(1));
    }

    // Numbered lockers stand in number order: 2 before 10.
    void pickerListsLockersInNumberOrder()
    {
        // Sorted as text, 10 would stand before 2. The expected order is by number, with the
        // lettered lockers after the plain numbers.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                                        "values ('10', '十号', 10, 0, '01', '', ''), ('2', '二', 10, 0, '01', '', ''), "
                                        "('1', '一', 10, 0, '01', '', '')"), Saving::background()));
        {
            TF_Xzyg dlg;
            QCOMPARE(ids(dlg.list()->CDS_Ygxx), QStringLiteral("1,2,10,L1,L2,L3,L4"));
        }
        // Taken out again so that later tests find the fixture's lockers alone.
        QVERIFY(Exec_SQL(QStringLiteral("delete from Ygxx where Ygxx_ID in ('1', '2', '10')"), Saving::background()));
    }

    // Typed rent stays as typed. Rent and deposit together beyond the
    // largest amount are refused naming the total and the limit, in the
    // picker and the return dialog, and nothing is chosen or sent; a stored
    // deposit the dialog fills in, and the total with it, show whole.
    void composedTotalsStayWithinTheLargestAmount()
    {
        TF_Xzyg pick;
        auto *rent = control<QLineEdit>(&pick, "AdvEdit_Zj");
        // Typed key by key, because setText would pass by any validator on the box, and the point
        // is that the typing is not cut or rounded.
        rent->clear();
        QTest::keyClicks(rent, QStringLiteral("99999999"));
        QCOMPARE(rent->text(), QStringLiteral("99999999"));
        QCOMPARE(pick.list()->currentDeposit(), 100.0);
        // 99999999 + 100 = 100000099. The label shows the whole sum even though saving it is
        // refused.
        QCOMPARE(control<QLabel>(&pick, "Label_Hjje")->text(), QStringLiteral("100000099.00元"));
        sink.clear();
        pick.Button1Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("金额合计100000099.00元超过了允许的最大金额99999999.99元！")});
        QVERIFY(pick.result() != QDialog::Accepted);
        // A negative rent has its own refusal. With the deposit added, -5 would come to 95 and
        // pass a check on the total alone.
        rent->setText(QStringLiteral("-5"));
        sink.clear();
        pick.Button1Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("租金不能为负数！")});
        // 99999899.99 + 100 = 99999999.99, exactly the limit, which is still accepted.
        rent->setText(QStringLiteral("99999899.99"));
        sink.clear();
        pick.Button1Click();
        QCOMPARE(pick.result(), int(QDialog::Accepted));
        QCOMPARE(pick.outcome().rent, 99999899.99);

        // The deposit comes from the values passed in, not from L5's row, and lies above the limit
        // by itself. With the largest rent the sum is 123456789.99 + 99999999.99 = 223456789.98.
        TF_Hygl_YgglHytg back({QStringLiteral("L5"), QStringLiteral("五号"), QStringLiteral("M2"), 123456789.99,
                               QStringLiteral("2027-01-01")});
        QCOMPARE(control<QLineEdit>(&back, "AdvEdit_Yj")->text(), QStringLiteral("123456789.99"));
        control<QLineEdit>(&back, "AdvEdit_Zj")->setText(QStringLiteral("99999999.99"));
        QCOMPARE(control<QLineEdit>(&back, "AdvEdit_Hjje")->text(), QStringLiteral("223456789.98"));
        // The count of payment records is compared before and after, which shows that the refused
        // return booked nothing.
        const QString before = queryRows(QStringLiteral("select count(*) from Yhjfjl"));
        sink.clear();
        back.Button1Click();
        QCOMPARE(sink.texts(),
                 QStringList{QStringLiteral("应退租金加应退押金的合计223456789.98元超过了允许的最大金额99999999.99元！")});
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Yhjfjl")), before);
    }

    // One locker history in four steps, each starting from what the one before saved: M1 rents L1,
    // renews it, moves to L3 and returns that. A changed date or amount in one step carries into
    // the checks that follow.
    void oneRentalThroughTheDialogs()
    {
        // Rent: the member first.
        TF_Xzyg2 rent({QStringLiteral("L1"), QStringLiteral("一号"), 100});
        QCOMPARE(control<QLabel>(&rent, "Label_Hjje")->text(), QStringLiteral("100.00元"));
        rent.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("请选择要租用衣柜的会员！"));
        chooseMember(rent, QStringLiteral("M1"));
        QCOMPARE(control<QLabel>(&rent, "Label_Hymc")->text(), QStringLiteral("甲"));
        QCOMPARE(control<QLabel>(&rent, "Label_Cs")->text(), QStringLiteral("不限次数"));
        control<QLineEdit>(&rent, "AdvEdit_Zj")->setText(QStringLiteral("150"));
        control<QCheckBox>(&rent, "CheckBox2")->setChecked(false);
        rent.Button1Click();
        // On failure the collected messages are printed, so the log shows why the dialog refused.
        QVERIFY2(rent.result() == QDialog::Accepted, qPrintable(sink.texts().join('\n')));
        // A rental is stored on both sides, the holder on the locker and the locker number on the
        // member. The two must agree, so both are read.
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq from Ygxx where Ygxx_ID='L1'")), QStringLiteral("1,M1,2027-01-14"));
        QCOMPARE(queryRows(QStringLiteral("select M_Ygbh from Member where M_Hykh='M1'")), QStringLiteral("L1"));
        // Rent 150 plus deposit 100.
        QCOMPARE(rent.outcome().receipt.zje, QStringLiteral("250.00元"));
        QCOMPARE(rent.outcome().receipt.rq_Begin, QStringLiteral("2026-12-14"));

        // Renewal: no late fee, the box disabled at 0.00, the amount alone charged.
        lockerscreens::HeldLocker held{QStringLiteral("L1"), QStringLiteral("一号"), QStringLiteral("M1"), 100,
                                       QStringLiteral("2027-01-14")};
        TF_Hygl_YgglHyxf renew(held);
        // The dialog is not shown on screen, so its show handler is called directly before the
        // late-fee box and the history are checked.
        renew.FormShow();
        QVERIFY(!control<QLineEdit>(&renew, "AdvEdit_Znj")->isEnabled());
        QCOMPARE(control<QLineEdit>(&renew, "AdvEdit_Znj")->text(), QStringLiteral("0.00"));
        QCOMPARE(renew.CDS_Yhjfjl.recordCount(), 1);
        renew.Button3Click();
        QVERIFY(renew.state().historyShown);
        // The offered end counts from the end already paid for, not from today: 2027-01-14 plus
        // two months.
        QCOMPARE(control<QDateEdit>(&renew, "DateTimePicker1")->date(), QDate(2027, 3, 14));
        control<QLineEdit>(&renew, "AdvEdit_Zj")->setText(QStringLiteral("300"));
        renew.Button1Click();
        QVERIFY2(renew.result() == QDialog::Accepted, qPrintable(sink.texts().join('\n')));
        QCOMPARE(renew.outcome().newEnd, QStringLiteral("2027-03-14"));
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_Dqrq from Ygxx where Ygxx_ID='L1'")), QStringLiteral("2027-03-14"));
        // M1 also has the payment from the rent step, so the newest record is taken. It holds 300,
        // which shows that the deposit is not charged a second time.
        QCOMPARE(queryRows(QStringLiteral("select top 1 Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh='M1' order by ID desc")),
                 QStringLiteral("2,300"));
        // Without a late fee the receipt field is empty, not 0.00.
        QCOMPARE(renew.outcome().receipt.znj, QString());
        QCOMPARE(renew.outcome().receipt.zje, QStringLiteral("300.00元"));
        QCOMPARE(renew.outcome().receipt.hymc, QStringLiteral("甲"));
        QCOMPARE(renew.outcome().receipt.hylx, QStringLiteral("年卡"));

        // A stale renewal dialog (end as shown before) is refused by the server; it stays open.
        TF_Hygl_YgglHyxf stale(held);
        // held still says 2027-01-14 while the server's row has moved to 2027-03-14. That
        // difference is what stops a second renewal based on old data.
        stale.FormShow();
        stale.Button1Click();
        QCOMPARE(stale.result(), 0);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));

        // Change to the picker's locker.
        held.end = QStringLiteral("2027-03-14");
        TF_Hygl_YgglHyhg change(held);
        QCOMPARE(control<QLabel>(&change, "Label_Yygbh")->text(), QStringLiteral("L1"));
        // Pressed first with no new locker chosen, which must be refused; the runner's L3 arrives
        // with the search button after it.
        change.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("请选择新的衣柜编号！"));
        change.SpeedButton1Click();
        QCOMPARE(control<QLineEdit>(&change, "AdvEdit_Xygbh")->text(), QStringLiteral("L3"));
        change.Button1Click();
        QVERIFY2(change.result() == QDialog::Accepted, qPrintable(sink.texts().join('\n')));
        // The tenant and the paid end move to L3 together, and L1 is emptied and free again.
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_ID, Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq from Ygxx where Ygxx_ID in ('L1','L3') and Chain_ID='01' order by Ygxx_ID")),
                 QStringLiteral("L1,0,,|L3,1,M1,2027-03-14"));

        // Return with a late fee: three days over at 10 a day.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Ygdqzt=1, Xtcs_Ygdqje=10;"
                                        "update Ygxx set Ygxx_Dqrq='2026-12-11' where Ygxx_ID='L3'"), Saving::background()));
        held.lockerId = QStringLiteral("L3");
        held.end = QStringLiteral("2026-12-11");
        TF_Hygl_YgglHytg back(held);
        back.FormShow();
        QVERIFY(control<QLineEdit>(&back, "AdvEdit_Znj")->isEnabled());
        QCOMPARE(control<QLineEdit>(&back, "AdvEdit_Znj")->text(), QStringLiteral("30.00"));
        control<QLineEdit>(&back, "AdvEdit_Zj")->setText(QStringLiteral("50"));
        // The fee is taken off the refund: 50 rent back + 100 deposit - 30 = 120.
        QCOMPARE(control<QLineEdit>(&back, "AdvEdit_Hjje")->text(), QStringLiteral("120.00"));
        back.Button1Click();
        QVERIFY2(back.result() == QDialog::Accepted, qPrintable(sink.texts().join('\n')));
        // The row that was sent keeps the three amounts apart and positive; the sign appears in
        // the server's payment record below, where 120 paid out is stored as -120.
        back.CDS.first();
        QCOMPARE(back.CDS.asCurrency("zj"), 50.0);
        QCOMPARE(back.CDS.asCurrency("yj"), 100.0);
        QCOMPARE(back.CDS.asCurrency("znj"), 30.0);
        QCOMPARE(queryRows(QStringLiteral("select top 1 Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh='M1' order by ID desc")),
                 QStringLiteral("8,-120"));
        QCOMPARE(queryRows(QStringLiteral("select M_Ygbh from Member where M_Hykh='M1'")), QString());
        QCOMPARE(back.outcome().receipt.zje, QStringLiteral("120.00元"));
        QCOMPARE(back.outcome().receipt.znj, QStringLiteral("30.00元"));
        // Switched off again so that later tests do not run with late fees.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Ygdqzt=0, Xtcs_Ygdqje=0"), Saving::background()));
    }

    void temporaryReturnReadsTheTenantsDeposit()
    {
        // A temporary rental as the front desk books it; the same number
        // exists at another branch with another deposit.
        DataSet cds;
        // The packet is built and sent without a dialog. The Saving object lives just for the
        // inner block around the send, so that save is over before the results are read.
        lockerscreens::fillRental(cds, lockerscreens::temporaryRentRow(QStringLiteral("L4"), QStringLiteral("M3"), 20,
                                                                       QString(), QDate(2026, 12, 14)));
        {
            const Saving saving(QStringLiteral("会员M3租用衣柜"));
            QVERIFY(lockerscreens::sendLockerPacket(&TServerMethods1Client::Update_Ygcz, cds));
        }
        // A temporary rental stores this text where a long one stores its end date, so code
        // reading Ygxx_Dqrq cannot count on a date.
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_Dqrq from Ygxx where Ygxx_ID='L4' and Chain_ID='01'")), QStringLiteral("临时租用"));

        // The dialog is given a locker number and a card but no deposit, so it has to look the
        // amount up. 20 is right for branch 01; 55 would mean it found the other branch's L4.
        TF_Yggl_HytgTemp dlg({QStringLiteral("L4"), QStringLiteral("M3")});
        dlg.FormShow();
        QCOMPARE(control<QLabel>(&dlg, "Label_Yj")->text(), QStringLiteral("20.00元"));
        dlg.Button1Click();
        QVERIFY2(dlg.result() == QDialog::Accepted, qPrintable(sink.texts().join('\n')));
        dlg.CDS.first();
        QCOMPARE(dlg.CDS.asString("bz"), QStringLiteral("临时衣柜退柜"));
        QCOMPARE(dlg.CDS.asInteger("zt"), 1);
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='L4' and Chain_ID='01'")), QStringLiteral("0,"));
        // The deposit handed back is booked as a negative amount, -20.
        QCOMPARE(queryRows(QStringLiteral("select top 1 Yhjfjl_yj, Yhjfjl_zt from Yhjfjl where Yhjfjl_Hykh='M3' order by ID desc")),
                 QStringLiteral("-20,1"));
    }

    void memberWithALockerRefusedBeforeAnyScan()
    {
        TF_Xzyg2 dlg({QStringLiteral("L2"), QStringLiteral("二号"), 100});
        chooseMember(dlg, QStringLiteral("M2"));
        // A payment method that needs a scan is chosen on purpose: the check for a held locker
        // must come before the money is taken. M2 still holds L5.
        choosePayment(&dlg, QStringLiteral("微信"));
        // Emptied so that the count of charges below covers this attempt, and the next test also
        // starts from none.
        SimulatedLibrary::resetJournal();
        dlg.Button1Click();
        QCOMPARE(sink.last().text,
                 QStringLiteral("该会员已经有衣柜[L5]在租用，请先注销掉以前的衣柜或使用更换衣柜的功能！"));
        QCOMPARE(SimulatedLibrary::charges().size(), 0);
        QCOMPARE(dlg.result(), 0);
    }

    void scanKeptAcrossAFailedSave()
    {
        useSimulatedScanPay(ScanPayKind::Wx);

        TF_Xzyg2 dlg({QStringLiteral("L2"), QStringLiteral("二号"), 100});
        chooseMember(dlg, QStringLiteral("M3"));
        choosePayment(&dlg, QStringLiteral("微信"));
        control<QLineEdit>(&dlg, "AdvEdit_Zj")->setText(QStringLiteral("30"));
        // The locker is taken out of use while the dialog is open: the save fails at the server.
        QVERIFY(Exec_SQL(QStringLiteral("update Ygxx set Ygxx_zt=2 where Ygxx_ID='L2'"), Saving::background()));
        int scans = 0;
        // Set up before the click, because Button1Click does not return while the scan dialog is
        // open.
        onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
            s->save();
        });
        dlg.Button1Click();
        QCOMPARE(dlg.result(), 0);
        // The order number of the paid scan stays with the dialog after the failed save. The
        // second attempt must use it instead of charging again.
        const QString orderNo = dlg.pendingOrderNo();
        QVERIFY(!orderNo.isEmpty());
        QVERIFY(sink.last().text.contains(QStringLiteral("非可用状态")));

        QVERIFY(Exec_SQL(QStringLiteral("update Ygxx set Ygxx_zt=0 where Ygxx_ID='L2'"), Saving::background()));
        // Meant not to run. If a second scan does open, it is counted and closed, so the test
        // fails on the count instead of hanging.
        QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        dlg.Button1Click();
        // With no second scan the timer is still waiting for a dialog, so it is removed before it
        // can act on one in a later test.
        if (scans == 1)
            delete stray;
        QCOMPARE(scans, 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        // Searched by the kept order number: one record of 130, the rent of 30 plus the deposit of
        // 100. Two records would mean that the retry booked the payment twice.
        QCOMPARE(queryRows(QStringLiteral("select count(*), sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_Fkdh=") + QuotedStr(orderNo)),
                 QStringLiteral("1,130"));
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Yhjfjl where Yhjfjl_Ygbh='L2'")), QStringLiteral("1"));
        // Removes the settings this test wrote; the next test expects its print box to start
        // unticked.
        QFile::remove(apppaths::sysSetupIni());
    }

    void printOptionIsRemembered()
    {
        {
            // The inner block destroys the first dialog before the second is made, so the tick can
            // reach the second through the settings file alone. Nothing is saved to the server.
            TF_Hygl_YgglHyxf first({QStringLiteral("L2"), QString(), QStringLiteral("M3"), 100, QString()});
            QVERIFY(!control<QCheckBox>(&first, "CheckBox2")->isChecked());
            // click() emits clicked as a user's click does; setChecked() would not.
            control<QCheckBox>(&first, "CheckBox2")->click();
        }
        TF_Hygl_YgglHyxf next({QStringLiteral("L2"), QString(), QStringLiteral("M3"), 100, QString()});
        QVERIFY(control<QCheckBox>(&next, "CheckBox2")->isChecked());
        QCOMPARE(control<QCheckBox>(&next, "CheckBox2")->text(), QStringLiteral("保存后打印续费小票"));
        QVERIFY(IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("F_Hygl_YgglHyxf"), QStringLiteral("CheckBox2")));
    }

    // A join whose paid amount and locker together pass the largest amount
    // is refused before the dialog asks how the difference to the card
    // type's price is booked (that question would name a meaningless sum).
    void joinBoundedBeforeItsDifferenceIsAsked()
    {
        const auto d = newJoin(QStringLiteral("N9"));
        // The runner picks L1 with a rent of 60, so the sum refused below is 99999999.99 + 60 +
        // 100 = 100000159.99.
        QTest::mouseClick(control<QPushButton>(d.get(), "SpeedButton2"), Qt::LeftButton);
        QCOMPARE(control<QLineEdit>(d.get(), "AdvEdit_Yg")->text(), QStringLiteral("L1"));
        control<QLineEdit>(d.get(), "AdvEdit_Ssje")->setText(QStringLiteral("99999999.99"));
        sink.clear();
        QTest::mouseClick(control<QPushButton>(d.get(), "Button1"), Qt::LeftButton);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("实收合计100000159.99元超过了允许的最大金额99999999.99元！")});
        QVERIFY(d->result() != QDialog::Accepted);
        // The refusal comes before anything is sent, so no member N9 exists and L1 stays free for
        // the next test.
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Member where M_Hykh='N9'")), QStringLiteral("0"));
    }

    void memberDialogRentsTheChosenLocker()
    {
        const auto d = newJoin(QStringLiteral("N1"));
        // isVisibleTo asks whether the button would show if the dialog did; isVisible would be
        // false for a dialog not on screen.
        QVERIFY(control<QPushButton>(d.get(), "SpeedButton2")->isVisibleTo(d.get()));
        d->SpeedButton2Click();
        QVERIFY(pickerHidTemporary);
        QCOMPARE(control<QLineEdit>(d.get(), "AdvEdit_Yg")->text(), QStringLiteral("L1"));
        d->Button1Click();
        QVERIFY2(d->result() == QDialog::Accepted, qPrintable(sink.texts().join('\n')));
        // One save creates the member and rents the locker. The end is the picker's default of one
        // month, and the holder is again written on both sides.
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq from Ygxx where Ygxx_ID='L1'")), QStringLiteral("1,N1,2027-01-14"));
        QCOMPARE(queryRows(QStringLiteral("select M_Ygbh from Member where M_Hykh='N1'")), QStringLiteral("L1"));
        // The locker's 60 + 100 is booked as a record of its own; the condition on Hyjfjl_zt picks
        // it out.
        QCOMPARE(queryRows(QStringLiteral("select Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh='N1' and Hyjfjl_zt=2")), QStringLiteral("160"));

        // An edit shows the held locker without the buttons.
        DataSet member;
        // The condition is appended with "and", so BuildMember_SQL() must end inside a where
        // clause.
        QVERIFY(Select_SQL(BuildMember_SQL() + QStringLiteral(" and M_Hykh='N1'"), member));
        TF_Hygl_HyxxAdd edit;
        edit.Xghy(member);
        QVERIFY(!control<QPushButton>(&edit, "SpeedButton2")->isVisibleTo(&edit));
        QVERIFY(!control<QPushButton>(&edit, "SpeedButton7")->isVisibleTo(&edit));
        QCOMPARE(control<QLineEdit>(&edit, "AdvEdit_Yg")->text(), QStringLiteral("L1"));
    }
};

QTEST_MAIN(TstLockers)
#include "tst_lockers.moc"
