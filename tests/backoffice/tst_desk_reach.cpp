// Nothing the desk program registers is out of an operator's reach, and
// no control it shows is dead. Every name the screen libraries register
// (the front desk's button actions and the steps of its action table, the
// tab screens, the named dialogs, the frame buttons of the main menu) is
// swapped for a recorder; then the test works the main window as a person
// does: every visible button of the toolbar, the frames and the front
// desk's pages, every item of the main menu, the shift menu and the desk's
// grid menus, a double click on every desk grid, a click on the panel's
// clickable values, a finger on the reader. Each name must be heard from
// some control; each control the screens are built with must be
// there with its caption and run what it stands for; a clicked control
// that ran nothing fails unless it does its own work (search, clear,
// check-in, the navigation).

#include "backoffice/backoffice.h"
#include "core/deskshell/FrameKit.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/deskshell/MainWindow.h"
#include "core/shell/ShellRegistry.h"
#include "members/frontdesk/DeskActions.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/members.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// A member with a coach, an expiry and a bill on account at the operator's
// branch (so that "取单结账" is offered).
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jsjl, Chain_ID) values "
    "('M01', '学员', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 50, '王教练', '01');"
    "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('王教练', '教练', 0, '总店');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values ('G1', '毛巾', '条', 0, 10, 1);"
    "insert into Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, Consumption_sl, "
    "Consumption_dzl) values ('B1', 'M01', 'G1', 10, 1, 1);"
    "insert into Hyjfjl (Hyjfjl_M_Hykh, Hyjfjl_Rq, Hyjfjl_zt, Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_Fkfs, Hyjfjl_djid, "
    "Hyjfjl_bcjf, U_Name, Chain_ID) values ('M01', '2026-12-01 10:00:00', 9, 0, 0, '挂账', 'B1', 0, 'admin', '01')";

// What a listed control must run: the recorder's word.
struct Expect {
    const char *where;   // the frame's object name, "menu", "toolbar"
    const char *caption; // the control's caption (a menu item's text)
    const char *hit;     // "desk:Button9", "screen:F_Hygl_Hyxx", "dialog:TF_SMS"
};

const Expect kExpected[] = {
    // The front desk's buttons.
    {"F_Hyxf1", "添加会员", "desk:Button1"}, {"F_Hyxf1", "修改会员", "desk:Button2"},
    {"F_Hyxf1", "照片操作", "desk:Button3"}, {"F_Hyxf1", "会籍续费", "desk:Button12"},
    {"F_Hyxf1", "添加消费", "desk:Button9"}, {"F_Hyxf1", "会员退货", "desk:Button10"},
    {"F_Hyxf1", "取单结账", "desk:Button11"}, {"F_Hyxf1", "会籍退费", "desk:Button13"},
    {"F_Hyxf1", "储值交费", "desk:Button14"}, {"F_Hyxf1", "储值退费", "desk:Button15"},
    {"F_Hyxf1", "打印", "desk:Button16"},     {"F_Hyxf1", "购买私教", "desk:Button17"},
    {"F_Hyxf1", "私教消费", "desk:Button18"}, {"F_Hyxf1", "添加提醒", "desk:Button19"},
    {"F_Hyxf1", "修改提醒", "desk:Button20"}, {"F_Hyxf1", "删除提醒", "desk:Button21"},
    {"F_Hyxf1", "添加商品", "desk:Button22"}, {"F_Hyxf1", "删除商品", "desk:Button24"},
    {"F_Hyxf1", "添加请假", "desk:Button23"}, {"F_Hyxf1", "会员销假", "desk:Button25"},
    {"F_Hyxf1", "删除请假", "desk:Button26"}, {"F_Hyxf1", "SpeedButton3", "desk:SpeedButton3"},
    // Their grid menus.
    {"DBGridEh2", "添加消费", "desk:Button9"},   {"DBGridEh2", "会员退货", "desk:Button10"},
    {"DBGridEh2", "取单结账", "desk:Button11"},  {"DBGridEh2", "补打小票", "desk:N37"},
    {"DBGridEh5", "会籍续费", "desk:Button12"},  {"DBGridEh5", "会籍退费", "desk:Button13"},
    {"DBGridEh5", "储值交费", "desk:Button14"},  {"DBGridEh5", "储值退费", "desk:Button15"},
    {"DBGridEh5", "打印", "desk:Button16"},      {"DBGridEh4", "私教消费", "desk:Button18"},
    {"DBGridEh4", "补打小票", "desk:N39"},       {"DBGridEh6", "添加提醒", "desk:Button19"},
    {"DBGridEh6", "修改提醒", "desk:Button20"},  {"DBGridEh6", "删除提醒", "desk:Button21"},
    {"DBGridEh7", "添加商品", "desk:Button22"},  {"DBGridEh7", "删除商品", "desk:Button24"},
    {"DBGridEh8", "添加请假", "desk:Button23"},  {"DBGridEh8", "会员销假", "desk:Button25"},
    {"DBGridEh8", "删除请假", "desk:Button26"},
    // Double clicks, and clicks on the panel's values.
    {"dblclick", "DBGridEh2", "desk:Button9"},   {"dblclick", "DBGridEh7", "desk:Button9"},
    {"dblclick", "DBGridEh3", "desk:Button17"},  {"dblclick", "DBGridEh6", "desk:Button20"},
    {"value", "Label_Money", "desk:Label_Money"}, {"value", "Label_Ygdq", "desk:Label_Ygdq"},
    {"value", "Label_Dqrq", "desk:Button12"},
    // The toolbar.
    {"toolbar", "意向会员", "screen:F_Hygl_Yxhy"}, {"toolbar", "每日提醒", "dialog:TF_Mrtx"},
    {"toolbar", "营业报表", "screen:F_Tjbb_Yybb"}, {"toolbar", "短信群发", "dialog:TF_SMS"},
    {"PopupMenu1", "交班统计", "screen:F_Jbtj"},
    // The frames' buttons.
    {"F_Hygl1", "会员信息", "screen:F_Hygl_Hyxx"}, {"F_Hygl1", "会员交费", "screen:F_Hygl_Hyjf"},
    {"F_Hygl1", "会员请假", "screen:F_Hygl_Hyqj"}, {"F_Hygl1", "事件提醒", "screen:F_Hygl_Sjtx"},
    {"F_Hygl1", "私教管理", "screen:F_Hygl_Sjgl"}, {"F_Hygl1", "衣柜管理", "screen:F_Hygl_Yggl"},
    {"F_Ygkq1", "员工考勤", "screen:F_Ygkq_Ygkq"}, {"F_Ygkq1", "员工请假", "screen:F_Ygqk_Ygqj"},
    {"F_Ygkq1", "考勤规则", "dialog:TF_Ygkq_Setup"}, {"F_Ygkq1", "上班时间设置", "screen:F_Ygkq_Sbsj"},
    {"F_Ygkq1", "考勤记录查询", "screen:F_Ygkq_Kqjl"}, {"F_Ygkq1", "考勤汇总", "screen:F_Ygkq_Kqhz"},
    {"F_Spgl1", "商品信息", "screen:F_Spgl_Spxx"}, {"F_Spgl1", "库存查询", "screen:F_Spgl_Stock"},
    {"F_Spgl1", "商品进货", "screen:F_Spgl_Spjh"}, {"F_Spgl1", "商品退货", "screen:F_Spgl_Spth"},
    {"F_Spgl1", "商品采购查询", "screen:F_Spgl_Jhcx"}, {"F_Spgl1", "商品销售查询", "screen:F_Spgl_Xfcx"},
    {"F_Tjbb1", "会员消费统计", "screen:F_Tjbb_Hyxftj"}, {"F_Tjbb1", "兑换商品统计", "screen:F_Tjbb_Dhsptj"},
    {"F_Tjbb1", "会员交费统计", "screen:F_Tjbb_Hyjftj"}, {"F_Tjbb1", "私教消费统计", "screen:F_Tjbb_Sjtj"},
    {"F_Tjbb1", "员工业绩统计", "screen:F_Tjbb_Ygyj"}, {"F_Tjbb1", "会员来访统计", "screen:F_Tjbb_Hylftj"},
    {"F_Xtsc1", "会员类型", "screen:F_Xtsz_Hyklx"}, {"F_Xtsc1", "衣柜设置", "screen:F_Xtsz_Ygsz"},
    {"F_Xtsc1", "员工设置", "screen:F_Xtsc_Personnel"}, {"F_Xtsc1", "操作员设置", "dialog:TF_Xtcs_Czy"},
    {"F_Xtsc1", "打印设置", "dialog:TF_Xtsz_Print"}, {"F_Xtsc1", "操作日志", "dialog:TF_Log"},
    {"F_Xtsc1", "分店设置", "dialog:TF_Chain"},   {"F_Xtsc1", "其它设置", "dialog:TF_Xtsz_Qtsz"},
    // Settings items of the main menu beyond the frame's buttons.
    {"系统设置", "权限组设置", "screen:F_Xtsc_Qx"}, {"系统设置", "系统初始化", "dialog:TF_Xtcsh"},
};

// Controls that do their own work rather than run a registered name.
const QStringList kOwnWork = {
    // the desk's search, clear and check-in, and the coach menu's button (below)
    "F_Hyxf1/查找", "F_Hyxf1/清除会员", "F_Hyxf1/健身登记",
    // the navigation, the shift menu, the web page, the exit
    "toolbar/会员消费", "toolbar/会员管理", "toolbar/员工考勤", "toolbar/商品管理", "toolbar/统计报表",
    "toolbar/系统设置", "toolbar/交班管理", "toolbar/官方网站",
    "PopupMenu1/开始交班", "系统设置/修改密码", "系统设置/付款方式设置",
};

// A button by its caption; one that shows only "…" by its name.
QString captionOf(QAbstractButton *b)
{
    const QString text = b->text().trimmed();
    return text.isEmpty() || text == QStringLiteral("…") ? b->objectName() : text;
}

// One row in an empty list, so that its grid can be double-clicked.
void fillIfEmpty(DataGrid *g)
{
    DataSet *ds = g->dataSet();
    if (!ds || (ds->active() && !ds->isEmpty()))
        return;
    QVector<FieldDef> fields;
    for (int c = 0; c < g->columnCount(); ++c)
        fields << FieldDef{g->column(c).fieldName, FieldType::String, 50};
    ds->createDataSet(fields);
    ds->append();
    ds->setValue(fields.first().name, QStringLiteral("x"));
    ds->post();
}

} // namespace

class TstDeskReach : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;
    std::unique_ptr<TForm1> w;
    TF_Hyxf *desk = nullptr;

    QStringList registered; // every name, as the recorders say it
    QStringList heard;      // what the recorders heard since the last control
    QMap<QString, QStringList> reached; // "where/caption" -> what it ran
    QStringList dialogs;    // class names of the dialogs shown through the list kit
    shell::ScreenFactory staffScreen;

    // Runs one control and keeps what it ran (nothing: "").
    void work(const QString &where, const QString &caption, const std::function<void()> &act)
    {
        heard.clear();
        act();
        QCoreApplication::processEvents();
        reached[where + QLatin1Char('/') + caption] += heard;
    }
    // The coach button pops up its own menu (checked below); the door's
    // program and the exit are not started here.
    void clickButtonsOf(QWidget *area, const QString &where, QWidget *under, QWidget *besides = nullptr)
    {
        static const QStringList notHere = {QStringLiteral("SpeedButton2"), QStringLiteral("Advpos"),
                                            QStringLiteral("AdvShapeButton16")};
        // The buttons shown before any is clicked ("清除会员" hides some).
        QList<QAbstractButton *> shown;
        for (QAbstractButton *b : area->findChildren<QAbstractButton *>())
            if (!b->objectName().isEmpty() && b->isVisibleTo(under) && !notHere.contains(b->objectName())
                && !(besides && besides->isAncestorOf(b)))
                shown << b;
        for (QAbstractButton *b : shown) {
            if (!b->isEnabled()) {
                reached[where + QLatin1Char('/') + captionOf(b)]; // disabled: runs nothing
                continue;
            }
            work(where, captionOf(b), [b] { b->click(); });
        }
    }
    void triggerItemsOf(QMenu *menu, const QString &where)
    {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible() || a->text() == QStringLiteral("设置显示列"))
                continue;
            if (!a->isEnabled()) {
                reached[where + QLatin1Char('/') + a->text()];
                continue;
            }
            work(where, a->text(), [a] { a->trigger(); });
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin().useDataModule(&cm).buildMemberSql();
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
        registerMemberScreens();
        registerBackofficeScreens();

        // A step registered for a control the action table lacks would plug
        // into nothing.
        for (const QString &step : deskactions::registeredSteps())
            QVERIFY2(deskactions::find(step), qPrintable(step));
        // Every name becomes a recorder. The coach button keeps its own
        // menu (its two items are checked through it below); the staff
        // screen is kept for its own menu item.
        for (const QString &name : frontdesk::registeredButtonActions()) {
            const QString said = QStringLiteral("desk:") + name;
            registered << said;
            if (name != QLatin1String("SpeedButton2"))
                frontdesk::registerButtonAction(name, [this, said](TF_Hyxf &) { heard << said; });
        }
        staffScreen = shell::screenFactory(QStringLiteral("F_Xtsc_Personnel"));
        for (const QString &name : shell::registeredScreens()) {
            const QString said = QStringLiteral("screen:") + name;
            registered << said;
            shell::registerScreen(name, [this, said]() -> QWidget * {
                heard << said;
                return nullptr;
            });
        }
        for (const QString &name : shell::registeredDialogs()) {
            const QString said = QStringLiteral("dialog:") + name;
            registered << said;
            shell::registerDialog(name, [this, said] { heard << said; });
        }
        lists::setDialogRunner([this](QDialog *d) {
            dialogs << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
        w = std::make_unique<TForm1>(std::make_unique<SimulatedFingerprintEngine>());
        w->resize(1280, 860);
        w->show();
        // The window's first show (the desk cleared, the reminders' timer)
        // is over before the test works it; the reminders open by hand only.
        QTest::qWait(10);
        w->Timer_Mrtx->stop();
        desk = w->findChild<TF_Hyxf *>();
        QVERIFY(desk);
    }
    void cleanupTestCase()
    {
        lists::setDialogRunner({});
        sink.pushAnswer(MsgYes);
        w.reset();
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    void everyNameHasAControlAndEveryControlAnAction()
    {
        // Dialogs that run their own exec() are closed as soon as they are up.
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, this, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
        });
        watchdog.start(20);

        // The front desk with a member shown: its bar, panel and pages.
        w->AdvShapeButton10->click();
        desk->SelectHyxx(QStringLiteral("M01"), true);
        QCOMPARE(desk->shownCard(), QStringLiteral("M01"));
        auto *pages = desk->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int p = 0; p < pages->count(); ++p) {
            pages->setCurrentIndex(p);
            QCoreApplication::processEvents();
            for (DataGrid *g : pages->widget(p)->findChildren<DataGrid *>()) {
                fillIfEmpty(g);
                QTableView *view = g->view();
                work(QStringLiteral("dblclick"), g->objectName(), [view] { doubleClickCell(view, 0, 0); });
                if (auto *menu = g->findChild<QMenu *>(QStringLiteral("PopupMenu_") + g->objectName()))
                    triggerItemsOf(menu, g->objectName());
            }
        }
        pages->setCurrentIndex(0);
        for (int p = 0; p < pages->count(); ++p) {
            pages->setCurrentIndex(p);
            clickButtonsOf(pages->widget(p), QStringLiteral("F_Hyxf1"), desk);
        }
        pages->setCurrentIndex(0);
        desk->SelectHyxx(QStringLiteral("M01"), true);
        // The search bar and the panel (the pages are done).
        clickButtonsOf(desk, QStringLiteral("F_Hyxf1"), desk, pages);
        for (const char *value : {"Label_Money", "Label_Ygdq", "Label_Dqrq"}) {
            desk->SelectHyxx(QStringLiteral("M01"), true);
            auto *label = control<QLabel>(desk, value);
            work(QStringLiteral("value"), QLatin1String(value), [label] { QTest::mouseClick(label, Qt::LeftButton); });
        }

        // A finger no local template knows: the download is offered.
        desk->SelectHyxx(QStringLiteral("M01"), true);
        auto *engine = static_cast<SimulatedFingerprintEngine *>(w->ZKFPEngX1());
        engine->InitEngine();
        sink.pushAnswer(MsgYes);
        work(QStringLiteral("finger"), QStringLiteral("unknown"), [engine] { engine->placeFinger(QStringLiteral("nobody")); });

        // The toolbar and the frames.
        clickButtonsOf(w->AdvPanel1, QStringLiteral("toolbar"), w.get());
        w->PopupMenu1->hide();
        for (QToolButton *nav : w->Panel1->findChildren<QToolButton *>()) {
            work(QStringLiteral("toolbar"), nav->text(), [nav] { nav->click(); });
            QWidget *frame = w->frameStack->currentWidget();
            if (frame != desk)
                clickButtonsOf(frame, frame->objectName(), frame);
        }
        w->AdvShapeButton10->click();

        // The main menu and the shift menu.
        for (QAction *top : w->menuBar()->actions())
            triggerItemsOf(top->menu(), top->text());
        triggerItemsOf(w->PopupMenu1, QStringLiteral("PopupMenu1"));

        // Inside a screen: the staff list's "下载指纹或照片".
        {
            std::unique_ptr<QWidget> staff(staffScreen());
            QAction *download = nullptr;
            for (QMenu *m : staff->findChildren<QMenu *>())
                for (QAction *a : m->actions())
                    if (a->text() == QStringLiteral("下载指纹或照片"))
                        download = a;
            QVERIFY(download);
            work(QStringLiteral("F_Xtsc_Personnel"), download->text(), [download] { download->trigger(); });
        }

        // Each listed control is there and runs what it stands for.
        QStringList wrong;
        for (const Expect &e : kExpected) {
            const QString key = QString::fromUtf8(e.where) + QLatin1Char('/') + QString::fromUtf8(e.caption);
            if (!reached.contains(key))
                wrong << key + QStringLiteral(": missing");
            else if (!reached.value(key).contains(QString::fromUtf8(e.hit)))
                wrong << key + QStringLiteral(": runs [") + reached.value(key).join(QLatin1Char(',')) + QLatin1Char(']');
        }
        // A control that runs nothing is dead, unless it does its own work
        // (a double click is optional: most lists have none).
        for (auto it = reached.cbegin(); it != reached.cend(); ++it)
            if (it.value().isEmpty() && !kOwnWork.contains(it.key()) && !it.key().startsWith(QLatin1String("dblclick/")))
                wrong << it.key() + QStringLiteral(": runs nothing");
        // Every name is heard from some control. The frame buttons of the
        // main menu are the frames' own: their menu items must run.
        QStringList heardSomewhere;
        for (const QStringList &h : reached)
            heardSomewhere += h;
        for (const QString &name : registered)
            if (!heardSomewhere.contains(name) && name != QLatin1String("desk:SpeedButton2")
                && name != QLatin1String("desk:N_Xzjl") && name != QLatin1String("desk:N_Qcjl"))
                wrong << name + QStringLiteral(": no control");
        const QStringList menus = {QString(), QStringLiteral("会员管理"), QStringLiteral("员工考勤"), QStringLiteral("商品管理"),
                                   QStringLiteral("统计报表"), QStringLiteral("系统设置")};
        for (const QString &opens : shell::registeredFrameButtons()) {
            // The row of the frame tables that opens it.
            QString title, caption;
            for (const shell::FrameSlot slot : shell::tableSlots())
                for (const shell::FrameButton &b : shell::frameTable(slot)->buttons)
                    if (b.opens() == opens) {
                        title = menus.value(int(slot));
                        caption = b.menuCaption();
                    }
            if (caption.isEmpty() || reached.value(title + QLatin1Char('/') + caption).isEmpty())
                wrong << QStringLiteral("frame button %1: no menu item that runs").arg(opens);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // The coach button's menu runs its two items: the coach picker, and
    // clearing the member's coach.
    void coachMenuItems()
    {
        w->AdvShapeButton10->click();
        desk->SelectHyxx(QStringLiteral("M01"), true);
        QCOMPARE(control<QLabel>(desk, "Label_Jsjl")->text(), QStringLiteral("王教练"));
        auto *button = control<QToolButton>(desk, "SpeedButton2");
        QVERIFY(button->isVisible());
        // The item `downs` steps down the menu, taken with Enter.
        const auto choose = [](int downs) {
            onPopup<QMenu>([downs](QMenu *menu) {
                for (int i = 0; i < downs; ++i)
                    QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            });
        };
        dialogs.clear();
        choose(1);
        button->click();
        QCOMPARE(dialogs, QStringList{QStringLiteral("TF_SelectJsjl")});
        choose(2);
        button->click();
        QCOMPARE(control<QLabel>(desk, "Label_Jsjl")->text(), QString());
        QCOMPARE(queryValue(QStringLiteral("select M_Jsjl from Member where M_Hykh='M01'")).toString(), QString());
    }
};

QTEST_MAIN(TstDeskReach)
#include "tst_desk_reach.moc"
