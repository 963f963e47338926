#pragma once
// The widget-free half of the points redemption: the redeemable goods of
// the branch with the points-for-days pseudo row first, their local
// filter, the checks of the goods and days dialogs and of the save (in
// their order), the days text, the packets and the desk's redemption list.

#include "platform/base/data/DataSet.h"

#include <QString>

namespace points {

// Goods in use marked redeemable, with the branch's stock (0 when it has
// none): Goods_ID, Goods_Mc, Goods_Mcjm, Goods_Tm, kcsl, Goods_Kcsp, Goods_Dhjf.
QString redeemableGoodsSql(const QString &chainId);
// Puts the pseudo row "积分换会籍" (empty id, "jfhhj", not stocked, `perBlock`
// points) before the first row.
void insertDaysRow(DataSet &goods, int perBlock);
// Rows whose id, name, short name or bar code contain `typed` (empty: all).
void filterGoods(DataSet &goods, const QString &typed);

// A whole number typed into a box; 0 for anything else.
int typedNumber(const QString &text);

// "保存" of the goods dialog: quantity, then the member's points; empty when fine.
QString checkGoodsLine(int quantity, int needed, int available);
// "保存" of the days dialog. The points must buy at least one day: a line
// of 0 days would spend points for nothing.
QString checkDaysLine(int points, int days, int available);
// "保存" of the redemption: lines, then their total against the points.
QString checkSave(int lines, int total, int available);

// "会籍增加" + days + "天，截止日期到：" and the expiry moved by the days when
// `expiry` is a date ("yyyy-MM-dd"); nothing after the colon otherwise.
QString daysText(int days, const QString &expiry);
// "使用" + perBlock + "积分可换" + daysPerBlock + "天会籍".
QString rateText(int perBlock, int daysPerBlock);

// One line of CDS_Dhjl.
struct Line {
    QString spid, spmc;
    int sl = 0, jf = 0;
    QString bz;
    int kcsp = 1;
};
// Appends one line (the dataset gets the line layout when it has none).
void appendLine(DataSet &lines, const Line &l);
// The header packet: branch, operator, branch name, card.
Packet headerPacket(const QString &chainId, const QString &operatorName, const QString &chainName, const QString &card);

// The desk's page "兑换商品记录": the card's redemptions at the branch,
// newest first.
QString deskExchangesSql(const QString &card, const QString &chainId);

} // namespace points
