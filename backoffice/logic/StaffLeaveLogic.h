#pragma once
// Staff leave without a window: the leave days between two moments
// (Get_Qjts), the overlap test against the person's other leaves, and the
// statements of the leave list, the entry and the end-of-leave dialogs.
// Moments are text "yyyy-MM-dd hh:mm:ss" and compare as text.

#include <QDateTime>
#include <QString>

namespace staffleave {

// Leave days from start to end with `gzr` minutes in a working day, in
// half days: on one calendar day 1 when longer than half a day, else 0.5;
// over several, the whole days plus nothing, a half or a whole day for the
// distance between the two times of day.
double Get_Qjts(const QDateTime &start, const QDateTime &end, int gzr);
// "1", "0.5", "2.5": the shortest decimal form.
QString daysText(double days);

QString momentText(const QDateTime &t); // "yyyy-MM-dd hh:mm:ss"

// "select Gzr from Kq_Setup".
QString dayMinutesSql();
// The leave types' names in the server's order.
QString leaveTypesSql();

// Another leave of `name` at the branch that starts before `end` and ends
// after `start` (touching leaves pass); excludeId leaves out the row being
// ended. The rows carry Ygqj_jsrq.
QString overlapSql(const QString &name, const QString &chainId, const QString &start, const QString &end,
                   int excludeId = -1);
// The refusal naming the other leave's end.
QString overlapMessage(const QString &otherEnd);

struct LeaveEntry {
    QString name;   // the chosen staff member; empty when none was chosen
    QString phone;
    QDateTime start, end;
    QString type;   // empty when no type is selected
    QString reason;
};
// The entry dialog's checks before the overlap test: the message (empty
// when it may go on) and which control gets the focus (0 name, 1 start, 2 type).
struct EntryCheck {
    QString message;
    int focus = -1;
    bool ok() const { return message.isEmpty(); }
};
EntryCheck checkEntry(const LeaveEntry &e);
QString insertSql(const LeaveEntry &e, double days, const QDateTime &now, const QString &operatorName,
                  const QString &chainId);

// The end of leave: "销假时间不能小于开始时间，请重新输入！" when earlier than the start.
QString checkEnd(const QString &start, const QDateTime &newEnd);
QString endSql(int id, const QDateTime &newEnd, double days);
// Whether a leave ending at `end` has already ended at `now` ("销假" refused).
bool hasEnded(const QString &end, const QDateTime &now);
QString endedMessage();

// The list: leaves of every branch starting between the two days (both
// included); a search text limits them to staff whose name, initials or
// phone contain it.
QString listSql(const QDate &from, const QDate &to, const QString &search);
// The staff picker: working staff of the operator's branch.
QString pickerSql(const QString &chainName);

} // namespace staffleave
