#pragma once
// The attendance rules without a window: which work period and window a
// time of day falls in, the status and minutes of a punch under the
// attendance rules, the sign-in page's statements, and the checks and
// statements of the work-period and rules dialogs.

#include <QString>
#include <QTime>
#include <QVector>

class DataSet;

namespace attendance {

// A work period (Kq_Sbsd): times of day as "hh:mm:ss".
struct Period {
    QString name;     // Sbsd_Mc
    QString on, off;  // Sbsd_Sbsj, Sbsd_Xbsj
    QString signInFrom, signInTo;   // Sbsd_Ksqd, Sbsd_Jsqd
    QString signOutFrom, signOutTo; // Sbsd_Ksqt, Sbsd_Jsqt
};

enum class Mode { None = 0, SignIn = 1, SignOut = 2 };

struct Current {
    Mode mode = Mode::None;
    int period = -1; // index into the periods; -1 with Mode::None
};

// The period whose sign-in window holds `timeOfDay` (both ends included,
// compared as text), else the first whose sign-out window holds it. A
// window whose start lies after its end (over midnight) never holds a time.
Current currentPeriod(const QVector<Period> &periods, const QString &timeOfDay);

// The rules row (Kq_Setup): minutes.
struct Rules {
    int lateFrom = 0;    // Sbcd: late from this many minutes
    int absentIn = 0;    // SbcdSj: absent from this many minutes late
    int earlyFrom = 0;   // Xbzt: early leaving from this many minutes
    int absentOut = 0;   // XbztSj: absent from this many minutes early
};

struct Punch {
    QString status; // 正常, 迟到, 早退 or 旷工
    int minutes = 0; // late (sign-in) or early (sign-out); never negative
};

// Whole minutes between two times of day "hh:mm:ss", the remainder dropped.
int wholeMinutesBetween(const QString &a, const QString &b);

// A sign-in at `timeOfDay` for a period that starts at `on`.
Punch judgeSignIn(const QString &on, const QString &timeOfDay, const Rules &rules);
// A sign-out at `timeOfDay` for a period that ends at `off`.
Punch judgeSignOut(const QString &off, const QString &timeOfDay, const Rules &rules);

// The prompt after a recorded punch: "提示信息：登记完成，考勤状态为迟到！".
QString punchPrompt(const QString &status);

// ---- the sign-in page ---------------------------------------------------------------------

// Every work period in the server's order (Kq_Sbsd), and the delete of one.
QString periodsSql();
QString periodDeleteSql(int id);
QVector<Period> periodsFrom(const DataSet &ds);
// The judgement limits of the rules row (Kq_Setup); zero limits without one.
Rules rulesFrom(const DataSet &setup);

// Today's punches of a period at a branch, newest first: sign-ins in mode
// SignIn, sign-outs in mode SignOut, both with Mode::None.
QString punchListSql(const QString &chainId, const QString &period, const QString &day, Mode mode);
// The working staff member of that name at the operator's branch (by name).
QString punchStaffSql(const QString &name, const QString &chainName);

// One punch as stored (Kq_Ygqkjl).
struct PunchRecord {
    QString name;    // Personnel_Mc
    QString status;  // Ygqkjl_zt
    QString moment;  // Ygqkjl_rq, "yyyy-MM-dd hh:mm:ss"
    QString period;  // Ygqkjl_Sd
    QString on, off; // Ygqkjl_Sbsj, Ygqkjl_Xbsj
    int minutes = 0; // Ygqkjl_CdZdsj
    Mode mode = Mode::SignIn;
};
// "签到" / "签退" (empty for Mode::None).
QString punchKind(Mode mode);
// The judged punch of `name` at `moment` in the current period and mode.
PunchRecord judgePunch(const QString &name, const QString &moment, const Period &period, Mode mode,
                       const Rules &rules);
QString punchInsertSql(const PunchRecord &r, const QString &operatorName, const QString &chainId);

// ---- work periods -------------------------------------------------------------------------

struct PeriodForm {
    QString name;
    QTime on{8, 0}, off{12, 0};
    QTime signInFrom{7, 0}, signInTo{10, 0};
    QTime signOutFrom{11, 0}, signOutTo{14, 0};
    double days = 0.5; // Sbsd_Gzr
};
PeriodForm periodFormFromRow(const DataSet &row);

// The control a refused work period sends the operator to.
enum class PeriodField { None, Name, On, SignInFrom, SignOutFrom, Days };
struct PeriodCheck {
    QString message;
    PeriodField focus = PeriodField::None;
    bool ok() const { return message.isEmpty(); }
};
// The dialog's checks in their order.
PeriodCheck checkPeriod(const PeriodForm &f);
// Insert (id empty) or update by ID.
QString periodSaveSql(const PeriodForm &f, const QString &id);

// ---- the rules dialog ---------------------------------------------------------------------

struct RulesForm {
    int lateFrom = 0, earlyFrom = 0, absentIn = 30, absentOut = 10; // Sbcd, Xbzt, SbcdSj, XbztSj
    bool missingInCounts = true;  // Sbwqd
    int missingInAs = 0;          // Sbwqd_Zt: 0 迟到, 1 旷工
    int missingInMinutes = 30;    // Sbwqd_Sj
    bool missingOutCounts = true; // Xbwqt
    int missingOutAs = 0;         // Xbwqt_Zt: 0 早退, 1 旷工
    int missingOutMinutes = 30;   // Xbwqt_Sj
    bool rest[7] = {};            // Zmsj, Monday first
    QString restSymbol;           // Zmbz
    bool networkTime = false;     // NetSj
    int dayMinutes = 480;         // Gzr
};
// The loaded row over the dialog's starting values (nothing from an empty set).
RulesForm rulesFormFromRow(const DataSet &row);
// "0000011": "1" for a rest day, Monday first.
QString restFlags(const bool rest[7]);
// The one statement that stores the rules (every row of Kq_Setup).
QString rulesSaveSql(const RulesForm &f);

} // namespace attendance
