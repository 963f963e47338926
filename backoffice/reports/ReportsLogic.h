#pragma once
// The statistics pages' rules without a window: the statements each page
// sends (SQL Server dialect, every typed or chosen text through QuotedStr),
// the bars of their charts, and the business report's figures and
// per-method line. Dates compare the first ten characters of the stored
// date-time with "yyyy-mm-dd", both ends included; the server turns that
// into a range on the column, so the date indexes serve.

#include "contract/Money.h"
#include "platform/base/data/DataSet.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace reports {

struct Period {
    QString from, to; // "yyyy-mm-dd"
};
Period periodOf(const QDate &from, const QDate &to);

// " and left(col,10)>='from' and left(col,10)<='to'"
QString dayCondition(const QString &column, const Period &p);
// The member search: the trimmed text contained in the card number column,
// M_Hymc, M_Bz, M_Mcjm or M_Lxdh (" and (...)"); nothing for a blank text.
QString memberSearch(const QString &text, const QString &cardColumn);
// Staff condition of the performance report: the chosen name, or with the
// list's first entry chosen (chosen empty) one of the names of the list
// (`listIn` as Get_SelectYgxx gives it: "'a','b'" or "'无'").
QString staffCondition(const QString &column, const QString &chosen, const QString &listIn);

// ---- reports frame pages --------------------------------------------------------
// Member consumption: the sale lines of bills paid other than on account,
// or (onAccount) of the bills left on account.
QString consumptionSql(const Period &p, const QString &search, const QString &chainId, bool onAccount);
// Points exchanges at the operator's own branch.
QString exchangeSql(const Period &p, const QString &search, const QString &chainId);
// Member payments; kind 0 = every kind; cardType empty = every type.
QString paymentSql(const Period &p, const QString &search, int kind, const QString &chainId, const QString &cardType);
// Private lessons: purchases and uses. coach empty = every coach.
struct LessonFilter {
    Period period;
    QString search, coach, item, chainId;
};
QString lessonPurchaseSql(const LessonFilter &f);
QString lessonUseSql(const LessonFilter &f);

// ---- staff performance ----------------------------------------------------------
struct StaffFilter {
    Period period;
    QString chosen; // empty: the list's first entry
    QString listIn; // Get_SelectYgxx of the list
    QString item;   // lesson tabs: the item text
};
QString consultantDetailSql(const StaffFilter &f);
QString consultantRankingSql(const StaffFilter &f);
QString coachSalesDetailSql(const StaffFilter &f);
QString coachSalesRankingSql(const StaffFilter &f);
QString lessonsGivenDetailSql(const StaffFilter &f);
QString lessonsGivenRankingSql(const StaffFilter &f);
QString fitnessDetailSql(const StaffFilter &f);
QString fitnessRankingSql(const StaffFilter &f);
QString serviceDetailSql(const StaffFilter &f);
QString serviceRankingSql(const StaffFilter &f);
// Commissions: per consultant (only the chosen one when chosen), and one
// consultant's rows.
QString commissionSummarySql(const Period &p, const QString &chosen);
QString commissionDetailSql(const Period &p, const QString &personnelId);

// ---- charts ---------------------------------------------------------------------
struct Bar {
    QString label;
    double value = 0;
    int colour = 0; // index into the chart colours
};
// One bar per row in row order, labelled by `labelField`, valued by
// `valueField`; colours 0 to 8, then 0 again.
QVector<Bar> barsOf(DataSet &rows, const QString &labelField, const QString &valueField,
                    const std::function<QString(const QString &)> &label = {});

// ---- member visits --------------------------------------------------------------
struct VisitFilter {
    Period period;
    QString consultant; // empty: every one
    QString chainName;  // tabs 1, 2, 6: the swiping branch's name; empty: every one
    QString chainId;    // tab 4: the member's own branch; empty: every one
    QString cardType;   // Hylx_Mc; empty: every one
    QString search;
};
QString visitDetailSql(const VisitFilter &f);
QString visitSummarySql(const VisitFilter &f);
// One member's visits (Sk_Zt = 0) of all years per month number.
QString visitMonthsSql(const QString &card);
// Members whose latest visit lies before `limit` ("yyyy-mm-dd").
QString absenceSql(const VisitFilter &f, const QString &limit);
QString absenceLimit(const QDate &today, int days);
enum class Traffic { Day = 0, Month, CardType, Sex };
QString trafficSql(const Period &p, Traffic by);
QString trafficTitle(Traffic by);
QString inStudioSql(const VisitFilter &f, const QString &today);
// "N月" for a month number.
QString monthLabel(const QString &month);

// ---- business report ------------------------------------------------------------
// An amount in its shortest form: "130", "12.5", "-0.25".
QString amountText(Money m);
// The per-method line: per payment method in order of first appearance,
// its sum over the detail rows as "现金：130元  ".
QString methodLine(DataSet &detail);
// The floating panel's title for a section 1 to 4.
QString sectionTitle(int section);
// The value texts of the totals row: each field's text and "元" ("次" for
// the two counts), by field name.
QHash<QString, QString> totalsTexts(const Packet &totals);

// The business report's period choices.
enum class BusinessPeriod { Today = 0, Month, Custom };
Period businessPeriod(BusinessPeriod choice, const QDate &today, const QDate &from, const QDate &to);
// The period label: the day for 当天营业, else "from至to".
QString businessPeriodText(BusinessPeriod choice, const Period &p);

// The detail tabs of the business report.
struct BusinessFilter {
    Period period;
    QString operatorName, chainId; // empty: all
};
QString businessPaymentsSql(const BusinessFilter &f);
QString businessConsumptionSql(const BusinessFilter &f);
QString businessLessonsSql(const BusinessFilter &f);
QString businessSourcesSql(const QString &chainId);

// The shift statistics: its two date-times "yyyy-mm-dd hh:mm" from the
// login time and now, seconds dropped.
QString shiftBound(const QDateTime &t);
QDateTime loginTime(const QString &dlDate);

} // namespace reports
