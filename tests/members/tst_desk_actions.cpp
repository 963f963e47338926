// The front desk's action table on the frame, against a real Pranaserver:
// the guards as a table (a denied item, the status refusals with the focus
// back in the search box, no member, no row, the leave that already ended,
// the lesson buttons) by clicking the frame's buttons; the member looked up
// again after OK and not after Cancel, while the balance value reads only
// the balance and the payment list again; the pages' lists;
// and the long-term locker rented at the desk through the simulated scan
// provider: one scan, a failed save, a retry saved with no second charge,
// while cash never scans.

#include "core/devices/TF_ScanPay.h"
#include "core/devices/U_Pay.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/shared/U_Public.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "members/frontdesk/DeskActions.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/lockers/p_Xzyg.h"
#include "members/pickers/p_SelectJsjl.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/pay/VxPay.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/ScanPaySetup.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using vxpay::SimulatedLibrary;

namespace {

// The dates are set against the fixed day, 2026-12-14: D1's leave ended the day before and D2's
// ends that day. D2 has status 2 and serves as the disabled member. D3 and D4 have no payments, so
// the locker case can sum theirs from zero, and the lockers' 100 and 50 come back in those sums.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, Chain_ID) values "
    "('D1', '可用', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 100, 10, '01'),"
    "('D2', '停用', '01', -1, 365, '2026-01-01', '2027-01-01', 2, 0, 0, '01'),"
    "('D3', '租柜', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, 0, '01'),"
    "('D4', '现金', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, 0, '01');"
    "insert into Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values "
    "('D1', '2026-12-01', '2026-12-01', '2026-12-13', 12), ('D2', '2026-12-10', '2026-12-10', '2026-12-14', 4);"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Fkfs) values "
    "('D1', '2026-01-01 09:00:00', 1, 1200, '现金'), ('D1', '2026-06-01 09:00:00', 4, 300, '现金');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values "
    "('K1', '一号', 100, 0, '01', '', ''), ('K2', '二号', 50, 0, '01', '', '');"
    "insert into Personnel (Personnel_ID, Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('1', '王教练', '教练', 0, '总店')";

// Null when the frame has no such button. The cases use the result unchecked, except the wiring
// check, which tests it first.
QPushButton *button(TF_Hyxf &desk, const QString &name)
{
    return desk.findChild<QPushButton *>(name);
}

// A click on one of the panel's values.
void clickValue(TF_Hyxf &desk, const QString &label)
{
    // A label has no click() of its own, so a left button release is sent straight to it.
    // sendEvent() returns only after the handler is done, dialog answer included, so callers can
    // check the outcome on the next line.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(desk.findChild<QLabel *>(label), &click);
}

} // namespace

// Drives the real front desk frame against one server while a runner answers its dialogs in place
// of a user. Each case makes its own frame, but the database is shared and the cases run in the
// order declared, so some depend on it: the guards need D1's leave before leaveListAndDelete
// removes it, and memberLookedUpAgainAfterOkOnly counts exactly the two payments of the fixture. A
// new case that writes to the database should restore its rows or come after those that count
// them.
class TstDeskActions : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    QStringList opened;
    int answer = QDialog::Rejected;           // what an opened action dialog answers
    std::function<int(TF_Xzyg *)> pickLocker; // the locker picker's part
    bool keepCoach = false;                   // the coach picker's "下次自动选择所选教练"

    // The dialog runner of every case: records the dialog and answers for it.
    void installRunner()
    {
        // Takes the place of running a dialog: it gets the dialog ready made and returns the
        // result code the desk acts on. The class name is noted before any answer, so a cancelled
        // dialog counts as opened too. Only the locker and coach pickers are operated; others get
        // the value of answer unseen.
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            opened << QString::fromLatin1(dlg->metaObject()->className());
            // With no part set for the picker it answers as cancelled, so a case that forgets
            // pickLocker rents nothing.
            if (auto *x = qobject_cast<TF_Xzyg *>(dlg))
                return pickLocker ? pickLocker(x) : int(QDialog::Rejected);
            if (auto *c = qobject_cast<TF_SelectJsjl *>(dlg)) {
                if (!c->CDS_Ygxx.locate(QStringLiteral("Personnel_Mc"), QStringLiteral("王教练")))
                    return QDialog::Rejected;
                // setChecked() does not emit clicked, so the handler is called by hand before the
                // choice is confirmed.
                control<QCheckBox>(c, "CheckBox1")->setChecked(keepCoach);
                c->CheckBox1Click();
                c->Button1Click();
                return c->result();
            }
            return answer;
        });
    }

    // Holds references to the members above, so it has to be declared after them: members are
    // built in this order and destroyed in reverse.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        // The same moment as the server was given above. "Ended yesterday" and "ending today" mean
        // the same on both sides only while the two agree.
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        installRunner();
    }
    void cleanupTestCase()
    {
        client.finish();
    }
    // Runs before each data row as well. pickLocker and keepCoach are not reset here, so the cases
    // that use them set them themselves.
    void init()
    {
        sink.clear();
        opened.clear();
        answer = QDialog::Rejected;
    }

    void everyRowIsWiredToAButton()
    {
        TF_Hyxf desk;
        // The table also holds entries such as N_Xzjl that are no buttons; those are passed over
        // here and run by name in coachShownOrKept.
        for (const deskactions::Action &a : deskactions::actions()) {
            const QString name = QString::fromLatin1(a.control);
            if (name.startsWith(QLatin1String("Button")))
                QVERIFY2(button(desk, name) && button(desk, name)->isEnabled(), qPrintable(name));
        }
    }

    // Each page's grid menu: the column chooser, then the page's actions in
    // their order, each running its button's action.
    void gridMenusRunThePagesActions()
    {
        TF_Hyxf desk;
        // Writes a menu as one line, with "-" for a separator and "(off)" after a disabled entry,
        // so a single comparison covers the texts, their order and their state.
        const auto texts = [&](const char *grid) {
            QStringList out;
            for (QAction *a : desk.findChild<QMenu *>(QStringLiteral("PopupMenu_") + QLatin1String(grid))->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral("(off)")));
            return out.join(QLatin1Char(','));
        };
        QCOMPARE(texts("DBGridEh5"), QStringLiteral("设置显示列,-,会籍续费,会籍退费,储值交费,储值退费,-,打印"));
        QCOMPARE(texts("DBGridEh6"), QStringLiteral("设置显示列,-,添加提醒,修改提醒,删除提醒"));
        QCOMPARE(texts("DBGridEh8"), QStringLiteral("设置显示列,-,添加请假,会员销假,删除请假"));
        // Nothing on account: no settlement (a hidden item is off too).
        QCOMPARE(texts("DBGridEh2"), QStringLiteral("设置显示列,-,添加消费,会员退货,取单结账(off),-,补打小票"));
        QCOMPARE(texts("DBGridEh4"), QStringLiteral("私教消费,补打小票"));
        desk.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        desk.SelectHyxx(QStringLiteral("D1"), true);
        QAction *refund = nullptr;
        for (QAction *a : desk.findChild<QMenu *>(QStringLiteral("PopupMenu_DBGridEh5"))->actions())
            if (a->text() == QStringLiteral("会籍退费"))
                refund = a;
        QVERIFY(refund);
        // The entry opens the dialog that the guards table expects from Button13, and exactly one:
        // looking up the member opened none.
        refund->trigger();
        QCOMPARE(opened, QStringList{QStringLiteral("TF_Hygl_Hjxf_Tf")});
    }

    // "打印" needs no member; it prints the payment list under the member's name.
    void paymentsPrintedUnderTheMembersName()
    {
        TF_Hyxf desk;
        button(desk, QStringLiteral("Button16"))->click();
        QVERIFY(opened.isEmpty()); // nothing listed, nothing printed
        desk.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        desk.SelectHyxx(QStringLiteral("D1"), true);
        QString title;
        // The usual runner keeps only class names, so this one reads the window title before
        // refusing. It writes to a local of this case, which is why the usual runner is put back
        // right after the click.
        lists::setDialogRunner([&](QDialog *dlg) {
            title = dlg->windowTitle();
            return int(QDialog::Rejected);
        });
        button(desk, QStringLiteral("Button16"))->click();
        installRunner();
        // The title is the member's name, 可用, followed by 交费记录.
        QCOMPARE(title, QStringLiteral("可用交费记录"));
    }

    // Takes one photo through a refused save, an allowed save and a reload, then checks the ways
    // the panel closes. The panel is asked isHidden() and not isVisible(), because the frame
    // itself is never shown and isVisible() would be false throughout.
    void photoPanelLoadsSavesAndCloses()
    {
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        QVERIFY(buf.open(QIODevice::WriteOnly) && img.save(&buf, "JPG"));
        const QString stored = QStringLiteral("select count(*) from Member where M_Hykh='D1' and M_Image is not null");

        TF_Hyxf desk;
        auto *panel = desk.findChild<QFrame *>(QStringLiteral("Panel_Zp"));
        auto *picture = desk.findChild<QLabel *>(QStringLiteral("Image_zp"));
        // Presses the panel's buttons by their text. With no match nothing happens, and the check
        // after the call fails instead.
        const auto click = [&](const QString &text) {
            for (auto *b : panel->findChildren<QPushButton *>())
                if (b->text() == text)
                    b->click();
        };
        button(desk, QStringLiteral("Button3"))->click();
        QVERIFY(panel->isHidden()); // no member shown
        desk.SelectHyxx(QStringLiteral("D1"), true);
        button(desk, QStringLiteral("Button3"))->click();
        QVERIFY(!panel->isHidden());
        QVERIFY(!photo::hasPhoto(picture));
        QVERIFY(photo::setPhoto(picture, jpeg));
        {
            // The restore at the end of this block gives the permission back; the same click on
            // "保存" after it is then expected to succeed.
            ClientStateFixture keep;
            Qx[2] = QString(30, QLatin1Char('1'));
            // Items count from 1 and characters from 0, so this denies item 20 of group 2. The
            // refusal must leave the panel open and the column null, so that the user can still
            // act on the photo.
            Qx[2][19] = QLatin1Char('0');
            click(QStringLiteral("保存"));
            QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
            QVERIFY(!panel->isHidden());
            QCOMPARE(queryRows(stored), QStringLiteral("0"));
        }
        click(QStringLiteral("保存"));
        QVERIFY(panel->isHidden());
        QCOMPARE(queryRows(stored), QStringLiteral("1"));
        // Open again, from the server once the local file is gone.
        QFile::remove(photo::photoPath(QStringLiteral("D1"), QStringLiteral("hy")));
        button(desk, QStringLiteral("Button3"))->click();
        // Compared byte for byte, so the picture has to survive the trip to the server without
        // being encoded again.
        QCOMPARE(photo::photoBytes(picture), jpeg);
        // Another member shown closes it; "退出" too.
        desk.SelectHyxx(QStringLiteral("D4"), true);
        QVERIFY(panel->isHidden());
        button(desk, QStringLiteral("Button3"))->click();
        QVERIFY(!panel->isHidden());
        click(QStringLiteral("退出"));
        QVERIFY(panel->isHidden());
    }

    // deniedItem counts from 1 within Qx[1]. The first two rows belong together: denying 13 blocks
    // Button22 and denying 14 does not, which ties the button to its own item.
    void guards_data()
    {
        QTest::addColumn<QString>("card"); // empty: no member shown
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("deniedItem"); // 0: every item allowed
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<QString>("dialog");  // empty: none opened
        QTest::addColumn<bool>("searchFocus"); // the focus moved into the search box
        QTest::newRow("denied item") << "D1" << 4 << "Button22" << 13 << "您没有权限操作该功能！" << "" << false;
        QTest::newRow("another item denied") << "D1" << 4 << "Button22" << 14 << "" << "TF_Hyxf_Dhsp" << false;
        QTest::newRow("redeem, disabled member") << "D2" << 4 << "Button22" << 0 << "该会员状态为不用，不能消费！" << "" << true;
        QTest::newRow("leave, disabled member") << "D2" << 5 << "Button23" << 0 << "该会员状态为不用，不能消费！" << "" << true;
        QTest::newRow("leave, usable member") << "D1" << 5 << "Button23" << 0 << "" << "TF_Hygl_HyqjAdd" << false;
        QTest::newRow("no member") << "" << 1 << "Button14" << 0 << "" << "" << false;
        QTest::newRow("no row to cancel") << "D1" << 4 << "Button24" << 0 << "" << "" << false;
        // D1's leave ended on 2026-12-13 and today is the 14th, so it is refused. The next row's
        // leave ends on the 14th itself and still opens the dialog, although D2 is disabled:
        // cancelling a leave does not ask for the status.
        QTest::newRow("leave ended yesterday") << "D1" << 5 << "Button25" << 0 << "该会员假期已经结束，不能销假！" << "" << true;
        QTest::newRow("leave ending today") << "D2" << 5 << "Button25" << 0 << "" << "TF_Hygl_Hyxj" << false;
        // D2 again, to show that a refund stays open to a member who may no longer buy or consume.
        QTest::newRow("refund, any status") << "D2" << 1 << "Button13" << 0 << "" << "TF_Hygl_Hjxf_Tf" << false;
        QTest::newRow("stored-value refund") << "D1" << 1 << "Button15" << 0 << "" << "TF_Hygl_Hycz_Tf" << false;
        QTest::newRow("lessons bought, item denied") << "D1" << 2 << "Button17" << 8 << "您没有权限操作该功能！" << "" << false;
        QTest::newRow("lessons bought, disabled member")
            << "D2" << 2 << "Button17" << 0 << "该会员状态为不用，不能购买私教！" << "" << true;
        QTest::newRow("lessons bought") << "D1" << 2 << "Button17" << 0 << "" << "TF_Hygl_SjglAdd" << false;
        QTest::newRow("lessons used, item denied") << "D1" << 2 << "Button18" << 9 << "您没有权限操作该功能！" << "" << false;
        QTest::newRow("lessons used, disabled member")
            << "D2" << 2 << "Button18" << 0 << "该会员状态为不用，不能消费私教！" << "" << true;
        QTest::newRow("lessons used") << "D1" << 2 << "Button18" << 0 << "" << "TF_Hyxf_Sjxf" << false;
    }
    void guards()
    {
        QFETCH(QString, card);
        QFETCH(int, page);
        QFETCH(QString, control);
        QFETCH(int, deniedItem);
        QFETCH(QString, message);
        QFETCH(QString, dialog);
        QFETCH(bool, searchFocus);
        ClientStateFixture keep;
        // With 0 the permissions stay as the session set them. Otherwise all thirty items are
        // allowed but one: 13 puts '0' at index 12.
        if (deniedItem > 0) {
            Qx[1] = QString(30, QLatin1Char('1'));
            Qx[1][deniedItem - 1] = QLatin1Char('0');
        }
        TF_Hyxf desk;
        desk.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(page);
        if (!card.isEmpty())
            desk.SelectHyxx(card, true);
        // Drops whatever the look-up said, so only the click's messages are compared. The list of
        // opened dialogs is not cleared, so a dialog opened by the look-up would fail the row.
        sink.clear();
        button(desk, control)->setFocus(); // the look-up left it in the search box
        button(desk, control)->click();
        // Joined lists let an empty column mean "none", and a second message or dialog would show
        // up as a difference.
        QCOMPARE(sink.texts().join(';'), message);
        QCOMPARE(opened.join(';'), dialog);
        // focusWidget() reports the child that last took the focus even though the frame is not on
        // screen, where hasFocus() would need an active window.
        QCOMPARE(desk.focusWidget() == desk.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Cx")), searchFocus);
    }

    void memberLookedUpAgainAfterOkOnly()
    {
        TF_Hyxf desk;
        desk.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        desk.SelectHyxx(QStringLiteral("D1"), true);
        QCOMPARE(desk.CDS_Hyjftj.recordCount(), 2);
        // Of D1's two payments the current row is the one of June, so the newest comes first.
        QCOMPARE(desk.CDS_Hyjftj.asString(QStringLiteral("jfsm")), QStringLiteral("储值卡充值"));
        const QString shown = desk.state().panel.member.money;
        // What a top-up elsewhere would have written.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Money = 250 where M_Hykh = 'D1';"
                                        "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje) "
                                        "values ('D1', '2026-12-14 10:00:00', 4, 150)"), Saving::background()));
        // The database already holds 250 and a third payment. Old values on the panel after Cancel
        // therefore prove that nothing was read again.
        answer = QDialog::Rejected;
        button(desk, QStringLiteral("Button14"))->click();
        QCOMPARE(opened, QStringList{QStringLiteral("TF_Hygl_Hycz")});
        QCOMPARE(desk.state().panel.member.money, shown);
        QCOMPARE(desk.CDS_Hyjftj.recordCount(), 2);
        answer = QDialog::Accepted;
        button(desk, QStringLiteral("Button14"))->click();
        QVERIFY(desk.state().panel.member.money != shown);
        // Only the start is compared, as the panel's text may go on with decimals and a unit.
        QVERIFY(desk.state().panel.member.money.startsWith(QStringLiteral("250")));
        QCOMPARE(desk.CDS_Hyjftj.recordCount(), 3);
    }

    // The balance value opens the top-up and after OK reads only the balance
    // and the payment list again: the other values stay as shown, and the
    // panel stays where a look-up would clear it (Xtcs_Hyxfzdqc).
    void balanceValueRefreshesOnlyBalanceAndPayments()
    {
        ClientStateFixture keep;
        Xtcs_Hyxfzdqc = true;
        TF_Hyxf desk;
        desk.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
        desk.SelectHyxx(QStringLiteral("D1"), true);
        // A copy and not a reference, since the frame's own values change below.
        const frontdesk::PanelValues shown = desk.state().panel.member;
        // Counted here and not written as a number, because an earlier case added a payment for
        // D1.
        const int payments = desk.CDS_Hyjftj.recordCount();
        // What the top-up would have written, and a change it does not make.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Money = 321.5, M_Jf = 77 where M_Hykh = 'D1';"
                                        "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje) "
                                        "values ('D1', '2026-12-14 11:00:00', 4, 71.5)"), Saving::background()));
        answer = QDialog::Rejected;
        clickValue(desk, QStringLiteral("Label_Money"));
        QCOMPARE(opened, QStringList{QStringLiteral("TF_Hygl_Hycz")});
        QCOMPARE(desk.state().panel.member.money, shown.money);
        QCOMPARE(desk.CDS_Hyjftj.recordCount(), payments);

        answer = QDialog::Accepted;
        clickValue(desk, QStringLiteral("Label_Money"));
        QCOMPARE(desk.shownCard(), QStringLiteral("D1"));
        QCOMPARE(desk.findChild<QLabel *>(QStringLiteral("Label_Money"))->text(), QStringLiteral("321.50元"));
        QCOMPARE(desk.CDS_Hyjftj.recordCount(), payments + 1);
        QCOMPARE(desk.CDS_Hyjftj.asString(QStringLiteral("Hyjfjl_Jfje")), QStringLiteral("71.5"));
        // M_Jf is 77 in the database by now. The old value still on the panel shows that the
        // member was not looked up, only the balance and the list.
        QCOMPARE(desk.state().panel.member.jf, shown.jf);
        // "储值交费" opens the same dialog but looks the member up: cleared here.
        button(desk, QStringLiteral("Button14"))->click();
        // The answer is still OK, so the look-up runs, and with Xtcs_Hyxfzdqc on it leaves no card
        // shown.
        QCOMPARE(desk.shownCard(), QString());
        // Puts back the 10 of the fixture. The changed balance and the added payment stay.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Jf = 10 where M_Hykh = 'D1'"), Saving::background()));
    }

    void coachShownOrKept()
    {
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("D1"), true);
        // These entries have no button to click, so the action is fetched from the table by name.
        // The result of find() is used unchecked: a name missing from the table would crash here.
        const auto run = [&](const char *control) { deskactions::perform(*deskactions::find(QString::fromLatin1(control)), desk); };
        const QString stored = QStringLiteral("select M_Jsjl from Member where M_Hykh='D1'");
        keepCoach = false;
        run("N_Xzjl");
        QCOMPARE(desk.state().panel.member.jsjl, QStringLiteral("王教练"));
        // Without the tick the coach is on the panel only and the member's row stays empty; with
        // it, below, the name is stored as well.
        QCOMPARE(queryRows(stored), QString());
        keepCoach = true;
        run("N_Xzjl");
        QCOMPARE(queryRows(stored), QStringLiteral("王教练"));
        run("N_Qcjl");
        QCOMPARE(desk.state().panel.member.jsjl, QString());
        QCOMPARE(queryRows(stored), QString());
        ClientStateFixture keep;
        Qx[1] = QString(30, QLatin1Char('1'));
        // Index 20 is item 21. The clearing is refused by this item, not by a lack of a coach,
        // since the check comes before any effect.
        Qx[1][20] = QLatin1Char('0');
        run("N_Qcjl");
        QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
        // Two choices opened the picker; the two clearings, one done and one refused, opened
        // nothing.
        QCOMPARE(opened, (QStringList{"TF_SelectJsjl", "TF_SelectJsjl"}));
    }

    void leaveListAndDelete()
    {
        TF_Hyxf desk;
        desk.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(5);
        desk.SelectHyxx(QStringLiteral("D1"), true);
        QCOMPARE(desk.CDS_Hyqj.recordCount(), 1);
        QCOMPARE(desk.CDS_Hyqj.asInteger(QStringLiteral("Hyqj_Ts")), 12);
        // Queued before the click because the question is asked and answered while click() is
        // still running.
        sink.pushAnswer(MsgNo);
        button(desk, QStringLiteral("Button26"))->click();
        QCOMPARE(desk.CDS_Hyqj.recordCount(), 1);
        sink.pushAnswer(MsgYes);
        button(desk, QStringLiteral("Button26"))->click();
        QCOMPARE(sink.last().text, QStringLiteral("是否要删除该信息?"));
        QCOMPARE(desk.CDS_Hyqj.recordCount(), 0);
        // The row only: the expiry stays.
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Hyqj where Hyqj_Hykh='D1'")), QStringLiteral("0"));
        QCOMPARE(queryRows(QStringLiteral("select M_Dqrq from Member where M_Hykh='D1'")), QStringLiteral("2027-01-01"));
    }

    // Pays for K1 by scan, lets the save fail, then rents again. The charge has been made by the
    // time the save fails, so the desk must keep the paid rental and use it for the retry instead
    // of scanning anew.
    void lockerScannedOnceAcrossAFailedSave()
    {
        useSimulatedScanPay(ScanPayKind::Wx);

        bool breakLocker = true; // the first save finds the locker out of use
        QString shownLocker;     // what the picker showed
        pickLocker = [&](TF_Xzyg *x) -> int {
            // Read before locate() moves the row, so it is the locker the picker proposed by
            // itself. On the retry this must be K1.
            shownLocker = x->list()->currentId();
            if (!x->list()->locate(QStringLiteral("K1")))
                return QDialog::Rejected;
            control<QLineEdit>(x, "AdvEdit_Zj")->setText(QStringLiteral("60"));
            auto *method = control<QComboBox>(x, "AdvComboBox_Fkfs");
            method->setCurrentIndex(method->findText(QStringLiteral("微信")));
            x->Button1Click();
            // Done after the picker has accepted and before the desk saves: the locker looks free
            // while it is chosen and paid for, and only the save meets status 2.
            if (breakLocker)
                Exec_SQL(QStringLiteral("update Ygxx set Ygxx_zt=2 where Ygxx_ID='K1'"), Saving::background());
            return x->result();
        };
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("D3"), true);
        int scans = 0;
        // Set up before the click, which does not return until the scan dialog has closed.
        onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
            s->save();
        });
        desk.findChild<QToolButton *>(QStringLiteral("SpeedButton3"))->click();
        QCOMPARE(scans, 1);
        // The refusal, then the paid rental kept with the member.
        const QStringList shown = sink.texts();
        QVERIFY2(shown.size() >= 2 && shown.at(shown.size() - 2).contains(QStringLiteral("非可用状态"))
                     && shown.last().contains(QStringLiteral("已为该会员保留")),
                 qPrintable(shown.join(';')));
        // After the failed save neither the panel nor the payments may show a rental, although the
        // charge exists.
        QCOMPARE(desk.state().panel.ygbh, QString());
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh='D3'")), QStringLiteral("0"));

        QVERIFY(Exec_SQL(QStringLiteral("update Ygxx set Ygxx_zt=0 where Ygxx_ID='K1'"), Saving::background()));
        breakLocker = false;
        // No scan is expected now. Should one open, it is counted and closed, so the case fails on
        // the count instead of waiting on a dialog nobody answers.
        QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        desk.findChild<QToolButton *>(QStringLiteral("SpeedButton3"))->click();
        // An unchanged count means the watcher never met a dialog. It is removed then, or it would
        // catch a later one.
        if (scans == 1)
            delete stray;
        QCOMPARE(scans, 1);
        QCOMPARE(shownLocker, QStringLiteral("K1")); // the retry shows the terms paid for
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        // One row in all: the locker's 100 plus the 60 entered make 160, paid by 微信 and carrying a
        // payment number. Two rows or another sum would mean that the retry did not use the kept
        // terms.
        QCOMPARE(queryRows(QStringLiteral("select count(*), sum(Hyjfjl_Jfje), max(Hyjfjl_Fkfs) from Hyjfjl "
                                          "where Hyjfjl_M_Hykh='D3' and Hyjfjl_Fkdh<>''")),
                 QStringLiteral("1,160,微信"));
        QCOMPARE(desk.state().panel.ygbh, QStringLiteral("K1"));

        // Cash never scans.
        pickLocker = [&](TF_Xzyg *x) -> int {
            if (!x->list()->locate(QStringLiteral("K2")))
                return QDialog::Rejected;
            control<QLineEdit>(x, "AdvEdit_Zj")->setText(QStringLiteral("30"));
            auto *method = control<QComboBox>(x, "AdvComboBox_Fkfs");
            method->setCurrentIndex(method->findText(QStringLiteral("现金")));
            x->Button1Click();
            return x->result();
        };
        desk.SelectHyxx(QStringLiteral("D4"), true);
        // The same watch as on the retry: the count of 1 and the single charge must stay as they
        // were.
        QTimer *never = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        desk.findChild<QToolButton *>(QStringLiteral("SpeedButton3"))->click();
        if (scans == 1)
            delete never;
        QCOMPARE(scans, 1);
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        QCOMPARE(desk.state().panel.ygbh, QStringLiteral("K2"));
        // The locker's 50 plus the 30 entered make 80. Nothing follows the comma because a cash
        // payment has no number.
        QCOMPARE(queryRows(QStringLiteral("select sum(Hyjfjl_Jfje), max(Hyjfjl_Fkdh) from Hyjfjl where Hyjfjl_M_Hykh='D4'")),
                 QStringLiteral("80,"));
        // The function captured locals of this case by reference and must not outlive it.
        pickLocker = nullptr;
        QFile::remove(apppaths::sysSetupIni());
    }

    // Rents from the picker's second page, where neither a price nor a way of paying is entered.
    // The locker then carries a text in place of an end date.
    void temporaryLockerAtTheDesk()
    {
        pickLocker = [](TF_Xzyg *x) -> int {
            control<QTabWidget>(x, "PageControl1")->setCurrentIndex(1);
            if (!x->list()->locate(QStringLiteral("K1")))
                return QDialog::Rejected;
            x->Button1Click();
            return x->result();
        };
        // The case before left K1 with D3. The tie is stored on both sides, in the locker's row
        // and in the member's, so both are cleared to make it free again.
        QVERIFY(Exec_SQL(QStringLiteral("update Ygxx set Ygxx_zt=0, Ygxx_Hykh='', Ygxx_Dqrq='' where Ygxx_ID='K1';"
                                        "update Member set M_Ygbh='' where M_Hykh='D3'"), Saving::background()));
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("D1"), true);
        desk.findChild<QToolButton *>(QStringLiteral("SpeedButton3"))->click();
        pickLocker = nullptr;
        // The texts are printed on failure, so a refusal by the desk can be read from the test's
        // output.
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(desk.state().panel.ygbh, QStringLiteral("K1"));
        QCOMPARE(desk.state().panel.ygdq, QStringLiteral("临时租用"));
        // A click on its end offers the temporary return.
        opened.clear();
        // The list was emptied first, as the picker stands in it. The answer is still Cancel, so
        // the locker is not given back.
        clickValue(desk, QStringLiteral("Label_Ygdq"));
        QCOMPARE(opened, QStringList{QStringLiteral("TF_Yggl_HytgTemp")});
    }
};

QTEST_MAIN(TstDeskActions)
#include "tst_desk_actions.moc"
