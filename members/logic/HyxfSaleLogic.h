#pragma once
// What the front-desk sale dialog computes without a window: cart lines
// with their totals, the bill total and its points, the payment checks and
// the two packets of Update_Hyxf, and the settlement's preload query.

#include "contract/Money.h"
#include "contract/packets/GoodsPacket.h"
#include "platform/base/data/Packet.h"

#include <QString>
#include <QVector>

namespace sale {

struct CartLine {
    QString spid, spmc, dw;
    double dj = 0;   // price charged
    double sl = 0;   // quantity (whole)
    double dzl = 1;  // discount rate
    QString yg;      // serving staff member
    QString splx;    // category name
    double ydj = 0;  // list price when the line was made
    int kcsp = 0;    // 0 stocked
    Money total() const { return packets::saleLineTotal(sl, dj, dzl); }
};

// A line for a goods row of the search: price and list price the sale
// price, the member's rate to the nearest 0.0001.
CartLine lineFor(const QString &id, const QString &name, const QString &unit, double salePrice, const QString &category,
                 int kcsp, double quantity, double memberRate, const QString &staff);
// After the line-edit dialog: the quantity's whole part is kept.
void applyEdit(CartLine &line, double price, double quantity, double rate, const QString &staff);

// The sum of the line totals, each to the nearest 0.01: what is charged,
// and what the receipt's lines add up to.
Money cartTotal(const QVector<CartLine> &lines);
// Whole points of the total at one point per `rate`; 0 when either is 0.
// Wide enough for any amount over any rate: a small rate on a large total
// is refused by checkPayment(), not wrapped.
qint64 pointsFor(Money total, double rate);
// "本次消费共积9分", a return "本次退货共退9分".
QString pointsText(int mode, qint64 points);
// The most points one bill may book (what a member's points hold).
qint64 maxPoints();

enum class Pay { StoredValue, Cash, OnAccount, Other };
// The payment method written on the bill.
QString methodFor(Pay pay, const QString &otherMethod);

// The checks of "收费确定(F5)" that need no window, in order: an empty
// cart, a total beyond the largest amount, points beyond maxPoints(),
// other payment without a method, a card payment beyond the balance
// (not for a return). Empty: all well.
QString checkPayment(int mode, const QVector<CartLine> &lines, Pay pay, const QString &otherMethod, Money total,
                     double balance, double pointsRate = 0);
// The refusal of an amount beyond the largest one a bill books, naming
// it by `what` ("消费合计") with its value and the limit; empty when it fits.
QString amountLimitRefusal(const QString &what, Money amount);

struct Bill {
    QString card, remark, method, orderNo;
    QString userName, userId, chainId, chainName;
    int mode = packets::SaleNormal;
    Money total;
    double pointsRate = 0;
};
// CDS_Dj: on account nothing paid and no points; a card payment takes the
// total from the balance; a return sends the amounts and points negated.
Packet headerPacket(const Bill &b);
// CDS_Hyxf: quantities positive, a return's too.
Packet cartPacket(const QVector<CartLine> &lines);

// The lines of the member's open bills on account at the branch, for a
// settlement: columns spid, spmc, dw, dj, sl, dzl, yg, Splx, ydj, Kcsp.
QString settlementPreloadSql(const QString &card, const QString &chainId);
// Whether the member has such a bill (the settle button's rule).
QString openOnAccountSql(const QString &card, const QString &chainId);

} // namespace sale
