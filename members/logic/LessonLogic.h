#pragma once
// The widget-free half of private lessons: the checks of the purchase and
// the use dialogs, their packets and receipts. The statements of the page
// and the desk's lists are in core/logic/lessons/LessonSql.h.

#include "core/logic/lessons/LessonSql.h"
#include "core/public/U_Record.h"
#include "platform/base/data/DataSet.h"

#include <QString>
#include <QStringList>

namespace lessons {

// A refusal of a save before anything is sent; empty message when none.
enum class Focus { None, Member, Coach, Item, Method, Paid, Quantity };
struct Refusal {
    Focus focus = Focus::None;
    QString message;
    bool ok() const { return focus == Focus::None; }
};

// ---- purchase ----------------------------------------------------------------

// What the purchase dialog holds when "保存" is clicked.
struct PurchaseForm {
    QString card;        // the chosen member, empty for none
    bool coachChosen = false, itemChosen = false, methodChosen = false;
    QString method;
    double total = 0;    // 金额合计
    double paid = 0;     // 实收金额
    double balance = 0;  // Knje
};
// The purchase checks in their order, in two steps with the number boxes'
// own checks between them: what is chosen (member, coach, item, method),
// then the amounts (paid above the total, a stored-value payment above the
// balance), which are only compared once the boxes hold what a save takes.
Refusal checkPurchaseChoices(const PurchaseForm &f);
Refusal checkPurchaseAmounts(const PurchaseForm &f);

// 金额合计 = quantity × price, to the cent.
double purchaseTotal(double price, int count);

// One purchase as the save sends it.
struct PurchaseInput {
    QString buyDate;     // "yyyy-MM-dd"
    QString expiry;      // "yyyy-MM-dd", empty: no expiry
    QString card, coach, item;
    double price = 0;
    int count = 0;
    double paid = 0;     // ignored for a gift, which sends 0
    QString method, remark;
    bool gift = false;
};
// The purchase packet (recreated with its layout), one row posted.
void fillPurchasePacket(DataSet &ds, const PurchaseInput &in, const QString &orderNo, const QString &operatorName,
                        const QString &chainId);
// The purchase receipt, signed by the operator who sold; dates as the
// machine formats them.
TPrint_Gmsj purchaseReceipt(const PurchaseInput &in, const QString &hymc, const QString &hylx,
                            const QString &operatorName);
// The reprint from a row of the page's purchase lists (Sjgl columns, M_Hymc,
// zje, U_Name: signed by the operator who sold).
TPrint_Gmsj purchaseReprint(const DataSet &row);

// ---- use -----------------------------------------------------------------------

// The typed quantity as a whole number; 0 when it is not one ("1.5", "").
int quantityOf(const QString &text);

// What the use dialog holds when "保存" is clicked.
struct UseForm {
    bool hasPackage = false;
    QString expiry;      // the package's Sjgl_Dqrq
    int left = 0;        // its Sjgl_Sysl
    QString quantity;    // AdvEdit_Sl as typed
    QString today;       // "yyyy-MM-dd"
};
// No package, expired, quantity below 1, more than left, in that order.
Refusal checkUse(const UseForm &f);

// One use as the save sends it.
struct UseInput {
    QString date;        // "yyyy-MM-dd", the chosen day
    QString time;        // "hh:mm", now
    QString card, item, coach, remark, expiry;
    int packageId = 0;
    int count = 0;
    int left = 0;        // the package's lessons before the use
};
void fillUsePacket(DataSet &ds, const UseInput &in, const QString &operatorName, const QString &chainId);
// The use receipt with the lessons left as the server counted them.
TPrint_Sjxf useReceipt(const UseInput &in, const QString &hymc, const QString &hylx, int leftAfter,
                       const QString &operatorName);
// The front desk's reprint from a row of its lesson-use list.
TPrint_Sjxf useReprint(const DataSet &row, const QString &hykh, const QString &hymc, const QString &hylx);

} // namespace lessons
