/*
 * Finds a running program by scanning /proc, starts the server program when none runs, and brings
 * up the connection. LinkData takes the address from the ini file, lets a deployment address
 * replace it, and then alternates between Load_Server and the address dialog until one address
 * connects. The dialog tests with the same Load_Server call and keeps the address that passed in
 * m_state; textsChanged derives from it whether saving is allowed, and render passes that to the
 * button. Saving writes the ini keys that GetServer reads at the next start.
 */
#include "core/shell/Startup.h"

#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/DeploySettings.h"
#include "core/public/AppPaths.h"
#include "core/public/ShellHooks.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

namespace {

const QString kUser = QStringLiteral("user");

// The program a process runs as the system reports it: the target of
// /proc/<pid>/exe, the first word of its command line and its short name
// (a script started by its own name shows that name only there). Later
// arguments are never a program's name: a pager, an editor or a debugger
// holding the server's file is not the server.
QStringList processNames(const QString &pidDir)
{
    QStringList names;
    const QString exe = QFileInfo(pidDir + QStringLiteral("/exe")).symLinkTarget();
    // The link target is empty when it may not be read; the other two sources can still name the
    // process. The system appends " (deleted)", 10 characters, once the program file was removed
    // or replaced, as when a server is updated while it runs.
    if (!exe.isEmpty())
        names << (exe.endsWith(QLatin1String(" (deleted)")) ? exe.chopped(10) : exe);
    QFile cmd(pidDir + QStringLiteral("/cmdline"));
    if (cmd.open(QIODevice::ReadOnly)) {
        const QByteArray all = cmd.read(4096);
        // Arguments are separated by zero bytes. Kernel threads have an empty command line, so
        // their first entry is empty and is left out.
        const QList<QByteArray> args = all.split('\0');
        if (!args.isEmpty() && !args.first().isEmpty())
            names << QString::fromLocal8Bit(args.first());
    }
    QFile comm(pidDir + QStringLiteral("/comm"));
    if (comm.open(QIODevice::ReadOnly))
        names << QStringLiteral("comm:") + QString::fromLocal8Bit(comm.readAll()).trimmed();
    return names;
}

} // namespace

bool FindProcess(const QString &AFileName)
{
    const QString wanted = AFileName.toUpper();
    if (wanted.isEmpty())
        return false;
    bool found = false;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &e : entries) {
        bool isPid = false;
        e.toLongLong(&isPid);
        if (!isPid)
            continue;
        for (const QString &n : processNames(proc.filePath(e))) {
            if (n.startsWith(QLatin1String("comm:"))) {
                // The short name holds at most 15 characters.
                const QString c = n.mid(5).toUpper();
                // PRANASERVER has 11 characters and must match in full, so a process named PRANA
                // does not count. For a wanted name of 20 characters, a short name of 15 that
                // begins it is accepted, since the rest was cut off.
                if (c == wanted || (c.size() == 15 && wanted.startsWith(c)))
                    found = true;
                continue;
            }
            const QString upper = n.toUpper();
            if (upper == wanted || QFileInfo(n).fileName().toUpper() == wanted)
                found = true;
        }
    }
    return found;
}

// False covers a switched-off setting, a server already running and a failed start alike, so it
// does not mean that no server is there.
bool Open_Server(const QString &program)
{
    const int softVer = IniFile(apppaths::sysSetupIni()).readInteger(kUser, QStringLiteral("SoftVer"), 0);
    if (softVer != 1 && softVer != 2)
        return false;
    if (FindProcess(program))
        return false;
    if (!QProcess::startDetached(apppaths::file(program), {}))
        return false;
    // startDetached returns once the program is launched; the wait gives it time to come up before
    // the caller goes on.
    shell::pause(1500);
    return true;
}

// Returns true even when the keys are missing, so callers judge by an empty host, as LinkData
// does.
bool GetServer(QString &server_name, QString &server_port)
{
    IniFile ini(apppaths::sysSetupIni());
    server_name = ini.readString(kUser, QStringLiteral("server_name"));
    server_port = ini.readString(kUser, QStringLiteral("server_port"));
    return true;
}

bool LinkData()
{
    GetGUID();
    QString host, port;
    GetServer(host, port);
    const DeploySettings deploy = DeploySettings::load();
    // Host and port are replaced together, so a saved port is never combined with the deployment's
    // host.
    if (!deploy.fixedHost.isEmpty()) {
        host = deploy.fixedHost;
        port = deploy.fixedPort;
    }
    // No address yet: ask for one first. Either way the start-up goes on
    // only with an open connection.
    bool ask = host.trimmed().isEmpty();
    // A saved address is tried first without asking. If it fails, the dialog opens with it filled
    // in, and each further failure reopens the dialog with the last address entered.
    for (;;) {
        if (ask) {
            TF_Set_Data dlg({host, port});
            if (dlg.exec() != QDialog::Accepted)
                return false; // the program's end was intercepted
            host = dlg.outcome().host;
            port = dlg.outcome().port;
        }
        if (Load_Server(host, port))
            return true;
        ask = true;
    }
}

// --- TF_Set_Data ---------------------------------------------------------------

TF_Set_Data::TF_Set_Data(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Data"));
    setWindowTitle(QStringLiteral("数据库设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Edit1 = ui::lineEdit(this, "Edit1", ui::kNotSaved);
    Edit1->setText(in.host);
    Edit2 = ui::lineEdit(this, "Edit2", ui::kNotSaved);
    Edit2->setText(in.port);
    Button1 = ui::button(this, "Button1", QStringLiteral("测试"));
    Button2 = ui::button(this, "Button2", QStringLiteral("保存"));
    Button3 = ui::button(this, "Button3", QStringLiteral("退出"));
    // Without this, Enter in a box would also press one of the buttons; here it moves from the
    // host to the port and then runs the test.
    for (QPushButton *b : {Button1, Button2, Button3}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    QGridLayout *grid =
        ui::captionGrid(this, {{QStringLiteral("服务器地址："), Edit1}, {QStringLiteral("端口号："), Edit2}});
    setLayout(ui::column({grid, ui::row({Button1, Button2, Button3})}));
    setMinimumWidth(320);

    connect(Button1, &QPushButton::clicked, this, &TF_Set_Data::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Set_Data::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TF_Set_Data::Button3Click);
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Edit2->setFocus(); });
    connect(Edit2, &QLineEdit::returnPressed, this, &TF_Set_Data::Button1Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TF_Set_Data::textsChanged);
    connect(Edit2, &QLineEdit::textChanged, this, &TF_Set_Data::textsChanged);
    render();
}

TF_Set_Data::Result TF_Set_Data::outcome() const
{
    return {Edit1->text().trimmed(), Edit2->text().trimmed()};
}

void TF_Set_Data::render()
{
    Button2->setEnabled(m_state.saveEnabled);
}

// Runs after each edit and each successful test. With host srv and port 8000 tested, typing 80001
// disables saving, and deleting the 1 enables it again without a new test.
void TF_Set_Data::textsChanged()
{
    // "保存" stores what was tested, never an address typed afterwards.
    m_state.saveEnabled = m_state.tested && Edit1->text().trimmed() == m_state.testedHost
                          && Edit2->text().trimmed() == m_state.testedPort;
    render();
}

void TF_Set_Data::Button1Click()
{
    const QString host = Edit1->text().trimmed();
    const QString port = Edit2->text().trimmed();
    if (Load_Server(host, port)) {
        m_state.tested = true;
        m_state.testedHost = host;
        m_state.testedPort = port;
        // The texts did not change, so no textChanged signal comes; the button has to be refreshed
        // here.
        textsChanged();
        msg::info(QStringLiteral("连接服务器成功！"));
    } else {
        msg::info(QStringLiteral("连接服务器失败！"));
    }
}

void TF_Set_Data::Button2Click()
{
    const QString host = Edit1->text().trimmed();
    const QString port = Edit2->text().trimmed();
    if (host.isEmpty()) {
        msg::info(QStringLiteral("服务器地址不能为空！"));
        Edit1->setFocus();
        return;
    }
    if (port.isEmpty()) {
        msg::info(QStringLiteral("端口号不能为空！"));
        Edit2->setFocus();
        return;
    }
    if (!m_state.saveEnabled)
        return;
    IniFile ini(apppaths::sysSetupIni());
    if (!ini.writeString(kUser, QStringLiteral("server_name"), host)
        || !ini.writeString(kUser, QStringLiteral("server_port"), port)) {
        // The connection works; only remembering it failed. Say so and go
        // on with the tested address.
        msg::info(QStringLiteral("保存服务器设置失败：") + ini.fileName());
    }
    accept();
}

void TF_Set_Data::Button3Click()
{
    reject();
}

void TF_Set_Data::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Accepting, cancelling and closing the window all pass through here. The base call comes first,
// so that exec() ends with the rejected result if terminateProgram returns, and LinkData can then
// return false.
void TF_Set_Data::done(int r)
{
    QDialog::done(r);
    if (r != QDialog::Accepted)
        shell::terminateProgram(0);
}
