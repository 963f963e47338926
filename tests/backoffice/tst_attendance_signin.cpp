// Staff sign-in through the page against a real server on the fixed
// clock: the punch judgement over two periods and two rule sets (stored
// status and minutes, window ends inclusive, sign-in before sign-out, a
// window over midnight never current), the refusals that write nothing,
// network time from a local time-protocol server and its silent fallback,
// and fingerprint sign-in through the simulated engine and the main
// window's routing, before and after a rename.

#include "backoffice/attendance/p_Ygkq_Ygkq.h"
#include "backoffice/backoffice.h"
#include "backoffice/logic/StaffLogic.h"
#include "backoffice/staff/p_Xtsc_PersonnelAdd.h"
#include "core/lists/ListKit.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/DeploySettings.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/deskshell/MainWindow.h"
#include "core/net/NetTime.h"
#include "core/public/Setup.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <atomic>
#include <future>
#include <thread>

namespace {

// QVERIFY2 returns only from this helper, so a failing statement marks the running test as failed
// while the calling test carries on with its next line.
void exec(const QString &sql)
{
    QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql));
}

// A time-protocol server on its own thread (the client waits for it
// synchronously): answers every connection with `answer` and closes.
class LocalTimeServer
{
public:
    // The thread is started in the body, after m_stop and m_answered are initialised, because
    // m_thread is declared before them and the thread uses both. The constructor then blocks on
    // the future until the server is listening, so port() is valid from the start and the captured
    // reference to `ready` is set while that local still exists.
    explicit LocalTimeServer(const QDateTime &answer)
    {
        std::promise<quint16> ready;
        auto port = ready.get_future();
        m_thread = std::thread([this, answer, &ready] {
            // The server is created inside the thread because Qt sockets belong to the thread that
            // makes them. The waitFor calls then drive it without an event loop.
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            ready.set_value(server.serverPort());
            while (!m_stop) {
                // The wait is kept to 50 ms so that an idle server soon sees m_stop again.
                if (!server.waitForNewConnection(50))
                    continue;
                std::unique_ptr<QTcpSocket> c(server.nextPendingConnection());
                uchar bytes[4];
                // The time protocol counts seconds from 1900 in 32 bits, big-endian, while Qt
                // counts from 1970. The gap is 25567 days of 86400 seconds, which is 2208988800.
                // For a date in March 2026 the sum is about 3.98 billion, still below the 32-bit
                // limit of about 4.29 billion.
                qToBigEndian(quint32(answer.toSecsSinceEpoch() + 2208988800LL), bytes);
                c->write(reinterpret_cast<const char *>(bytes), 4);
                c->waitForBytesWritten(1000);
                c->disconnectFromHost();
                if (c->state() != QAbstractSocket::UnconnectedState)
                    c->waitForDisconnected(1000);
                ++m_answered;
            }
        });
        m_port = port.get();
    }
    ~LocalTimeServer()
    {
        // The flag must be set before the join, otherwise the loop never ends and the join waits
        // forever. Destroying a std::thread that is still joinable would terminate the program.
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    int answered() const { return m_answered; }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_answered{0};
    quint16 m_port = 0;
};

// The callers do this before they build the page that asks for the time. The values stay in the
// settings file afterwards; what keeps later tests on the PC clock is init(), which sets NetSj
// back to 0.
void pointTimeProtocolAt(quint16 port)
{
    DeploySettings::load(); // the file with its defaults
    IniFile ini(DeploySettings::path());
    ini.writeString(QStringLiteral("time"), QStringLiteral("protocol_host"), QStringLiteral("127.0.0.1"));
    ini.writeInteger(QStringLiteral("time"), QStringLiteral("protocol_port"), port);
    ini.writeInteger(QStringLiteral("time"), QStringLiteral("protocol_timeout_ms"), 2000);
}

// A port nobody listens on.
quint16 closedPort()
{
    // The port number is read before `s` is destroyed, and destroying it closes the listener, so
    // the caller gets a valid port that has just stopped answering.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Several expected rows spell this date out as 2026-03-02, so a change here has to be made there
// as well.
const QDate kDay(2026, 3, 2); // a Monday

} // namespace

// Staff and periods are set up once for the whole run, while punches and rules are reset before
// each test. The fingerprint test adds staff who remain in Personnel, and it is the last slot.
class TstAttendanceSignin : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

    // Every punch stored, oldest first.
    QStringList punches()
    {
        // Each row becomes name, kind, period, status, minutes and time, separated by blanks. A
        // failed query gives a one-line list instead of an empty one, so a test that expects no
        // punches cannot pass because of it. There is no branch filter, so punches of other
        // branches show up too.
        DataSet ds;
        if (!Select_SQL(QStringLiteral("select * from Kq_Ygqkjl order by ID"), ds))
            return {QStringLiteral("query failed")};
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(ds.asString("Personnel_Mc"), ds.asString("Ygqkjl_QdQt"), ds.asString("Ygqkjl_Sd"),
                            ds.asString("Ygqkjl_zt"), ds.asString("Ygqkjl_CdZdsj"), ds.asString("Ygqkjl_rq"));
        return out;
    }
    void useRules(int lateFrom, int absentIn, int earlyFrom, int absentOut, bool network = false)
    {
        // The limits are in minutes and are inclusive: with absentIn at 30, 29 minutes is late and
        // 30 is absence. The update has no where clause and inserts nothing, so it relies on
        // Kq_Setup already holding a row.
        exec(QStringLiteral("update Kq_Setup set Sbcd=%1, SbcdSj=%2, Xbzt=%3, XbztSj=%4, NetSj=%5")
                 .arg(lateFrom)
                 .arg(absentIn)
                 .arg(earlyFrom)
                 .arg(absentOut)
                 .arg(network ? 1 : 0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        // A morning, an afternoon whose sign-in window starts where the
        // morning's sign-out window ends, and a night shift whose windows
        // run over midnight.
        exec(QStringLiteral("delete from Kq_Sbsd"));
        // Each row gives start and end of work, then the sign-in window, then the sign-out window.
        // At 14:00:00 the morning's sign-out and the afternoon's sign-in are both open, which the
        // judgement table uses. The night shift's windows end at an earlier time of day than they
        // start.
        exec(QStringLiteral(
            "insert into Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, Sbsd_Gzr) values "
            "('上午班', '08:00:00', '12:00:00', '07:00:00', '10:00:00', '11:00:00', '14:00:00', 0.5); "
            "insert into Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, Sbsd_Gzr) values "
            "('下午班', '14:00:00', '18:00:00', '14:00:00', '15:00:00', '17:00:00', '19:00:00', 0.5); "
            "insert into Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, Sbsd_Jsqt, Sbsd_Gzr) values "
            "('晚班', '23:00:00', '07:00:00', '22:00:00', '02:00:00', '05:00:00', '00:30:00', 1)"));
        exec(QStringLiteral("delete from Personnel"));
        // One person can sign in. The other two differ from him in one column each, Personnel_Zt
        // or Chain_Name, and are the ones refused in refusalsWriteNothing().
        exec(QStringLiteral(
            "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('王五', '教练', 0, '总店'); "
            "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('离职者', '教练', 1, '总店'); "
            "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('分店员工', '教练', 0, '分店')"));
    }
    void init()
    {
        sink.clear();
        // Qt runs init() before each data row too, so a punch from one row cannot make the next a
        // duplicate.
        exec(QStringLiteral("delete from Kq_Ygqkjl"));
        useRules(0, 30, 0, 10);
    }
    void cleanup()
    {
        // This runs even when a test stops at a failed check, so a fixed clock or a replaced
        // dialog runner does not leak into the next test.
        Clock::clearFixed();
        lists::setDialogRunner({});
    }
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        // The sink is a member of this object, so the global pointer to it is dropped before the
        // object goes away.
        setMessageSink(nullptr);
    }

    void punchJudgement_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("lateFrom");
        QTest::addColumn<QString>("stored"); // "" = nothing written
        const QString d = kDay.toString(Qt::ISODate);
        // `stored` holds the first five fields, and the date and time are appended here. The row
        // for 08:01:00 thus expects "王五 签到 上午班 迟到 1 2026-03-02 08:01:00".
        auto row = [&](const char *name, const char *time, int lateFrom, const QString &stored) {
            QTest::newRow(name) << QString::fromLatin1(time) << lateFrom
                                << (stored.isEmpty() ? QString() : stored + QLatin1Char(' ') + d + QLatin1Char(' ') + QString::fromLatin1(time));
        };
        // Only full minutes count, so 59 seconds gives 0, and a lateness limit of 0 still leaves 0
        // minutes as normal.
        row("59 s late is no minute", "08:00:59", 0, QStringLiteral("王五 签到 上午班 正常 0"));
        row("one minute late", "08:01:00", 0, QStringLiteral("王五 签到 上午班 迟到 1"));
        row("just before absence", "08:29:59", 0, QStringLiteral("王五 签到 上午班 迟到 29"));
        row("absence limit", "08:30:00", 0, QStringLiteral("王五 签到 上午班 旷工 30"));
        // The minutes are stored even when the status stays normal: 4 is below the limit of 5.
        row("under the lateness limit", "08:04:00", 5, QStringLiteral("王五 签到 上午班 正常 4"));
        row("early sign-in stores 0", "07:30:00", 0, QStringLiteral("王五 签到 上午班 正常 0"));
        row("sign-in window start", "07:00:00", 0, QStringLiteral("王五 签到 上午班 正常 0"));
        // The last second of the window still counts, and 08:00 to 10:00 makes 120 minutes, well
        // past the 30 for absence.
        row("sign-in window end", "10:00:00", 0, QStringLiteral("王五 签到 上午班 旷工 120"));
        row("leaving early", "11:55:00", 0, QStringLiteral("王五 签退 上午班 早退 5"));
        // 12:00 less 11:50 is 10 minutes, which reaches the sign-out absence limit of 10; the 5
        // minutes in the row above do not.
        row("early-leaving absence", "11:50:00", 0, QStringLiteral("王五 签退 上午班 旷工 10"));
        row("leaving late", "12:40:00", 0, QStringLiteral("王五 签退 上午班 正常 0"));
        row("sign-in before sign-out", "14:00:00", 0, QStringLiteral("王五 签到 下午班 正常 0"));
        row("between the windows", "10:00:01", 0, QString());
        row("night window before midnight", "23:30:00", 0, QString());
        row("night window after midnight", "01:00:00", 0, QString());
    }
    void punchJudgement()
    {
        QFETCH(QString, time);
        QFETCH(int, lateFrom);
        QFETCH(QString, stored);
        useRules(lateFrom, 30, 0, 10);
        Clock::setFixed(QDateTime(kDay, QTime::fromString(time, QStringLiteral("hh:mm:ss"))));
        TF_Ygkq_Ygkq page;
        page.Select_Ygxx(QStringLiteral("王五"));
        QCOMPARE(punches(), stored.isEmpty() ? QStringList() : QStringList{stored});
        if (stored.isEmpty()) {
            QCOMPARE(page.state().periodName, QStringLiteral("无签到时段"));
            return;
        }
        // Blank-separated field 3, counted from 0, is the status.
        QCOMPARE(page.state().prompt, QStringLiteral("提示信息：登记完成，考勤状态为%1！").arg(stored.section(' ', 3, 3)));
        QCOMPARE(page.CDS_Ygkq.recordCount(), 1);

        // The same person again in the same window writes nothing.
        page.Select_Ygxx(QStringLiteral("王五"));
        QCOMPARE(page.state().prompt, QStringLiteral("提示信息：登记失败，该员工已经做过登记了！"));
        QCOMPARE(punches().size(), 1);
    }

    void refusalsWriteNothing()
    {
        Clock::setFixed(QDateTime(kDay, QTime(8, 5)));
        TF_Ygkq_Ygkq page;
        for (const char *name : {"离职者", "分店员工", "无此人"}) {
            page.Select_Ygxx(QString::fromUtf8(name));
            QCOMPARE(page.state().prompt, QStringLiteral("提示信息：登记失败，未找到员工信息！"));
        }
        // The list is the branch's own: a punch of this person at another
        // branch does not make this one a duplicate.
        exec(QStringLiteral("insert into Kq_Ygqkjl (Personnel_Mc, Ygqkjl_zt, Ygqkjl_rq, Ygqkjl_Sd, Ygqkjl_QdQt, Chain_ID) "
                            "values ('王五', '正常', '2026-03-02 08:01:00', '上午班', '签到', '02')"));
        // The page's own list stays empty after this click, while punches() sees the other
        // branch's row.
        page.Button1Click();
        QCOMPARE(page.CDS_Ygkq.recordCount(), 0);
        QCOMPARE(punches().size(), 1);

        // No period: a finger is refused before any look-up.
        Clock::setFixed(QDateTime(kDay, QTime(10, 30)));
        // 10:30 lies after the sign-in window's end at 10:00 and before the sign-out window's
        // start at 11:00. The click comes first so that the page takes up the new time.
        page.Button1Click();
        page.Select_FingerPrint(SimulatedFingerprintEngine::templateFor(QStringLiteral("any")));
        QCOMPARE(page.state().prompt, QStringLiteral("提示信息：没有签到时段不能登记。"));
        QCOMPARE(punches().size(), 1);
    }

    void networkTimeAndItsFallback()
    {
        // The PC clock says 08:00:30; the time server says 08:10:00.
        Clock::setFixed(QDateTime(kDay, QTime(8, 0, 30)));
        useRules(0, 30, 0, 10, true);
        {
            LocalTimeServer ts(QDateTime(kDay, QTime(8, 10, 0)));
            pointTimeProtocolAt(ts.port());
            TF_Ygkq_Ygkq page;
            page.Select_Ygxx(QStringLiteral("王五"));
            QVERIFY(ts.answered() >= 2); // the refresh and the punch
            QCOMPARE(punches(), QStringList{QStringLiteral("王五 签到 上午班 迟到 10 2026-03-02 08:10:00")});
        }
        // Unreachable: the PC clock, silently.
        exec(QStringLiteral("delete from Kq_Ygqkjl"));
        pointTimeProtocolAt(closedPort());
        sink.clear();
        TF_Ygkq_Ygkq page;
        page.Select_Ygxx(QStringLiteral("王五"));
        QCOMPARE(punches(), QStringList{QStringLiteral("王五 签到 上午班 正常 0 2026-03-02 08:00:30")});
        QCOMPARE(sink.count(), 0);
        QVERIFY(!TimeProtocolQuery(QStringLiteral("127.0.0.1"), closedPort(), 500, nullptr));
    }

    void fingerprintSignInFollowsARename()
    {
        ClientStateFixture keep;
        Xtsc_Zw = true;
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        auto owned = std::make_unique<SimulatedFingerprintEngine>();
        // Ownership moves into the window below, so this pointer is valid only as long as `window`
        // lives.
        SimulatedFingerprintEngine *engine = owned.get();
        TForm1 window(std::move(owned));
        QCOMPARE(engine->InitEngine(), 0);
        Clock::setFixed(QDateTime(kDay, QTime(7, 55)));

        // Two staff enrolled through the dialog, the main window routing
        // the enrolments to it.
        auto enrol = [&](const QString &name, const QString &finger) {
            TF_Xtsc_PersonnelAdd dlg;
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Mc"))->setText(name);
            // The enrolment is started before the finger is placed. Without one in progress, a
            // placed finger is treated as a sign-in, as further down.
            dlg.enrolFinger(1);
            engine->placeFinger(finger);
            dlg.Button1Click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        };
        enrol(QStringLiteral("张三"), QStringLiteral("zhang"));
        enrol(QStringLiteral("李四"), QStringLiteral("li"));
        QVERIFY(QFile::exists(staff::templateFile(QStringLiteral("张三"), 1)));
        QVERIFY(QFile::exists(staff::templateFile(QStringLiteral("李四"), 1)));

        QWidget *screen = Load_TabSheet(shell::screenFactory(QStringLiteral("F_Ygkq_Ygkq")), QStringLiteral("F_Ygkq_Ygkq"));
        QVERIFY(dynamic_cast<TF_Ygkq_Ygkq *>(screen));
        // The second person enrolled is used, so simply taking the first template would not pass.
        engine->placeFinger(QStringLiteral("li"));
        QCOMPARE(punches(), QStringList{QStringLiteral("李四 签到 上午班 正常 0 2026-03-02 07:55:00")});

        // 张三 becomes 张三丰 without a new capture: the files follow, and
        // the finger signs the new name in.
        DataSet row;
        QVERIFY(Select_SQL(QStringLiteral("select * from Personnel where Personnel_Mc='张三'"), row));
        {
            // The dialog is given a pointer to `row`, which therefore has to outlive it.
            TF_Xtsc_PersonnelAdd dlg({TF_Xtsc_PersonnelAdd::Mode::Edit, &row});
            dlg.findChild<QLineEdit *>(QStringLiteral("AdvEdit_Mc"))->setText(QStringLiteral("张三丰"));
            dlg.Button1Click();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QVERIFY(!QFile::exists(staff::templateFile(QStringLiteral("张三"), 1)));
        QVERIFY(QFile::exists(staff::templateFile(QStringLiteral("张三丰"), 1)));
        engine->placeFinger(QStringLiteral("zhang"));
        QCOMPARE(punches().last(), QStringLiteral("张三丰 签到 上午班 正常 0 2026-03-02 07:55:00"));
        QCOMPARE(punches().size(), 2);

        // An unknown finger offers the download and signs no one in.
        sink.pushAnswer(MsgNo);
        engine->placeFinger(QStringLiteral("stranger"));
        QVERIFY(sink.containsText(QStringLiteral("在本地未找到指纹信息，是否要从服务器上下载指纹信息?")));
        QCOMPARE(punches().size(), 2);
        CloseDockForm(screen);
    }
};

QTEST_MAIN(TstAttendanceSignin)
#include "tst_attendance_signin.moc"
