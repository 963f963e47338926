/*
 * Runs the start sequence behind a splash window. Showing the window starts a timer whose first
 * tick runs the whole sequence within that one call; each step's text travels through a callback
 * into the window's state and label. The sequence connects first and stops if that fails, then
 * runs the loading, member and locker steps in order, skipping those left empty. The window closes
 * either way and keeps the outcome in its state.
 */
#include "core/shell/Splash.h"

#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Setup.h"
#include "core/shell/SetSetup.h"
#include "core/public/ShellHooks.h"
#include "core/net/KeptSaves.h"
#include "core/shell/Startup.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

// --- start sequence -----------------------------------------------------------

namespace {

void processEvents()
{
    QCoreApplication::processEvents();
}

// A housekeeping step of the desk: the shell's hook when one is filled,
// else the direct call.
std::function<void()> hookOr(const std::function<void()> &hook, std::function<void()> direct)
{
    // The choice falls when the steps are assembled, so a hook filled after that is not picked up.
    return hook ? hook : std::move(direct);
}

} // namespace

bool RunStartSequence(const std::function<void(const QString &)> &status, const StartSteps &steps)
{
    auto say = [&](const QString &t) {
        if (status)
            status(t);
    };
    say(QStringLiteral("正在连接服务器...."));
    Open_Server();
    shell::pause(1500);
    // Only the connection can end the sequence early; the later steps return nothing, so their
    // failures do not change the result.
    if (!LinkData())
        return false;
    shell::pause(500);

    say(QStringLiteral("正在加载系统参数...."));
    if (steps.load)
        steps.load();
    // Handles the events that queued up during the step, since control does not return to the
    // event loop between steps.
    processEvents();

    say(QStringLiteral("正在更新会员信息...."));
    if (steps.updateMembers)
        steps.updateMembers();
    processEvents();

    say(QStringLiteral("正在更新衣柜信息...."));
    if (steps.updateLockers)
        steps.updateLockers();
    processEvents();

    say(QStringLiteral("正在验证用户信息...."));
    processEvents();
    return true;
}

bool RunStartSequence(const std::function<void(const QString &)> &status)
{
    auto &h = shell::hooks();
    StartSteps desk;
    // These hooks are looked up when the step runs, unlike the two housekeeping hooks below, which
    // are copied now.
    desk.load = [&h] {
        Set_Setup();
        if (h.LoadTree_Splx)
            h.LoadTree_Splx();
        if (h.SMS_dl)
            h.SMS_dl();
    };
    desk.updateMembers = hookOr(h.Update_Hydq, [] {
        // The Saving object lives until the lambda returns and so spans the server call.
        const Saving saving(QStringLiteral("会员到期更新"));
        CallServer([](TServerMethods1Client &s, QString &r) { return s.Update_Hydq(r); });
    });
    desk.updateLockers = hookOr(h.Update_Ygdq, [] {
        const Saving saving(QStringLiteral("衣柜到期更新"));
        CallServer([](TServerMethods1Client &s, QString &r) { return s.Update_Ygdq(r); });
    });
    return RunStartSequence(status, desk);
}

// --- TF_Welcome -----------------------------------------------------------------

TF_Welcome::TF_Welcome(Input in, QWidget *parent) : QDialog(parent), m_in(std::move(in))
{
    setObjectName(QStringLiteral("F_Welcome"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(520, 300);
    Label1 = ui::label(this, QString(), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    f.setPixelSize(16);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // The stretches put three quarters of the spare height above the label, which keeps it below
    // the title painted between y 40 and 120.
    setLayout(ui::column({ui::stretch(3), Label1, ui::stretch(1)}));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TF_Welcome::Timer1Timer);
    // Subtracting the window's own centre turns the screen centre into a top-left corner: with
    // 1920x1080 available, (959, 539) minus (259, 149) puts the window at (700, 390).
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    render();
}

void TF_Welcome::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Timer1->start();
}

void TF_Welcome::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(38, 92, 140));
    g.setColorAt(1, QColor(20, 140, 120));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 230));
    QFont f = font();
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 40, width(), 80), Qt::AlignCenter, m_in.title);
}

void TF_Welcome::Timer1Timer()
{
    // The timer repeats, and the sequence processes events while it runs. Its pauses alone ask for
    // 2000 ms against an interval of 1000 ms, so without this stop a second tick could start the
    // sequence again inside the first.
    Timer1->stop();
    const auto status = [this](const QString &t) {
        m_state.status = t;
        render();
    };
    m_state.connected = m_in.sequence ? m_in.sequence(status) : RunStartSequence(status);
    // The dialog is accepted even when the connection failed, so callers must ask connected() and
    // not rely on the dialog's result code.
    accept();
}

void TF_Welcome::render()
{
    screen::setText(Label1, m_state.status);
    Label1->repaint();
}
