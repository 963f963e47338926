#pragma once
// What the goods pages (and the benchmark) compute without a window: their queries, the goods
// packet from the dialog's state with its checks, the purchase lines, and
// the goods import (column mapping, one packet per sheet row, the log).

#include "contract/Money.h"
#include "platform/base/data/Packet.h"
#include "platform/base/xls/SpreadsheetReader.h"

#include <QString>
#include <QStringList>
#include <functional>

class DataSet;

namespace goods {

// Who books: the login state's branch and operator.
struct Operator {
    QString chainId;
    QString chainName;
    QString userName;
};

// ---- queries (SQL Server dialect; typed text quoted) ---------------------

// The goods list: usable items unless showDisabled, the category filter
// (GoodsClassSelectID) when set, the search text (trimmed) in number, name,
// initials or barcode.
QString goodsListSql(const QString &search, bool showDisabled, const QString &selectID);

// Stocked goods in use that can be bought in, each with the stock of the
// operator's branch (0 without a row); an item stocked only elsewhere is
// listed too. Searches Goods.Goods_ID, name, initials and barcode. The
// sale's goods search is the same over all goods in use (stockedOnly false).
QString pickListSql(const QString &chainId, const QString &search, const QString &selectID, bool stockedOnly = true);
// The item's earlier purchases and purchase returns in the branch.
QString purchaseHistorySql(const QString &goodsId, const QString &chainId);

// Stock rows of stocked goods; chainName empty = every branch.
QString stockSql(const QString &chainName, const QString &selectID, const QString &search, bool showDisabled,
                 bool showZero);
// An item's movements at a stock row's branch between two dates ("yyyy-MM-dd", inclusive).
QString movementSql(const QString &goodsId, const QString &chainId, const QString &from, const QString &to);
// Purchases (kinds 1-3) or sales (kinds 4, 5) of the branch in the period.
QString purchaseSummarySql(const QString &chainId, const QString &from, const QString &to, const QString &search);
QString purchaseDetailSql(const QString &chainId, const QString &from, const QString &to, const QString &search);
QString salesSummarySql(const QString &chainId, const QString &from, const QString &to, const QString &selectID,
                        const QString &search);
QString salesDetailSql(const QString &chainId, const QString &from, const QString &to, const QString &selectID,
                       const QString &search);

// ---- the goods dialog ----------------------------------------------------

struct GoodsForm {
    bool isNew = true;
    QString category;     // LbID
    QString categoryName;
    QString id, name, unit, barcode, remark;
    bool stocked = true;  // "库存商品" or "不计库存"
    double purchasePrice = 0, salePrice1 = 0, openingStock = 0; // page "1"
    double salePrice2 = 0;                                      // page "2"
    bool personalService = false;
    bool exchangeable = false;
    int points = 0;
};
// The form of a change: the goods list's current row.
GoodsForm goodsFormFromRow(const DataSet &row);
// Which box a refusal puts the focus on.
enum class GoodsField { None, Category, Id, Name };
struct Refusal {
    QString message;
    GoodsField focus = GoodsField::None;
};
// The save's checks in order; an empty message: all well.
Refusal checkGoodsForm(const GoodsForm &f);
// The one-row goods packet of Update_Goods.
Packet goodsPacket(const GoodsForm &f, const Operator &op);

// The re-type packet of Update_Spxx_lb: the goods moved to another category.
Packet retypePacket(const QStringList &ids);

// ---- purchase lines -----------------------------------------------------

struct PurchaseLine {
    QString id, name, category, unit;
    double price = 0, quantity = 0;
    double stock = 0, referencePrice = 0;
    Money total() const;
};
// "请输入数量！" for a quantity of exactly 0, else empty.
QString checkPurchaseQuantity(double quantity);
Packet purchasePacket(const QVector<PurchaseLine> &lines);

// ---- the goods import ---------------------------------------------------

// The nine fields an import maps, in the mapping grid's order.
QStringList importFieldNames();
enum ImportField { ImId, ImName, ImUnit, ImCategory, ImBarcode, ImPurchasePrice, ImSalePrice, ImRemark, ImStock };

// "无" followed by the texts of row 1, columns 1 to 50, up to the first
// empty one; a header's position in the list is its sheet column (1-based).
QStringList sheetHeaders(const xls::Sheet &sheet);
// Per field the mapped sheet column (0 = not mapped): each field whose name
// equals a header takes that header's column.
QVector<int> autoMapping(const QStringList &headers);

// The import packet of one sheet row (0-based row index).
Packet importPacket(const xls::Sheet &sheet, int row, const QVector<int> &mapping, const Operator &op);

// The result of one call: 0 saved; otherwise the reason already worded
// ("服务器返回提示！…" or "本地提示：…").
struct CallResult {
    bool ok = false;
    QString reason;
};
using ImportCall = std::function<CallResult(const Packet &)>;
// Rows 2 to 65535 up to the first empty goods number, one call each; the
// log lines. Requires the goods number to be mapped (else empty: the
// caller shows "请选产品编码对应字段！").
QStringList runImport(const xls::Sheet &sheet, const QVector<int> &mapping, const Operator &op, const ImportCall &call);

} // namespace goods
