#pragma once
// The widget-free half of the member money dialogs and the member payments
// window: the checks of each save in their order, the packets, the scan
// gate a retry goes through, the top-up's receipt and message, the
// password and points statements, the files renamed after a card change
// and the window's queries. The screens read their boxes into the inputs
// below and act on what these routines return.

#include "core/public/U_Record.h"
#include "core/net/CallPath.h"
#include "members/logic/HyjfQueries.h"
#include "core/sms/SmsRecord.h"
#include "platform/base/data/DataSet.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace money {

// A refused save: the message and the box that gets the focus.
enum class Focus { None, Amount, Second, Payment, Days, Visits, Old, New };
struct Refusal {
    Focus focus = Focus::None;
    QString message;
    bool ok() const { return focus == Focus::None; }
};

// An amount typed in a money box, two decimals ("" reads as 0).
double amountOf(const QString &text);
// "0.00"
QString money2(double v);

// ---- the four dialogs' checks (before any question or scan) -----------------

struct RefundInput {
    bool custom = false;        // "自定义会籍退费"
    bool paymentChosen = false;
    QString payment;
    int days = 0, visits = 0;   // typed on page "2"
    int heldDays = -1, heldVisits = -1; // Hyxx_Hylx.Ts / Cs, -1 unlimited
};
Refusal checkRefund(const RefundInput &in);
// The "储值卡" question must be answered Yes before the save goes on.
bool refundAsksStoredValue(const QString &payment);
QString refundStoredValueQuestion();

Refusal checkTopUp(double credited, bool paymentChosen);
Refusal checkStoredValueRefund(double deducted, double balance, bool paymentChosen);
Refusal checkRepayment(double repaid, double forgiven, double debt, bool paymentChosen);

// ---- packets ----------------------------------------------------------------

struct RefundPacketInput {
    QString typeId, openDate, expiry; // Hyxx_Hylx as the dialog was opened with
    QString card, typeName;
    bool custom = false;
    double refund = 0;
    QString payment, remark;          // remark as typed, without the prefix
    int days = 0, visits = 0;         // sent only for a custom refund; an unlimited term sends 0
    bool daysEnabled = true, visitsEnabled = true;
};
void fillRefundPacket(DataSet &cds, const RefundPacketInput &in, const QString &operatorName, const QString &chainId);
void fillStoredValuePacket(DataSet &cds, const QString &card, double moved, double paid, const QString &payment,
                           const QString &remark, const QString &orderNo, const QString &operatorName,
                           const QString &chainId);
void fillRepaymentPacket(DataSet &cds, const QString &card, double repaid, double forgiven, const QString &payment,
                         const QString &remark, const QString &orderNo, const QString &operatorName,
                         const QString &chainId);
void fillCardChangePacket(DataSet &cds, const QString &oldCard, const QString &newCard, const QString &remark,
                          const QString &operatorName, const QString &chainId);

// ---- scanned-code payments ----------------------------------------------------

// Money coming in by "支付宝" or "微信" is collected once: after a collected
// scan a failed save is retried with the same order number, and a changed
// amount or method is refused rather than charged again.
class ScanGate {
public:
    enum class Step { None, Scan, Reuse, Refuse };
    // What the save does before it calls the server.
    Step plan(const QString &method, double amount) const;
    // 1 "支付宝", 2 "微信", 0 no scan.
    static int kind(const QString &method);
    QString refusal() const; // for Step::Refuse
    void collected(const QString &orderNo, const QString &method, double amount);
    void booked() { m_orderNo.clear(); }
    QString orderNo() const { return m_orderNo; }
    QString method() const { return m_orderNo.isEmpty() ? QString() : m_method; }
    // The order is kept for the member's next save of the same kind.
    QString keptNotice() const;

private:
    QString m_orderNo, m_method;
    double m_amount = 0;
};

// ---- the top-up's receipt and message -------------------------------------------

struct TopUp {
    QString card, name, typeName, phone;
    double credited = 0, paid = 0;
    QString payment, remark;
};
TPrint_Czjf topUpReceipt(const TopUp &t, const QString &now, const QString &operatorName);
// The member row read again after the save (M_Hymc, M_Jf, M_Money, M_Xfje, M_Lxdh).
Thyxx_SMS topUpMessage(const TopUp &t, const DataSet &row, const QString &templateText);

// ---- password and points ------------------------------------------------------

// Old box against the stored value (hash, older clear value, or none), then
// the two new boxes; all trimmed.
Refusal checkPasswordChange(const QString &stored, const QString &typedOld, const QString &new1, const QString &new2);
// The stored form of a new password, trimmed: empty (no password) or a hash.
QString storedPasswordFor(const QString &newPassword);
// The statement that stores it.
QString passwordStatement(const QString &card, const QString &stored);

// A points box holds whole numbers only; -1 for anything else.
int pointsOf(const QString &text);
// The remaining points shown while typing (beyond the Integer range while
// an addition would not fit).
qint64 remainingPoints(int current, int typed, bool add);
// The checks against the points the dialog was opened with; the server
// checks again against the stored balance.
Refusal checkPoints(int current, int typed, bool add);
// Update_Hyjf: the balance changes relative to the stored row, guarded in
// the same statement, and the journal row is written only when it hit.
// Refused (with the message in *refusal) when the member no longer holds
// the points to deduct or an addition would pass the Integer range;
// *points receives the balance afterwards.
CallOutcome adjustPoints(const QString &card, int points, bool add, const QString &remark, const QString &chainId,
                         QString *refusal, int *balance = nullptr);
// The remark choices: the column of each dialog and the statement that stores them.
QString remarkColumn(bool add);
// The remark list as it is stored: the memo's lines joined by CR LF, trimmed.
QString remarkText(const QString &memoText);
QString remarkStatement(bool add, const QString &memoText);

// ---- card change ----------------------------------------------------------------

// The member's photo and fingerprint files follow the card number (the
// finger look-up takes the number from the file name): "Picture/<old>.jpg",
// "FingerPrint/<old>_1.tpl" and "_2.tpl" beside the program move to the new
// number, replacing stale files of that name. Returns the files that could
// not be moved (missing ones are nothing to move).
QStringList renameCardFiles(const QString &oldCard, const QString &newCard);

} // namespace money
