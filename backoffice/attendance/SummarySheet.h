#pragma once
// The monthly attendance sheet without a window: the three queries (staff,
// leaves, punches) for a range and a scope, and the sheet built from their
// results and the reference lists (periods, leave types, items, rules): one
// row per staff member and work period, a symbol per day, the normal total
// and a remark with the other totals, and the legend.
//
//   const SheetReference ref = referenceFrom(CDS_Sbsj, CDS_Qjlx, CDS_Xm, CDS_Zm);
//   Select_SQL(staffSql(scope), staff); ... leavesSql(scope, from, to) ... punchesSql(scope, from, to)
//   const Sheet sheet = buildSheet(ref, staff, leaves, punches, from, to);
//   fillSummary(sheet, CDS_Kqhz);

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class DataSet;

namespace summary {

struct SheetReference {
    struct Period {
        QString name, on, off; // Sbsd_Mc, Sbsd_Sbsj, Sbsd_Xbsj
        double days = 0;       // Sbsd_Gzr
    };
    struct Named {
        QString name, symbol;
    };
    QVector<Period> periods;   // server order
    QVector<Named> leaveTypes; // Qjlx, Qjlx_Bz in list order
    QVector<Named> items;      // Xm_Mc, Xm_Bz in list order
    bool hasRules = false;     // the rules row exists
    QString restFlags;         // Zmsj, Monday first
    QString restSymbol;        // Zmbz
    bool missingInCounts = false, missingInAbsent = false;   // Sbwqd, Sbwqd_Zt = 1
    bool missingOutCounts = false, missingOutAbsent = false; // Xbwqt, Xbwqt_Zt = 1

    // Xm_Bz of the named item; empty when the item is missing.
    QString itemSymbol(const QString &item) const;
};

// The reference queries, loaded once when the page is made.
QString periodsSql();
QString leaveTypesSql();
QString itemsSql();
QString rulesSql();
SheetReference referenceFrom(const DataSet &periods, const DataSet &leaveTypes, const DataSet &items,
                             const DataSet &rules);

// Who sees what: "admin" every branch, anyone else the operator's branch;
// a search text limits everything to staff whose name, initials or phone
// contain it.
struct Scope {
    bool allBranches = false;
    QString chainId, chainName;
    QString search;
};
QString staffSql(const Scope &s);
QString leavesSql(const Scope &s, const QDate &from, const QDate &to);
QString punchesSql(const Scope &s, const QDate &from, const QDate &to);

// The punch query "考勤记录": the operator's branch between two moments;
// status "所有状态", "正常", "非正常" or one of 迟到/早退/旷工; the search as
// above.
QString recordsSql(const QString &chainId, const QDateTime &from, const QDateTime &to, const QString &status,
                   const QString &search);

struct SheetRow {
    QString name, period;
    QStringList cells;  // one per day
    double normal = 0;  // Sjcq
    QString remark;     // bz
};
struct Sheet {
    QVector<QDate> days;
    QStringList fields;  // "yyMMdd" per day
    QStringList titles;  // "<range>|<day>|<weekday>" per day
    QString title;       // "2026-03-01至2026-03-31考勤表"
    QVector<SheetRow> rows;
    QString legend;      // Label3
};

// Builds the sheet from the loaded lists (rows in their loaded order).
Sheet buildSheet(const SheetReference &ref, const DataSet &staff, const DataSet &leaves, const DataSet &punches,
                 const QDate &from, const QDate &to);
// Defines CDS_Kqhz (Personnel_Mc, Sbsd, Sjcq, bz, a field per day) and fills it.
void fillSummary(const Sheet &sheet, DataSet &cds);
// 2, 1.5, 0.5.
QString shortNumber(double v);

} // namespace summary
