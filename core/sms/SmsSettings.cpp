/*
 * Gives the text-message parameters in the application state their global names and reads the
 * gateway's deployment settings from an ini file. The two parts are guarded apart:
 * smsSettingsLock() covers the values, pathMutex the overriding file path.
 */
#include "core/sms/SmsSettings.h"

#include "core/net/DeploySettings.h"
#include "core/state/AppState.h"
#include "platform/base/ini/IniFile.h"

#include <QMutex>

namespace {
SmsParams &smsParams()
{
    return appState().params().sms;
}
} // namespace

// These references bind once, during static initialisation, so the SmsParams object must stay at
// its address for as long as they are used.
QString &SMS_Name = smsParams().SMS_Name;
QString &SMS_Pass = smsParams().SMS_Pass;
int &SMS_Net = smsParams().SMS_Net;
QString &Net_Str = smsParams().Net_Str;

bool &hysr_SMS = smsParams().hysr_SMS;
bool &hyjf_SMS = smsParams().hyjf_SMS;
bool &hyxf_SMS = smsParams().hyxf_SMS;
bool &hjjf_SMS = smsParams().hjjf_SMS;
bool &jsdj_SMS = smsParams().jsdj_SMS;

QString &hysr_nr = smsParams().hysr_nr;
QString &hyjf_nr = smsParams().hyjf_nr;
QString &hyxf_nr = smsParams().hyxf_nr;
QString &hjjf_nr = smsParams().hjjf_nr;
QString &jsdj_nr = smsParams().jsdj_nr;

namespace {
QMutex pathMutex;
QString overridePath;

const char kDefaultNet0[] = "127.0.0.1:8801";
const char kDefaultNet1[] = "127.0.0.1:8801;127.0.0.1:8802";
} // namespace

SmsAccount currentSmsAccount()
{
    std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
    return SmsAccount{SMS_Name, SMS_Pass, Net_Str};
}

void setSmsDeploySettingsPath(const QString &path)
{
    QMutexLocker g(&pathMutex);
    overridePath = path;
}

QString smsDeploySetting(const QString &key, const QString &defaultValue)
{
    QString path;
    {
        // The lock covers the copy of the path alone; the file is read after it is released.
        QMutexLocker g(&pathMutex);
        path = overridePath;
    }
    if (path.isEmpty())
        path = DeploySettings::path();
    // Read only: the file is private and belongs to the deployment.
    return IniFile(path).readString(QStringLiteral("SMS"), key, defaultValue);
}

QString smsNetworkHosts(int net)
{
    // Any number other than 1 selects network 0.
    if (net == 1)
        return smsDeploySetting(QStringLiteral("Net1"), QString::fromLatin1(kDefaultNet1));
    return smsDeploySetting(QStringLiteral("Net0"), QString::fromLatin1(kDefaultNet0));
}
