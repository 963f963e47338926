#pragma once
// Stock of goods per branch: every method that moves goods in or out
// (opening stock, purchases and their returns, sales and sale returns,
// exchanges for points and their cancellation) books through here, so the
// movement journal StockChange and the quantity in Stock cannot drift
// apart. Runs inside the caller's transaction.

#include "server/methods/MembershipBooking.h"

namespace stock {

// A goods item as the stock routines see it.
struct Item {
    bool known = false;
    QString name;
    bool stocked = false; // Goods_Kcsp = 0
    bool inUse = false;   // Goods_zt
};
bool readItem(Database &db, const QString &goodsId, Item *item, QString *error);

// Whether a movement may take a branch's stock below zero (Xtcs_Lkcxs).
bool negativeStockAllowed(Database &db, bool *allowed, QString *error);

struct Movement {
    QString goodsId;
    QString goodsName;  // for the refusal
    QString chainId;
    QString chainName;  // written into a stock row made here
    int kind = 0;       // packets::StockKind
    double change = 0;  // what the branch's stock gains (negative: goods leave)
    double price = 0;
    double rate = 1;
    QString remark;
};

// One StockChange row and the branch's Stock row changed by `change` (made
// when missing). Kinds 4 and 5 store the quantity sold (a return negative),
// the others the change itself. When `allowNegative` is false a movement
// that leaves the branch's stock below zero is refused, naming the item.
bool book(Database &db, const membership::Booker &b, const Movement &m, bool allowNegative, membership::Outcome &out);

} // namespace stock
