/*
 * Turns leave dates and stored date texts into refusals, overlap queries and SQL batches with
 * small helpers that keep no state, then puts them to the server. recordLeave and endLeave follow
 * the same path: clear the refusal, test the dates, look for an overlapping leave where one could
 * arise, and send the batch only when nothing stood in the way. deleteLeave sends its single
 * statement without any check. Dates travel as year-first text, so the same strings serve for
 * parsing, comparing and SQL.
 */
#include "members/records/LeaveLogic.h"

#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "platform/base/data/DataSet.h"

namespace leave {

namespace {
// Year, month and day with leading zeros sort as text in the same order as the dates they name.
// checkEndable and checkEnd depend on this when they compare strings, so another format would
// break them.
const QString kDay = QStringLiteral("yyyy-MM-dd");

QDate dateOf(const QString &text)
{
    // Only the first ten characters are parsed, so a stored text with a time after the day still
    // gives its date. Empty or malformed text gives an invalid QDate, which callers test with
    // isValid.
    return QDate::fromString(text.trimmed().left(10), kDay);
}

QString expiryUpdate(const QString &card, const QString &expiry)
{
    // Carries no separator of its own; the two batch builders put the semicolon in front when they
    // append it.
    return QStringLiteral("update Member set M_Dqrq=") + QuotedStr(expiry) + QStringLiteral(" where M_Hykh=") + QuotedStr(card);
}
} // namespace

int leaveDays(const QDate &begin, const QDate &end)
{
    return int(begin.daysTo(end));
}

QString dayLabel(int days)
{
    return QString::number(days) + QStringLiteral("天");
}

QDate defaultEnd(const QDate &today)
{
    // From 10 March this gives 10 April, then 9 April, which leaveDays counts as 30. addMonths
    // clamps to the month's last day, so 31 January 2023 leads to 28 February and then 27
    // February.
    return today.addMonths(1).addDays(-1);
}

QString validDate(const QString &text)
{
    const QDate d = dateOf(text);
    return d.isValid() ? d.toString(kDay) : QString();
}

QString movedExpiry(const QString &expiry, int days)
{
    const QDate d = dateOf(expiry);
    // With "2024-02-20" and 10 days the result is "2024-03-01". The empty result tells the batch
    // builders to leave the member's row alone.
    return d.isValid() ? d.addDays(days).toString(kDay) : QString();
}

QString checkRange(const QDate &begin, const QDate &end)
{
    // Equal dates pass, giving a leave of zero days.
    return begin > end ? QStringLiteral("开始时间不能大于结束时间，请重新输入！") : QString();
}

QString overlapQuery(const QString &card, const QString &begin, const QString &end, int exceptId)
{
    // Another leave overlaps when it starts before the new end and ends
    // after the new start; touching leaves share only a usable day.
    QString sql = QStringLiteral("select Hyqj_End from Hyqj where Hyqj_Hykh=") + QuotedStr(card)
        + QStringLiteral(" and Hyqj_Begin<") + QuotedStr(end) + QStringLiteral(" and Hyqj_End>") + QuotedStr(begin);
    // Without this a leave being lengthened would find its own row and refuse itself.
    if (exceptId != 0)
        sql += QStringLiteral(" and ID<>") + QString::number(exceptId);
    return sql + QStringLiteral(" order by Hyqj_End desc");
}

QString overlapMessage(const QString &otherEnd)
{
    return QStringLiteral("该会员的假期还没有完成，在假期内不能重复请假。\n该会员请假到期时间为：") + otherEnd;
}

QString batchFailureLine(const QString &card, const QString &otherEnd)
{
    return card + QStringLiteral("  假到期时间：") + otherEnd + QLatin1Char('\n');
}

QString recordBatch(const NewLeave &l)
{
    // One count feeds both the stored Hyqj_Ts and the expiry shift, so the two cannot disagree
    // within a batch.
    const int days = leaveDays(l.begin, l.end);
    QString sql = QStringLiteral("insert into Hyqj(Hyqj_Hykh, Hyqj_rq, Hyqj_Begin, Hyqj_End, Hyqj_Ts, U_Name, Hyqj_Bz, Chain_ID) values(")
        + QuotedStr(l.card) + QLatin1Char(',') + QuotedStr(l.now.toString(QStringLiteral("yyyy-MM-dd hh:mm"))) + QLatin1Char(',')
        + QuotedStr(l.begin.toString(kDay)) + QLatin1Char(',') + QuotedStr(l.end.toString(kDay)) + QLatin1Char(',')
        + SqlNumber(days) + QLatin1Char(',') + QuotedStr(l.operatorName) + QLatin1Char(',') + QuotedStr(l.remark)
        + QLatin1Char(',') + QuotedStr(l.branch) + QLatin1Char(')');
    const QString expiry = movedExpiry(l.expiry, days);
    if (!expiry.isEmpty())
        sql += QLatin1Char(';') + expiryUpdate(l.card, expiry);
    return sql;
}

QString checkEndable(const QString &plannedEnd, const QDate &today)
{
    // A leave ending today can still be ended, because only an earlier day is refused. An empty
    // planned end sorts before any date and is refused as well.
    return plannedEnd.trimmed().left(10) < today.toString(kDay) ? QStringLiteral("该会员假期已经结束，不能销假！") : QString();
}

QString checkEnd(const LeaveEnd &e)
{
    // Ending on the start day is allowed and leaves zero days. An invalid end date formats as
    // empty text, which sorts before the start and is refused.
    return e.end.toString(kDay) < e.begin.trimmed().left(10) ? QStringLiteral("销假时间不能小于开始时间，请重新输入！") : QString();
}

bool lengthens(const LeaveEnd &e)
{
    const QDate planned = dateOf(e.plannedEnd);
    return planned.isValid() && e.end > planned;
}

QString endedExpiry(const LeaveEnd &e)
{
    const QDate planned = dateOf(e.plannedEnd);
    if (!planned.isValid())
        return QString();
    // Planned end 2024-03-31 and actual end 2024-03-21 give -10, so an expiry of 2024-12-31 goes
    // back to 2024-12-21. A later end gives a positive number and pushes the expiry out.
    return movedExpiry(e.expiry, int(planned.daysTo(e.end)));
}

QString endBatch(const LeaveEnd &e)
{
    QString sql = QStringLiteral("update Hyqj set Hyqj_End=") + QuotedStr(e.end.toString(kDay)) + QStringLiteral(" where ID=")
        + QString::number(e.id);
    const QString expiry = endedExpiry(e);
    if (!expiry.isEmpty())
        sql += QLatin1Char(';') + expiryUpdate(e.card, expiry);
    return sql;
}

QString deleteStatement(int id)
{
    return QStringLiteral("delete from Hyqj where ID=") + QString::number(id);
}

namespace {
// The end of an overlapping leave, empty when none; false when the query failed.
bool overlapping(const QString &card, const QString &begin, const QString &end, int exceptId, QString *otherEnd)
{
    // The query sorts by end descending, so the row read here is the latest end among the
    // overlapping leaves, the one worth showing to the user.
    DataSet ds;
    if (!Select_SQL(overlapQuery(card, begin, end, exceptId), ds))
        return false;
    *otherEnd = ds.isEmpty() ? QString() : ds.asString(QStringLiteral("Hyqj_End"));
    return true;
}
} // namespace

Outcome recordLeave(const NewLeave &l, QString *refusal, QString *otherEnd)
{
    refusal->clear();
    *refusal = checkRange(l.begin, l.end);
    if (!refusal->isEmpty())
        return Outcome::Refused;
    QString other;
    if (!overlapping(l.card, l.begin.toString(kDay), l.end.toString(kDay), 0, &other))
        return Outcome::Failed;
    // Written only once the query has succeeded; after a range refusal or a failed query the
    // caller's string keeps its former content.
    if (otherEnd)
        *otherEnd = other;
    if (!other.isEmpty()) {
        *refusal = overlapMessage(other);
        return Outcome::Refused;
    }
    return Exec_SQL(recordBatch(l)) ? Outcome::Done : Outcome::Failed;
}

Outcome endLeave(const LeaveEnd &e, QString *refusal)
{
    refusal->clear();
    *refusal = checkEnd(e);
    if (!refusal->isEmpty())
        return Outcome::Refused;
    // A leave that is shortened or keeps its end stays inside the span it already held, so the
    // overlap query is needed only when it grows.
    if (lengthens(e)) {
        QString other;
        if (!overlapping(e.card, e.begin.trimmed().left(10), e.end.toString(kDay), e.id, &other))
            return Outcome::Failed;
        if (!other.isEmpty()) {
            *refusal = overlapMessage(other);
            return Outcome::Refused;
        }
    }
    return Exec_SQL(endBatch(e)) ? Outcome::Done : Outcome::Failed;
}

bool deleteLeave(int id)
{
    return Exec_SQL(deleteStatement(id));
}

QString listQuery(const QDate &from, const QDate &to, const QString &text)
{
    // The day count is worked out from the two dates under the name of the stored column, so a
    // leave whose end was moved shows its present length. The join drops leaves without a matching
    // member row.
    QString sql = QStringLiteral(
                      "select ID,Hyqj_Hykh,M_Hymc,M_Hylx,M_Lxdh,M_Hjgw,Hyqj_rq,Hyqj_Begin,Hyqj_End,"
                      "DATEDIFF(day,Hyqj_Begin,Hyqj_End) as Hyqj_Ts,hyqj.U_Name,Hyqj_Bz,M_Dqrq from hyqj,Member "
                      " where Hyqj_Hykh=M_Hykh and left(Hyqj_Begin,10)>=")
        + QuotedStr(from.toString(kDay)) + QStringLiteral(" and left(Hyqj_Begin,10)<=") + QuotedStr(to.toString(kDay));
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        const QString like = LikeStr(t);
        // Every %1 in this fragment takes the same pattern. The arg call covers the fragment
        // alone, so the dates already placed in sql are not scanned for markers.
        sql += QStringLiteral(" and (Hyqj_Hykh like %1 or M_Hymc like %1 or M_Bz like %1 or M_Mcjm like %1 or M_Lxdh like %1)")
                   .arg(like);
    }
    return sql + QStringLiteral(" order by id desc");
}

} // namespace leave
