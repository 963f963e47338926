/*
 * Stands between the screens and the SMS gateway: it picks the gateway, wraps its calls and
 * prepares the texts that are sent. A templated message enters at SMS_Send_ts(), is filled by
 * SMS_FillTemplate(), and goes to the dialog hook or, without one, through SmsCheckText() to a
 * send worker. The gateway wrappers hold one recursive lock, convert strings to GBK bytes and turn
 * exceptions into result codes, so callers see only codes and texts. SMS_Send() does not log in
 * itself; it relies on an earlier SMS_dl() or SMS_CheckContent().
 */
#include "core/sms/U_SMS.h"

#include "contract/NumberText.h"
#include "core/public/AppPaths.h"
#include "core/public/ShellHooks.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/SmsWorkers.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/sms/SimulatedSmsGateway.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/text/Gbk.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Called with the gateway lock held. Never returns null, so the wrappers use the result unchecked,
// and the shared pointer keeps the gateway alive for the length of the call.
std::shared_ptr<sms::SmsGateway> gatewayInUse()
{
    SmsEnsureGateway();
    auto gw = sms::gateway();
    if (!gw) {
        gw = std::make_shared<sms::UnavailableSmsGateway>();
        sms::setGateway(gw);
    }
    return gw;
}

// The text in a zero-terminated buffer.
QString bufferText(const QByteArray &buffer, int length)
{
    // The length is clamped to the buffer, a negative one giving an empty text. The cut at the
    // first zero comes before decoding: length 20 with a zero at index 11 yields 11 bytes.
    QByteArray b = buffer.left(qBound(0, length, int(buffer.size())));
    const int zero = b.indexOf('\0');
    if (zero >= 0)
        b.truncate(zero);
    return gbk::fromAnsi(b);
}

bool onUiThread()
{
    // The application class is tested by name, so a console program counts as having no UI thread,
    // even on its main thread.
    return QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication")
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

QString SmsSendResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("发送完成！");
    case 7001: return QStringLiteral("数据校验错误！");
    case 7020: return QStringLiteral("余额不足！");
    case 7035: return QStringLiteral("短信内容无效！");
    case 7061: return QStringLiteral("部分号码或全部号码群发被拒绝！");
    case -10054: return QStringLiteral("用户未登录，请先登录！");
    case -3: return QStringLiteral("发送格式不正确！");
    case -2: return QStringLiteral("号码为空或发送内容为空！");
    case -1: return QStringLiteral("网络错误，或调用组件错误！");
    default: return QString();
    }
}

QString SmsLoginResultText(int code)
{
    switch (code) {
    case 0: return QString();
    case 7010: return QStringLiteral("短信账号登录失败：用户不存在！");
    case 7011: return QStringLiteral("短信账号登录失败：密码错误！");
    // Any other nonzero code reads as a network failure, including the one SMS_dl() returns after
    // an exception.
    default: return QStringLiteral("短信账号登录失败：网络错误！");
    }
}

void SmsEnsureGateway()
{
    Lock g(sms::gatewayLock());
    // A gateway already installed wins; the deployment settings are read only while there is none.
    if (sms::gateway())
        return;
    const QString kind = smsDeploySetting(QStringLiteral("Gateway"), QStringLiteral("simulated")).trimmed().toLower();
    if (kind == QLatin1String("simulated")) {
        QString outbox = smsDeploySetting(QStringLiteral("Outbox"), QString()).trimmed();
        if (outbox.isEmpty())
            outbox = apppaths::file(QStringLiteral("SmsOutbox.txt"));
        sms::setGateway(std::make_shared<sms::SimulatedSmsGateway>(outbox));
    } else {
        // No real gateway is built in: every call is a network failure, so
        // nothing is reported as sent.
        sms::setGateway(std::make_shared<sms::UnavailableSmsGateway>());
    }
}

int SMS_dl(const QString &SMS_AUser, const QString &SMS_APass, const QString &SMS_AHost)
{
    Lock g(sms::gatewayLock());
    auto gw = gatewayInUse();
    try {
        // Ends the previous account's session first. It shares the try block with the log-in, so
        // an exception here skips skInit() and counts as a network error.
        gw->skLogout();
        return gw->skInit(gbk::toAnsi(SMS_AHost), gbk::toAnsi(SMS_AUser), gbk::toAnsi(SMS_APass));
    } catch (...) {
        return sms::kNetworkError;
    }
}

int SMS_CheckContent(const QString &AMsg, QString &AErrorText)
{
    // Held from reading the account to the verdict, so no other thread can switch account or
    // gateway session in between. SMS_dl() locks again, which works because the mutex is
    // recursive.
    Lock g(sms::gatewayLock());
    const SmsAccount account = currentSmsAccount();
    const int login = SMS_dl(account.name, account.password, account.hosts);
    if (login != 0) {
        AErrorText = SmsLoginResultText(login);
        // The log-in code itself is not passed on: 7011 becomes -1 with the wrong-password text.
        return -1;
    }
    auto gw = gatewayInUse();
    QByteArray buffer(sms::kCheckErrorBufferSize, '\0');
    int r = sms::kNetworkError;
    try {
        r = gw->skCheckContent(gbk::toAnsi(AMsg), buffer);
    } catch (...) {
        r = sms::kNetworkError;
    }
    AErrorText = bufferText(buffer, int(buffer.size()));
    return r;
}

int SMS_Send(const QString &ATel, const QString &AMsg, QString &Fail_Tel, QString &SMS_Result_Str)
{
    Lock g(sms::gatewayLock());
    auto gw = gatewayInUse();
    const QByteArray tel = gbk::toAnsi(ATel);
    const QByteArray text = gbk::toAnsi(AMsg);
    // The refused numbers are a part of the number list; a buffer sized
    // from the list holds every one of them, however long the text.
    const int size = int(tel.size()) + 2 * int(AMsg.size()) + 16;
    // An 11-digit number and a text of 60 characters give 11 + 2 * 60 + 16 = 147 bytes for each
    // buffer.
    QByteArray success(size, '\0');
    QByteArray failure(size, '\0');
    int successLength = size;
    int failureLength = size;
    int r = -1;
    try {
        r = gw->skMultiSend(sms::kContentTypeText, QByteArray(), QByteArray(), tel, text, success, failure,
                            successLength, failureLength);
    } catch (...) {
        r = -1;
        // Makes Fail_Tel empty after an exception, whatever the buffer holds by then.
        failureLength = 0;
    }
    Fail_Tel = bufferText(failure, failureLength);
    const QString resultText = SmsSendResultText(r);
    if (!resultText.isEmpty())
        SMS_Result_Str = resultText;
    return r;
}

int SMS_Cxye(int &AFreePoints)
{
    Lock g(sms::gatewayLock());
    auto gw = gatewayInUse();
    try {
        return gw->skQueryAccu(AFreePoints);
    } catch (...) {
        // Zeroed so that the caller does not read a half-written balance after a failure.
        AFreePoints = 0;
        return sms::kNetworkError;
    }
}

int SMS_Xgmm(const QString &ANewPwd)
{
    Lock g(sms::gatewayLock());
    auto gw = gatewayInUse();
    try {
        return gw->skModifyPwd(gbk::toAnsi(ANewPwd));
    } catch (...) {
        return sms::kNetworkError;
    }
}

QString SmsNumberText(double value)
{
    // Currency keeps four decimals; the shortest form drops trailing zeros.
    const double rounded = std::round(value * 10000.0) / 10000.0;
    // Rounding to four decimals comes first: 12.34567 becomes 12.3457, and 99.5 is formatted as
    // "99.5000" before the zeros are dropped.
    return numbertext::trimmed(QString::number(rounded, 'f', 4));
}

QString SMS_FillTemplate(const Thyxx_SMS &rec)
{
    // Read once, so the date and the time in a message belong to the same moment.
    const QDateTime now = Clock::now();
    // The order matters when a value itself holds a placeholder. A member name containing <当前日期>
    // is filled in at step 2 and replaced again at step 10, while one containing <会员卡号> stays as
    // it is, since step 1 is over.
    const std::pair<const char16_t *, QString> steps[] = {
        {u"<会员卡号>", rec.hykh},
        {u"<会员姓名>", rec.hymc},
        {u"<交费金额>", SmsNumberText(rec.jfje)},
        {u"<消费金额>", SmsNumberText(rec.xfje)},
        {u"<累计消费>", SmsNumberText(rec.ljxf)},
        {u"<本次积分>", SmsNumberText(rec.bcjf)},
        {u"<当前积分>", SmsNumberText(rec.dqjf)},
        {u"<卡内余额>", SmsNumberText(rec.knje)},
        {u"<赠送金额>", SmsNumberText(rec.zsje)},
        {u"<当前日期>", now.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {u"<当前时间>", now.time().toString(QStringLiteral("hh:mm:ss"))},
        {u"<生日日期>", rec.hysr},
        {u"<兑换积分>", SmsNumberText(rec.dhjf)},
        {u"<客户名称>", rec.khmc},
        {u"<应收金额>", SmsNumberText(rec.ysje)},
        {u"<实收金额>", SmsNumberText(rec.ssje)},
        {u"<优惠金额>", SmsNumberText(rec.yhje)},
        {u"<欠款金额>", SmsNumberText(rec.qkje)},
        {u"<会员类型>", rec.hylx},
        {u"<到期日期>", rec.ts},
        {u"<可用次数>", rec.cs},
    };
    QString text = rec.SMS_nr;
    for (const auto &step : steps)
        text.replace(QString::fromUtf16(step.first), step.second, Qt::CaseSensitive);
    return text;
}

SmsTextCheck SmsCheckText(const QString &text)
{
    SmsTextCheck c;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        c.result = SmsTextCheck::Empty;
        c.message = QStringLiteral("短信内容不能为空,请重新输入！");
        return c;
    }
    // The order of this list decides which character is reported, not the order in the text:
    // "a]b#" reports "#" at position 3.
    for (QChar ch : {QChar(u'#'), QChar(u'%'), QChar(u'&'), QChar(u'['), QChar(u']')}) {
        if (trimmed.contains(ch)) {
            c.result = SmsTextCheck::IllegalChar;
            c.ch = ch;
            // Searched in the untrimmed text, so leading blanks count: two blanks followed by
            // "50%" give position 4.
            c.position = int(text.indexOf(ch));
            c.message = QStringLiteral("短信内容中存在非法字符“%1”，请修改后再保存！").arg(ch);
            return c;
        }
    }
    return c;
}

bool SmsSendWithoutDialog()
{
    // A missing key reads as false, so the dialog is shown until the operator ticks its box.
    return IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), false);
}

Thyxx_SMS memberMessage(const QString &card, const DataSet &row, const QString &templateText, const QString &kind)
{
    // Amounts of the occasion, such as jfje or xfje, are not set here; the caller fills them
    // before SMS_Send_ts(), which replaces their placeholders in any case.
    Thyxx_SMS s;
    s.hykh = card;
    s.hymc = row.asString(QStringLiteral("M_Hymc"));
    s.lxdh = row.asString(QStringLiteral("M_Lxdh"));
    s.knje = row.asCurrency(QStringLiteral("M_Money"));
    s.ljxf = row.asFloat(QStringLiteral("M_Xfje"));
    s.dqjf = row.asInteger(QStringLiteral("M_Jf"));
    s.SMS_nr = templateText;
    s.Sms_lx = kind;
    s.Send_zt = true;
    return s;
}

void SMS_Send_ts(const Thyxx_SMS &rec)
{
    if (rec.SMS_nr.trimmed().isEmpty())
        return;
    const bool withoutDialog = SmsSendWithoutDialog();
    const QString text = SMS_FillTemplate(rec);

    // The dialog is reached through a hook, so this code needs no dialog class and also runs in
    // programs without one.
    const auto &dialog = shell::hooks().smsSendDialog;
    if (!onUiThread() || !dialog) {
        // No windows off the UI thread, nor in a program without them: the
        // checks decide silently.
        if (SmsCheckText(text).result != SmsTextCheck::Ok)
            return;
        SmsWorkers::startSend(rec.lxdh, text, rec.Sms_lx);
        return;
    }

    // The dialog gets the filled text separately, because rec.SMS_nr still holds the raw template.
    dialog(rec, text, rec.Send_zt && !withoutDialog);
}
