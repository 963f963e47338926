#include "gate/GateWindow.h"

#include "core/net/ReadsAhead.h"
#include "core/net/BusyCursor.h"

#include "contract/packets/LockerPacket.h"
#include "core/devices/TF_Picture.h"
#include "core/devices/p_Hyxx_Xzzw.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/TF_Hyxf_Mm.h"
#include "core/shared/p_SelectHy.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "core/sms/SmsSettings.h"
#include "core/state/AppState.h"
#include "gate/TF_Xtcs.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace frontdesk;

namespace gate {

namespace {
const QString kInfo = QStringLiteral("系统信息");

} // namespace

// The chain's interactive steps at the door: no confirmation (the door's
// switches choose the ticket and the message), refusals to the banner and
// the voice, the welcome prompt once the visit is recorded.
class TForm1::Steps : public CheckinUi
{
public:
    explicit Steps(TForm1 &f) : m_f(f) {}
    void focusSearch() override { m_f.AdvEdit_Cx->setFocus(); }
    // The desk's prompt: a wrong password keeps it open for another try.
    bool askPassword(const CheckinMember &m) override
    {
        TF_Hyxf_Mm dlg({m.hykh, m.hymc, m.mm}, &m_f);
        return lists::execDialog(&dlg) == QDialog::Accepted;
    }
    bool confirm(const CheckinMember &, CheckinChoice &choice) override
    {
        choice.print = Print_JsXP;
        choice.sms = jsdj_SMS;
        return true;
    }
    void refuse(CheckinOutcome why, const QString &text) override
    {
        m_f.refuse(text, why == CheckinOutcome::NotUsable ? kWavNotUsable
                         : why == CheckinOutcome::OnLeave  ? kWavOnLeave
                                                           : QString());
    }
    void recorded(const CheckinMember &, const CheckinResult &) override { PlayWav(kWavWelcome); }
    // The visit list read after the swipe goes out behind its visit.
    void planAfterCheckin(ReadsAhead &ahead, const CheckinMember &m) override { PlanVisitsRead(ahead, m.hykh); }
    void printTicket(const CheckinMember &, const CheckinResult &r, const CheckinChoice &) override
    {
        const PanelState &p = m_f.m_state.panel;
        DoorTicket t;
        t.hykh = p.member.hykh;
        t.hymc = p.member.hymc;
        t.hylx = p.member.hylx;
        t.ljsk = p.member.skcs;
        t.ljxf = SpendingText(p.member.xfje);
        t.knje = p.member.money;
        t.hyjf = p.member.jf;
        t.ygbh = p.ygbh;
        t.jsjl = p.member.jsjl;
        t.sycs = r.visitsLeft;
        t.dqrq = p.member.dqrq;
        t.txnr = p.tsxx;
        PrintDoorTicket(t);
    }

private:
    TForm1 &m_f;
};

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("澜岳瑜伽会所门禁系统 v3.1"));
    Panel1 = ui::named(new QFrame(this), "Panel1");
    Panel1->setFixedSize(1024, 729);

    QFrame *Panel2 = buildTopBar();
    QHBoxLayout *panels = buildMemberPanels();
    QFrame *Panel5 = buildNotesPanel();
    QFrame *Panel7 = buildVisitsPanel();
    QVBoxLayout *main = ui::on(Panel1, ui::column({Panel2, panels, Panel5, Panel7}));
    main->setStretch(3, 1);
    buildOverlays();
    startTimers();

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);

    // The parameters as loaded so far, and again whenever they change.
    applySetup();
    connect(&appState().params(), &SystemParams::changed, this, &TForm1::applySetup);
}

namespace {

// A value label under its caption "caption：", on the grid's next row.
QLabel *valueRow(QGridLayout *g, QWidget *parent, const char *name, const QString &caption)
{
    QLabel *l = ui::label(parent, QString(), name);
    const int row = g->rowCount();
    g->addWidget(ui::label(parent, caption + QStringLiteral("：")), row, 0);
    g->addWidget(l, row, 1);
    return l;
}

} // namespace

// The search bar: caption, box, "查找" and the door's three buttons.
QFrame *TForm1::buildTopBar()
{
    auto *Panel2 = ui::named(new QFrame(Panel1), "Panel2");
    Label_Cx = ui::label(Panel2, QString(), "Label_Cx");
    AdvEdit_Cx = ui::lineEdit(Panel2, "AdvEdit_Cx", ui::kNotSaved);
    AdvEdit_Cx->setMinimumWidth(220);
    AdvEdit_Cx->installEventFilter(this);
    SpeedButton1 = ui::speedButton(Panel2, "SpeedButton1", QStringLiteral("查找"), QStringLiteral("查找会员"));
    Button1 = ui::button(Panel2, "Button1", QStringLiteral("系统参数"));
    Button2 = ui::button(Panel2, "Button2", QStringLiteral("清除会员"));
    Button3 = ui::button(Panel2, "Button3", QStringLiteral("下载指纹"));
    Panel2->setLayout(ui::row({Label_Cx, AdvEdit_Cx, SpeedButton1, Button1, Button2, Button3, ui::stretch()}));
    return Panel2;
}

// The member's values in two panels side by side; the locker box and its
// button beside the locker number.
QHBoxLayout *TForm1::buildMemberPanels()
{
    auto *Panel3 = ui::named(new QFrame(Panel1), "Panel3");
    auto *Panel4 = ui::named(new QFrame(Panel1), "Panel4");
    // Filled a value row at a time (valueRow() takes the next line).
    QGridLayout *grid3 = ui::on(Panel3, ui::grid({}));
    QGridLayout *grid4 = ui::on(Panel4, ui::grid({}));
    Label_Hykh = valueRow(grid3, Panel3, "Label_Hykh", QStringLiteral("会员卡号"));
    Label_Hymc = valueRow(grid3, Panel3, "Label_Hymc", QStringLiteral("会员姓名"));
    Label_Hylx = valueRow(grid3, Panel3, "Label_Hylx", QStringLiteral("会员类型"));
    Label_Hyzt = valueRow(grid3, Panel3, "Label_Hyzt", QStringLiteral("会员状态"));
    Label_Skcs = valueRow(grid3, Panel3, "Label_Skcs", QStringLiteral("累计刷卡"));
    Label_Money = valueRow(grid3, Panel3, "Label_Money", QStringLiteral("卡内余额"));
    Label_Jf = valueRow(grid3, Panel3, "Label_Jf", QStringLiteral("会员积分"));
    Label_Cs = valueRow(grid3, Panel3, "Label_Cs", QStringLiteral("剩余次数"));
    Label_Kkrq = valueRow(grid4, Panel4, "Label_Kkrq", QStringLiteral("开卡日期"));
    Label_Dqrq = valueRow(grid4, Panel4, "Label_Dqrq", QStringLiteral("到期日期"));
    Label_Sd = valueRow(grid4, Panel4, "Label_Sd", QStringLiteral("有效时段"));
    Label_Sclf = valueRow(grid4, Panel4, "Label_Sclf", QStringLiteral("上次来访"));
    Label_Jsjl = valueRow(grid4, Panel4, "Label_Jsjl", QStringLiteral("瑜伽教练"));
    Label_Hjgw = valueRow(grid4, Panel4, "Label_Hjgw", QStringLiteral("会籍顾问"));
    Label_Ygbh = valueRow(grid4, Panel4, "Label_Ygbh", QStringLiteral("衣柜编号"));
    {
        auto *beside = new QWidget(Panel4);
        AdvEdit_Ygid = ui::lineEdit(beside, "AdvEdit_Ygid", ui::kNotSaved);
        AdvEdit_Ygid->installEventFilter(this);
        SpeedButton3 = ui::speedButton(beside, "SpeedButton3", QStringLiteral("临时衣柜"));
        // A locker number is a few characters: the box keeps its own
        // width and the row's spare room stays behind the button.
        ui::on(beside, ui::row({AdvEdit_Ygid, SpeedButton3, ui::stretch()}))->setContentsMargins(0, 0, 0, 0);
        grid4->addWidget(beside, grid4->rowCount() - 1, 2);
    }
    Label_Ygdq = valueRow(grid4, Panel4, "Label_Ygdq", QStringLiteral("衣柜效期"));
    Label_Lxdh = valueRow(grid4, Panel4, "Label_Lxdh", QStringLiteral("联系电话"));
    Label_Jsxq = valueRow(grid4, Panel4, "Label_Jsxq", QStringLiteral("健身需求"));
    Label_Tsxx = valueRow(grid4, Panel4, "Label_Tsxx", QStringLiteral("提示信息"));
    Label_Tsxx->setWordWrap(true);
    // A notice is read whole: it takes the width of the panel (the
    // locker's column too) and room for two lines, text from the top, the
    // caption beside its first line.
    {
        const int row = grid4->rowCount() - 1;
        grid4->removeWidget(Label_Tsxx);
        grid4->addWidget(Label_Tsxx, row, 1, 1, 2);
        Label_Tsxx->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Label_Tsxx->setMinimumHeight(2 * Label_Tsxx->fontMetrics().lineSpacing() + 2);
        grid4->itemAtPosition(row, 0)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QHBoxLayout *panels = ui::row({Panel3, Panel4});
    panels->setStretch(1, 1);
    return panels;
}

// "其它信息：" and the member's remarks.
QFrame *TForm1::buildNotesPanel()
{
    auto *Panel5 = ui::named(new QFrame(Panel1), "Panel5");
    Memo1 = ui::plainTextEdit(Panel5, "Memo1", ui::kNotSaved);
    Memo1->setReadOnly(true);
    Panel5->setLayout(ui::column({ui::label(Panel5, QStringLiteral("其它信息：")), Memo1}));
    return Panel5;
}

// The member's visits beside the photo and its two buttons.
QFrame *TForm1::buildVisitsPanel()
{
    auto *Panel7 = ui::named(new QFrame(Panel1), "Panel7");
    DBGridEh1 = lists::listGrid(Panel7, "DBGridEh1", &CDS_Hysk,
                                {{"Sk_Rq", "登记日期", 150, lists::Foot::Caption}, {"Chain_Name", "刷卡分店", 100, lists::Foot::Count},
                                 {"ztsm", "刷卡状态", 70}},
                                QStringLiteral("会员健身登记"));
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setColumnVisible(2, false);
    Image_Zp = ui::label(Panel7, QString(), "Image_Zp");
    Image_Zp->setFixedSize(180, 220);
    Image_Zp->setScaledContents(true);
    Button5 = ui::button(Panel7, "Button5", QStringLiteral("从文件获取"));
    Button4 = ui::button(Panel7, "Button4", QStringLiteral("采集照片"));
    ui::on(Panel7, ui::row({DBGridEh1, ui::column({Image_Zp, Button5, Button4, ui::stretch()})}))->setStretch(0, 1);
    return Panel7;
}

// The banner and the fingerprint panel, over the content and hidden.
void TForm1::buildOverlays()
{
    Panel6 = ui::named(new QFrame(Panel1), "Panel6");
    Panel6->setFixedSize(406, 79);
    Panel6->setFrameShape(QFrame::Box);
    Panel6->setAutoFillBackground(true);
    Label_Tsxx2 = ui::label(Panel6, QString(), "Label_Tsxx2");
    Label_Tsxx2->setAlignment(Qt::AlignCenter);
    Label_Tsxx2->setWordWrap(true);
    Panel6->setLayout(ui::column({Label_Tsxx2}));
    Panel6->installEventFilter(this);
    Label_Tsxx2->installEventFilter(this);
    Panel6->hide();
    Panel_Zw = ui::named(new QFrame(this), "Panel_Zw");
    Panel_Zw->setProperty("Tag", 99);
    Panel_Zw->setFixedSize(300, 60);
    Panel_Zw->setFrameShape(QFrame::Box);
    Panel_Zw->setLayout(ui::column({ui::label(Panel_Zw, QStringLiteral("正在采集指纹...."))}));
    Panel_Zw->hide();
}

// The swipe box's clearing, and the banner's blink and end.
void TForm1::startTimers()
{
    Timer2 = new SwipeTimer(this);
    connect(Timer2, &SwipeTimer::clearBox, AdvEdit_Cx, &QLineEdit::clear);
    m_swipePoll = new QTimer(this);
    m_swipePoll->setInterval(50);
    connect(m_swipePoll, &QTimer::timeout, this, [this] {
        Timer2->poll();
        if (!Timer2->enabled())
            m_swipePoll->stop();
    });
    Timer_Tsxx = ui::named(new QTimer(this), "Timer_Tsxx");
    Timer_Tsxx->setInterval(300);
    Timer_TsxxEnd = ui::named(new QTimer(this), "Timer_TsxxEnd");
    Timer_TsxxEnd->setInterval(10000);
    connect(Timer_Tsxx, &QTimer::timeout, this, &TForm1::Timer_TsxxTimer);
    connect(Timer_TsxxEnd, &QTimer::timeout, this, &TForm1::Timer_TsxxEndTimer);
}

TForm1::~TForm1() = default;

void TForm1::setEngine(FingerprintEngine *engine)
{
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    if (!engine)
        return;
    connect(engine, &FingerprintEngine::OnImageReceived, this, [this](bool) { ZKFPEngX1ImageReceived(); });
    connect(engine, &FingerprintEngine::OnCapture, this, [this](bool, const QByteArray &tpl) {
        recognise([this, tpl] { Select_FingerPrint(tpl); });
    });
    connect(engine, &FingerprintEngine::OnEnroll, this, [this](bool, const QByteArray &) {
        // The door enrols nobody: an enrolment started elsewhere is cancelled.
        if (m_engine->IsRegister())
            m_engine->CancelEnroll();
    });
}

void TForm1::applySetup()
{
    m_state.swipeOnly = Xtcs_Hyznsk;
    m_state.searchCaption = QStringLiteral("会员刷卡：");
    if (Xtcs_Hyznsk)
        m_state.searchCaption = QStringLiteral("请刷卡：");
    if (Xtsc_ICzt)
        m_state.searchCaption = QStringLiteral("按F12读卡：");
    m_state.swipeStateColumn = Xtcs_Hytcsk;
    m_state.downloadButton = Xtsc_Zw;
    // Swipe-only: copy and paste do nothing in the box (no context menu).
    AdvEdit_Cx->setContextMenuPolicy(Xtcs_Hyznsk ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    render();
}

void TForm1::FormShow()
{
    if (!Xtsc_Zw || !m_engine)
        return;
    m_engine->SetImageDirection(false);
    if (m_engine->InitEngine() != 0)
        msg::info(QStringLiteral("初始化指纹仪失败！"), kInfo);
}

// --- rendering ---------------------------------------------------------------------------------

void TForm1::render()
{
    const PanelState &p = m_state.panel;
    const PanelValues &v = p.member;
    screen::setText(Label_Cx, m_state.searchCaption);
    const std::pair<QLabel *, QString> values[] = {
        {Label_Hykh, v.hykh}, {Label_Hymc, v.hymc}, {Label_Hylx, v.hylx}, {Label_Hyzt, v.hyzt},
        {Label_Skcs, v.skcs}, {Label_Money, v.money}, {Label_Jf, v.jf},     {Label_Cs, v.cs},
        {Label_Kkrq, v.kkrq}, {Label_Dqrq, v.dqrq},   {Label_Sd, v.sd},     {Label_Sclf, p.sclf},
        {Label_Jsjl, v.jsjl}, {Label_Hjgw, v.hjgw},   {Label_Ygbh, p.ygbh}, {Label_Ygdq, p.ygdq},
        {Label_Lxdh, v.lxdh}, {Label_Jsxq, v.jsxq},   {Label_Tsxx, p.tsxx},
    };
    for (const auto &[label, text] : values)
        screen::setText(label, text);
    screen::setText(Memo1, v.bz);
    Label_Ygbh->setVisible(!m_state.lockerBox);
    AdvEdit_Ygid->setVisible(m_state.lockerBox);
    SpeedButton3->setVisible(m_state.lockerBox);
    Button3->setVisible(m_state.downloadButton);
    if (DBGridEh1->isColumnVisible(2) != m_state.swipeStateColumn)
        DBGridEh1->setColumnVisible(2, m_state.swipeStateColumn);

    const Banner &b = m_state.banner;
    screen::setText(Label_Tsxx2, b.text);
    Panel6->setVisible(b.visible);
    if (b.visible) {
        placeBanner();
        Panel6->raise();
    }
    // A timer is enabled, not restarted: one that runs keeps its period.
    if (b.blinking && !Timer_Tsxx->isActive())
        Timer_Tsxx->start();
    else if (!b.blinking)
        Timer_Tsxx->stop();
    if (b.ending && !Timer_TsxxEnd->isActive())
        Timer_TsxxEnd->start();
    else if (!b.ending)
        Timer_TsxxEnd->stop();
    Panel_Zw->setVisible(m_state.fingerPanel);
    if (m_state.fingerPanel)
        Panel_Zw->raise();
}

void TForm1::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (width() > 1049)
        Panel1->move((width() - Panel1->width()) / 2, (height() - Panel1->height()) / 2);
    else
        Panel1->move(0, 0);
    Panel_Zw->move(width() / 2 - Panel_Zw->width() / 2, 132);
    placeBanner();
}

void TForm1::placeBanner()
{
    // The banner over the member panel, left-aligned with the swipe box,
    // below the card number, the name, the card type and the status: the
    // staff still see whom it is about and, for a refusal, why.
    const QPoint box = AdvEdit_Cx->mapTo(Panel1, QPoint(0, 0));
    const QWidget *panel3 = Panel1->findChild<QWidget *>(QStringLiteral("Panel3"));
    const int status = Label_Hyzt->mapTo(Panel1, QPoint(0, Label_Hyzt->height())).y() + 4;
    Panel6->move(box.x(), qMax(panel3 ? panel3->y() - 10 : 0, status));
}

// --- keys and events ---------------------------------------------------------------------------

bool TForm1::eventFilter(QObject *o, QEvent *e)
{
    if ((o == Panel6 || o == Label_Tsxx2) && e->type() == QEvent::MouseButtonPress) {
        Panel6Click();
        return true;
    }
    if (o == AdvEdit_Ygid && e->type() == QEvent::FocusIn)
        m_lockerKeys.reset();
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == AdvEdit_Ygid) {
        if (!enter) {
            if (!m_lockerKeys.started())
                m_lockerBefore = AdvEdit_Ygid->text();
            m_lockerKeys.key(k->key(), k->text());
            return false;
        }
        const QString card = m_lockerKeys.enter();
        if (card.isEmpty()) {
            SpeedButton3Click();
            return true;
        }
        // A card the reader typed into the locker box: the box gets back
        // what it held, and the card is looked up as a swipe.
        AdvEdit_Ygid->setText(m_lockerBefore);
        AdvEdit_Cx->setFocus();
        lookUp(card);
        return true;
    }
    if (o == AdvEdit_Cx && m_busy) {
        // Typed while a chain runs (a prompt is playing): kept apart and
        // searched after the chain, as the box is emptied at its end.
        if (enter) {
            const QString text = m_typedWhileBusy;
            m_typedWhileBusy.clear();
            recognise([this, text] { SelectHyxx(text, Xtcs_Hyznsk); });
        } else {
            m_typedWhileBusy += k->text();
        }
        return true;
    }
    if (o == AdvEdit_Cx) {
        if (m_state.swipeOnly && (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Copy)))
            return true;
        const QChar ch = enter ? QChar(13) : (k->text().isEmpty() ? QChar() : k->text().at(0));
        if (ch.isNull())
            return false;
        const bool search = Timer2->keyPressed(ch, m_state.swipeOnly);
        if (Timer2->enabled() && !m_swipePoll->isActive())
            m_swipePoll->start();
        if (search) {
            SpeedButton1Click();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TForm1::keyPressEvent(QKeyEvent *e)
{
    // Esc closes; the door reads no card (no F12).
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TForm1::closeEvent(QCloseEvent *e)
{
    if (msg::ask(QStringLiteral("是否要退出该系统?"), QStringLiteral("系统提示")))
        e->accept();
    else
        e->ignore();
}

// --- recognition ---------------------------------------------------------------------------------

void TForm1::recognise(std::function<void()> run)
{
    // A prompt plays inside the chain; what arrives meanwhile waits, so that
    // one chain never runs inside another.
    if (m_busy) {
        m_pending.push_back(std::move(run));
        return;
    }
    m_busy = true;
    run();
    while (!m_pending.empty()) {
        auto next = std::move(m_pending.front());
        m_pending.pop_front();
        next();
    }
    m_busy = false;
}

void TForm1::SpeedButton1Click()
{
    lookUp(AdvEdit_Cx->text());
}

void TForm1::lookUp(const QString &text)
{
    recognise([this, text] {
        BusyCursor busy;
        SelectHyxx(text, Xtcs_Hyznsk);
    });
}

void TForm1::clearSearch()
{
    AdvEdit_Cx->clear();
    AdvEdit_Cx->setFocus();
}

void TForm1::SelectHyxx(const QString &T_Str, bool Mhcx)
{
    // A blank box names nobody: a stray Enter (or the one that closed a
    // message) looks nothing up, where a search for any text would list
    // every member.
    if (T_Str.trimmed().isEmpty()) {
        clearSearch();
        return;
    }
    // The door finds members of every branch, whoever is signed in.
    LookupSettings s = LookupSettings::fromGlobals();
    s.showHyxx = false;
    // What the swipe reads of the card typed goes out with the look-up:
    // the panel, the photo and the check chain's checks. For a member
    // found by another number they are let go unused.
    ReadsAhead ahead;
    const QString card = T_Str.trimmed();
    PlanPanelReads(ahead, card);
    PlanImageRead(ahead, card, QStringLiteral("hy"));
    PlanCheckReads(ahead, card);
    switch (RunHyxxLookup(BuildHyxxSql(Member_SQL, T_Str, Mhcx, s), CDS_SelectHy)) {
    case LookupResult::Failed:
        AdvEdit_Cx->setFocus();
        return;
    case LookupResult::None:
        msg::info(QStringLiteral("查询的会员不存在，请重新输入！"), kInfo);
        PlayWav(kWavNoMember);
        clearSearch();
        return;
    case LookupResult::One:
        OpenHyxx();
        return;
    case LookupResult::Several:
        // Nobody is checked in until the operator picks the member; the
        // picker stands below "系统参数", as the desk's below its Button1.
        if (TF_SelectHy::pickFrom(CDS_SelectHy, Button1))
            OpenHyxx();
        else
            clearSearch();
        return;
    }
}

void TForm1::OpenHyxx()
{
    if (!CDS_SelectHy.active() || CDS_SelectHy.isEmpty())
        return;
    m_state.banner.hide();
    PanelState &p = m_state.panel;
    p = PanelState();
    p.member = PanelFromRow(CDS_SelectHy, Clock::today());
    frontdesk::Get_Ygxx(p.member.hykh, p.ygbh, p.ygdq);
    m_state.lockerBox = OffersDoorLocker(p.ygdq, Clock::today());
    // The locker box is typed into; the look-up proposes the held number.
    AdvEdit_Ygid->setText(m_state.lockerBox ? p.ygbh : QString());
    render();
    Get_Tsxx();
    LoadImage(p.member.hykh, QStringLiteral("hy"), Image_Zp);
    Hysk();
    Select_Hysk();
    clearSearch();
}

void TForm1::Get_Tsxx()
{
    QString text;
    if (!frontdesk::Get_Tsxx(m_state.panel.member.hykh, m_state.panel.ygdq, text))
        return;
    m_state.panel.tsxx = text;
    if (!text.isEmpty())
        m_state.banner.start(text);
    render();
}

void TForm1::Select_Hysk()
{
    frontdesk::Select_Hysk(m_state.panel.member.hykh, CDS_Hysk);
}

bool TForm1::Hysk()
{
    Steps ui(*this);
    return RunCheckin(CheckinMemberFrom(m_state.panel), ui) == CheckinOutcome::Done;
}

void TForm1::refuse(const QString &text, const QString &wav)
{
    m_state.panel.tsxx = text;
    m_state.banner.start(text);
    render();
    if (!wav.isEmpty())
        PlayWav(wav);
    AdvEdit_Cx->setFocus();
}

// --- banner ----------------------------------------------------------------------------------------

void TForm1::Timer_TsxxTimer()
{
    m_state.banner.blinkTick();
    render();
}

void TForm1::Timer_TsxxEndTimer()
{
    m_state.banner.endTick();
    render();
}

void TForm1::Panel6Click()
{
    m_state.banner.hide();
    render();
}

// --- buttons ---------------------------------------------------------------------------------------

void TForm1::Button1Click()
{
    // The dialog announces the switches it saves; the window follows them.
    TF_Xtcs dlg(this);
    lists::execDialog(&dlg);
    AdvEdit_Cx->setFocus();
}

void TForm1::Button2Click()
{
    m_state.panel = PanelState();
    m_state.lockerBox = false;
    m_state.banner.text.clear();
    m_state.banner.hide();
    AdvEdit_Ygid->clear();
    photo::clearPhoto(Image_Zp);
    CDS_Hysk.close();
    render();
    AdvEdit_Cx->setFocus();
}

void TForm1::Button3Click()
{
    // The desk's download dialog, decoding with the door's own engine.
    TF_Hyxx_Xzzw dlg({m_engine, QString()}, this);
    lists::execDialog(&dlg);
    AdvEdit_Cx->setFocus();
}

void TForm1::Button4Click()
{
    if (!m_state.panel.shown())
        return;
    TF_Picture dlg(this);
    const bool taken = lists::execDialog(&dlg) == QDialog::Accepted;
    AdvEdit_Cx->setFocus();
    if (!taken)
        return;
    photo::setPhoto(Image_Zp, dlg.jpeg());
    SaveImage(m_state.panel.member.hykh, QStringLiteral("hy"), Image_Zp);
}

void TForm1::Button5Click()
{
    if (!m_state.panel.shown())
        return;
    const QString name = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("JPEG (*.jpg *.jpeg)"));
    AdvEdit_Cx->setFocus();
    if (name.isEmpty())
        return;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly) || !photo::setPhoto(Image_Zp, f.readAll()))
        return;
    SaveImage(m_state.panel.member.hykh, QStringLiteral("hy"), Image_Zp);
}

// --- temporary lockers -------------------------------------------------------------------------------

void TForm1::SpeedButton3Click()
{
    // A number to correct keeps the focus in the locker box, its text
    // selected, and so does a locker the member turns out to hold: the next
    // Enter there gives it back. Else the focus goes back to the swipe box
    // (a click into the locker box gets it again). A card the reader types
    // into the locker box is taken as a swipe all the same (eventFilter).
    QWidget *next = AdvEdit_Cx;
    struct Refocus {
        QWidget *&to;
        ~Refocus() { to->setFocus(); }
    } after{next};
    const auto retype = [this, &next](const QString &text) {
        msg::info(text, kInfo);
        AdvEdit_Ygid->selectAll();
        next = AdvEdit_Ygid;
    };
    const QString number = AdvEdit_Ygid->text().trimmed();
    if (number.isEmpty()) {
        retype(QStringLiteral("衣柜编号不能为空，请重新输入！"));
        return;
    }
    PanelState &p = m_state.panel;
    const DoorLockerAction again(p.member.hykh);
    DataSet local;
    DataSet &packet = CM ? CM->CDS_Ygcz : local;
    if (!p.ygdq.isEmpty()) {
        // The member holds a locker: it goes back with its own deposit.
        FillDoorReturn(packet, p.ygbh, p.member.hykh, Get_Ygyj(Chain_ID, p.ygbh, p.member.hykh));
        {
            BusyCursor busy;
            if (!SendDoorReturn(packet))
                return;
        }
        p.ygbh.clear();
        p.ygdq.clear();
        AdvEdit_Ygid->clear();
        render();
        return;
    }
    DataSet locker;
    if (!FindDoorLocker(Chain_ID, number, locker))
        return;
    switch (DoorLockerVerdict(locker, p.member.hykh)) {
    case DoorLockerUse::Refused:
        retype(QStringLiteral("衣柜编号不存在，请重新输入！"));
        return;
    case DoorLockerUse::HeldByMember: {
        // Rented to this member already (the panel did not show it): said as
        // it is, and the panel shows it now, so the next Enter gives it back
        // when the door may.
        const QString ygdq = locker.asString(QStringLiteral("Ygxx_Dqrq"));
        msg::info(QStringLiteral("衣柜%1已租给该会员！").arg(locker.asString(QStringLiteral("Ygxx_ID"))), kInfo);
        if (OffersDoorLocker(ygdq, Clock::today())) {
            p.ygbh = locker.asString(QStringLiteral("Ygxx_ID"));
            p.ygdq = ygdq.isEmpty() ? packets::temporaryLockerEnd() : ygdq;
            render();
            next = AdvEdit_Ygid;
        }
        return;
    }
    case DoorLockerUse::HandOut:
        break;
    }
    FillDoorRental(packet, locker, p.member.hykh, Clock::today());
    {
        BusyCursor busy;
        if (!SendDoorRental(packet))
            return;
    }
    p.ygbh = locker.asString(QStringLiteral("Ygxx_ID"));
    p.ygdq = packets::temporaryLockerEnd();
    render();
}

// --- fingerprints --------------------------------------------------------------------------------------

void TForm1::ZKFPEngX1ImageReceived()
{
    m_state.fingerPanel = true;
    render();
}

void TForm1::Select_FingerPrint(const QByteArray &tpl)
{
    const QString card =
        m_engine ? FindFingerprintCard(*m_engine, apppaths::file(QStringLiteral("FingerPrint")), tpl) : QString();
    m_state.fingerPanel = false;
    render();
    if (!card.isEmpty()) {
        SelectHyxx(card, true);
        return;
    }
    if (msg::ask(QStringLiteral("在本地未找到指纹信息，是否要从服务器上下载指纹信息?")))
        Button3Click();
}

} // namespace gate
