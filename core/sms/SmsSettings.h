#pragma once
// The text-message settings of the running program: the gateway account,
// the switches and templates of the five message kinds (loaded from the
// one row of SMS_SYS at start and changed by the message centre), and the
// deployment settings of the gateway itself.
//
// The values belong to the system parameters (core/state/SystemParams.h,
// SmsParams); these names refer to its fields. The account globals are
// read by the send workers. Change them only while holding
// smsSettingsLock() (core/state/SmsLock.h); workers take copies under it.

#include "core/state/SmsLock.h"

#include <QString>

extern QString &SMS_Name;  // gateway account name
extern QString &SMS_Pass;  // gateway account password
extern int &SMS_Net;       // network choice (0 or 1)
extern QString &Net_Str;   // gateway address list "host:port;host:port"

extern bool &hysr_SMS;     // birthday messages
extern bool &hyjf_SMS;     // stored-value top-up messages
extern bool &hyxf_SMS;     // sale messages
extern bool &hjjf_SMS;     // membership-fee messages
extern bool &jsdj_SMS;     // check-in messages

extern QString &hysr_nr;   // templates of the five kinds
extern QString &hyjf_nr;
extern QString &hyxf_nr;
extern QString &hjjf_nr;
extern QString &jsdj_nr;

struct SmsAccount {
    QString name;
    QString password;
    QString hosts;
};
// A consistent copy of SMS_Name, SMS_Pass and Net_Str.
SmsAccount currentSmsAccount();

// Deployment settings of the gateway (section "SMS" of the deployment
// settings file beside the program, read only):
//   Gateway   "simulated" (default; messages go to the outbox) or "none"
//   Outbox    the simulated gateway's outbox file (default "SmsOutbox.txt"
//             beside the program)
//   Net0      address list of network 0 (also used when Sys_Setup.ini has
//             no "Net" key)
//   Net1      address list of network 1
QString smsNetworkHosts(int net);
QString smsDeploySetting(const QString &key, const QString &defaultValue);

// The settings file of these keys; tests point it elsewhere (empty restores
// the deployment settings file).
void setSmsDeploySettingsPath(const QString &path);
