#include "members/lockers/KeptScanPayment.h"

#include "core/devices/U_Pay.h"
#include "platform/base/ui/MessageSink.h"

bool KeptScanPayment::collect(const QString &method, double amount)
{
    switch (m_gate.plan(method, amount)) {
    case money::ScanGate::Step::None:
    case money::ScanGate::Step::Reuse:
        return true;
    case money::ScanGate::Step::Refuse:
        msg::info(m_gate.refusal());
        return false;
    case money::ScanGate::Step::Scan:
        break;
    }
    QString orderNo;
    const bool paid = money::ScanGate::kind(method) == 1 ? Zfb_Pay(amount, orderNo) : Wx_Pay(amount, orderNo);
    if (paid)
        m_gate.collected(orderNo, method, amount);
    return paid;
}
