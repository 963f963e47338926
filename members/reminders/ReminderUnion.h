#pragma once
// What the studio should follow up, as SQL (SQL Server dialect) built
// without a window: memberships and lockers about to expire, birthdays
// (solar or lunar) and the operators' own reminders (table Sjtx). One set
// of conditions serves the reminders page, the front desk's reminder list
// for one card and the daily reminders window; each asks for its columns.
//
//   reminders::Scope s{Clock::today(), {Xtcs_Hydqtx, Xtcs_Ygdqtx, Xtcs_Sjtx}};
//   Select_SQL(reminders::unionSql(s), CDS_Txcx);         // every reminder due
//   s.card = card; s.overdueLockers = true;
//   Select_SQL(reminders::unionSql(s), f.CDS_Hytx);        // one member's
//
// Dates are texts ("yyyy-mm-dd"); every value goes in through QuotedStr.
// Also here: the stored form of an own reminder's time (Sjtx_rq and
// Sjtx_rqsm), built from the dialog's pickers and read back for editing.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

class DataSet;

namespace reminders {

// Sjtx_Zt: 1 one-off, 2 daily, 3 monthly, 4 yearly.
enum Kind { OneOff = 1, Daily = 2, Monthly = 3, Yearly = 4 };
// "一次性提醒", "每天提醒", "每月提醒", "每年提醒"; empty for another number.
QString kindText(int kind);

// ---- windows ---------------------------------------------------------------------------

// An inclusive range of "mm-dd" texts.
struct TextRange {
    QString from, to;
    bool operator==(const TextRange &o) const { return from == o.from && to == o.to; }
};
// The days from `from` to from + n walked in order; each run over which the
// day's text rises is one range. A window across 31 December, the lunar new
// year or into a leap month (whose days repeat the month's number) comes
// out as two ranges, so both sides are found. n < 0: none.
QList<TextRange> solarWindows(const QDate &from, int n);
QList<TextRange> lunarWindows(const QDate &from, int n); // days outside the lunar table are left out
// "(col between 'a' and 'b' or ...)"; "1=0" for no range.
QString rangeCondition(const QString &column, const QList<TextRange> &ranges);

// ---- conditions ------------------------------------------------------------------------

// Lead times in days: Xtcs_Hydqtx, Xtcs_Ygdqtx, Xtcs_Sjtx.
struct Leads {
    int membership = 0, locker = 0, birthday = 0;
};

// Expiry M_Dqrq set, later than today and not later than today + n.
QString membershipExpiryWhere(const QDate &today, int n);
// A rented locker (Ygxx_zt 1) with an end date not later than today + n;
// overdue: also those already past (no lower bound), else later than today.
QString lockerExpiryWhere(const QDate &today, int n, bool overdue);
// Birthdays whose "mm-dd" (solar, M_Srzt 0) or lunar "MM-DD" (M_Srzt 1) of
// M_Csrq falls in the window from `from` to from + n.
QString solarBirthdayWhere(const QDate &from, int n);
QString lunarBirthdayWhere(const QDate &from, int n);
// Own reminders of a kind due on `day` (the daily ones always).
QString ownDueWhere(int kind, const QDate &day);
// Own reminders of a kind whose time lies between two texts, as the
// advanced query asks: one-off dates "yyyy-mm-dd", daily times "hh:mm",
// monthly days "dd", yearly "mm-dd".
QString ownBetweenWhere(int kind, const QString &from, const QString &to);

// ---- the union -------------------------------------------------------------------------

enum Part {
    MembershipExpiry = 1 << 0,
    LockerExpiry = 1 << 1,
    SolarBirthday = 1 << 2,
    LunarBirthday = 1 << 3,
    OwnOneOff = 1 << 4,
    OwnDaily = 1 << 5,
    OwnMonthly = 1 << 6,
    OwnYearly = 1 << 7,
    Birthdays = SolarBirthday | LunarBirthday,
    OwnReminders = OwnOneOff | OwnDaily | OwnMonthly | OwnYearly,
    AllParts = 0xff,
};

struct Scope {
    QDate today;
    Leads leads;
    QString card;                // one member's reminders; empty: everyone's
    bool overdueLockers = false; // the desk lists lockers already expired too
};

// Rows of M_Hykh, M_Hymc, M_Hylx, M_Lxdh, Hylx_Mc, M_Hjgw, txlx, txrq, txbz,
// txzt (0 built in, 1 own), ID, Sjtx_Zt, Sjtx_rq, Sjtx_Bz (the last four
// empty / 0 on built-in rows), the parts in the order of Part, each part's
// rows as SQLite returns them. No part: an empty text.
QString unionSql(const Scope &scope, int parts = AllParts);
// One part with its own condition in place of the scope's (the advanced
// query's typed windows and ranges). part is one Part value.
QString partSql(const Scope &scope, Part part, const QString &where);
// The conditions the union uses for a part under a scope.
QString partWhere(const Scope &scope, Part part);

// The advanced query: kind 0 every reminder (the union); 1 memberships
// expiring within `days`; 2 lockers rented with an end date up to today +
// days (overdue ones too); 3 birthdays within `days`; 4-7 own reminders of
// kind 1-4 whose time lies between from and to.
struct Advanced {
    int kind = 0;
    int days = 0;
    QString from, to;
};
QString advancedSql(const Scope &scope, const Advanced &query);

// The kind of a row of the union: built in or own, and the refusal that a
// built-in row gets on edit and delete: "[" + txlx + "]为系统默认的提醒，不能修改！".
bool isOwnRow(const DataSet &row);
QString builtInRefusal(const DataSet &row); // empty for an own reminder

// ---- the daily reminders window --------------------------------------------------------

// Its six lists with the window's own columns. n is the tab's day box.
QString dailyMembershipSql(const QDate &today, int n); // M_zt 0 only
QString dailyLockerSql(const QDate &today, int n);     // with Ygxx_ID, no card type
QString dailyBirthdaySql(const QDate &today, int n);   // the single day today + n
QString dailyAbsenceSql(const QDate &today, int n, const QString &chainId);
QString dailyOwnSql(const QDate &today);
QString dailyLessonSql(const QDate &today, int n);
// The list of tab `tab` (0-5, in the order above; the own reminders take no
// n); empty for any other tab.
QString dailyListSql(int tab, const QDate &today, int n, const QString &chainId);

// ---- an own reminder's time ------------------------------------------------------------

// The dialog's pickers, one set per kind.
struct When {
    int kind = OneOff;
    QDateTime oneOff;           // one-off
    QTime daily;                // daily
    QString monthDay;           // monthly: the day box ("05")
    QTime monthTime;
    QString yearMonth, yearDay; // yearly: month and day boxes
    QTime yearTime;
};
// The stored texts: Sjtx_rq, compared by prefix, and Sjtx_rqsm, shown.
struct Stamp {
    QString rq, rqsm;
    bool operator==(const Stamp &o) const { return rq == o.rq && rqsm == o.rqsm; }
};
// False for a kind outside 1-4, a day box that is not a day 1-31 or a
// month box not 1-12 (a typed "5" counts as "05"), or a time not set.
bool buildStamp(const When &when, Stamp &out);
// Fills the pickers of `kind` from a stored Sjtx_rq: one-off the date-time,
// daily the time, monthly day = characters 1-2 and time = the last five,
// yearly month = 1-2, day = 4-5, time = the last five. A part that does not
// read leaves its picker as it was; false when nothing read.
bool parseStamp(int kind, const QString &rq, When &when);

// ---- statements --------------------------------------------------------------------------

struct OwnReminder {
    int id = 0; // 0: new
    int kind = OneOff;
    Stamp stamp;
    QString text; // Sjtx_Bz, trimmed when the statement is made
    QString card;
    QString operatorName, chainId; // U_Name, Chain_ID of the login (new rows)
};
// Insert (id 0) or update of the kind, times and text.
QString saveSql(const OwnReminder &r);
QString deleteSql(int id);
// The settings page's list of one member's reminders.
QString memberRemindersSql(const QString &card);

} // namespace reminders
