/*
 * Runs the desk's main window: a toolbar, menus, a status bar and a tab control whose page 0
 * carries the navigation frames and whose later pages each carry one docked screen. Screens and
 * registered dialogs are found by name in the shell registry; Load_TabSheet docks a screen in a
 * new page or returns to the open one, and CloseDockForm undoes that. Fingerprint signals go to an
 * open enrolment dialog first, otherwise to the front desk or the attendance page. The constructor
 * builds the widgets, FormCreate handles connection and log-in, and FormShow starts the reader
 * after the first show.
 */
#include "core/deskshell/MainWindow.h"
#include "core/net/BusyCursor.h"

#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/GoodsClassTree.h"
#include "core/deskshell/FrameKit.h"
#include "core/shell/Login.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/public/ShellHooks.h"
#include "core/shell/Splash.h"
#include "core/deskshell/p_Ys_Set.h"
#include "core/state/AppState.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/devices/fingerprint/FingerprintImage.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

// Set by the constructor and cleared by the same window's destructor. The free routines below,
// such as Load_TabSheet and EnableBirthdayTimer, test it and open or start nothing while no window
// exists.
TForm1 *Form1 = nullptr;

using shell::EnrolKind;
using shell::FrameSlot;

namespace {

// Both properties hold a QObject pointer in a QVariant. CloseDockForm empties this one, so a
// screen whose pageOf is nullptr has left its page; TabClose, eventFilter and closePagesNotAllowed
// test that before they undock, so that no screen is undocked twice.
const char *const kPageProperty = "prana_page";     // screen -> its page
const char *const kScreenProperty = "prana_screen"; // page -> its screen

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint = QString())
{
    QToolButton *b = ui::toolButton(parent, name, text);
    b->setToolTip(hint);
    b->setMinimumSize(84, 64);
    b->setAutoRaise(true);
    return b;
}

// A cross-cast: QWidget and ShellFrame are unrelated bases of a frame class, which static_cast
// cannot bridge. A null pointer or a plain placeholder widget gives nullptr, and callers take that
// as "no frame here".
shell::ShellFrame *shellFrame(QWidget *w)
{
    return dynamic_cast<shell::ShellFrame *>(w);
}

// The enrolment dialogs in the order the routing asks them.
shell::FingerEnrolDialog *firstOpen(std::initializer_list<EnrolKind> order, EnrolKind *kind = nullptr)
{
    // kind is written only when an open dialog is found; after a nullptr result it must not be
    // read.
    for (EnrolKind k : order)
        if (auto *d = shell::enrolDialog(k)) {
            if (kind)
                *kind = k;
            return d;
        }
    return nullptr;
}

bool anyEnrolOpen()
{
    return firstOpen({EnrolKind::Member, EnrolKind::Fingerprint, EnrolKind::Staff}) != nullptr;
}

} // namespace

// The engine has to exist before connectEngine, and the frame factories have to be registered
// before this constructor runs, because buildWorkspace asks for them once and puts a placeholder
// where there is none.
TForm1::TForm1(std::unique_ptr<FingerprintEngine> engine, QWidget *parent) : QMainWindow(parent), m_engine(std::move(engine))
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    // An engine handed in by the caller is used as it is; otherwise the Engine entry of the ini
    // file's Fingerprint section names the kind to create.
    if (!m_engine) {
        const QString kind = IniFile(apppaths::sysSetupIni()).readString(QStringLiteral("Fingerprint"), QStringLiteral("Engine"));
        m_engine = createFingerprintEngine(kind);
    }
    m_engine->setObjectName(QStringLiteral("ZKFPEngX1"));
    // The rest of the program gets a plain pointer while m_engine keeps the ownership, so the
    // destructor has to withdraw it before the engine goes.
    appState().run().devices.fingerprint = m_engine.get();
    shell::hooks().closePagesNotAllowed = [this] { closePagesNotAllowed(); };

    auto *central = new QWidget(this);
    QVBoxLayout *v = ui::on(central, ui::column({}));
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    setCentralWidget(central);
    buildToolbar();
    v->addWidget(AdvPanel1);
    buildWorkspace();
    v->addWidget(AdvPageControl1, 1);
    buildStatusBar();
    buildMenus();
    connectEngine();

    // Neither timer starts here. FormShow starts Timer_Mrtx, which fires 4 seconds later, and
    // EnableBirthdayTimer starts Timer_Hysr, which fires after 6 seconds; both are single-shot, so
    // each start gives one run.
    Timer_Mrtx = new QTimer(this);
    Timer_Mrtx->setObjectName(QStringLiteral("Timer_Mrtx"));
    Timer_Mrtx->setInterval(4000);
    Timer_Mrtx->setSingleShot(true);
    connect(Timer_Mrtx, &QTimer::timeout, this, &TForm1::Timer_MrtxTimer);
    Timer_Hysr = new QTimer(this);
    Timer_Hysr->setObjectName(QStringLiteral("Timer_Hysr"));
    Timer_Hysr->setInterval(6000);
    Timer_Hysr->setSingleShot(true);
    connect(Timer_Hysr, &QTimer::timeout, this, &TForm1::Timer_HysrTimer);

    // The window sees F12 and Esc before its controls.
    auto *f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setContext(Qt::WindowShortcut);
    connect(f12, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_F12); });
    // Kept as a member because escapeOnPage has to switch it off for a moment.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WindowShortcut);
    connect(m_escape, &QShortcut::activated, this, [this] { FormKeyDown(Qt::Key_Escape); });

    // Pane texts may come from workers (the text-message log-in).
    setStatusPaneSink([this](int pane, const QString &text) {
        QPointer<TForm1> self(this);
        // Labels may be touched only in the window's thread: a call from a worker is queued to it,
        // one from the window's own thread runs at once.
        QMetaObject::invokeMethod(this, [self, pane, text] {
            if (!self)
                return;
            // pane counts from 0 to 3, so pane 3 is RzStatusPane4. An empty text clears panes 2
            // and 3 but is ignored for panes 0 and 1, which keep their operator and branch texts.
            QLabel *panes[4] = {self->RzStatusPane1, self->RzStatusPane2, self->RzStatusPane3, self->RzStatusPane4};
            if (!text.isEmpty() || pane >= 2)
                panes[pane]->setText(text);
        }, Qt::AutoConnection);
    });
    // Uses the engine, the button group and the stacked frames, so it can come only after all of
    // them are built.
    showFrame(FrameSlot::Hyxf);

    // The pages this window opens itself, with the items it checks first.
    shell::registerScreenRight(QStringLiteral("F_Hygl_Yxhy"), qx::Hygl, qx::item::Hygl_Yxhy);
    shell::registerScreenRight(QStringLiteral("F_Tjbb_Yybb"), qx::Tjbb, qx::item::Tjbb_Yybb);
    // The same item that AdvShapeButton7 checks before it shows PopupMenu1, so that a shift change
    // judges the page by the right that led to it.
    shell::registerScreenRight(QStringLiteral("F_Jbtj"), qx::Xtsz, qx::item::Xtsz_Jbgl);
    shell::registerScreenRight(QStringLiteral("F_Xtsc_Qx"), qx::Xtsz, qx::item::Xtsz_Qxz);
}

TForm1::~TForm1()
{
    // The docked screens go with their pages after this window's own part
    // is gone: their hand-back to the tab bar must not reach it then.
    for (int i = 0; i < AdvPageControl1->count(); ++i)
        if (QWidget *screen = screenOf(AdvPageControl1->widget(i))) {
            screen->removeEventFilter(this);
            disconnect(screen, nullptr, this, nullptr);
        }
    setStatusPaneSink({});
    // Withdrawn only if it is still this window's engine; an engine published by someone else
    // since then stays in place.
    if (appState().run().devices.fingerprint == m_engine.get())
        appState().run().devices.fingerprint = nullptr;
    // The same care for a second window: if a newer one has taken over Form1, its pointer and its
    // hook are left alone.
    if (Form1 == this) {
        Form1 = nullptr;
        shell::hooks().closePagesNotAllowed = nullptr;
    }
}

void TForm1::buildToolbar()
{
    AdvPanel1 = new QWidget(this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setFixedHeight(106);
    AdvPanel1->setProperty("Tag", 99);
    AdvPanel1->setAutoFillBackground(true);
    // White texts on the blue strip. The rules name the panel's own children
    // only (">"), so the buttons' hints keep the normal colours; a hovered or
    // pressed button gets a light veil over the blue, never a white face
    // under its white text.
    AdvPanel1->setStyleSheet(QStringLiteral("#AdvPanel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                            "stop:0 #2a6f9e, stop:1 #1d4f73); } "
                                            "#AdvPanel1 > QToolButton { color: white; font-size: 14px; "
                                            "background: transparent; border: 1px solid transparent; "
                                            "border-radius: 4px; padding: 2px; } "
                                            "#AdvPanel1 > QToolButton:hover { background: rgba(255, 255, 255, 40); "
                                            "border-color: rgba(255, 255, 255, 110); } "
                                            "#AdvPanel1 > QToolButton:pressed { background: rgba(0, 0, 0, 50); } "
                                            "#AdvPanel1 > QLabel { color: white; }"));
    QHBoxLayout *h = ui::on(AdvPanel1, ui::row({}));
    auto *title = ui::label(AdvPanel1, QStringLiteral("澜岳瑜伽会所"));
    QFont f = title->font();
    f.setPixelSize(24);
    f.setBold(true);
    title->setFont(f);
    h->addWidget(title);
    h->addSpacing(24);
    AdvShapeButton2 = toolButton(AdvPanel1, "AdvShapeButton2", QStringLiteral("意向会员"), QStringLiteral("客户管理"));
    AdvShapeButton6 = toolButton(AdvPanel1, "AdvShapeButton6", QStringLiteral("每日提醒"),
                                 QStringLiteral("查看客户还款、会员生日、其它情况的提醒。"));
    AdvShapeButton4 = toolButton(AdvPanel1, "AdvShapeButton4", QStringLiteral("营业报表"),
                                 QStringLiteral("快捷键是F4\n查看当前的日报表、月报表。"));
    AdvShapeButton7 = toolButton(AdvPanel1, "AdvShapeButton7", QStringLiteral("交班管理"), QStringLiteral("更换其它的操作员。"));
    AdvShapeButton9 = toolButton(AdvPanel1, "AdvShapeButton9", QStringLiteral("短信群发"));
    Advpos = toolButton(AdvPanel1, "Advpos", QStringLiteral("前台POS"), QStringLiteral("打开前台POS端。"));
    AdvShapeButton8 = toolButton(AdvPanel1, "AdvShapeButton8", QStringLiteral("官方网站"));
    AdvShapeButton16 = toolButton(AdvPanel1, "AdvShapeButton16", QStringLiteral("退出系统"),
                                  QStringLiteral("快捷键是Esc\n退出本系统。"));
    AdvShapeButton17 = toolButton(AdvPanel1, "AdvShapeButton17", QStringLiteral("在线帮助"));
    AdvShapeButton17->hide();
    for (QToolButton *b : {AdvShapeButton2, AdvShapeButton6, AdvShapeButton4, AdvShapeButton7, AdvShapeButton9, Advpos,
                           AdvShapeButton8, AdvShapeButton16, AdvShapeButton17})
        h->addWidget(b);
    h->addStretch();
    RzTreeView1 = new QTreeWidget(AdvPanel1);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->hide();
    goodsClassTree().fill(RzTreeView1);
    // The hidden tree is a copy of the shared goods classes, filled once above and again on each
    // change, so its readers need not ask for a reload.
    connect(&goodsClassTree(), &GoodsClassTree::changed, this, [this] { goodsClassTree().fill(RzTreeView1); });

    // Availability is asked before permission, and && stops at the first refusal: for a page that
    // is not there the user gets one message and no permission check takes place.
    connect(AdvShapeButton2, &QToolButton::clicked, this, [this] {
        if (screenBuilt(QStringLiteral("F_Hygl_Yxhy"), AdvShapeButton2->text()) && Check_Qx(qx::Hygl, qx::item::Hygl_Yxhy))
            openScreen(QStringLiteral("F_Hygl_Yxhy"));
    });
    connect(AdvShapeButton6, &QToolButton::clicked, this, [this] {
        if (dialogBuilt(QStringLiteral("TF_Mrtx"), AdvShapeButton6->text()))
            runDialog(QStringLiteral("TF_Mrtx"));
    });
    connect(AdvShapeButton4, &QToolButton::clicked, this, [this] {
        if (screenBuilt(QStringLiteral("F_Tjbb_Yybb"), AdvShapeButton4->text()) && Check_Qx(qx::Tjbb, qx::item::Tjbb_Yybb))
            openScreen(QStringLiteral("F_Tjbb_Yybb"));
    });
    // The permission is checked here for the whole popup; its two entries do not check it again.
    // The popup itself is made later, in buildMenus, which is early enough because it is read only
    // on a click.
    connect(AdvShapeButton7, &QToolButton::clicked, this, [this] {
        if (Check_Qx(qx::Xtsz, qx::item::Xtsz_Jbgl))
            PopupMenu1->popup(AdvShapeButton7->mapToGlobal(QPoint(0, AdvShapeButton7->height())));
    });
    connect(AdvShapeButton9, &QToolButton::clicked, this, [this] {
        if (dialogBuilt(QStringLiteral("TF_SMS"), AdvShapeButton9->text()) && Check_Qx(qx::Xtsz, qx::item::Xtsz_Dxqf))
            runDialog(QStringLiteral("TF_SMS"));
    });
    connect(Advpos, &QToolButton::clicked, this, &TForm1::startPos);
    auto openWeb = [] {
        const QString url = webPageUrl();
        if (!url.isEmpty())
            QDesktopServices::openUrl(QUrl(url));
    };
    connect(AdvShapeButton8, &QToolButton::clicked, this, openWeb);
    connect(AdvShapeButton17, &QToolButton::clicked, this, openWeb);
    connect(AdvShapeButton16, &QToolButton::clicked, this, &QWidget::close);
}

// Trimmed so that an entry of nothing but blanks counts as empty, in which case the web buttons do
// nothing.
QString TForm1::webPageUrl()
{
    return IniFile(apppaths::sysSetupIni()).readString(QStringLiteral("Web"), QStringLiteral("Url")).trimmed();
}

void TForm1::startPos()
{
    // The door terminal installed beside this program (a bare name would be
    // looked up in PATH), without arguments; whether it started is not
    // examined.
    QProcess::startDetached(QCoreApplication::applicationDirPath() + QStringLiteral("/Pranagate"), {});
}

void TForm1::buildWorkspace()
{
    AdvPageControl1 = new QTabWidget(this);
    AdvPageControl1->setObjectName(QStringLiteral("AdvPageControl1"));
    AdvPageControl1->setTabsClosable(true);
    AdvPageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { height: 24px; }"));
    AdvTabSheet1 = new QWidget;
    AdvTabSheet1->setObjectName(QStringLiteral("AdvTabSheet1"));
    QHBoxLayout *h = ui::on(AdvTabSheet1, ui::row({}));
    h->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(AdvTabSheet1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(120);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: #e8eef4; } #Panel1 QToolButton { font-size: 15px; } "
                                         "#Panel1 QToolButton:checked { background: #2a6f9e; color: white; }"));
    QVBoxLayout *nav = ui::on(Panel1, ui::column({}));
    // Each button's id is its FrameSlot as an int; showFrame finds the button to check by that id.
    m_navGroup = new QButtonGroup(this);
    m_navGroup->setExclusive(true);
    // button is the address of the member that receives the new button, so one loop can create all
    // six and still fill the named members.
    struct Nav {
        QToolButton **button;
        const char *name;
        const char *text;
        FrameSlot slot;
    } navs[] = {
        {&AdvShapeButton10, "AdvShapeButton10", "会员消费", FrameSlot::Hyxf},
        {&AdvShapeButton5, "AdvShapeButton5", "会员管理", FrameSlot::Hygl},
        {&AdvShapeButton12, "AdvShapeButton12", "员工考勤", FrameSlot::Ygkq},
        {&AdvShapeButton1, "AdvShapeButton1", "商品管理", FrameSlot::Spgl},
        {&AdvShapeButton13, "AdvShapeButton13", "统计报表", FrameSlot::Tjbb},
        {&AdvShapeButton15, "AdvShapeButton15", "系统设置", FrameSlot::Xtsc},
    };
    frameStack = new QStackedWidget(AdvTabSheet1);
    frameStack->setObjectName(QStringLiteral("frameStack"));
    for (const Nav &n : navs) {
        auto *b = toolButton(Panel1, n.name, QString::fromUtf8(n.text));
        b->setCheckable(true);
        b->setMinimumSize(104, 56);
        *n.button = b;
        m_navGroup->addButton(b, int(n.slot));
        nav->addWidget(b);
        // A copy for the lambda: n refers into navs, a local array that is gone by the time the
        // button is clicked.
        const FrameSlot slot = n.slot;
        connect(b, &QToolButton::clicked, this, [this, slot] { showFrame(slot); });
    }
    nav->addStretch();
    // The frames, stacked: a registered frame, or an empty placeholder
    // until the screen library that builds it registers.
    for (int i = 0; i < shell::kFrameSlots; ++i) {
        // The slot's number is the index into m_frames and also into navs for the placeholder's
        // text, so the rows of navs have to stand in the numeric order of FrameSlot.
        const auto slot = FrameSlot(i);
        QWidget *w = nullptr;
        // A missing factory and a factory that returns nullptr both lead to the placeholder below,
        // so m_frames has a widget for each slot.
        if (auto f = shell::frameFactory(slot))
            w = f(frameStack);
        if (!w) {
            w = new QWidget(frameStack);
            QVBoxLayout *l = ui::on(w, ui::column({}));
            QLabel *label = ui::label(w, navs[i].text ? QString::fromUtf8(navs[i].text) : QString());
            label->setAlignment(Qt::AlignCenter);
            QFont f = label->font();
            f.setPixelSize(28);
            label->setFont(f);
            label->setStyleSheet(QStringLiteral("color: #8aa0b4;"));
            l->addWidget(label);
        }
        // Set for placeholders too and after the factory has run, so that the slot's name holds
        // whatever the frame called itself.
        w->setObjectName(shell::frameObjectName(slot));
        m_frames[i] = w;
        frameStack->addWidget(w);
    }
    h->addWidget(Panel1);
    h->addWidget(frameStack, 1);
    AdvPageControl1->addTab(AdvTabSheet1, QStringLiteral("功能导航窗口 "));
    // The navigation page cannot be closed.
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    // The style decides which side carries the close button, so both sides are emptied.
    AdvPageControl1->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    // TabClose works on the current page, so the tab whose button was clicked has to become
    // current first; it may be one in the background.
    connect(AdvPageControl1, &QTabWidget::tabCloseRequested, this, [this](int index) {
        AdvPageControl1->setCurrentIndex(index);
        TabClose();
    });
}

void TForm1::buildStatusBar()
{
    auto *bar = statusBar();
    bar->setObjectName(QStringLiteral("RzStatusBar1"));
    auto pane = [bar](const char *name, const QString &text, int width) {
        QLabel *l = ui::label(bar, text, name);
        l->setMinimumWidth(width);
        bar->addWidget(l);
        return l;
    };
    RzClockStatus1 = pane("RzClockStatus1", QString(), 160);
    RzStatusPane1 = pane("RzStatusPane1", QStringLiteral("当前操作员："), 200);
    RzStatusPane2 = pane("RzStatusPane2", QStringLiteral("当前分店："), 200);
    RzStatusPane3 = pane("RzStatusPane3", QString(), 120);
    RzStatusPane4 = pane("RzStatusPane4", QString(), 200);
    clockTimer = new QTimer(this);
    clockTimer->setInterval(1000);
    auto tick = [this] { RzClockStatus1->setText(FormatDateTime(Clock::now())); };
    connect(clockTimer, &QTimer::timeout, this, tick);
    // Called once by hand, or the clock would stay blank for the first second.
    tick();
    clockTimer->start();
}

// Finds an action by its exact texts: first among the direct items of the main menus, then, for
// the name "PopupMenu1", in the shift popup. The first match counts, and nullptr means there is
// none.
QAction *TForm1::menuAction(const QString &menu, const QString &item) const
{
    for (QAction *top : menuBar()->actions()) {
        if (top->text() != menu || !top->menu())
            continue;
        for (QAction *a : top->menu()->actions())
            if (a->text() == item)
                return a;
    }
    if (menu == QLatin1String("PopupMenu1"))
        for (QAction *a : PopupMenu1->actions())
            if (a->text() == item)
                return a;
    return nullptr;
}

QString TForm1::notBuiltText(const QString &caption)
{
    return QStringLiteral("“%1”功能尚未完成，暂时不能使用！").arg(caption);
}

void TForm1::sayNotBuilt(const QString &caption)
{
    msg::info(notBuiltText(caption));
}

// A false result has already told the user, so callers simply stop.
bool TForm1::screenBuilt(const QString &formName, const QString &caption)
{
    // Asked when clicked: the screen libraries register while the program
    // starts, and whatever they registered is what this build has.
    if (shell::screenFactory(formName))
        return true;
    sayNotBuilt(caption);
    return false;
}

bool TForm1::dialogBuilt(const QString &name, const QString &caption)
{
    if (shell::dialogRunner(name))
        return true;
    sayNotBuilt(caption);
    return false;
}

namespace {
// What button n of the slot's frame opens, by the frame tables; empty for
// no such button.
QString opensOf(FrameSlot slot, int n)
{
    // Same 1-based count as the buttons: for FrameSlot::Xtsc, 4 gives TF_Xtcs_Czy, while 0 or 9
    // gives an empty name.
    const shell::FrameTable *t = shell::frameTable(slot);
    return t && n >= 1 && n <= t->buttons.size() ? t->buttons[n - 1].opens() : QString();
}
} // namespace

// Serves a menu item as if the frame's button had been clicked. With a real frame in the slot the
// frame does the work; over a placeholder an action registered under the name from the button's
// row is run; with neither, the user is told by the item's caption.
void TForm1::frameButton(FrameSlot slot, int n, const QString &caption)
{
    // The frame's own button checks its permission.
    if (auto *f = shellFrame(frame(slot))) {
        if (f->frameButtonBuilt(n))
            f->clickFrameButton(n);
        else
            sayNotBuilt(caption);
    } else if (const auto action = shell::frameButtonAction(opensOf(slot, n))) {
        action();
    } else {
        sayNotBuilt(caption);
    }
}

void TForm1::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // One menu per navigation frame, its items the frame's buttons.
    QMenu *xt = nullptr;
    // The order of tableSlots is the order of the menus, and a new row in a frame table appears
    // here without further code.
    for (const FrameSlot slot : shell::tableSlots()) {
        const shell::FrameTable &t = *shell::frameTable(slot);
        QMenu *m = bar->addMenu(QString::fromUtf8(t.menuTitle));
        for (int i = 0; i < t.buttons.size(); ++i) {
            const int n = i + 1;
            // Taken by value into the lambda together with slot and n, since all of them are gone
            // when the item is chosen.
            const QString caption = t.buttons[i].menuCaption();
            m->addAction(caption, this, [this, slot, n, caption] { frameButton(slot, n, caption); });
        }
        if (slot == FrameSlot::Xtsc)
            xt = m;
    }
    // xt was set in the loop, which works only as long as tableSlots contains FrameSlot::Xtsc.
    xt->addSeparator();
    xt->addAction(QStringLiteral("权限组设置"), this, [this] {
        if (screenBuilt(QStringLiteral("F_Xtsc_Qx"), QStringLiteral("权限组设置")) && Check_Qx(qx::Xtsz, qx::item::Xtsz_Qxz))
            openScreen(QStringLiteral("F_Xtsc_Qx"));
    });
    xt->addAction(QStringLiteral("修改密码"), this, [] {
        TF_ChangePassword dlg;
        lists::execDialog(&dlg);
    });
    xt->addAction(QStringLiteral("付款方式设置"), this, [] {
        TF_Ys_Set::Input in;
        in.Tag = 3; // the payment methods of Xtcs
        in.caption = QStringLiteral("编辑付款方式");
        in.heading = QStringLiteral("编辑付款方式");
        in.hint = QStringLiteral("请在左边框中\r编辑，每个付\r款写成一行。");
        TF_Ys_Set dlg(in);
        lists::execDialog(&dlg);
    });
    xt->addAction(QStringLiteral("系统初始化"), this, [this] {
        if (dialogBuilt(QStringLiteral("TF_Xtcsh"), QStringLiteral("系统初始化")) && Check_Qx(qx::Xtsz, qx::item::Xtsz_Xtcsh))
            runDialog(QStringLiteral("TF_Xtcsh"));
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("交班统计"), this, [this] {
        if (screenBuilt(QStringLiteral("F_Jbtj"), QStringLiteral("交班统计")))
            openScreen(QStringLiteral("F_Jbtj"));
    });
    // The shift change passes 1 where the first log-in in FormCreate passes 0.
    PopupMenu1->addAction(QStringLiteral("开始交班"), this, [] { U_Login(1); });
}

void TForm1::connectEngine()
{
    connect(m_engine.get(), &FingerprintEngine::OnCapture, this, &TForm1::onCapture);
    connect(m_engine.get(), &FingerprintEngine::OnEnroll, this, &TForm1::onEnroll);
    connect(m_engine.get(), &FingerprintEngine::OnFeatureInfo, this, &TForm1::onFeatureInfo);
    connect(m_engine.get(), &FingerprintEngine::OnImageReceived, this, &TForm1::onImageReceived);
}

void TForm1::showFrame(FrameSlot slot)
{
    // Only the way to the front desk cancels, as a finger laid there is meant for the member
    // search. Xtsc_Zw is the flag under which FormShow starts the engine, so without it the engine
    // is not asked.
    if (slot == FrameSlot::Hyxf && Xtsc_Zw && m_engine->IsRegister())
        m_engine->CancelEnroll(); // an enrolment left under way
    // Keeps the navigation button right when code switches the frame. setChecked does not emit
    // clicked, so showFrame is not entered again.
    if (auto *b = m_navGroup->button(int(slot)))
        b->setChecked(true);
    frameStack->setCurrentWidget(frame(slot));
    // Tells which frame is on top of the navigation page, not whether that page is visible: it
    // stays true while another tab covers it. Therefore its users test navigationPageActive() as
    // well.
    Hyxf_zt = slot == FrameSlot::Hyxf;
}

bool TForm1::navigationPageActive() const
{
    return AdvPageControl1->currentWidget() == AdvTabSheet1;
}

// --- start-up --------------------------------------------------------------------------

bool TForm1::FormCreate()
{
    setWindowTitle(QStringLiteral("澜岳瑜伽会所管理系统 v3.1"));
    msg::setApplicationTitle(QStringLiteral("澜岳瑜伽会所"));
    {
        // The inner block destroys the splash before the log-in starts; without a connection the
        // log-in is not tried at all.
        TF_Welcome splash;
        splash.exec();
        if (!splash.connected())
            return false;
    }
    // False thus means either no connection or no log-in, and the caller cannot tell which.
    return U_Login(0);
}

void TForm1::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Show events come again whenever the window was hidden, but the start-up work must run once.
    // It is queued, so it starts after this event has been dealt with and not in the middle of
    // showing.
    if (!m_shown) {
        m_shown = true;
        QMetaObject::invokeMethod(this, &TForm1::FormShow, Qt::QueuedConnection);
    }
}

void TForm1::FormShow()
{
    if (Xtsc_Zw) {
        // A reader that fails to start costs a message only; the rest of the start-up goes on, and
        // the desk can be used without it.
        m_engine->SetImageDirection(false);
        if (m_engine->InitEngine() != 0)
            msg::info(QStringLiteral("初始化指纹仪失败！"));
    }
    // Goes through the button, so the front desk is shown by the same path as a user's click.
    AdvShapeButton10->click();
    if (auto *f = shellFrame(F_Hyxf1()))
        f->frontDeskStart();
    // After frontDeskStart, so the saved grid layout is put onto a front desk that has already
    // started. The hook may be empty.
    if (shell::hooks().restoreFrontDeskGrids)
        shell::hooks().restoreFrontDeskGrids();
    // A stored true suppresses the reminders; a missing entry reads as false, so they come up 4
    // seconds after this point.
    if (!IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("F_Mrtx"), QStringLiteral("CheckBox1"), false))
        Timer_Mrtx->start();
}

void TForm1::Timer_MrtxTimer()
{
    // The timer is single-shot and has already stopped when it calls this; the line matters for a
    // direct call made while it is still waiting.
    Timer_Mrtx->stop();
    // Unasked, the reminders open only when this build has them; the
    // toolbar button says so when clicked.
    if (shell::dialogRunner(QStringLiteral("TF_Mrtx")))
        AdvShapeButton6->click();
}

void TForm1::Timer_HysrTimer()
{
    Timer_Hysr->stop();
    // The owner of the birthday messages runs them on a worker of its own,
    // which it stops cleanly when the program ends.
    const auto &h = shell::hooks();
    if (h.Send_Hysr)
        h.Send_Hysr();
}

void EnableBirthdayTimer()
{
    // A QTimer can be started only from its own thread, so a call from another thread is queued to
    // the window's. A further call within the 6 seconds starts the wait afresh.
    if (Form1)
        QMetaObject::invokeMethod(Form1, [] { if (Form1) Form1->Timer_Hysr->start(); }, Qt::AutoConnection);
}

void TForm1::FormKeyDown(int key)
{
    if (key == Qt::Key_F12) {
        // Both tests are needed: the front desk must be the chosen frame and the navigation page
        // must be in front. Otherwise F12 does nothing.
        if (Hyxf_zt && navigationPageActive())
            if (auto *f = shellFrame(F_Hyxf1()))
                f->readCardAndSearch();
        return;
    }
    if (key == Qt::Key_Escape) {
        if (navigationPageActive())
            close(); // with the exit question
        else
            escapeOnPage();
    }
}

// Offers Esc to the docked screen first and closes the page only if nobody there used the key.
void TForm1::escapeOnPage()
{
    QWidget *screen = screenOf(AdvPageControl1->currentWidget());
    if (!screen)
        return;
    // The page sees Esc first, as if the window had not taken it: from the
    // control with the focus up to the page (an editor in a grid cancels
    // its edit, a list page closes itself).
    QWidget *target = QApplication::focusWidget();
    // With the focus outside the page, say in a toolbar button, or nowhere at all, the key would
    // miss the screen, so the screen itself gets it.
    if (!target || (target != screen && !screen->isAncestorOf(target)))
        target = screen;
    QPointer<QWidget> guard(screen);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // A key sent to a widget is matched against the shortcuts again: the
    // window's own Esc stands aside meanwhile.
    m_escape->setEnabled(false);
    QApplication::sendEvent(target, &press);
    m_escape->setEnabled(true);
    // sendEvent returns after the key was handled, so the result can be read at once. Qt passes an
    // ignored key up through the parents; the handler may also have deleted the screen, which
    // empties guard.
    if (press.isAccepted() || !guard)
        return;
    // Nobody on the page took it: Esc closes the page.
    if (pageOf(guard) && AdvPageControl1->currentWidget() == pageOf(guard))
        TabClose();
}

// Esc on the navigation page and the exit button arrive here through close(), so the question
// stands in one place. The grids are saved only after a yes; a no leaves everything as it was.
void TForm1::closeEvent(QCloseEvent *e)
{
    if (!msg::ask(QStringLiteral("是否要退出该系统?"))) {
        e->ignore();
        return;
    }
    if (shell::hooks().saveFrontDeskGrids)
        shell::hooks().saveFrontDeskGrids();
    e->accept();
}

void TForm1::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

// Centres the settings frame's button panel and gives the other panels the same left edge: a frame
// 1000 wide and a panel of 520 make 500 - 260 = 240. While the settings slot has only a
// placeholder, nothing is moved.
void TForm1::FormResize()
{
    auto *settings = shellFrame(frame(FrameSlot::Xtsc));
    QWidget *panel = settings ? settings->buttonPanel() : nullptr;
    if (!panel)
        return;
    const int left = frame(FrameSlot::Xtsc)->width() / 2 - panel->width() / 2;
    panel->move(left, 40);
    for (FrameSlot s : {FrameSlot::Spgl, FrameSlot::Hygl, FrameSlot::Tjbb, FrameSlot::Ygkq})
        if (auto *f = shellFrame(frame(s)))
            if (QWidget *p = f->buttonPanel())
                p->move(left, 40);
}

// --- tab pages -------------------------------------------------------------------------

QWidget *TForm1::pageOf(QWidget *form) const
{
    return form ? qobject_cast<QWidget *>(form->property(kPageProperty).value<QObject *>()) : nullptr;
}

// The counterpart of pageOf. The navigation page carries no such property and gives nullptr, which
// callers take as nothing to close.
QWidget *TForm1::screenOf(QWidget *page) const
{
    return page ? qobject_cast<QWidget *>(page->property(kScreenProperty).value<QObject *>()) : nullptr;
}

// Keeps one page per name: a second request brings the open page forward and returns its screen
// without calling create. The result is nullptr when there is no factory or it makes nothing, and
// then no tab is added.
QWidget *TForm1::Load_TabSheet(const shell::ScreenFactory &create, const QString &Form_Str)
{
    BusyCursor busy;

    // Starts at 1 because tab 0 is the navigation page, which holds no screen.
    for (int i = 1; i < AdvPageControl1->count(); ++i) {
        QWidget *page = AdvPageControl1->widget(i);
        QWidget *screen = screenOf(page);
        if (screen && screen->objectName() == Form_Str) {
            AdvPageControl1->setCurrentWidget(page);
            return screen;
        }
    }
    if (!create)
        return nullptr;
    QWidget *screen = create();
    if (!screen)
        return nullptr;
    auto *page = new QWidget;
    // Page and screen share the name: the fingerprint routing compares the page's, while the
    // search above, FindForm and closePagesNotAllowed compare the screen's. Whatever name the
    // screen gave itself is replaced.
    page->setObjectName(Form_Str);
    screen->setObjectName(Form_Str);
    QVBoxLayout *l = ui::on(page, ui::column({}));
    l->setContentsMargins(0, 0, 0, 0);
    screen->setParent(page, Qt::Widget); // docked, without border
    l->addWidget(screen);
    screen->setProperty(kPageProperty, QVariant::fromValue<QObject *>(page));
    page->setProperty(kScreenProperty, QVariant::fromValue<QObject *>(screen));
    const QString caption = screen->windowTitle().isEmpty() ? Form_Str : screen->windowTitle();
    const int index = AdvPageControl1->addTab(page, caption);
    // setParent hides a widget, so the screen has to be shown again once it sits in its page.
    screen->show();
    AdvPageControl1->setCurrentIndex(index);

    // A screen closed by itself or by its tab leaves its page; a screen that
    // called CloseDockForm itself has already left.
    screen->installEventFilter(this);
    QPointer<QWidget> pageGuard(page);
    // For a screen deleted while still docked. After CloseDockForm the page is out of the tab
    // control or already deleted, so i is -1 and nothing happens; i > 0 also keeps the navigation
    // page from being removed.
    connect(screen, &QObject::destroyed, this, [this, pageGuard] {
        const int i = pageGuard ? AdvPageControl1->indexOf(pageGuard) : -1;
        if (i > 0) {
            AdvPageControl1->setCurrentIndex(i - 1);
            AdvPageControl1->removeTab(i);
            pageGuard->deleteLater();
        }
    });
    return screen;
}

bool TForm1::eventFilter(QObject *o, QEvent *e)
{
    // The filter sees the close before the screen does and cannot know whether it will be refused,
    // so the test waits for the next turn of the event loop. By then TabClose may have undocked
    // the screen, and the empty page property ends the matter.
    if (e->type() == QEvent::Close) {
        // A screen that closed itself without leaving its page: once the
        // close went through (the screen is hidden), take it off and free it.
        QPointer<QWidget> screen(qobject_cast<QWidget *>(o));
        if (screen && pageOf(screen))
            QTimer::singleShot(0, this, [this, screen] {
                if (screen && pageOf(screen) && screen->isHidden()) {
                    CloseDockForm(screen);
                    screen->deleteLater();
                }
            });
    }
    // The event is passed on unchanged, so the screen still decides about its own closing.
    return QMainWindow::eventFilter(o, e);
}

QWidget *TForm1::openScreen(const QString &Form_Str)
{
    return Load_TabSheet(shell::screenFactory(Form_Str), Form_Str);
}

void TForm1::TabClose()
{
    if (navigationPageActive())
        return;
    QWidget *screen = screenOf(AdvPageControl1->currentWidget());
    if (!screen)
        return;
    // close() is false when the screen refuses, and the tab then stays. A screen that called
    // CloseDockForm while closing has no page any more and is not freed here.
    if (screen->close() && pageOf(screen)) {
        // The screen did not take itself off its page: do it for it.
        CloseDockForm(screen);
        screen->deleteLater();
    }
}

void TForm1::closePagesNotAllowed()
{
    const auto mayOpen = [](const QString &form) {
        // A page without registered rights stays open; with several, one allowed right is enough.
        const QVector<shell::ScreenRight> rights = shell::screenRights(form);
        if (rights.isEmpty())
            return true;
        for (const shell::ScreenRight &r : rights)
            if (Qx_Allowed(r.module, r.item))
                return true;
        return false;
    };
    // Collected before anything is closed, because each closing shifts the tab indexes. The
    // guarded pointers turn null if closing one screen deletes another on the list.
    QList<QPointer<QWidget>> denied;
    for (int i = 1; i < AdvPageControl1->count(); ++i)
        if (QWidget *screen = screenOf(AdvPageControl1->widget(i)); screen && !mayOpen(screen->objectName()))
            denied << screen;
    QWidget *current = AdvPageControl1->currentWidget();
    for (const QPointer<QWidget> &screen : denied) {
        if (!screen || !pageOf(screen))
            continue;
        // Closed as its tab would close it (the page keeps its grid layout);
        // a page that would stay open is taken off all the same.
        AdvPageControl1->setCurrentWidget(pageOf(screen));
        TabClose();
        // Still docked means the screen refused to close. The operator has no right to it, so it
        // is removed against its will.
        if (screen && pageOf(screen)) {
            CloseDockForm(screen);
            screen->deleteLater();
        }
    }
    // Returns to the page that was in front before the round, provided it is still one of the
    // tabs.
    if (current && AdvPageControl1->indexOf(current) >= 0)
        AdvPageControl1->setCurrentWidget(current);
}

// Takes a screen off its page and deletes the page but not the screen. The screen is left hidden
// and without a parent, so the caller has to free it, as TabClose does.
void TForm1::CloseDockForm(QWidget *form)
{
    QWidget *page = pageOf(form);
    // indexOf gives -1 for a null page, so a screen that is not docked, or no longer, is simply
    // left alone.
    const int index = AdvPageControl1->indexOf(page);
    if (!page || index < 0)
        return;
    // The left neighbour comes forward: closing tab 3 shows tab 2. Opened pages start at 1, so
    // index - 1 is at least the navigation page.
    AdvPageControl1->setCurrentIndex(index - 1);
    form->hide();
    form->setProperty(kPageProperty, QVariant());
    // Must come before the page is deleted, since a page takes its child widgets with it.
    form->setParent(nullptr);
    AdvPageControl1->removeTab(index);
    page->deleteLater();
}

void TForm1::runDialog(const QString &name)
{
    // An unregistered name does nothing here; the toolbar and menu handlers have asked dialogBuilt
    // beforehand.
    if (auto run = shell::dialogRunner(name))
        run();
}

// --- fingerprint routing -----------------------------------------------------------------

void TForm1::onCapture(bool ok, const QByteArray &tpl)
{
    // While an enrolment dialog is open, a finger is meant for it and must not start a member
    // search or an attendance entry behind it.
    if (!ok || anyEnrolOpen())
        return;
    if (navigationPageActive() && Hyxf_zt) {
        if (auto *f = shellFrame(F_Hyxf1()))
            f->Select_FingerPrint(tpl);
        return;
    }
    QWidget *page = AdvPageControl1->currentWidget();
    // The attendance page is recognised by its name, which Load_TabSheet set from the frame table;
    // on other pages the capture is dropped.
    if (page && page->objectName() == QLatin1String("F_Ygkq_Ygkq"))
        if (auto *s = shellFrame(screenOf(page)))
            s->Select_FingerPrint(tpl);
}

void TForm1::onEnroll(bool ok, const QByteArray &tpl)
{
    // A failure goes to the first open dialog only, as an empty template for the finger it was
    // enrolling.
    if (!ok) {
        if (auto *d = firstOpen({EnrolKind::Member, EnrolKind::Fingerprint, EnrolKind::Staff}))
            d->setTemplate(d->fingerUnderEnrolment(), QByteArray());
        return;
    }
    // A success goes to each open dialog. The Fingerprint kind holds a single finger, so its
    // number is fixed at 1; the others say which finger is being enrolled.
    for (EnrolKind k : {EnrolKind::Member, EnrolKind::Fingerprint, EnrolKind::Staff})
        if (auto *d = shell::enrolDialog(k))
            d->setTemplate(k == EnrolKind::Fingerprint ? 1 : d->fingerUnderEnrolment(), tpl);
    // Ends the enrolment if the engine has not left that state itself, so that later fingers
    // arrive as captures again.
    if (m_engine->IsRegister())
        m_engine->CancelEnroll();
}

void TForm1::onFeatureInfo(int quality)
{
    // Quality matters only during an enrolment. A 0 is reported as good, any other value asks for
    // the finger again.
    if (!m_engine->IsRegister())
        return;
    const QString text = QStringLiteral(" 指纹质量") + (quality == 0 ? QStringLiteral(" 好") : QStringLiteral(" 不好,请重新登记"));
    for (EnrolKind k : {EnrolKind::Member, EnrolKind::Staff, EnrolKind::Fingerprint})
        if (auto *d = shell::enrolDialog(k))
            if (QLabel *l = d->fingerLabel(k == EnrolKind::Fingerprint ? 1 : d->fingerUnderEnrolment()))
                l->setText(text);
}

void TForm1::onImageReceived(bool)
{
    EnrolKind kind;
    // kind is read below only inside this branch, where firstOpen has set it.
    if (auto *d = firstOpen({EnrolKind::Member, EnrolKind::Staff, EnrolKind::Fingerprint}, &kind)) {
        // Cleared before anything else, so that the previous finger's image does not remain when
        // no new one is drawn. A dialog without a picture in progress gives nullptr.
        QLabel *picture = d->pictureInProgress();
        if (picture)
            picture->clear();
        // The dialog is open but enrolment has not been started: the label asks for the enrolment
        // button instead of showing an image that would lead nowhere.
        if (!m_engine->IsRegister()) {
            const bool single = kind == EnrolKind::Fingerprint;
            if (QLabel *l = d->fingerLabel(single ? 1 : d->fingerUnderEnrolment()))
                l->setText(single ? QStringLiteral("请先点击指纹登记") : QStringLiteral("请先点击\r指纹登记"));
        } else if (picture) {
            PrintImageAt(*m_engine, picture);
        }
        return;
    }
    // Without an enrolment dialog the image takes the same routes as onCapture, here just to bring
    // up the finger panel.
    if (navigationPageActive() && Hyxf_zt) {
        if (auto *f = shellFrame(F_Hyxf1()))
            f->showFingerPanel();
        return;
    }
    QWidget *page = AdvPageControl1->currentWidget();
    if (page && page->objectName() == QLatin1String("F_Ygkq_Ygkq"))
        if (auto *s = shellFrame(screenOf(page)))
            s->showFingerPanel();
}

// --- routines for the screens ------------------------------------------------------------

QWidget *Load_TabSheet(const shell::ScreenFactory &create, const QString &Form_Str)
{
    return Form1 ? Form1->Load_TabSheet(create, Form_Str) : nullptr;
}

// Searches top-level windows first and docked screens second, since a docked screen is a child of
// its page and not in the top-level list. That list includes hidden windows, so true means the
// form exists, not that it can be seen.
bool FindForm(const QString &T_Name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == T_Name)
            return true;
    if (!Form1)
        return false;
    for (int i = 1; i < Form1->AdvPageControl1->count(); ++i)
        if (QWidget *s = Form1->screenOf(Form1->AdvPageControl1->widget(i)); s && s->objectName() == T_Name)
            return true;
    return false;
}

void CloseDockForm(QWidget *form)
{
    if (Form1)
        Form1->CloseDockForm(form);
}
