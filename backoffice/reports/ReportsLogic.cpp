/*
 * Builds the SQL text behind the statistics pages and turns result rows into chart bars, labels
 * and totals. A statement is a fixed select ending in a where clause, followed by condition
 * fragments that each start with " and " or are empty, then any grouping and the order. Filter
 * structs carry the page's choices into the builders, and an empty choice usually drops its
 * condition. Nothing here runs a query: the caller sends the text and passes the rows back to
 * barsOf, methodLine or totalsTexts. No state is kept between calls.
 */
#include "backoffice/reports/ReportsLogic.h"

#include "contract/NumberText.h"
#include "contract/packets/BusinessReportPacket.h"
#include "contract/packets/GoodsPacket.h"
#include "core/logic/sql/JournalKindSql.h"
#include "core/logic/sql/SqlQuote.h"

#include <QHash>

namespace reports {

namespace {

// The result already carries its quotes, so the templates write a bare %1 or %2 where a text value
// goes.
QString q(const QString &s)
{
    return QuotedStr(s);
}

// " and col=value" when value is not empty.
QString equalsIf(const QString &column, const QString &value)
{
    // Both values go in with one arg call, which replaces the markers in a single pass; a value
    // that itself contains "%1" is left as typed. The column name goes in raw, so it must come
    // from code and not from input.
    return value.isEmpty() ? QString() : QStringLiteral(" and %1=%2").arg(column, q(value));
}

// " and col like '%item%'" when the item text is not empty.
QString itemLike(const QString &column, const QString &item)
{
    return item.isEmpty() ? QString() : QStringLiteral(" and %1 like %2").arg(column, LikeStr(item));
}

} // namespace

Period periodOf(const QDate &from, const QDate &to)
{
    // In Qt formats MM is the month and mm the minutes. The zero-padded form makes text order
    // equal date order, which dayCondition relies on.
    return {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))};
}

QString dayCondition(const QString &column, const Period &p)
{
    // Cutting off the time makes the end day count in full: with to = 2024-03-05, a row stamped
    // "2024-03-05 23:10" compares as "2024-03-05" and is kept. Equal ends select one whole day.
    return QStringLiteral(" and left(%1,10)>=%2 and left(%1,10)<=%3").arg(column, q(p.from), q(p.to));
}

// With a left-joined Member the M_ columns are null for a card without a member, so such a row can
// match only through cardColumn, and only if that column belongs to the main table.
QString memberSearch(const QString &text, const QString &cardColumn)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    const QString like = LikeStr(t);
    // The brackets keep the or chain together; without them the conditions before and after it
    // would bind to its first and last terms alone. A single arg call matters here: searching for
    // "1" gives the pattern '%1%', which a second arg call would take for a marker.
    return QStringLiteral(" and (%1 like %2 or M_Hymc like %2 or M_Bz like %2 or M_Mcjm like %2 or M_Lxdh like %2)")
        .arg(cardColumn, like);
}

QString staffCondition(const QString &column, const QString &chosen, const QString &listIn)
{
    if (!chosen.isEmpty())
        return QStringLiteral(" and %1=%2").arg(column, q(chosen));
    // An empty list would give "in ()", a syntax error in SQL Server, so a quoted 无 takes its
    // place. listIn goes in unquoted because it is already a list of quoted names. Unlike
    // equalsIf, an empty choice still restricts the rows to the listed staff.
    return QStringLiteral(" and %1 in (%2)").arg(column, listIn.isEmpty() ? q(QStringLiteral("无")) : listIn);
}

// ---- reports frame pages ---------------------------------------------------------

QString consumptionSql(const Period &p, const QString &search, const QString &chainId, bool onAccount)
{
    // The inner join drops sale lines without a bill, while the left joins keep lines whose
    // member, goods or branch is gone. zje multiplies three columns per line: 20 * 2 * 0.9 gives
    // 36. The arg call binds to the literal alone, so the conditions added after it are not
    // scanned for markers. A null Hyjfjl_Fkfs matches neither = nor <>.
    return QStringLiteral("select Hyjfjl_Rq,Consumption_Hykh,M_Hymc,Consumption_Spid,Goods_Mc,Goods_dw,Consumption_dj,"
                          "Consumption_sl,Consumption_dzl,Consumption_dj*Consumption_sl*Consumption_dzl as zje,"
                          "Hyjfjl.U_Name,Hyjfjl_Fkfs,Chain_Name from Consumption "
                          "inner join Hyjfjl on Consumption_id=Hyjfjl_djid "
                          "left join Member on Consumption_Hykh=M_Hykh "
                          "left join Goods on Consumption_Spid=Goods_ID "
                          "left join Chain on Hyjfjl.Chain_ID=Chain.Chain_ID "
                          "where Hyjfjl_zt=%1 and Hyjfjl_Fkfs%2%3")
               .arg(SqlNumber(JournalKind::Sale), onAccount ? QStringLiteral("=") : QStringLiteral("<>"),
                    q(packets::onAccountPayment()))
           + dayCondition(QStringLiteral("Hyjfjl_Rq"), p) + equalsIf(QStringLiteral("Hyjfjl.Chain_ID"), chainId)
           + memberSearch(search, QStringLiteral("M_Hykh")) + QStringLiteral(" order by Hyjfjl_Rq");
}

QString exchangeSql(const Period &p, const QString &search, const QString &chainId)
{
    // The branch condition is always written, unlike the equalsIf filters: an empty chainId
    // matches rows with an empty Chain_ID, not every branch. The search uses Exchange_Hykh, so a
    // card number is found even when its member no longer exists.
    return QStringLiteral("select Exchange_Hykh,M_Hymc,Exchange_Spid,Exchange_Spmc,Exchange_Rq,Exchange_Sl,Exchange_Jf,"
                          "Exchange.U_Name,Exchange_Bz from Exchange left join Member on Exchange_Hykh=M_Hykh "
                          "where Exchange.Chain_ID=%1")
               .arg(q(chainId))
           + dayCondition(QStringLiteral("Exchange_Rq"), p) + memberSearch(search, QStringLiteral("Exchange_Hykh"))
           + QStringLiteral(" order by Exchange_Rq");
}

QString paymentSql(const Period &p, const QString &search, int kind, const QString &chainId, const QString &cardType)
{
    // "where 1=1" gives the optional " and ..." pieces something to follow. journalKindCase
    // supplies the SQL expression that becomes jfsm, and it is filled in before any condition with
    // user text is appended.
    QString sql = QStringLiteral("select Hyjfjl_Rq,Hyjfjl_M_Hykh,M_Hymc,Hylx_Mc,M_Lxdh,%1 as jfsm,Hyjfjl_Jfje,Hyjfjl_Yhje,"
                                 "Hyjfjl_Fkfs,Chain_Name,Hyjfjl.U_Name,Hyjfjl_Bz from Hyjfjl "
                                 "left join Member on Hyjfjl_M_Hykh=M_Hykh left join Hylx on Hylx_ID=M_Hylx "
                                 "left join Chain on Hyjfjl.Chain_ID=Chain.Chain_ID where 1=1")
                      .arg(journalKindCase(QStringLiteral("Hyjfjl_zt")))
                  + dayCondition(QStringLiteral("Hyjfjl_Rq"), p);
    if (kind > 0)
        sql += QStringLiteral(" and Hyjfjl_zt=%1").arg(kind);
    // cardType is compared with M_Hylx, so it must be the type's id, not its name. Setting it also
    // leaves out payments whose card has no member, since M_Hylx is null there.
    return sql + memberSearch(search, QStringLiteral("Hyjfjl_M_Hykh")) + equalsIf(QStringLiteral("Hyjfjl.Chain_ID"), chainId)
           + equalsIf(QStringLiteral("M_Hylx"), cardType) + QStringLiteral(" order by Hyjfjl_Rq");
}

namespace {

// Shared by lessonPurchaseSql, coachSalesDetailSql and businessLessonsSql, so a changed column
// reaches all three. It ends in a where clause, ready for " and ..." pieces. Chain_ID and U_Name
// need the Sjgl prefix in those pieces, as joined tables may carry the same names.
const char kPurchaseColumns[] =
    "select Sjgl_Gmrq,Sjgl_Ygmc,Sjgl_Hykh,M_Hymc,Sjgl_Xmmc,Sjgl_Dj,Sjgl_Sl,Sjgl_Dj*Sjgl_Sl as zje,Sjgl_Ssje,Sjgl_Sysl,"
    "Sjgl_Dqrq,Sjgl_Zt,Chain_Name,Sjgl_Bz,Sjgl.U_Name from Sjgl left join Member on Sjgl_Hykh=M_Hykh "
    "left join Chain on Sjgl.Chain_ID=Chain.Chain_ID where 1=1";
// Shared by lessonUseSql and lessonsGivenDetailSql; the same rules hold as for kPurchaseColumns,
// with Sjxf as the main table.
const char kUseColumns[] =
    "select Sjxf_rq,Sjxf_Xmmc,Sjxf_Hykh,M_Hymc,Sjxf_Sl,Sjxf_Jsjl,Chain_Name,Sjxf_Bz,Sjxf.U_Name from Sjxf "
    "left join Member on Sjxf_Hykh=M_Hykh left join Chain on Sjxf.Chain_ID=Chain.Chain_ID where 1=1";

} // namespace

QString lessonPurchaseSql(const LessonFilter &f)
{
    // An empty coach means everyone here. coachSalesDetailSql runs the same select but goes
    // through staffCondition, which limits an empty choice to the staff list.
    return QString::fromUtf8(kPurchaseColumns) + dayCondition(QStringLiteral("Sjgl_Gmrq"), f.period)
           + equalsIf(QStringLiteral("Sjgl_Ygmc"), f.coach) + itemLike(QStringLiteral("Sjgl_Xmmc"), f.item)
           + equalsIf(QStringLiteral("Sjgl.Chain_ID"), f.chainId) + memberSearch(f.search, QStringLiteral("Sjgl_Hykh"))
           + QStringLiteral(" order by Sjgl.ID desc");
}

QString lessonUseSql(const LessonFilter &f)
{
    // Sjxf_Jsjl holds the coach's name for a use, where purchases have Sjgl_Ygmc.
    return QString::fromUtf8(kUseColumns) + dayCondition(QStringLiteral("Sjxf_rq"), f.period)
           + equalsIf(QStringLiteral("Sjxf_Jsjl"), f.coach) + itemLike(QStringLiteral("Sjxf_Xmmc"), f.item)
           + equalsIf(QStringLiteral("Sjxf.Chain_ID"), f.chainId) + memberSearch(f.search, QStringLiteral("Sjxf_Hykh"))
           + QStringLiteral(" order by Sjxf.ID desc");
}

// ---- staff performance -----------------------------------------------------------

QString consultantDetailSql(const StaffFilter &f)
{
    // qkje is what remains of Ysje after Yhje and Ssje: 1000 - 100 - 700 gives 200. The inner join
    // leaves out payments whose card has no member, because the consultant is read from the
    // member.
    return QStringLiteral("select Hylxjfjl_rq,Hylxjfjl_M_Hykh,M_Hymc,M_Lxdh,Hylxjfjl_Hylx,M_Hjgw,Hylxjfjl_Ysje,Hylxjfjl_Ssje,"
                          "Hylxjfjl_Yhje,Hylxjfjl_Ysje-Hylxjfjl_Yhje-Hylxjfjl_Ssje as qkje,Hylxjfjl_Bz,Hylxjfjl.U_Name "
                          "from Hylxjfjl inner join Member on Hylxjfjl_M_Hykh=M_Hykh where 1=1")
           + dayCondition(QStringLiteral("Hylxjfjl_rq"), f.period) + staffCondition(QStringLiteral("M_Hjgw"), f.chosen, f.listIn)
           + QStringLiteral(" order by Hylxjfjl_rq");
}

// Three levels: p sums payments per card, a sums p per consultant, b counts members per
// consultant. If cards A and B of one consultant paid 300 + 200 and 500, p has two rows and a has
// one with 1000, while rs also counts members who paid nothing. The same staff condition must
// stand in a and b. As a is the left side, a consultant without payments in the period has no row.
QString consultantRankingSql(const StaffFilter &f)
{
    // rs: every member naming the consultant, whatever the period.
    const QString staff = staffCondition(QStringLiteral("M_Hjgw"), f.chosen, f.listIn);
    // The period's payments are summed per card first, the cards grouped
    // as bytes, so that each member is looked up once and in card order
    // (a year's 300,000 payments looked their members up in date order,
    // three quarters of the report's time); a card written in another
    // case still finds its member, whose consultant sums it.
    return QStringLiteral("select a.M_Hjgw,isnull(b.rs,0) as rs,a.Ysje,a.Ssje,a.Yhje,a.Qkje from "
                          "(select M_Hjgw,sum(p.Ysje) as Ysje,sum(p.Ssje) as Ssje,sum(p.Yhje) as Yhje,sum(p.Qkje) as Qkje from "
                          "(select Hylxjfjl_M_Hykh,sum(Hylxjfjl_Ysje) as Ysje,sum(Hylxjfjl_Ssje) as Ssje,sum(Hylxjfjl_Yhje) as Yhje,"
                          "sum(Hylxjfjl_Ysje-Hylxjfjl_Yhje-Hylxjfjl_Ssje) as Qkje from Hylxjfjl where 1=1")
           + dayCondition(QStringLiteral("Hylxjfjl_rq"), f.period)
           + QStringLiteral(" group by Hylxjfjl_M_Hykh collate Chinese_PRC_BIN) p inner join Member on p.Hylxjfjl_M_Hykh=M_Hykh "
                            "where 1=1")
           + staff
           + QStringLiteral(" group by M_Hjgw) a left join (select M_Hjgw,count(*) as rs from Member where 1=1") + staff
           + QStringLiteral(" group by M_Hjgw) b on a.M_Hjgw=b.M_Hjgw order by a.Ssje desc");
}

QString coachSalesDetailSql(const StaffFilter &f)
{
    // Same date, staff and item filters as coachSalesRankingSql, so these rows are the ones its
    // sums add up; change both together.
    return QString::fromUtf8(kPurchaseColumns) + dayCondition(QStringLiteral("Sjgl_Gmrq"), f.period)
           + staffCondition(QStringLiteral("Sjgl_Ygmc"), f.chosen, f.listIn) + itemLike(QStringLiteral("Sjgl_Xmmc"), f.item)
           + QStringLiteral(" order by Sjgl.ID desc");
}

QString coachSalesRankingSql(const StaffFilter &f)
{
    // The product is taken per row before summing: 2 lessons at 100 and 3 at 80 give zsl 5 and zje
    // 440.
    return QStringLiteral("select Sjgl_Ygmc,sum(Sjgl_Sl) as zsl,sum(Sjgl_Dj*Sjgl_Sl) as zje,sum(Sjgl_Ssje) as ssje "
                          "from Sjgl where 1=1")
           + dayCondition(QStringLiteral("Sjgl_Gmrq"), f.period) + staffCondition(QStringLiteral("Sjgl_Ygmc"), f.chosen, f.listIn)
           + itemLike(QStringLiteral("Sjgl_Xmmc"), f.item) + QStringLiteral(" group by Sjgl_Ygmc order by zje desc");
}

QString lessonsGivenDetailSql(const StaffFilter &f)
{
    // Uses the same filters as lessonsGivenRankingSql, so the listed rows are the ones counted
    // there.
    return QString::fromUtf8(kUseColumns) + dayCondition(QStringLiteral("Sjxf_rq"), f.period)
           + staffCondition(QStringLiteral("Sjxf_Jsjl"), f.chosen, f.listIn) + itemLike(QStringLiteral("Sjxf_Xmmc"), f.item)
           + QStringLiteral(" order by Sjxf.ID desc");
}

QString lessonsGivenRankingSql(const StaffFilter &f)
{
    // Grouped by item and coach, so a coach who gave two kinds of lesson gets two rows, each with
    // its own zsl.
    return QStringLiteral("select Sjxf_Jsjl,Sjxf_Xmmc,sum(Sjxf_Sl) as zsl from Sjxf where 1=1")
           + dayCondition(QStringLiteral("Sjxf_rq"), f.period) + staffCondition(QStringLiteral("Sjxf_Jsjl"), f.chosen, f.listIn)
           + itemLike(QStringLiteral("Sjxf_Xmmc"), f.item) + QStringLiteral(" group by Sjxf_Xmmc,Sjxf_Jsjl order by zsl desc");
}

QString fitnessDetailSql(const StaffFilter &f)
{
    // M_Hykh exists in both tables and must be prefixed. The left join keeps visits whose member
    // is gone, so the row count agrees with fitnessRankingSql, provided a card matches at most one
    // member.
    return QStringLiteral("select Sk_Rq,Sk_Jsjl,Member_Sk.M_Hykh,M_Hymc,Member_Sk.Chain_Name from Member_Sk "
                          "left join Member on Member_Sk.M_Hykh=Member.M_Hykh where Sk_Zt=0")
           + dayCondition(QStringLiteral("Sk_Rq"), f.period) + staffCondition(QStringLiteral("Sk_Jsjl"), f.chosen, f.listIn)
           + QStringLiteral(" order by Member_Sk.ID desc");
}

QString fitnessRankingSql(const StaffFilter &f)
{
    // Counts visits, not members: one card swiped three times with the same coach adds 3 to zsl.
    return QStringLiteral("select Sk_Jsjl,count(*) as zsl from Member_Sk where Sk_Zt=0")
           + dayCondition(QStringLiteral("Sk_Rq"), f.period) + staffCondition(QStringLiteral("Sk_Jsjl"), f.chosen, f.listIn)
           + QStringLiteral(" group by Sk_Jsjl order by zsl desc");
}

namespace {

// Starts with a space because it is glued straight after the select list. The <>'' test removes
// lines with an empty Consumption_yg and, by SQL's rules, those where it is null.
const char kServiceFrom[] = " from Consumption inner join Hyjfjl on Consumption_id=Hyjfjl_djid "
                            "left join Member on Consumption_Hykh=M_Hykh left join Goods on Consumption_Spid=Goods_ID "
                            "left join Chain on Hyjfjl.Chain_ID=Chain.Chain_ID where Consumption_yg<>''";

} // namespace

QString serviceDetailSql(const StaffFilter &f)
{
    // Journal kind and payment method are not tested here, so lines of bills left on account are
    // listed too, unlike in consumptionSql with onAccount false.
    return QStringLiteral("select Hyjfjl_Rq,Goods_Mc,Consumption_yg,M_Hymc,Consumption_dj,Consumption_sl,Consumption_dzl,"
                          "Consumption_dj*Consumption_sl*Consumption_dzl as zje,Chain_Name,Hyjfjl.U_Name")
           + QString::fromUtf8(kServiceFrom) + dayCondition(QStringLiteral("Hyjfjl_Rq"), f.period)
           + staffCondition(QStringLiteral("Consumption_yg"), f.chosen, f.listIn) + QStringLiteral(" order by Hyjfjl_Rq");
}

// Its conditions repeat those of serviceDetailSql, so the sums cover the same sale lines; a filter
// added to one belongs in the other.
QString serviceRankingSql(const StaffFilter &f)
{
    // The sums need the sale lines and their bills only: the member, goods
    // and branch the details show are one row each or none, so leaving
    // them out changes no sum and spares three look-ups a line.
    return QStringLiteral("select Consumption_yg,sum(Consumption_sl) as sl,"
                          "sum(Consumption_dj*Consumption_sl*Consumption_dzl) as zje"
                          " from Consumption inner join Hyjfjl on Consumption_id=Hyjfjl_djid where Consumption_yg<>''")
           + dayCondition(QStringLiteral("Hyjfjl_Rq"), f.period)
           + staffCondition(QStringLiteral("Consumption_yg"), f.chosen, f.listIn)
           + QStringLiteral(" group by Consumption_yg order by zje desc");
}

QString commissionSummarySql(const Period &p, const QString &chosen)
{
    // equalsIf is used instead of staffCondition, so an empty choice covers everyone with
    // commission rows. Grouping by id as well as name keeps two people with the same name on
    // separate rows.
    return QStringLiteral("select Personnel_ID,Personnel_Mc,sum(Tc_Je) as tcje from Personnel_Tc where 1=1")
           + dayCondition(QStringLiteral("Tc_Rq"), p) + equalsIf(QStringLiteral("Personnel_Mc"), chosen)
           + QStringLiteral(" group by Personnel_ID,Personnel_Mc order by Personnel_ID");
}

QString commissionDetailSql(const Period &p, const QString &personnelId)
{
    // The id is always part of the condition; an empty one matches rows with an empty
    // Personnel_ID, not all rows.
    return QStringLiteral("select Tc_Rq,Tc_Je,Hylx_Mc,Tc_Bz,U_Name from Personnel_Tc where Personnel_ID=%1").arg(q(personnelId))
           + dayCondition(QStringLiteral("Tc_Rq"), p) + QStringLiteral(" order by Tc_Rq");
}

// ---- charts ----------------------------------------------------------------------

QVector<Bar> barsOf(DataSet &rows, const QString &labelField, const QString &valueField,
                    const std::function<QString(const QString &)> &label)
{
    QVector<Bar> bars;
    // A data set that is not open gives an empty chart instead of being read.
    if (!rows.active())
        return bars;
    // The loop moves the caller's own cursor, so the current row is remembered and restored
    // afterwards; otherwise anything that follows the cursor would be left at the end.
    const int keep = rows.currentRow();
    int i = 0;
    for (rows.first(); !rows.eof(); rows.next(), ++i) {
        const QString text = rows.asString(labelField);
        // An empty label function converts to false and the field text is used as it is. The
        // colour repeats after nine bars: row 8 gets 8 and row 9 gets 0 again.
        bars.append({label ? label(text) : text, rows.asFloat(valueField), i % 9});
    }
    // When the remembered row cannot be reached, the cursor goes to the first row rather than
    // staying past the end.
    if (!rows.moveTo(keep))
        rows.first();
    return bars;
}

// ---- member visits ---------------------------------------------------------------

namespace {

// The visits with the member, card type and the member's own branch.
const char kVisitFrom[] = " from Member_Sk left join Member on Member_Sk.M_Hykh=Member.M_Hykh "
                          "left join Hylx on Hylx_ID=M_Hylx left join Chain on Member.Chain_ID=Chain.Chain_ID";

// Works only after kVisitFrom, whose joins supply M_Hjgw and Hylx_Mc. The branch is matched by the
// name stored with the visit; chainId is not looked at here. A chosen consultant or card type also
// removes visits without a member.
QString visitFilters(const VisitFilter &f)
{
    return equalsIf(QStringLiteral("M_Hjgw"), f.consultant) + equalsIf(QStringLiteral("Member_Sk.Chain_Name"), f.chainName)
           + equalsIf(QStringLiteral("Hylx_Mc"), f.cardType) + memberSearch(f.search, QStringLiteral("Member_Sk.M_Hykh"));
}

} // namespace

// The isnull test treats a null and an empty Tc_Rq alike. Without the case, SQL Server would read
// '' as 1900-01-01 and show a huge negative stay. From 09:30 to 11:00 sj is 90. Both tables have a
// Chain_Name, hence the two aliases for the member's branch and the visited one.
QString visitDetailSql(const VisitFilter &f)
{
    // A visit not checked out has no stay yet.
    return QStringLiteral("select Member_Sk.M_Hykh,M_Hymc,Hylx_Mc,Sk_Rq,Tc_Rq,"
                          "case when isnull(Tc_Rq,'')='' then null else datediff(minute,Sk_Rq,Tc_Rq) end as sj,"
                          "Chain.Chain_Name as Chain_Name_Hy,Member_Sk.Chain_Name as Chain_Name_Sk")
           + QString::fromUtf8(kVisitFrom) + QStringLiteral(" where Sk_Zt=0") + dayCondition(QStringLiteral("Sk_Rq"), f.period)
           + visitFilters(f) + QStringLiteral(" order by Member_Sk.ID desc");
}

QString visitSummarySql(const VisitFilter &f)
{
    // Every plain column of the select must also be in the group by. The card number after cs
    // gives members with equal counts a fixed order.
    return QStringLiteral("select Member_Sk.M_Hykh,M_Hymc,Hylx_Mc,count(*) as cs") + QString::fromUtf8(kVisitFrom)
           + QStringLiteral(" where Sk_Zt=0") + dayCondition(QStringLiteral("Sk_Rq"), f.period) + visitFilters(f)
           + QStringLiteral(" group by Member_Sk.M_Hykh,M_Hymc,Hylx_Mc order by cs desc,Member_Sk.M_Hykh");
}

QString visitMonthsSql(const QString &card)
{
    // March of two different years falls into the same row with yf 3. A month without visits has
    // no row, so a chart built from this has no bar for it.
    return QStringLiteral("select month(Sk_Rq) as yf,count(*) as cs from Member_Sk where M_Hykh=%1 and Sk_Zt=0 "
                          "group by month(Sk_Rq) order by yf")
        .arg(q(card));
}

QString absenceLimit(const QDate &today, int days)
{
    // With today 2024-03-10 and 30 days the limit is 2024-02-09. absenceSql compares with <, so a
    // last visit on that day is not yet an absence, but one on 2024-02-08 is.
    return today.addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
}

// The outer select is needed because a where clause cannot use the alias Sk_Rq of its own select
// list. Members without any counted visit have a null there and are left out. The branch is the
// member's own, by id; f.period and f.chainName play no part. The longest absent come first.
QString absenceSql(const VisitFilter &f, const QString &limit)
{
    // The latest visit per member through the (M_Hykh, Sk_Zt, Sk_Rq) index.
    return QStringLiteral("select * from (select Member.M_Hykh,M_Hymc,Hylx_Mc,(select max(Sk_Rq) from Member_Sk "
                          "where Member_Sk.M_Hykh=Member.M_Hykh and Sk_Zt=0) as Sk_Rq,M_Lxdh,M_Hjgw,Chain_Name from Member "
                          "left join Hylx on Hylx_ID=M_Hylx left join Chain on Member.Chain_ID=Chain.Chain_ID where 1=1")
           + equalsIf(QStringLiteral("M_Hjgw"), f.consultant) + equalsIf(QStringLiteral("Member.Chain_ID"), f.chainId)
           + equalsIf(QStringLiteral("Hylx_Mc"), f.cardType) + memberSearch(f.search, QStringLiteral("Member.M_Hykh"))
           + QStringLiteral(") t where Sk_Rq is not null and left(Sk_Rq,10)<%1 order by Sk_Rq").arg(q(limit));
}

QString trafficSql(const Period &p, Traffic by)
{
    QString group;
    // The chosen expression serves as both the select column and the group by, which must be the
    // same. isnull puts visits with no member, card type or sex into one group with an empty label
    // instead of a null one.
    switch (by) {
    case Traffic::Day: group = QStringLiteral("left(Sk_Rq,10)"); break;
    case Traffic::Month: group = QStringLiteral("month(Sk_Rq)"); break;
    case Traffic::CardType: group = QStringLiteral("isnull(Hylx_Mc,'')"); break;
    case Traffic::Sex: group = QStringLiteral("isnull(M_Xb,'')"); break;
    }
    // Days and months need no member: the visits alone are counted. Card
    // type and sex are the member's: the visits are counted per member
    // first, so that each member is looked up once, not once a visit. That
    // count groups the cards as bytes, twice as fast a sort as without
    // case; a card written in another case is still its member's, for the
    // look-up compares without case and the counts are summed after it.
    // Card types are summed per type id before their names are looked up.
    if (by == Traffic::CardType || by == Traffic::Sex) {
        // A from-clause fragment, not a full statement: v has one row per card with its visit
        // count. The outer queries must therefore sum v.cs; two cards with 3 and 2 visits give 5,
        // where count(*) would give 2.
        const QString perMember = QStringLiteral("(select M_Hykh,count(*) as cs from Member_Sk where Sk_Zt=0")
                                  + dayCondition(QStringLiteral("Sk_Rq"), p)
                                  + QStringLiteral(" group by M_Hykh collate Chinese_PRC_BIN) v left join Member on v.M_Hykh=Member.M_Hykh");
        if (by == Traffic::Sex)
            return QStringLiteral("select %1 as fz,sum(v.cs) as cs from ").arg(group) + perMember
                   + QStringLiteral(" group by %1 order by fz").arg(group);
        // t holds one sum per type id. The outer group by works on the name, so two ids with the
        // same name, or several ids without a Hylx row, end up in one bar.
        return QStringLiteral("select %1 as fz,sum(t.cs) as cs from (select M_Hylx,sum(v.cs) as cs from ").arg(group) + perMember
               + QStringLiteral(" group by M_Hylx) t left join Hylx on Hylx_ID=M_Hylx group by %1 order by fz").arg(group);
    }
    // Day groups keep the full date, but month groups use the number alone, so a period over
    // several years adds equal months together. Days or months without visits give no row.
    return QStringLiteral("select %1 as fz,count(*) as cs from Member_Sk where Sk_Zt=0").arg(group) + dayCondition(QStringLiteral("Sk_Rq"), p)
           + QStringLiteral(" group by %1 order by fz").arg(group);
}

QString trafficTitle(Traffic by)
{
    // Indexed by the value of the enum, so the texts must stay in the order of Traffic: Month is 1
    // and picks the second one. A new kind needs an entry here and a case in trafficSql.
    static const char *const names[] = {"按日分析", "按月分析", "按类型分析", "按性别分析"};
    return QStringLiteral("客流量分析(") + QString::fromUtf8(names[int(by)]) + QLatin1Char(')');
}

QString inStudioSql(const VisitFilter &f, const QString &today)
{
    // The consultant is cleared on a copy because visitFilters would otherwise apply it, and f is
    // const.
    VisitFilter g = f;
    g.consultant.clear();
    // Keeps visits with Tc_Zt = 0 whose Sk_Rq falls on the given day; f.period is ignored. The
    // stay so far is measured against the database server's clock, while the day comes from the
    // caller.
    return QStringLiteral("select Member_Sk.M_Hykh,M_Hymc,Hylx_Mc,Sk_Rq,datediff(minute,Sk_Rq,getdate()) as sj,"
                          "Chain.Chain_Name as Chain_Name_Hy,Member_Sk.Chain_Name as Chain_Name_Sk")
           + QString::fromUtf8(kVisitFrom) + QStringLiteral(" where Sk_Zt=0 and Tc_Zt=0")
           + dayCondition(QStringLiteral("Sk_Rq"), {today, today}) + visitFilters(g) + QStringLiteral(" order by Member_Sk.ID desc");
}

QString monthLabel(const QString &month)
{
    // Going through a number drops leading zeros: "03" becomes "3月". Text that is not a number
    // becomes "0月". The signature fits the label argument of barsOf.
    return QString::number(month.toInt()) + QStringLiteral("月");
}

// ---- business report -------------------------------------------------------------

QString amountText(Money m)
{
    // The 'f' format avoids exponents for large amounts; 12.5 is first written as "12.5000" and
    // then trimmed.
    return numbertext::trimmed(QString::number(m.toDouble(), 'f', 4));
}

QString methodLine(DataSet &detail)
{
    // QHash has no useful order, so the list remembers in which order the methods first appeared.
    QStringList order;
    QHash<QString, Money> sums;
    if (detail.active()) {
        const int fkfs = detail.fieldIndex(QStringLiteral("fkfs")), je = detail.fieldIndex(QStringLiteral("je"));
        // Rows are read by index, so the cursor does not move and needs no restoring, unlike in
        // barsOf. If either field is missing the loop does not start and the line stays empty.
        for (int r = 0; fkfs >= 0 && je >= 0 && r < detail.recordCount(); ++r) {
            const QString method = detail.valueAt(r, fkfs).toString();
            if (!sums.contains(method))
                order << method;
            sums[method] += Money::fromDouble(detail.valueAt(r, je).toDouble());
        }
    }
    QString line;
    // Rows of 现金 100, 微信 50 and 现金 30 give "现金：130元  微信：50元  ". Two spaces separate the entries
    // and also end the line.
    for (const QString &m : std::as_const(order))
        line += m + QStringLiteral("：") + amountText(sums.value(m)) + QStringLiteral("元  ");
    return line;
}

QString sectionTitle(int section)
{
    switch (section) {
    case packets::SectionPayments: return QStringLiteral("会员交费情况明细");
    case packets::SectionConsumption: return QStringLiteral("会员消费情况明细");
    case packets::SectionLessons: return QStringLiteral("私教购买情况明细");
    case packets::SectionLockers: return QStringLiteral("衣柜出租情况明细");
    // An unknown section gives an empty title instead of failing.
    default: return QString();
    }
}

QHash<QString, QString> totalsTexts(const Packet &totals)
{
    QHash<QString, QString> out;
    for (const QString &name : packets::businessTotalNames()) {
        const int i = totals.fieldIndex(name);
        // A missing field or an empty packet leaves an invalid QVariant, which converts to zero.
        // Every name therefore gets an entry, such as "0次" for a count, and the caller need not
        // check for gaps.
        const QVariant v = i >= 0 && !totals.rows.isEmpty() ? totals.rows.first().value(i) : QVariant();
        out.insert(name, packets::isBusinessCount(name) ? QString::number(v.toInt()) + QStringLiteral("次")
                                                          : Money::fromDouble(v.toDouble()).toText() + QStringLiteral("元"));
    }
    return out;
}

Period businessPeriod(BusinessPeriod choice, const QDate &today, const QDate &from, const QDate &to)
{
    switch (choice) {
    case BusinessPeriod::Today: return periodOf(today, today);
    // The month runs from its first day to today, not to its end: on 2024-03-15 it is 2024-03-01
    // to 2024-03-15.
    case BusinessPeriod::Month: return periodOf(QDate(today.year(), today.month(), 1), today);
    case BusinessPeriod::Custom: break;
    }
    // Reached by Custom; from and to are ignored for the other two choices.
    return periodOf(from, to);
}

QString businessPeriodText(BusinessPeriod choice, const Period &p)
{
    // For Today both ends are the same day, so one of them is enough.
    return choice == BusinessPeriod::Today ? p.from : p.from + QStringLiteral("至") + p.to;
}

namespace {

QString businessFilter(const BusinessFilter &f, const QString &table)
{
    // The prefix is needed because Chain_ID also exists in the joined Chain table. table goes into
    // the SQL unquoted and must be the main table's name in the statement it is added to.
    return equalsIf(table + QStringLiteral(".U_Name"), f.operatorName) + equalsIf(table + QStringLiteral(".Chain_ID"), f.chainId);
}

} // namespace

QString businessPaymentsSql(const BusinessFilter &f)
{
    // Like paymentSql but without the kind, card type and search filters and without the Hylx
    // join; the operator can be chosen instead.
    return QStringLiteral("select Hyjfjl_Rq,Hyjfjl_M_Hykh,M_Hymc,M_Lxdh,%1 as jfsm,Hyjfjl_Jfje,Hyjfjl_Yhje,Hyjfjl_Fkfs,"
                          "Chain_Name,Hyjfjl.U_Name,Hyjfjl_Bz from Hyjfjl left join Member on Hyjfjl_M_Hykh=M_Hykh "
                          "left join Chain on Hyjfjl.Chain_ID=Chain.Chain_ID where 1=1")
               .arg(journalKindCase(QStringLiteral("Hyjfjl_zt")))
           + dayCondition(QStringLiteral("Hyjfjl_Rq"), f.period) + businessFilter(f, QStringLiteral("Hyjfjl"))
           + QStringLiteral(" order by Hyjfjl_Rq");
}

QString businessConsumptionSql(const BusinessFilter &f)
{
    // Same columns and joins as consumptionSql with onAccount false, so a change to the amount or
    // the sale test belongs in both.
    return QStringLiteral("select Hyjfjl_Rq,Consumption_Hykh,M_Hymc,Consumption_Spid,Goods_Mc,Goods_dw,Consumption_dj,"
                          "Consumption_sl,Consumption_dzl,Consumption_dj*Consumption_sl*Consumption_dzl as zje,"
                          "Hyjfjl.U_Name,Hyjfjl_Fkfs,Chain_Name from Consumption "
                          "inner join Hyjfjl on Consumption_id=Hyjfjl_djid left join Member on Consumption_Hykh=M_Hykh "
                          "left join Goods on Consumption_Spid=Goods_ID left join Chain on Hyjfjl.Chain_ID=Chain.Chain_ID "
                          "where Hyjfjl_zt=%1 and Hyjfjl_Fkfs<>%2")
               .arg(SqlNumber(JournalKind::Sale), q(packets::onAccountPayment()))
           + dayCondition(QStringLiteral("Hyjfjl_Rq"), f.period) + businessFilter(f, QStringLiteral("Hyjfjl"))
           + QStringLiteral(" order by Hyjfjl_Rq");
}

QString businessLessonsSql(const BusinessFilter &f)
{
    // The select has no staff or item filter here; operator and branch are those stored with the
    // purchase itself.
    return QString::fromUtf8(kPurchaseColumns) + dayCondition(QStringLiteral("Sjgl_Gmrq"), f.period)
           + businessFilter(f, QStringLiteral("Sjgl")) + QStringLiteral(" order by Sjgl.ID desc");
}

QString businessSourcesSql(const QString &chainId)
{
    // Counts members over all time, as no period is applied. Members with an empty or null M_Xxly
    // are left out, and equal counts are ordered by the text.
    return QStringLiteral("select M_Xxly,count(*) as sl from Member where M_Xxly<>''") + equalsIf(QStringLiteral("Chain_ID"), chainId)
           + QStringLiteral(" group by M_Xxly order by sl desc,M_Xxly");
}

QString shiftBound(const QDateTime &t)
{
    // Without an AM/PM mark hh is the 24-hour clock, so 14:05:59 becomes "14:05" at the end. An
    // invalid time gives an empty string.
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
}

QDateTime loginTime(const QString &dlDate)
{
    // The first 19 characters cover the time up to the seconds, so a tail such as ".123" does not
    // spoil the parse.
    QDateTime t = QDateTime::fromString(dlDate.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A text without seconds, such as "2024-03-05 08:30", fails above and is read here by its
    // first 16 characters. If this fails too, the returned time is invalid and the caller must
    // test for it.
    if (!t.isValid())
        t = QDateTime::fromString(dlDate.left(16), QStringLiteral("yyyy-MM-dd hh:mm"));
    return t;
}

} // namespace reports
