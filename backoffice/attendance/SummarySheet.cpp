/*
 * Builds the SQL for an attendance sheet and turns the loaded results into rows of symbols and
 * totals. referenceFrom copies the setup lists into a SheetReference; buildSheet then indexes
 * leaves and punches by staff name, lets CellRules choose one symbol per day, and has addTotals
 * count those symbols back into days. fillSummary writes the finished sheet into a data set whose
 * fields follow the days. Staff, leaves and punches are joined by name and period text, not by an
 * id. The functions keep no state between calls, and those that build SQL leave running it to the
 * caller.
 */
#include "backoffice/attendance/SummarySheet.h"

#include "core/logic/sql/SqlQuote.h"
#include "platform/base/data/DataSet.h"

#include <QHash>

namespace summary {

namespace {

const QString kDayForm = QStringLiteral("yyyy-MM-dd");
// These words are matched against the status stored with a punch and against the item names in
// Kq_Xm, so they must be spelled alike everywhere; judge in AttendanceLogic.cpp produces the same
// four.
const QString kNormal = QStringLiteral("正常");
const QString kLate = QStringLiteral("迟到");
const QString kEarly = QStringLiteral("早退");
const QString kAbsent = QStringLiteral("旷工");

QString column(const DataSet &ds, int row, int field)
{
    return field < 0 ? QString() : ds.valueAt(row, field).toString();
}

QString staffMatch(const QString &text)
{
    // The one pattern fills all three places marked %1. Leaves and punches are narrowed through
    // this subquery because initials and phone stand in Personnel.
    const QString like = LikeStr(text);
    return QStringLiteral("select Personnel_Mc from Personnel where Personnel_Mc like %1 or Personnel_Mcjm like %1 "
                          "or Personnel_Lxdh like %1")
        .arg(like);
}

// The range by whole moments so that the index on the moment serves it:
// the first ten characters lie between the days exactly when the text lies
// from the first day up to (not including) the day after the last.
QString dayRange(const QString &column, const QDate &from, const QDate &to)
{
    // For 2026-03-01 to 2026-03-31 the upper bound is 2026-04-01, so a punch at 23:59:59 on the
    // 31st is kept. The three-argument arg substitutes in one pass, so a % in a value is not taken
    // for a placeholder.
    return QStringLiteral("%1>=%2 and %1<%3")
        .arg(column, QuotedStr(from.toString(kDayForm)), QuotedStr(to.addDays(1).toString(kDayForm)));
}

// A punch's two determinations for one staff member, period and day: the
// status of the first sign-in and of the first sign-out (loaded order).
struct DayPunches {
    // The flags record that a punch exists, since its status text may itself be empty.
    QString signIn, signOut;
    bool hasIn = false, hasOut = false;
};

struct Leave {
    QString start, end, type;
};

QString key(const QString &name, const QString &period, const QString &day)
{
    // The separator keeps the parts apart: without it "A1" with period "2" and "A" with period
    // "12" would share a key. punchesByDay and buildSheet must both build their keys here.
    return name + QChar(0x1f) + period + QChar(0x1f) + day;
}

} // namespace

QString SheetReference::itemSymbol(const QString &item) const
{
    for (const Named &n : items)
        if (n.name == item)
            return n.symbol;
    return QString();
}

QString periodsSql()
{
    return QStringLiteral("select Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Gzr from Kq_Sbsd");
}
QString leaveTypesSql()
{
    return QStringLiteral("select Qjlx, Qjlx_Bz from Kq_Qjlx");
}
QString itemsSql()
{
    return QStringLiteral("select Xm_Mc, Xm_Bz from Kq_Xm");
}
QString rulesSql()
{
    return QStringLiteral("select Zmsj, Zmbz, Sbwqd, Sbwqd_Zt, Sbwqd_Sj, Xbwqt, Xbwqt_Zt, Xbwqt_Sj from Kq_Setup");
}

SheetReference referenceFrom(const DataSet &periods, const DataSet &leaveTypes, const DataSet &items, const DataSet &rules)
{
    // An inactive list leaves its part of the reference empty: without periods the sheet gets no
    // rows, and without a rules row no day is a rest day.
    SheetReference ref;
    if (periods.active()) {
        const int mc = periods.fieldIndex(QStringLiteral("Sbsd_Mc")), on = periods.fieldIndex(QStringLiteral("Sbsd_Sbsj")),
                  off = periods.fieldIndex(QStringLiteral("Sbsd_Xbsj")), g = periods.fieldIndex(QStringLiteral("Sbsd_Gzr"));
        // Without Sbsd_Gzr a period weighs 0 days, so its cells show symbols but add nothing to
        // the totals.
        for (int i = 0; i < periods.recordCount(); ++i)
            ref.periods.append({column(periods, i, mc), column(periods, i, on), column(periods, i, off),
                                g < 0 ? 0 : periods.valueAt(i, g).toDouble()});
    }
    auto named = [](const DataSet &ds, const char *name, const char *symbol, QVector<SheetReference::Named> &out) {
        if (!ds.active())
            return;
        const int n = ds.fieldIndex(QString::fromLatin1(name)), s = ds.fieldIndex(QString::fromLatin1(symbol));
        for (int i = 0; i < ds.recordCount(); ++i)
            out.append({column(ds, i, n), column(ds, i, s)});
    };
    named(leaveTypes, "Qjlx", "Qjlx_Bz", ref.leaveTypes);
    named(items, "Xm_Mc", "Xm_Bz", ref.items);
    if (rules.active() && !rules.isEmpty()) {
        ref.hasRules = true;
        ref.restFlags = rules.valueAt(0, rules.fieldIndex(QStringLiteral("Zmsj"))).toString();
        ref.restSymbol = rules.valueAt(0, rules.fieldIndex(QStringLiteral("Zmbz"))).toString();
        auto b = [&](const char *f) { return rules.valueAt(0, rules.fieldIndex(QString::fromLatin1(f))).toBool(); };
        auto i = [&](const char *f) { return rules.valueAt(0, rules.fieldIndex(QString::fromLatin1(f))).toInt(); };
        // A Zt of 1 makes the missing punch an absence, other values a late arrival or early
        // leaving; CellRules looks at it only when the matching Counts flag is set.
        ref.missingInCounts = b("Sbwqd");
        ref.missingInAbsent = i("Sbwqd_Zt") == 1;
        ref.missingOutCounts = b("Xbwqt");
        ref.missingOutAbsent = i("Xbwqt_Zt") == 1;
    }
    return ref;
}

QString staffSql(const Scope &s)
{
    // Only staff with Personnel_Zt 0 get rows, whatever punches others have. The branch is matched
    // by name here, while the leave and punch queries match it by Chain_ID, so a Scope has to
    // carry both.
    QString sql = QStringLiteral("select Personnel_Mc from Personnel where Personnel_Zt=0");
    if (!s.allBranches)
        sql += QStringLiteral(" and Chain_Name=%1").arg(QuotedStr(s.chainName));
    const QString text = s.search.trimmed();
    if (!text.isEmpty()) {
        const QString like = LikeStr(text);
        sql += QStringLiteral(" and (Personnel_Mc like %1 or Personnel_Mcjm like %1 or Personnel_Lxdh like %1)").arg(like);
    }
    return sql;
}

QString leavesSql(const Scope &s, const QDate &from, const QDate &to)
{
    // Takes each leave that overlaps the range, not just those starting in it: for March 2026, one
    // from 2026-02-27 to 2026-03-02 begins before 2026-04-01 and ends after 2026-03-01.
    QString sql = QStringLiteral("select * from Kq_Ygqj where Ygqj_ksrq<%1 and Ygqj_jsrq>=%2")
                      .arg(QuotedStr(to.addDays(1).toString(kDayForm)), QuotedStr(from.toString(kDayForm)));
    if (!s.allBranches)
        sql += QStringLiteral(" and Chain_ID=%1").arg(QuotedStr(s.chainId));
    const QString text = s.search.trimmed();
    if (!text.isEmpty())
        sql += QStringLiteral(" and Ygqj_Ygmc in (%1)").arg(staffMatch(text));
    return sql;
}

QString punchesSql(const Scope &s, const QDate &from, const QDate &to)
{
    QString sql = QStringLiteral("select * from Kq_Ygqkjl where ") + dayRange(QStringLiteral("Ygqkjl_rq"), from, to);
    if (!s.allBranches)
        sql += QStringLiteral(" and Chain_ID=%1").arg(QuotedStr(s.chainId));
    const QString text = s.search.trimmed();
    if (!text.isEmpty())
        sql += QStringLiteral(" and Personnel_Mc in (%1)").arg(staffMatch(text));
    return sql;
}

QString recordsSql(const QString &chainId, const QDateTime &from, const QDateTime &to, const QString &status,
                   const QString &search)
{
    const QString form = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    QString sql = QStringLiteral("select * from Kq_Ygqkjl where Chain_ID=%1 and Ygqkjl_rq>=%2 and Ygqkjl_rq<=%3")
                      .arg(QuotedStr(chainId), QuotedStr(from.toString(form)), QuotedStr(to.toString(form)));
    // A status outside these words, such as 所有状态, adds no condition.
    if (status == kNormal)
        sql += QStringLiteral(" and Ygqkjl_zt=%1").arg(QuotedStr(kNormal));
    else if (status == QStringLiteral("非正常"))
        sql += QStringLiteral(" and Ygqkjl_zt<>%1").arg(QuotedStr(kNormal));
    else if (status == kLate || status == kEarly || status == kAbsent)
        sql += QStringLiteral(" and Ygqkjl_zt=%1").arg(QuotedStr(status));
    const QString text = search.trimmed();
    if (!text.isEmpty())
        sql += QStringLiteral(" and Personnel_Mc in (%1)").arg(staffMatch(text));
    return sql;
}

QString shortNumber(double v)
{
    // Twelve digits hide the rounding noise of summed fractions: 0.1 added three times prints as
    // 0.3.
    return QString::number(v, 'g', 12);
}

namespace {

// The sheet's day columns; beside them each day's text and whether it is a
// rest day by the rules.
void addDays(Sheet &sheet, const SheetReference &ref, const QDate &from, const QDate &to, QStringList &dayTexts,
             QVector<bool> &rest)
{
    static const QString weekdays[7] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                        QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                        QStringLiteral("日")};
    // Each list gets one entry per pass, so an index means the same day in all of them and in the
    // cells buildSheet adds. A range that ends before it starts gives no days.
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        sheet.days.append(d);
        // 2026-03-01, a Sunday, gives the field 260301 and a title ending in |1|日, as dayOfWeek
        // counts Monday as 1.
        sheet.fields.append(d.toString(QStringLiteral("yyMMdd")));
        sheet.titles.append(sheet.title + QLatin1Char('|') + QString::number(d.day()) + QLatin1Char('|')
                            + weekdays[d.dayOfWeek() - 1]);
        dayTexts.append(d.toString(kDayForm));
        const int w = d.dayOfWeek() - 1;
        // Flags "0000011" rest on Saturday and Sunday; a day past the end of a shorter text is a
        // working day.
        rest.append(ref.hasRules && w < ref.restFlags.size() && ref.restFlags.at(w) == QLatin1Char('1'));
    }
}

// Legend: the items, the leave types, the rest-day symbol.
QString legendOf(const SheetReference &ref)
{
    QString legend = QStringLiteral(" ");
    for (const auto &it : ref.items)
        legend += it.name + QLatin1Char(':') + it.symbol + QLatin1Char(' ');
    for (const auto &t : ref.leaveTypes)
        legend += t.name + QLatin1Char(':') + t.symbol + QLatin1Char(' ');
    return legend + QStringLiteral("周末:") + ref.restSymbol;
}

// Leaves by person and punches by person, period and day: each cell then
// looks up only its own.
QHash<QString, QVector<Leave>> leavesByPerson(const DataSet &leaves)
{
    QHash<QString, QVector<Leave>> leavesOf;
    if (!leaves.active())
        return leavesOf;
    const int n = leaves.fieldIndex(QStringLiteral("Ygqj_Ygmc")), b = leaves.fieldIndex(QStringLiteral("Ygqj_ksrq")),
              e = leaves.fieldIndex(QStringLiteral("Ygqj_jsrq")), t = leaves.fieldIndex(QStringLiteral("Ygqj_lx"));
    // Loaded order is kept within each person, and it matters: of several fitting leaves CellRules
    // takes the last.
    for (int i = 0; i < leaves.recordCount(); ++i)
        leavesOf[column(leaves, i, n)].append({column(leaves, i, b), column(leaves, i, e), column(leaves, i, t)});
    return leavesOf;
}

QHash<QString, DayPunches> punchesByDay(const DataSet &punches)
{
    QHash<QString, DayPunches> punchesOf;
    if (!punches.active())
        return punchesOf;
    const int n = punches.fieldIndex(QStringLiteral("Personnel_Mc")), sd = punches.fieldIndex(QStringLiteral("Ygqkjl_Sd")),
              rq = punches.fieldIndex(QStringLiteral("Ygqkjl_rq")), zt = punches.fieldIndex(QStringLiteral("Ygqkjl_zt")),
              kind = punches.fieldIndex(QStringLiteral("Ygqkjl_QdQt"));
    const QString in = QStringLiteral("签到"), out = QStringLiteral("签退");
    punchesOf.reserve(punches.recordCount());
    for (int i = 0; i < punches.recordCount(); ++i) {
        // The first ten characters of the moment are the day, matching dayTexts. The entry is made
        // before the kind is known, so a row of another kind still leaves one.
        DayPunches &p = punchesOf[key(column(punches, i, n), column(punches, i, sd), column(punches, i, rq).left(10))];
        const QString k = column(punches, i, kind);
        // Later punches of the same kind are ignored: once 迟到 is taken, a second sign-in marked 正常
        // changes nothing.
        if (k == in && !p.hasIn) {
            p.hasIn = true;
            p.signIn = column(punches, i, zt);
        } else if (k == out && !p.hasOut) {
            p.hasOut = true;
            p.signOut = column(punches, i, zt);
        }
    }
    return punchesOf;
}

// What one period of one day shows: rest, a leave's symbol, or the worst of
// the sign-in's and the sign-out's determinations.
class CellRules {
public:
    explicit CellRules(const SheetReference &ref) : m_ref(ref) {}

    QString cell(const QString &dayText, bool rest, const SheetReference::Period &period, const QVector<Leave> &leaves,
                 const DayPunches *punches) const
    {
        // The tests run from strongest to weakest: rest day, leave, no punches, then the punches.
        // A punch made on a rest day or during a leave thus never shows.
        if (rest)
            return m_ref.restSymbol;
        // On a leave's first or last day the period is leave when the leave
        // starts before its off time and ends after its on time; days
        // strictly inside pass the same test.
        const QString on = dayText + QLatin1Char(' ') + period.on;
        const QString off = dayText + QLatin1Char(' ') + period.off;
        // For a period 08:00:00 to 12:00:00, a leave from 2026-03-02 13:00:00 to 2026-03-04
        // 12:00:00 misses the 2nd, as it starts after that day's off time, and covers the 3rd and
        // 4th. The loop has no break, so the last fitting leave wins.
        const Leave *last = nullptr;
        for (const Leave &l : leaves)
            if (l.start.left(10) <= dayText && l.end.left(10) >= dayText && l.start < off && l.end > on)
                last = &l;
        // A leave of an unlisted type gives an empty cell; the punches are not asked instead.
        if (last)
            return leaveSymbol(last->type);
        if (!punches)
            return m_ref.itemSymbol(kAbsent);
        // A missing sign-in reads as 迟到 only when missingInCounts is set and missingInAbsent is
        // not; otherwise it is 旷工. The sign-out works alike with 早退.
        const QString in = punches->hasIn ? punches->signIn
                           : m_ref.missingInCounts ? (m_ref.missingInAbsent ? kAbsent : kLate)
                                                   : kAbsent;
        const QString out = punches->hasOut ? punches->signOut
                            : m_ref.missingOutCounts ? (m_ref.missingOutAbsent ? kAbsent : kEarly)
                                                     : kAbsent;
        return combine(in, out);
    }

private:
    // A determination whose item has no symbol contributes nothing; of the
    // rest the worst wins.
    QString combine(const QString &a, const QString &b) const
    {
        // The list's order is the ranking. 迟到 in and 正常 out show the symbol of 迟到, or that of 正常
        // if 迟到 has none. A status outside the four matches nothing.
        for (const QString &item : {kAbsent, kLate, kEarly, kNormal})
            if ((a == item || b == item) && !m_ref.itemSymbol(item).isEmpty())
                return m_ref.itemSymbol(item);
        return QString();
    }

    QString leaveSymbol(const QString &type) const
    {
        for (const auto &t : m_ref.leaveTypes)
            if (t.name == type)
                return t.symbol;
        return QString();
    }

    // Held by reference, so the SheetReference must outlive this object, as it does within
    // buildSheet.
    const SheetReference &m_ref;
};

// The row's worked days and its remark of the other items and the leave
// types; an empty cell counts in none.
void addTotals(SheetRow &row, const SheetReference &ref, double periodDays)
{
    const QString normal = ref.itemSymbol(kNormal), absent = ref.itemSymbol(kAbsent), late = ref.itemSymbol(kLate),
                  early = ref.itemSymbol(kEarly);
    double tNormal = 0, tAbsent = 0, tLate = 0, tEarly = 0;
    QVector<double> byType(ref.leaveTypes.size(), 0);
    QVector<bool> counted(ref.leaveTypes.size(), false);
    // Cells hold only symbols, so the totals are counted back from them. The tests are separate
    // ifs: a symbol shared by two items, or by an item and a leave type, counts for each.
    for (const QString &s : std::as_const(row.cells)) {
        // Skipping empty cells also keeps an item without a symbol from matching them.
        if (s.isEmpty())
            continue;
        if (s == normal)
            tNormal += periodDays;
        if (s == absent)
            tAbsent += periodDays;
        if (s == late)
            tLate += periodDays;
        if (s == early)
            tEarly += periodDays;
        for (int t = 0; t < ref.leaveTypes.size(); ++t)
            if (ref.leaveTypes[t].symbol == s) {
                byType[t] += periodDays;
                // Marks the type as seen, so it enters the remark even when periodDays is 0, while
                // the item totals are left out at 0.
                counted[t] = true;
            }
    }
    // With periodDays 0.5, 21 normal cells give 10.5.
    row.normal = tNormal;
    if (tAbsent != 0)
        row.remark += QStringLiteral(" 旷工:") + shortNumber(tAbsent);
    if (tLate != 0)
        row.remark += QStringLiteral(" 迟到:") + shortNumber(tLate);
    if (tEarly != 0)
        row.remark += QStringLiteral(" 早退:") + shortNumber(tEarly);
    for (int t = 0; t < ref.leaveTypes.size(); ++t)
        if (counted[t])
            row.remark += QLatin1Char(' ') + ref.leaveTypes[t].name + QLatin1Char(':') + shortNumber(byType[t]);
}

} // namespace

Sheet buildSheet(const SheetReference &ref, const DataSet &staff, const DataSet &leaves, const DataSet &punches,
                 const QDate &from, const QDate &to)
{
    Sheet sheet;
    sheet.title = from.toString(kDayForm) + QStringLiteral("至") + to.toString(kDayForm) + QStringLiteral("考勤表");
    QStringList dayTexts;
    QVector<bool> rest;
    addDays(sheet, ref, from, to, dayTexts, rest);
    sheet.legend = legendOf(ref);
    const QHash<QString, QVector<Leave>> leavesOf = leavesByPerson(leaves);
    const QHash<QString, DayPunches> punchesOf = punchesByDay(punches);
    const CellRules rules(ref);

    const int nameAt = staff.active() ? staff.fieldIndex(QStringLiteral("Personnel_Mc")) : -1;
    const int staffCount = staff.active() ? staff.recordCount() : 0;
    sheet.rows.reserve(staffCount * ref.periods.size());
    for (int si = 0; si < staffCount; ++si) {
        const QString person = column(staff, si, nameAt);
        const QVector<Leave> mine = leavesOf.value(person);
        for (const auto &period : ref.periods) {
            SheetRow row;
            row.name = person;
            row.period = period.name;
            row.cells.reserve(sheet.days.size());
            for (int di = 0; di < sheet.days.size(); ++di) {
                // constFind adds no entry for a missing key. The null pointer tells cell that the
                // day has no punches at all, which it treats differently from an entry lacking one
                // of the two.
                const auto found = punchesOf.constFind(key(person, period.name, dayTexts[di]));
                row.cells.append(rules.cell(dayTexts[di], rest[di], period, mine,
                                            found == punchesOf.constEnd() ? nullptr : &*found));
            }
            addTotals(row, ref, period.days);
            sheet.rows.append(std::move(row));
        }
    }
    return sheet;
}

void fillSummary(const Sheet &sheet, DataSet &cds)
{
    // The first four fields must keep the order in which the values are streamed below, as a
    // packet row carries values without names.
    QVector<FieldDef> fields = {
        {QStringLiteral("Personnel_Mc"), FieldType::String, 50},
        {QStringLiteral("Sbsd"), FieldType::String, 50},
        {QStringLiteral("Sjcq"), FieldType::Float, 0},
        {QStringLiteral("bz"), FieldType::String, 800},
    };
    // buildSheet puts exactly one cell per day in each row, so values and fields stay equal in
    // number.
    for (const QString &f : sheet.fields)
        fields.append({f, FieldType::String, 10});
    cds.close();
    Packet p;
    p.fields = fields;
    p.rows.reserve(sheet.rows.size());
    for (const SheetRow &r : sheet.rows) {
        PacketRow row;
        row.reserve(fields.size());
        row << r.name << r.period << r.normal << r.remark;
        for (const QString &c : r.cells)
            row << c;
        p.rows.append(std::move(row));
    }
    cds.loadPacket(std::move(p));
}

} // namespace summary
