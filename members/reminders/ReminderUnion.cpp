/*
 * Builds the SQL text behind the reminder lists and converts a reminder's chosen time to and from
 * its stored text; nothing here runs a query. A Scope (day, lead days, optional card) and a part
 * go through partWhere for the condition and selectPart for the columns and joins, and the selects
 * are then glued with "union all". The daily window's queries mostly reuse the same conditions
 * with a narrower column set. Dates are compared as text, so the layouts written by buildStamp,
 * cut by ownDueWhere and ownBetweenWhere, and read back by parseStamp have to change together.
 */
#include "members/reminders/ReminderUnion.h"

#include "core/logic/LunarCalendar.h"
#include "core/logic/sql/SqlQuote.h"
#include "platform/base/data/DataSet.h"

#include <algorithm>
#include <functional>

namespace reminders {

namespace {

// Year first and zero-padded, so comparing two such texts in SQL gives the same order as comparing
// the dates.
const QString kDate = QStringLiteral("yyyy-MM-dd");

QString dateText(const QDate &d) { return d.toString(kDate); }

// Past one full lunar year (a leap year has 384 or 385 days) every "mm-dd"
// text has been seen: a longer window adds nothing but ranges.
constexpr int kLongestWalk = 400;

// Turns the days from..from+n into as few text ranges as possible. A day extends the last range
// while its text keeps growing; a smaller or equal text opens a new one. From December 30 with n=3
// the solar texts 12-30, 12-31, 01-01, 01-02 give two ranges, 12-30..12-31 and 01-01..01-02. A
// negative n or an invalid date gives no range.
QList<TextRange> walk(const QDate &from, int n, const std::function<QString(const QDate &)> &key)
{
    QList<TextRange> runs;
    if (n < 0 || !from.isValid())
        return runs;
    // Starting as true also keeps the first day away from runs.last(), which must not be called on
    // an empty list.
    bool broken = true; // a day without a text ends the run before it
    // Both ends count: n=0 still visits one day, which dailyBirthdaySql relies on.
    for (int i = 0; i <= std::min(n, kLongestWalk); ++i) {
        const QString k = key(from.addDays(i));
        if (k.isEmpty()) {
            broken = true;
            continue;
        }
        if (!broken && k > runs.last().to)
            runs.last().to = k;
        else
            runs.append({k, k});
        broken = false;
    }
    return runs;
}

// Columns of a reminder row: the union's (reminders page, desk) or the
// daily reminders window's, which has no card type on its locker list and
// no edit columns.
enum class Shape { Union, Daily };

// SQL fragments of one part, pasted into the select as they are. txlx, txrq and txbz are
// expressions: fixed texts must arrive already quoted, column names bare.
struct PartText {
    QString from;     // "from ... join ..." (the member joined as Member)
    QString cardCol;  // the column a card number restricts
    QString member;   // the member columns (Union shape)
    QString txlx, txrq, txbz;
    // True for rows stored in Sjtx; selectPart turns it into txzt=1 and supplies the real edit
    // columns.
    bool own = false;
};

const QString kMemberCols = QStringLiteral("Member.M_Hykh, M_Hymc, M_Hylx, M_Lxdh, Hylx_Mc, M_Hjgw");
// A left join, so a member whose card type has no Hylx row still appears, with an empty type name.
const QString kMemberJoin = QStringLiteral(" left join Hylx on Hylx_ID=M_Hylx");

// Valid for the four own parts only: whatever is not one of the first three comes out as Yearly.
int kindOf(Part part)
{
    return part == OwnOneOff ? OneOff : part == OwnDaily ? Daily : part == OwnMonthly ? Monthly : Yearly;
}

// The literal is read as UTF-8; leadText("会员到期提前", 7) gives 会员到期提前7天提醒.
QString leadText(const char *what, int n) { return QString::fromUtf8(what) + QString::number(n) + QStringLiteral("天提醒"); }

// Picks the tables and the expressions for one part. The lead days in the scope only feed the
// displayed text here; the window itself is in the condition, so a caller must keep the two in
// step.
PartText textOf(Part part, const Scope &s, Shape shape)
{
    PartText t;
    switch (part) {
    case MembershipExpiry:
        t.from = QStringLiteral("Member") + kMemberJoin;
        t.cardCol = QStringLiteral("Member.M_Hykh");
        t.txlx = QStringLiteral("'会员到期提醒'");
        t.txrq = QStringLiteral("M_Dqrq");
        t.txbz = QuotedStr(leadText("会员到期提前", s.leads.membership));
        break;
    case LockerExpiry:
        t.from = QStringLiteral("Ygxx join Member on Member.M_Hykh=Ygxx_Hykh") + kMemberJoin;
        t.cardCol = QStringLiteral("Ygxx_Hykh");
        t.txlx = QStringLiteral("'衣柜到期提醒'");
        t.txrq = QStringLiteral("Ygxx_Dqrq");
        // The union has no locker column, so the database appends the locker number to the remark.
        // The daily shape selects Ygxx_ID as a column of its own and needs no suffix.
        t.txbz = shape == Shape::Union
            ? QuotedStr(leadText("衣柜到期提前", s.leads.locker) + QStringLiteral(";衣柜编号")) + QStringLiteral("+Ygxx_ID")
            : QuotedStr(leadText("衣柜到期提前", s.leads.locker));
        break;
    case SolarBirthday:
    case LunarBirthday:
        t.from = QStringLiteral("Member") + kMemberJoin;
        t.cardCol = QStringLiteral("Member.M_Hykh");
        t.txlx = QStringLiteral("'会员生日提醒'");
        t.txrq = (part == SolarBirthday ? QStringLiteral("'公历'") : QStringLiteral("'农历'")) + QStringLiteral("+M_Csrq");
        t.txbz = QuotedStr(leadText("会员生日提前", s.leads.birthday));
        break;
    default: {
        const int kind = kindOf(part);
        t.from = QStringLiteral("Sjtx join Member on Member.M_Hykh=Sjtx_Hykh") + kMemberJoin;
        t.cardCol = QStringLiteral("Sjtx_Hykh");
        t.txlx = QuotedStr(kindText(kind));
        t.txrq = QStringLiteral("Sjtx_rqsm");
        t.txbz = QStringLiteral("Sjtx_Bz");
        t.own = true;
        break;
    }
    }
    return t;
}

// Assembles one select. The condition must not be empty, and an "or" in it must be in parentheses,
// because the card filter is appended with a plain "and".
QString selectPart(const Scope &s, Part part, const QString &where, Shape shape)
{
    const PartText t = textOf(part, s, shape);
    QString cols;
    if (shape == Shape::Union) {
        cols = kMemberCols;
        // The card number is taken from the locker's own row but keeps the name M_Hykh, so the
        // column matches the other selects of the union.
        if (part == LockerExpiry)
            cols.replace(QStringLiteral("Member.M_Hykh"), QStringLiteral("Ygxx_Hykh as M_Hykh"));
        cols += QStringLiteral(", ") + t.txlx + QStringLiteral(" as txlx, ") + t.txrq + QStringLiteral(" as txrq, ") + t.txbz
            + QStringLiteral(" as txbz, ");
        // "union all" needs the same columns in the same order from each select, so built-in parts
        // fill the edit columns with 0 and ''. A column added on one side must be added on the
        // other.
        cols += t.own ? QStringLiteral("1 as txzt, Sjtx.ID as ID, Sjtx_Zt, Sjtx_rq, Sjtx_Bz")
                      : QStringLiteral("0 as txzt, 0 as ID, 0 as Sjtx_Zt, '' as Sjtx_rq, '' as Sjtx_Bz");
    } else {
        cols = part == LockerExpiry ? QStringLiteral("Ygxx_Hykh as M_Hykh, M_Hymc, M_Lxdh, M_Hjgw, Ygxx_ID")
                                    : QStringLiteral("Member.M_Hykh, M_Hymc, Hylx_Mc, M_Lxdh, M_Hjgw");
        cols += QStringLiteral(", ") + t.txlx + QStringLiteral(" as txlx, ") + t.txrq + QStringLiteral(" as txrq, ") + t.txbz
            + QStringLiteral(" as txbz");
    }
    QString sql = QStringLiteral("select ") + cols + QStringLiteral(" from ") + t.from + QStringLiteral(" where ") + where;
    if (!s.card.isEmpty())
        sql += QStringLiteral(" and ") + t.cardCol + QStringLiteral("=") + QuotedStr(s.card);
    return sql;
}

// The order matters: advancedSql finds an own part at index kind + 3, so the four built-in parts
// stay in front and the own parts follow in the order of their kind numbers.
const Part kParts[] = {MembershipExpiry, LockerExpiry, SolarBirthday, LunarBirthday,
                       OwnOneOff,        OwnDaily,     OwnMonthly,    OwnYearly};

QString joinUnion(const QStringList &selects) { return selects.join(QStringLiteral(" union all ")); }

// Reads a typed number from 1 to max and pads it: "7" gives "07", while "32" with max 31, "007" or
// a non-number gives an empty text.
QString twoDigits(const QString &typed, int max)
{
    bool ok = false;
    const QString t = typed.trimmed();
    const int v = t.toInt(&ok);
    if (!ok || t.size() > 2 || v < 1 || v > max)
        return QString();
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Adds the seconds before parsing, so "09:30" is read as 09:30:00. An empty or malformed text
// gives an invalid QTime, which callers test for.
QTime timeOf(const QString &text)
{
    return QTime::fromString(text + QStringLiteral(":00"), QStringLiteral("hh:mm:ss"));
}

} // namespace

QString kindText(int kind)
{
    switch (kind) {
    case OneOff:
        return QStringLiteral("一次性提醒");
    case Daily:
        return QStringLiteral("每天提醒");
    case Monthly:
        return QStringLiteral("每月提醒");
    case Yearly:
        return QStringLiteral("每年提醒");
    default:
        return QString();
    }
}

// ---- windows ---------------------------------------------------------------------------

QList<TextRange> solarWindows(const QDate &from, int n)
{
    // Year-free texts, so a birthday matches whatever the birth year. A range running from 02-28
    // to 03-01 also takes in 02-29 by text order.
    return walk(from, n, [](const QDate &d) { return d.toString(QStringLiteral("MM-dd")); });
}

QList<TextRange> lunarWindows(const QDate &from, int n)
{
    // Each solar day is turned into its lunar text, so the stored birthday is compared as it
    // stands and never converted.
    return walk(from, n, [](const QDate &d) { return FormatDate(1, d); });
}

// Builds a test on column that is true inside one of the ranges. A range of a single day becomes
// "=", the others "between", which includes both ends.
QString rangeCondition(const QString &column, const QList<TextRange> &ranges)
{
    // No ranges must mean no rows; an empty text here would leave a dangling "and" in the caller's
    // condition.
    if (ranges.isEmpty())
        return QStringLiteral("1=0");
    QStringList parts;
    for (const TextRange &r : ranges)
        parts << (r.from == r.to ? column + QStringLiteral("=") + QuotedStr(r.from)
                                 : column + QStringLiteral(" between ") + QuotedStr(r.from) + QStringLiteral(" and ")
                                       + QuotedStr(r.to));
    // The parentheses keep the "or" together when callers put other conditions beside it with
    // "and".
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

// ---- conditions ------------------------------------------------------------------------

QString membershipExpiryWhere(const QDate &today, int n)
{
    // Today is excluded and the last day included: on 2024-03-01 with n=7 the window is 2024-03-02
    // to 2024-03-08, and n=0 finds nothing. Members without an expiry date are left out first,
    // since '' sorts before dates.
    return QStringLiteral("M_Dqrq<>'' and M_Dqrq>") + QuotedStr(dateText(today)) + QStringLiteral(" and M_Dqrq<=")
        + QuotedStr(dateText(today.addDays(n)));
}

// Lockers with Ygxx_zt=1 expiring up to n days ahead. With overdue set the lower bound is dropped,
// so those that expire today or expired earlier are listed too.
QString lockerExpiryWhere(const QDate &today, int n, bool overdue)
{
    QString w = QStringLiteral("Ygxx_zt=1 and Ygxx_Dqrq<>'' and Ygxx_Dqrq<=") + QuotedStr(dateText(today.addDays(n)));
    if (!overdue)
        w += QStringLiteral(" and Ygxx_Dqrq>") + QuotedStr(dateText(today));
    return w;
}

QString solarBirthdayWhere(const QDate &from, int n)
{
    // M_Srzt separates the two calendars: 0 is matched here, 1 in lunarBirthdayWhere, so a member
    // cannot come up twice in the birthday union.
    return QStringLiteral("M_Srzt=0 and M_Csrq<>'' and ") + rangeCondition(QStringLiteral("right(M_Csrq,5)"), solarWindows(from, n));
}

QString lunarBirthdayWhere(const QDate &from, int n)
{
    return QStringLiteral("M_Srzt=1 and M_Csrq<>'' and ") + rangeCondition(QStringLiteral("right(M_Csrq,5)"), lunarWindows(from, n));
}

// Own reminders due on the given day, whatever their time. The prefix lengths follow buildStamp:
// "2024-05-01 09:30" is cut to 10 characters, "15 09:30" to 2, "05-01 09:30" to 5. A daily
// reminder is due each day, so its kind alone decides.
QString ownDueWhere(int kind, const QDate &day)
{
    const QString k = QStringLiteral("Sjtx_Zt=") + QString::number(kind);
    switch (kind) {
    case OneOff:
        return k + QStringLiteral(" and left(Sjtx_rq,10)=") + QuotedStr(dateText(day));
    case Monthly:
        return k + QStringLiteral(" and left(Sjtx_rq,2)=") + QuotedStr(day.toString(QStringLiteral("dd")));
    case Yearly:
        return k + QStringLiteral(" and left(Sjtx_rq,5)=") + QuotedStr(day.toString(QStringLiteral("MM-dd")));
    default:
        return k;
    }
}

// Own reminders of one kind between two texts, both included. from and to must have the layout of
// the compared prefix, such as 03-01 and 04-15 for yearly ones. A from greater than to matches
// nothing.
QString ownBetweenWhere(int kind, const QString &from, const QString &to)
{
    // Indexed by kind, with slot 0 as a filler; the clamp to OneOff below keeps an unknown kind
    // inside the array.
    static const char *const columns[] = {"", "left(Sjtx_rq,10)", "Sjtx_rq", "left(Sjtx_rq,2)", "left(Sjtx_rq,5)"};
    const int k = kind >= OneOff && kind <= Yearly ? kind : OneOff;
    return QStringLiteral("Sjtx_Zt=") + QString::number(k) + QStringLiteral(" and ") + QString::fromLatin1(columns[k])
        + QStringLiteral(" between ") + QuotedStr(from) + QStringLiteral(" and ") + QuotedStr(to);
}

// ---- the union -------------------------------------------------------------------------

QString partWhere(const Scope &s, Part part)
{
    switch (part) {
    case MembershipExpiry:
        return membershipExpiryWhere(s.today, s.leads.membership);
    case LockerExpiry:
        return lockerExpiryWhere(s.today, s.leads.locker, s.overdueLockers);
    case SolarBirthday:
        return solarBirthdayWhere(s.today, s.leads.birthday);
    case LunarBirthday:
        return lunarBirthdayWhere(s.today, s.leads.birthday);
    default:
        return ownDueWhere(kindOf(part), s.today);
    }
}

QString partSql(const Scope &scope, Part part, const QString &where)
{
    return selectPart(scope, part, where, Shape::Union);
}

// parts is a bit mask, and each set bit adds one select. Without a known bit the result is an
// empty text, not a query.
QString unionSql(const Scope &scope, int parts)
{
    QStringList selects;
    for (Part p : kParts)
        if (parts & p)
            selects << partSql(scope, p, partWhere(scope, p));
    return joinUnion(selects);
}

QString advancedSql(const Scope &scope, const Advanced &q)
{
    // Works on a copy so that the asked number of days also shows in the remark text, not only in
    // the condition.
    Scope s = scope;
    switch (q.kind) {
    case 0:
        return unionSql(s);
    case 1:
        s.leads.membership = q.days;
        return partSql(s, MembershipExpiry, membershipExpiryWhere(s.today, q.days));
    case 2:
        s.leads.locker = q.days;
        // Overdue lockers are always included here, whatever scope.overdueLockers says.
        return partSql(s, LockerExpiry, lockerExpiryWhere(s.today, q.days, true));
    case 3:
        s.leads.birthday = q.days;
        return unionSql(s, Birthdays);
    default: {
        // Choices 4 to 7 stand for the own kinds 1 to 4. Choice 5 gives kind 2, daily, and
        // kParts[5] is OwnDaily. Values out of range are clamped first, which keeps the index
        // valid.
        const int kind = std::clamp(q.kind - 3, int(OneOff), int(Yearly));
        return partSql(s, kParts[kind + 3], ownBetweenWhere(kind, q.from, q.to));
    }
    }
}

// Needs a row of the union shape, since the daily window's queries have no txzt column. A closed
// or empty set counts as not own.
bool isOwnRow(const DataSet &row)
{
    return row.active() && !row.isEmpty() && row.asInteger(QStringLiteral("txzt")) == 1;
}

// An empty result means the row may be changed; otherwise it is the message to show.
QString builtInRefusal(const DataSet &row)
{
    if (isOwnRow(row))
        return QString();
    return QStringLiteral("[") + row.asString(QStringLiteral("txlx")) + QStringLiteral("]为系统默认的提醒，不能修改！");
}

// ---- the daily reminders window --------------------------------------------------------

QString dailyMembershipSql(const QDate &today, int n)
{
    // The scope carries n only for the remark text; the window is passed separately. M_zt=0 is an
    // extra condition of the daily window that the union does not apply.
    Scope s{today, {n, 0, 0}};
    return selectPart(s, MembershipExpiry, membershipExpiryWhere(today, n) + QStringLiteral(" and M_zt=0"), Shape::Daily);
}

QString dailyLockerSql(const QDate &today, int n)
{
    Scope s{today, {0, n, 0}};
    // Passing false leaves out lockers that have already expired.
    return selectPart(s, LockerExpiry, lockerExpiryWhere(today, n, false), Shape::Daily);
}

QString dailyBirthdaySql(const QDate &today, int n)
{
    // Only the one day n days ahead: a window of that day alone.
    Scope s{today, {0, 0, n}};
    // The condition starts from the shifted day, while the scope keeps n for the text. On May 1
    // with n=3 only birthdays of May 4 are listed, whereas the union covers May 1 to 4.
    const QDate day = today.addDays(n);
    return joinUnion({selectPart(s, SolarBirthday, solarBirthdayWhere(day, 0), Shape::Daily),
                      selectPart(s, LunarBirthday, lunarBirthdayWhere(day, 0), Shape::Daily)});
}

// Members whose latest Sk_Rq lies more than n days back. On 2024-05-31 with n=30 the limit is
// 2024-05-01: a last record of 2024-04-30 is listed, one of 2024-05-01 is not. The inner join
// leaves out members with no Sk_Zt=0 record at all.
QString dailyAbsenceSql(const QDate &today, int n, const QString &chainId)
{
    // Sk_Rq begins with the date, so "its first ten characters earlier than
    // the day" is the whole text earlier than the day.
    return QStringLiteral("select Member.M_Hykh, M_Hymc, Hylx_Mc, M_Lxdh, M_Hjgw, max(Sk_Rq) as Sk_Rq from Member")
        + kMemberJoin
        + QStringLiteral(" join Member_Sk on Member_Sk.M_Hykh=Member.M_Hykh where Member.Chain_ID=") + QuotedStr(chainId)
        + QStringLiteral(" and Sk_Zt=0 group by Member.M_Hykh, M_Hymc, Hylx_Mc, M_Lxdh, M_Hjgw having max(Sk_Rq)<")
        + QuotedStr(dateText(today.addDays(-n)));
}

QString dailyOwnSql(const QDate &today)
{
    // Lead days can stay unset: own parts take their remark from Sjtx_Bz.
    Scope s{today, {}};
    QStringList selects;
    for (Part p : {OwnOneOff, OwnDaily, OwnMonthly, OwnYearly})
        selects << selectPart(s, p, ownDueWhere(kindOf(p), today), Shape::Daily);
    return joinUnion(selects);
}

// Unlike the membership window, today counts here. The upper bound cuts the date to ten
// characters, so a text with a time after the last day's date still falls inside.
QString dailyLessonSql(const QDate &today, int n)
{
    return QStringLiteral("select Sjgl_Hykh, M_Hymc, M_Lxdh, Sjgl_Dqrq, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Sysl from Sjgl "
                          "join Member on M_Hykh=Sjgl_Hykh where Sjgl_Sysl>0 and Sjgl_Dqrq<>'' and Sjgl_Dqrq>=")
        + QuotedStr(dateText(today)) + QStringLiteral(" and left(Sjgl_Dqrq,10)<=") + QuotedStr(dateText(today.addDays(n)));
}

// The case numbers are the tab positions, so reordering tabs means reordering these. Only tab 3
// uses chainId, and tab 4 ignores n. An unknown tab gives an empty text.
QString dailyListSql(int tab, const QDate &today, int n, const QString &chainId)
{
    switch (tab) {
    case 0:
        return dailyMembershipSql(today, n);
    case 1:
        return dailyLockerSql(today, n);
    case 2:
        return dailyBirthdaySql(today, n);
    case 3:
        return dailyAbsenceSql(today, n, chainId);
    case 4:
        return dailyOwnSql(today);
    case 5:
        return dailyLessonSql(today, n);
    default:
        return {};
    }
}

// ---- an own reminder's time ------------------------------------------------------------

bool buildStamp(const When &w, Stamp &out)
{
    const QString hm = QStringLiteral("hh:mm");
    switch (w.kind) {
    case OneOff:
        if (!w.oneOff.isValid())
            return false;
        out.rq = out.rqsm = w.oneOff.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        return true;
    case Daily:
        if (!w.daily.isValid())
            return false;
        out.rq = out.rqsm = w.daily.toString(hm);
        return true;
    case Monthly: {
        const QString dd = twoDigits(w.monthDay, 31);
        if (dd.isEmpty() || !w.monthTime.isValid())
            return false;
        const QString t = w.monthTime.toString(hm);
        out.rq = dd + QLatin1Char(' ') + t;
        out.rqsm = QStringLiteral("每月") + dd + QStringLiteral("号") + t;
        return true;
    }
    case Yearly: {
        const QString mm = twoDigits(w.yearMonth, 12), dd = twoDigits(w.yearDay, 31);
        if (mm.isEmpty() || dd.isEmpty() || !w.yearTime.isValid())
            return false;
        const QString t = w.yearTime.toString(hm);
        out.rq = mm + QLatin1Char('-') + dd + QLatin1Char(' ') + t;
        out.rqsm = QStringLiteral("每年") + mm + QStringLiteral("月") + dd + QStringLiteral("号") + t;
        return true;
    }
    default:
        return false;
    }
}

// Reads a stored rq back into the pickers of its kind. Each piece is taken only if it is valid,
// and the rest of w keeps its values, so callers should fill in defaults first. True means at
// least one piece was read; w.kind is not set.
bool parseStamp(int kind, const QString &rq, When &w)
{
    bool any = false;
    switch (kind) {
    case OneOff: {
        const QDateTime dt = QDateTime::fromString(rq, QStringLiteral("yyyy-MM-dd hh:mm"));
        if (dt.isValid()) {
            w.oneOff = dt;
            any = true;
        }
        break;
    }
    case Daily: {
        const QTime t = timeOf(rq);
        if (t.isValid()) {
            w.daily = t;
            any = true;
        }
        break;
    }
    case Monthly: {
        const QString dd = twoDigits(rq.left(2), 31);
        // Seven characters are the two of the day plus the five of the time, so the time cannot
        // overlap the day.
        const QTime t = rq.size() >= 7 ? timeOf(rq.right(5)) : QTime();
        // The comparison accepts only the padded form: "7 " would be normalised to "07" but
        // differs from what is stored, so it is ignored.
        if (!dd.isEmpty() && rq.left(2) == dd) {
            w.monthDay = dd;
            any = true;
        }
        if (t.isValid()) {
            w.monthTime = t;
            any = true;
        }
        break;
    }
    case Yearly: {
        const QString mm = twoDigits(rq.left(2), 12), dd = twoDigits(rq.mid(3, 2), 31);
        // The same guard with a five-character "mm-dd" in front: 5 + 5 = 10.
        const QTime t = rq.size() >= 10 ? timeOf(rq.right(5)) : QTime();
        if (!mm.isEmpty() && rq.left(2) == mm) {
            w.yearMonth = mm;
            any = true;
        }
        if (!dd.isEmpty() && rq.mid(3, 2) == dd) {
            w.yearDay = dd;
            any = true;
        }
        if (t.isValid()) {
            w.yearTime = t;
            any = true;
        }
        break;
    }
    default:
        break;
    }
    return any;
}

// ---- statements --------------------------------------------------------------------------

QString saveSql(const OwnReminder &r)
{
    const QString text = r.text.trimmed();
    if (r.id == 0)
        return QStringLiteral("insert into Sjtx (Sjtx_Zt, Sjtx_rq, Sjtx_rqsm, Sjtx_Bz, Sjtx_Hykh, U_Name, Chain_ID) values (")
            + QString::number(r.kind) + QLatin1Char(',') + QuotedStr(r.stamp.rq) + QLatin1Char(',') + QuotedStr(r.stamp.rqsm)
            + QLatin1Char(',') + QuotedStr(text) + QLatin1Char(',') + QuotedStr(r.card) + QLatin1Char(',')
            + QuotedStr(r.operatorName) + QLatin1Char(',') + QuotedStr(r.chainId) + QLatin1Char(')');
    // Card, operator and chain are not in the update: an edited reminder keeps those it was
    // created with.
    return QStringLiteral("update Sjtx set Sjtx_Zt=") + QString::number(r.kind) + QStringLiteral(", Sjtx_rq=") + QuotedStr(r.stamp.rq)
        + QStringLiteral(", Sjtx_rqsm=") + QuotedStr(r.stamp.rqsm) + QStringLiteral(", Sjtx_Bz=") + QuotedStr(text)
        + QStringLiteral(" where ID=") + QString::number(r.id);
}

QString deleteSql(int id) { return QStringLiteral("delete from Sjtx where ID=") + QString::number(id); }

QString memberRemindersSql(const QString &card)
{
    // The kind names repeat those of kindText and have to be changed with them; the raw Sjtx_Zt
    // and ID come along so that a row can be edited.
    return QStringLiteral("select case Sjtx_Zt when 1 then '一次性提醒' when 2 then '每天提醒' when 3 then '每月提醒' "
                          "when 4 then '每年提醒' end as tssm, Sjtx_rq, Sjtx_rqsm, Sjtx_Bz, Sjtx_Hykh, Sjtx.U_Name, "
                          "Sjtx.Chain_ID, ID, Sjtx_Zt from Sjtx where Sjtx_Hykh=")
        + QuotedStr(card) + QStringLiteral(" order by ID");
}

} // namespace reminders
