#pragma once
// For client tests that pay by a scanned code: the payment terminal set to
// the simulated provider for WeChat ("微信") or Alipay ("支付宝") in the
// program's setup file, its journal of charges emptied. Header only: the
// support library does not link the client.
//
//   useSimulatedScanPay(ScanPayKind::Wx);
//   ... vxpay::SimulatedLibrary::charges() ...

#include "core/devices/U_Pay.h"
#include "core/public/AppPaths.h"
#include "platform/base/devices/pay/VxPay.h"
#include "platform/base/ini/IniFile.h"

enum class ScanPayKind { Wx, Zfb };

inline void useSimulatedScanPay(ScanPayKind kind)
{
    IniFile ini(apppaths::sysSetupIni());
    const QString section = QStringLiteral("VxPay");
    ini.writeString(section, QStringLiteral("Provider"), QStringLiteral("simulated"));
    if (kind == ScanPayKind::Wx) {
        ini.writeString(section, QStringLiteral("Wx"), QStringLiteral("1"));
        ini.writeString(section, QStringLiteral("WxZf"), QStringLiteral("0"));
        ini.writeString(section, QStringLiteral("Wx_APP_ID"), jm(QStringLiteral("wxAPPID")));
    } else {
        ini.writeString(section, QStringLiteral("Zfb"), QStringLiteral("1"));
        ini.writeString(section, QStringLiteral("Zfbzf"), QStringLiteral("0"));
        ini.writeString(section, QStringLiteral("Zfb_Appid"), jm(QStringLiteral("2088APPID")));
    }
    vxpay::SimulatedLibrary::resetJournal();
}
