/*
 * Resets, copies and replaces the client's parameters, locking around the text-message settings
 * only.
 */
#include "core/state/SystemParams.h"

#include "core/state/SmsLock.h"

void SystemParams::reset()
{
    setup = SetupParams{};
    setSms(SmsParams{});
}

SmsParams SystemParams::smsCopy() const
{
    std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
    // The copy is complete before the lock is released.
    return sms;
}

void SystemParams::setSms(const SmsParams &values)
{
    std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
    sms = values;
}

void SystemParams::announce()
{
    Q_EMIT changed();
}
