#pragma once
// The packets of the goods methods and of the front-desk sale, and the
// rules both ends apply to them: the goods dialog and the import fill the
// goods packet, the purchase pages the line packet, the sale dialog the
// bill header and the cart. The server reads every field by name.

#include "contract/Money.h"
#include "platform/base/data/Packet.h"

#include <QString>

namespace packets {

// The goods packet of Update_Goods: one row, eighteen fields. `zt` true
// adds a new item, false changes an existing one. `Kcsl` is the opening
// stock of a new stocked item.
QVector<FieldDef> goodsFields();
// The import's layout: the goods packet with `splx` (the sheet's category
// cell: a category number or name) between `Chain_Name` and `U_Name`.
QVector<FieldDef> goodsImportFields();

// The re-type packet of Update_Spxx_lb: one `Goods_ID` a row.
QVector<FieldDef> retypeFields();

// The line packet of Update_Goods_Jh and Update_Goods_Th: one row per
// purchased or returned line; quantities are positive for a return too.
QVector<FieldDef> purchaseLineFields();

// The sale's cart (the second packet of Update_Hyxf): one row per line.
QVector<FieldDef> saleLineFields();
// The sale's bill header (the first packet): one row, twelve fields, then
// `fkbz`, the order number of a scanned-code payment (empty when nothing
// was scanned), as the member dialog and the renewal send it.
QVector<FieldDef> saleHeaderFields();

// `Goods_Kcsp`: 0 a stocked item, any other value not stocked.
inline bool isStocked(int kcsp) { return kcsp == 0; }
inline QString stockedText(int kcsp)
{
    return isStocked(kcsp) ? QStringLiteral("库存商品") : QStringLiteral("不计库存");
}

// The root of the goods-category tree: it means "all categories".
inline QString rootCategory() { return QStringLiteral("00000001"); }
// A category number: the row's identity as eight digits ("00000042").
QString categoryNumber(qint64 identity);

// Stock movement kinds (StockChange.zt) and their texts (ztsm).
enum StockKind : int {
    StockOpening = 1,   // stock-in of a new item
    StockPurchase = 2,
    StockPurchaseReturn = 3,
    StockSale = 4,
    StockSaleReturn = 5,
    StockExchange = 6,  // exchanged for points
    StockExchangeCancelled = 7,
};
QString stockKindText(int kind);

// What the sale dialog's Tag and the header's `dj_zt` tell apart.
enum SaleMode : int {
    SaleNormal = 0,
    SaleSettlement = 1, // settles the member's bills left on account
    SaleReturn = 2,
};

// The payment methods the sale writes besides a chosen one.
inline QString cashPayment() { return QStringLiteral("现金"); }
inline QString onAccountPayment() { return QStringLiteral("挂账"); }

// A sale line's total: quantity × price × rate to the nearest 0.0001.
Money saleLineTotal(double quantity, double price, double rate);
// A purchase line's total: price × quantity to the nearest 0.0001.
Money purchaseLineTotal(double price, double quantity);

} // namespace packets
