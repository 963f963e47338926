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

#include "members/money/MoneyLogic.h"

#include <QString>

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
    // After a successful save: the number is booked.
    void clear() { m_gate.booked(); }

private:
    money::ScanGate m_gate;
};
