/*
 * Records staff punches for the work period that is open now. Button1Click() loads the rules,
 * finds the period and fills today's list; the punches that follow are judged against that result
 * until it runs again. A person arrives by fingerprint or through the picker, and both ways end in
 * Select_Ygxx(), which refuses repeats, stores the punch and adds it to the list. The methods
 * change m_state and call render() to show it, while the photo, the running clock and the grid are
 * updated directly. Timer1 clears the person from the screen after ten seconds.
 */
#include "backoffice/attendance/p_Ygkq_Ygkq.h"

#include "backoffice/logic/StaffLogic.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/net/NetTime.h"
#include "core/state/AppState.h"
#include "members/logic/FrontDeskLogic.h"
#include "members/pickers/p_SelectYg.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using attendance::Mode;

// The staff member's name, status and time of the last punch, and the
// picker button.
QGroupBox *TF_Ygkq_Ygkq::buildStaffGroup()
{
    QGroupBox *who = ui::groupBox(this, QStringLiteral("员工考勤信息(直接按指纹即可)"));
    Label_Ygmc = ui::label(who, QString(), "Label_Ygmc");
    Label_Kqzt = ui::label(who, QString(), "Label_Kqzt");
    Label_Kqsj = ui::label(who, QString(), "Label_Kqsj");
    Label_Ts = ui::label(who, QString(), "Label_Ts");
    SpeedButton1 = ui::speedButton(who, "SpeedButton1", QStringLiteral("选"));
    who->setLayout(ui::grid({
        {ui::label(who, QStringLiteral("员工姓名：")), 0, 0},
        {Label_Ygmc, 0, 1},
        {SpeedButton1, 0, 2},
        {ui::label(who, QStringLiteral("考勤状态：")), 1, 0},
        {Label_Kqzt, 1, 1},
        {ui::label(who, QStringLiteral("考勤时间：")), 2, 0},
        {Label_Kqsj, 2, 1},
        {Label_Ts, 3, 0, 1, 3},
    }));
    return who;
}

// "当班时间": the current period's times, the clock and 刷新时间.
QGroupBox *TF_Ygkq_Ygkq::buildShiftGroup()
{
    QGroupBox *when = ui::groupBox(this, QStringLiteral("当班时间"));
    Label_Sdmc = ui::label(when, QString(), "Label_Sdmc");
    Label_Sbsj = ui::label(when, QString(), "Label_Sbsj");
    Label_Xbsj = ui::label(when, QString(), "Label_Xbsj");
    Label_Now = ui::label(when, QString(), "Label_Now");
    // Label15 and Label17 start empty because render() words them for signing in or signing out.
    Label15 = ui::label(when, QString(), "Label15");
    Label_Ksqd = ui::label(when, QString(), "Label_Ksqd");
    Label17 = ui::label(when, QString(), "Label17");
    Label_Jsqd = ui::label(when, QString(), "Label_Jsqd");
    Button1 = ui::button(when, "Button1", QStringLiteral("刷新时间"));
    when->setLayout(ui::grid({
        {ui::label(when, QStringLiteral("时段名称：")), 0, 0},
        {Label_Sdmc, 0, 1},
        {ui::label(when, QStringLiteral("上班时间：")), 1, 0},
        {Label_Sbsj, 1, 1},
        {ui::label(when, QStringLiteral("下班时间：")), 2, 0},
        {Label_Xbsj, 2, 1},
        {ui::label(when, QStringLiteral("当前时间：")), 3, 0},
        {Label_Now, 3, 1},
        {Label15, 4, 0},
        {Label_Ksqd, 4, 1},
        {Label17, 5, 0},
        {Label_Jsqd, 5, 1},
        {Button1, 6, 1},
    }));
    return when;
}

QGroupBox *TF_Ygkq_Ygkq::buildPhotoGroup()
{
    Image_zp = ui::label(this, QString(), "Image_zp");
    Image_zp->setFixedSize(120, 150);
    // The picture is stretched to fill the 120 by 150 label, whatever its own proportions.
    Image_zp->setScaledContents(true);
    return ui::group(this, QStringLiteral("员工照片"), ui::column({Image_zp}));
}

// "当班考勤记录": today's punches of the period.
QGroupBox *TF_Ygkq_Ygkq::buildRecordsGroup()
{
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Ygkq,
                                {{"Personnel_Mc", "员工姓名", 90, lists::Foot::Caption}, {"Ygqkjl_zt", "考勤状态", 70, lists::Foot::Count},
                                 {"Ygqkjl_rq", "考勤时间", 140}, {"Ygqkjl_Sd", "时段名称", 80}, {"Ygqkjl_QdQt", "签到/签退", 70},
                                 {"Ygqkjl_CdZdsj", "迟到/早退时间", 90}, {"Ygqkjl_Sbsj", "上班时间", 70},
                                 {"Ygqkjl_Xbsj", "下班时间", 70}});
    return ui::group(this, QStringLiteral("当班考勤记录"), ui::column({DBGridEh1}));
}

TF_Ygkq_Ygkq::TF_Ygkq_Ygkq(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Ygkq_Ygkq"));
    setWindowTitle(QStringLiteral("员工考勤"));

    QHBoxLayout *top = ui::row({ui::stretched(buildStaffGroup(), 2), ui::stretched(buildShiftGroup(), 2),
                                ui::stretched(buildPhotoGroup(), 1)});
    Panel_Zw = ui::label(this, QStringLiteral("正在采集指纹...."), "Panel_Zw");
    Panel_Zw->setProperty("Tag", 99); // keeps the system look under the skin
    Panel_Zw->setAlignment(Qt::AlignCenter);
    setLayout(ui::column({top, Panel_Zw, ui::stretched(buildRecordsGroup())}));

    // Timer1 is only set up here; Select_Ygxx() starts it. It is a repeating timer, so
    // Timer1Timer() has to stop it to make it fire once per person.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // This clock refreshes one label and bypasses render(). It shows Clock::now(), which can
    // differ from the time stored with a punch, as that comes from Get_Time().
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this,
            [this] { Label_Now->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))); });
    m_clock->start();
    // Without this the label would stay empty until the first tick, a second later.
    Label_Now->setText(Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    m_engine = appState().run().devices.fingerprint;
    SetDBGrid(this);
    // Comes last because it ends in render(), which needs all the labels to exist.
    Button1Click();
}

void TF_Ygkq_Ygkq::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Whether network time is used is decided by NetSj in the loaded rules row. With the rules not
// loaded or the table empty the answer is false, so CDS has to be filled before the first call.
QString TF_Ygkq_Ygkq::Get_Time() const
{
    const bool network = CDS.active() && !CDS.isEmpty() && CDS.asBoolean(QStringLiteral("NetSj"));
    return PunchTimeText(network);
}

void TF_Ygkq_Ygkq::render()
{
    const State &s = m_state;
    screen::setText(Label_Sdmc, s.periodName);
    screen::setText(Label_Sbsj, s.period.on);
    screen::setText(Label_Xbsj, s.period.off);
    screen::setText(Label_Ksqd, s.windowFrom);
    screen::setText(Label_Jsqd, s.windowTo);
    // Mode::None counts as not signing out, so the captions then read as for signing in.
    const bool out = s.mode == Mode::SignOut;
    screen::setText(Label15, out ? QStringLiteral("开始签退：") : QStringLiteral("开始签到："));
    screen::setText(Label17, out ? QStringLiteral("结束签退：") : QStringLiteral("结束签到："));
    screen::setText(Label_Ygmc, s.staffName);
    screen::setText(Label_Kqzt, s.status);
    screen::setText(Label_Kqsj, s.moment);
    screen::setText(Label_Ts, s.prompt);
    Panel_Zw->setVisible(s.fingerPanel);
}

// Works out the current period and reloads its list. Mode, period and window stay fixed until the
// next call, so a screen left open across a change of period needs 刷新时间.
void TF_Ygkq_Ygkq::Button1Click()
{
    Select_SQL(QStringLiteral("select * from Kq_Setup"), CDS);
    // The rules must be loaded first, since Get_Time() on the next line reads them.
    const QString now = Get_Time();
    DataSet periods;
    Select_SQL(attendance::periodsSql(), periods);
    const QVector<attendance::Period> list = attendance::periodsFrom(periods);
    // Only the time of day is compared: from a text ending in "08:30:00" the last eight characters
    // are passed on. The text must therefore end in hh:mm:ss.
    const attendance::Current c = attendance::currentPeriod(list, now.right(8));
    m_state.mode = c.mode;
    // This name stands when no period is open. It also goes into the list query below, so the list
    // is replaced in that case too.
    m_state.periodName = QStringLiteral("无签到时段");
    if (c.mode != Mode::None) {
        // With no period the other labels keep what they showed.
        m_state.period = list[c.period];
        m_state.periodName = m_state.period.name;
        const bool in = c.mode == Mode::SignIn;
        m_state.windowFrom = in ? m_state.period.signInFrom : m_state.period.signOutFrom;
        m_state.windowTo = in ? m_state.period.signInTo : m_state.period.signOutTo;
    }
    // The list is chosen by the PC's date, whatever the time server says.
    Select_SQL(attendance::punchListSql(Chain_ID, m_state.periodName, Clock::today().toString(QStringLiteral("yyyy-MM-dd")),
                                        c.mode),
               CDS_Ygkq);
    render();
}

// The panel stays up until Select_FingerPrint() takes it down; neither the timer nor a refresh
// does so.
void TF_Ygkq_Ygkq::showFingerPanel()
{
    m_state.fingerPanel = true;
    render();
}

// Looks the template up among the local ones and passes the name found to Select_Ygxx(). With no
// open period it stops before any matching.
void TF_Ygkq_Ygkq::Select_FingerPrint(const QByteArray &tpl)
{
    if (m_state.mode == Mode::None) {
        m_state.prompt = QStringLiteral("提示信息：没有签到时段不能登记。");
        m_state.fingerPanel = false;
        render();
        return;
    }
    // Without a reader engine the name stays empty, which leads to the same question as a print
    // that was not found.
    const QString name = m_engine ? frontdesk::FindFingerprintCard(*m_engine, staff::templateFolder(), tpl) : QString();
    // The panel is hidden before the question below can open, so it does not claim to be
    // collecting while the user answers.
    m_state.fingerPanel = false;
    render();
    if (!name.isEmpty()) {
        Select_Ygxx(name);
        return;
    }
    // The runner is called only if one is found under this name. The print is not matched again
    // afterwards, so the person has to put the finger down once more.
    if (msg::ask(QStringLiteral("在本地未找到指纹信息，是否要从服务器上下载指纹信息?")))
        if (auto run = shell::dialogRunner(QStringLiteral("TF_Ygxx_Xzzw")))
            run();
}

// The way in without a fingerprint. A cancelled dialog or an empty name changes nothing.
void TF_Ygkq_Ygkq::SpeedButton1Click()
{
    TF_SelectYg dlg(this);
    dlg.setWindowTitle(QStringLiteral("选择员工"));
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    const QString name = dlg.outcome().name;
    if (!name.isEmpty())
        Select_Ygxx(name);
}

// Identifies the person, checks for a repeat, judges the punch, stores it and shows it, in that
// order. Every exit after the staff query has succeeded calls render(), so the prompt always
// matches the outcome.
void TF_Ygkq_Ygkq::Select_Ygxx(const QString &name)
{
    // Restarting gives each person the full ten seconds: a second one arriving after seven is
    // shown until second seventeen, not cleared at ten.
    Timer1->stop();
    Timer1->start();
    DataSet found;
    if (!Select_SQL(attendance::punchStaffSql(name, Chain_Name), found))
        return;
    if (found.isEmpty()) {
        m_state.prompt = QStringLiteral("提示信息：登记失败，未找到员工信息！");
        render();
        return;
    }
    // From here on the name as stored is used, not the one passed in, because the repeat check,
    // the photo and the record all go by it.
    m_state.staffName = found.asString(QStringLiteral("Personnel_Mc"));
    // The repeat check compares names with the rows in the list, which hold one period and one
    // kind of punch. If the list is closed or lacks the column, nameAt is -1 and the loop does not
    // run.
    const int nameAt = CDS_Ygkq.active() ? CDS_Ygkq.fieldIndex(QStringLiteral("Personnel_Mc")) : -1;
    for (int i = 0; nameAt >= 0 && i < CDS_Ygkq.recordCount(); ++i)
        if (CDS_Ygkq.valueAt(i, nameAt).toString() == m_state.staffName) {
            m_state.prompt = QStringLiteral("提示信息：登记失败，该员工已经做过登记了！");
            render();
            return;
        }
    m_state.moment = Get_Time();
    // Clears the last person's status, which would otherwise stand beside the new name if the
    // punch ends without a result.
    m_state.status.clear();
    LoadImage(m_state.staffName, QStringLiteral("yg"), Image_zp);
    // With no open period the person, photo and time are shown, but nothing is judged or stored.
    if (m_state.mode == Mode::None) {
        render();
        return;
    }
    const attendance::PunchRecord r = attendance::judgePunch(m_state.staffName, m_state.moment, m_state.period,
                                                             m_state.mode, attendance::rulesFrom(CDS));
    const Saving saving(QStringLiteral("员工%1考勤").arg(m_state.staffName));
    if (!Exec_SQL(attendance::punchInsertSql(r, U_Name, Chain_ID), saving)) {
        // Nothing stored: no prompt of success and no list row, so the
        // same person may try again.
        m_state.prompt = QStringLiteral("提示信息：登记失败，请重新登记！");
        render();
        return;
    }
    m_state.status = r.status;
    m_state.prompt = attendance::punchPrompt(r.status);
    // The new row is added locally instead of running the query again. The loop above then finds
    // it, so a second try by the same person is refused at once.
    if (CDS_Ygkq.active()) {
        CDS_Ygkq.first();
        CDS_Ygkq.insert();
        CDS_Ygkq.setValue(QStringLiteral("Personnel_Mc"), r.name);
        CDS_Ygkq.setValue(QStringLiteral("Ygqkjl_zt"), r.status);
        CDS_Ygkq.setValue(QStringLiteral("Ygqkjl_rq"), r.moment);
        CDS_Ygkq.setValue(QStringLiteral("Ygqkjl_Sd"), r.period);
        CDS_Ygkq.setValue(QStringLiteral("Ygqkjl_Sbsj"), r.on);
        CDS_Ygkq.setValue(QStringLiteral("Ygqkjl_Xbsj"), r.off);
        CDS_Ygkq.setValue(QStringLiteral("Ygqkjl_CdZdsj"), r.minutes);
        CDS_Ygkq.setValue(QStringLiteral("Ygqkjl_QdQt"), attendance::punchKind(r.mode));
        CDS_Ygkq.post();
    }
    render();
}

// Clears the person but keeps the period, the window and the list, so the next punch can follow
// directly. It runs only after Select_Ygxx() has started the timer; a prompt set by
// Select_FingerPrint() alone does not start it.
void TF_Ygkq_Ygkq::Timer1Timer()
{
    Timer1->stop();
    m_state.prompt = QStringLiteral("提示信息：请按指纹登记");
    m_state.staffName.clear();
    m_state.status.clear();
    m_state.moment.clear();
    // The photo is not part of m_state, so render() would leave the last person's picture
    // standing.
    photo::clearPhoto(Image_zp);
    render();
}
