// The attendance rules without a window: the period and window a time of
// day falls in (ends inclusive, sign-in before sign-out, a window over
// midnight never current), the status and minutes of a punch, the leave
// days between two moments, the work-period checks and the rest-day flags.

#include "backoffice/logic/AttendanceLogic.h"
#include "backoffice/logic/StaffLeaveLogic.h"

#include <QtTest>

using namespace attendance;

namespace {

// 08:00-12:00 with sign-in 07:00-10:00 and sign-out 11:00-14:00; a night
// period whose windows run over midnight; an afternoon period whose
// sign-in window overlaps the morning's sign-out window.
QVector<Period> periods()
{
    // The braces fill name, on and off time, then the sign-in window and the sign-out window, each
    // as start and end. The tables below name a period by its index here, so a new entry belongs
    // at the end: 0 is the morning, 1 the night, 2 the afternoon.
    return {
        {QStringLiteral("上午"), QStringLiteral("08:00:00"), QStringLiteral("12:00:00"), QStringLiteral("07:00:00"),
         QStringLiteral("10:00:00"), QStringLiteral("11:00:00"), QStringLiteral("14:00:00")},
        {QStringLiteral("夜班"), QStringLiteral("23:00:00"), QStringLiteral("07:00:00"), QStringLiteral("22:00:00"),
         QStringLiteral("02:00:00"), QStringLiteral("05:00:00"), QStringLiteral("00:30:00")},
        {QStringLiteral("下午"), QStringLiteral("14:00:00"), QStringLiteral("18:00:00"), QStringLiteral("13:00:00"),
         QStringLiteral("15:00:00"), QStringLiteral("17:00:00"), QStringLiteral("19:00:00")},
    };
}

} // namespace

// Qt Test pairs each slot with the _data slot of the same name and runs it once per row, so a new
// case is one more newRow with a value for every column, in column order.
class TstAttendanceLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void currentPeriodTable_data()
    {
        QTest::addColumn<QString>("time");
        // 1 stands for a sign-in window, 2 for a sign-out window and 0 for neither. The period is
        // an index into periods(), or -1 when no window holds the time.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("period");
        QTest::newRow("sign-in window start") << "07:00:00" << 1 << 0;
        QTest::newRow("sign-in window end") << "10:00:00" << 1 << 0;
        QTest::newRow("between the windows") << "10:00:01" << 0 << -1;
        // 14:00:00 is the last second of the morning's sign-out window (11:00-14:00) and also lies
        // in the afternoon's sign-in window (13:00-15:00). Taking the first period that matches
        // would give 2 and 0; the expected 1 and 2 need sign-in windows to be preferred over all
        // sign-out windows.
        QTest::newRow("sign-out window end") << "14:00:00" << 1 << 2; // the afternoon's sign-in wins
        QTest::newRow("sign-out window") << "11:00:00" << 2 << 0;
        QTest::newRow("afternoon sign-out") << "19:00:00" << 2 << 2;
        // The night sign-in window runs from 22:00:00 to 02:00:00, and no time of day is both at
        // or after the first and at or before the second. So neither 23:30:00 nor 01:00:00
        // matches.
        QTest::newRow("night, before midnight") << "23:30:00" << 0 << -1;
        QTest::newRow("night, after midnight") << "01:00:00" << 0 << -1;
    }
    void currentPeriodTable()
    {
        QFETCH(QString, time);
        QFETCH(int, mode);
        QFETCH(int, period);
        const Current c = currentPeriod(periods(), time);
        QCOMPARE(int(c.mode), mode);
        QCOMPARE(c.period, period);
    }

    void punchTable_data()
    {
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<QString>("time");
        // Both limits are in whole minutes and inclusive: a punch is at fault from faultFrom and
        // absent from absentFrom. With a faultFrom of 0 a punch still needs one full minute to be
        // at fault, so 59 seconds late stays normal with 0 minutes.
        QTest::addColumn<int>("faultFrom");
        QTest::addColumn<int>("absentFrom");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("minutes");
        // On 08:00:00, off 12:00:00.
        QTest::newRow("in, under a whole minute late") << true << "08:00:59" << 0 << 30 << "正常" << 0;
        QTest::newRow("in, one minute") << true << "08:01:00" << 0 << 30 << "迟到" << 1;
        QTest::newRow("in, 29 minutes") << true << "08:29:59" << 0 << 30 << "迟到" << 29;
        QTest::newRow("in, 30 minutes is absent") << true << "08:30:00" << 0 << 30 << "旷工" << 30;
        // The grace changes the status only; the 4 minutes are still reported.
        QTest::newRow("in, 4 minutes under a 5-minute grace") << true << "08:04:00" << 5 << 30 << "正常" << 4;
        QTest::newRow("in, 5 minutes with a 5-minute grace") << true << "08:05:00" << 5 << 30 << "迟到" << 5;
        QTest::newRow("in, early is 0 not negative") << true << "07:30:00" << 0 << 30 << "正常" << 0;
        QTest::newRow("in, on the dot") << true << "08:00:00" << 0 << 30 << "正常" << 0;
        QTest::newRow("out, 5 minutes early") << false << "11:55:00" << 0 << 10 << "早退" << 5;
        // 12:00:00 less 11:50:00 is 10 minutes, which reaches the limit of 10, so absence takes
        // the place of leaving early.
        QTest::newRow("out, 10 minutes early is absent") << false << "11:50:00" << 0 << 10 << "旷工" << 10;
        QTest::newRow("out, after the off time") << false << "12:40:00" << 0 << 10 << "正常" << 0;
        QTest::newRow("out, under a whole minute early") << false << "11:59:01" << 0 << 10 << "正常" << 0;
    }
    void punchTable()
    {
        QFETCH(bool, signIn);
        QFETCH(QString, time);
        QFETCH(int, faultFrom);
        QFETCH(int, absentFrom);
        QFETCH(QString, status);
        QFETCH(int, minutes);
        Rules r;
        // Late and early limits get the same value, as do both absence limits, so one pair of
        // columns serves sign-in and sign-out rows.
        r.lateFrom = r.earlyFrom = faultFrom;
        r.absentIn = r.absentOut = absentFrom;
        const Punch p = signIn ? judgeSignIn(QStringLiteral("08:00:00"), time, r)
                               : judgeSignOut(QStringLiteral("12:00:00"), time, r);
        QCOMPARE(p.status, status);
        QCOMPARE(p.minutes, minutes);
    }

    void promptNamesTheStatus()
    {
        QCOMPARE(punchPrompt(QStringLiteral("迟到")), QStringLiteral("提示信息：登记完成，考勤状态为迟到！"));
    }

    void leaveDays_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        // gzr is the length of a working day in minutes. Each full 24 hours counts as one day; a
        // remainder of up to half of gzr adds 0.5 and a longer one adds 1. With 480, 2 March 08:00
        // to 4 March 12:00 is two days and 240 minutes, so 2.5.
        QTest::addColumn<int>("gzr");
        QTest::addColumn<double>("days");
        QTest::newRow("one day, 8 hours") << "2026-03-02 08:00" << "2026-03-02 16:00" << 480 << 1.0;
        QTest::newRow("one day, half") << "2026-03-02 08:00" << "2026-03-02 12:00" << 480 << 0.5;
        QTest::newRow("one day, a minute over half") << "2026-03-02 08:00" << "2026-03-02 12:01" << 480 << 1.0;
        // An empty span still costs half a day, while a zero remainder after full days adds
        // nothing, as the next row shows.
        QTest::newRow("the same moment") << "2026-03-02 08:00" << "2026-03-02 08:00" << 480 << 0.5;
        QTest::newRow("two whole days") << "2026-03-02 08:00" << "2026-03-04 08:00" << 480 << 2.0;
        QTest::newRow("two and a half") << "2026-03-02 08:00" << "2026-03-04 12:00" << 480 << 2.5;
        QTest::newRow("two and a whole") << "2026-03-02 08:00" << "2026-03-04 17:00" << 480 << 3.0;
        // These two spans cross midnight without filling 24 hours, and the clock times are
        // compared: 14:00 and 12:00 are 120 minutes apart, so 0.5, although 22 hours pass.
        QTest::newRow("no whole 24 hours, 120 min apart") << "2026-03-02 14:00" << "2026-03-03 12:00" << 480 << 0.5;
        QTest::newRow("no whole 24 hours, 600 min apart") << "2026-03-02 18:00" << "2026-03-03 08:00" << 480 << 1.0;
        // Half of 481 must not be rounded up: at 241 these 241 minutes would still count as half a
        // day.
        QTest::newRow("odd day, 241 minutes") << "2026-03-02 08:00" << "2026-03-02 12:01" << 481 << 1.0;
        QTest::newRow("odd day, 240 minutes") << "2026-03-02 08:00" << "2026-03-02 12:00" << 481 << 0.5;
        QTest::newRow("ended early") << "2026-03-02 08:00" << "2026-03-03 12:00" << 480 << 1.5;
    }
    void leaveDays()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, gzr);
        QFETCH(double, days);
        const QString form = QStringLiteral("yyyy-MM-dd hh:mm");
        QCOMPARE(staffleave::Get_Qjts(QDateTime::fromString(start, form), QDateTime::fromString(end, form), gzr), days);
    }

    void periodChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("off");
        QTest::addColumn<QString>("signInTo");
        QTest::addColumn<QString>("signOutTo");
        QTest::addColumn<double>("days");
        QTest::addColumn<QString>("message");
        // Rows that pass carry 0 only to fill the column; the test compares the focus when a
        // message is expected.
        QTest::addColumn<int>("focus");
        QTest::newRow("the defaults pass") << "上午班" << "12:00:00" << "10:00:00" << "14:00:00" << 0.5 << "" << 0;
        QTest::newRow("equal on and off pass") << "上午班" << "08:00:00" << "10:00:00" << "14:00:00" << 1.0 << "" << 0;
        QTest::newRow("blank name") << "  " << "12:00:00" << "10:00:00" << "14:00:00" << 0.5
                                    << "时段名称不能为空，请重新输入！" << int(PeriodField::Name);
        // The on time is not a column: it stays at the form's default of 08:00:00, so 07:59:59 is
        // the nearest failing value. The focus goes to the on field, the one the message names
        // first.
        QTest::newRow("off a second before on") << "上午班" << "07:59:59" << "10:00:00" << "14:00:00" << 0.5
                                                << "上班时间不能大于下班时间，请重新输入！" << int(PeriodField::On);
        QTest::newRow("sign-in window reversed") << "上午班" << "12:00:00" << "06:00:00" << "14:00:00" << 0.5
                                                 << "开始签到时间不能大于结束签到时间，请重新输入！" << int(PeriodField::SignInFrom);
        QTest::newRow("sign-out window reversed") << "上午班" << "12:00:00" << "10:00:00" << "10:00:00" << 0.5
                                                  << "开始签退时间不能大于结束签退时间，请重新输入！" << int(PeriodField::SignOutFrom);
        QTest::newRow("0.6 days") << "上午班" << "12:00:00" << "10:00:00" << "14:00:00" << 0.6
                                  << "工作日必须为0.5或1，请重新输入！" << int(PeriodField::Days);
        QTest::newRow("2 days") << "上午班" << "12:00:00" << "10:00:00" << "14:00:00" << 2.0
                                << "工作日必须为0.5或1，请重新输入！" << int(PeriodField::Days);
    }
    void periodChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, off);
        QFETCH(QString, signInTo);
        QFETCH(QString, signOutTo);
        QFETCH(double, days);
        QFETCH(QString, message);
        QFETCH(int, focus);
        // Only five fields are set. The on time and the start of both windows keep the defaults of
        // PeriodForm, which the reversed-window rows rely on.
        PeriodForm f;
        f.name = name;
        f.off = QTime::fromString(off, QStringLiteral("hh:mm:ss"));
        f.signInTo = QTime::fromString(signInTo, QStringLiteral("hh:mm:ss"));
        f.signOutTo = QTime::fromString(signOutTo, QStringLiteral("hh:mm:ss"));
        f.days = days;
        const PeriodCheck c = checkPeriod(f);
        QCOMPARE(c.message, message);
        if (!message.isEmpty())
            QCOMPARE(int(c.focus), focus);
    }

    // A new period's defaults and its quoted, trimmed name are checked on
    // the server by the work-periods page test.
    void restFlagsText()
    {
        // Monday comes first, so the last two flags are Saturday and Sunday.
        const bool weekend[7] = {false, false, false, false, false, true, true};
        QCOMPARE(restFlags(weekend), QStringLiteral("0000011"));
    }
};

// The rules need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstAttendanceLogic)
#include "tst_attendance_logic.moc"
