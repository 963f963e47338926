// Sending against a real server: the send step with its log row, the
// start-up load and log-in, the birthday run, and the gateway lock.

#include "core/logic/LunarCalendar.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/SmsWorkers.h"
#include "core/sms/U_SMS.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/sms/SimulatedSmsGateway.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

namespace {
// The apostrophe in the password is deliberate: startupLoad stores it through QuotedStr and
// expects SMS_Pass to read back unchanged.
const QString kName = QStringLiteral("门店");
const QString kPass = QStringLiteral("pw'1");
} // namespace

// The tests share one server, one message sink and the global SMS settings. init() empties
// SMS_Record and Member, replaces the gateway and sets the account again, but settings such as
// hysr_nr keep what the last test left, so a test that relies on one sets it itself.
class TstSmsWorker : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    // Shared with sms::setGateway, so a test can queue results here and read back what the workers
    // sent. init() makes a new one for each test, so queued codes and recorded calls do not carry
    // over.
    std::shared_ptr<sms::SimulatedSmsGateway> gw;
    ClientStateFixture state;

    void setAccount(const QString &name, const QString &pass)
    {
        state.smsAccount(name, pass, QStringLiteral("127.0.0.1:8801"));
    }

    // Returns the caller's own set, filled. A failed query aborts the whole run through qFatal,
    // because QVERIFY leaves the current function with a bare return and cannot be used in one
    // that returns a value.
    static DataSet &rows(DataSet &ds, const QString &sql)
    {
        if (!Select_SQL(sql, ds))
            qFatal("query failed: %s", qPrintable(sql));
        return ds;
    }

    // The statement goes out as given, so callers quote their values with QuotedStr.
    static void exec(const QString &sql)
    {
        if (!Exec_SQL(sql, Saving::background()))
            qFatal("statement failed: %s", qPrintable(sql));
    }

    // `lunar` goes into M_Srzt: 0 marks a solar birthday, 1 a lunar one. `birth` is year-month-day
    // text and `marker` the year of the last greeting, with a null QString stored as SQL null. The
    // points are fixed at 88, which birthdayRun looks for in its texts.
    void addMember(const QString &card, const QString &name, const QString &phone, int lunar, const QString &birth,
                   const QString &marker = QString())
    {
        // The values go to one arg() call, which replaces all places in a single pass, so a
        // percent sign inside a value is not taken for another place.
        exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Lxdh, M_Srzt, M_Csrq, M_Jf, SrSMS_ZT) "
                            "values (%1, %2, 'T1', %3, %4, %5, 88, %6)")
                 .arg(QuotedStr(card), QuotedStr(name), QuotedStr(phone), QString::number(lunar), QuotedStr(birth),
                      marker.isNull() ? QStringLiteral("null") : QuotedStr(marker)));
    }

    // A member not greeted yet gives an empty string, which is why the tests compare with
    // QString().
    QString marker(const QString &card)
    {
        DataSet ds;
        rows(ds, QStringLiteral("select SrSMS_ZT from Member where M_Hykh=%1").arg(QuotedStr(card)));
        return ds.asString(QStringLiteral("SrSMS_ZT"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        // Both settings paths point into the temporary folder before any test loads settings, so
        // the ini files the tests write and delete are their own.
        apppaths::setBaseDir(tmp.path());
        setSmsDeploySettingsPath(tmp.filePath(QStringLiteral("deploy.ini")));
        QVERIFY(connectClient(server));
        // The operator's name holds an apostrophe as well; the Users insert below writes it
        // doubled, as SQL text needs. The log rows must show it single again.
        U_Name = QStringLiteral("操作员'甲");
        exec(QStringLiteral("insert into Hylx (Hylx_ID, Hylx_Mc) values ('T1', '年卡')"));
        // The operator signed in, as after the login: a reconnect signs it in again.
        exec(QStringLiteral("insert into Users (ID, U_Name, Qx_Name) values ('U1', '操作员''甲', '系统管理员')"));
        QVERIFY(signInOnServer(U_Name));
        // Without a pause between members the birthday tests run straight through;
        // shutdownEndsTheBirthdayRun sets a long one and puts this back.
        SmsWorkers::setBirthdayPause(0);
    }
    void init()
    {
        sink.clear();
        gw = std::make_shared<sms::SimulatedSmsGateway>();
        gw->addAccount(kName, kPass);
        sms::setGateway(gw);
        setAccount(kName, kPass);
        exec(QStringLiteral("delete from SMS_Record"));
        exec(QStringLiteral("delete from Member"));
        // Lets this test start a birthday run of its own: after one run startBirthdayRun returns
        // false, as timerStartsOneRunAfterLogin checks.
        SmsWorkers::resetForTests();
    }
    void cleanup()
    {
        // Workers must be idle before the fixed clock and the gateway are taken away, since a send
        // still under way uses both.
        SmsWorkers::waitForIdle();
        Clock::clearFixed();
        sms::setGateway(nullptr);
    }
    void cleanupTestCase()
    {
        // Workers end before the sink is removed, so that a late message still finds it.
        SmsWorkers::shutdown();
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    // The worker's row: trimmed phone and text, the result text, the kind,
    // the operator, quotes kept as typed.
    void sendWritesItsLogRow()
    {
        Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(10, 11, 12)));
        // The phone has spaces around it and the text has leading spaces and a trailing line
        // break. Both must be trimmed at the ends, while the apostrophes inside the text stay.
        SmsWorkers::startSend(QStringLiteral(" 13800000000 "), QStringLiteral("  It's 王'五 \r\n"), QStringLiteral("会员消费"));
        // startSend hands the work to a worker, so the row can be read only after the wait; a
        // timeout fails the test here rather than at the row count.
        QVERIFY(SmsWorkers::waitForIdle(20000));
        DataSet ds;
        rows(ds, QStringLiteral("select * from SMS_Record order by ID desc"));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString(QStringLiteral("Date_Time")), QStringLiteral("2026-04-01 10:11:12"));
        QCOMPARE(ds.asString(QStringLiteral("Tel")), QStringLiteral("13800000000"));
        QCOMPARE(ds.asString(QStringLiteral("nr")), QStringLiteral("It's 王'五"));
        QCOMPARE(ds.asString(QStringLiteral("M_Name")), QString());
        QCOMPARE(ds.asString(QStringLiteral("zt")), QStringLiteral("发送完成！"));
        QCOMPARE(ds.asString(QStringLiteral("U_Name")), QStringLiteral("操作员'甲"));
        QCOMPARE(ds.asInteger(QStringLiteral("sl")), 1);
        QCOMPARE(ds.asString(QStringLiteral("bz")), QStringLiteral("会员消费"));
        QCOMPARE(gw->sent().size(), 1);
        // The gateway must get the same trimmed text as the log row.
        QCOMPARE(gw->sent().first().text, QStringLiteral("It's 王'五"));
        QCOMPARE(sink.count(), 0);
    }

    // What the log row says when the message does not go out.
    void refusedSendsAreLogged_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<int>("checkCode");
        QTest::addColumn<QString>("checkText");
        QTest::addColumn<int>("sendCode");
        QTest::addColumn<QString>("zt");
        QTest::addColumn<bool>("sent");
        // A code of 0 means that nothing is queued for that step. The check's own text "x" must
        // not reach the log here: 10054 has a fixed wording.
        QTest::newRow("not logged in at the check") << kPass << 10054 << "x" << 0 << "用户未登录！" << false;
        // The wrong password stops the send at the log-in, so neither a check nor a send result is
        // queued.
        QTest::newRow("log-in fails") << "wrong" << 0 << "" << 0 << "短信账号登录失败：密码错误！" << false;
        // For this code the log takes over the text that came with the check result, unlike the
        // 10054 row.
        QTest::newRow("gateway refuses the text") << kPass << 7035 << "含有敏感词(促销)" << 0 << "含有敏感词(促销)" << false;
        QTest::newRow("balance too low") << kPass << 0 << "" << 7020 << "余额不足！" << false;
        // A send code without a known wording gives an empty result text, yet the row must still
        // be written.
        QTest::newRow("unknown send code") << kPass << 0 << "" << 4242 << "" << false;
    }
    void refusedSendsAreLogged()
    {
        QFETCH(QString, pass);
        QFETCH(int, checkCode);
        QFETCH(QString, checkText);
        QFETCH(int, sendCode);
        QFETCH(QString, zt);
        QFETCH(bool, sent);
        // Replaces the account that init() set, so the "wrong" row fails at the log-in.
        setAccount(kName, pass);
        if (checkCode != 0)
            gw->queueCheckResult(checkCode, checkText);
        if (sendCode != 0)
            gw->queueSendResult(sendCode);
        bool logged = false;
        // The returned text and the zt column must agree, and `logged` reports separately that the
        // row was written, which an empty result text could not tell.
        QCOMPARE(SendSms(QStringLiteral("13800000000"), QStringLiteral("促销"), QStringLiteral("健身登记"), U_Name, &logged), zt);
        QVERIFY(logged);
        QCOMPARE(gw->sent().isEmpty(), !sent);
        // The rows with a send code are the ones that get past the check, so sendCode also tells
        // whether SkMultiSend should have been called.
        QCOMPARE(gw->calls().contains(QStringLiteral("SkMultiSend")), sendCode != 0);
        // Shows that the 10054 came from the check after a log-out and a log-in had already been
        // made.
        if (checkCode == 10054)
            QCOMPARE(gw->calls().mid(0, 3), (QStringList{QStringLiteral("SkLogout"), QStringLiteral("SkInit"), QStringLiteral("SkCheckContent")}));
        DataSet ds;
        rows(ds, QStringLiteral("select zt, bz from SMS_Record"));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString(QStringLiteral("zt")), zt);
    }

    // Two threads checking and sending at once: the gateway sees one
    // log-out, log-in, check and send after the other, never mixed.
    void checkAndSendNeverInterleave()
    {
        // Slows the gateway calls, so that a second thread has time to get in between if the lock
        // did not cover the whole sequence.
        gw->setCallDelay(2);
        auto work = [](const QString &tel) {
            for (int i = 0; i < 8; ++i)
                SendSms(tel, QStringLiteral("并发%1").arg(i), QStringLiteral("健身登记"), QStringLiteral("x"));
        };
        std::thread a(work, QStringLiteral("13800000001"));
        std::thread b(work, QStringLiteral("13800000002"));
        a.join();
        b.join();
        // Catches two calls running at the same moment. The groups below catch the other case,
        // where calls follow one another but belong to different messages.
        QCOMPARE(gw->overlappingCalls(), 0);
        const QStringList calls = gw->calls();
        // Two threads with 8 messages each and 4 calls per message make 64 calls. With the total
        // right, the loop's steps of four compare whole groups.
        QCOMPARE(calls.size(), 16 * 4);
        for (int i = 0; i < calls.size(); i += 4)
            QCOMPARE(calls.mid(i, 4), (QStringList{QStringLiteral("SkLogout"), QStringLiteral("SkInit"),
                                                   QStringLiteral("SkCheckContent"), QStringLiteral("SkMultiSend")}));
        QCOMPARE(gw->sent().size(), 16);
        DataSet ds;
        rows(ds, QStringLiteral("select count(*) as n from SMS_Record where zt='发送完成！'"));
        QCOMPARE(ds.asInteger(QStringLiteral("n")), 16);
    }

    // The start-up load: globals from SMS_SYS, the address list from
    // Sys_Setup.ini, the timer switch, and the status-pane texts.
    void startupLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("birthdays");
        QTest::addColumn<QString>("status"); // null: not set
        // The balance is set to 12345 below and must be shown as 1234: the last digit is dropped,
        // not rounded.
        QTest::newRow("logged in") << kName << kPass << true << true << "短信账号登录成功；短信余额：1234";
        QTest::newRow("wrong password") << kName << "bad" << true << false << "短信账号登录失败：密码错误！";
        QTest::newRow("no such user") << "谁" << kPass << true << false << "短信账号登录失败：用户不存在！";
        QTest::newRow("no automatic log-in") << kName << kPass << false << true << QString();
        // An empty account name prevents the log-in even with the automatic log-in on, so no
        // status text is set.
        QTest::newRow("no account") << "" << kPass << true << false << QString();
    }
    void startupLoad()
    {
        QFETCH(QString, name);
        QFETCH(QString, pass);
        QFETCH(bool, autoLogin);
        QFETCH(bool, birthdays);
        QFETCH(QString, status);
        // The switches are stored as -1 for on and 0 for off. hyxf and hjjf are on, hyjf and jsdj
        // off, so a mix-up of two columns with different values shows in the check of the globals
        // below.
        exec(QStringLiteral("update SMS_SYS set SMS_Name=%1, SMS_Pass=%2, net=1, Auto_dl=%3, hysr=%4, hyxf=-1, hyjf=0, "
                            "hjjf=-1, jsdj=0, hysr_nr='生日<会员姓名>', jsdj_nr='登记'")
                 .arg(QuotedStr(name), QuotedStr(pass), autoLogin ? QStringLiteral("-1") : QStringLiteral("0"),
                      birthdays ? QStringLiteral("-1") : QStringLiteral("0")));
        IniFile(apppaths::sysSetup2Ini()).writeString(QStringLiteral("SMS"), QStringLiteral("Net"), QStringLiteral("10.0.0.1:9000;10.0.0.2:9000"));
        gw->setBalance(12345);
        QString shown;
        bool statusSet = false;
        // Neither 0 nor 1, so the comparison fails if the timer hook is not called at all.
        int timer = -1;
        SMS_dl(SmsStartupHooks{[&](const QString &t) { shown = t; statusSet = true; }, [&](bool on) { timer = on; }});
        // Checked apart from the text, because QCOMPARE treats a null and an empty QString as
        // equal and would miss a hook called with empty text.
        QCOMPARE(statusSet, !status.isNull());
        QCOMPARE(shown, status.isNull() ? QString() : status);
        QCOMPARE(timer, int(birthdays));
        QCOMPARE(SMS_Name, name);
        QCOMPARE(SMS_Pass, pass);
        QCOMPARE(SMS_Net, 1);
        QCOMPARE(Net_Str, QStringLiteral("10.0.0.1:9000;10.0.0.2:9000"));
        QVERIFY(hyxf_SMS && hjjf_SMS && !hyjf_SMS && !jsdj_SMS);
        QCOMPARE(hysr_SMS, birthdays);
        QCOMPARE(hysr_nr, QStringLiteral("生日<会员姓名>"));
        QCOMPARE(jsdj_nr, QStringLiteral("登记"));
        // A log-in is tried exactly in the rows that expect a status text, whether it succeeds or
        // fails.
        QCOMPARE(gw->calls().contains(QStringLiteral("SkInit")), !status.isNull());
    }

    // startupLoad wrote the Net key, so it is deleted here; the address list must then come from
    // Net0 in the deploy file. The hooks are left empty, so the load must also work without them.
    void missingNetKeyUsesNetworkZero()
    {
        IniFile(apppaths::sysSetup2Ini()).deleteKey(QStringLiteral("SMS"), QStringLiteral("Net"));
        IniFile(tmp.filePath(QStringLiteral("deploy.ini"))).writeString(QStringLiteral("SMS"), QStringLiteral("Net0"), QStringLiteral("gw0:1"));
        SMS_dl(SmsStartupHooks{});
        QCOMPARE(Net_Str, QStringLiteral("gw0:1"));
    }

    // Without a gateway installed, the settings choose the simulated one
    // and its outbox shows what went out.
    void settingsChooseTheSimulatedGateway()
    {
        // Takes away the gateway from init(), since SmsEnsureGateway is to choose one from the
        // settings. The Outbox key has to be written before that call.
        sms::setGateway(nullptr);
        const QString outbox = tmp.filePath(QStringLiteral("box/out.txt"));
        IniFile(tmp.filePath(QStringLiteral("deploy.ini"))).writeString(QStringLiteral("SMS"), QStringLiteral("Outbox"), outbox);
        SmsEnsureGateway();
        QVERIFY(std::dynamic_pointer_cast<sms::SimulatedSmsGateway>(sms::gateway()));
        // No account is added to this gateway, and the send is still expected to succeed.
        QCOMPARE(SendSms(QStringLiteral("13800000000"), QStringLiteral("到店提醒"), QStringLiteral("健身登记"), U_Name), QStringLiteral("发送完成！"));
        QFile f(outbox);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("13800000000\n到店提醒\n")));
    }

    // One run on a fixed day: solar and lunar birthdays today, one greeted
    // already this year, one greeted last year, an empty phone, a shared
    // phone, a refused send that is logged and a text refused by the
    // character check that is neither sent nor logged.
    void birthdayRun()
    {
        const QDate day(2026, 6, 15);
        Clock::setFixed(QDateTime(day, QTime(9, 0)));
        // The lunar month and day of the fixed date, joined to a year below to make A2's birthday.
        // An empty result would make A2 match no day, so it is checked first.
        const QString lunar = FormatDate(1, day);
        QVERIFY(!lunar.isEmpty());
        {
            // The workers read the template under the same lock. The block ends before the run
            // starts, so the lock is not held while messages are sent.
            std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
            hysr_nr = QStringLiteral("<会员姓名>，<生日日期>生日快乐，积分<当前积分>");
        }
        addMember(QStringLiteral("A1"), QStringLiteral("甲"), QStringLiteral("13800000001"), 0, QStringLiteral("1990-06-15"));
        addMember(QStringLiteral("A2"), QStringLiteral("乙"), QStringLiteral("13800000002"), 1, QStringLiteral("1985-") + lunar);
        // The marker holds the current year, so A3 is skipped; A4's 2025 is last year's greeting
        // and does not count.
        addMember(QStringLiteral("A3"), QStringLiteral("丙"), QStringLiteral("13800000003"), 0, QStringLiteral("1991-06-15"), QStringLiteral("2026"));
        addMember(QStringLiteral("A4"), QStringLiteral("丁"), QStringLiteral("13800000004"), 0, QStringLiteral("1992-06-15"), QStringLiteral("2025"));
        addMember(QStringLiteral("A5"), QStringLiteral("戊"), QStringLiteral("  "), 0, QStringLiteral("1993-06-15"));
        // Same phone as A1: greetings go by member, not by number, so both are sent.
        addMember(QStringLiteral("A6"), QStringLiteral("己"), QStringLiteral("13800000001"), 0, QStringLiteral("1994-06-15"));
        // The # gets into the message through the name placeholder, so the text is refused
        // although the template itself is fine.
        addMember(QStringLiteral("A7"), QStringLiteral("庚#"), QStringLiteral("13800000007"), 0, QStringLiteral("1995-06-15"));
        // The digits equal today's solar date, but the lunar flag has them compared with the lunar
        // one.
        addMember(QStringLiteral("A8"), QStringLiteral("辛"), QStringLiteral("13800000008"), 1, QStringLiteral("1995-06-15")); // lunar, other day
        addMember(QStringLiteral("A9"), QStringLiteral("壬"), QStringLiteral("13800000009"), 0, QStringLiteral("1995-06-16"));
        addMember(QStringLiteral("B1"), QStringLiteral("癸"), QStringLiteral("13800000010"), 0, QStringLiteral("1996-06-15"));
        // The first send the gateway sees is refused for want of points.
        gw->queueSendResult(7020);

        // Counts the messages handed to the gateway, including the refused one: five handed over,
        // four sent.
        QCOMPARE(Send_Hysr(U_Name), 5);
        // Sent: A1, A2, A4, A6, B1 (the first of them refused with 7020).
        QCOMPARE(gw->sent().size(), 4);
        // The refused member is marked too and so is not tried again this year. The loop covers
        // all five, so it does not matter which of them came first.
        for (const QString &card : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A4"), QStringLiteral("A6"), QStringLiteral("B1")})
            QCOMPARE(marker(card), QStringLiteral("2026"));
        QCOMPARE(marker(QStringLiteral("A5")), QString());
        // A text stopped by the character check leaves no mark, so A7 stays due.
        QCOMPARE(marker(QStringLiteral("A7")), QString());
        QCOMPARE(marker(QStringLiteral("A8")), QString());
        QCOMPARE(marker(QStringLiteral("A9")), QString());

        DataSet ds;
        rows(ds, QStringLiteral("select Tel, nr, zt, bz, U_Name from SMS_Record order by ID"));
        QCOMPARE(ds.recordCount(), 5);
        QStringList texts, states;
        for (ds.first(); !ds.eof(); ds.next()) {
            texts << ds.asString(QStringLiteral("nr"));
            states << ds.asString(QStringLiteral("zt"));
            QCOMPARE(ds.asString(QStringLiteral("bz")), QStringLiteral("生日提醒"));
            QCOMPARE(ds.asString(QStringLiteral("U_Name")), U_Name);
        }
        // Counted rather than compared in order, because the test does not fix which member is
        // sent to first.
        QCOMPARE(states.count(QStringLiteral("余额不足！")), 1);
        QCOMPARE(states.count(QStringLiteral("发送完成！")), 4);
        // A1 was born on 1990-06-15: the year is dropped, the solar prefix added and the 88 points
        // filled in. A2 below gets the lunar prefix and the lunar date.
        QVERIFY(texts.contains(QStringLiteral("甲，公历06-15生日快乐，积分88")));
        QVERIFY(texts.contains(QStringLiteral("乙，农历%1生日快乐，积分88").arg(lunar)));
        QVERIFY(!texts.join(QString()).contains(QStringLiteral("庚")));

        // A second run the same day finds nobody left.
        gw->clearRecords();
        // A7 still has no mark, but its text does not reach the gateway and so is not counted.
        QCOMPARE(Send_Hysr(U_Name), 0);
        QVERIFY(gw->sent().isEmpty());
        QCOMPARE(sink.count(), 0);
    }

    void leapDayBirthdays_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("sent");
        // A birthday on 29 February is greeted on that day alone; in 2025 it moves neither to 28
        // February nor to 1 March.
        QTest::newRow("29 February 2024") << QDate(2024, 2, 29) << 1;
        QTest::newRow("28 February 2025") << QDate(2025, 2, 28) << 0;
        QTest::newRow("1 March 2025") << QDate(2025, 3, 1) << 0;
    }
    void leapDayBirthdays()
    {
        QFETCH(QDate, day);
        QFETCH(int, sent);
        Clock::setFixed(QDateTime(day, QTime(9, 0)));
        {
            std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
            hysr_nr = QStringLiteral("生日快乐");
        }
        // init() also runs between the data rows and empties Member, so L1 can be added again
        // without a mark.
        addMember(QStringLiteral("L1"), QStringLiteral("闰"), QStringLiteral("13800000001"), 0, QStringLiteral("2000-02-29"));
        QCOMPARE(Send_Hysr(U_Name), sent);
        QCOMPARE(int(gw->sent().size()), sent);
    }

    // The run ends at the first server error: the server goes away right
    // after the first message, so its log row and mark fail and nobody
    // after it is sent to; both members are sent to at the next start.
    void runStopsAtFirstServerError()
    {
        // Lets the simulated send finish first and then stops the server. The message counts as
        // sent and its result is passed on unchanged; what fails is the database work after it.
        struct DroppingGateway : sms::SimulatedSmsGateway {
            TestServer *server = nullptr;
            int skMultiSend(int t, const QByteArray &st, const QByteArray &ext, const QByteArray &numbers, const QByteArray &text,
                            QByteArray &ok, QByteArray &fail, int &okLen, int &failLen) override
            {
                const int r = SimulatedSmsGateway::skMultiSend(t, st, ext, numbers, text, ok, fail, okLen, failLen);
                server->stop();
                return r;
            }
        };
        auto dropping = std::make_shared<DroppingGateway>();
        // The pointer is not owned and has to be set before the first send, which uses it.
        dropping->server = &server;
        sms::setGateway(dropping);
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        {
            std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
            hysr_nr = QStringLiteral("生日快乐");
        }
        addMember(QStringLiteral("C1"), QStringLiteral("一"), QStringLiteral("13800000001"), 0, QStringLiteral("1990-06-15"));
        addMember(QStringLiteral("C2"), QStringLiteral("二"), QStringLiteral("13800000002"), 0, QStringLiteral("1990-06-15"));
        // Kept in a variable and compared after the reconnect: a failed QCOMPARE leaves the test
        // at once, and the server would stay down for the tests that follow.
        const int handed = Send_Hysr(U_Name);
        QVERIFY(reconnectClient(server));
        QCOMPARE(handed, 1);
        QCOMPARE(dropping->sent().size(), 1);
        // C1 got its message but no mark, so the next run would greet it again along with C2.
        QCOMPARE(marker(QStringLiteral("C1")), QString());
        QCOMPARE(marker(QStringLiteral("C2")), QString());
        DataSet ds;
        rows(ds, QStringLiteral("select count(*) as n from SMS_Record"));
        QCOMPARE(ds.asInteger(QStringLiteral("n")), 0);
        // Lets reports already queued for this thread arrive, so that the clear below removes them
        // too.
        QCoreApplication::processEvents();
        sink.clear(); // the call path still reports the lost connection
    }

    // The worker of the timer runs once per start, with the operator's name.
    void timerStartsOneRunAfterLogin()
    {
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        {
            std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
            hysr_SMS = true;
            hysr_nr = QStringLiteral("生日快乐");
        }
        addMember(QStringLiteral("D1"), QStringLiteral("一"), QStringLiteral("13800000001"), 0, QStringLiteral("1990-06-15"));
        const QString op = U_Name;
        U_Name.clear();
        Timer_HysrTimer(); // nobody logged in yet: nothing starts
        QVERIFY(SmsWorkers::waitForIdle(5000));
        QVERIFY(gw->sent().isEmpty());
        // Timer_HysrTimer is not called again: once the name is back the run must start by itself.
        // The wait below keeps the event loop going meanwhile.
        U_Name = op;
        QTRY_COMPARE_WITH_TIMEOUT(gw->sent().size(), 1, 15000);
        // The gateway records the message before its log row is written, so the row is read only
        // once the worker is idle.
        QVERIFY(SmsWorkers::waitForIdle(15000));
        // A second run in the same start is refused, even when asked for directly.
        QVERIFY(!SmsWorkers::startBirthdayRun(op));
        DataSet ds;
        rows(ds, QStringLiteral("select U_Name from SMS_Record"));
        QCOMPARE(ds.asString(QStringLiteral("U_Name")), op);
    }

    // Quitting interrupts the pause between two members; the member whose
    // message went out is still marked.
    void shutdownEndsTheBirthdayRun()
    {
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(9, 0)));
        {
            std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
            hysr_nr = QStringLiteral("生日快乐");
        }
        addMember(QStringLiteral("E1"), QStringLiteral("一"), QStringLiteral("13800000001"), 0, QStringLiteral("1990-06-15"));
        addMember(QStringLiteral("E2"), QStringLiteral("二"), QStringLiteral("13800000002"), 0, QStringLiteral("1990-06-15"));
        // Far longer than the waits below, so the worker is still in its pause when the shutdown
        // comes and the second member is not reached.
        SmsWorkers::setBirthdayPause(60000);
        QVERIFY(SmsWorkers::startBirthdayRun(U_Name));
        QTRY_COMPARE_WITH_TIMEOUT(gw->sent().size(), 1, 15000);
        SmsWorkers::shutdown();
        // Put back before the checks, because init() does not reset the pause and a failed check
        // would leave it to later tests.
        SmsWorkers::setBirthdayPause(0);
        QCOMPARE(gw->sent().size(), 1);
        // Either member may come first, so the marks are added up: exactly one of the two must
        // hold the year of the fixed clock.
        const int marked = int(marker(QStringLiteral("E1")) == QLatin1String("2026")) + int(marker(QStringLiteral("E2")) == QLatin1String("2026"));
        QCOMPARE(marked, 1);
    }
};

QTEST_MAIN(TstSmsWorker)
#include "tst_sms_worker.moc"
