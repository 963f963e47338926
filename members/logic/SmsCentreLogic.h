#pragma once
// What the text-message centre decides without a window: the settings row
// of SMS_SYS and the plain statements that change it (the server keeps the
// password sealed behind its SMS_SYS view), the checks of a template, of a
// number list and of a password change, the member and log queries, the
// numbers taken from a member list, and the number lists of the two
// imports. The gateway calls themselves are core/sms/U_SMS.h.

#include "core/sms/SmsRecord.h"
#include "core/sms/U_SMS.h"

#include <QDate>
#include <QString>
#include <QStringList>

class DataSet;
namespace xls {
struct Sheet;
}

namespace smscentre {

// The five message kinds, in the order of the settings page.
enum class Kind { Birthday, TopUp, Sale, Checkin, Fee };
inline constexpr int kKinds = 5;

struct KindInfo {
    Kind kind;
    const char *switchName;     // the check box "…时发送短信"
    const char *caption;
    const char *column;         // its SMS_SYS column, the switch
    const char *memoName;       // the template memo
    const char *templateColumn; // its SMS_SYS column, the template
    bool checksCharacters;      // the check-in template is saved untested
    const char *note;           // the note beside the template
};
const KindInfo &kindInfo(Kind k);
inline const KindInfo &kindInfo(int i) { return kindInfo(Kind(i)); }

// The row of SMS_SYS as the centre shows it.
struct Settings {
    QString name;
    QString password;
    int net = 0; // 0 网通用户, 1 电信用户
    bool autoLogin = false;
    bool on[kKinds] = {};
    QString templates[kKinds];
};
Settings settingsFromRow(const DataSet &row);
QString settingsQuery(); // "select * from SMS_SYS"

// --- statements (one value each, written as the operator changes it) -------
// A switch: -1 ticked, 0 not.
QString switchStatement(Kind k, bool on);
QString autoLoginStatement(bool on);
QString templateStatement(Kind k, const QString &text); // the text trimmed
QString accountStatement(const QString &name, const QString &password, int net);
QString passwordStatement(const QString &password);
QString clearLogStatement();

// The program's own copies (the globals the senders read), under their lock.
void applySwitch(Kind k, bool on);
void applyTemplate(Kind k, const QString &text);
void applyAccount(const QString &name, const QString &password, int net);
void applyPassword(const QString &password);

// --- templates -----------------------------------------------------------------
// The save's check: an empty text, then (not for the check-in template)
// "#", "%", "&", "[" and "]" in this order, as the send dialog tests them.
SmsTextCheck checkTemplate(Kind k, const QString &text);
// "您还可以输入" + (60 − characters of the trimmed text) + "个字".
QString counterText(const QString &text);

// --- the gateway account -----------------------------------------------------------
// The empty name or password; "" when both are there.
QString loginFieldsRefusal(const QString &name, const QString &password);
// What a log-in answered: "登录成功！" for 0.
QString loginAnswer(int code);
enum class Field { None, Name, Password };
Field loginFocus(int code); // 7010 the name, 7011 the password
// "显示余额": points / 10 + "条"; empty when the code shows nothing.
QString balanceText(int code, int points, QString *message);

// --- members -------------------------------------------------------------------------
// The usable members, filtered by card number, name, remark, initials or
// phone containing the trimmed text.
QString membersQuery(const QString &memberSql, const QString &text);
// "群发短信": each member's trimmed phone that starts with "1" and has 11
// characters, in list order.
QStringList groupNumbers(const DataSet &members);
// "给当前选中的会员发短信": the current member's trimmed phone, when any.
QStringList currentNumber(const DataSet &members);

// --- the number list ---------------------------------------------------------------
// Lines as a memo counts them (a last line break opens no line).
int lineCount(const QString &text);
QString phonesCounterText(const QString &text); // "共有" + lines + "个电话"
// A line passes when, trimmed, it is empty, or has 11 or 12 characters and
// begins with "1" or "0".
bool phoneLineValid(const QString &line);
struct PhoneCheck {
    enum Result { Ok, Empty, Invalid } result = Ok;
    int start = -1;  // the invalid line in the text: its first character
    int length = 0;  // and its length
    QString message;
};
PhoneCheck checkPhones(const QString &list);

// --- the list send ---------------------------------------------------------------------
// The empty number list or text; "" when both are there.
QString sendRefusal(const QString &numbers, const QString &text);
// More than 120 characters asks before sending.
bool asksBeforeSending(const QString &text);
QString longTextQuestion();
// The part of a gateway's error text between "(" and ")"; "" when none.
QString errorFragment(const QString &errorText);
// The result memo: the result text, then the failed numbers.
QString resultText(const QString &result, const QString &failedNumbers);
// The log row of a list send.
TUpdate_SMS sendLogRow(const QString &numbers, const QString &text, const QString &result);

// --- the send log -------------------------------------------------------------------------
// The rows sent between the two days (both included) whose number or text
// holds the trimmed text, newest first.
QString logQuery(const QDate &from, const QDate &to, const QString &text);

// --- the password change -------------------------------------------------------------------
struct PasswordCheck {
    QString message; // empty: the change may go to the gateway
    int focus = 0;   // the box to go back to: 1 old, 2 new
};
PasswordCheck checkPasswordChange(const QString &old, const QString &fresh, const QString &confirm,
                                  const QString &current);
QString passwordChangeAnswer(int code);

// --- the imports ------------------------------------------------------------------------------
// The text file's text with every separator replaced by a line break.
QString splitNumbers(const QString &remembered, const QString &separator);
// The column number box: true with the column (from 1) when it asks for
// an import (not empty, not 0, a number).
bool importColumn(const QString &box, int *column);
// The column's values from row 1 down, trimmed, up to the first empty cell
// and at most 65,535 rows.
QStringList columnValues(const xls::Sheet &sheet, int column);

} // namespace smscentre
