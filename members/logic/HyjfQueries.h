#pragma once
// The queries of the member payments window, as the window sends them (SQL
// Server dialect, every typed text quoted): the members, the debts and one
// member's payment detail, the payment journal, the renewal ranking and the
// renewal analysis. Header only, so that the benchmark sends exactly these.

#include "core/logic/sql/JournalKindSql.h"
#include "core/logic/sql/SqlQuote.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace money {

namespace detail {

inline QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// "col >= 'from' and col < 'day after to'": the first ten characters of a
// "yyyy-MM-dd hh:mm:ss" text within the two days, in a form the index serves.
inline QString dayRange(const QString &column, const QDate &from, const QDate &to)
{
    return column + QStringLiteral(">=") + QuotedStr(dayText(from)) + QStringLiteral(" and ") + column
        + QStringLiteral("<") + QuotedStr(dayText(to.addDays(1)));
}

} // namespace detail

// The kind texts of the journal, kind 1 first.
using ::journalKindTexts;

// The kind text of a journal row: "case Hyjfjl_zt when 1 then '购买会籍' … end as jfsm".
inline QString journalKindSql()
{
    return journalKindCase(QStringLiteral("Hyjfjl_zt")) + QStringLiteral(" as jfsm");
}

// Page 1: "显示所有会员" / "只显禁用或到期会员". Only-disabled lists M_zt<>0
// whatever the other box says; otherwise M_zt=0 unless all are shown.
inline QString memberStatusCondition(bool showAll, bool onlyDisabled)
{
    if (onlyDisabled)
        return QStringLiteral(" and M_zt<>0");
    return showAll ? QString() : QStringLiteral(" and M_zt=0");
}

// The member search on the five columns; "" when the text is blank.
inline QString memberSearchCondition(const QString &text, const QString &cardColumn = QStringLiteral("M_Hykh"))
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    const QString like = LikeStr(t);
    return QStringLiteral(" and (") + cardColumn + QStringLiteral(" like ") + like + QStringLiteral(" or M_Hymc like ") + like
        + QStringLiteral(" or M_Bz like ") + like + QStringLiteral(" or M_Mcjm like ") + like + QStringLiteral(" or M_Lxdh like ")
        + like + QLatin1Char(')');
}

// Page 1: the operator's branch only.
inline QString membersQuery(const QString &memberSql, const QString &chainId, const QString &search, bool showAll,
                            bool onlyDisabled)
{
    return memberSql + QStringLiteral(" and Member.Chain_ID=") + QuotedStr(chainId) + memberSearchCondition(search)
        + memberStatusCondition(showAll, onlyDisabled) + QStringLiteral(" order by M_Hykh");
}

// Page 2: members with their membership payments summed (no payment: not listed).
inline QString debtsQuery(const QString &search)
{
    // The payments are summed per card first, so that the grouping needs
    // the card's index only.
    return QStringLiteral("select M_Hykh, M_Hymc, M_Hylx, M_Lxdh, M_Money, M_Kkrq, M_Dqrq, Hylx_Mc, j.Ysje, j.Ssje, j.Yhje, "
                          "j.qkje from (select Hylxjfjl_M_Hykh as Hykh, sum(Hylxjfjl_Ysje) as Ysje, sum(Hylxjfjl_Ssje) as Ssje, "
                          "sum(Hylxjfjl_Yhje) as Yhje, sum(Hylxjfjl_Ysje-Hylxjfjl_Ssje-Hylxjfjl_Yhje) as qkje from Hylxjfjl "
                          "group by Hylxjfjl_M_Hykh) j inner join Member on M_Hykh=j.Hykh left join Hylx on M_Hylx=Hylx_ID "
                          "where 1=1")
        + memberSearchCondition(search) + QStringLiteral(" order by M_Hykh");
}

inline QString debtDetailQuery(const QString &card)
{
    return QStringLiteral("select Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Bz, Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje, "
                          "Hylxjfjl_Fkfs, U_Name, Hylxjfjl_Ysje-Hylxjfjl_Ssje-Hylxjfjl_Yhje as qkje from Hylxjfjl "
                          "where Hylxjfjl_M_Hykh=")
        + QuotedStr(card) + QStringLiteral(" order by Hylxjfjl_rq");
}

// Page 3. kind 0: all kinds; chainId empty: all branches.
inline QString journalQuery(const QDate &from, const QDate &to, const QString &search, int kind,
                            const QString &chainId)
{
    const QString kinds = journalKindSql();
    QString sql = QStringLiteral("select Hyjfjl_Rq, Hyjfjl_M_Hykh, M_Hymc, M_Lxdh, ") + kinds
        + QStringLiteral(", Hyjfjl_Jfje, Hyjfjl_Yhje, Hyjfjl_Fkfs, Chain_Name, Hyjfjl.U_Name, Hyjfjl_Bz "
                         "from Hyjfjl left join Member on Hyjfjl_M_Hykh=M_Hykh "
                         "left join Chain on Hyjfjl.Chain_ID=Chain.Chain_ID where ")
        + detail::dayRange(QStringLiteral("Hyjfjl_Rq"), from, to);
    if (kind > 0)
        sql += QStringLiteral(" and Hyjfjl_zt=") + SqlNumber(kind);
    sql += memberSearchCondition(search, QStringLiteral("Hyjfjl_M_Hykh"));
    if (!chainId.isEmpty())
        sql += QStringLiteral(" and Hyjfjl.Chain_ID=") + QuotedStr(chainId);
    return sql + QStringLiteral(" order by Hyjfjl_Rq");
}

// Page 4: payments counted and paid amounts summed per member.
inline QString rankingQuery(const QDate &from, const QDate &to, const QString &search)
{
    return QStringLiteral("select j.Hykh as Hylxjfjl_M_Hykh, M_Hymc, j.cs, j.je from (select Hylxjfjl_M_Hykh as Hykh, "
                          "count(*) as cs, sum(Hylxjfjl_Ssje) as je from Hylxjfjl where ")
        + detail::dayRange(QStringLiteral("Hylxjfjl_rq"), from, to)
        + QStringLiteral(" group by Hylxjfjl_M_Hykh) j inner join Member on M_Hykh=j.Hykh where 1=1")
        + memberSearchCondition(search, QStringLiteral("j.Hykh")) + QStringLiteral(" order by j.je desc");
}

// Page 5. mode 0 day, 1 month, 2 year; due less discount per period.
inline QString analysisQuery(const QDate &from, const QDate &to, int mode)
{
    const int n = mode == 2 ? 4 : mode == 1 ? 7 : 10;
    const QString format = mode == 2 ? QStringLiteral("yyyy") : mode == 1 ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd");
    const QString prefix = QStringLiteral("left(Hylxjfjl_rq,%1)").arg(n);
    return QStringLiteral("select ") + prefix + QStringLiteral(" as rq, sum(Hylxjfjl_Ysje-Hylxjfjl_Yhje) as je from Hylxjfjl where ")
        + prefix + QStringLiteral(">=") + QuotedStr(from.toString(format)) + QStringLiteral(" and ") + prefix
        + QStringLiteral("<=") + QuotedStr(to.toString(format)) + QStringLiteral(" group by ") + prefix
        + QStringLiteral(" order by ") + prefix;
}

// The start date a change of the analysis mode sets (the end is today).
inline QDate analysisStart(int mode, const QDate &today)
{
    if (mode == 2)
        return QDate(2016, 1, 1);
    if (mode == 1)
        return QDate(today.year(), 1, 1);
    return QDate(today.year(), today.month(), 1);
}

} // namespace money
