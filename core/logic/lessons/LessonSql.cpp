/*
 * Builds SQL text for private-lesson packages (Sjgl), their uses (Sjxf) and the lesson items
 * (Sjxm), plus the log and refusal texts that go with the changes; nothing is executed here. The
 * purchases page's summary and detail lists share pageConditions, and both join Member on the card
 * number because that filter also searches member columns. The functions keep no state, so the
 * order of calls matters only to whoever runs the statements.
 */
#include "core/logic/lessons/LessonSql.h"

#include "contract/JournalKind.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/logic/sql/SqlQuote.h"

namespace lessons {

namespace {

// The package columns both the use dialog and the page's lists read.
const char kPackageColumns[] =
    "Sjgl.ID, Sjgl_ID, Sjgl_jrrq, Sjgl_Gmrq, Sjgl_Dqrq, Sjgl_Hykh, Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Dj, Sjgl_Sl, "
    "Sjgl_Dj*Sjgl_Sl as zje, Sjgl_Sysl, Sjgl_Fkfs, Sjgl_Ssje, Sjgl_Bz, Sjgl.U_Name, Sjgl_Zt";

QString pageConditions(const PageFilter &f)
{
    // Comparing the first ten characters keeps the whole last day: "2024-05-31 18:20" as full text
    // sorts after "2024-05-31" and would be dropped. The leading blank lets callers append the
    // clause straight after their join.
    QString w = QStringLiteral(" where substring(Sjgl_Gmrq,1,10)>=") + QuotedStr(f.from)
                + QStringLiteral(" and substring(Sjgl_Gmrq,1,10)<=") + QuotedStr(f.to);
    if (!f.coach.isEmpty())
        w += QStringLiteral(" and Sjgl_Ygmc=") + QuotedStr(f.coach);
    if (!f.item.isEmpty())
        w += QStringLiteral(" and Sjgl_Xmmc=") + QuotedStr(f.item);
    const QString t = f.text.trimmed();
    if (!t.isEmpty()) {
        const QString like = LikeStr(t);
        w += QStringLiteral(" and (Sjgl_Hykh like %1 or M_Hymc like %1 or M_Bz like %1 or M_Mcjm like %1 or M_Lxdh like %1)")
                 .arg(like);
    }
    return w;
}

} // namespace

QString usablePackagesSql(const QString &card)
{
    // Qualified names in kPackageColumns, such as Sjgl.ID, let the same list serve here and in the
    // join with Member in detailSql.
    return QStringLiteral("select %1 from Sjgl where Sjgl_Hykh=%2 and Sjgl_Sysl<>0 order by Sjgl.ID desc")
        .arg(QLatin1String(kPackageColumns), QuotedStr(card));
}

QString deskPackagesSql(const QString &card)
{
    // Packages alike in coach, item and expiry merge into one row: 10 bought with 4 left and 20
    // bought with 20 left show as 30 and 24. Used-up packages are filtered out before the sums, so
    // they don't add to gmsl.
    return QStringLiteral("select Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Dqrq, sum(Sjgl_Sl) as gmsl, sum(Sjgl_Sysl) as sysl from Sjgl "
                          "where Sjgl_Hykh=%1 and Sjgl_Sysl<>0 group by Sjgl_Ygmc, Sjgl_Xmmc, Sjgl_Dqrq")
        .arg(QuotedStr(card));
}

QString deskUsesSql(const QString &card)
{
    return QStringLiteral("select ID, Sjxf_rq, Sjxf_Xmmc, Sjxf_Sl, Sjxf_Jsjl, U_Name, Sjxf_Bz, Sjxf_Sysl from Sjxf "
                          "where Sjxf_Hykh=%1 order by ID desc")
        .arg(QuotedStr(card));
}

QString summarySql(const PageFilter &f)
{
    // Unlike the desk list, used-up packages count here too. The inner join leaves out purchases
    // whose card has no Member row.
    return QStringLiteral("select Sjgl_Hykh, M_Hymc, Sjgl_Ygmc, Sjgl_Xmmc, sum(Sjgl_Sl) as gmsl, sum(Sjgl_Sysl) as sysl "
                          "from Sjgl inner join Member on Sjgl_Hykh=M_Hykh%1 "
                          "group by Sjgl_Hykh, M_Hymc, Sjgl_Ygmc, Sjgl_Xmmc order by Sjgl_Hykh")
        .arg(pageConditions(f));
}

QString cardPurchasesSql(const QString &card, const QString &from, const QString &to)
{
    return QStringLiteral("select %1 from Sjgl where Sjgl_Hykh=%2 and substring(Sjgl_Gmrq,1,10)>=%3 "
                          "and substring(Sjgl_Gmrq,1,10)<=%4 order by Sjgl.ID desc")
        .arg(QLatin1String(kPackageColumns), QuotedStr(card), QuotedStr(from), QuotedStr(to));
}

QString detailSql(const PageFilter &f)
{
    return QStringLiteral("select %1, M_Hymc from Sjgl inner join Member on Sjgl_Hykh=M_Hykh%2 order by Sjgl.ID desc")
        .arg(QLatin1String(kPackageColumns), pageConditions(f));
}

QString memberPageSql(const QString &memberSql, const QString &chainId, const QString &text, MemberList list)
{
    // Works only on a query that already has its where clause, since each part added starts with
    // "and".
    QString sql = memberSql + QStringLiteral(" and Member.Chain_ID=") + QuotedStr(chainId);
    const QString t = text.trimmed();
    if (!t.isEmpty())
        sql += QStringLiteral(" and (M_Hykh like %1 or M_Hymc like %1 or M_Bz like %1 or M_Mcjm like %1 or M_Lxdh like %1)")
                   .arg(LikeStr(t));
    sql += QStringLiteral(" and M_zt=0");
    switch (list) {
    case MemberList::Bought: sql += QStringLiteral(" and M_Hykh in (select Sjgl_Hykh from Sjgl)"); break;
    case MemberList::NeverBought: sql += QStringLiteral(" and M_Hykh not in (select Sjgl_Hykh from Sjgl)"); break;
    case MemberList::BoughtNeverUsed:
        // Looks at the card, not the single package: one row in Sjxf excludes the member even if
        // another package is untouched.
        sql += QStringLiteral(" and M_Hykh in (select Sjgl_Hykh from Sjgl) and M_Hykh not in (select Sjxf_Hykh from Sjxf)");
        break;
    }
    return sql;
}

QStringList deletePurchaseStatements(const DeletedPurchase &p)
{
    const QString id = QString::number(p.id);
    // The balance first, while the purchase still tells what it charged;
    // only the purchase's own kind-7 rows, so that a sale bill or an order
    // number that happens to read the same is never touched. Every
    // statement holds to an unused purchase as stored: one a lesson was
    // taken from since the list was read stays, with its money.
    const QString unused = QStringLiteral("ID=%1 and Sjgl_Sysl>=Sjgl_Sl").arg(id);
    // The package row goes last because the other two statements look up its card, amount and
    // Sjgl_ID. With 10 bought and 9 left, 9>=10 fails, the subqueries find no row, and all three
    // statements change nothing.
    return {
        QStringLiteral("update Member set M_Money=M_Money+(select Sjgl_Ssje from Sjgl where %1) "
                       "where M_Hykh=(select Sjgl_Hykh from Sjgl where %1 and Sjgl_Fkfs=%2)")
            .arg(unused, QuotedStr(packets::storedValuePayment())),
        QStringLiteral("delete from Hyjfjl where Hyjfjl_zt=%2 and Hyjfjl_djid=(select Sjgl_ID from Sjgl where %1)")
            .arg(unused)
            .arg(journalKindValue(JournalKind::Lesson)),
        QStringLiteral("delete from Sjgl where %1").arg(unused),
    };
}

QString purchaseLeftSql(int id)
{
    // Counts by ID alone, without the unused condition, so 1 means the batch left the purchase in
    // place and 0 that it is gone.
    return QStringLiteral("select count(*) as n from Sjgl where ID=%1").arg(id);
}

QString usedPurchaseRefusal()
{
    return QStringLiteral("该私教购买记录已经消费过，不能删除！");
}

QString deletePurchaseLog(const QString &card, const QString &coach)
{
    return QStringLiteral("删除私教购买记录；会员卡号[") + card + QStringLiteral("]私教姓名[") + coach + QStringLiteral("]");
}

QString coachChangeSql(const QString &card, const QString &oldCoach, const QString &newCoach)
{
    // Changes packages only; lesson uses already recorded in Sjxf are not touched.
    QString sql = QStringLiteral("update Sjgl set Sjgl_Ygmc=%1 where Sjgl_Ygmc=%2").arg(QuotedStr(newCoach), QuotedStr(oldCoach));
    if (!card.isEmpty())
        sql += QStringLiteral(" and Sjgl_Hykh=") + QuotedStr(card);
    return sql;
}

QString coachChangeLog(const QString &oldCoach, const QString &newCoach)
{
    return QStringLiteral("变更私教；由[") + oldCoach + QStringLiteral("]变更为[") + newCoach + QStringLiteral("]");
}

QString expirySql(int id, const QString &date)
{
    // As deskPackagesSql groups by expiry, an extended package can move to a different row of that
    // list.
    return QStringLiteral("update Sjgl set Sjgl_Dqrq=%1 where ID=%2").arg(QuotedStr(date)).arg(id);
}

QString expiryLog(const QString &oldExpiry, const QString &newExpiry)
{
    return QStringLiteral("延长私教有效期；由[") + oldExpiry + QStringLiteral("]延长到[") + newExpiry + QStringLiteral("]");
}

QString itemSaveSql(int id, const QString &name, const QString &price)
{
    // An id of 0 inserts without naming an ID; any other id updates that row. Packages hold the
    // item in Sjgl_Xmmc, which a rename here leaves as it was.
    return id != 0 ? QStringLiteral("update Sjxm set Sjxm_Mc=%1, Sjxm_Je=%2 where ID=%3").arg(QuotedStr(name), price).arg(id)
                   : QStringLiteral("insert into Sjxm (Sjxm_Mc, Sjxm_Je) values (%1, %2)").arg(QuotedStr(name), price);
}

QString itemListSql()
{
    return QStringLiteral("select ID, Sjxm_Mc, Sjxm_Je from Sjxm order by ID");
}

QString itemDeleteSql(int id)
{
    return QStringLiteral("delete from Sjxm where ID=%1").arg(id);
}

} // namespace lessons
