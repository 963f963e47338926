// Text-message texts without a server: the placeholder filler, the number
// format, the result-text tables, the character check, and the gateway
// wrappers' handling of GBK, log-in texts and the failure buffer.

#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/sms/SimulatedSmsGateway.h"
#include "tests/support/ClientStateFixture.h"

#include <QtTest>

// Checks the functions that make and test message texts by plain calls, and the wrappers SMS_dl,
// SMS_Send and SMS_CheckContent against a simulated gateway. Before each case init() installs a
// gateway that knows one account and points the client's settings at the same account, so a log-in
// succeeds unless a case changes one side. Cases that use SMS_Send log in through SMS_dl first,
// while SMS_CheckContent logs in by itself. Particular result codes are produced by queueing them
// on the gateway or by changing its state, such as the balance.
class TstSmsTexts : public QObject {
    Q_OBJECT
    std::shared_ptr<sms::SimulatedSmsGateway> gw;
    ClientStateFixture state;

    // Changes what the client logs in with, not what the gateway accepts; a mismatch between the
    // two is how a case gets a failed log-in.
    void setAccount(const QString &name, const QString &pass, const QString &hosts)
    {
        state.smsAccount(name, pass, hosts);
    }

private Q_SLOTS:
    void init()
    {
        gw = std::make_shared<sms::SimulatedSmsGateway>();
        // The name and password hold Chinese characters, so a log-in works only if both come
        // through the wrapper's text conversion intact.
        gw->addAccount(QStringLiteral("门店"), QStringLiteral("密码1"));
        sms::setGateway(gw);
        setAccount(QStringLiteral("门店"), QStringLiteral("密码1"), QStringLiteral("h:1"));
    }
    void cleanup() { sms::setGateway(nullptr); }

    // Every placeholder twice, each with a distinct value.
    void placeholderTable()
    {
        // A fixed clock makes the date and time placeholders predictable; the single-digit parts
        // also show the zero padding, as in 08:07:06.
        Clock::setFixed(QDateTime(QDate(2026, 5, 4), QTime(8, 7, 6)));
        Thyxx_SMS r;
        r.hykh = QStringLiteral("K001");
        r.hymc = QStringLiteral("王五");
        r.jfje = 100.5;
        r.xfje = 100;
        r.ljxf = 0;
        r.bcjf = 12;
        r.dqjf = 3400;
        r.knje = 99.25;
        r.zsje = 0.1;
        r.hysr = QStringLiteral("公历05-04");
        r.dhjf = 7;
        r.khmc = QStringLiteral("客户");
        r.ysje = 1234567.5;
        r.ssje = 20;
        r.yhje = 1.5;
        r.qkje = -3;
        r.hylx = QStringLiteral("年卡");
        r.ts = QStringLiteral("2027-01-01");
        r.cs = QStringLiteral("不限次数");
        // Paired with `values` by index, so a new placeholder needs an entry at the same place in
        // both lists.
        const QStringList names = {
            QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("交费金额"), QStringLiteral("消费金额"),
            QStringLiteral("累计消费"), QStringLiteral("本次积分"), QStringLiteral("当前积分"), QStringLiteral("卡内余额"),
            QStringLiteral("赠送金额"), QStringLiteral("当前日期"), QStringLiteral("当前时间"), QStringLiteral("生日日期"),
            QStringLiteral("兑换积分"), QStringLiteral("客户名称"), QStringLiteral("应收金额"), QStringLiteral("实收金额"),
            QStringLiteral("优惠金额"), QStringLiteral("欠款金额"), QStringLiteral("会员类型"), QStringLiteral("到期日期"),
            QStringLiteral("可用次数")};
        const QStringList values = {
            QStringLiteral("K001"), QStringLiteral("王五"), QStringLiteral("100.5"), QStringLiteral("100"),
            QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("3400"), QStringLiteral("99.25"),
            QStringLiteral("0.1"), QStringLiteral("2026-05-04"), QStringLiteral("08:07:06"), QStringLiteral("公历05-04"),
            QStringLiteral("7"), QStringLiteral("客户"), QStringLiteral("1234567.5"), QStringLiteral("20"),
            QStringLiteral("1.5"), QStringLiteral("-3"), QStringLiteral("年卡"), QStringLiteral("2027-01-01"),
            QStringLiteral("不限次数")};
        for (int i = 0; i < names.size(); ++i) {
            // arg() puts the name in at both %1 marks, giving "<会员卡号>|<会员卡号>", which must fill to
            // "K001|K001". A filler that replaced only the first occurrence would fail.
            r.SMS_nr = QStringLiteral("<%1>|<%1>").arg(names[i]);
            QCOMPARE(SMS_FillTemplate(r), values[i] + QLatin1Char('|') + values[i]);
        }
        // Case-sensitive and exact: a near miss stays.
        r.SMS_nr = QStringLiteral("<会员姓名 >");
        QCOMPARE(SMS_FillTemplate(r), QStringLiteral("<会员姓名 >"));
        Clock::clearFixed();
    }

    // Placeholders are replaced one after another over the whole text, card number before name
    // before member type. Here "<会员卡号>:<会员姓名>" becomes "<会员姓名>:<会员姓名>", then "<会员类型>先生" on both
    // sides, then "年卡先生:年卡先生". Changing the order of the steps changes such results.
    void valueHoldingALaterPlaceholderIsReplacedAgain()
    {
        Thyxx_SMS r;
        r.hymc = QStringLiteral("<会员类型>先生");
        r.hylx = QStringLiteral("年卡");
        r.hykh = QStringLiteral("<会员姓名>"); // an earlier step's placeholder is replaced by the later step too
        r.SMS_nr = QStringLiteral("<会员卡号>:<会员姓名>");
        QCOMPARE(SMS_FillTemplate(r), QStringLiteral("年卡先生:年卡先生"));
        // A value holding an earlier placeholder is not gone back to.
        r = Thyxx_SMS();
        r.hylx = QStringLiteral("<会员姓名>");
        r.hymc = QStringLiteral("王五");
        r.SMS_nr = QStringLiteral("<会员类型>");
        // The name step has already run when the type step puts this text in, so it stays as it
        // is.
        QCOMPARE(SMS_FillTemplate(r), QStringLiteral("<会员姓名>"));
    }

    // Amounts show at most four decimals, without trailing zeros, digit grouping or an exponent.
    void numberFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("12") << 12.0 << "12";
        QTest::newRow("100.5") << 100.5 << "100.5";
        QTest::newRow("100") << 100.0 << "100";
        QTest::newRow("0") << 0.0 << "0";
        // Negative zero must lose its sign, or a message could read "-0".
        QTest::newRow("-0") << -0.0 << "0";
        // The fifth decimal is rounded, not cut: 0.12345 gives 0.1235 and not 0.1234.
        QTest::newRow("four decimals") << 0.12345 << "0.1235";
        // Eleven significant digits; a general format with the usual six would turn this into
        // 1.23457e+08.
        QTest::newRow("large") << 123456789.01 << "123456789.01";
    }
    void numberFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(SmsNumberText(value), text);
    }

    // One code is looked up in two separate tables. The send table gives an empty text for a code
    // it does not know, here 7010, 7011 and 4242. The log-in table has texts of its own for 7010
    // and 7011, none for 0, and falls back to the network error for the other codes listed.
    void resultTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("send");
        QTest::addColumn<QString>("login");
        QTest::newRow("0") << 0 << "发送完成！" << "";
        QTest::newRow("7001") << 7001 << "数据校验错误！" << "短信账号登录失败：网络错误！";
        QTest::newRow("7010") << 7010 << "" << "短信账号登录失败：用户不存在！";
        QTest::newRow("7011") << 7011 << "" << "短信账号登录失败：密码错误！";
        QTest::newRow("7020") << 7020 << "余额不足！" << "短信账号登录失败：网络错误！";
        QTest::newRow("7035") << 7035 << "短信内容无效！" << "短信账号登录失败：网络错误！";
        QTest::newRow("7061") << 7061 << "部分号码或全部号码群发被拒绝！" << "短信账号登录失败：网络错误！";
        QTest::newRow("-10054") << -10054 << "用户未登录，请先登录！" << "短信账号登录失败：网络错误！";
        QTest::newRow("-3") << -3 << "发送格式不正确！" << "短信账号登录失败：网络错误！";
        QTest::newRow("-2") << -2 << "号码为空或发送内容为空！" << "短信账号登录失败：网络错误！";
        QTest::newRow("-1") << -1 << "网络错误，或调用组件错误！" << "短信账号登录失败：网络错误！";
        QTest::newRow("unknown 4242") << 4242 << "" << "短信账号登录失败：网络错误！";
    }
    void resultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, send);
        QFETCH(QString, login);
        QCOMPARE(SmsSendResultText(code), send);
        QCOMPARE(SmsLoginResultText(code), login);
    }

    // An unknown code leaves the caller's text as it was; a known one sets it.
    void sendKeepsResultTextForUnknownCode()
    {
        // SMS_Send is given no account, so the log-in has to come first.
        QCOMPARE(SMS_dl(QStringLiteral("门店"), QStringLiteral("密码1"), QStringLiteral("h:1")), 0);
        QString failed, result = QStringLiteral("before");
        // Sets the result of the next send only; the second send below gets its code from the
        // gateway's own balance check.
        gw->queueSendResult(4242);
        QCOMPARE(SMS_Send(QStringLiteral("13800000000"), QStringLiteral("x"), failed, result), 4242);
        QCOMPARE(result, QStringLiteral("before"));
        // With nothing left on the account the gateway answers 7020, a known code, so this time
        // `result` is overwritten.
        gw->setBalance(0);
        QCOMPARE(SMS_Send(QStringLiteral("13800000000"), QStringLiteral("x"), failed, result), 7020);
        QCOMPARE(result, QStringLiteral("余额不足！"));
    }

    // The failure buffer is sized from the number list: a short text to many
    // refused numbers reports every one of them.
    void everyFailedNumberComesBack()
    {
        QCOMPARE(SMS_dl(QStringLiteral("门店"), QStringLiteral("密码1"), QStringLiteral("h:1")), 0);
        QStringList numbers;
        for (int i = 0; i < 60; ++i)
            numbers << QStringLiteral("1380000%1").arg(i, 3, 10, QLatin1Char('0')); // 10 digits: refused
        numbers << QStringLiteral("13800000000");
        QString failed, result;
        // One character of text goes to 61 numbers, 60 of them refused. The list of failures takes
        // 60 times 10 digits plus 59 commas, 659 characters, far more than a buffer sized from the
        // text would hold.
        QCOMPARE(SMS_Send(numbers.join(QStringLiteral("\r\n")), QStringLiteral("好"), failed, result), 7061);
        QCOMPARE(result, QStringLiteral("部分号码或全部号码群发被拒绝！"));
        // Failed numbers come back separated by commas, in the order given, although the input was
        // separated by line breaks.
        QCOMPARE(failed.split(QLatin1Char(',')), numbers.mid(0, 60));
        // 7061 does not mean that nothing was sent: the one valid number still got its message.
        QCOMPARE(gw->sent().size(), 1);
        QCOMPARE(gw->sent().first().numbers, QStringList{QStringLiteral("13800000000")});
    }

    // The content check logs in afresh with the current account; a failed
    // log-in gives -1 and the log-in text, and no check.
    void checkLogsInAfresh_data()
    {
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The caller sees -1 and not the gateway's own log-in code; the reason is told by the text
        // alone.
        QTest::newRow("wrong password") << "bad" << "h:1" << -1 << "短信账号登录失败：密码错误！";
        // The password is right here; the empty host list is what makes the log-in fail.
        QTest::newRow("network") << "密码1" << "" << -1 << "短信账号登录失败：网络错误！";
        QTest::newRow("ok") << "密码1" << "h:1" << 0 << "";
    }
    void checkLogsInAfresh()
    {
        QFETCH(QString, pass);
        QFETCH(QString, hosts);
        QFETCH(int, code);
        QFETCH(QString, text);
        setAccount(QStringLiteral("门店"), pass, hosts);
        // Must be overwritten in every row, also on success, where the text has to end up empty.
        QString err = QStringLiteral("stale");
        QCOMPARE(SMS_CheckContent(QStringLiteral("生日快乐"), err), code);
        QCOMPARE(err, text);
        // The log-out comes first even though this fresh gateway has nobody logged in, so a
        // changed account is picked up without relying on an earlier session.
        QCOMPARE(gw->calls().mid(0, 2), (QStringList{QStringLiteral("SkLogout"), QStringLiteral("SkInit")}));
        QCOMPARE(gw->calls().contains(QStringLiteral("SkCheckContent")), code == 0);
        // After a successful check the account stays logged in; after a failed log-in nobody is.
        QCOMPARE(gw->loggedInUser(), code == 0 ? QStringLiteral("门店") : QString());
    }

    void gatewayExplanationComesBack()
    {
        // 7035 also has a fixed text in the send table, but the explanation queued here is the one
        // that must reach the caller. No SMS_dl is needed, since the check logs in with the
        // account set in init().
        gw->queueCheckResult(7035, QStringLiteral("含有敏感词(促销)"));
        QString err;
        QCOMPARE(SMS_CheckContent(QStringLiteral("促销"), err), 7035);
        QCOMPARE(err, QStringLiteral("含有敏感词(促销)"));
    }

    // The characters are searched for in a fixed order, not by where they stand: # comes before %,
    // and [ before ]. So "]x[" reports the [ at index 2, not the ] at index 0.
    void characterCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<int>("position");
        QTest::newRow("empty") << "" << int(SmsTextCheck::Empty) << "" << -1;
        QTest::newRow("blank") << "  \r\n " << int(SmsTextCheck::Empty) << "" << -1;
        QTest::newRow("ok") << "生日快乐" << int(SmsTextCheck::Ok) << "" << -1;
        // The position counts from the start of the untrimmed text: with the leading blank the
        // first # is at index 4. A caller can therefore use it directly as a cursor position.
        QTest::newRow("% before # still gives #") << " a%b#c#" << int(SmsTextCheck::IllegalChar) << "#" << 4;
        QTest::newRow("&") << "a&b" << int(SmsTextCheck::IllegalChar) << "&" << 1;
        QTest::newRow("[ before ]") << "]x[" << int(SmsTextCheck::IllegalChar) << "[" << 2;
        QTest::newRow("]") << "x]" << int(SmsTextCheck::IllegalChar) << "]" << 1;
    }
    void characterCheck()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, ch);
        QFETCH(int, position);
        const SmsTextCheck c = SmsCheckText(text);
        QCOMPARE(int(c.result), result);
        QCOMPARE(c.position, position);
        // The message is compared only for the two refusals; for an accepted text the result and
        // the position of -1 are what count.
        if (result == SmsTextCheck::IllegalChar)
            QCOMPARE(c.message, QStringLiteral("短信内容中存在非法字符“%1”，请修改后再保存！").arg(ch));
        if (result == SmsTextCheck::Empty)
            QCOMPARE(c.message, QStringLiteral("短信内容不能为空,请重新输入！"));
    }
};

// No widgets are used, so the guiless main with a QCoreApplication is enough and the tests run
// without a display.
QTEST_GUILESS_MAIN(TstSmsTexts)
#include "tst_sms_texts.moc"
