// The main window: frames plugged in through the registry, tab pages,
// keys, the exit question, the start-up timer, permission checks of the
// menu, the error filter and the routing of the fingerprint engine's
// events (driven through the simulated engine).

#include "core/lists/ListKit.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/ErrorFilter.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Setup.h"
#include "core/public/ShellHooks.h"
#include "core/deskshell/p_Ys_Set.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientStateFixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

struct Calls {
    int readCard = 0;
    int frontDeskStart = 0;
    int panel = 0;
    QList<QByteArray> captured;
    QList<int> buttons;
    QList<int> unbuilt; // buttons whose page this build lacks
};

// A page that keeps Esc for itself (as a grid cancelling a cell edit does).
class KeepsEsc : public QWidget
{
public:
    int escapes = 0;
    // A key event arrives accepted, so returning without calling the base class ends its journey
    // here. QWidget::keyPressEvent would ignore it and let it travel on to the parent.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape) {
            ++escapes;
            return;
        }
        QWidget::keyPressEvent(e);
    }
};

// A page with a text box that has the focus.
template <typename Page>
Page *withEdit(Page *page)
{
    // The page owns the edit and deletes it. The object name is how the Esc test finds it again;
    // that test sets the focus itself once the page is open.
    auto *edit = new QLineEdit(page);
    edit->setObjectName(QStringLiteral("Edit1"));
    return page;
}

// Stands in for a business frame, or for the staff page, and only takes notes. The notes go to a
// record outside the widget, so a test can read or reset them without having the frame in hand.
class FakeFrame : public QWidget, public shell::ShellFrame
{
public:
    explicit FakeFrame(Calls *c, QWidget *parent = nullptr) : QWidget(parent), calls(c) {}
    void clickFrameButton(int n) override { calls->buttons << n; }
    // Pages count as built unless listed: with unbuilt = {4}, button 4 answers false and button 5
    // answers true.
    bool frameButtonBuilt(int n) const override { return !calls->unbuilt.contains(n); }
    void frontDeskStart() override { ++calls->frontDeskStart; }
    void readCardAndSearch() override { ++calls->readCard; }
    void Select_FingerPrint(const QByteArray &tpl) override { calls->captured << tpl; }
    void showFingerPanel() override { ++calls->panel; }
    // Not owned, and must outlive the frame. init() assigns a fresh Calls into the same object, so
    // this pointer stays valid across tests.
    Calls *calls;
};

// An enrolment dialog reduced to what the window writes to: templates, quality labels and a
// picture. It is never shown; the tests read its members directly.
class FakeEnrol : public shell::FingerEnrolDialog
{
public:
    int finger = 1;
    // Indexed by finger number, so the tests use entries 1 and 2. setTemplate() does no range
    // check; f must be 0 to 2.
    QByteArray tpls[3];
    // Tells a template that was set to empty apart from one that was never touched, which the
    // stored bytes alone cannot do.
    QList<int> setCalls;
    QLabel label1, label2, picture;
    FakeEnrol() { picture.resize(40, 40); }
    int fingerUnderEnrolment() const override { return finger; }
    void setTemplate(int f, const QByteArray &tpl) override
    {
        tpls[f] = tpl;
        setCalls << f;
    }
    // Finger 2 has its own label; any other number gets label1.
    QLabel *fingerLabel(int f) override { return f == 2 ? &label2 : &label1; }
    QLabel *pictureInProgress() override { return &picture; }
};

// Throws out of an event handler, as a slot with a dataset error would. The exception then leaves
// through the application object's event delivery, which is where the test expects it to be dealt
// with.
struct ThrowingObject : QObject {
    QString text;
    bool event(QEvent *e) override
    {
        // Only the test's own event type throws, so other events sent to the object behave
        // normally.
        if (e->type() == QEvent::User)
            throw DataSetError(text);
        return QObject::event(e);
    }
};

} // namespace

// Qt Test runs the slots in the order they are declared, and several rely on what an earlier one
// left behind. The window is the last member and so is destroyed first, while the records its
// frames point to still exist.
class TstShellMainWindow : public QObject {
    Q_OBJECT
    RecordingSink sink;
    QTemporaryDir tmp;
    Calls frontDesk, members, staffPage;
    int xtcsh = 0, mrtx = 0;
    // Not owned: the window receives the engine in its constructor. The pointer is for driving the
    // simulation and is of no use after w.reset().
    SimulatedFingerprintEngine *engine = nullptr;
    ClientStateFixture state;
    std::unique_ptr<TForm1> w;

    QTabWidget *tabs() { return w->AdvPageControl1; }
    // The registered dialogs are locals of the test functions, so their pointers have to be
    // dropped before the next test drives the window.
    void clearEnrol()
    {
        for (auto k : {shell::EnrolKind::Member, shell::EnrolKind::Fingerprint, shell::EnrolKind::Staff})
            shell::setEnrolDialog(k, nullptr);
    }
    void backToFrontDesk()
    {
        // Two steps, because the active tab and the frame shown inside the navigation page are
        // chosen separately. Changing the tab alone would leave the frame of the previous test in
        // front.
        tabs()->setCurrentIndex(0);
        w->AdvShapeButton10->click();
    }

private Q_SLOTS:
    // The sink, the base directory and the frames are set up before the window is constructed, so
    // nothing it does while being built can miss them.
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        shell::registerFrame(shell::FrameSlot::Hyxf, [this](QWidget *p) { return new FakeFrame(&frontDesk, p); });
        shell::registerFrame(shell::FrameSlot::Hygl, [this](QWidget *p) { return new FakeFrame(&members, p); });
        // The lambdas run long after this loop. Capturing the bare pointer works because string
        // literals live as long as the program.
        for (const char *name : {"F_Tjbb_Yybb", "F_Jbtj", "F_Hygl_Yxhy"})
            shell::registerScreen(QString::fromLatin1(name), [name] {
                auto *s = new QWidget;
                // The window title becomes the text of the tab, which a later test compares.
                s->setWindowTitle(QString::fromLatin1(name) + QStringLiteral("页"));
                return s;
            });
        // A screen that is also a ShellFrame, so that fingerprint captures can be followed to a
        // tab page as well as to the front desk.
        shell::registerScreen(QStringLiteral("F_Ygkq_Ygkq"), [this] { return new FakeFrame(&staffPage); });
        shell::registerDialog(QStringLiteral("TF_Xtcsh"), [this] { ++xtcsh; });
        shell::registerDialog(QStringLiteral("TF_Mrtx"), [this] { ++mrtx; });
        auto e = std::make_unique<SimulatedFingerprintEngine>();
        // Taken before the move below, after which e is empty.
        engine = e.get();
        w = std::make_unique<TForm1>(std::move(e));
        w->resize(1000, 700);
        // An empty rights string denies nothing, as toolbarChecksItsRights() shows, so menu items
        // and buttons work unless a test sets digits.
        for (int i = 1; i <= 6; ++i)
            Qx[i].clear();
    }
    void init()
    {
        sink.clear();
        clearEnrol();
        // The members record and the xtcsh and mrtx counters are not reset here. A test that needs
        // the members lists empty clears them itself.
        frontDesk = Calls();
        staffPage = Calls();
        backToFrontDesk();
    }
    void cleanupTestCase()
    {
        clearEnrol();
        // Should taking the window down raise the exit question, a Yes is already waiting. The
        // window goes before the sink is detached, so its last messages still have a receiver.
        sink.pushAnswer(MsgYes);
        w.reset();
        setMessageSink(nullptr);
    }

    void framesComeFromTheRegistry()
    {
        QCOMPARE(w->F_Hyxf1()->objectName(), QStringLiteral("F_Hyxf1"));
        // FakeFrame has no Q_OBJECT, so qobject_cast could not tell it apart; dynamic_cast can.
        QVERIFY(dynamic_cast<FakeFrame *>(w->F_Hyxf1()));
        // Slots without a registered frame get a placeholder.
        QCOMPARE(w->frame(shell::FrameSlot::Xtsc)->objectName(), QStringLiteral("F_Xtsc1"));
        QVERIFY(!dynamic_cast<FakeFrame *>(w->frame(shell::FrameSlot::Xtsc)));
        QCOMPARE(tabs()->tabText(0), QStringLiteral("功能导航窗口 "));
        w->AdvShapeButton5->click();
        QCOMPARE(w->frameStack->currentWidget(), w->frame(shell::FrameSlot::Hygl));
        QVERIFY(!w->Hyxf_zt);
        w->AdvShapeButton10->click();
        QVERIFY(w->Hyxf_zt);
        // A menu item that stands for a frame button passes the number on.
        w->menuAction(QStringLiteral("会员管理"), QStringLiteral("私教管理"))->trigger();
        // Comparing the whole list also proves that the button was passed on exactly once.
        QCOMPARE(members.buttons, QList<int>{5});
    }

    void onePagePerNameAndLeftNeighbourOnClose()
    {
        QWidget *a = w->openScreen(QStringLiteral("F_Tjbb_Yybb"));
        QVERIFY(a);
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->tabText(1), QStringLiteral("F_Tjbb_Yybb页"));
        QVERIFY(FindForm(QStringLiteral("F_Tjbb_Yybb")));
        QVERIFY(!FindForm(QStringLiteral("F_Jbtj")));
        QWidget *b = w->openScreen(QStringLiteral("F_Jbtj"));
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->currentIndex(), 2);
        // Opening the first again brings its page forward.
        QCOMPARE(w->openScreen(QStringLiteral("F_Tjbb_Yybb")), a);
        QCOMPARE(tabs()->count(), 3);
        QCOMPARE(tabs()->currentIndex(), 1);
        // Closing the last page activates its left neighbour.
        tabs()->setCurrentIndex(2);
        // A QPointer turns null when its object is deleted. The check below waits for that, since
        // the deletion may come only with a later pass of the event loop.
        QPointer<QWidget> gone(b);
        w->TabClose();
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->currentIndex(), 1);
        QTRY_VERIFY(!gone);
        QVERIFY(!FindForm(QStringLiteral("F_Jbtj")));
        // A screen that closes itself leaves its page too.
        a->close();
        QTRY_COMPARE(tabs()->count(), 1);
        QCOMPARE(tabs()->currentIndex(), 0);
    }

    void navigationPageCannotBeClosed()
    {
        // The style decides on which side a close button sits, so both sides must be empty here,
        // and either side will do for the page opened below.
        QCOMPARE(tabs()->tabBar()->tabButton(0, QTabBar::RightSide), nullptr);
        QCOMPARE(tabs()->tabBar()->tabButton(0, QTabBar::LeftSide), nullptr);
        w->openScreen(QStringLiteral("F_Jbtj"));
        QVERIFY(tabs()->tabBar()->tabButton(1, QTabBar::RightSide) || tabs()->tabBar()->tabButton(1, QTabBar::LeftSide));
        tabs()->setCurrentIndex(0);
        w->TabClose();
        QCOMPARE(tabs()->count(), 2);
        // Sends the signal a click on a close button would send. Index 0 is refused even when
        // asked for directly, while index 1 closes.
        emit tabs()->tabCloseRequested(0);
        QCOMPARE(tabs()->count(), 2);
        emit tabs()->tabCloseRequested(1);
        QCOMPARE(tabs()->count(), 1);
    }

    void f12ReadsACardOnlyWithTheFrontDeskInFront()
    {
        // Calls the key handler directly, so focus plays no part. The count then stays at 1 both
        // with another frame in front and with another tab active.
        w->FormKeyDown(Qt::Key_F12);
        QCOMPARE(frontDesk.readCard, 1);
        w->AdvShapeButton5->click();
        w->FormKeyDown(Qt::Key_F12);
        QCOMPARE(frontDesk.readCard, 1);
        w->AdvShapeButton10->click();
        w->openScreen(QStringLiteral("F_Jbtj"));
        w->FormKeyDown(Qt::Key_F12);
        QCOMPARE(frontDesk.readCard, 1);
        w->TabClose();
    }

    void exitAsksAndSavesGridsOnlyOnYes()
    {
        int saves = 0;
        // The hook refers to a local variable, so it has to be removed before this function
        // returns.
        shell::hooks().saveFrontDeskGrids = [&] { ++saves; };
        w->show();
        sink.pushAnswer(MsgNo);
        // On No the close is refused, so close() returns false and the window stays visible.
        QVERIFY(!w->close());
        QCOMPARE(sink.last().text, QStringLiteral("是否要退出该系统?"));
        QCOMPARE(sink.last().title, QStringLiteral("系统提示"));
        QCOMPARE(sink.last().icon, MsgIcon::Question);
        // Yes must not be the default button, or a stray Enter would end the program.
        QCOMPARE(sink.last().defaultButton & MsgYes, 0);
        QCOMPARE(saves, 0);
        QVERIFY(w->isVisible());
        sink.pushAnswer(MsgYes);
        w->FormKeyDown(Qt::Key_Escape);
        QCOMPARE(saves, 1);
        // Closing only hides the window here; the tests that follow go on using the same object.
        QVERIFY(!w->isVisible());
        shell::hooks().saveFrontDeskGrids = nullptr;
    }

    void itemsWithoutAScreenSaySo()
    {
        // Attendance has neither a frame nor a button action in this test.
        QAction *rules = w->menuAction(QStringLiteral("员工考勤"), QStringLiteral("考勤规则"));
        rules->trigger();
        // One trigger gives one message. The same item is triggered again below, once a handler
        // exists, to show that the handler is looked up at each trigger.
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("“考勤规则”功能尚未完成，暂时不能使用！"));
        QCOMPARE(sink.last().text, TForm1::notBuiltText(QStringLiteral("考勤规则")));
        // Registered later (a screen library registering as the program
        // starts): the item runs it.
        int ran = 0;
        shell::registerFrameButton(QStringLiteral("TF_Ygkq_Setup"), [&] { ++ran; });
        sink.clear();
        rules->trigger();
        QCOMPARE(ran, 1);
        QCOMPARE(sink.count(), 0);
        // Replaces the handler with an empty one, because the lambda refers to the local ran.
        shell::registerFrameButton(QStringLiteral("TF_Ygkq_Setup"), {});
        // A frame that is there but lacks the button's page.
        members.buttons.clear();
        // The frame now answers false for button 4, so the window must show the message without
        // calling clickFrameButton(). The empty list below proves that it did not.
        members.unbuilt = {4};
        w->menuAction(QStringLiteral("会员管理"), QStringLiteral("事件提醒"))->trigger();
        QCOMPARE(sink.last().text, TForm1::notBuiltText(QStringLiteral("事件提醒")));
        QVERIFY(members.buttons.isEmpty());
        members.unbuilt.clear();
        w->menuAction(QStringLiteral("会员管理"), QStringLiteral("事件提醒"))->trigger();
        QCOMPARE(members.buttons, QList<int>{4});
        // Toolbar dialogs are looked up when clicked too.
        sink.clear();
        w->AdvShapeButton9->click();
        QCOMPARE(sink.last().text, TForm1::notBuiltText(QStringLiteral("短信群发")));
        int sms = 0;
        shell::registerDialog(QStringLiteral("TF_SMS"), [&] { ++sms; });
        sink.clear();
        w->AdvShapeButton9->click();
        QCOMPARE(sms, 1);
        QCOMPARE(sink.count(), 0);
        shell::registerDialog(QStringLiteral("TF_SMS"), {});
    }

    void paymentMethodsItemOpensTheListEditor()
    {
        QString title, heading, hint;
        int runs = 0;
        // Takes the place of running the dialog modally: the texts are copied while the dialog
        // exists, and Rejected ends it as a cancel would. The runner refers to locals and is
        // removed right after the trigger.
        lists::setDialogRunner([&](QDialog *d) {
            ++runs;
            title = d->windowTitle();
            heading = d->findChild<QLabel *>(QStringLiteral("Label5"))->text();
            hint = d->findChild<QLabel *>(QStringLiteral("Label6"))->text();
            return int(QDialog::Rejected);
        });
        w->menuAction(QStringLiteral("系统设置"), QStringLiteral("付款方式设置"))->trigger();
        lists::setDialogRunner({});
        QCOMPARE(runs, 1);
        QCOMPARE(title, QStringLiteral("编辑付款方式"));
        QCOMPARE(heading, QStringLiteral("编辑付款方式"));
        QCOMPARE(hint, QStringLiteral("请在左边框中\n编辑，每个付\n款写成一行。"));
        QCOMPARE(TF_Ys_Set::columnOfTag(3), QStringLiteral("Fkfs"));
        QCOMPARE(sink.count(), 0);
    }

    // Esc as the operator presses it: the window's shortcut sees it first,
    // and gives it to the active page before anything else.
    void escClosesTheActivePageAndExitsOnlyFromTheNavigationPage()
    {
        shell::registerScreen(QStringLiteral("F_Esc_List"), [] { return withEdit(new TListPage(QStringLiteral("F_Esc_List"))); });
        shell::registerScreen(QStringLiteral("F_Esc_Plain"), [] { return withEdit(new QWidget); });
        KeepsEsc *keeper = nullptr;
        // Hands the created page back through keeper, so that its count of Esc presses can be read
        // below.
        shell::registerScreen(QStringLiteral("F_Esc_Keeps"), [&keeper] { return keeper = new KeepsEsc; });
        w->show();
        QApplication::setActiveWindow(w.get());
        // Shortcuts and focus need an active window; without this wait the key presses could
        // arrive too early.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        for (const char *name : {"F_Esc_List", "F_Esc_Plain"}) {
            QWidget *page = w->openScreen(QString::fromLatin1(name));
            QVERIFY(page);
            auto *edit = page->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Escape);
            QTRY_COMPARE(tabs()->count(), 1);
            QCOMPARE(sink.count(), 0); // no exit question
            QVERIFY(w->isVisible());
        }
        QWidget *page = w->openScreen(QStringLiteral("F_Esc_Keeps"));
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        // The page took the key, so neither the tab nor the window closes, and the page has to be
        // closed by hand.
        QCOMPARE(keeper->escapes, 1);
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(sink.count(), 0);
        w->TabClose();
        QTRY_COMPARE(tabs()->count(), 1);

        // On the navigation page Esc keeps the window's rule.
        w->AdvShapeButton10->setFocus();
        // The queued No lets the question be counted while the window stays open for the tests
        // that follow.
        sink.pushAnswer(MsgNo);
        QTest::keyClick(w->AdvShapeButton10, Qt::Key_Escape);
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("是否要退出该系统?"));
        QVERIFY(w->isVisible());
        // Hiding sends no close event, so no second exit question comes up.
        w->hide();
    }

    void dailyRemindersFollowTheirSwitch()
    {
        IniFile ini(apppaths::sysSetupIni());
        // The switch works in reverse: true keeps the reminder timer off, false arms it.
        ini.writeBool(QStringLiteral("F_Mrtx"), QStringLiteral("CheckBox1"), true);
        w->Timer_Mrtx->stop(); // armed by the window's first show in an earlier test
        w->FormShow();
        QVERIFY(!w->Timer_Mrtx->isActive());
        // The front desk is started whether or not the reminders are switched on.
        QCOMPARE(frontDesk.frontDeskStart, 1);
        ini.writeBool(QStringLiteral("F_Mrtx"), QStringLiteral("CheckBox1"), false);
        w->FormShow();
        QVERIFY(w->Timer_Mrtx->isActive());
        QCOMPARE(w->Timer_Mrtx->interval(), 4000);
        // Changing the interval of a running timer restarts it with the new value. The reminder
        // must then come once, and the timer must be stopped afterwards.
        w->Timer_Mrtx->setInterval(0); // fire now rather than in four seconds
        QTRY_COMPARE(mrtx, 1);
        QVERIFY(!w->Timer_Mrtx->isActive());
    }

    void deniedMenuItemShowsTheDenialOnly()
    {
        QAction *init = w->menuAction(QStringLiteral("系统设置"), QStringLiteral("系统初始化"));
        QVERIFY(init);
        ClientStateFixture keep;
        // Twelve digits, the last of them 0: the twelfth governs this item and 0 denies it. The
        // value below has only eleven digits, and a missing digit counts as permission.
        Qx[6] = QStringLiteral("111111111110");
        init->trigger();
        QCOMPARE(xtcsh, 0);
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
        QCOMPARE(sink.last().title, QStringLiteral("提示"));
        Qx[6] = QStringLiteral("11111111111"); // saved before the item existed
        init->trigger();
        QCOMPARE(xtcsh, 1);
    }

    void toolbarChecksItsRights()
    {
        ClientStateFixture keep;
        // The seventh digit governs this button. With 0 there no page opens, so only the
        // navigation tab remains; with the string emptied the same click opens the report page.
        Qx[5] = QStringLiteral("1111110");
        w->AdvShapeButton4->click();
        QCOMPARE(tabs()->count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
        Qx[5].clear();
        w->AdvShapeButton4->click();
        QCOMPARE(tabs()->count(), 2);
        QCOMPARE(tabs()->currentWidget()->objectName(), QStringLiteral("F_Tjbb_Yybb"));
        w->TabClose();
    }

    void statusPanesFollowTheirTexts()
    {
        // Pane numbers count from 0 and the widgets from 1: pane 3 is RzStatusPane4 and pane 0 is
        // RzStatusPane1.
        SetStatusPaneText(3, QStringLiteral("短信账号：未登录"));
        SetStatusPaneText(0, QStringLiteral("当前操作员：amy"));
        QTRY_COMPARE(w->RzStatusPane4->text(), QStringLiteral("短信账号：未登录"));
        QCOMPARE(w->RzStatusPane1->text(), QStringLiteral("当前操作员：amy"));
    }

    void errorFilterDropsDatasetStateErrorsAndShowsOthers()
    {
        ThrowingObject o;
        // The prefix shows that the known text is recognised inside a longer message too, not only
        // when it stands alone.
        o.text = QStringLiteral("x: Dataset not in edit or insert mode");
        QEvent first(QEvent::User);
        QCoreApplication::sendEvent(&o, &first);
        QCOMPARE(sink.count(), 0);
        o.text = QStringLiteral("字段不存在");
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&o, &e);
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("字段不存在"));
        QCOMPARE(sink.last().icon, MsgIcon::Critical);
        QVERIFY(ShouldDropError(QStringLiteral("Dataset not in edit or insert mode")));
        QVERIFY(!ShouldDropError(QStringLiteral("dataset not in edit")));
    }

    // --- fingerprint routing ---------------------------------------------------------

    void engineStartsOnlyWithAReader()
    {
        Xtsc_Zw = false;
        w->FormShow();
        QVERIFY(!engine->initialised());
        Xtsc_Zw = true;
        // Any test value other than 0 would do for a failure here only if the window treats it so;
        // 3 is the one checked. The next FormShow() tries again, and with result 0 the engine ends
        // up initialised for the routing tests below.
        engine->setInitResult(3);
        w->FormShow();
        QCOMPARE(sink.last().text, QStringLiteral("初始化指纹仪失败！"));
        engine->setInitResult(0);
        w->FormShow();
        QVERIFY(engine->initialised());
    }

    void captureGoesToTheScreenInFront()
    {
        const QByteArray tpl = SimulatedFingerprintEngine::templateFor(QStringLiteral("m1"));
        engine->placeFinger(QStringLiteral("m1"));
        QCOMPARE(frontDesk.captured, QList<QByteArray>{tpl});
        QCOMPARE(frontDesk.panel, 1);
        // Another frame in front: nobody takes it.
        w->AdvShapeButton5->click();
        engine->placeFinger(QStringLiteral("m1"));
        QCOMPARE(frontDesk.captured.size(), 1);
        QCOMPARE(frontDesk.panel, 1);
        // The staff sign-in page as the active tab.
        w->AdvShapeButton10->click();
        // The front desk is still the frame in front inside the navigation page, yet it gets
        // nothing: the active tab decides first.
        w->openScreen(QStringLiteral("F_Ygkq_Ygkq"));
        engine->placeFinger(QStringLiteral("s1"));
        QCOMPARE(frontDesk.captured.size(), 1);
        QCOMPARE(staffPage.captured, QList<QByteArray>{SimulatedFingerprintEngine::templateFor(QStringLiteral("s1"))});
        QCOMPARE(staffPage.panel, 1);
        // Any other tab: nobody.
        w->openScreen(QStringLiteral("F_Jbtj"));
        engine->placeFinger(QStringLiteral("s1"));
        QCOMPARE(staffPage.captured.size(), 1);
        // Closes the list page, which makes the staff page active, and the second call then closes
        // that one.
        w->TabClose();
        w->TabClose();
    }

    void enrolmentFillsTheDialogsAndEnds()
    {
        FakeEnrol member, zwcj;
        // The two dialogs enrol different fingers. The single template must reach both, each under
        // its own number: entry 2 here and entry 1 in zwcj.
        member.finger = 2;
        shell::setEnrolDialog(shell::EnrolKind::Member, &member);
        shell::setEnrolDialog(shell::EnrolKind::Fingerprint, &zwcj);
        engine->setEnrollCount(1);
        engine->BeginEnroll();
        // The second argument is the quality of the press: 0 is reported as good, and 1, in the
        // next test, as bad.
        engine->placeFinger(QStringLiteral("m2"), 0);
        const QByteArray tpl = SimulatedFingerprintEngine::templateFor(QStringLiteral("m2"));
        QCOMPARE(member.tpls[2], tpl);
        QCOMPARE(zwcj.tpls[1], tpl);
        QCOMPARE(member.label2.text(), QStringLiteral(" 指纹质量 好"));
        QCOMPARE(zwcj.label1.text(), QStringLiteral(" 指纹质量 好"));
        QVERIFY(!member.picture.pixmap().isNull()); // the first open dialog draws
        QVERIFY(zwcj.picture.pixmap().isNull());
        QVERIFY(!engine->IsRegister());
        // The front desk is in front, but an open enrolment dialog keeps the press away from it.
        QVERIFY(frontDesk.captured.isEmpty());
        QCOMPARE(frontDesk.panel, 0);
    }

    void badQualityAsksForAnotherPress()
    {
        FakeEnrol staff;
        shell::setEnrolDialog(shell::EnrolKind::Staff, &staff);
        // Two presses are needed, so the bad first one cannot end the enrolment. It must change
        // the label only; the template arrives with the second.
        engine->setEnrollCount(2);
        engine->BeginEnroll();
        engine->placeFinger(QStringLiteral("s2"), 1);
        QCOMPARE(staff.label1.text(), QStringLiteral(" 指纹质量 不好,请重新登记"));
        QVERIFY(staff.setCalls.isEmpty());
        engine->placeFinger(QStringLiteral("s2"), 0);
        QCOMPARE(staff.label1.text(), QStringLiteral(" 指纹质量 好"));
        QCOMPARE(staff.tpls[1], SimulatedFingerprintEngine::templateFor(QStringLiteral("s2")));
        // The engine is shared, so the count goes back to a single press for later tests.
        engine->setEnrollCount(1);
    }

    void failedEnrolmentClearsTheFirstDialogOnly()
    {
        FakeEnrol member, staff;
        // Both start with a value, so a cleared template can be told from an untouched one.
        // Success fills every open dialog, but failure clears just the first.
        member.tpls[1] = staff.tpls[1] = "old";
        shell::setEnrolDialog(shell::EnrolKind::Member, &member);
        shell::setEnrolDialog(shell::EnrolKind::Staff, &staff);
        engine->BeginEnroll();
        engine->failEnrollment();
        QCOMPARE(member.setCalls, QList<int>{1});
        QVERIFY(member.tpls[1].isEmpty());
        QCOMPARE(staff.tpls[1], QByteArray("old"));
        QVERIFY(staff.setCalls.isEmpty());
    }

    void fingerOutsideAnEnrolmentAsksToStartOne_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("hint");
        // The kind travels as an int, so EnrolKind need not be known to Qt's meta-type system. The
        // hint breaks its line with a carriage return in the member and staff dialogs and runs on
        // one line in the fingerprint dialog.
        QTest::newRow("member dialog") << int(shell::EnrolKind::Member) << QStringLiteral("请先点击\r指纹登记");
        QTest::newRow("staff dialog") << int(shell::EnrolKind::Staff) << QStringLiteral("请先点击\r指纹登记");
        QTest::newRow("fingerprint dialog") << int(shell::EnrolKind::Fingerprint) << QStringLiteral("请先点击指纹登记");
    }
    void fingerOutsideAnEnrolmentAsksToStartOne()
    {
        QFETCH(int, kind);
        QFETCH(QString, hint);
        FakeEnrol d;
        // Text left in the picture label proves below that the hint also clears the picture.
        d.picture.setText(QStringLiteral("previous"));
        shell::setEnrolDialog(shell::EnrolKind(kind), &d);
        // No BeginEnroll() came before, so the engine reports a plain capture and not an enrolment
        // step.
        engine->placeFinger(QStringLiteral("m3"));
        QCOMPARE(d.label1.text(), hint);
        QVERIFY(d.picture.text().isEmpty());
        QVERIFY(d.setCalls.isEmpty());
        // While a dialog is open a capture goes nowhere.
        QVERIFY(frontDesk.captured.isEmpty());
        QCOMPARE(frontDesk.panel, 0);
    }

    void imageGoesToTheFirstOpenDialogInItsOrder()
    {
        // Member before staff before the fingerprint dialog.
        FakeEnrol staff, zwcj;
        // Registered in the opposite order to the expected one, so the result cannot come from the
        // order of registration.
        shell::setEnrolDialog(shell::EnrolKind::Fingerprint, &zwcj);
        shell::setEnrolDialog(shell::EnrolKind::Staff, &staff);
        engine->placeFinger(QStringLiteral("m4"));
        QCOMPARE(staff.label1.text(), QStringLiteral("请先点击\r指纹登记"));
        QVERIFY(zwcj.label1.text().isEmpty());
    }
};

int main(int argc, char **argv)
{
    // Must happen before the application object is built, since that is when Qt picks its platform
    // plugin. A platform that is already set is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The program's own application class is used in place of QTEST_MAIN, as the error filter test
    // depends on how it delivers events. The test object comes after it and is therefore destroyed
    // first, as widgets must not outlive the application.
    TApplication app(argc, argv);
    TstShellMainWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_shell_mainwindow.moc"
