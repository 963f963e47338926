/*
 * Returns the gateway's own mutex, so both names lock the same thing.
 */
#include "core/state/SmsLock.h"

#include "platform/base/devices/sms/SmsGateway.h"

std::recursive_mutex &smsSettingsLock()
{
    return sms::gatewayLock();
}
