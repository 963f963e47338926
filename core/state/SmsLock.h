#pragma once
// The lock of the text-message settings (SystemParams::sms and the names
// core/sms/SmsSettings.h gives its fields). It is the gateway's lock, so
// that a message being checked and sent sees one account throughout.

#include <mutex>

std::recursive_mutex &smsSettingsLock();
