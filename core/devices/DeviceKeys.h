#pragma once
// Keys that every installation shares, kept as deployment settings
// (section [keys] of the program's deployment file) with the built-in
// values as defaults, so that values stored with them stay readable:
//   ICPWD_Key   the card-password key of ICPWD (desk and door alike)
//   jm_constant the 16-bit constant of the payment-settings scrambler jm,
//               decimal or "0x..."/"$..." (settings dialog and payment
//               library alike)

#include <QString>

inline constexpr char DefaultCardPasswordKey[] = "qhwbnt";

QString CardPasswordKey();
quint16 JmConstant();
