/*
 * Builds the SQL text for the message settings, the member selection and the send log, checks
 * templates, number lists and passwords, and turns gateway codes into texts for the operator. The
 * statement functions only return strings, so running them is the caller's job. The apply
 * functions change the program's own globals under smsSettingsLock() and touch no database, so a
 * changed setting needs both its statement and its apply call. One table keyed by message kind
 * supplies the column names for reading and writing alike.
 */
#include "members/logic/SmsCentreLogic.h"

#include "core/logic/sql/SqlQuote.h"
#include "core/sms/SmsSettings.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/xls/SpreadsheetReader.h"

#include <mutex>

namespace smscentre {

namespace {

const char kLongNote[] = "<>中的内容为系统参数，发送时系统会替换成相应的内容；短信内容中不要存在# % & [ ]等字符。";
const char kShortNote[] = "<>中的内容为系统参数。";

// Rows must stay in the order of the Kind enum: kindInfo() indexes by the enum's value, and
// settingsFromRow() fills its on and templates arrays by the same index.
const KindInfo kKindTable[kKinds] = {
    {Kind::Birthday, "CheckBox1", "会员生日提醒发送短信", "hysr", "Memo1", "hysr_nr", true, kLongNote},
    {Kind::TopUp, "CheckBox2", "储值交费时发送短信", "hyjf", "Memo2", "hyjf_nr", true, kShortNote},
    {Kind::Sale, "CheckBox3", "会员消费时发送短信", "hyxf", "Memo3", "hyxf_nr", true, kLongNote},
    {Kind::Checkin, "CheckBox4", "会员健身登记时发送短信", "jsdj", "Memo8", "jsdj_nr", false, kLongNote},
    {Kind::Fee, "CheckBox_hjjf", "会籍交费时发送短信", "hjjf", "Memo_hjnr", "hjjf_nr", true, kShortNote},
};

// Fit only for the table's ASCII names. The captions and notes hold Chinese text, which a Latin-1
// conversion would garble.
QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

// Hands out a reference to the global itself, so the caller must hold smsSettingsLock() for as
// long as it uses it. Fee leaves the switch to reach the final return, which also serves a value
// outside the enum.
bool &switchGlobal(Kind k)
{
    switch (k) {
    case Kind::Birthday: return hysr_SMS;
    case Kind::TopUp: return hyjf_SMS;
    case Kind::Sale: return hyxf_SMS;
    case Kind::Checkin: return jsdj_SMS;
    case Kind::Fee: break;
    }
    return hjjf_SMS;
}

QString &templateGlobal(Kind k)
{
    switch (k) {
    case Kind::Birthday: return hysr_nr;
    case Kind::TopUp: return hyjf_nr;
    case Kind::Sale: return hyxf_nr;
    case Kind::Checkin: return jsdj_nr;
    case Kind::Fee: break;
    }
    return hjjf_nr;
}

using Lock = std::lock_guard<std::recursive_mutex>;

} // namespace

// An index outside the table is clamped rather than read out of bounds: -1 gives the Birthday row,
// 7 the Fee row.
const KindInfo &kindInfo(Kind k)
{
    return kKindTable[qBound(0, int(k), kKinds - 1)];
}

QString settingsQuery()
{
    return QStringLiteral("select * from SMS_SYS");
}

// A closed or empty result yields the defaults: blank account, net 0, every switch off and empty
// templates.
Settings settingsFromRow(const DataSet &row)
{
    Settings s;
    if (!row.active() || row.isEmpty())
        return s;
    s.name = row.asString(QStringLiteral("SMS_Name"));
    s.password = row.asString(QStringLiteral("SMS_Pass"));
    // Any stored value other than 1 counts as 0, so net is never anything but these two.
    s.net = row.asInteger(QStringLiteral("net")) == 1 ? 1 : 0;
    s.autoLogin = row.asBoolean(QStringLiteral("Auto_dl"));
    for (int i = 0; i < kKinds; ++i) {
        s.on[i] = row.asBoolean(latin(kKindTable[i].column));
        s.templates[i] = row.asString(latin(kKindTable[i].templateColumn));
    }
    return s;
}

QString switchStatement(Kind k, bool on)
{
    return QStringLiteral("update SMS_SYS set %1=%2").arg(latin(kindInfo(k).column), on ? QStringLiteral("-1") : QStringLiteral("0"));
}

QString autoLoginStatement(bool on)
{
    return QStringLiteral("update SMS_SYS set Auto_dl=%1").arg(on ? QStringLiteral("-1") : QStringLiteral("0"));
}

// Trims just as applyTemplate() does, so the stored template and the one in memory stay equal.
QString templateStatement(Kind k, const QString &text)
{
    return QStringLiteral("update SMS_SYS set %1=%2").arg(latin(kindInfo(k).templateColumn), QuotedStr(text.trimmed()));
}

QString accountStatement(const QString &name, const QString &password, int net)
{
    // All three values go into one arg() call, which fills the markers in a single pass. With
    // chained calls, a name containing "%2" would be taken for a marker and swallow the password.
    return QStringLiteral("update SMS_SYS set SMS_Name=%1, SMS_Pass=%2, net=%3")
        .arg(QuotedStr(name), QuotedStr(password), SqlNumber(net));
}

QString passwordStatement(const QString &password)
{
    return QStringLiteral("update SMS_SYS set SMS_Pass=%1").arg(QuotedStr(password));
}

QString clearLogStatement()
{
    return QStringLiteral("delete from SMS_Record");
}

void applySwitch(Kind k, bool on)
{
    Lock g(smsSettingsLock());
    switchGlobal(k) = on;
}

void applyTemplate(Kind k, const QString &text)
{
    Lock g(smsSettingsLock());
    templateGlobal(k) = text.trimmed();
}

// The three values change under one lock, so a reader holding the same lock cannot see a new name
// with an old password.
void applyAccount(const QString &name, const QString &password, int net)
{
    Lock g(smsSettingsLock());
    SMS_Name = name;
    SMS_Pass = password;
    SMS_Net = net;
}

void applyPassword(const QString &password)
{
    Lock g(smsSettingsLock());
    SMS_Pass = password;
}

SmsTextCheck checkTemplate(Kind k, const QString &text)
{
    if (kindInfo(k).checksCharacters)
        return SmsCheckText(text);
    SmsTextCheck c;
    if (text.trimmed().isEmpty()) {
        c.result = SmsTextCheck::Empty;
        // Passes an empty text to the shared check just to borrow its wording, so both paths
        // refuse an empty template with the same message.
        c.message = SmsCheckText(QString()).message;
    }
    return c;
}

// The count goes negative past the limit: 70 characters show -10.
QString counterText(const QString &text)
{
    return QStringLiteral("您还可以输入%1个字").arg(60 - int(text.trimmed().size()));
}

// The name is trimmed before the test but the password is not, so a password of blanks passes.
QString loginFieldsRefusal(const QString &name, const QString &password)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("用户名称不能为空,请重新输入！");
    if (password.isEmpty())
        return QStringLiteral("用户密码不能为空,请重新输入！");
    return QString();
}

QString loginAnswer(int code)
{
    switch (code) {
    case 0: return QStringLiteral("登录成功！");
    case 7010: return QStringLiteral("用户名不存在或错误，请重新输入！");
    case 7011: return QStringLiteral("密码错误，请重新输入！");
    default: return QStringLiteral("登录出错,请检查网络！");
    }
}

Field loginFocus(int code)
{
    return code == 7010 ? Field::Name : code == 7011 ? Field::Password : Field::None;
}

QString balanceText(int code, int points, QString *message)
{
    // Cleared first so that a refusal from an earlier call does not linger. Codes other than 0 and
    // 10054 leave both the result and the message empty.
    if (message)
        message->clear();
    // Integer division drops the remainder: 57 points show as 5.
    if (code == 0)
        return QString::number(points / 10) + QStringLiteral("条");
    if (code == 10054 && message)
        *message = QStringLiteral("用户未登录，请先登录！");
    return QString();
}

// The conditions are appended with "and", so memberSql must already end inside a where clause.
QString membersQuery(const QString &memberSql, const QString &text)
{
    QString sql = memberSql + QStringLiteral(" and M_zt=0");
    const QString t = text.trimmed();
    if (!t.isEmpty())
        sql += QStringLiteral(" and (M_Hykh like %1 or M_Hymc like %1 or M_Bz like %1 or M_Mcjm like %1 or M_Lxdh like %1)")
                   .arg(LikeStr(t));
    return sql;
}

QStringList groupNumbers(const DataSet &members)
{
    QStringList out;
    // One lookup covers both a closed set and a missing column: either gives -1 and an empty list.
    const int phone = members.active() ? members.fieldIndex(QStringLiteral("M_Lxdh")) : -1;
    if (phone < 0)
        return out;
    for (int r = 0; r < members.recordCount(); ++r) {
        const QString t = members.valueAt(r, phone).toString().trimmed();
        if (t.size() == 11 && t.startsWith(QLatin1Char('1')))
            out << t;
    }
    return out;
}

QStringList currentNumber(const DataSet &members)
{
    if (!members.active() || members.isEmpty())
        return {};
    const QString t = members.asString(QStringLiteral("M_Lxdh")).trimmed();
    return t.isEmpty() ? QStringList() : QStringList{t};
}

int lineCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QString t = text;
    // CR LF pairs are folded first; otherwise each would count as two breaks. "a\r\nb\r" becomes
    // "a\nb\n", three pieces less the trailing one, so 2 lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int n = int(t.count(QLatin1Char('\n'))) + 1;
    if (t.endsWith(QLatin1Char('\n')))
        --n;
    return n;
}

QString phonesCounterText(const QString &text)
{
    return QStringLiteral("共有%1个电话").arg(lineCount(text));
}

bool phoneLineValid(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return true;
    return (t.size() == 11 || t.size() == 12) && (t.startsWith(QLatin1Char('1')) || t.startsWith(QLatin1Char('0')));
}

// Stops at the first bad line and reports its position in the original text so it can be selected.
// The message is filled on success too, so callers must test result, not whether message is empty.
PhoneCheck checkPhones(const QString &list)
{
    PhoneCheck c;
    if (list.trimmed().isEmpty()) {
        c.result = PhoneCheck::Empty;
        c.message = QStringLiteral("请输入发送短信手机号码！");
        return c;
    }
    int start = 0;
    const QStringList lines = list.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!phoneLineValid(line)) {
            c.result = PhoneCheck::Invalid;
            c.start = start;
            c.length = int(line.size());
            c.message = QStringLiteral("有非法的手机号[%1]，请修改后再发送短信！").arg(line.trimmed());
            return c;
        }
        // Advances by the raw line, CR included, plus the LF that split() removed. After an
        // 11-digit line ending in CR LF, the next line starts at 12 + 1 = 13.
        start += int(raw.size()) + 1;
    }
    c.message = QStringLiteral("检查完成，所有手机号全部合法！");
    return c;
}

QString sendRefusal(const QString &numbers, const QString &text)
{
    if (numbers.trimmed().isEmpty())
        return QStringLiteral("发送手机号不能为空,请重新输入！");
    if (text.trimmed().isEmpty())
        return QStringLiteral("短信内容不能为空,请重新输入！");
    return QString();
}

// Exactly 120 characters still go out without a question.
bool asksBeforeSending(const QString &text)
{
    return text.trimmed().size() > 120;
}

QString longTextQuestion()
{
    return QStringLiteral("短信内容过长，可能会导致内容接收不全，是否继续?");
}

QString errorFragment(const QString &errorText)
{
    const int open = int(errorText.indexOf(QLatin1Char('(')));
    if (open < 0)
        return QString();
    // The search starts behind the opening bracket, so an earlier ")" is ignored: "a)b(12)c" gives
    // "12".
    const int close = int(errorText.indexOf(QLatin1Char(')'), open + 1));
    if (close < 0)
        return QString();
    return errorText.mid(open + 1, close - open - 1);
}

QString resultText(const QString &result, const QString &failedNumbers)
{
    QString out = result;
    if (!failedNumbers.trimmed().isEmpty())
        out += QStringLiteral("\n发送失败的号码：\n") + failedNumbers.trimmed();
    return out;
}

TUpdate_SMS sendLogRow(const QString &numbers, const QString &text, const QString &result)
{
    TUpdate_SMS row;
    row.Tel = numbers.trimmed();
    row.nr = text.trimmed();
    row.zt = result.trimmed();
    row.sl = 1;
    row.bz = QStringLiteral("自定义发送");
    return row;
}

// Days are compared as text, which matches calendar order because yyyy-MM-dd puts the largest unit
// first. Cutting Date_Time to 10 characters drops the time, so the whole last day is included.
QString logQuery(const QDate &from, const QDate &to, const QString &text)
{
    const QString f = QStringLiteral("yyyy-MM-dd");
    QString sql = QStringLiteral("select * from SMS_Record where left(Date_Time,10)>=%1 and left(Date_Time,10)<=%2")
                      .arg(QuotedStr(from.toString(f)), QuotedStr(to.toString(f)));
    const QString t = text.trimmed();
    if (!t.isEmpty())
        sql += QStringLiteral(" and (tel like %1 or nr like %1)").arg(LikeStr(t));
    return sql + QStringLiteral(" order by id desc");
}

PasswordCheck checkPasswordChange(const QString &old, const QString &fresh, const QString &confirm,
                                  const QString &current)
{
    if (old.isEmpty())
        return {QStringLiteral("原始密码不能为空！"), 1};
    // Only two blank boxes count as a missing password; a single blank one falls through to the
    // mismatch below.
    if (fresh.isEmpty() && confirm.isEmpty())
        return {QStringLiteral("新密码不能为空，请重新输入！"), 2};
    if (fresh != confirm)
        return {QStringLiteral("两次输入的密码不相同，请重新输入！"), 2};
    if (old != current)
        return {QStringLiteral("原始密码不能正确，请重新输入！"), 1};
    return {};
}

QString passwordChangeAnswer(int code)
{
    switch (code) {
    case 0: return QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！");
    case 10054: return QStringLiteral("用户还未登录，请先登录！");
    default: return QStringLiteral("出现异常！请查询网络！");
    }
}

QString splitNumbers(const QString &remembered, const QString &separator)
{
    if (separator.isEmpty())
        return remembered;
    QString t = remembered;
    return t.replace(separator, QStringLiteral("\n"));
}

// *column is written only on success, so after a false it keeps its former value. " 3 " gives 3,
// while "", "0" and "-1" are declined.
bool importColumn(const QString &box, int *column)
{
    bool ok = false;
    const int n = box.trimmed().toInt(&ok);
    if (!ok || n < 1)
        return false;
    if (column)
        *column = n;
    return true;
}

QStringList columnValues(const xls::Sheet &sheet, int column)
{
    QStringList out;
    if (column < 1)
        return out;
    for (int r = 0; r < 65535; ++r) {
        // Columns count from 1 for the operator but from 0 in the sheet. Row 0 is read as well, so
        // a heading there becomes the first value.
        const QString v = sheet.cell(r, column - 1).trimmed();
        if (v.isEmpty())
            break;
        out << v;
    }
    return out;
}

} // namespace smscentre
