// Rights on the real screens, against a real Pranaserver. One table holds
// every guarded control: its screen, the control (a button, a menu item, a
// label or link clicked), the module and item that guard it, and what it
// opens. With the item "0" the control, triggered through its widget,
// shows "您没有权限操作该功能！" once, opens nothing and writes nothing; with
// "1" it opens its window. The guarded fields likewise: read-only when
// denied, editable when allowed. Then the shift change: the pages the new
// operator may not open close, the pages that stay check the new rights;
// and an operator whose group has no row has no right at all.

#include "backoffice/backoffice.h"
#include "backoffice/lockers/p_Xtsz_Ygsz.h"
#include "backoffice/settings/p_Xtsz_Hyklx.h"
#include "backoffice/settings/p_Xtcs_Czy.h"
#include "backoffice/settings/p_Xtcs_CzyAdd.h"
#include "backoffice/settings/p_Xtsz_Qtsz.h"
#include "backoffice/staff/p_Xtsc_PersonnelAdd.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/Login.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/lockers/p_Hygl_Yggl.h"
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "members/logic/HjxfLogic.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/members.h"
#include "members/money/p_Hygl_Hyjf.h"
#include "members/points/PointsDialogs.h"
#include "members/records/ProspectScreens.h"
#include "members/records/p_Hygl_Hyxx.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"
#include "server/db/Database.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using shell::FrameSlot;

namespace {

// everyGuardedControl compares the whole list of recorded messages with a list holding this one
// text. A second box, an extra message or a single changed character therefore fails the denied
// run.
const QString kDenied = QStringLiteral("您没有权限操作该功能！");

// Run as one script by initTestCase. The single member D1 has a row of its own in the leave,
// reminder, fee, exchange and payment tables, so that a control working on a list finds something
// to act on. The leave from 2026-12-10 to 2026-12-20 spans the fixed clock of 2026-12-14. The
// rights strings hold one character per item, item n at index n-1: in the clerk's second string,
// 11110111..., the fifth character denies item 5.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, M_Jsjl, M_Ygbh, Chain_ID) "
    "values ('D1', '可用', '01', -1, 365, '2026-01-01', '2027-06-01', 0, 100, 500, '王教练', 'K1', '01');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values "
    "('K1', '一号', 100, 1, '01', 'D1', '2027-03-01'), ('K2', '二号', 50, 0, '01', '', '');"
    "insert into Personnel (Personnel_ID, Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('1', '王教练', '教练', 0, '总店');"
    "insert into Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('D1', '2026-12-10', '2026-12-10', '2026-12-20', 10);"
    "insert into Sjtx (Sjtx_Hykh, Sjtx_Bz, Sjtx_Zt, Sjtx_rq, Chain_ID) values ('D1', '回访', 1, '2026-12-14', '01');"
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje) "
    "values ('D1', '2026-01-01', 1000, 800, 0);"
    "insert into Exchange (Exchange_Hykh, Exchange_Spmc, Exchange_Rq, Exchange_Sl, Exchange_Jf, Chain_ID) "
    "values ('D1', '毛巾', '2026-12-01 10:00:00', 1, 10, '01');"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Fkfs) values "
    "('D1', '2026-01-01 09:00:00', 1, 1200, '现金');"
    "insert into Temp_Hyxx (Temp_Mc, Temp_Lxdh, U_Name, Chain_ID, Date_Time) values ('意向', '139', 'admin', '01', '2026-12-14 09:00:00');"
    // The clerk of the shift change: the desk and the members, no goods,
    // no reports, and not "删除会员".
    "insert into U_Qx (Qx_Name, Qx_Hyxf, Qx_Hygl, Qx_Spgl, Qx_Ygkq, Qx_Tjbb, Qx_Xtsz) values "
    "('前台', '11111111111111111111111', '11110111111111111111111', '000000', '1111111', '0000000', '000000000111');"
    "insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) values ('20260101000001', 'clerk', '01', '总店', '', '前台');"
    // The cashier may not manage shifts.
    "insert into U_Qx (Qx_Name, Qx_Hyxf, Qx_Hygl, Qx_Spgl, Qx_Ygkq, Qx_Tjbb, Qx_Xtsz) values "
    "('收银', '1', '1', '0', '0', '0', '000000000000');"
    "insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) values ('20260101000002', 'cashier', '01', '总店', '', '收银');";

// Searches the whole widget tree below the given widget by object name. Push, tool and radio
// buttons all match, since they share the base class. A null result is passed on to press(), which
// notes it instead of crashing.
QAbstractButton *buttonNamed(QWidget *in, const char *name)
{
    return in->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

// For pages whose buttons are easier to name by caption. The comparison is exact, and the first
// match in child order wins, so a caption used twice needs a narrower parent widget, as the photo
// case does with Panel_Zp.
QAbstractButton *buttonText(QWidget *in, const QString &text)
{
    for (QAbstractButton *b : in->findChildren<QAbstractButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The controls a trigger did not find.
QStringList &missingControls()
{
    // Kept outside the test class because press() is a free function. everyGuardedControl empties
    // the list before the denied run of a case and reads it right after, so a name left by one row
    // does not count against the next.
    static QStringList names;
    return names;
}

// Clicks the button; a missing one is noted (the case then fails).
void press(QAbstractButton *b, const char *what = "")
{
    // Does not assert, so one absent control does not stop the rest of the table. A disabled
    // button ignores click(): it gives no message either, and the denied run then fails on its
    // empty message list.
    if (b)
        b->click();
    else
        missingControls() << QString::fromUtf8(what);
}

// Labels have no click(), so the mouse event is built by hand and delivered synchronously.
// sendEvent goes straight to the widget, which need not be visible or under the pointer. No press
// event comes first; the label's handler has to act on the release alone.
void clickLabel(QWidget *in, const char *name)
{
    // The left button is given as the one that caused the event, while the set of buttons still
    // held is empty, as it is after a real release.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(in->findChild<QLabel *>(QString::fromLatin1(name)), &click);
}

// What a trigger did.
struct Effects {
    // Compared as a list, so both the order and the number of boxes count.
    QStringList messages; // texts of the message boxes
    // Filled from three sources: the dialog runner, the watching timer, and run(), which adds new
    // tabs and the main window's popup menu.
    QStringList opened;   // dialogs by class name, pages by form name, "menu:<name>" for a popup menu
    // Taken from the database file rather than from the client, so it covers a write made by any
    // path through the server.
    bool wrote = false;   // the database changed
};

} // namespace

// Drives the real client widgets in this process against a test server. One main window and one
// front desk are shared by the test methods, and the rights are the global Qx strings, which
// rights() rewrites before a trigger runs. run() turns a trigger into an Effects value that the
// test methods can judge. Members are destroyed in reverse order, so the windows declared after
// the server and the data module go before them; cleanupTestCase already releases the windows
// earlier.
class TstRights : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    // Installed as the message sink for the whole class, so message boxes are recorded as text and
    // can be counted.
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;
    // Built at the end of initTestCase, once the client is connected, signed in and has its
    // screens registered.
    std::unique_ptr<TForm1> w;
    // Created by deskWithMember on first use and then reused, so the many desk rows do not build
    // the screen again.
    std::unique_ptr<TF_Hyxf> desk;
    // Has to be a connection of its own: SQLite's data_version changes for commits made by other
    // connections, not for those of the connection that asks.
    Database direct; // sees what the server commits
    // Written by the dialog runner and the timer while a trigger is still running, then copied
    // into Effects by run().
    QStringList opened;
    QString menuPick; // the item a popped-up menu chooses; empty: the menu is closed

    QTabWidget *tabs() { return w->AdvPageControl1; }
    // Counts from 1: tab 0 is the fixed one that closePages also leaves in place. The object name
    // of a page is its form name, the same name the shell's screen registry uses.
    QStringList pageNames()
    {
        QStringList out;
        for (int i = 1; i < tabs()->count(); ++i)
            out << tabs()->widget(i)->objectName();
        return out;
    }
    // Puts the tabs back to the bare first one. run() depends on this, since it recognises an
    // opened page by its name being new.
    void closePages()
    {
        // The bound of 30 rounds keeps a page that refuses to close from hanging the test.
        // Normally the loop ends when one tab is left.
        for (int guard = 0; tabs()->count() > 1 && guard < 30; ++guard) {
            // The last tab is made current first so that TabClose works on a page and not on tab
            // 0. The pending events are handled before the count is read again.
            tabs()->setCurrentIndex(tabs()->count() - 1);
            w->TabClose();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    // The number has no meaning by itself; two readings on the same connection differ when another
    // connection has committed in between. run() takes one before and one after the trigger.
    qint64 dataVersion()
    {
        return direct.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    }

    // Every item allowed but `item` of `module`, which is "0" when denied.
    static void rights(int module, int item, bool allowed)
    {
        // All six modules are refilled each time, so nothing from the previous case survives. As
        // just one item is ever "0", a control that checks a different item than its row names is
        // let through in the denied run, and the row fails.
        for (int m = 1; m <= 6; ++m)
            Qx[m] = QString(30, QLatin1Char('1'));
        // Items count from 1 and the string from 0: item 5 is the character at index 4. Thirty
        // characters leave room for item numbers up to 30.
        Qx[module][item - 1] = allowed ? QLatin1Char('1') : QLatin1Char('0');
    }

    // The shared measuring step of the control table. The readings are taken before the trigger,
    // the effects gathered after it, and the tabs cleared last. Triggers that open a modal dialog
    // or menu come back because the dialog runner or the timer dismisses it.
    Effects run(const std::function<void()> &trigger)
    {
        sink.clear();
        opened.clear();
        const QStringList pagesBefore = pageNames();
        const qint64 before = dataVersion();
        trigger();
        // Gives windows and menus that open through queued events their turn before anything is
        // counted.
        QCoreApplication::processEvents();
        Effects e;
        e.messages = sink.texts();
        e.opened = opened;
        // Compares names, so a page that was already open and was merely brought to the front
        // would not be reported. The closePages call at the end keeps that from happening between
        // cases.
        for (const QString &p : pageNames())
            if (!pagesBefore.contains(p))
                e.opened << p;
        // A menu shown without its own event loop is still open here. It is noted under the same
        // "menu:" form the timer uses and hidden, so that it does not count as the active popup of
        // the next case.
        if (w->PopupMenu1->isVisible()) {
            e.opened << QStringLiteral("menu:PopupMenu1");
            w->PopupMenu1->hide();
        }
        // Read before the pages are closed, so that anything written while closing is not put down
        // to the control.
        e.wrote = dataVersion() != before;
        closePages();
        return e;
    }

    // The front desk with the member D1 shown on page `page`, whose lists
    // then hold the member's rows.
    TF_Hyxf &deskWithMember(int page = 0)
    {
        // The page is switched before the member is selected, so that the selection finds the
        // wanted page in front. Selecting D1 again for each case also reloads what an earlier case
        // changed, such as the coach removed by "清除教练".
        if (!desk)
            desk = std::make_unique<TF_Hyxf>();
        desk->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(page);
        desk->SelectHyxx(QStringLiteral("D1"), true);
        return *desk;
    }

    // Dialogs shown through the list kit are recorded and cancelled.
    void installRunner()
    {
        // Takes the place of running the dialog. Rejected sends the caller down its cancel path,
        // so opening a window is noted without saving anything. guardedFields swaps in a runner of
        // its own for a moment and calls this method to put this one back.
        lists::setDialogRunner([this](QDialog *d) {
            opened << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
    }

    // One row of the table. The same row serves the denied and the allowed run, and its module,
    // item and window are checked once more against the shell's page registration.
    struct Case {
        const char *name;  // screen and control
        int module, item;
        // Receives the test object when it runs, so the row itself holds no pointer to the window
        // or the desk, neither of which has to exist while the table is being built.
        std::function<void(TstRights &)> trigger;
        // Two further words are understood: "any" accepts a window, a message or a write, and
        // "ask" accepts a message. A value ending in a colon matches as a prefix; other names have
        // to match exactly.
        const char *opens; // what the allowed control opens (a dialog class, a page, "menu:..."; "write": it writes)
        // Null for most rows, in which case a menu that pops up is recorded and closed. With a
        // text set, the timer chooses that entry and the row judges what the entry does.
        const char *pick = nullptr; // the item the popped-up menu chooses
    };

    // Builds the table anew on each call. The helpers below return closures that keep bare char
    // pointers; that works because they are given string literals, which outlive the table.
    QVector<Case> cases()
    {
        const auto toolbar = [](const char *button) {
            return [button](TstRights &t) { press(buttonNamed(t.w.get(), button), button); };
        };
        // Triggers the action itself without opening the menu, so the check under test is the one
        // behind the action, and no popup has to be dismissed.
        const auto menu = [](const char *top, const char *item) {
            return [top, item](TstRights &t) { t.w->menuAction(QString::fromUtf8(top), QString::fromUtf8(item))->trigger(); };
        };
        // The frame is looked up when the trigger runs, not when the row is made.
        const auto frame = [](FrameSlot slot, const char *button) {
            return [slot, button](TstRights &t) { press(buttonNamed(t.w->frame(slot), button), button); };
        };
        // The page number is the tab of the desk's PageControl1 that must be in front for the
        // button. Button19 to Button21, for example, work on the reminders and use page 3.
        const auto deskButton = [](const char *button, int page = 0) {
            return [button, page](TstRights &t) { press(buttonNamed(&t.deskWithMember(page), button), button); };
        };
        const auto deskLabel = [](const char *label) {
            return [label](TstRights &t) { clickLabel(&t.deskWithMember(), label); };
        };
        // Uses a page on the stack, outside the main window's tabs, so the page itself is not
        // counted as opened. The list is loaded first because several of the commands need a
        // member to work on. Some captions, such as "导出会员" and "打印", exist both as a button and as
        // a menu entry; the flag picks which of the two guards is tried.
        const auto memberList = [](const char *text, bool menuItem = false) {
            return [text, menuItem](TstRights &t) {
                TF_Hygl_Hyxx page;
                page.BitBtn1Click(); // the list
                if (menuItem) {
                    for (QAction *a : page.findChild<QMenu *>(QStringLiteral("PopupMenu1"))->actions())
                        if (a->text() == QString::fromUtf8(text))
                            a->trigger();
                } else {
                    press(buttonText(&page, QString::fromUtf8(text)), text);
                }
            };
        };
        // Both lists are filled whichever button follows, so one helper serves the buttons that
        // act on a member and the one that repays a debt.
        const auto payments = [](const char *text) {
            return [text](TstRights &t) {
                TF_Hygl_Hyjf page;
                page.QueryMembers();
                page.QueryDebts();
                press(buttonText(&page, QString::fromUtf8(text)), text);
            };
        };
        using H = TstRights;
        // The same window can appear under different rights, and then has a row for each way in:
        // TF_Hygl_Hjxf is guarded by Hygl_Hjxf in the member list but by Hyxf_Hjxf at the front
        // desk. A new guarded control needs a row here, or nothing in this table tries its check.
        return {
            // The main window's toolbar and menu.
            {"toolbar 意向会员", qx::Hygl, qx::item::Hygl_Yxhy, toolbar("AdvShapeButton2"), "F_Hygl_Yxhy"},
            {"toolbar 营业报表", qx::Tjbb, qx::item::Tjbb_Yybb, toolbar("AdvShapeButton4"), "F_Tjbb_Yybb"},
            {"toolbar 交班管理", qx::Xtsz, qx::item::Xtsz_Jbgl, toolbar("AdvShapeButton7"), "menu:PopupMenu1"},
            {"toolbar 短信群发", qx::Xtsz, qx::item::Xtsz_Dxqf, toolbar("AdvShapeButton9"), "TF_SMS"},
            {"menu 权限组设置", qx::Xtsz, qx::item::Xtsz_Qxz, menu("系统设置", "权限组设置"), "F_Xtsc_Qx"},
            {"menu 系统初始化", qx::Xtsz, qx::item::Xtsz_Xtcsh, menu("系统设置", "系统初始化"), "TF_Xtcsh"},
            {"menu 会员信息", qx::Hygl, qx::item::Hygl_Ckhy, menu("会员管理", "会员信息"), "F_Hygl_Hyxx"},
            {"menu 商品进货", qx::Spgl, qx::item::Spgl_Spjh, menu("商品管理", "商品进货"), "F_Spgl_Spjh"},
            {"menu 员工考勤", qx::Ygkq, qx::item::Ygkq_Ygkq, menu("员工考勤", "员工考勤"), "F_Ygkq_Ygkq"},
            {"menu 会员交费统计", qx::Tjbb, qx::item::Tjbb_Jftj, menu("统计报表", "会员交费统计"), "F_Tjbb_Hyjftj"},
            {"menu 其它设置", qx::Xtsz, qx::item::Xtsz_Qtsz, menu("系统设置", "其它设置"), "TF_Xtsz_Qtsz"},
            // The members frame.
            {"members 会员信息", qx::Hygl, qx::item::Hygl_Ckhy, frame(FrameSlot::Hygl, "AdvShapeButton1"), "F_Hygl_Hyxx"},
            {"members 会员交费", qx::Hygl, qx::item::Hygl_Jfcx, frame(FrameSlot::Hygl, "AdvShapeButton2"), "F_Hygl_Hyjf"},
            {"members 会员请假", qx::Hygl, qx::item::Hygl_Hyqj, frame(FrameSlot::Hygl, "AdvShapeButton3"), "F_Hygl_Hyqj"},
            {"members 事件提醒", qx::Hygl, qx::item::Hygl_Sjtx, frame(FrameSlot::Hygl, "AdvShapeButton4"), "F_Hygl_Sjtx"},
            {"members 私教管理", qx::Hygl, qx::item::Hygl_Sjgl, frame(FrameSlot::Hygl, "AdvShapeButton5"), "F_Hygl_Sjgl"},
            {"members 衣柜管理", qx::Hygl, qx::item::Hygl_Yggl, frame(FrameSlot::Hygl, "AdvShapeButton6"), "F_Hygl_Yggl"},
            // The attendance frame.
            {"attendance 员工设置", qx::Ygkq, qx::item::Ygkq_Ygsz, frame(FrameSlot::Ygkq, "Button1"), "F_Xtsc_Personnel"},
            {"attendance 员工考勤", qx::Ygkq, qx::item::Ygkq_Ygkq, frame(FrameSlot::Ygkq, "AdvShapeButton1"), "F_Ygkq_Ygkq"},
            {"attendance 员工请假", qx::Ygkq, qx::item::Ygkq_Ygqj, frame(FrameSlot::Ygkq, "AdvShapeButton2"), "F_Ygqk_Ygqj"},
            {"attendance 考勤规则", qx::Ygkq, qx::item::Ygkq_Kqgz, frame(FrameSlot::Ygkq, "AdvShapeButton3"), "TF_Ygkq_Setup"},
            {"attendance 上班时间设置", qx::Ygkq, qx::item::Ygkq_Sbsj, frame(FrameSlot::Ygkq, "AdvShapeButton4"), "F_Ygkq_Sbsj"},
            {"attendance 考勤记录查询", qx::Ygkq, qx::item::Ygkq_Kqjl, frame(FrameSlot::Ygkq, "AdvShapeButton5"), "F_Ygkq_Kqjl"},
            {"attendance 考勤汇总", qx::Ygkq, qx::item::Ygkq_Kqhz, frame(FrameSlot::Ygkq, "AdvShapeButton6"), "F_Ygkq_Kqhz"},
            // The goods frame.
            {"goods 商品信息", qx::Spgl, qx::item::Spgl_Spxx, frame(FrameSlot::Spgl, "AdvShapeButton1"), "F_Spgl_Spxx"},
            {"goods 库存查询", qx::Spgl, qx::item::Spgl_Kccx, frame(FrameSlot::Spgl, "AdvShapeButton2"), "F_Spgl_Stock"},
            {"goods 商品进货", qx::Spgl, qx::item::Spgl_Spjh, frame(FrameSlot::Spgl, "AdvShapeButton3"), "F_Spgl_Spjh"},
            {"goods 商品退货", qx::Spgl, qx::item::Spgl_Spth, frame(FrameSlot::Spgl, "AdvShapeButton4"), "F_Spgl_Spth"},
            {"goods 商品采购查询", qx::Spgl, qx::item::Spgl_Cgcx, frame(FrameSlot::Spgl, "AdvShapeButton5"), "F_Spgl_Jhcx"},
            {"goods 商品销售查询", qx::Spgl, qx::item::Spgl_Xscx, frame(FrameSlot::Spgl, "AdvShapeButton6"), "F_Spgl_Xfcx"},
            // The reports frame.
            {"reports 会员消费统计", qx::Tjbb, qx::item::Tjbb_Xftj, frame(FrameSlot::Tjbb, "AdvShapeButton1"), "F_Tjbb_Hyxftj"},
            {"reports 会员交费统计", qx::Tjbb, qx::item::Tjbb_Jftj, frame(FrameSlot::Tjbb, "AdvShapeButton2"), "F_Tjbb_Hyjftj"},
            {"reports 员工业绩统计", qx::Tjbb, qx::item::Tjbb_Yjtj, frame(FrameSlot::Tjbb, "AdvShapeButton3"), "F_Tjbb_Ygyj"},
            {"reports 私教消费统计", qx::Tjbb, qx::item::Tjbb_Sjtj, frame(FrameSlot::Tjbb, "AdvShapeButton4"), "F_Tjbb_Sjtj"},
            {"reports 兑换商品统计", qx::Tjbb, qx::item::Tjbb_Dhtj, frame(FrameSlot::Tjbb, "AdvShapeButton5"), "F_Tjbb_Dhsptj"},
            {"reports 会员来访统计", qx::Tjbb, qx::item::Tjbb_Lftj, frame(FrameSlot::Tjbb, "AdvShapeButton6"), "F_Tjbb_Hylftj"},
            // The settings frame.
            {"settings 会员类型", qx::Xtsz, qx::item::Xtsz_Hylx, frame(FrameSlot::Xtsc, "AdvShapeButton1"), "F_Xtsz_Hyklx"},
            {"settings 衣柜设置", qx::Xtsz, qx::item::Xtsz_Ygsz, frame(FrameSlot::Xtsc, "AdvShapeButton2"), "F_Xtsz_Ygsz"},
            {"settings 员工设置", qx::Xtsz, qx::item::Xtsz_Rysz, frame(FrameSlot::Xtsc, "AdvShapeButton3"), "F_Xtsc_Personnel"},
            {"settings 操作员设置", qx::Xtsz, qx::item::Xtsz_Czy, frame(FrameSlot::Xtsc, "AdvShapeButton4"), "TF_Xtcs_Czy"},
            {"settings 打印设置", qx::Xtsz, qx::item::Xtsz_Dysz, frame(FrameSlot::Xtsc, "AdvShapeButton5"), "TF_Xtsz_Print"},
            {"settings 操作日志", qx::Xtsz, qx::item::Xtsz_Czrz, frame(FrameSlot::Xtsc, "AdvShapeButton6"), "TF_Log"},
            {"settings 分店设置", qx::Xtsz, qx::item::Xtsz_Fdsz, frame(FrameSlot::Xtsc, "AdvShapeButton7"), "TF_Chain"},
            {"settings 其它设置", qx::Xtsz, qx::item::Xtsz_Qtsz, frame(FrameSlot::Xtsc, "AdvShapeButton8"), "TF_Xtsz_Qtsz"},
            // Dialogs that open another screen's dialog.
            {"operators 权限组设置", qx::Xtsz, qx::item::Xtsz_Qxz,
             [](H &) {
                 // The dialog is built but not run; clicking its button directly is enough to
                 // reach the check. What the click opens is cancelled and noted as usual. The
                 // dialogs in the following rows are handled the same way.
                 TF_Xtcs_Czy dlg;
                 press(buttonNamed(&dlg, "Button1"), "Button1");
             },
             "F_Xtsc_Qx"},
            {"operator 编辑职务 (group)", qx::Xtsz, qx::item::Xtsz_Qxz,
             [](H &) {
                 // The operator dialog has two buttons with different guards: this one asks for
                 // the rights group item, while SpeedButton1 in the next row asks for the branch
                 // item.
                 TF_Xtcs_CzyAdd dlg;
                 press(buttonNamed(&dlg, "SpeedButton11"), "SpeedButton11");
             },
             "TF_Xtcs_QxAdd"},
            {"operator 编辑职务 (branch)", qx::Xtsz, qx::item::Xtsz_Fdsz,
             [](H &) {
                 TF_Xtcs_CzyAdd dlg;
                 press(buttonNamed(&dlg, "SpeedButton1"), "SpeedButton1");
             },
             "TF_ChainAdd"},
            {"staff dialog branch", qx::Xtsz, qx::item::Xtsz_Fdsz,
             [](H &) {
                 TF_Xtsc_PersonnelAdd dlg;
                 press(buttonNamed(&dlg, "SpeedButton_FD"), "SpeedButton_FD");
             },
             "TF_ChainAdd"},
            {"other settings 系统初始化", qx::Xtsz, qx::item::Xtsz_Xtcsh,
             [](H &) {
                 // The dialog is constructed directly, so its own opening right plays no part; the
                 // row tries the initialisation item, the same one that guards the main menu's
                 // "系统初始化".
                 TF_Xtsz_Qtsz dlg;
                 press(buttonNamed(&dlg, "Button3"), "Button3");
             },
             "TF_Xtcsh"},
            {"points for days 打开系统设置", qx::Xtsz, qx::item::Xtsz_Qtsz,
             [](H &) {
                 // The three values agree with the fixture: member D1 has 500 points and expires
                 // on 2027-06-01.
                 TF_Hyxf_Dhhj dlg({QStringLiteral("500"), QStringLiteral("2027-06-01"), QStringLiteral("D1")});
                 auto *link = dlg.findChild<QLabel *>(QStringLiteral("Label7"));
                 // The link is text inside a label, not a button, so the signal a click on it
                 // would send is emitted directly.
                 emit link->linkActivated(QStringLiteral("#"));
             },
             "TF_Xtsz_Qtsz"},
            // The prospects page.
            {"prospects 转正", qx::Hygl, qx::item::Hygl_Tjhy,
             [](H &) {
                 // The list is loaded so that the fixture's prospect is there to convert.
                 // Converting opens the dialog for a new member and is guarded by the right to add
                 // members, not by the one that opens the prospects page.
                 TF_Hygl_Yxhy page;
                 page.BitBtn1Click();
                 press(buttonNamed(&page, "ToolButton_Zz"), "ToolButton_Zz");
             },
             "TF_Hygl_HyxxAdd"},
            // The member list.
            {"member list 添加会员", qx::Hygl, qx::item::Hygl_Tjhy, memberList("添加会员"), "TF_Hygl_HyxxAdd"},
            {"member list 修改会员", qx::Hygl, qx::item::Hygl_Xghy, memberList("修改会员"), "TF_Hygl_HyxxAdd"},
            {"member list 删除会员", qx::Hygl, qx::item::Hygl_Schy, memberList("删除会员"), "ask"},
            {"member list 导出会员", qx::Hygl, qx::item::Hygl_Dcdy, memberList("导出会员"), "any"},
            {"member list 打印", qx::Hygl, qx::item::Hygl_Dcdy, memberList("打印"), "any"},
            {"member list 导入会员", qx::Hygl, qx::item::Hygl_Drhy, memberList("导入会员"), "TF_M_InputMerber_New"},
            {"member list 会籍续费", qx::Hygl, qx::item::Hygl_Hjxf, memberList("会籍续费"), "TF_Hygl_Hjxf"},
            {"member list menu 会员换卡", qx::Hygl, qx::item::Hygl_Hyhka, memberList("会员换卡", true), "TF_Hygl_Hyhk"},
            {"member list menu 修改密码", qx::Hygl, qx::item::Hygl_Xgmm, memberList("修改密码", true), "TF_Hygl_Xgmm"},
            {"member list menu 导出会员", qx::Hygl, qx::item::Hygl_Dcdy, memberList("导出会员", true), "any"},
            {"member list menu 打印", qx::Hygl, qx::item::Hygl_Dcdy, memberList("打印", true), "any"},
            // The member dialog of an existing member: its photo.
            {"member dialog 采集照片", qx::Hygl, qx::item::Hygl_Xgzp,
             [](H &) {
                 // The row is declared before the dialog that receives its address, so it is
                 // destroyed after it. A failing QVERIFY leaves just this lambda, but still marks
                 // the test as failed.
                 DataSet row;
                 QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh='D1'"), row));
                 TF_Hygl_HyxxAdd dlg({TF_Hygl_HyxxAdd::Mode::Edit, &row});
                 press(buttonNamed(&dlg, "Button_Zp1"), "Button_Zp1");
             },
             "TF_Picture"},
            // The openers the main menu and other screens reach without a
            // frame's own button (a build whose frame is not there).
            {"opener 会员交费", qx::Hygl, qx::item::Hygl_Jfcx, [](H &) { Open_Hygl_Hyjf(); }, "F_Hygl_Hyjf"},
            {"opener 私教管理", qx::Hygl, qx::item::Hygl_Sjgl, [](H &) { shell::frameButtonAction(QStringLiteral("F_Hygl_Sjgl"))(); }, "F_Hygl_Sjgl"},
            {"opener 衣柜管理", qx::Hygl, qx::item::Hygl_Yggl, [](H &) { Open_Hygl_Yggl(); }, "F_Hygl_Yggl"},
            {"opener 会员类型", qx::Xtsz, qx::item::Xtsz_Hylx, [](H &) { Open_Xtsz_Hyklx(); }, "F_Xtsz_Hyklx"},
            {"opener 衣柜设置", qx::Xtsz, qx::item::Xtsz_Ygsz, [](H &) { Open_Xtsz_Ygsz(); }, "F_Xtsz_Ygsz"},
            // The payments window.
            {"payments 会籍续费", qx::Hygl, qx::item::Hygl_Hjxf, payments("会籍续费"), "TF_Hygl_Hjxf"},
            {"payments 会籍退费", qx::Hygl, qx::item::Hygl_Hjtf, payments("会籍退费"), "TF_Hygl_Hjxf_Tf"},
            {"payments 储值交费", qx::Hygl, qx::item::Hygl_Czjf, payments("储值交费"), "TF_Hygl_Hycz"},
            {"payments 储值退费", qx::Hygl, qx::item::Hygl_Cztf, payments("储值退费"), "TF_Hygl_Hycz_Tf"},
            {"payments 会员还款", qx::Hygl, qx::item::Hygl_Hyhk, payments("会员还款"), "TF_Hygl_Hyqk"},
            // The front desk.
            {"desk 添加会员", qx::Hygl, qx::item::Hygl_Tjhy, deskButton("Button1"), "TF_Hygl_HyxxAdd"},
            {"desk 修改会员", qx::Hygl, qx::item::Hygl_Xghy, deskButton("Button2"), "TF_Hygl_HyxxAdd"},
            {"desk 健身登记", qx::Hyxf, qx::item::Hyxf_Jsdj, deskButton("Button8"), "any"},
            {"desk 添加消费", qx::Hyxf, qx::item::Hyxf_Tjxf, deskButton("Button9"), "TF_Hyxf_Add"},
            {"desk 会员退货", qx::Hyxf, qx::item::Hyxf_Hyth, deskButton("Button10"), "TF_Hyxf_Add"},
            {"desk 会籍续费", qx::Hyxf, qx::item::Hyxf_Hjxf, deskButton("Button12"), "TF_Hygl_Hjxf"},
            {"desk expiry value", qx::Hyxf, qx::item::Hyxf_Hjxf, deskLabel("Label_Dqrq"), "TF_Hygl_Hjxf"},
            {"desk 会籍退费", qx::Hyxf, qx::item::Hyxf_Hjtf, deskButton("Button13", 1), "TF_Hygl_Hjxf_Tf"},
            {"desk 储值交费", qx::Hyxf, qx::item::Hyxf_Czjf, deskButton("Button14", 1), "TF_Hygl_Hycz"},
            {"desk balance value", qx::Hyxf, qx::item::Hyxf_Czjf, deskLabel("Label_Money"), "TF_Hygl_Hycz"},
            {"desk 储值退费", qx::Hyxf, qx::item::Hyxf_Cztf, deskButton("Button15", 1), "TF_Hygl_Hycz_Tf"},
            {"desk 购买私教", qx::Hyxf, qx::item::Hyxf_Gmsj, deskButton("Button17", 2), "TF_Hygl_SjglAdd"},
            {"desk 私教消费", qx::Hyxf, qx::item::Hyxf_Sjxf, deskButton("Button18", 2), "TF_Hyxf_Sjxf"},
            {"desk 添加提醒", qx::Hyxf, qx::item::Hyxf_Tjtx, deskButton("Button19", 3), "TF_Hygl_SjtxAdd"},
            {"desk 修改提醒", qx::Hyxf, qx::item::Hyxf_Xgtx, deskButton("Button20", 3), "TF_Hygl_SjtxAdd"},
            {"desk 删除提醒", qx::Hyxf, qx::item::Hyxf_Sctx, deskButton("Button21", 3), "ask"},
            {"desk 添加商品", qx::Hyxf, qx::item::Hyxf_Tjdh, deskButton("Button22", 4), "TF_Hyxf_Dhsp"},
            {"desk 删除商品", qx::Hyxf, qx::item::Hyxf_Scdh, deskButton("Button24", 4), "ask"},
            {"desk 添加请假", qx::Hyxf, qx::item::Hyxf_Tjqj, deskButton("Button23", 5), "TF_Hygl_HyqjAdd"},
            {"desk 会员销假", qx::Hyxf, qx::item::Hyxf_Hyxj, deskButton("Button25", 5), "TF_Hygl_Hyxj"},
            {"desk 删除请假", qx::Hyxf, qx::item::Hyxf_Scqj, deskButton("Button26", 5), "ask"},
            {"desk locker button", qx::Hyxf, qx::item::Hyxf_Xzyg, deskButton("SpeedButton3"), "menu:", nullptr},
            {"desk locker value", qx::Hyxf, qx::item::Hyxf_Xzyg, deskLabel("Label_Ygdq"), "TF_Hygl_YgglHyxf"},
            {"desk locker menu 会员退柜", qx::Hyxf, qx::item::Hyxf_Xzyg, deskButton("SpeedButton3"), "TF_Hygl_YgglHytg", "会员退柜"},
            {"desk locker menu 衣柜续费", qx::Hyxf, qx::item::Hyxf_Ygxf, deskButton("SpeedButton3"), "TF_Hygl_YgglHyxf", "衣柜续费"},
            {"desk coach menu 选择教练", qx::Hyxf, qx::item::Hyxf_Xzjl, deskButton("SpeedButton2"), "TF_SelectJsjl", "选择教练"},
            {"desk coach menu 清除教练", qx::Hyxf, qx::item::Hyxf_Qcjl, deskButton("SpeedButton2"), "write", "清除教练"},
            {"desk photo 保存", qx::Hygl, qx::item::Hygl_Xgzp,
             [](H &t) {
                 // Goes through the whole photo step: press Button3, put a small red picture where
                 // the photo would be, then save. In the denied run the two presses together must
                 // yield a single message, since the full message list is compared.
                 TF_Hyxf &d = t.deskWithMember();
                 press(buttonNamed(&d, "Button3"), "Button3");
                 QPixmap picture(8, 8);
                 picture.fill(Qt::red);
                 d.findChild<QLabel *>(QStringLiteral("Image_zp"))->setPixmap(picture);
                 // The search is limited to Panel_Zp because buttonText takes the first button
                 // with the caption, wherever it finds it.
                 press(buttonText(d.findChild<QWidget *>(QStringLiteral("Panel_Zp")), QStringLiteral("保存")), "保存");
             },
             "write"},
        };
    }

private Q_SLOTS:
    // The order matters. The sink comes first so that no real box can block the run; the
    // connection precedes the fixture, which is written through the client; and the screens are
    // registered before the main window is built.
    void initTestCase()
    {
        setMessageSink(&sink);
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        // The same moment the test server was started with, so client and server agree on today
        // when they judge the fixture's dates.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QVERIFY(connectClient(server));
        state.signInAdmin().useDataModule(&cm).buildMemberSql();
        registerMemberScreens();
        registerBackofficeScreens();
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
        QString error;
        // Opens the server's own database file beside the server, for the readings dataVersion()
        // compares.
        QVERIFY2(direct.open(server.databasePath(), [] { return QDateTime::currentDateTime(); }, &error), qPrintable(error));
        keepLogOnClose(direct);
        installRunner();
        // Dialogs that run their own loop, and popped-up menus.
        auto *watch = new QTimer(this);
        // A dialog or menu that runs its own event loop blocks the trigger until it is closed. The
        // timer still fires inside that loop and is what lets the trigger return. Popups are
        // looked at before modal dialogs, because a menu can lie on top of one.
        connect(watch, &QTimer::timeout, this, [this] {
            if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                if (menuPick.isEmpty()) {
                    opened << QStringLiteral("menu:") + m->objectName();
                    m->close();
                    return;
                }
                for (QAction *a : m->actions())
                    if (a->text() == menuPick) {
                        // The entry is chosen with the keyboard instead of being triggered
                        // directly, so the menu closes by itself and hands the chosen action to
                        // the code that opened it.
                        m->setActiveAction(a);
                        QTest::keyClick(m, Qt::Key_Return);
                        return;
                    }
                // No entry has the wanted text: the menu is closed without a note, so the row
                // fails for lack of its expected effect instead of hanging.
                m->close();
                return;
            }
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // The login dialog is left alone because the shift change tests fill it in through
            // onModal; rejecting it here would cancel their change.
            if (d && !qobject_cast<TF_Login *>(d)) { // a shift change is the test's own
                opened << QString::fromLatin1(d->metaObject()->className());
                d->reject();
            }
        });
        watch->start(10);
        // The simulated engine lets the window be built without a fingerprint reader.
        w = std::make_unique<TForm1>(std::make_unique<SimulatedFingerprintEngine>());
        w->resize(1200, 800);
    }
    void cleanupTestCase()
    {
        // The desk goes before the main window, while the sink and the data module are still in
        // place.
        desk.reset();
        // The installed runner holds a pointer to this object, so it is removed before the object
        // goes.
        lists::setDialogRunner({});
        // Queued before the window is destroyed, so that a question asked on the way out is
        // answered with yes. The sink itself is taken away after that.
        sink.pushAnswer(MsgYes);
        w.reset();
        setMessageSink(nullptr);
        Clock::reset();
    }

    // Denied: the message once, nothing opened, nothing written; allowed:
    // the window opens.
    void everyGuardedControl()
    {
        ClientStateFixture keep;
        // Failures are gathered and reported together at the end, so one run shows all the rows
        // that are wrong.
        QStringList failures;
        for (const Case &c : cases()) {
            // Set before both runs, since the timer reads it while the trigger is still inside the
            // menu's loop.
            menuPick = c.pick ? QString::fromUtf8(c.pick) : QString();
            rights(c.module, c.item, false);
            missingControls().clear();
            const Effects denied = run([&] { c.trigger(*this); });
            if (!missingControls().isEmpty()) {
                failures << QStringLiteral("%1: no control %2").arg(QString::fromUtf8(c.name), missingControls().join(' '));
                // Without the control the denied run says nothing about its guard, and the allowed
                // run would add a second, misleading line.
                continue;
            }
            // Three conditions at once: exactly one message with the expected text, no window,
            // page or menu, and no commit. Showing the message and then opening the window anyway
            // fails as well.
            if (denied.messages != QStringList{kDenied} || !denied.opened.isEmpty() || denied.wrote)
                failures << QStringLiteral("%1 denied: messages [%2] opened [%3]%4")
                                .arg(QString::fromUtf8(c.name), denied.messages.join(';'), denied.opened.join(';'),
                                     denied.wrote ? QStringLiteral(" wrote") : QString());
            rights(c.module, c.item, true);
            const Effects allowed = run([&] { c.trigger(*this); });
            const QString opens = QString::fromUtf8(c.opens);
            // The special words are tested before the plain names. "menu:" ends in a colon and so
            // accepts any popup menu, while "menu:PopupMenu1" does not and needs that very menu.
            const bool went = opens == QLatin1String("any")    ? !allowed.opened.isEmpty() || !allowed.messages.isEmpty() || allowed.wrote
                              : opens == QLatin1String("ask")  ? !allowed.messages.isEmpty()
                              : opens == QLatin1String("write") ? allowed.wrote
                              : opens.endsWith(QLatin1Char(':'))
                                  ? std::any_of(allowed.opened.begin(), allowed.opened.end(),
                                                [&](const QString &o) { return o.startsWith(opens); })
                                  : allowed.opened.contains(opens);
            // The denial text is ruled out separately because "any" and "ask" accept a message as
            // success; without this, a control that still refuses would pass there.
            if (!went || allowed.messages.contains(kDenied))
                failures << QStringLiteral("%1 allowed: messages [%2] opened [%3]%4")
                                .arg(QString::fromUtf8(c.name), allowed.messages.join(';'), allowed.opened.join(';'),
                                     allowed.wrote ? QStringLiteral(" wrote") : QString());
        }
        // With no choice left set, menus that pop up in later tests are simply noted and closed.
        menuPick.clear();
        QVERIFY2(failures.isEmpty(), qPrintable(QLatin1Char('\n') + failures.join(QLatin1Char('\n'))));
    }

    // A guarded field is read-only (or its choice disabled) when its item is
    // "0", without a message, and editable when it is "1".
    void guardedFields()
    {
        ClientStateFixture keep;
        DataSet row;
        QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh='D1'"), row));
        const auto fieldOf = [](QWidget *w, const char *name) { return w->findChild<QWidget *>(QString::fromLatin1(name)); };
        // Line edits are locked by being read-only, which leaves their text selectable; other
        // controls, such as the renewal's radio button, have no such state and count as locked
        // when disabled.
        const auto readOnly = [](QWidget *field) {
            auto *edit = qobject_cast<QLineEdit *>(field);
            return edit ? edit->isReadOnly() : !field->isEnabled();
        };
        // A row here has no trigger and no window to expect; it reports the state of its fields,
        // which the loop below compares with the right just set.
        struct Field {
            const char *name;
            int module, item;
            // Opens the screen and answers whether each guarded field is locked.
            std::function<QList<bool>()> locked;
        };
        // These closures capture local variables by reference, which is sound because they run
        // before the method returns. A screen is built anew on each call, after the rights are
        // set, so that it picks up the current value.
        const QVector<Field> fields = {
            {"member dialog 实收金额", qx::Hygl, qx::item::Hygl_Xgss,
             [&] {
                 // Shown without running its own loop, so the state can be read while the dialog
                 // is visible and the method carries on.
                 TF_Hygl_HyxxAdd dlg;
                 dlg.show();
                 const QList<bool> out{readOnly(fieldOf(&dlg, "AdvEdit_Ssje"))};
                 dlg.hide();
                 return out;
             }},
            {"member dialog 有效天数、次数", qx::Hygl, qx::item::Hygl_Xgts,
             [&] {
                 // One item guards two fields, so both are returned and both have to agree with
                 // the right.
                 TF_Hygl_HyxxAdd dlg;
                 dlg.show();
                 const QList<bool> out{readOnly(fieldOf(&dlg, "AdvEdit_Cs")), readOnly(fieldOf(&dlg, "AdvEdit_Ts"))};
                 dlg.hide();
                 return out;
             }},
            {"renewal 自定义续费", qx::Hygl, qx::item::Hygl_Zdyxf,
             [&] {
                 TF_Hygl_Hjxf dlg(renewal::renewalMember(row, 100));
                 dlg.show();
                 const QList<bool> out{readOnly(fieldOf(&dlg, "RadioButton2"))};
                 dlg.hide();
                 return out;
             }},
            {"sale 总金额", qx::Hyxf, qx::item::Hyxf_Xgzje,
             [&] {
                 TF_Hyxf_Add::Input in;
                 in.card = QStringLiteral("D1");
                 TF_Hyxf_Add dlg(in);
                 return QList<bool>{readOnly(fieldOf(&dlg, "AdvEdit_Hjje"))};
             }},
            {"sale line 单价", qx::Hyxf, qx::item::Hyxf_Xgdj,
             [&] {
                 // The price is edited in a second dialog reached from the sale. The cart is
                 // preloaded with one line, price 10 and quantity 1, so that the edit button has
                 // something to open.
                 TF_Hyxf_Add::Input in;
                 in.card = QStringLiteral("D1");
                 sale::CartLine line;
                 line.spid = QStringLiteral("S1");
                 line.spmc = QStringLiteral("毛巾");
                 line.dj = 10;
                 line.sl = 1;
                 line.dzl = 1;
                 in.preload << line;
                 TF_Hyxf_Add dlg(in);
                 QList<bool> out;
                 // A temporary runner reads the price field while the line dialog exists, then
                 // cancels it. If the click opens no such dialog, the list stays empty and the
                 // loop below counts that as a failure.
                 lists::setDialogRunner([&](QDialog *d) {
                     if (QWidget *price = fieldOf(d, "AdvEdit_dj"))
                         out << readOnly(price);
                     return int(QDialog::Rejected);
                 });
                 press(buttonNamed(&dlg, "Button_Edit"), "Button_Edit");
                 // The temporary runner refers to a local list, so the usual one has to be back
                 // before this closure returns.
                 installRunner();
                 return out;
             }},
        };
        QStringList failures;
        for (const Field &f : fields)
            for (const bool allowed : {false, true}) {
                rights(f.module, f.item, allowed);
                sink.clear();
                const QList<bool> locked = f.locked();
                // Locked must be the opposite of allowed for all fields of the row. With the right
                // denied, a result of yes and no contains false, which equals allowed, and fails;
                // with the right given, one yes is enough to fail. A message is wrong in both
                // cases, since fields are locked silently.
                if (locked.isEmpty() || locked.contains(allowed) || sink.count() != 0)
                    failures << QStringLiteral("%1 %2: locked [%3] messages [%4]")
                                    .arg(QString::fromUtf8(f.name), allowed ? QStringLiteral("allowed") : QStringLiteral("denied"),
                                         [&] {
                                             QStringList t;
                                             for (bool b : locked)
                                                 t << (b ? QStringLiteral("yes") : QStringLiteral("no"));
                                             return t.join(',');
                                         }(),
                                         sink.texts().join(';'));
            }
        QVERIFY2(failures.isEmpty(), qPrintable(QLatin1Char('\n') + failures.join(QLatin1Char('\n'))));
    }

    // Every tab screen names the items that open it, so that a shift change
    // can tell whether the new operator may keep it.
    void everyScreenNamesItsRight()
    {
        // Walks the registry itself, so a newly registered screen is covered without being added
        // to this test.
        QStringList without;
        for (const QString &name : shell::screenNames())
            if (shell::screenRights(name).isEmpty())
                without << name;
        QVERIFY2(without.isEmpty(), qPrintable(without.join(' ')));
    }

    // The right a page is registered with is the item its control checks
    // (the table above proves the check): a shift change then closes a page
    // exactly when the new operator could not have opened it there.
    void everyPageRightIsItsControlsItem()
    {
        QStringList wrong;
        for (const Case &c : cases()) {
            const QString page = QString::fromUtf8(c.opens);
            // Rows whose target has no screen factory, such as dialogs, menus and the special
            // words, are passed over: they are not registered pages that a shift change would
            // close.
            if (!shell::screenFactory(page))
                continue;
            const QVector<shell::ScreenRight> rights = shell::screenRights(page);
            // Looks for the row's item among the registered ones instead of demanding equality,
            // because a page can have several ways in: F_Xtsc_Personnel opens through the
            // attendance item Ygsz and through the settings item Rysz.
            if (!rights.contains(shell::ScreenRight{c.module, c.item})) {
                QStringList have;
                for (const shell::ScreenRight &r : rights)
                    have << QStringLiteral("%1/%2").arg(r.module).arg(r.item);
                wrong << QStringLiteral("%1: %2 checks %3/%4, registered [%5]")
                             .arg(QString::fromUtf8(c.name), page)
                             .arg(c.module)
                             .arg(c.item)
                             .arg(have.join(' '));
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QLatin1Char('\n') + wrong.join(QLatin1Char('\n'))));
    }

    // Admin hands over to the clerk, whose group denies goods, reports and
    // "删除会员": the purchase and report pages close, the member list stays
    // and refuses the delete; a cancelled change keeps everything.
    void shiftChangeTakesTheRightsWithIt()
    {
        ClientStateFixture keep;
        // Starts from the admin and from empty tabs, whoever an earlier test left signed in.
        state.signInAdmin();
        closePages();
        // Opens two pages the clerk may not have and one the clerk may keep. The order counts,
        // because the check below compares the tab names in the order they were opened.
        w->menuAction(QStringLiteral("商品管理"), QStringLiteral("商品进货"))->trigger();
        press(buttonNamed(w.get(), "AdvShapeButton4"), "AdvShapeButton4");
        w->menuAction(QStringLiteral("会员管理"), QStringLiteral("会员信息"))->trigger();
        QCOMPARE(pageNames(), (QStringList{"F_Spgl_Spjh", "F_Tjbb_Yybb", "F_Hygl_Hyxx"}));

        const auto handOver = [this](const QString &name, bool cancel) {
            // The answer to the login dialog is arranged before the menu entry is triggered, since
            // the trigger does not return while the dialog is open. The name is captured by value,
            // because the answer runs later.
            onModal<TF_Login>([name, cancel](TF_Login *d) {
                if (cancel) {
                    control<QAbstractButton>(d, "AdvShapeButton2")->click();
                    return;
                }
                control<QComboBox>(d, "AdvComboBox1")->setCurrentText(name);
                control<QLineEdit>(d, "AdvEdit1")->setText(QString());
                d->Button1Click();
            });
            w->menuAction(QStringLiteral("PopupMenu1"), QStringLiteral("开始交班"))->trigger();
            QCoreApplication::processEvents();
        };
        // The cancelled change comes first, so that the same three pages are still there for the
        // real one.
        handOver(QStringLiteral("clerk"), true);
        QCOMPARE(U_Name, QStringLiteral("admin"));
        QCOMPARE(pageNames().size(), 3);

        sink.clear();
        handOver(QStringLiteral("clerk"), false);
        QCOMPARE(U_Name, QStringLiteral("clerk"));
        // The pages that are lost close quietly: the hand-over itself shows no message.
        QCOMPARE(sink.count(), 0);
        // Waited for instead of compared at once, since the pages may still be closing when the
        // hand-over returns.
        QTRY_COMPARE(pageNames(), QStringList{QStringLiteral("F_Hygl_Hyxx")});
        // Checks that the form itself can no longer be found, not just that its tab has gone.
        QTRY_VERIFY(!FindForm(QStringLiteral("F_Spgl_Spjh")));
        // The page that stays checks the clerk's rights.
        tabs()->setCurrentIndex(1);
        // The remaining page was opened under the admin. Its delete button has to refuse by the
        // rights in force now, not by those it was opened with.
        QWidget *list = tabs()->currentWidget();
        sink.clear();
        opened.clear();
        press(buttonNamed(list, "ToolButton_Delete"), "ToolButton_Delete");
        QCOMPARE(sink.texts(), QStringList{kDenied});
        // Nor can the clerk open the purchases again.
        sink.clear();
        // Uses the goods frame's button, a different way in than the menu entry that opened the
        // page at the start. The page list afterwards has to be unchanged.
        press(buttonNamed(w->frame(FrameSlot::Spgl), "AdvShapeButton3"), "AdvShapeButton3");
        QCOMPARE(sink.texts(), QStringList{kDenied});
        QCOMPARE(pageNames(), QStringList{QStringLiteral("F_Hygl_Hyxx")});
        closePages();
    }

    // The shift statistics' own "开始交班": the page hands over and, the
    // cashier holding no shift management, goes with the change.
    void handOverFromTheShiftPage()
    {
        ClientStateFixture keep;
        state.signInAdmin();
        closePages();
        // The statistics page is opened by the admin, who holds the shift right, so that the page
        // is there to start the change itself.
        w->menuAction(QStringLiteral("PopupMenu1"), QStringLiteral("交班统计"))->trigger();
        QCOMPARE(pageNames(), QStringList{QStringLiteral("F_Jbtj")});
        onModal<TF_Login>([](TF_Login *d) {
            control<QComboBox>(d, "AdvComboBox1")->setCurrentText(QStringLiteral("cashier"));
            control<QLineEdit>(d, "AdvEdit1")->setText(QString());
            d->Button1Click();
        });
        // The button belongs to the page that the change will close. The new operator is in force
        // when the click returns; the page's disappearance is waited for in the lines that follow.
        press(buttonNamed(tabs()->currentWidget(), "BitBtn3"), "BitBtn3");
        QCOMPARE(U_Name, QStringLiteral("cashier"));
        QTRY_VERIFY(pageNames().isEmpty());
        QTRY_VERIFY(!FindForm(QStringLiteral("F_Jbtj")));
        sink.clear();
        // The toolbar's shift button asks for an item of the settings module, and the cashier's
        // string for that module is all zeros, so the refusal confirms that the new rights were
        // loaded.
        press(buttonNamed(w.get(), "AdvShapeButton7"), "AdvShapeButton7");
        QCOMPARE(sink.texts(), QStringList{kDenied});
    }
};

// Creates the QApplication the widgets need and runs the private slots in the order they are
// declared. The .moc include below is required because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TstRights)
#include "tst_rights.moc"
