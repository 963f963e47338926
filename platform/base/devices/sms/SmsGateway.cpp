/*
 * Keeps the process-wide gateway and its call lock in function-local statics, built on first use,
 * so that static initialisers elsewhere can use them.
 */
#include "platform/base/devices/sms/SmsGateway.h"

#include <QMutex>

namespace sms {

SmsGateway::~SmsGateway() = default;

namespace {
QMutex &instanceMutex()
{
    static QMutex m;
    return m;
}
std::shared_ptr<SmsGateway> &instance()
{
    static std::shared_ptr<SmsGateway> gw;
    return gw;
}
} // namespace

std::recursive_mutex &gatewayLock()
{
    static std::recursive_mutex m;
    return m;
}

// The returned shared_ptr keeps the caller's gateway alive if setGateway replaces it meanwhile.
std::shared_ptr<SmsGateway> gateway()
{
    QMutexLocker g(&instanceMutex());
    return instance();
}

void setGateway(std::shared_ptr<SmsGateway> gw)
{
    QMutexLocker g(&instanceMutex());
    instance() = std::move(gw);
}

} // namespace sms
