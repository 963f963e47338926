#pragma once
// Member leave without a window: the day count, the checks in their
// order, the overlap query and the statements that record, end and delete
// a leave. The leave dialogs of the member list and of the front desk
// send these, so both move an expiry the same way.
//
// A leave covers its first day up to the day before its end: the end day
// is usable again (the check-in's leave test reads it so). Two leaves of a
// member may touch (one ends the day the other starts) but never overlap,
// since the days of both would move the expiry twice.
//
// Recording (insert + expiry) and ending (end + expiry) are each one
// statement batch, which the server runs in one transaction: a failed
// expiry update leaves no half-written leave behind.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace leave {

// Whole days from the first day to the end (end minus start).
int leaveDays(const QDate &begin, const QDate &end);
// "30天".
QString dayLabel(int days);
// A new leave proposes one calendar month less a day.
QDate defaultEnd(const QDate &today);

// "yyyy-mm-dd" of a stored date text; empty when it is not a date.
QString validDate(const QString &text);
// The expiry moved by `days` (may be negative); empty when `expiry` is no
// date (a card not opened yet or without a day limit keeps no expiry).
QString movedExpiry(const QString &expiry, int days);

// The refusal for a start after the end; empty when the range is right.
QString checkRange(const QDate &begin, const QDate &end);

// The leaves of `card` that overlap begin..end (their Hyqj_End, latest
// first); leave `exceptId` out (the leave being lengthened), 0 for none.
QString overlapQuery(const QString &card, const QString &begin, const QString &end, int exceptId = 0);
// The refusal shown for an overlapping leave ending on `otherEnd`.
QString overlapMessage(const QString &otherEnd);
// A line of the batch leave's failure list.
QString batchFailureLine(const QString &card, const QString &otherEnd);

struct NewLeave {
    QString card;
    QDate begin, end;
    QString remark;
    QString expiry;      // the member's M_Dqrq now, may be empty
    QString operatorName;
    QString branch;
    QDateTime now;
};
// The insert and, for a member with an expiry, the expiry update.
QString recordBatch(const NewLeave &l);

struct LeaveEnd {
    int id = 0;
    QString card;
    QString begin;       // Hyqj_Begin
    QString plannedEnd;  // Hyqj_End as stored
    QString expiry;      // the member's M_Dqrq now
    QDate end;           // the day the member is back
};
// "该会员假期已经结束，不能销假！" for a leave that ended before today.
QString checkEndable(const QString &plannedEnd, const QDate &today);
// The refusal for an end before the start; empty when it may be saved.
QString checkEnd(const LeaveEnd &e);
// True when the end lies after the planned end: the leave grows and must
// pass the overlap test against the member's other leaves first.
bool lengthens(const LeaveEnd &e);
// The expiry after ending: moved by the signed difference between the
// planned and the actual end; empty when either is no date (unchanged).
QString endedExpiry(const LeaveEnd &e);
// The end update and, when the expiry moves, the expiry update.
QString endBatch(const LeaveEnd &e);

// Deleting a leave keeps the expiry where it is.
QString deleteStatement(int id);

// The operations as the dialogs run them through the call path. A refusal
// of the rules comes back in *refusal for the caller to show (empty when
// the server failed: the call path has shown that already); false when
// nothing was written.
enum class Outcome { Done, Refused, Failed };
// Range check, overlap check, then the record batch; *otherEnd (optional)
// receives the end of the overlapping leave that refused it.
Outcome recordLeave(const NewLeave &l, QString *refusal, QString *otherEnd = nullptr);
// The end check, the overlap check of a lengthened leave, the end batch.
Outcome endLeave(const LeaveEnd &e, QString *refusal);
bool deleteLeave(int id);

// The leave list of the page: leaves starting within from..to, filtered by
// a search text over card, name, remark, initials and phone.
QString listQuery(const QDate &from, const QDate &to, const QString &text);

} // namespace leave
