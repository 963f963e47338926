#pragma once
// The values a text message is built from, filled by the screen that sends
// it, and the row of the send log.

#include <QString>

// One templated message.
struct Thyxx_SMS {
    QString hykh;     // card number
    QString hymc;     // member name
    QString lxdh;     // mobile number the message goes to
    double jfje = 0;  // Currency: amount paid
    double xfje = 0;  // Currency: amount of this sale
    double knje = 0;  // Currency: stored-value balance
    double ljxf = 0;  // Currency: cumulative consumption
    int bcjf = 0;     // points earned this time
    int dqjf = 0;     // current points
    QString hysr;     // birthday text
    int dhjf = 0;     // points redeemed
    QString khmc;     // customer name
    double ysje = 0;  // Currency: amount due
    double ssje = 0;  // Currency: amount received
    double yhje = 0;  // Currency: discount
    double qkje = 0;  // Currency: amount owed
    QString SMS_nr;   // the template
    QString Sms_lx;   // message kind, recorded in the send log
    double zsje = 0;  // Currency: bonus amount
    QString hylx;     // card-type name
    QString ts;       // expiry date text
    QString cs;       // remaining visits text
    bool Send_zt = true; // show the send dialog and let the operator confirm
};

// One row of the send log (SMS_Record).
struct TUpdate_SMS {
    QString Tel;
    QString nr;
    QString M_Name;
    QString zt;
    int sl = 1;
    QString bz;
};
