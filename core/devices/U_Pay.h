#pragma once
// Scan payment: the gates that the payment screens call when the payment
// method is "支付宝" or "微信", the payment-settings scrambler jm and the
// helpers of the scan and settings dialogs.

#include "platform/base/devices/pay/VxPay.h"

#include <QString>

// Section VxPay of "SysSetup.ini".
inline constexpr char PaySection[] = "VxPay";

// Alipay gate. True: go on with the payment (after a scan fkbz holds the
// order number; when Alipay is off or only a label fkbz is left as it was).
// False: the operator gave up; save nothing.
bool Zfb_Pay(double fkje, QString &fkbz);
// The same for WeChat Pay.
bool Wx_Pay(double fkje, QString &fkbz);

// The settings scrambler (its own inverse) with the deployment constant.
QString jm(const QString &text);

// A new order number: prefix, the time "yyyyMMddhhmmss", then what keeps
// desks apart: the branch id (letters and digits, at most four), a
// six-digit hexadecimal station id and a three-digit sequence of this run.
// At most 30 characters, letters and digits only, as the providers allow.
QString NewOrderNo(const QString &prefix);
// The station part of order numbers (from the machine's identity).
QString PayStationId();

// The payment library configured for this program.
vxpay::Config PayConfig();
std::unique_ptr<vxpay::Library> OpenPayLibrary();

// Copies the chosen private-key file to "rsa_private_key.pem" beside the
// program, replacing an older copy; the copy is readable and writable by
// the program's account only. False (old copy kept) when it cannot be made.
bool CopyPayKeyFile(const QString &source);
