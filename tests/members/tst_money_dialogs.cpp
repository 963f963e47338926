// The member money dialogs and the payments window against a real
// Pranaserver: a scanned top-up kept across a failed save (one charge, one
// journal row), the refund's stored-value question answered No, the
// repayment from the debts page, the card change and points dialogs, and
// the window's pages as the operator queries them.

#include "core/devices/TF_ScanPay.h"
#include "core/devices/U_Pay.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "members/members.h"
#include "members/money/CardDialogs.h"
#include "members/money/MoneyDialogs.h"
#include "members/money/p_Hygl_Hyjf.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/ScanPaySetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using vxpay::SimulatedLibrary;

namespace {

// The rows are picked so that each test has its own case. T01 has unlimited visits (-1) and no
// balance, T02 has 8 visits, 30 days and a balance of 20 to refund onto. T03 paid 200 of 300 and
// so owes 100, while T04 paid in full and holds 3 points. Only T03 and T04 have a Hylxjfjl row,
// which is why the debts page later lists two members and not four.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, M_Lxdh, Chain_ID) values "
    "('T01', '充值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '13000000001', '01'),"
    "('T02', '退费', '02', 8, 30, '2026-12-01', '2026-12-31', 0, 20, 0, '', '01'),"
    "('T03', '欠款', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '', '01'),"
    "('T04', '不欠', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 3, '', '01');"
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) values "
    "('T03', '2026-12-01 10:00:00', '月卡', 300, 200, 0), ('T04', '2026-12-01 10:00:00', '月卡', 300, 300, 0);"
    "update Xtcs set Fkfs = '现金\r\n微信'";

// A text that is not in the box gives index -1 from findText and so clears the selection. Nothing
// fails here then; the dialog simply acts as if no choice had been made.
void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
}

} // namespace

// Qt Test runs the slots in the order they are declared, and all of them write to one database.
// Some results therefore rest on earlier slots: the card change at the end counts payment rows
// that windowPages inserted, so moving or running a slot alone can change its numbers.
class TstMoneyDialogs : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    // Stands in for the operator in dialogs that the window opens itself. A test assigns it before
    // the click that opens the dialog, and the return value becomes the dialog's result.
    std::function<int(QDialog *)> operate;

    // Reads the member's row afresh and turns it into the section the dialogs take, so a dialog
    // starts from what earlier tests left in the database. Member_SQL has to end inside a where
    // clause, because the card condition is appended with "and".
    static MoneyMemberSection section(const QString &card)
    {
        DataSet row;
        Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh=") + QuotedStr(card), row);
        return moneyMemberSection(row);
    }

    // Declared last because it is handed the members above: C++ constructs members in declaration
    // order, so they exist by the time it is built.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        // The client starts at the same moment as the server's fixed time, 2026-12-14 10:00, so
        // that dates worked out on either side agree.
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        // The runner looks at operate when a dialog opens, not when it is installed, so each test
        // can set its own. With none set the dialog counts as cancelled, and no test waits on a
        // modal window.
        lists::setDialogRunner([this](QDialog *d) { return operate ? operate(d) : int(QDialog::Rejected); });
    }
    // Runs before every slot. Without the clear, containsText could find a message of an earlier
    // test, and a leftover operate could answer a dialog it was not written for.
    void init()
    {
        sink.clear();
        operate = nullptr;
    }
    // The client is finished first, while the base directory still points at its files; only then
    // is the directory setting dropped.
    void cleanupTestCase()
    {
        client.finish();
        apppaths::setBaseDir(QString());
    }

    // Credits 1000 for 800 paid by scan. Renaming the card makes the first save fail after the
    // money was collected, then the dialog is driven through a changed amount and a retry with the
    // original one.
    void scannedTopUpSurvivesFailedSave()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        int scans = 0;
        TF_Hygl_Hycz dlg({section(QStringLiteral("T01")), QStringLiteral("13000000001")});
        dlg.show();
        auto *credit = control<QLineEdit>(&dlg, "AdvEdit_Crje");
        credit->setText(QStringLiteral("1000"));
        // setText does not emit textEdited, which Qt keeps for typing, so the test emits it. The
        // dialog answers by copying the credited amount into the pay box.
        emit credit->textEdited(credit->text());
        QCOMPARE(control<QLineEdit>(&dlg, "AdvEdit_Jfje")->text(), QStringLiteral("1000"));
        // Has to follow the emit above, which fills this same box. The 200 between credited and
        // paid becomes the discount checked in the journal.
        control<QLineEdit>(&dlg, "AdvEdit_Jfje")->setText(QStringLiteral("800"));
        choose(control<QComboBox>(&dlg, "AdvComboBox_Fkfs"), QStringLiteral("微信"));
        // The first save fails at the server: the member is away meanwhile.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='T01-away' where M_Hykh='T01'"), Saving::background()));
        // The scan dialog opens inside Button1Click and runs modally there, so its handler must be
        // armed before the click.
        onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
            s->save();
        });
        dlg.Button1Click();
        // After the failed save the dialog is still open and holds the collected order's number;
        // the retry depends on both.
        QVERIFY(dlg.result() != QDialog::Accepted);
        const QString orderNo = dlg.pendingOrderNo();
        QVERIFY(!orderNo.isEmpty());
        QVERIFY(sink.containsText(QStringLiteral("服务器返回提示！会员卡号[T01]不存在！")));
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='T01' where M_Hykh='T01-away'"), Saving::background()));
        // A changed amount is refused rather than charged again.
        control<QLineEdit>(&dlg, "AdvEdit_Jfje")->setText(QStringLiteral("700"));
        dlg.Button1Click();
        // The refusal names the order, so the operator knows which payment is still waiting to be
        // booked.
        QVERIFY(sink.last().text.contains(orderNo));
        control<QLineEdit>(&dlg, "AdvEdit_Jfje")->setText(QStringLiteral("800"));
        // A trap for a second scan: if the retry opened the scan dialog, scans would reach 2 and
        // the dialog would be rejected instead of blocking the test.
        QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        dlg.Button1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Still 1 means the trap never fired. Its timer would otherwise live on into later tests,
        // where it could catch their scan dialog and write to a local that is gone.
        if (scans == 1)
            delete stray;
        QCOMPARE(scans, 1);
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        // The packet of the successful save carries the number from the first attempt.
        QCOMPARE(dlg.CDS.asString(QStringLiteral("fkbz")), orderNo);
        // One row, 800 paid and 1000 - 800 = 200 as discount; a row from the failed attempt would
        // show as a count of 2.
        QCOMPARE(queryRow(QStringLiteral("select count(*), sum(Hyjfjl_Jfje), sum(Hyjfjl_Yhje) from Hyjfjl where Hyjfjl_M_Hykh='T01'")),
                 QStringLiteral("1|800|200"));
        QCOMPARE(queryRow(QStringLiteral("select M_Money from Member where M_Hykh='T01'")), QStringLiteral("1000"));
        QFile::remove(apppaths::sysSetupIni());
    }

    // A top-up paid by scan whose save failed, and the dialog closed: the
    // order stays with the member (the operator is told), and the member's
    // next top-up books it without scanning again.
    void closedTopUpKeepsItsOrder()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        int scans = 0;
        // Read once, before the card is renamed, and given to both dialogs, so they stand for the
        // same member.
        const MoneyMemberSection member = section(QStringLiteral("T04"));
        // Leaves the pay box as the edit signal fills it, so 50 is credited for 50 paid and the
        // second dialog asks for the very amount already collected.
        const auto fill = [](TF_Hygl_Hycz &d) {
            d.show();
            auto *credit = control<QLineEdit>(&d, "AdvEdit_Crje");
            credit->setText(QStringLiteral("50"));
            emit credit->textEdited(credit->text());
            choose(control<QComboBox>(&d, "AdvComboBox_Fkfs"), QStringLiteral("微信"));
        };
        QString orderNo;
        {
            // The inner scope destroys the first dialog before the second is built, so the order
            // can only reach the second by being kept outside the dialog.
            TF_Hygl_Hycz dlg({member, QString()});
            fill(dlg);
            QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='T04-away' where M_Hykh='T04'"), Saving::background()));
            onModal<TF_ScanPay>([&](TF_ScanPay *s) {
                ++scans;
                control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
                s->save();
            });
            QTest::mouseClick(control<QPushButton>(&dlg, "Button1"), Qt::LeftButton);
            // Taken while the dialog is open; it is the number that the closing message and the
            // next dialog have to repeat.
            orderNo = dlg.pendingOrderNo();
            QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='T04' where M_Hykh='T04-away'"), Saving::background()));
            // Drops the server's message about the failed save, so that the single message counted
            // below is the one Escape brings up.
            sink.clear();
            QTest::keyClick(&dlg, Qt::Key_Escape);
        }
        QVERIFY(!orderNo.isEmpty());
        QCOMPARE(sink.texts().size(), 1);
        QVERIFY2(sink.last().text.contains(orderNo), qPrintable(sink.last().text));

        TF_Hygl_Hycz again({member, QString()});
        fill(again);
        // The number is there before anything is saved, so the new dialog has taken over the kept
        // order by itself.
        QCOMPARE(again.pendingOrderNo(), orderNo);
        QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        QTest::mouseClick(control<QPushButton>(&again, "Button1"), Qt::LeftButton);
        QCOMPARE(again.result(), int(QDialog::Accepted));
        if (scans == 1)
            delete stray;
        QCOMPARE(scans, 1);
        // Searching by the order number proves more than a count per member: the one row of 50 was
        // booked under the payment collected in the closed dialog.
        QCOMPARE(queryRow(QStringLiteral("select count(*), sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_Fkdh=") + QuotedStr(orderNo)),
                 QStringLiteral("1|50"));
        QCOMPARE(queryRow(QStringLiteral("select M_Money from Member where M_Hykh='T04'")), QStringLiteral("50"));
        QFile::remove(apppaths::sysSetupIni());
    }

    // What the operator typed is what is booked or refused: an emptied pay
    // box is no free top-up, 2.5 points are not 25. Each refusal names the
    // box, keeps its text and sends nothing.
    void typedValuesAreBookedOrRefused()
    {
        // Puts the top-up count, balance, points and points journal count of T04 into one row.
        // Comparing it before and after keeps the test free of absolute figures, as T04 already
        // has the 50 from the slot before.
        const QString booked = QStringLiteral(
            "select (select count(*) from Hyjfjl where Hyjfjl_M_Hykh='T04'), "
            "(select M_Money from Member where M_Hykh='T04'), "
            "(select M_Jf from Member where M_Hykh='T04'), "
            "(select count(*) from Member_jfjl where Member_jfjl_Hykh='T04')");
        const QString before = queryRow(booked);
        {
            TF_Hygl_Hycz dlg({section(QStringLiteral("T04")), QString()});
            dlg.show();
            auto *credit = control<QLineEdit>(&dlg, "AdvEdit_Crje");
            credit->setText(QStringLiteral("500"));
            emit credit->textEdited(credit->text());
            // Cleared after the emit, which had just filled it with 500. An empty box must be
            // refused, not read as 0 paid for 500 credited.
            control<QLineEdit>(&dlg, "AdvEdit_Jfje")->clear();
            choose(control<QComboBox>(&dlg, "AdvComboBox_Fkfs"), QStringLiteral("现金"));
            QTest::mouseClick(control<QPushButton>(&dlg, "Button1"), Qt::LeftButton);
            QCOMPARE(sink.texts(), QStringList{QStringLiteral("请输入实际需要交费！")});
            QVERIFY(dlg.result() != QDialog::Accepted);
            // QWidget::focusWidget gives the child that last took focus within the dialog, so the
            // check does not need the window to be active.
            QCOMPARE(dlg.focusWidget(), control<QLineEdit>(&dlg, "AdvEdit_Jfje"));
        }
        // Each row is a different way to be wrong: a number that is not whole, a notation that is
        // not accepted as a number, a negative one and nothing at all. Each has its own message.
        const struct {
            QString typed, refusal;
        } points[] = {
            {QStringLiteral("2.5"), QStringLiteral("积分增加“2.5”不是整数，请输入整数！")},
            {QStringLiteral("1e5"), QStringLiteral("积分增加“1e5”不是有效的数字，请重新输入！")},
            {QStringLiteral("-3"), QStringLiteral("积分增加不能为负数！")},
            {QString(), QStringLiteral("请输入积分增加！")},
        };
        for (const auto &p : points) {
            sink.clear();
            TF_Integral_Add add({QStringLiteral("T04"), QStringLiteral("不欠"), 0, 3});
            add.show();
            auto *box = control<QLineEdit>(&add, "AdvEdit1");
            box->setFocus();
            QTest::keyClicks(box, p.typed);
            // Checks that the box took every key. If it silently dropped the point, 2.5 would
            // reach the check as 25 and be booked.
            QCOMPARE(box->text(), p.typed);
            // The remark is filled in so that only the points can be the reason for the refusal.
            control<QComboBox>(&add, "AdvComboBox1")->setEditText(QStringLiteral("奖励"));
            QTest::keyClick(&add, Qt::Key_F5);
            QCOMPARE(sink.texts(), QStringList{p.refusal});
            QVERIFY(add.result() != QDialog::Accepted);
            QCOMPARE(box->text(), p.typed);
        }
        QCOMPARE(queryRow(booked), before);
    }

    void refundQuestionAnsweredNoSendsNothing()
    {
        TF_Hygl_Hjxf_Tf::Input in;
        in.member = section(QStringLiteral("T02"));
        DataSet row;
        QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh='T02'"), row));
        in.Hyxx_Hylx = renewal::renewalMember(row, 20).Hyxx_Hylx;
        TF_Hygl_Hjxf_Tf dlg(in);
        dlg.show();
        // Switches to a refund with days and visits of the operator's choice, which the next lines
        // enter: 5 days, 2 visits and 50 in money.
        dlg.RadioButton2Click();
        control<QLineEdit>(&dlg, "AdvEdit_ts")->setText(QStringLiteral("5"));
        control<QLineEdit>(&dlg, "AdvEdit_Cs")->setText(QStringLiteral("2"));
        control<QLineEdit>(&dlg, "AdvEdit_Ssje1")->setText(QStringLiteral("50"));
        choose(control<QComboBox>(&dlg, "AdvComboBox_Fkfs1"), QStringLiteral("储值卡"));
        // The question is asked inside Button1Click, so the answer has to be queued before the
        // call.
        sink.pushAnswer(MsgNo);
        dlg.Button1Click();
        QVERIFY(sink.last().text.contains(QStringLiteral("储值卡")));
        QVERIFY(dlg.result() != QDialog::Accepted);
        // The packet has not even been built, so No ends the save before there is anything to
        // send.
        QCOMPARE(dlg.CDS.active(), false);
        // Yes: the refund is booked onto the balance, the terms shrink.
        sink.pushAnswer(MsgYes);
        dlg.Button1Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // From 30 days, 8 visits and a balance of 20: 30 - 5 = 25, 8 - 2 = 6, 20 + 50 = 70, and
        // the end date moves 5 days back from 31 to 26 December.
        QCOMPARE(queryRow(QStringLiteral("select M_Dqrq, M_Ts, M_Cs, M_Money from Member where M_Hykh='T02'")),
                 QStringLiteral("2026-12-26|25|6|70"));
        // A refund is journalled as kind 3 with a negative amount, so sums over the journal
        // subtract it.
        QCOMPARE(queryRow(QStringLiteral("select Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh='T02'")), QStringLiteral("3|-50"));
    }

    void windowPages()
    {
        TF_Hygl_Hyjf page;
        // Page 1 and its status boxes.
        page.QueryMembers();
        QCOMPARE(page.CDS_Hyxx.recordCount(), 4);
        // The click queries again by itself. The fixture's members all have status 0, so none is
        // left once only disabled or expired ones are listed.
        control<QCheckBox>(&page, "CheckBox2")->click();
        QCOMPARE(page.CDS_Hyxx.recordCount(), 0);

        // Page 2: the repayment from the debts page.
        page.QueryDebts();
        QCOMPARE(page.CDS_Hyqk.recordCount(), 2);
        // locate also moves the current row, and RepayClick acts on that row. T04 owes 300 - 300 -
        // 0 = 0 and is refused with a message.
        QVERIFY(page.CDS_Hyqk.locate(QStringLiteral("M_Hykh"), QStringLiteral("T04")));
        page.RepayClick();
        QVERIFY(sink.containsText(QStringLiteral("该会员没有欠款！")));
        QVERIFY(page.CDS_Hyqk.locate(QStringLiteral("M_Hykh"), QStringLiteral("T03")));
        page.QueryDetail();
        QCOMPARE(page.CDS_HyqkMx.recordCount(), 1);
        // The computed sums and debts read as money, as the stored amounts do.
        {
            auto *debts = control<DataGrid>(&page, "DBGridEh2");
            const int row = page.CDS_Hyqk.currentRow();
            QStringList shown;
            // Read through the grid, because the data set would return plain numbers and hide a
            // missing display format. The debt is 300 - 200 - 0 = 100.
            for (const char *field : {"Ysje", "Ssje", "Yhje", "qkje"})
                shown << debts->displayText(row, debts->columnOfField(QLatin1String(field)));
            QCOMPARE(shown.join(QLatin1Char('|')), QStringLiteral("300.00|200.00|0.00|100.00"));
            auto *detail = control<DataGrid>(&page, "DBGridEh3");
            QCOMPARE(detail->displayText(0, detail->columnOfField(QStringLiteral("qkje"))), QStringLiteral("100.00"));
        }
        // Any other dialog, or a proposal other than 100.00, is answered with Rejected. The debt
        // then stays and the comparison after RepayClick fails.
        operate = [](QDialog *d) {
            auto *q = qobject_cast<TF_Hygl_Hyqk *>(d);
            if (!q)
                return int(QDialog::Rejected);
            // Proposed: the whole debt; 80 repaid and 20 forgiven.
            if (control<QLineEdit>(q, "AdvEdit_Hkje")->text() != QLatin1String("100.00"))
                return int(QDialog::Rejected);
            control<QLineEdit>(q, "AdvEdit_Hkje")->setText(QStringLiteral("80"));
            control<QLineEdit>(q, "AdvEdit_Yhje")->setText(QStringLiteral("20"));
            q->Button1Click();
            return q->result();
        };
        page.RepayClick();
        // The page has reloaded its rows and still stands on T03, so the operator does not lose
        // the place in the list; 80 + 20 covers the 100.
        QCOMPARE(page.CDS_Hyqk.asString(QStringLiteral("M_Hykh")), QStringLiteral("T03"));
        QCOMPARE(page.CDS_Hyqk.asCurrency(QStringLiteral("qkje")), 0.0);
        control<QCheckBox>(&page, "CheckBox3")->click();
        QCOMPARE(page.CDS_Hyqk.recordCount(), 0);

        // Page 3: the kind box's "会员还款" lists kind 6 only.
        auto *kinds = control<QComboBox>(&page, "AdvComboBox3");
        QCOMPARE(kinds->count(), 10);
        // The box's index is the kind number itself. The top-ups and the refund booked by earlier
        // tests are of other kinds and drop out.
        kinds->setCurrentIndex(6);
        control<QDateEdit>(&page, "DateTimePicker1")->setDate(QDate(2026, 12, 1));
        page.QueryJournal();
        QCOMPARE(page.CDS_Hyjftj.recordCount(), 1);
        QCOMPARE(page.CDS_Hyjftj.asString(QStringLiteral("jfsm")), QStringLiteral("会员还款"));

        // Page 5: a tenth bar takes the first colour again.
        QString batch;
        // Ten months of 2025 with one payment each; arg pads the month to two digits, so 3 becomes
        // 03. They go in only now because they would change T04's debt on page 2.
        for (int d = 1; d <= 10; ++d)
            batch += QStringLiteral("insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Ysje, Hylxjfjl_Yhje) values "
                                    "('T04', '2025-%1-01 10:00:00', 100, 10);")
                         .arg(d, 2, 10, QLatin1Char('0'));
        QVERIFY(Exec_SQL(batch, Saving::background()));
        choose(control<QComboBox>(&page, "AdvComboBox1"), QStringLiteral("按月分析"));
        // Set after the mode, because AnalysisModeChange writes its own start date into this box.
        control<QDateEdit>(&page, "DateTimePicker5")->setDate(QDate(2025, 1, 1));
        page.QueryAnalysis();
        // Ten months of 2025 and December 2026 from the fixture make 11 bars. Each 2025 bar is 100
        // due less 10 discount, so 90.
        QCOMPARE(page.state().bars.size(), 11);
        QCOMPARE(page.state().bars.at(0).value, 90.0);
        QCOMPARE(page.state().bars.at(9).colour, page.state().bars.at(0).colour);
        QVERIFY(page.state().bars.at(1).colour != page.state().bars.at(0).colour);
        // The year analysis starts in 2016.
        page.AnalysisModeChange();
        // The monthly mode is still chosen, so the start returns to 1 January of the current year
        // and the 2025 date set above is gone.
        QCOMPARE(control<QDateEdit>(&page, "DateTimePicker5")->date(), QDate(2026, 1, 1));
    }

    void cardChangeAndPointsDialogs()
    {
        TF_Hygl_Hyhk hk({QStringLiteral("T04"), QStringLiteral("不欠"), QStringLiteral("月卡"), QStringLiteral("2026-12-31")});
        hk.Button1Click();
        QVERIFY(sink.containsText(QStringLiteral("会员卡号不能为空，请重新输入！")));
        control<QLineEdit>(&hk, "AdvEdit_Hykh")->setText(QStringLiteral("T01"));
        hk.Button1Click();
        QVERIFY(sink.last().text.contains(QStringLiteral("已经存在")));
        QVERIFY(hk.result() != QDialog::Accepted);
        // The blanks around the number are cut off before the save, so the card becomes T05 and
        // not a number nobody can find.
        control<QLineEdit>(&hk, "AdvEdit_Hykh")->setText(QStringLiteral(" T05 "));
        hk.Button1Click();
        QCOMPARE(hk.result(), int(QDialog::Accepted));
        QCOMPARE(hk.outcome().newCard, QStringLiteral("T05"));
        // One row from the fixture and ten from windowPages: the member's payments have moved to
        // the new number with the card.
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh='T05'")), QStringLiteral("11"));

        TF_Integral_Dec dec({QStringLiteral("T05"), QStringLiteral("不欠"), 0, 3});
        auto *typed = control<QLineEdit>(&dec, "AdvEdit1");
        typed->setText(QStringLiteral("4"));
        dec.AdvEdit1Change();
        // The preview shows 3 - 4 = -1 as it is; the refusal comes only with the save.
        QCOMPARE(control<QLineEdit>(&dec, "AdvEdit2")->text(), QStringLiteral("-1"));
        dec.Button1Click();
        QVERIFY(sink.containsText(QStringLiteral("会员积分小于要减少的积分，请重新输入！")));
        typed->setText(QStringLiteral("3"));
        dec.AdvEdit1Change();
        control<QComboBox>(&dec, "AdvComboBox1")->setEditText(QStringLiteral("兑换礼品"));
        QTest::keyClick(&dec, Qt::Key_F5);
        QCOMPARE(dec.result(), int(QDialog::Accepted));
        QCOMPARE(queryRow(QStringLiteral("select M_Jf from Member where M_Hykh='T05'")), QStringLiteral("0"));
        QCOMPARE(queryRow(QStringLiteral("select Member_jfjl_Mod, Member_jfjl_Bz from Member_jfjl where Member_jfjl_Hykh='T05'")),
                 QStringLiteral("3|兑换礼品"));

        // Opened at 100 while the row holds 0: the server refuses, the
        // dialog stays open and nothing is written.
        TF_Integral_Dec stale({QStringLiteral("T05"), QStringLiteral("不欠"), 0, 100});
        // 80 of 100 passes the dialog's own check, so the refusal has to come from the server,
        // which compares with the 0 in the row.
        control<QLineEdit>(&stale, "AdvEdit1")->setText(QStringLiteral("80"));
        stale.AdvEdit1Change();
        // The same text was already recorded for the earlier deduction, so without this the check
        // below would prove nothing.
        sink.clear();
        QTest::keyClick(&stale, Qt::Key_F5);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("会员积分小于要减少的积分，请重新输入！")});
        QVERIFY(stale.result() != QDialog::Accepted);
        QCOMPARE(queryRow(QStringLiteral("select M_Jf from Member where M_Hykh='T05'")), QStringLiteral("0"));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Member_jfjl where Member_jfjl_Hykh='T05'")), QStringLiteral("1"));

        TF_Hygl_Xgmm pw({QStringLiteral("T05"), QStringLiteral("不欠"), QString()});
        control<QLineEdit>(&pw, "AdvEdit_Mm1")->setText(QStringLiteral("6666"));
        control<QLineEdit>(&pw, "AdvEdit_Mm2")->setText(QStringLiteral("6666"));
        pw.Button1Click();
        QCOMPARE(pw.result(), int(QDialog::Accepted));
        QVERIFY(sink.containsText(QStringLiteral("密码修改完成！")));
        // Compared with the value the dialog hands back, not with the typed 6666, because the two
        // differ once the password is hashed.
        QCOMPARE(queryRow(QStringLiteral("select M_Mm from Member where M_Hykh='T05'")), pw.outcome().stored);
    }
};

QTEST_MAIN(TstMoneyDialogs)
#include "tst_money_dialogs.moc"
