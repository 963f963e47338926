#pragma once
// Member leave without a window: the day count, the checks the dialogs
// make before they call, and the calls that record, end and delete a
// leave. The leave dialogs of the member list and of the front desk call
// these, so both move an expiry the same way.
//
// Recording and ending a leave are server methods (Update_Hyqj,
// Update_Hyxj): the overlap test, the leave row and the expiry move are one
// transaction, and the expiry moves relative to the member's stored row,
// so two dialogs open on one member keep the days of both and two desks
// never both record overlapping leaves. The rules on touching and
// overlapping leaves are those of contract/packets/LeavePacket.h.

#include "core/net/CallPath.h"

#include <QDate>
#include <QString>

namespace leave {

// Whole days from the first day to the end (end minus start).
int leaveDays(const QDate &begin, const QDate &end);
// "30天".
QString dayLabel(int days);
// A new leave proposes one calendar month less a day.
QDate defaultEnd(const QDate &today);

// "yyyy-mm-dd" of a stored date text, as the dialogs show an expiry;
// empty when it is not a date.
QString validDate(const QString &text);

// The refusal for a start after the end; empty when the range is right.
QString checkRange(const QDate &begin, const QDate &end);

// The refusal shown for an overlapping leave ending on `otherEnd`.
QString overlapMessage(const QString &otherEnd);
// A line of the batch leave's failure list.
QString batchFailureLine(const QString &card, const QString &otherEnd);

struct NewLeave {
    QString card;
    QDate begin, end;
    QString remark;
    QString branch;      // the operator's branch
};

struct LeaveEnd {
    int id = 0;
    QString begin;       // Hyqj_Begin as the list showed it
    QDate end;           // the day the member is back
};
// "该会员假期已经结束，不能销假！" for a leave that ended before today.
QString checkEndable(const QString &plannedEnd, const QDate &today);
// The refusal for an end before the start; empty when it may be saved.
QString checkEnd(const LeaveEnd &e);
// Deleting a leave keeps the expiry where it is.
QString deleteStatement(int id);

// The operations as the dialogs run them through the call path. A refusal
// of the rules comes back in *refusal for the caller to show (empty when
// the server failed: the call path has shown that already); nothing is
// written unless the outcome is Done.
using Outcome = CallOutcome;
// The range check, then Update_Hyqj; *otherEnd (optional) receives the end
// of the overlapping leave that refused it, *expiry (optional) the
// member's expiry as stored afterwards.
Outcome recordLeave(const NewLeave &l, QString *refusal, QString *otherEnd = nullptr, QString *expiry = nullptr);
// The end check, then Update_Hyxj.
Outcome endLeave(const LeaveEnd &e, QString *refusal);
bool deleteLeave(int id);

// The leave list of the page: leaves starting within from..to, filtered by
// a search text over card, name, remark, initials and phone.
QString listQuery(const QDate &from, const QDate &to, const QString &text);

} // namespace leave
