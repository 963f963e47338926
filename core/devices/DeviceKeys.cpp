/*
 * Reads the two shared keys from the deployment file at each call and falls back to the built-in
 * defaults when an entry is missing or unusable.
 */
#include "core/devices/DeviceKeys.h"

#include "core/net/DeploySettings.h"
#include "platform/base/devices/pay/VxPay.h"
#include "platform/base/ini/IniFile.h"

QString CardPasswordKey()
{
    const QString k = IniFile(DeploySettings::path())
                          .readString(QStringLiteral("keys"), QStringLiteral("ICPWD_Key"),
                                      QString::fromLatin1(DefaultCardPasswordKey));
    // An entry that comes back empty is treated like a missing one.
    return k.isEmpty() ? QString::fromLatin1(DefaultCardPasswordKey) : k;
}

quint16 JmConstant()
{
    // Read as an int so that the range can be checked before narrowing: 70000 yields the default,
    // where a bare cast would wrap it to 4464.
    const int v = IniFile(DeploySettings::path())
                      .readInteger(QStringLiteral("keys"), QStringLiteral("jm_constant"),
                                   vxpay::DefaultScrambleConstant);
    // 0 would leave the values readable; out-of-range values are typing errors.
    return (v > 0 && v <= 0xFFFF) ? quint16(v) : vxpay::DefaultScrambleConstant;
}
