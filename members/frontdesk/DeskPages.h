#pragma once
// The front desk's member lists of the pages "会员交费管理" (1), "兑换商品记录"
// (4) and "会员请假" (5), each restricted to the shown card. The lesson
// page (2) and the reminder page (3) are loaded by their own parts.

#include <QString>

class TF_Hyxf;

namespace deskpages {

// Page 1: the card's payment journal at every branch, with its kind text
// jfsm, newest first.
QString paymentsSql(const QString &card);
// Page 4: the card's redemptions made at the branch, newest first.
QString exchangesSql(const QString &card, const QString &chainId);
// Page 5: the card's leaves with their day count Hyqj_Ts, newest first.
QString leavesSql(const QString &card);

void loadPayments(TF_Hyxf &f);
void loadExchanges(TF_Hyxf &f);
void loadLeaves(TF_Hyxf &f);

// Plugs the three loaders into the frame (registerDeskActions calls it).
void registerDeskPages();

} // namespace deskpages
