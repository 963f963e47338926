#pragma once
// A scanned-code payment kept across failed saves. The first save of a
// dialog collects the money by scan ("支付宝" or "微信", only above zero)
// and keeps the order number; when the save then fails, the retry books
// that number again instead of charging twice, and it fits only the amount
// and method it was made for (else the operator is told and nothing
// happens). The order number travels in the packet's `fkbz`; the server
// books a number once.
//
//   if (!m_scan.collect(method, amount)) return;   // gave up, or a mismatch
//   row.fkbz = m_scan.orderNo();
//   if (save(row)) m_scan.clear();

#include "members/logic/MoneyLogic.h"

#include <QString>

#include <any>

// The rule (what a save does about a scan) is money::ScanGate; this adds
// the payment terminal and the refusal message.
class KeptScanPayment
{
public:
    // True: go on with the save. False: the scan was given up or refused,
    // or a kept payment does not fit; nothing is to be saved.
    bool collect(const QString &method, double amount);
    QString orderNo() const { return m_gate.orderNo(); }
    bool pending() const { return !m_gate.orderNo().isEmpty(); }
    // The payment method the kept order was collected by (empty: none).
    QString method() const { return m_gate.method(); }
    // After a successful save: the number is booked.
    void clear() { m_gate.booked(); }
    // What the operator is told when a dialog closes with the order unbooked.
    QString keptNotice() const { return m_gate.keptNotice(); }

private:
    money::ScanGate m_gate;
};

// A scan payment collected for one member and not booked yet stays with
// the member for the rest of the run, not with the dialog: a dialog takes
// the member's kept order over when it opens (an earlier one of the same
// kind closed without booking it) and, closing unbooked, keeps it again and
// tells the operator; the next dialog books that order instead of charging
// again. `job` names what was paid for ("会籍续费", "衣柜出租"), so one
// member's orders for different things stay apart. The run's reset drops
// them (a new log-on starts without).
//
//   KeptOrder m_order{QStringLiteral("会籍续费"), card};
//   if (!m_order.scan().collect(method, paid)) return;
//   if (save()) m_order.booked();
//   void done(int r) override { m_order.release(); QDialog::done(r); }
class KeptOrder
{
public:
    // An empty card: the dialog has no member yet (see bind()).
    KeptOrder(const QString &job, const QString &card);
    ~KeptOrder(); // as release()
    // The dialog's member is now `card`: an unbooked order for the member
    // before is kept for that member (the operator told), and the new
    // member's kept order is taken over.
    void bind(const QString &card);
    // The same member under another card number (a new member whose typed
    // number was taken): an unbooked order goes with them; with none, as
    // bind().
    void follow(const QString &card);
    KeptOrder(const KeptOrder &) = delete;
    KeptOrder &operator=(const KeptOrder &) = delete;

    KeptScanPayment &scan() { return m_scan; }
    const KeptScanPayment &scan() const { return m_scan; }
    // What the dialog needs to show the order again (its own type; empty
    // when nothing was kept).
    std::any &terms() { return m_terms; }
    // The save booked the order: nothing is kept.
    void booked();
    // The dialog closes: an order still unbooked is kept for the member
    // and the operator told so. Once; a later booked() still clears it.
    void release();

private:
    QString m_job, m_card;
    KeptScanPayment m_scan;
    std::any m_terms;
    bool m_released = false;
};
