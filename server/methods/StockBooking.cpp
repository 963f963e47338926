/*
 * Reads the goods flags and the setting that a caller checks before moving goods, then books the
 * movement. In book the journal row goes in first, the branch quantity follows, and the stock
 * limit is tested last on the stored sum. Both writes are therefore already done when a movement
 * is refused, and undoing them rests with the caller's transaction.
 */
#include "server/methods/StockBooking.h"

#include "contract/packets/GoodsPacket.h"

namespace stock {

// False means only that the query failed; an unknown goods id returns true with `known` still
// false, so callers must test both.
bool readItem(Database &db, const QString &goodsId, Item *item, QString *error)
{
    Packet p;
    if (!db.query(QStringLiteral("SELECT Goods_Mc, Goods_Kcsp, Goods_zt FROM Goods WHERE Goods_ID = ?"), {goodsId}, &p,
                  error))
        return false;
    *item = Item();
    if (p.rows.isEmpty())
        return true;
    const PacketRow &r = p.rows.first();
    item->known = true;
    item->name = r.value(0).toString();
    item->stocked = packets::isStocked(r.value(1).toInt());
    item->inUse = r.value(2).toInt() != 0;
    return true;
}

bool negativeStockAllowed(Database &db, bool *allowed, QString *error)
{
    QVariant v;
    if (!db.value(QStringLiteral("SELECT Xtcs_Lkcxs FROM Xtcs LIMIT 1"), {}, &v, error))
        return false;
    *allowed = v.toInt() != 0;
    return true;
}

bool book(Database &db, const membership::Booker &b, const Movement &m, bool allowNegative, membership::Outcome &out)
{
    if (m.change == 0)
        return true;
    // The journal counts sales as positive: selling 3 has change -3 and stores 3, while returning
    // 1 of them has change 1 and stores -1. Stock below takes the change unflipped.
    const bool sale = m.kind == packets::StockSale || m.kind == packets::StockSaleReturn;
    const double stored = sale ? -m.change : m.change;
    if (!db.exec(QStringLiteral("INSERT INTO StockChange (Goods_ID, Chain_ID, zt, ztsm, sl, dj, dzl, bz, Date_Time, U_Name) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {m.goodsId, m.chainId, m.kind, packets::stockKindText(m.kind), stored, m.price, m.rate, m.remark, b.now,
                  b.operatorName},
                 &out.error))
        return false;
    // One row per item and branch (a unique index); the upsert makes it
    // the first time goods move there.
    if (!db.exec(QStringLiteral("INSERT INTO Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) VALUES (?1, ?2, ?3, ?4) "
                                "ON CONFLICT (Goods_ID, Chain_ID) DO UPDATE SET Stock_Sl = Stock_Sl + ?4"),
                 {m.goodsId, m.chainId, m.chainName, m.change}, &out.error))
        return false;
    // Incoming goods pass even if the branch stays below zero, as when 2 arrive at a stock of -5.
    if (allowNegative || m.change > 0)
        return true;
    QVariant left;
    if (!db.value(QStringLiteral("SELECT Stock_Sl FROM Stock WHERE Goods_ID = ? AND Chain_ID = ?"), {m.goodsId, m.chainId},
                  &left, &out.error))
        return false;
    // Quantities are whole or two-decimal numbers; the margin absorbs the
    // binary rounding of their sums.
    if (left.toDouble() < -1e-9)
        return out.refuse(QStringLiteral("商品[%1]库存不足！").arg(m.goodsName.isEmpty() ? m.goodsId : m.goodsName));
    return true;
}

} // namespace stock
