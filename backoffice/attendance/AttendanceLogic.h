#pragma once
// The sign-in page's rules without a window: which work period and window
// a time of day falls in, and the status and minutes of a punch under the
// attendance rules.

#include <QString>
#include <QVector>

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

} // namespace attendance
