// Member leave: Update_Hyqj records a leave, Update_Hyxj ends one. Each is
// one transaction that holds the write lock from its first read, so the
// overlap test and the insert cannot be split by another desk, and the
// expiry moves relative to the member's stored row (a renewal or another
// leave booked after the dialog was opened keeps its days).

#include "contract/Rules.h"
#include "contract/packets/LeavePacket.h"
#include "server/MethodArgs.h"
#include "server/methods/MembershipBooking.h"
#include "server/methods/SignedIn.h"

using membership::Outcome;

namespace {

int refuseOrFail(MethodArgs &a, MethodContext &c, const Outcome &out, const char *method, const QString &prefix)
{
    if (!out.refusal.isEmpty())
        return a.fail(out.refusal, packets::kLeaveRefused);
    c.log(QStringLiteral("%1 failed: %2").arg(QLatin1String(method), maskErrorText(out.error)));
    return a.fail(prefix + out.error);
}

// The end of a leave of `card` (other than `exceptId`) that overlaps
// begin..end, latest first; empty when none.
bool overlappingEnd(Database &db, const QString &card, const QString &begin, const QString &end, qint64 exceptId,
                    QString *otherEnd, QString *error)
{
    QVariant v;
    if (!db.value(QStringLiteral("SELECT Hyqj_End FROM Hyqj WHERE Hyqj_Hykh = ? AND Hyqj_Begin < ? AND Hyqj_End > ? AND ID <> ? "
                                 "ORDER BY Hyqj_End DESC LIMIT 1"),
                  {card, end, begin, exceptId}, &v, error))
        return false;
    *otherEnd = v.isValid() ? v.toString() : QString();
    return true;
}

// Moves the stored expiry of `card` by `days` in the statement itself; a
// member without an expiry keeps none. *expiry receives the stored value
// afterwards.
bool moveExpiry(Database &db, const QString &card, int days, QString *expiry, Outcome &out)
{
    QVariant now;
    if (!db.value(QStringLiteral("SELECT M_Dqrq FROM Member WHERE M_Hykh = ?"), {card}, &now, &out.error))
        return false;
    *expiry = now.toString();
    if (days == 0 || !membership::isDate(*expiry))
        return true;
    if (!membership::isDate(membership::plusDays(*expiry, days)))
        return out.refuse(QStringLiteral("请假后的到期日期不是正确的日期！"));
    const QString shift = QStringLiteral("%1%2 days").arg(days > 0 ? QStringLiteral("+") : QString()).arg(days);
    if (!db.exec(QStringLiteral("UPDATE Member SET M_Dqrq = date(M_Dqrq, ?) WHERE M_Hykh = ?"), {shift, card}, &out.error))
        return false;
    QVariant moved;
    if (!db.value(QStringLiteral("SELECT M_Dqrq FROM Member WHERE M_Hykh = ?"), {card}, &moved, &out.error))
        return false;
    *expiry = moved.toString();
    return true;
}

} // namespace

int handlers::Update_Hyqj(MethodContext &c, args::Update_Hyqj &a)
{
    a.setQjdq(QString());
    a.setDqrq(QString());
    Outcome out;
    QString otherEnd, expiry;
    const bool ok = [&] {
        const QString who = signedin::operatorOf(c);
        const QString card = a.hykh().trimmed();
        const QString begin = a.ksrq().trimmed(), end = a.jsrq().trimmed();
        if (card.isEmpty())
            return out.refuse(QStringLiteral("请先选择会员！"));
        if (!membership::isDate(begin) || !membership::isDate(end))
            return out.refuse(QStringLiteral("请假的开始时间或结束时间不是正确的日期！"));
        if (begin > end)
            return out.refuse(packets::leaveRangeText());
        // A card without an expiry moves no date, so the days alone bound
        // a leave that would otherwise run to the calendar's end.
        if (!rules::countInRange(membership::daysBetween(begin, end)))
            return out.refuse(rules::countRefusal(QStringLiteral("请假天数")));
        QVariant stored;
        if (!c.db.value(QStringLiteral("SELECT M_Hykh FROM Member WHERE M_Hykh = ?"), {card}, &stored, &out.error))
            return false;
        if (!stored.isValid())
            return out.refuse(QStringLiteral("会员卡号“%1”不存在！").arg(card));
        const QString member = stored.toString();
        if (!overlappingEnd(c.db, member, begin, end, 0, &otherEnd, &out.error))
            return false;
        if (!otherEnd.isEmpty())
            return out.refuse(packets::leaveOverlapText(otherEnd));
        const int days = membership::daysBetween(begin, end);
        return c.db.exec(QStringLiteral("INSERT INTO Hyqj (Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts, U_Name, Hyqj_Bz, "
                                        "Chain_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {member, c.nowText().left(16), begin, end, days, who, a.bz(), a.Chain_ID().trimmed()}, &out.error)
            && moveExpiry(c.db, member, days, &expiry, out);
    }();
    if (!ok) {
        a.setQjdq(otherEnd);
        return refuseOrFail(a, c, out, "Update_Hyqj", QStringLiteral("会员请假失败："));
    }
    a.setDqrq(expiry);
    return 0;
}

// An end before the planned end gives the days not taken back; an end after
// it lengthens the leave (when no other leave lies in the way) and moves
// the expiry on by the added days.
int handlers::Update_Hyxj(MethodContext &c, args::Update_Hyxj &a)
{
    a.setDqrq(QString());
    Outcome out;
    QString expiry;
    const bool ok = [&] {
        const QString end = a.xjrq().trimmed();
        if (!membership::isDate(end))
            return out.refuse(QStringLiteral("销假时间不是正确的日期！"));
        Packet row;
        if (!c.db.query(QStringLiteral("SELECT Hyqj_Hykh, Hyqj_Begin, Hyqj_End FROM Hyqj WHERE ID = ?"), {a.ID()}, &row, &out.error))
            return false;
        if (row.rows.isEmpty())
            return out.refuse(QStringLiteral("该请假记录不存在，请刷新后再试！"));
        const QString card = row.rows.first().value(0).toString();
        const QString begin = row.rows.first().value(1).toString().trimmed().left(10);
        const QString planned = row.rows.first().value(2).toString().trimmed().left(10);
        if (planned < c.today())
            return out.refuse(packets::leaveEndedText());
        if (end < begin)
            return out.refuse(packets::leaveEndBeforeStartText());
        if (!rules::countInRange(membership::daysBetween(begin, end)))
            return out.refuse(rules::countRefusal(QStringLiteral("请假天数")));
        if (membership::isDate(planned) && end > planned) {
            QString otherEnd;
            if (!overlappingEnd(c.db, card, begin, end, a.ID(), &otherEnd, &out.error))
                return false;
            if (!otherEnd.isEmpty())
                return out.refuse(packets::leaveOverlapText(otherEnd));
        }
        const int days = membership::isDate(planned) ? membership::daysBetween(planned, end) : 0;
        return c.db.exec(QStringLiteral("UPDATE Hyqj SET Hyqj_End = ? WHERE ID = ?"), {end, a.ID()}, &out.error)
            && moveExpiry(c.db, card, days, &expiry, out);
    }();
    if (!ok)
        return refuseOrFail(a, c, out, "Update_Hyxj", QStringLiteral("会员销假失败："));
    a.setDqrq(expiry);
    return 0;
}
