/*
 * Defines the column layouts of the goods, purchase and sale packets, together with the small
 * rules that go with them: category numbers, names of stock movements and line totals. The
 * dialog's and the import's goods layouts grow from one shared head, so a column added there
 * reaches both. Each layout is returned as a new vector that the caller may extend without
 * affecting others.
 */
#include "contract/packets/GoodsPacket.h"

namespace packets {

namespace {

FieldDef str(const char *name, int size)
{
    return {QString::fromLatin1(name), FieldType::String, size};
}
// For every type but text the size is 0, as a length has no meaning there.
FieldDef typed(const char *name, FieldType type)
{
    return {QString::fromLatin1(name), type, 0};
}

// Ends at Chain_Name on purpose: the import puts its extra column straight after it, and each
// caller appends U_Name itself.
QVector<FieldDef> goodsHead()
{
    return {
        str("Goods_ID", 20),
        str("Goods_Mc", 50),
        str("Goods_Tm", 20),
        str("Goods_dw", 20),
        str("Goods_Lx", 20),
        typed("Goods_zt", FieldType::Boolean),
        typed("Goods_Kcsp", FieldType::Integer),
        typed("Goods_Jhje", FieldType::Currency),
        typed("Goods_Xsje", FieldType::Currency),
        typed("Goods_Rgfw", FieldType::Boolean),
        typed("Goods_Dhjfzt", FieldType::Boolean),
        typed("Goods_Dhjf", FieldType::Integer),
        str("Goods_bz", 100),
        typed("Kcsl", FieldType::Float),
        typed("zt", FieldType::Boolean),
        str("Chain_ID", 20),
        str("Chain_Name", 100),
    };
}

} // namespace

QVector<FieldDef> goodsFields()
{
    QVector<FieldDef> f = goodsHead();
    f << str("U_Name", 50);
    return f;
}

QVector<FieldDef> goodsImportFields()
{
    QVector<FieldDef> f = goodsHead();
    f << str("splx", 20) << str("U_Name", 50);
    return f;
}

QVector<FieldDef> retypeFields()
{
    return {str("Goods_ID", 20)};
}

QVector<FieldDef> purchaseLineFields()
{
    return {
        str("Goods_ID", 20),
        str("Goods_Mc", 50),
        str("NoteName", 50),
        typed("dj", FieldType::Currency),
        typed("sl", FieldType::Float),
        typed("zje", FieldType::Currency),
        str("Goods_dw", 20),
        typed("Kcsl", FieldType::Float),
        typed("Goods_Jhje", FieldType::Currency),
    };
}

QVector<FieldDef> saleLineFields()
{
    return {
        str("spid", 20),
        str("spmc", 50),
        str("dw", 20),
        typed("dj", FieldType::Currency),
        typed("sl", FieldType::Float),
        typed("dzl", FieldType::Float),
        typed("zje", FieldType::Currency),
        str("yg", 50),
        str("Splx", 50),
        typed("ydj", FieldType::Currency),
        typed("Kcsp", FieldType::Integer),
    };
}

QVector<FieldDef> saleHeaderFields()
{
    return {
        str("M_Hykh", 20),
        typed("Ssje", FieldType::Currency),
        typed("Yhje", FieldType::Currency),
        str("bz", 100),
        str("U_Name", 20),
        str("Chain_ID", 20),
        str("Chain_Name", 100),
        str("M_Fkfs", 20),
        typed("czk", FieldType::Currency),
        typed("jf", FieldType::Integer),
        typed("dj_zt", FieldType::Integer),
        str("U_ID", 20),
        str("fkbz", 50),
    };
}

QString categoryNumber(qint64 identity)
{
    // Pads on the left only: 42 becomes "00000042", while an identity of more than eight digits is
    // kept whole, not cut.
    return QString::number(identity).rightJustified(8, QLatin1Char('0'));
}

QString stockKindText(int kind)
{
    switch (kind) {
    case StockOpening: return QStringLiteral("期初入库");
    case StockPurchase: return QStringLiteral("商品进货");
    case StockPurchaseReturn: return QStringLiteral("采购退货");
    case StockSale: return QStringLiteral("会员消费");
    case StockSaleReturn: return QStringLiteral("会员退货");
    case StockExchange: return QStringLiteral("积分兑换");
    case StockExchangeCancelled: return QStringLiteral("取消兑换");
    }
    // A number outside the enum gives an empty text rather than a failure.
    return QString();
}

Money saleLineTotal(double quantity, double price, double rate)
{
    // Rounds once, after both multiplications: 3 pieces at 3.3333 with rate 0.85 make 8.499915,
    // stored as 8.4999. Rounding in between could shift the last digit.
    return Money::fromDouble(quantity * price * rate);
}

Money purchaseLineTotal(double price, double quantity)
{
    // Has no rate, unlike a sale line: 12.5 at 0.33 makes 4.125.
    return Money::fromDouble(price * quantity);
}

} // namespace packets
