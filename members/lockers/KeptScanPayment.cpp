#include "members/lockers/KeptScanPayment.h"

#include "core/devices/U_Pay.h"
#include "members/member/HyxxAddLogic.h"
#include "platform/base/ui/MessageSink.h"

#include <QtMath>

bool KeptScanPayment::collect(const QString &method, double amount)
{
    const int kind = memberjoin::scanKind(method);
    if (!m_orderNo.isEmpty()) {
        if (kind == 0 || method != m_method || qAbs(amount - m_amount) > 0.00005) {
            msg::info(QStringLiteral("已扫码收款") + memberjoin::money2(m_amount) + QStringLiteral("元（") + m_method
                      + QStringLiteral("，单号") + m_orderNo + QStringLiteral("），请按原金额和付款方式保存！"));
            return false;
        }
        return true;
    }
    if (kind == 0 || amount <= 0)
        return true;
    QString orderNo;
    if (!(kind == 1 ? Zfb_Pay(amount, orderNo) : Wx_Pay(amount, orderNo)))
        return false;
    if (!orderNo.isEmpty()) {
        m_orderNo = orderNo;
        m_amount = amount;
        m_method = method;
    }
    return true;
}
