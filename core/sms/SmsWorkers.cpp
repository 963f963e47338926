/*
 * Sends text messages on background threads and records them in the send log. A worker started
 * through Pool runs SendSms, which checks, sends and logs one message, or Send_Hysr, which calls
 * SendSms for members whose birthday is due and marks them for the year. LoadSmsSettings fills the
 * shared settings and SMS_dl logs in with them; both they and the workers touch them under
 * smsSettingsLock(). The pool's stop flag refuses new workers and cuts pauses short, so that
 * shutdown can wait for the running ones.
 */
#include "core/sms/SmsWorkers.h"

#include "core/logic/LunarCalendar.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/sms/SmsGateway.h"
#include "platform/base/ini/IniFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>

namespace {

// The running workers. Finished ones are reaped when the next one starts
// and when the pool waits.
struct Pool {
    // Guards the list, the count and the flags while workers run; birthdayPauseMs is atomic and is
    // read and set without it.
    QMutex mutex;
    QWaitCondition changed; // a worker ended, or stop was asked for
    QList<QThread *> threads;
    // Falls when a worker's body ends, while its thread object stays in threads until reaped; the
    // list can therefore be longer than the count.
    int running = 0;
    bool stop = false;
    bool birthdayStarted = false;
    bool quitHooked = false;
    std::atomic<int> birthdayPauseMs{5000};

    ~Pool()
    {
        // Last chance at process exit: no thread may outlive its object.
        {
            QMutexLocker g(&mutex);
            stop = true;
            changed.wakeAll();
        }
        // Waited for without the mutex: a worker takes it on its way out to lower the count and
        // would otherwise never finish.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
    }

    void reapLocked()
    {
        for (auto it = threads.begin(); it != threads.end();) {
            if ((*it)->isFinished()) {
                (*it)->wait();
                delete *it;
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool start(std::function<void()> body)
    {
        QMutexLocker g(&mutex);
        if (stop)
            return false;
        reapLocked();
        if (!quitHooked && QCoreApplication::instance()) {
            quitHooked = true;
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { SmsWorkers::shutdown(); });
        }
        // Counted before the thread runs, so a waitForIdle() right after start() cannot take the
        // pool for idle.
        ++running;
        QThread *t = QThread::create([this, body = std::move(body)] {
            try {
                body();
            } catch (...) {
                // A worker's failure stays inside it.
            }
            QMutexLocker g2(&mutex);
            --running;
            changed.wakeAll();
        });
        threads << t;
        t->start();
        return true;
    }
};

Pool &pool()
{
    static Pool p;
    return p;
}

QString fixedKind()
{
    return QStringLiteral("生日提醒");
}

} // namespace

void SmsWorkers::startSend(const QString &tel, const QString &content, const QString &kind)
{
    // Copied on the calling thread, so the log names the operator of this moment even if U_Name
    // changes before the worker runs.
    const QString operatorName = U_Name;
    pool().start([tel, content, kind, operatorName] { SendSms(tel, content, kind, operatorName); });
}

// The flag is tested and set under one lock, so two calls cannot both start a run; resetForTests
// alone clears it, which limits the program to one run. The lock is released before start(), which
// takes the same non-recursive mutex.
bool SmsWorkers::startBirthdayRun(const QString &operatorName)
{
    {
        QMutexLocker g(&pool().mutex);
        if (pool().birthdayStarted || pool().stop)
            return false;
        pool().birthdayStarted = true;
    }
    return pool().start([operatorName] { Send_Hysr(operatorName); });
}

bool SmsWorkers::waitForIdle(int timeoutMs)
{
    Pool &p = pool();
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    QMutexLocker g(&p.mutex);
    while (p.running > 0) {
        if (!p.changed.wait(&p.mutex, deadline))
            return p.running == 0;
    }
    p.reapLocked();
    return true;
}

// Stop is set before waiting, so that paused workers wake and the birthday run ends at its next
// row. It stays set, and later starts are refused.
void SmsWorkers::shutdown()
{
    {
        QMutexLocker g(&pool().mutex);
        pool().stop = true;
        pool().changed.wakeAll();
    }
    waitForIdle();
}

bool SmsWorkers::stopRequested()
{
    QMutexLocker g(&pool().mutex);
    return pool().stop;
}

// True when the full time passed, false when stop cut it short. Another worker's end wakes it too;
// the deadline is fixed, so after a wake at 2000 of 5000 ms it waits for the remaining 3000.
bool SmsWorkers::pause(int ms)
{
    Pool &p = pool();
    QDeadlineTimer deadline(qMax(0, ms));
    QMutexLocker g(&p.mutex);
    while (!p.stop) {
        if (!p.changed.wait(&p.mutex, deadline))
            return !p.stop;
    }
    return false;
}

void SmsWorkers::setBirthdayPause(int ms)
{
    pool().birthdayPauseMs = ms;
}

int SmsWorkers::birthdayPause()
{
    return pool().birthdayPauseMs;
}

// Waits first: with stop cleared early, a worker still winding down would carry on.
void SmsWorkers::resetForTests()
{
    waitForIdle();
    QMutexLocker g(&pool().mutex);
    pool().stop = false;
    pool().birthdayStarted = false;
}

QString SendSms(const QString &Tel, const QString &Content, const QString &Bz, const QString &operatorName, bool *logged)
{
    const QString tel = Tel.trimmed();
    const QString text = Content.trimmed();
    QString zt;
    {
        // The check logs in afresh; nobody else may use the gateway before
        // the send that follows it.
        std::lock_guard<std::recursive_mutex> g(sms::gatewayLock());
        QString checkText;
        const int r = SMS_CheckContent(text, checkText);
        if (r == 0) {
            QString failed;
            SMS_Send(tel, text, failed, zt);
        } else if (r == sms::kCheckNotLoggedIn) {
            zt = QStringLiteral("用户未登录！");
        } else {
            zt = checkText;
        }
    }
    // Logged whatever the outcome, with the status text in zt, and outside the gateway lock so the
    // insert does not hold up other senders.
    TUpdate_SMS row;
    row.Tel = tel;
    row.nr = text;
    row.zt = zt;
    row.sl = 1;
    row.bz = Bz;
    const bool ok = Update_SMS(row, operatorName);
    if (logged)
        *logged = ok;
    return zt;
}

bool Update_SMS(const TUpdate_SMS &Rec_SMS)
{
    return Update_SMS(Rec_SMS, U_Name);
}

bool Update_SMS(const TUpdate_SMS &Rec_SMS, const QString &operatorName)
{
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The values go in through one arg() call, so a %1 inside a message text is left as it is;
    // chained calls would replace it.
    const QString sql =
        QStringLiteral("insert into SMS_Record (Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz) values (%1, %2, %3, %4, %5, %6, %7, %8)")
            .arg(QuotedStr(now), QuotedStr(Rec_SMS.Tel), QuotedStr(Rec_SMS.nr), QuotedStr(Rec_SMS.M_Name),
                 QuotedStr(Rec_SMS.zt), QuotedStr(operatorName), SqlNumber(Rec_SMS.sl), QuotedStr(Rec_SMS.bz));
    return Exec_SQL(sql, Saving::background());
}

// A failed query leaves the settings and autoLogin as they were. The query runs before the lock is
// taken, so nobody waiting for the lock waits on the server.
bool LoadSmsSettings(bool *autoLogin)
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select * from SMS_SYS"), ds))
        return false;
    {
        std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
        SMS_Name = ds.asString(QStringLiteral("SMS_Name"));
        SMS_Pass = ds.asString(QStringLiteral("SMS_Pass"));
        SMS_Net = ds.asInteger(QStringLiteral("net"));
        hysr_SMS = ds.asBoolean(QStringLiteral("hysr"));
        hyxf_SMS = ds.asBoolean(QStringLiteral("hyxf"));
        hyjf_SMS = ds.asBoolean(QStringLiteral("hyjf"));
        hjjf_SMS = ds.asBoolean(QStringLiteral("hjjf"));
        jsdj_SMS = ds.asBoolean(QStringLiteral("jsdj"));
        hysr_nr = ds.asString(QStringLiteral("hysr_nr"));
        hyjf_nr = ds.asString(QStringLiteral("hyjf_nr"));
        hyxf_nr = ds.asString(QStringLiteral("hyxf_nr"));
        hjjf_nr = ds.asString(QStringLiteral("hjjf_nr"));
        jsdj_nr = ds.asString(QStringLiteral("jsdj_nr"));
        // The address list is a setting of this PC, not of the account.
        Net_Str = IniFile(apppaths::sysSetup2Ini()).readString(QStringLiteral("SMS"), QStringLiteral("Net"), smsNetworkHosts(0));
    }
    if (autoLogin)
        *autoLogin = ds.asBoolean(QStringLiteral("Auto_dl"));
    return true;
}

void SMS_dl(const SmsStartupHooks &hooks)
{
    bool autoLogin = false;
    if (!LoadSmsSettings(&autoLogin))
        return;
    SmsAccount account;
    bool birthdays = false;
    {
        std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
        account = SmsAccount{SMS_Name, SMS_Pass, Net_Str};
        birthdays = hysr_SMS;
    }
    // Set before the log-in is decided, so the birthday timer does not depend on automatic log-in.
    if (hooks.setBirthdayTimerEnabled)
        hooks.setBirthdayTimerEnabled(birthdays);
    if (account.name.isEmpty() || !autoLogin)
        return;

    const int r = SMS_dl(account.name, account.password, account.hosts);
    QString text;
    if (r == 0) {
        int points = 0;
        SMS_Cxye(points);
        // Integer division drops the remainder: 57 points show as 5.
        text = QStringLiteral("短信账号登录成功；短信余额：") + QString::number(points / 10);
    } else {
        text = SmsLoginResultText(r);
    }
    if (hooks.setStatusText)
        hooks.setStatusText(text);
}

// Comes back every second until an operator is logged in, and reads the switch afresh each time,
// so turning birthday messages off ends the retries.
void Timer_HysrTimer()
{
    {
        std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
        if (!hysr_SMS)
            return;
    }
    if (U_Name.isEmpty()) {
        // The log-in dialog is still open; greet once an operator is known.
        if (QCoreApplication::instance())
            QTimer::singleShot(1000, QCoreApplication::instance(), [] { Timer_HysrTimer(); });
        return;
    }
    SmsWorkers::startBirthdayRun(U_Name);
}

int Send_Hysr(const QString &operatorName)
{
    // Taken once, so a run that passes midnight keeps its day and year.
    const QDate today = Clock::today();
    const QString solar = today.toString(QStringLiteral("MM-dd"));
    const QString lunar = FormatDate(1, today);
    const QString year = today.toString(QStringLiteral("yyyy"));

    if (!Test_Net())
        return 0;

    // Kind 0 compares the solar day, kind 1 the lunar one, with the last five characters of
    // M_Csrq, such as 05-17. SrSMS_ZT holds the year of the last greeting; null needs its own test
    // because SQL's <> is not true for null.
    auto part = [&](int kind, const QString &day, const QString &label) {
        return QStringLiteral(
                   "select M_Jf, M_Hykh, M_Hymc, M_Hylx, M_Lxdh, Hylx_Mc, M_Hjgw, %1+right(M_Csrq,5) as txrq "
                   "from Member inner join Hylx on M_Hylx=Hylx_ID "
                   "where M_Srzt=%2 and isnull(M_Csrq,'')<>'' "
                   "and right(M_Csrq,5)>=%3 and right(M_Csrq,5)<=%3 "
                   "and (SrSMS_ZT<>%4 or SrSMS_ZT is null)")
            .arg(QuotedStr(label), SqlNumber(kind), QuotedStr(day), QuotedStr(year));
    };
    QString sql = part(0, solar, QStringLiteral("公历"));
    // Outside the calendar's table there is no lunar date to compare.
    if (!lunar.isEmpty())
        sql += QStringLiteral(" union ") + part(1, lunar, QStringLiteral("农历"));

    // The run ends silently at its first failure.
    QuietServerCalls quiet;
    DataSet ds;
    if (!Select_SQL(sql, ds))
        return 0;

    SmsAccount account;
    QString templ;
    {
        std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
        account = SmsAccount{SMS_Name, SMS_Pass, Net_Str};
        templ = hysr_nr;
    }

    int handed = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        if (SmsWorkers::stopRequested())
            break;
        const QString phone = ds.asString(QStringLiteral("M_Lxdh")).trimmed();
        // Members skipped here are not marked, so they stay due.
        if (phone.isEmpty() || account.name.isEmpty() || account.password.isEmpty())
            continue;

        Thyxx_SMS rec;
        rec.hykh = ds.asString(QStringLiteral("M_Hykh"));
        rec.hymc = ds.asString(QStringLiteral("M_Hymc"));
        rec.lxdh = phone;
        rec.dqjf = ds.asInteger(QStringLiteral("M_Jf"));
        rec.hysr = ds.asString(QStringLiteral("txrq"));
        rec.SMS_nr = templ;
        rec.Sms_lx = fixedKind();
        rec.Send_zt = false;
        if (rec.SMS_nr.trimmed().isEmpty())
            continue;
        const QString text = SMS_FillTemplate(rec);
        // A text the send dialog would refuse is neither sent nor logged,
        // and the member is greeted at a later start once it is mended.
        if (SmsCheckText(text).result != SmsTextCheck::Ok)
            continue;

        bool logged = false;
        SendSms(phone, text, rec.Sms_lx, operatorName, &logged);
        ++handed;
        // Ends early when stop is asked for; the member is still marked, and the loop then ends.
        SmsWorkers::pause(SmsWorkers::birthdayPause());
        // Marked even when the program is quitting: the message went out.
        const bool marked = Exec_SQL(QStringLiteral("update Member set SrSMS_ZT=%1 where M_Hykh=%2")
                                         .arg(QuotedStr(year), QuotedStr(rec.hykh)), Saving::background());
        if (!marked || !logged)
            break;
    }
    return handed;
}
