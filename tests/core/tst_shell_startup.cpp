// Start-up: the single-instance lock, starting the local server, the
// server-address dialog and the connection loop, against a real
// Pranaserver where a connection is needed.

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/ShellHooks.h"
#include "core/shell/SingleInstance.h"
#include "core/shell/Splash.h"
#include "core/shell/Startup.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {

// Drives program start-up step by step, with the user's part played by code that fills in and
// closes the address dialog. Addresses travel through ini files in a temporary folder: a test
// writes them, LinkData reads them, and a saved dialog writes them back. Requests to end the
// program are collected in a list of exit codes, so the tests can go on and compare them. The
// server and the ini files are shared by the tests, while messages and exit codes are cleared
// before each one.
QString unusedPort()
{
    QTcpServer s;
    // Port 0 makes the system choose a free port. With the listener closed again, a connection to
    // that number is refused, which gives the tests an address that fails quickly.
    s.listen(QHostAddress::LocalHost, 0);
    return QString::number(s.serverPort()); // closed again when s goes
}

} // namespace

class TstShellStartup : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    QList<int> exits;

    // The path is asked for on each call, so it follows the base folder set in initTestCase.
    IniFile ini() { return IniFile(apppaths::sysSetupIni()); }
    void setAddress(const QString &host, const QString &port)
    {
        ini().writeString(QStringLiteral("user"), QStringLiteral("server_name"), host);
        ini().writeString(QStringLiteral("user"), QStringLiteral("server_port"), port);
    }
    IniFile deploy() { return IniFile(apppaths::file(QCoreApplication::applicationName() + QStringLiteral(".deploy.ini"))); }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        // Records the exit code in place of ending the process, which would take the test run down
        // with it.
        shell::setTerminateHandler([this](int code) { exits << code; });
        shell::setPauseScale(0);
        GetGUID(); // the identity of the run, made before any connection (LinkData)
        QVERIFY(server.start());
    }
    void init()
    {
        sink.clear();
        exits.clear();
    }
    void cleanupTestCase()
    {
        // The handler captured this object and must not stay installed after it.
        shell::setTerminateHandler({});
        setMessageSink(nullptr);
    }

    void secondStartIsRefusedAndFirstKeepsItsLock()
    {
        // The random part keeps the lock apart from those of other test runs and of a real copy of
        // the program.
        const QString name = QStringLiteral("PranaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance first(name);
        QVERIFY(first.tryLock());
        QVERIFY(!AcquireSingleInstance(name));
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("程序已经运行！"));
        QCOMPARE(sink.last().title, QStringLiteral("提示信息"));
        // Asking again through the object that already holds the lock succeeds. A second object
        // with the same name is refused, even inside the same process.
        QVERIFY(first.tryLock()); // still held by the first
        QVERIFY(!SingleInstance(name).tryLock());
    }

    // One copy per account and session: the lock is in the account's own
    // folder, another session has its own, and a crashed copy's lock does
    // not stop the next start.
    void lockIsPerSessionAndAStaleOneIsTakenOver()
    {
        const QString name = QStringLiteral("PranaTest-") + QUuid::createUuid().toString(QUuid::Id128);
        SingleInstance here(name);
        const QFileInfo lock(here.lockPath());
        // The lock has to sit in a folder below or beside the common temp folder, not directly in
        // it, owned by this account and closed to writing by group and others.
        QVERIFY(lock.absolutePath() != QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(QFileInfo(lock.absolutePath()).ownerId(), ::getuid());
        QVERIFY(!(QFile::permissions(lock.absolutePath()) & (QFile::WriteGroup | QFile::WriteOther)));
        // The session text is part of what makes the path: two displays give two lock files, both
        // in the same account folder.
        QVERIFY(SingleInstance::lockPathFor(name, QStringLiteral("DISPLAY=:1"))
                != SingleInstance::lockPathFor(name, QStringLiteral("DISPLAY=:2")));
        QCOMPARE(QFileInfo(SingleInstance::lockPathFor(name, QStringLiteral("DISPLAY=:1"))).absolutePath(),
                 lock.absolutePath());

        // The lock a copy left when it died: its process is gone.
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForStarted());
        // The id has to be read while QProcess still knows the process, as processId returns 0
        // once it has finished. After waitForFinished the number belongs to a process that is
        // gone.
        const qint64 deadPid = gone.processId();
        QVERIFY(deadPid > 0);
        QVERIFY(gone.waitForFinished());
        QByteArray content;
        {
            // A real QLockFile writes the content, so the imitation has the true format. Leaving
            // the block unlocks and removes the file, and the altered copy is written afterwards.
            QLockFile model(here.lockPath());
            QVERIFY(model.tryLock(0));
            QFile f(here.lockPath());
            QVERIFY(f.open(QIODevice::ReadOnly));
            content = f.readAll();
        }
        const qsizetype eol = content.indexOf('\n');
        QVERIFY(eol > 0);
        // The first line of the lock file is the process id. Only that line is exchanged; mid(eol)
        // keeps the line break and the rest, so that the dead process is the one thing that
        // differs from a live lock.
        content = QByteArray::number(deadPid) + content.mid(eol);
        QFile stale(here.lockPath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(content);
        stale.close();
        QVERIFY(here.tryLock());
        // The lock that was taken over must again keep others out.
        QVERIFY(!SingleInstance(name).tryLock());
    }

    void localServerStartsOnlyWhenNeeded()
    {
        // A stand-in server program beside the client that records its start.
        const QString prog = QStringLiteral("Fk%1").arg(QCoreApplication::applicationPid());
        const QString marker = tmp.filePath(QStringLiteral("started"));
        const QString pidFile = tmp.filePath(QStringLiteral("pid"));
        QFile script(tmp.filePath(prog));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each start appends one x to the marker, so the x's count the starts. The sleep runs in
        // the background with wait behind it, because a shell runs a trap only after a foreground
        // command has ended. The process id is written last, so once it can be read the trap is
        // set and the sleep that it kills exists.
        script.write(QStringLiteral("#!/bin/sh\ntrap 'kill $!; exit 0' TERM\necho x >> '%2'\nsleep 60 &\necho $$ > '%1'\nwait\n")
                         .arg(pidFile, marker)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!FindProcess(prog));
        {
            // A program that merely has the server's file open is not the server.
            QProcess pager;
            pager.start(QStringLiteral("tail"), {script.fileName(), QStringLiteral("-f")});
            QVERIFY(pager.waitForStarted());
            const QString exe = QStringLiteral("/proc/%1/exe").arg(pager.processId());
            // Polls until the process really is tail, so that the lookups below meet a program
            // that has the script's name among its arguments.
            QTRY_VERIFY(QFileInfo(exe).symLinkTarget().endsWith(QLatin1String("/tail")));
            QVERIFY(!FindProcess(prog));
            QVERIFY(!FindProcess(script.fileName()));
            pager.kill();
            pager.waitForFinished();
        }

        // With SoftVer 0 or 3 nothing may be started, which the missing marker file confirms.
        for (int softVer : {0, 3}) {
            ini().writeInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), softVer);
            QVERIFY(!Open_Server(prog));
        }
        QVERIFY(!QFile::exists(marker));

        ini().writeInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), 1);
        QVERIFY(Open_Server(prog));
        // The shell creates the file before echo fills it, so its existence alone is not enough;
        // the size has to be above zero too.
        QTRY_VERIFY(QFile::exists(pidFile) && QFileInfo(pidFile).size() > 0);
        QTRY_VERIFY(FindProcess(prog));
        QVERIFY(FindProcess(prog.toUpper())); // letter case does not count
        QVERIFY(FindProcess(prog.toLower()));
        // Running already: not started again.
        ini().writeInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), 2);
        QVERIFY(!Open_Server(prog));
        QFile pf(pidFile);
        QVERIFY(pf.open(QIODevice::ReadOnly));
        const qint64 pid = pf.readAll().trimmed().toLongLong();
        // Needed before the kill: an id of 0 would send the signal to the test's own process
        // group.
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGTERM);
        QFile m(marker);
        QVERIFY(m.open(QIODevice::ReadOnly));
        // One x means that the second Open_Server call, made while the program was running, did
        // not start another.
        QCOMPARE(m.readAll().count('x'), 1);

        // The real server, running from the build: found by its name.
        QVERIFY(FindProcess(QStringLiteral("pranaserver")));
    }

    void saveIsEnabledOnlyByAGoodTestOfTheShownTexts()
    {
        TF_Set_Data dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("数据库设置"));
        QVERIFY(!control<QPushButton>(&dlg, "Button2")->isEnabled());
        // The blanks around the address and, further down, around the port must not matter: the
        // test of the connection succeeds with them, and the ini file receives the trimmed texts.
        control<QLineEdit>(&dlg, "Edit1")->setText(QStringLiteral("  127.0.0.1 "));
        control<QLineEdit>(&dlg, "Edit2")->setText(unusedPort());
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("连接服务器失败！"));
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QCOMPARE(sink.last().icon, MsgIcon::Information);
        QVERIFY(!control<QPushButton>(&dlg, "Button2")->isEnabled());
        dlg.Button2Click(); // disabled: nothing happens
        QCOMPARE(dlg.result(), 0);

        control<QLineEdit>(&dlg, "Edit2")->setText(QStringLiteral(" %1 ").arg(server.portText()));
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("连接服务器成功！"));
        QVERIFY(control<QPushButton>(&dlg, "Button2")->isEnabled());
        // Saving is tied to the texts that were tested, not to the fact that some test succeeded,
        // so a changed address withdraws it. The address was tested with blanks around it and is
        // put back without them, which still counts as the same text.
        control<QLineEdit>(&dlg, "Edit1")->setText(QStringLiteral("127.0.0.2"));
        QVERIFY(!control<QPushButton>(&dlg, "Button2")->isEnabled());
        control<QLineEdit>(&dlg, "Edit1")->setText(QStringLiteral("127.0.0.1"));
        QVERIFY(control<QPushButton>(&dlg, "Button2")->isEnabled()); // the tested texts again
        dlg.Button2Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(ini().readString(QStringLiteral("user"), QStringLiteral("server_name")), QStringLiteral("127.0.0.1"));
        QCOMPARE(ini().readString(QStringLiteral("user"), QStringLiteral("server_port")), server.portText());
        QVERIFY(exits.isEmpty());
    }

    void saveChecksForEmptyFields()
    {
        TF_Set_Data dlg;
        control<QLineEdit>(&dlg, "Edit1")->setText(QStringLiteral("   "));
        // No connection test has passed here, yet the click answers, so the checks for empty
        // fields come before the refusal of untested texts. A field of blanks counts as empty.
        dlg.Button2Click();
        QCOMPARE(sink.last().text, QStringLiteral("服务器地址不能为空！"));
        control<QLineEdit>(&dlg, "Edit1")->setText(QStringLiteral("h"));
        dlg.Button2Click();
        // Edit2 was not touched. A new dialog therefore starts with an empty port, even after an
        // earlier test has saved one to the ini file.
        QCOMPARE(sink.last().text, QStringLiteral("端口号不能为空！"));
        QCOMPARE(dlg.result(), 0);
    }

    void leavingTheDialogEndsTheProgram()
    {
        {
            TF_Set_Data dlg;
            dlg.show();
            QTest::keyClick(&dlg, Qt::Key_Escape);
        }
        {
            TF_Set_Data dlg;
            dlg.show();
            control<QPushButton>(&dlg, "Button3")->click();
        }
        // One zero for each way out: the Escape key and the third button both ask for an end with
        // exit code 0.
        QCOMPARE(exits, (QList<int>{0, 0}));
    }

    void unreachableAddressIsShownForCorrection()
    {
        const QString port = unusedPort();
        setAddress(QStringLiteral("127.0.0.1"), port);
        QString shownHost, shownPort;
        // Starts as true so that the check below fails if the dialog never appeared or offered
        // saving before any test.
        bool saveEnabled = true;
        // The answer has to be arranged before LinkData is called, since LinkData does not return
        // while its dialog is open.
        onModal<QWidget>([&](QWidget *w) {
            auto *dlg = qobject_cast<TF_Set_Data *>(w);
            // A failed check in here leaves just the lambda; the test function itself goes on.
            QVERIFY(dlg);
            shownHost = control<QLineEdit>(dlg, "Edit1")->text();
            shownPort = control<QLineEdit>(dlg, "Edit2")->text();
            saveEnabled = control<QPushButton>(dlg, "Button2")->isEnabled();
            QTest::keyClick(dlg, Qt::Key_Escape);
        });
        QVERIFY(!LinkData());
        QCOMPARE(shownHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(shownPort, port);
        QVERIFY(!saveEnabled);
        QCOMPARE(exits, QList<int>{0});
    }

    void correctedAddressConnectsAndIsKept()
    {
        setAddress(QStringLiteral("127.0.0.1"), unusedPort());
        onModal<QWidget>([&](QWidget *w) {
            auto *dlg = qobject_cast<TF_Set_Data *>(w);
            // Only the port is corrected; the address stays as LinkData filled it in. Button1 has
            // to come before Button2, because saving is refused until the shown texts have passed
            // a connection test.
            control<QLineEdit>(dlg, "Edit2")->setText(server.portText());
            dlg->Button1Click();
            dlg->Button2Click();
        });
        QVERIFY(LinkData());
        QVERIFY(sGUID.startsWith(QStringLiteral("vemrix-")));
        QVERIFY(signInOnServer()); // as the login that follows does
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background()));
        QCOMPARE(ini().readString(QStringLiteral("user"), QStringLiteral("server_port")), server.portText());
        // Next start: straight through, no dialog.
        QVERIFY(LinkData());
        QVERIFY(exits.isEmpty());
    }

    void emptyAddressAsksFirst()
    {
        setAddress(QString(), QString());
        // Stays false if LinkData gets through without asking, and also if the dialog opens with
        // either field filled.
        bool asked = false;
        onModal<QWidget>([&](QWidget *w) {
            auto *dlg = qobject_cast<TF_Set_Data *>(w);
            asked = control<QLineEdit>(dlg, "Edit1")->text().isEmpty() && control<QLineEdit>(dlg, "Edit2")->text().isEmpty();
            control<QLineEdit>(dlg, "Edit1")->setText(QStringLiteral("127.0.0.1"));
            control<QLineEdit>(dlg, "Edit2")->setText(server.portText());
            dlg->Button1Click();
            dlg->Button2Click();
        });
        QVERIFY(LinkData());
        QVERIFY(asked);
    }

    void fixedEndpointReplacesTheIniAddress()
    {
        // The ini address cannot work, so a connection proves that the fixed endpoint was used.
        setAddress(QStringLiteral("no.such.host.invalid"), QStringLiteral("1"));
        QVERIFY(deploy().writeString(QStringLiteral("connection"), QStringLiteral("fixed_host"), QStringLiteral("127.0.0.1")));
        QVERIFY(deploy().writeString(QStringLiteral("connection"), QStringLiteral("fixed_port"), server.portText()));
        QVERIFY(LinkData()); // no dialog: none is answered here
        // An empty host switches the fixed endpoint off again; left in place, it would override
        // the ini address in the tests that follow.
        QVERIFY(deploy().writeString(QStringLiteral("connection"), QStringLiteral("fixed_host"), QString()));
    }

    void startSequenceGoesOnAfterAFailedHousekeepingCall()
    {
        setAddress(QStringLiteral("127.0.0.1"), server.portText());
        // SoftVer 0 keeps the sequence from starting a local server.
        ini().writeInteger(QStringLiteral("user"), QStringLiteral("SoftVer"), 0);
        QStringList labels;
        int ygdq = 0;
        // The update names a table that does not exist, so the server answers with an error, while
        // the second hook merely counts its calls.
        shell::hooks().Update_Hydq = [] { Exec_SQL(QStringLiteral("update NoSuchTable set a=1"), Saving::background()); };
        shell::hooks().Update_Ygdq = [&] { ++ygdq; };
        const bool ok = RunStartSequence([&](const QString &t) { labels << t; });
        // Both hooks are removed before the first check, because a failed check returns early and
        // would leave a hook with a reference to the dead local counter.
        shell::hooks().Update_Hydq = nullptr;
        shell::hooks().Update_Ygdq = nullptr;
        QVERIFY(ok);
        QCOMPARE(labels, (QStringList{"正在连接服务器....", "正在加载系统参数....", "正在更新会员信息....",
                                      "正在更新衣柜信息....", "正在验证用户信息...."}));
        // The failed update gives exactly one message, and the second hook still ran, so an error
        // in one housekeeping call neither stops the sequence nor changes its result.
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));
        QCOMPARE(ygdq, 1);
        // The built-in housekeeping calls reach the server.
        sink.clear();
        // With the hooks cleared the sequence uses its own calls. It also has to cope with an
        // empty callback, where nobody listens to the step texts.
        QVERIFY(RunStartSequence({}));
        QCOMPARE(sink.count(), 0);
    }

    // The splash shows where the sequence is, ends on its last step and
    // says that it got through.
    void splashShowsTheStepsAndTheConnection()
    {
        setAddress(QStringLiteral("127.0.0.1"), server.portText());
        TF_Welcome splash;
        auto *label = splash.findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("正在启动....."));
        QVERIFY(!splash.state().connected);
        // Calls the timer's slot directly, so no event loop is needed. The whole sequence runs
        // within this call, and the final label, the connected state and the accepted result can
        // be checked right after it.
        splash.Timer1Timer();
        QVERIFY(splash.connected());
        QCOMPARE(splash.state().status, QStringLiteral("正在验证用户信息...."));
        QCOMPARE(label->text(), splash.state().status);
        QCOMPARE(splash.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TstShellStartup)
#include "tst_shell_startup.moc"
