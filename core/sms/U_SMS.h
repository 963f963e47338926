#pragma once
// The text-message routines the screens use: the gateway calls with their
// fixed result texts, the placeholder filler, the check of a text's
// characters, and the templated send SMS_Send_ts.
//
// Every gateway call is made under the gateway lock (sms::gatewayLock());
// the routines may be called from any thread.

#include "core/sms/SmsRecord.h"
#include "platform/base/data/DataSet.h"

#include <QChar>
#include <QString>

// --- result texts -----------------------------------------------------------
// The text of a send's result code; empty for a code the table does not know.
QString SmsSendResultText(int code);
// The text of a failed log-in; empty for 0.
QString SmsLoginResultText(int code);

// --- gateway calls ------------------------------------------------------------
// The gateway in use: the one installed with sms::setGateway(), otherwise
// the one the deployment settings choose (installed on first use).
void SmsEnsureGateway();

// Logs out, then logs in with host list, account name and password.
int SMS_dl(const QString &SMS_AUser, const QString &SMS_APass, const QString &SMS_AHost);
// Logs in afresh with the current account (Net_Str, SMS_Name, SMS_Pass);
// a failed log-in gives -1 with the log-in text. Otherwise the gateway's
// judgement of the text: its code, and its explanation in AErrorText.
int SMS_CheckContent(const QString &AMsg, QString &AErrorText);
// Sends AMsg to the numbers of ATel. Fail_Tel receives the numbers the
// gateway refused; SMS_Result_Str the result text (left as passed for a
// code the table does not know). -1 when the gateway could not be called.
int SMS_Send(const QString &ATel, const QString &AMsg, QString &Fail_Tel, QString &SMS_Result_Str);
// The balance in points.
int SMS_Cxye(int &AFreePoints);
// Changes the account password at the gateway.
int SMS_Xgmm(const QString &ANewPwd);

// --- texts ----------------------------------------------------------------------
// The template with its 21 placeholders replaced, in their fixed order,
// every occurrence (a value holding a later placeholder is replaced again).
QString SMS_FillTemplate(const Thyxx_SMS &rec);
// Currency and Integer values in the general number format: shortest form,
// no thousands separator, no currency sign (100, 99.5, 0).
QString SmsNumberText(double value);

// What the send dialog refuses, tested on the trimmed text: an empty text,
// then the characters "#", "%", "&", "[" and "]" in this order.
struct SmsTextCheck {
    enum Result { Ok, Empty, IllegalChar } result = Ok;
    QChar ch;        // the refused character
    int position = -1; // its first occurrence in the text as given
    QString message; // the text the dialog shows
};
SmsTextCheck SmsCheckText(const QString &text);

// A message to the member of `row` (M_Hymc, M_Lxdh, M_Money, M_Xfje, M_Jf
// as read from Member): the member's values, the template and its kind,
// shown for the operator to confirm. The caller adds what the occasion gives.
Thyxx_SMS memberMessage(const QString &card, const DataSet &row, const QString &templateText, const QString &kind);

// --- the templated send -----------------------------------------------------------
// Nothing happens for a blank template. Otherwise the placeholders are
// filled and the message goes to the send dialog: shown for the operator to
// confirm when rec.Send_zt is true and SMS_Send of section SMS in
// "SysSetup.ini" is false, sent at once without showing it otherwise.
// On a thread other than the UI thread no dialog is made and a refused
// text is dropped silently.
void SMS_Send_ts(const Thyxx_SMS &rec);

// True when "SysSetup.ini" says to send every templated message without
// the dialog.
bool SmsSendWithoutDialog();
