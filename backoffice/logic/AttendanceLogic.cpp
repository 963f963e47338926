/*
 * Turns clock times into attendance punches and builds the SQL around them. Rows of Kq_Sbsd become
 * periods, currentPeriod picks the period and mode for a time of day, judgePunch applies the
 * limits from rulesFrom, and punchInsertSql writes the resulting record. The second half serves
 * two dialogs: a row is read into a form, a period form is checked, and a save statement is built
 * from it. No state is kept between calls; the functions return values or SQL text and leave
 * running the statements to the caller. Times are compared as text in the first half, which relies
 * on zero-padded "hh:mm:ss".
 */
#include "backoffice/logic/AttendanceLogic.h"

#include "core/logic/sql/SqlQuote.h"
#include "platform/base/data/DataSet.h"

#include <QTime>
#include <cmath>
#include <cstdlib>

namespace attendance {

namespace {

// Text order equals time order only while both sides are zero-padded: "08:00:00" sorts before
// "10:00:00", but "8:00:00" would sort after it.
bool holds(const QString &from, const QString &to, const QString &t)
{
    return from <= t && to >= t;
}

// m > 0 is past the limit; the thresholds decide between a plain and a
// lesser fault, and absence.
Punch judge(int m, int faultFrom, int absentFrom, const QString &fault)
{
    // The absence limit is tested before the fault limit, so it wins when both are reached. With
    // faultFrom 5 and absentFrom 30, 4 minutes is still 正常, 5 gives the fault and 30 gives 旷工.
    Punch p;
    if (m <= 0)
        p.status = QStringLiteral("正常");
    else if (m >= absentFrom)
        p.status = QStringLiteral("旷工");
    else if (m >= faultFrom)
        p.status = fault;
    else
        p.status = QStringLiteral("正常");
    // Minutes below the fault limit are kept although the status is 正常; just the negative values,
    // meaning in good time, become 0.
    p.minutes = m < 0 ? 0 : m;
    return p;
}

} // namespace

Current currentPeriod(const QVector<Period> &periods, const QString &timeOfDay)
{
    // Sign-in windows of all periods are tried before the first sign-out window, so a sign-in wins
    // an overlap even against an earlier period. If period 0 signs out 11:00:00 to 14:00:00 and
    // period 1 signs in 13:00:00 to 15:00:00, 13:30:00 gives SignIn with index 1.
    for (int i = 0; i < periods.size(); ++i)
        if (holds(periods[i].signInFrom, periods[i].signInTo, timeOfDay))
            return {Mode::SignIn, i};
    for (int i = 0; i < periods.size(); ++i)
        if (holds(periods[i].signOutFrom, periods[i].signOutTo, timeOfDay))
            return {Mode::SignOut, i};
    return {};
}

int wholeMinutesBetween(const QString &a, const QString &b)
{
    const QTime ta = QTime::fromString(a, QStringLiteral("hh:mm:ss"));
    const QTime tb = QTime::fromString(b, QStringLiteral("hh:mm:ss"));
    // A time that does not parse counts as no difference, which judge then takes as 正常 with 0
    // minutes.
    if (!ta.isValid() || !tb.isValid())
        return 0;
    // The integer division drops the seconds: 08:00:00 to 08:05:59 is 359000 ms and gives 5. The
    // sign is lost here, so the callers work out the direction themselves.
    return std::abs(ta.msecsTo(tb)) / 60000;
}

Punch judgeSignIn(const QString &on, const QString &timeOfDay, const Rules &rules)
{
    const int whole = wholeMinutesBetween(on, timeOfDay);
    // Positive means late. For a start of 08:00:00, 08:05:59 gives 5 and 07:50:00 gives -10, which
    // judge stores as 0 minutes.
    const int m = on < timeOfDay ? whole : -whole;
    return judge(m, rules.lateFrom, rules.absentIn, QStringLiteral("迟到"));
}

Punch judgeSignOut(const QString &off, const QString &timeOfDay, const Rules &rules)
{
    const int whole = wholeMinutesBetween(off, timeOfDay);
    // The comparison is the reverse of judgeSignIn, since here positive means leaving before the
    // end: 11:50:00 against 12:00:00 gives 10.
    const int m = off > timeOfDay ? whole : -whole;
    return judge(m, rules.earlyFrom, rules.absentOut, QStringLiteral("早退"));
}

QString punchPrompt(const QString &status)
{
    return QStringLiteral("提示信息：登记完成，考勤状态为%1！").arg(status);
}

QString periodDeleteSql(int id)
{
    return QStringLiteral("delete from Kq_Sbsd where ID=%1").arg(SqlNumber(id));
}

// There is no "order by", so where windows of the same kind overlap, the row order of the server
// decides which period currentPeriod finds first.
QString periodsSql()
{
    return QStringLiteral("select * from Kq_Sbsd");
}

QVector<Period> periodsFrom(const DataSet &ds)
{
    QVector<Period> out;
    for (int i = 0; i < ds.recordCount(); ++i) {
        auto at = [&](const char *f) { return ds.valueAt(i, ds.fieldIndex(QString::fromLatin1(f))).toString(); };
        // The values fill Period by position, so this order must follow the order of its members;
        // swapping two would compile, as they are all strings.
        out.append({at("Sbsd_Mc"), at("Sbsd_Sbsj"), at("Sbsd_Xbsj"), at("Sbsd_Ksqd"), at("Sbsd_Jsqd"), at("Sbsd_Ksqt"),
                    at("Sbsd_Jsqt")});
    }
    return out;
}

Rules rulesFrom(const DataSet &setup)
{
    Rules r;
    // Without a row the limits stay 0, while rulesFormFromRow then starts from the 30 and 10
    // minutes of RulesForm.
    if (!setup.active() || setup.isEmpty())
        return r;
    r.lateFrom = setup.asInteger(QStringLiteral("Sbcd"));
    r.absentIn = setup.asInteger(QStringLiteral("SbcdSj"));
    r.earlyFrom = setup.asInteger(QStringLiteral("Xbzt"));
    r.absentOut = setup.asInteger(QStringLiteral("XbztSj"));
    return r;
}

// These texts are both stored by punchInsertSql and searched for by punchListSql, so rows already
// stored would no longer be found if one were changed.
QString punchKind(Mode mode)
{
    switch (mode) {
    case Mode::SignIn:
        return QStringLiteral("签到");
    case Mode::SignOut:
        return QStringLiteral("签退");
    case Mode::None:
        break;
    }
    return QString();
}

QString punchListSql(const QString &chainId, const QString &period, const QString &day, Mode mode)
{
    // The first ten characters of the stored moment are its date, so `day` must come as
    // "yyyy-MM-dd" to match.
    QString sql = QStringLiteral("select * from Kq_Ygqkjl where Chain_ID=%1 and Ygqkjl_Sd=%2 and left(Ygqkjl_rq,10)=%3")
                      .arg(QuotedStr(chainId), QuotedStr(period), QuotedStr(day));
    if (mode != Mode::None)
        sql += QStringLiteral(" and Ygqkjl_QdQt=%1").arg(QuotedStr(punchKind(mode)));
    return sql + QStringLiteral(" order by ID desc");
}

QString punchStaffSql(const QString &name, const QString &chainName)
{
    return QStringLiteral("select * from Personnel where Personnel_Mc=%1 and Chain_Name=%2 and Personnel_Zt=0")
        .arg(QuotedStr(name), QuotedStr(chainName));
}

PunchRecord judgePunch(const QString &name, const QString &moment, const Period &period, Mode mode, const Rules &rules)
{
    PunchRecord r;
    r.name = name;
    r.moment = moment;
    r.period = period.name;
    r.on = period.on;
    r.off = period.off;
    r.mode = mode;
    // The last eight characters of "yyyy-MM-dd hh:mm:ss" are the time of day the judging functions
    // expect.
    const QString t = moment.right(8);
    // Anything but SignOut is judged as a sign-in, Mode::None included.
    const Punch p = mode == Mode::SignOut ? judgeSignOut(period.off, t, rules) : judgeSignIn(period.on, t, rules);
    r.status = p.status;
    r.minutes = p.minutes;
    return r;
}

// The name and hours of the period are written into the punch itself, so a later change to the
// period leaves recorded punches as they were judged.
QString punchInsertSql(const PunchRecord &r, const QString &operatorName, const QString &chainId)
{
    return QStringLiteral("insert into Kq_Ygqkjl (Personnel_Mc, Ygqkjl_zt, Ygqkjl_rq, Ygqkjl_Sd, Ygqkjl_Sbsj, Ygqkjl_Xbsj, "
                          "Ygqkjl_CdZdsj, U_Name, Chain_ID, Ygqkjl_QdQt) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
        .arg(QuotedStr(r.name), QuotedStr(r.status), QuotedStr(r.moment), QuotedStr(r.period), QuotedStr(r.on),
             QuotedStr(r.off), SqlNumber(qMax(0, r.minutes)), QuotedStr(operatorName), QuotedStr(chainId))
        .arg(QuotedStr(punchKind(r.mode)));
}

// ---- work periods ---------------------------------------------------------------------------

namespace {
// Reading and saving share this form; its leading zeros are what lets currentPeriod compare the
// saved times as text.
const QString kTimeForm = QStringLiteral("hh:mm:ss");
}

PeriodForm periodFormFromRow(const DataSet &row)
{
    PeriodForm f;
    // A text that does not parse gives an invalid QTime, which replaces the starting time of
    // PeriodForm.
    auto time = [&](const char *field) { return QTime::fromString(row.asString(QString::fromLatin1(field)), kTimeForm); };
    f.name = row.asString(QStringLiteral("Sbsd_Mc"));
    f.on = time("Sbsd_Sbsj");
    f.off = time("Sbsd_Xbsj");
    f.signInFrom = time("Sbsd_Ksqd");
    f.signInTo = time("Sbsd_Jsqd");
    f.signOutFrom = time("Sbsd_Ksqt");
    f.signOutTo = time("Sbsd_Jsqt");
    f.days = row.asFloat(QStringLiteral("Sbsd_Gzr"));
    return f;
}

PeriodCheck checkPeriod(const PeriodForm &f)
{
    if (f.name.trimmed().isEmpty())
        return {QStringLiteral("时段名称不能为空，请重新输入！"), PeriodField::Name};
    // Equal times pass here and in the two window checks. A period over midnight, such as 22:00 to
    // 06:00, is refused, in line with holds, which cannot match a reversed window.
    if (f.off < f.on)
        return {QStringLiteral("上班时间不能大于下班时间，请重新输入！"), PeriodField::On};
    if (f.signInTo < f.signInFrom)
        return {QStringLiteral("开始签到时间不能大于结束签到时间，请重新输入！"), PeriodField::SignInFrom};
    if (f.signOutTo < f.signOutFrom)
        return {QStringLiteral("开始签退时间不能大于结束签退时间，请重新输入！"), PeriodField::SignOutFrom};
    // Compared with a tolerance because days is a double; 0.5 and 1 pass, 0.75 is refused.
    if (std::fabs(f.days - 0.5) > 1e-9 && std::fabs(f.days - 1) > 1e-9)
        return {QStringLiteral("工作日必须为0.5或1，请重新输入！"), PeriodField::Days};
    return {};
}

QString periodSaveSql(const PeriodForm &f, const QString &id)
{
    // Both statements below take these values by position, so their column lists must keep this
    // order.
    const QString values[] = {QuotedStr(f.name.trimmed()),           QuotedStr(f.on.toString(kTimeForm)),
                              QuotedStr(f.off.toString(kTimeForm)),  QuotedStr(f.signInFrom.toString(kTimeForm)),
                              QuotedStr(f.signInTo.toString(kTimeForm)), QuotedStr(f.signOutFrom.toString(kTimeForm)),
                              QuotedStr(f.signOutTo.toString(kTimeForm)), SqlNumber(f.days, 1)};
    if (id.isEmpty())
        return QStringLiteral("insert into Kq_Sbsd (Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj, Sbsd_Ksqd, Sbsd_Jsqd, Sbsd_Ksqt, "
                              "Sbsd_Jsqt, Sbsd_Gzr) values (%1, %2, %3, %4, %5, %6, %7, %8)")
            .arg(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7]);
    return QStringLiteral("update Kq_Sbsd set Sbsd_Mc=%1, Sbsd_Sbsj=%2, Sbsd_Xbsj=%3, Sbsd_Ksqd=%4, Sbsd_Jsqd=%5, "
                          "Sbsd_Ksqt=%6, Sbsd_Jsqt=%7, Sbsd_Gzr=%8 where ID=%9")
        .arg(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
             SqlNumber(id.toInt()));
}

// ---- rules ----------------------------------------------------------------------------------

RulesForm rulesFormFromRow(const DataSet &row)
{
    RulesForm f;
    if (!row.active() || row.isEmpty())
        return f;
    auto i = [&](const char *field) { return row.asInteger(QString::fromLatin1(field)); };
    auto b = [&](const char *field) { return row.asBoolean(QString::fromLatin1(field)); };
    f.lateFrom = i("Sbcd");
    f.earlyFrom = i("Xbzt");
    f.absentIn = i("SbcdSj");
    f.absentOut = i("XbztSj");
    f.missingInCounts = b("Sbwqd");
    f.missingInAs = i("Sbwqd_Zt");
    f.missingInMinutes = i("Sbwqd_Sj");
    f.missingOutCounts = b("Xbwqt");
    f.missingOutAs = i("Xbwqt_Zt");
    f.missingOutMinutes = i("Xbwqt_Sj");
    // One character for each day, Monday first: "0000011" rests on Saturday and Sunday. Days
    // beyond the end of a shorter text, and characters other than '1', count as working days.
    const QString flags = row.asString(QStringLiteral("Zmsj"));
    for (int d = 0; d < 7; ++d)
        f.rest[d] = d < flags.size() && flags.at(d) == QLatin1Char('1');
    f.restSymbol = row.asString(QStringLiteral("Zmbz"));
    f.networkTime = b("NetSj");
    f.dayMinutes = i("Gzr");
    return f;
}

// The inverse of the loop in rulesFormFromRow; the result has seven characters whatever the length
// of the text once loaded.
QString restFlags(const bool rest[7])
{
    QString s;
    for (int d = 0; d < 7; ++d)
        s += rest[d] ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// An update without an insert: while Kq_Setup has no row, it stores nothing. The first arg call
// passes just numbers and bits, and the free text of restSymbol goes in with the second, so a %
// typed there is not taken for a placeholder.
QString rulesSaveSql(const RulesForm &f)
{
    auto bit = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    return QStringLiteral("update Kq_Setup set Sbcd=%1, Xbzt=%2, SbcdSj=%3, XbztSj=%4, Sbwqd=%5, Xbwqt=%6, Sbwqd_Zt=%7, "
                          "Xbwqt_Zt=%8, Sbwqd_Sj=%9, Xbwqt_Sj=%10, Zmsj=%11, Zmbz=%12, NetSj=%13, Gzr=%14")
        .arg(SqlNumber(f.lateFrom), SqlNumber(f.earlyFrom), SqlNumber(f.absentIn), SqlNumber(f.absentOut),
             bit(f.missingInCounts), bit(f.missingOutCounts), SqlNumber(f.missingInAs), SqlNumber(f.missingOutAs),
             SqlNumber(f.missingInMinutes))
        .arg(SqlNumber(f.missingOutMinutes), QuotedStr(restFlags(f.rest)), QuotedStr(f.restSymbol), bit(f.networkTime),
             SqlNumber(f.dayMinutes));
}

} // namespace attendance
