/*
 * Runs the program's start sequence behind a frameless splash dialog. Showing the dialog starts a
 * one-second timer whose first tick runs the sequence: connect to the server, load the settings,
 * then update member and locker expiry. Each stage reports its text through a callback that
 * repaints the label. The dialog is accepted whether or not the connection came up, so the caller
 * has to look at the connected flag in the state, not at the dialog result.
 */
#include "core/deskshell/Splash.h"

#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/shell/Setup.h"
#include "core/shell/ShellHooks.h"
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

} // namespace

// Only a failed LinkData gives false. The results of the later steps are not examined, so true
// means that the connection stands.
bool RunStartSequence(const std::function<void(const QString &)> &status)
{
    auto say = [&](const QString &t) {
        if (status)
            status(t);
    };
    auto &h = shell::hooks();
    say(QStringLiteral("正在连接服务器...."));
    Open_Server();
    shell::pause(1500);
    if (!LinkData())
        return false;
    shell::pause(500);

    say(QStringLiteral("正在加载系统参数...."));
    Set_Setup();
    if (h.LoadTree_Splx)
        h.LoadTree_Splx();
    if (h.SMS_dl)
        h.SMS_dl();
    // The steps block the event loop, so pending paints and other events get their turn here
    // between them.
    processEvents();

    say(QStringLiteral("正在更新会员信息...."));
    // A hook that is set replaces the direct server call. Otherwise the Saving object has to stay
    // in scope until CallServer returns.
    if (h.Update_Hydq) {
        h.Update_Hydq();
    } else {
        const Saving saving(QStringLiteral("会员到期更新"));
        CallServer([](TServerMethods1Client &s, QString &r) { return s.Update_Hydq(r); });
    }
    processEvents();

    say(QStringLiteral("正在更新衣柜信息...."));
    if (h.Update_Ygdq) {
        h.Update_Ygdq();
    } else {
        const Saving saving(QStringLiteral("衣柜到期更新"));
        CallServer([](TServerMethods1Client &s, QString &r) { return s.Update_Ygdq(r); });
    }
    processEvents();

    say(QStringLiteral("正在验证用户信息...."));
    processEvents();
    return true;
}

// --- TF_Welcome -----------------------------------------------------------------

TF_Welcome::TF_Welcome(QWidget *parent) : QDialog(parent)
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
    setLayout(ui::column({ui::stretch(3), Label1, ui::stretch(1)}));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TF_Welcome::Timer1Timer);
    // Centres by the top-left corner: a work area of 1920x1040 at the origin has its centre at
    // (959, 519), less (259, 149) for the dialog, giving (700, 370).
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
    p.drawText(QRect(0, 40, width(), 80), Qt::AlignCenter, QStringLiteral("澜岳瑜伽会所管理系统"));
}

void TF_Welcome::Timer1Timer()
{
    // The timer repeats and the sequence processes events, so a tick left running could start the
    // sequence a second time.
    Timer1->stop();
    m_state.connected = RunStartSequence([this](const QString &t) {
        m_state.status = t;
        render();
    });
    accept();
}

void TF_Welcome::render()
{
    screen::setText(Label1, m_state.status);
    // An immediate repaint, because a queued one would wait until the blocking step that follows
    // has ended.
    Label1->repaint();
}
