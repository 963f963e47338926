/*
 * Keeps scanned money tied to a member until a save books it. collect() asks the gate whether to
 * scan, reuse or refuse, and records an order number only after the terminal reports payment.
 * KeptOrder moves unbooked orders between a dialog and a map in the run's state: release() files
 * them, bind() takes them out.
 */
#include "members/lockers/KeptScanPayment.h"

#include "core/devices/U_Pay.h"
#include "core/state/AppState.h"
#include "platform/base/ui/MessageSink.h"

#include <map>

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

namespace {

struct StoredOrder {
    KeptScanPayment scan;
    std::any terms;
};
// By job and card; a map, so that an entry stays where it is while others come and go.
std::map<QString, StoredOrder> &storedOrders()
{
    return appState().run().kept<std::map<QString, StoredOrder>>();
}

QString orderKey(const QString &job, const QString &card)
{
    return job + QLatin1Char('\n') + card;
}

} // namespace

KeptOrder::KeptOrder(const QString &job, const QString &card) : m_job(job)
{
    bind(card);
}

KeptOrder::~KeptOrder()
{
    release();
}

void KeptOrder::bind(const QString &card)
{
    const QString trimmed = card.trimmed();
    // Returns before release(), which would file the member's own pending order and show the
    // notice needlessly.
    if (!m_card.isEmpty() && trimmed == m_card)
        return;
    // Must come before m_card changes, because the order is filed under the old card.
    release();
    m_released = false;
    m_scan = KeptScanPayment();
    m_terms.reset();
    m_card = trimmed;
    if (m_card.isEmpty())
        return;
    auto &all = storedOrders();
    const auto it = all.find(orderKey(m_job, m_card));
    if (it == all.end())
        return;
    m_scan = it->second.scan;
    m_terms = std::move(it->second.terms);
    // Removed on taking over, so that the next dialog cannot pick up the same order.
    all.erase(it);
}

void KeptOrder::follow(const QString &card)
{
    if (m_scan.pending())
        m_card = card.trimmed();
    else
        bind(card);
}

void KeptOrder::booked()
{
    m_scan.clear();
    m_terms.reset();
    if (!m_card.isEmpty())
        storedOrders().erase(orderKey(m_job, m_card));
}

void KeptOrder::release()
{
    // The dialog's closing and the destructor may both get here; the operator is told once.
    if (m_released)
        return;
    m_released = true;
    if (!m_scan.pending() || m_card.isEmpty())
        return;
    storedOrders()[orderKey(m_job, m_card)] = {m_scan, m_terms};
    msg::info(m_scan.keptNotice());
}
