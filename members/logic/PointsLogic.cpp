/*
 * Builds the SQL texts, checks, display texts and packets of a points redemption. The goods query
 * fills a dataset, insertDaysRow puts the points-for-days row on top, and filterGoods narrows what
 * is seen without another query. A chosen line passes checkGoodsLine or checkDaysLine, goes into
 * the lines dataset through appendLine, and the whole is tested by checkSave. The check routines
 * return the message to show, or an empty string when the input passes, and nothing here keeps
 * state between calls.
 */
#include "members/logic/PointsLogic.h"

#include "contract/Rules.h"
#include "contract/packets/RedemptionPacket.h"
#include "core/logic/PacketRow.h"
#include "core/logic/sql/SqlQuote.h"

#include <QDate>

namespace points {

QString redeemableGoodsSql(const QString &chainId)
{
    // The branch goes into the join: goods stocked only at other branches
    // stay listed, with no stock here.
    return QStringLiteral("select g.Goods_ID, g.Goods_Mc, g.Goods_Mcjm, g.Goods_Tm, isnull(s.Stock_Sl, 0) as kcsl, "
                          "g.Goods_Kcsp, g.Goods_Dhjf from Goods g left join Stock s on s.Goods_ID = g.Goods_ID "
                          "and s.Chain_ID = ")
        + QuotedStr(chainId) + QStringLiteral(" where g.Goods_zt = 1 and g.Goods_Dhjfzt = 1 order by g.Goods_ID");
}

// Needs an open dataset and does nothing otherwise. The cursor goes to the first row before insert
// so that the new row lands on top, and returns there after post.
void insertDaysRow(DataSet &goods, int perBlock)
{
    if (!goods.active())
        return;
    goods.first();
    goods.insert();
    goods.setValue(QStringLiteral("Goods_ID"), QString());
    goods.setValue(QStringLiteral("Goods_Mc"), packets::daysItemName());
    goods.setValue(QStringLiteral("Goods_Mcjm"), packets::daysItemCode());
    goods.setValue(QStringLiteral("Goods_Tm"), QString());
    goods.setValue(QStringLiteral("kcsl"), 0);
    goods.setValue(QStringLiteral("Goods_Kcsp"), 1);
    goods.setValue(QStringLiteral("Goods_Dhjf"), perBlock);
    goods.post();
    goods.first();
}

// Works on the rows already loaded. Text of blanks only counts as empty and shows all rows again.
void filterGoods(DataSet &goods, const QString &typed)
{
    if (!goods.active())
        return;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        goods.setFiltered(false);
        return;
    }
    // The trimmed text is captured by value because the dataset keeps the predicate after this
    // function has returned.
    goods.setFilterPredicate([t](const DataSetRecord &r) {
        for (const char *f : {"Goods_ID", "Goods_Mc", "Goods_Mcjm", "Goods_Tm"})
            if (r.asString(QString::fromLatin1(f)).contains(t, Qt::CaseInsensitive))
                return true;
        return false;
    });
    goods.setFiltered(true);
    goods.first();
}

// Signs and surrounding blanks are accepted, so "-5" gives -5; an empty box, "1.5" or a number
// beyond int gives 0, which the line checks then refuse.
int typedNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

namespace {
QString enterPoints() { return QStringLiteral("请输入要兑换的积分！"); }
QString lineOverPoints() { return QStringLiteral("兑换的积分大于会员的可用积分，请重新输入！"); }
} // namespace

QString checkGoodsLine(int quantity, int needed, int available)
{
    if (quantity <= 0)
        return enterPoints();
    // Spending exactly the available points passes: 100 needed of 100 is fine, 101 is refused.
    if (needed > available)
        return lineOverPoints();
    return QString();
}

QString checkDaysLine(int points, int days, int available)
{
    if (points <= 0)
        return enterPoints();
    if (points > available)
        return lineOverPoints();
    // Reached only with affordable points, so 0 days here means the points do not fill one block.
    if (days <= 0)
        return QStringLiteral("兑换的积分不足以兑换会籍，请重新输入！");
    if (!rules::countInRange(days))
        return rules::countRefusal(QStringLiteral("兑换的会籍天数"));
    return QString();
}

QString checkSave(int lines, int total, int available)
{
    if (lines <= 0)
        return QStringLiteral("请选择要兑换的商品！");
    if (total > available)
        return QStringLiteral("兑换的积分大于该会员可用的积分！");
    return QString();
}

QString daysText(int days, const QString &expiry)
{
    QString text = QStringLiteral("会籍增加%1天，截止日期到：").arg(days);
    // Only the first ten characters are parsed, so a time after the date does no harm: "2024-01-30
    // 08:00" with 5 days ends in 2024-02-04.
    const QDate d = QDate::fromString(expiry.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (d.isValid())
        text += d.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    return text;
}

QString rateText(int perBlock, int daysPerBlock)
{
    return QStringLiteral("使用%1积分可换%2天会籍").arg(perBlock).arg(daysPerBlock);
}

void appendLine(DataSet &lines, const Line &l)
{
    if (!lines.active())
        lines.createDataSet(packets::redemptionLineFields());
    packetrow::append(lines, {{"spid", l.spid}, {"Spmc", l.spmc}, {"sl", l.sl}, {"jf", l.jf}, {"bz", l.bz}, {"kcsp", l.kcsp}});
}

Packet headerPacket(const QString &chainId, const QString &operatorName, const QString &chainName, const QString &card)
{
    DataSet header;
    packetrow::fillOne(header, packets::redemptionHeaderFields(),
                       {{"Chain_ID", chainId}, {"U_Name", operatorName}, {"Chain_Name", chainName}, {"hykh", card}});
    return header.toPacket();
}

QString deskExchangesSql(const QString &card, const QString &chainId)
{
    return QStringLiteral("select ID, Exchange_Spid, Exchange_Spmc, Exchange_Rq, Exchange_Sl, Exchange_Jf, Exchange_Bz, "
                          "U_Name from Exchange where Exchange_Hykh = ")
        + QuotedStr(card) + QStringLiteral(" and Chain_ID = ") + QuotedStr(chainId) + QStringLiteral(" order by ID desc");
}

} // namespace points
