/*
 * Works out a goods sale or return and builds the packets and queries for it. Lines from lineFor,
 * changed by applyEdit, are added up by cartTotal; checkPayment judges the lines, total and points
 * and must pass before headerPacket, which clamps excess points instead of refusing them. The sign
 * of a return is turned in the header only, while cartPacket sends the lines as they stand. Both
 * settlement queries build on openBills, so the preloaded lines and the open-bill count follow the
 * same selection.
 */
#include "members/logic/HyxfSaleLogic.h"

#include "contract/Rules.h"
#include "contract/packets/MemberPacket.h"
#include "core/logic/sql/JournalKindSql.h"
#include "core/logic/sql/SqlQuote.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sale {

CartLine lineFor(const QString &id, const QString &name, const QString &unit, double salePrice, const QString &category,
                 int kcsp, double quantity, double memberRate, const QString &staff)
{
    CartLine l;
    l.spid = id;
    l.spmc = name;
    l.dw = unit;
    l.dj = roundedAmount(salePrice);
    // ydj keeps the starting price: applyEdit changes dj alone, and the line packet sends both.
    l.ydj = l.dj;
    l.sl = quantity;
    l.dzl = roundedAmount(memberRate);
    l.yg = staff;
    l.splx = category;
    l.kcsp = kcsp;
    return l;
}

void applyEdit(CartLine &line, double price, double quantity, double rate, const QString &staff)
{
    line.dj = roundedAmount(price);
    // Quantities are whole after an edit; the fraction is cut, not rounded, so 2.7 becomes 2.
    line.sl = std::trunc(quantity);
    line.dzl = rate;
    line.yg = staff;
}

Money cartTotal(const QVector<CartLine> &lines)
{
    // Each line to the cent first, so that the receipt's lines add up to
    // the bill it prints.
    Money sum;
    // Two lines of 1.004 give 1.00 + 1.00 = 2.00; rounding only the sum 2.008 would give 2.01. An
    // empty cart totals zero.
    for (const CartLine &l : lines)
        sum += l.total().roundedToCents();
    return sum;
}

qint64 pointsFor(Money total, double rate)
{
    // Written as "not greater than zero" so that a NaN rate also ends here; a zero or infinite
    // rate earns nothing either.
    if (total.isZero() || !(std::fabs(rate) > 0) || !std::isfinite(rate))
        return 0;
    // Money is exact; the margin keeps 300/100 at 3 after the division.
    const double points = std::trunc(total.toDouble() / rate + (total.isNegative() ? -1e-9 : 1e-9));
    // Beyond what a qint64 holds is far beyond maxPoints(): held at the edge, never converted wrapped.
    constexpr double edge = 9.0e18;
    // The edge lies just under the qint64 limit of about 9.22e18, yet far above maxPoints(), so
    // checkPayment still refuses such a result.
    return qint64(std::clamp(points, -edge, edge));
}

qint64 maxPoints()
{
    // headerPacket stores the points as an int, hence 2147483647 as the limit.
    return std::numeric_limits<int>::max();
}

QString amountLimitRefusal(const QString &what, Money amount)
{
    if (rules::amountInRange(amount))
        return QString();
    // The three-argument arg() replaces in one pass, so a "%1" inside a goods name is not taken
    // for a placeholder.
    return QStringLiteral("%1%2元超过了允许的最大金额%3元，请分单收费！").arg(what, amount.toText(), rules::maxAmount().toText());
}

QString pointsText(int mode, qint64 points)
{
    return mode == packets::SaleReturn ? QStringLiteral("本次退货共退%1分").arg(points)
                                       : QStringLiteral("本次消费共积%1分").arg(points);
}

QString methodFor(Pay pay, const QString &otherMethod)
{
    switch (pay) {
    case Pay::StoredValue: return packets::storedValuePayment();
    case Pay::Cash: return packets::cashPayment();
    case Pay::OnAccount: return packets::onAccountPayment();
    case Pay::Other: return otherMethod;
    }
    return QString();
}

// An empty text means the payment may go on; otherwise the first refusal wins. Lines are tested
// before the bill so that the message can name the goods.
QString checkPayment(int mode, const QVector<CartLine> &lines, Pay pay, const QString &otherMethod, Money total,
                     double balance, double pointsRate)
{
    if (lines.isEmpty())
        return QStringLiteral("请选择要消费的商品！");
    for (const CartLine &l : lines) {
        const QString line = amountLimitRefusal(QStringLiteral("商品“%1”的合计金额").arg(l.spmc), l.total());
        if (!line.isEmpty())
            return line;
    }
    const QString bill = amountLimitRefusal(mode == packets::SaleReturn ? QStringLiteral("退货合计") : QStringLiteral("消费合计"), total);
    if (!bill.isEmpty())
        return bill;
    const qint64 points = pointsFor(total, pointsRate);
    // Both signs are tested because a negative total gives negative points. A rate of 0.001 turns
    // 3000000 into 3000000000 points, which is refused.
    if (points > maxPoints() || points < -maxPoints())
        return QStringLiteral("本次积分%1分超过了允许的最大积分%2分，请调整积分比例（每多少元积一分）！").arg(points).arg(maxPoints());
    if (pay == Pay::Other && otherMethod.trimmed().isEmpty())
        return QStringLiteral("请选择付款方式！");
    // A return is exempt since it puts money back on the card. A total equal to the balance
    // passes.
    if (pay == Pay::StoredValue && mode != packets::SaleReturn && total > Money::fromDouble(balance))
        return QStringLiteral("卡内余额不足，请选择其它付款方式！");
    return QString();
}

Packet headerPacket(const Bill &b)
{
    // A bill left on account books nothing as paid and earns no points yet.
    const bool onAccount = b.method == packets::onAccountPayment();
    Money paid = onAccount ? Money() : b.total;
    // checkPayment() refused points beyond maxPoints().
    int points = onAccount ? 0 : int(std::clamp(pointsFor(b.total, b.pointsRate), -maxPoints(), maxPoints()));
    Money storedValue = b.method == packets::storedValuePayment() ? b.total : Money();
    Money discount;
    // A return of 300 to stored value at rate 100 sends paid -300, stored value -300 and points
    // -3.
    if (b.mode == packets::SaleReturn) {
        paid = -paid;
        storedValue = -storedValue;
        discount = -discount;
        points = -points;
    }
    Packet p;
    p.fields = packets::saleHeaderFields();
    // Values are matched to saleHeaderFields() by position, so both must change together.
    p.rows << PacketRow{b.card,      paid.toDouble(), discount.toDouble(), b.remark,  b.userName,
                        b.chainId,   b.chainName,     b.method,            storedValue.toDouble(),
                        points,      b.mode,          b.userId,            b.orderNo};
    return p;
}

Packet cartPacket(const QVector<CartLine> &lines)
{
    Packet p;
    p.fields = packets::saleLineFields();
    for (const CartLine &l : lines)
        p.rows << PacketRow{l.spid, l.spmc, l.dw, l.dj, l.sl, l.dzl, l.total().toDouble(), l.yg, l.splx, l.ydj, l.kcsp};
    return p;
}

namespace {
// Gives only the text of a subquery: the card's on-account sales at this branch that no bill has
// settled.
QString openBills(const QString &card, const QString &chainId)
{
    return QStringLiteral("select Hyjfjl_djid from Hyjfjl where Hyjfjl_zt=%1 and Hyjfjl_Fkfs=%2 and Hyjfjl_M_Hykh=%3 "
                          "and Chain_ID=%4 and Hyjfjl_Jzid=''")
        .arg(SqlNumber(JournalKind::Sale), QuotedStr(packets::onAccountPayment()), QuotedStr(card), QuotedStr(chainId));
}
} // namespace

QString settlementPreloadSql(const QString &card, const QString &chainId)
{
    // The aliases are the CartLine names. dj is the price sold at, ydj the goods' present price.
    // Lines whose goods record is gone drop out, while goods without a class stay, with a null
    // Splx.
    return QStringLiteral("select Consumption_Spid as spid,Goods_Mc as spmc,Goods_dw as dw,Consumption_dj as dj,"
                          "Consumption_sl as sl,Consumption_dzl as dzl,Consumption_yg as yg,NoteName as Splx,"
                          "Goods_Xsje as ydj,Goods_Kcsp as Kcsp from Consumption "
                          "join Goods on Goods_ID=Consumption_Spid left join Goods_Class on Goods_Lx=Child_Num "
                          "where Consumption_id in (%1) order by Consumption.ID")
        .arg(openBills(card, chainId));
}

QString openOnAccountSql(const QString &card, const QString &chainId)
{
    // The count yields one row even when nothing is open; n is then 0.
    return QStringLiteral("select count(*) as n from Hyjfjl where Hyjfjl_djid in (%1)").arg(openBills(card, chainId));
}

} // namespace sale
