// The text-message centre against a real Pranaserver and the simulated
// gateway: which members' numbers a group send takes, "检查手机号", the
// template save's character rule (the check-in template is saved with "#",
// the birthday one refused), switches that write at once and a load that
// writes nothing, the long-text question, the list send with its log row,
// a log search with an apostrophe, the account log-in and password change,
// and the two imports (a spreadsheet column up to its first empty cell).

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/sms/SmsSettings.h"
#include "members/members.h"
#include "members/logic/SmsCentreLogic.h"
#include "members/sms/p_SMS.h"
#include "members/sms/p_SMS_Dialogs.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/sms/SimulatedSmsGateway.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/SheetFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

using smscentre::Kind;

namespace {

// Names go through fromLatin1, so a memo's object name must be plain ASCII. toPlainText() joins
// lines with "\n" and adds none at the end, which is why the expected lists are written "a\nb".
QString text(QObject *o, const char *memo)
{
    return control<QPlainTextEdit>(o, QString::fromLatin1(memo))->toPlainText();
}

// setPlainText() replaces the whole content and fires textChanged, so slots connected to the memo
// run just as they would for an operator's edit.
void type(QObject *o, const char *memo, const QString &value)
{
    control<QPlainTextEdit>(o, QString::fromLatin1(memo))->setPlainText(value);
}

// The column name is pasted into the statement, so pass a literal from the test and not data.
// There is no where clause: the result is right as long as SMS_SYS holds one row. A NULL column
// comes back as an empty string, the same as ''.
QString stored(const char *column)
{
    return queryValue(QStringLiteral("select %1 from SMS_SYS").arg(QString::fromLatin1(column))).toString();
}

} // namespace

// One server, one database and one set of members serve the whole run, while init() renews the
// gateway, the settings row and the log before each test. The server is declared first, so it is
// built before the other members and destroyed after them. A test that adds other rows or settings
// has to undo them itself or extend init().
class TstSmsCentre : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    // The test's own handle on the gateway handed to the program. It gives access to sent
    // messages, queued check results and the balance, and init() replaces it with a fresh one.
    std::shared_ptr<sms::SimulatedSmsGateway> gw;
    ClientStateFixture state;

    // QVERIFY2 returns from this helper, not from the test that called it. A failing statement
    // marks the test as failed, but the caller's next lines still run. Several statements
    // separated by semicolons may go in one call.
    void exec(const QString &sql) { QVERIFY2(Exec_SQL(sql, Saving::background()), qPrintable(sql)); }

private Q_SLOTS:
    void initTestCase()
    {
        // The sink comes first, so that messages raised by the later steps are recorded here. The
        // base directory moves into the temporary folder before anything connects, which keeps ini
        // files written by the tests out of a real installation.
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin().buildMemberSql();
        // The same moment as the server's own option above, so "today" is 14 December 2026 on both
        // sides whatever day the tests run.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        registerMemberScreens();
        // Each member stands for one form of phone number. A07 has a perfectly good one, so its
        // M_zt of 2 is what keeps it out of the list, and not its phone.
        exec(QStringLiteral(
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_zt) values ('01', '年卡', 1);"
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Lxdh, M_zt, Chain_ID) values "
            "('A01', '甲', '01', '13800001111', 0, '01'), ('A02', '乙', '01', '1380000222', 0, '01'), "
            "('A03', '丙', '01', '138-0000-333', 0, '01'), ('A04', '丁', '01', ' 13900004444 ', 0, '01'), "
            "('A05', '戊', '01', '23800005555', 0, '01'), ('A06', '己', '01', '', 0, '01'), "
            "('A07', '庚', '01', '13700007777', 2, '01')"));
    }
    // Qt Test calls this before each test function, and for data-driven ones before each data row.
    void init()
    {
        sink.clear();
        gw = std::make_shared<sms::SimulatedSmsGateway>();
        gw->addAccount(QStringLiteral("studio"), QStringLiteral("pw"));
        sms::setGateway(gw);
        // The account is set twice on purpose: here for the running client and below in the
        // SMS_SYS row. The two must agree, because tests compare the program's variables with the
        // stored columns.
        state.smsAccount(QStringLiteral("studio"), QStringLiteral("pw"), QStringLiteral("127.0.0.1:8801"));
        // Just the birthday and check-in templates are emptied, as these are the two that tests
        // fill. The switches go back to 0 and the log is cleared, so row counts in the tests start
        // from nothing.
        exec(QStringLiteral("update SMS_SYS set SMS_Name='studio', SMS_Pass='pw', net=0, Auto_dl=0, hysr=0, hyjf=0, "
                            "hyxf=0, hjjf=0, jsdj=0, hysr_nr='', jsdj_nr='';delete from SMS_Record"));
    }
    // This runs after a failed test too. The dialog runner set by the spreadsheet test captures
    // that test's locals by reference, so it must be gone before another test could open a dialog
    // through it.
    void cleanup()
    {
        lists::setDialogRunner({});
        sms::setGateway(nullptr);
    }
    // The sink and the temporary folder belong to this object, so the globals that refer to them
    // are put back before it is destroyed.
    void cleanupTestCase()
    {
        Clock::reset();
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    // --- members to numbers ----------------------------------------------------------

    void groupSendTakesElevenDigitMobiles()
    {
        TF_SMS c;
        // With an empty search box the query lists everyone who is not disabled: seven members
        // were inserted and A07 drops out, leaving six.
        c.QueryClick();
        QCOMPARE(c.CDS_Hyxx.recordCount(), 6); // the disabled member is not listed
        c.GroupSendClick();
        QCOMPARE(c.state().page, int(TF_SMS::CustomPage));
        // 11 characters beginning with "1", trimmed; not 10 digits, not a
        // hyphenated 12, not one beginning with 2, not an empty phone.
        QCOMPARE(text(&c, "Memo_Tel"), QStringLiteral("13800001111\n13900004444"));
        QCOMPARE(control<QLabel>(&c, QStringLiteral("Label12"))->text(), QStringLiteral("共有2个电话"));
        // The current member alone: its phone whatever its form.
        c.CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QStringLiteral("A03"));
        // This acts on the dataset's current row, hence the locate() before it. The number
        // replaces the two from the group send rather than joining them.
        c.SendCurrentClick();
        QCOMPARE(text(&c, "Memo_Tel"), QStringLiteral("138-0000-333"));
        // The search box: by name, card, phone...; a quote is only a character.
        control<QLineEdit>(&c, QStringLiteral("Edit1"))->setText(QStringLiteral("3900"));
        // "3900" occurs inside one phone, A04's 13900004444, so the search matches any part of the
        // field and not just its beginning.
        c.QueryClick();
        QCOMPARE(c.CDS_Hyxx.recordCount(), 1);
        control<QLineEdit>(&c, QStringLiteral("Edit1"))->setText(QStringLiteral("x' or '1'='1"));
        // Pasted into the SQL as it stands, this text would end the literal early and match every
        // row. No rows and no message show that it was looked for as ordinary characters.
        c.QueryClick();
        QCOMPARE(c.CDS_Hyxx.recordCount(), 0);
        QCOMPARE(sink.count(), 0);
    }

    // A start of -1 with length 0 means there is nothing to select. Otherwise both count
    // characters in the whole text, line breaks included, and not within one line.
    void checkPhones_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << QStringLiteral(" \n ") << QStringLiteral("请输入发送短信手机号码！") << -1 << 0;
        // The check is wider than the group send: 12 digits beginning with 0 pass here as well as
        // 11 beginning with 1. Blank lines are skipped and spaces around a number do not count.
        QTest::newRow("11 from 1, 12 from 0, a blank line")
            << QStringLiteral("13800001111\n\n012345678901\n 13900002222 ") << QStringLiteral("检查完成，所有手机号全部合法！") << -1 << 0;
        // The first line takes 11 characters and its line break one, so the bad number starts at
        // 12 and runs for 11.
        QTest::newRow("11 from 2") << QStringLiteral("13800001111\n23800001111")
                                   << QStringLiteral("有非法的手机号[23800001111]，请修改后再发送短信！") << 12 << 11;
        QTest::newRow("10 digits") << QStringLiteral("1380000111") << QStringLiteral("有非法的手机号[1380000111]，请修改后再发送短信！")
                                   << 0 << 10;
        // A leading 0 does not excuse any length: 12 digits pass in the row above, 13 do not.
        QTest::newRow("13 digits") << QStringLiteral("0123456789012") << QStringLiteral("有非法的手机号[0123456789012]，请修改后再发送短信！")
                                   << 0 << 13;
    }
    void checkPhones()
    {
        QFETCH(QString, list);
        QFETCH(QString, message);
        QFETCH(int, start);
        QFETCH(int, length);
        TF_SMS c;
        type(&c, "Memo_Tel", list);
        c.CheckPhonesClick();
        QCOMPARE(sink.last().text, message);
        // The same list goes through the screen and through the plain function, so the message and
        // the position are both tested against one set of data.
        const smscentre::PhoneCheck check = smscentre::checkPhones(list);
        QCOMPARE(check.start, start);
        QCOMPARE(check.length, length);
        if (start >= 0) {
            const QTextCursor cursor = control<QPlainTextEdit>(&c, QStringLiteral("Memo_Tel"))->textCursor();
            // Positions in a QTextCursor count a line break as one character, like the string
            // does, so the offsets can be compared directly. For the "11 from 2" row the selection
            // runs from 12 to 23, the end being exclusive.
            QCOMPARE(cursor.selectionStart(), start);
            QCOMPARE(cursor.selectionEnd(), start + length);
        }
    }

    // --- templates and switches --------------------------------------------------------

    void templateSaveChecksCharactersExceptForTheCheckin()
    {
        TF_SMS c;
        type(&c, "Memo8", QStringLiteral("  #<会员姓名>，欢迎光临  "));
        // The kind decides which memo is read and which column is written: Checkin goes with Memo8
        // and jsdj_nr. The outer spaces are trimmed before saving, and "#" passes for this kind.
        c.SaveTemplateClick(Kind::Checkin);
        QCOMPARE(sink.last().text, QStringLiteral("保存成功！"));
        QCOMPARE(stored("jsdj_nr"), QStringLiteral("#<会员姓名>，欢迎光临"));
        QCOMPARE(jsdj_nr, QStringLiteral("#<会员姓名>，欢迎光临"));

        type(&c, "Memo1", QStringLiteral("生日快乐 [<会员姓名>] #1"));
        c.SaveTemplateClick(Kind::Birthday);
        // "#" is tested before "[": the first in the rule's order is named.
        QCOMPARE(sink.last().text, QStringLiteral("短信内容中存在非法字符“#”，请修改后再保存！"));
        // The offending character is selected in the memo, so the operator can overtype it at
        // once.
        const QTextCursor cursor = control<QPlainTextEdit>(&c, QStringLiteral("Memo1"))->textCursor();
        QCOMPARE(cursor.selectedText(), QStringLiteral("#"));
        // A refused save leaves the column and the program's own copy as they were, here both
        // empty.
        QCOMPARE(stored("hysr_nr"), QString());
        QCOMPARE(hysr_nr, QString());

        type(&c, "Memo2", QStringLiteral("  "));
        c.SaveTemplateClick(Kind::TopUp);
        QCOMPARE(sink.last().text, QStringLiteral("短信内容不能为空,请重新输入！"));
        type(&c, "Memo8", QString());
        // The check-in template is excused from the character rule but not from the rule against
        // empty text, and the one saved earlier stays.
        c.SaveTemplateClick(Kind::Checkin);
        QCOMPARE(sink.last().text, QStringLiteral("短信内容不能为空,请重新输入！"));
        QCOMPARE(stored("jsdj_nr"), QStringLiteral("#<会员姓名>，欢迎光临"));
        // "清空" empties the memo only.
        type(&c, "Memo3", QStringLiteral("消费<消费金额>元"));
        // The button and the counter label are found by the memo's name, "Button_Clear_" and
        // "Label_" plus Memo3. Clearing must refresh the label as well: an empty memo has all 60
        // characters left.
        control<QPushButton>(&c, QStringLiteral("Button_Clear_Memo3"))->click();
        QCOMPARE(text(&c, "Memo3"), QString());
        QCOMPARE(control<QLabel>(&c, QStringLiteral("Label_Memo3"))->text(), QStringLiteral("您还可以输入60个字"));
    }

    void switchesWriteMinusOneAndZeroAndLoadingWritesNothing()
    {
        // On is written as -1, yet the reads further down get 1 for the same columns. Code that
        // reads a switch should therefore test for non-zero and not compare with -1.
        QCOMPARE(smscentre::switchStatement(Kind::Birthday, true), QStringLiteral("update SMS_SYS set hysr=-1"));
        QCOMPARE(smscentre::switchStatement(Kind::Fee, false), QStringLiteral("update SMS_SYS set hjjf=0"));
        QCOMPARE(smscentre::autoLoginStatement(true), QStringLiteral("update SMS_SYS set Auto_dl=-1"));
        // This has to come before the trigger, which would abort this update too.
        exec(QStringLiteral("update SMS_SYS set hysr=-1, jsdj_nr='到店<会员姓名>'"));
        // Any write to the row fails while the trap is set.
        std::unique_ptr<Database> direct = openServerDatabase(server);
        // The trigger sits on SMS_SYS_Store, not on the SMS_SYS name the statements use, and is
        // set over a direct connection to the server's database. It must be dropped again below,
        // because init() updates this row before the next test.
        QVERIFY(direct->exec(QStringLiteral("CREATE TRIGGER sms_centre_test_trap BEFORE UPDATE ON SMS_SYS_Store "
                                            "BEGIN SELECT RAISE(ABORT, 'trapped'); END")));
        {
            TF_SMS c;
            // Filling the check boxes from the row could set off their write handlers. With the
            // trap in place such a write would fail and leave a message, so an empty sink proves
            // that opening is read-only.
            QCOMPARE(sink.count(), 0); // nothing written on opening
            QVERIFY(control<QCheckBox>(&c, QStringLiteral("CheckBox1"))->isChecked());
            QCOMPARE(text(&c, "Memo8"), QStringLiteral("到店<会员姓名>"));
            QCOMPARE(control<QLineEdit>(&c, QStringLiteral("AdvEdit1"))->text(), QStringLiteral("studio"));
            // A write that fails leaves the box and the program's switch as stored.
            control<QCheckBox>(&c, QStringLiteral("CheckBox2"))->click();
            // The click has already flipped the box when the write fails, so the screen has to put
            // it back. One message, an unchecked box and an unchanged hyjf_SMS together show that
            // nothing is left half switched.
            QCOMPARE(sink.count(), 1);
            QVERIFY(!control<QCheckBox>(&c, QStringLiteral("CheckBox2"))->isChecked());
            QVERIFY(!hyjf_SMS);
        }
        QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER sms_centre_test_trap")));
        sink.clear();
        TF_SMS c;
        auto *box = control<QCheckBox>(&c, QStringLiteral("CheckBox_hjjf"));
        // No save button is involved: each click writes the column and updates the program's
        // switch, which is why both are read after each one.
        box->click();
        QCOMPARE(queryValue(QStringLiteral("select hjjf from SMS_SYS")).toInt(), 1);
        QVERIFY(hjjf_SMS);
        box->click();
        QCOMPARE(queryValue(QStringLiteral("select hjjf from SMS_SYS")).toInt(), 0);
        QVERIFY(!hjjf_SMS);
        control<QCheckBox>(&c, QStringLiteral("CheckBox5"))->click();
        QCOMPARE(queryValue(QStringLiteral("select Auto_dl from SMS_SYS")).toInt(), 1);
        QCOMPARE(sink.count(), 0);
    }

    // --- the list send -------------------------------------------------------------------------

    void longTextAsksFrom121Characters_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("asks");
        QTest::newRow("120") << 120 << false;
        QTest::newRow("121") << 121 << true;
    }
    void longTextAsksFrom121Characters()
    {
        QFETCH(int, length);
        QFETCH(bool, asks);
        TF_SMS c;
        type(&c, "Memo_Tel", QStringLiteral("13800001111"));
        // Length is counted in characters, not bytes: 120 of these take 360 bytes in UTF-8 and
        // still raise no question.
        type(&c, "Memo_SMS", QString(length, QChar(u'课')));
        // The answer is queued for both rows. At 120 characters no question is asked and the
        // message goes out; at 121 the No is used, and neither the gateway nor the log gets
        // anything.
        sink.pushAnswer(MsgNo);
        c.SendClick();
        const bool asked = sink.containsText(QStringLiteral("短信内容过长，可能会导致内容接收不全，是否继续?"));
        QCOMPARE(asked, asks);
        QCOMPARE(gw->sent().size(), asks ? 0 : 1);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from SMS_Record")).toInt(), asks ? 0 : 1);
        if (asks) {
            QCOMPARE(sink.last().title, QStringLiteral("系统提示"));
            // Yes must not be the default button, so that pressing Enter without reading does not
            // send a long text.
            QCOMPARE(sink.last().defaultButton & MsgYes, 0);
        }
    }

    void listSendShowsItsResultAndIsLogged()
    {
        TF_SMS c;
        // "123" is there to be refused, so that one send has both an accepted and a rejected
        // number.
        type(&c, "Memo_Tel", QStringLiteral("13800001111\n123"));
        type(&c, "Memo_SMS", QStringLiteral(" 周末课程调整 "));
        c.SendClick();
        QCOMPARE(c.state().view, 2);
        QCOMPARE(text(&c, "Memo_Resut"), QStringLiteral("部分号码或全部号码群发被拒绝！\n发送失败的号码：\n123"));
        QCOMPARE(gw->sent().size(), 1);
        // The log keeps both numbers as typed, including the refused one, the message without its
        // outer spaces and the full result text, line breaks and all. The sl column holds 1
        // although two numbers were entered.
        QCOMPARE(queryRow(QStringLiteral("select Tel, nr, zt, U_Name, sl, bz from SMS_Record")),
                 QStringLiteral("13800001111\n123|周末课程调整|部分号码或全部号码群发被拒绝！\n发送失败的号码：\n123|admin|1|自定义发送"));
        c.BackClick();
        QCOMPARE(c.state().view, 1);
        // Refusals before the gateway.
        type(&c, "Memo_Tel", QString());
        c.SendClick();
        QCOMPARE(sink.last().text, QStringLiteral("发送手机号不能为空,请重新输入！"));
        type(&c, "Memo_Tel", QStringLiteral("13800001111"));
        type(&c, "Memo_SMS", QStringLiteral(" "));
        c.SendClick();
        QCOMPARE(sink.last().text, QStringLiteral("短信内容不能为空,请重新输入！"));
        // The gateway's check refuses: its text shown plainly, its part in
        // brackets selected, nothing sent.
        gw->queueCheckResult(7035, QStringLiteral("内容含有敏感词(优惠)"));
        type(&c, "Memo_SMS", QStringLiteral("本周优惠活动"));
        c.SendClick();
        QCOMPARE(sink.last().text, QStringLiteral("内容含有敏感词(优惠)"));
        QCOMPARE(sink.last().icon, MsgIcon::None);
        QCOMPARE(control<QPlainTextEdit>(&c, QStringLiteral("Memo_SMS"))->textCursor().selectedText(), QStringLiteral("优惠"));
        // Still the one message from the first send: neither the empty fields nor the refused
        // content added another.
        QCOMPARE(gw->sent().size(), 1);
        // The memo still holds the text just refused. It passes now because a queued check result
        // serves one check, and the first send attempt used it up.
        c.ContentCheckClick();
        QCOMPARE(sink.last().text, QStringLiteral("检查完成，输入内容全部合法！"));
    }

    void logSearchByDaysAndText()
    {
        // A doubled apostrophe is SQL's way of writing one inside a literal. The last row is dated
        // 11:00, an hour after the fixed clock, and still counts as today, because the search goes
        // by whole days.
        exec(QStringLiteral("insert into SMS_Record (Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz) values "
                            "('2026-12-13 09:00:00', '13800001111', 'O''Neil 的课', '', '发送完成！', 'admin', 1, '自定义发送'),"
                            "('2026-12-14 09:00:00', '13800001111', '早课', '', '发送完成！', 'admin', 1, '健身登记'),"
                            "('2026-12-14 11:00:00', '13900002222', 'O''Neil 到店', '', '发送完成！', 'admin', 1, '健身登记')"));
        TF_SMS c;
        c.LogQueryClick(); // today, no text: newest first
        QCOMPARE(c.CDS_Record.recordCount(), 2);
        QCOMPARE(c.CDS_Record.asString(QStringLiteral("nr")), QStringLiteral("O'Neil 到店"));
        control<QDateEdit>(&c, QStringLiteral("DateTimePicker1"))->setDate(QDate(2026, 12, 13));
        control<QLineEdit>(&c, QStringLiteral("Edit2"))->setText(QStringLiteral("O'Neil"));
        // With the start moved back to the 13th all three rows are in range, and "O'Neil" leaves
        // two: the one of the 13th and the one of 11:00 on the 14th.
        c.LogQueryClick();
        QCOMPARE(c.CDS_Record.recordCount(), 2);
        control<QLineEdit>(&c, QStringLiteral("Edit2"))->setText(QStringLiteral("13900002222"));
        // The same box also searches the phone column: just the third row has this number.
        c.LogQueryClick();
        QCOMPARE(c.CDS_Record.recordCount(), 1);
        QCOMPARE(sink.count(), 0);
        // "清除" takes every row, whatever the filter; No keeps them.
        sink.pushAnswer(MsgNo);
        // The filter still shows one row at this point, so a count of 3 afterwards comes from the
        // whole table and proves that No removed nothing.
        c.LogClearClick();
        QCOMPARE(queryValue(QStringLiteral("select count(*) from SMS_Record")).toInt(), 3);
        sink.pushAnswer(MsgYes);
        c.LogClearClick();
        QCOMPARE(sink.last().text, QStringLiteral("是否要清除所有的短信记录?"));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from SMS_Record")).toInt(), 0);
        // After clearing, the dataset is closed rather than left showing rows that no longer
        // exist.
        QVERIFY(!c.CDS_Record.active());
    }

    // --- account ----------------------------------------------------------------------------------

    void loginSavesTheAccountOnlyWhenTheGatewayTakesIt()
    {
        // The apostrophe in the password tests that the log-in and the later save treat it as
        // data.
        gw->addAccount(QStringLiteral("东店"), QStringLiteral("p'1"));
        TF_SMS c;
        auto *name = control<QLineEdit>(&c, QStringLiteral("AdvEdit1"));
        auto *password = control<QLineEdit>(&c, QStringLiteral("AdvEdit2"));
        name->setText(QStringLiteral(" "));
        c.LoginClick();
        QCOMPARE(sink.last().text, QStringLiteral("用户名称不能为空,请重新输入！"));
        name->setText(QStringLiteral("东店"));
        password->setText(QStringLiteral("wrong"));
        c.LoginClick();
        QCOMPARE(sink.last().text, QStringLiteral("密码错误，请重新输入！"));
        // The row is written after the gateway has accepted the log-in, so a wrong password cannot
        // replace a working account.
        QCOMPARE(stored("SMS_Name"), QStringLiteral("studio"));
        password->setText(QStringLiteral("p'1"));
        control<QComboBox>(&c, QStringLiteral("ComboBox1"))->setCurrentIndex(1);
        gw->setBalance(1234);
        c.LoginClick();
        QVERIFY(sink.containsText(QStringLiteral("登录成功！")));
        QCOMPARE(queryRow(QStringLiteral("select SMS_Name, SMS_Pass, net from SMS_SYS")), QStringLiteral("东店|p'1|1"));
        QCOMPARE(SMS_Name, QStringLiteral("东店"));
        QCOMPARE(SMS_Net, 1);
        QCOMPARE(Net_Str, QStringLiteral("127.0.0.1:8801")); // from the next start
        // The chosen network is stored in three places: the net column, SMS_Net and this ini
        // entry. Net_Str keeps the address of the current run, so a change that updated it here
        // would fail the line above.
        QCOMPARE(IniFile(apppaths::sysSetup2Ini()).readString(QStringLiteral("SMS"), QStringLiteral("Net")), smsNetworkHosts(1));
        // The label shows a tenth of the gateway's balance with the remainder dropped: 1234 gives
        // 123.
        QCOMPARE(control<QLabel>(&c, QStringLiteral("Label18"))->text(), QStringLiteral("123条"));
    }

    void passwordChangeChecksThenSaves()
    {
        // Each case breaks one rule and satisfies the rest, so its message can come from that
        // check alone. The last one has a well-formed but wrong old password.
        struct Case {
            const char *old, *fresh, *confirm, *message;
        } cases[] = {
            {"", "n", "n", "原始密码不能为空！"},
            {"pw", "", "", "新密码不能为空，请重新输入！"},
            {"pw", "n1", "n2", "两次输入的密码不相同，请重新输入！"},
            {"px", "n1", "n1", "原始密码不能正确，请重新输入！"},
        };
        for (const Case &k : cases) {
            TF_SMS_Pass dlg;
            control<QLineEdit>(&dlg, QStringLiteral("AdvEdit1"))->setText(QString::fromUtf8(k.old));
            control<QLineEdit>(&dlg, QStringLiteral("AdvEdit2"))->setText(QString::fromUtf8(k.fresh));
            control<QLineEdit>(&dlg, QStringLiteral("AdvEdit3"))->setText(QString::fromUtf8(k.confirm));
            dlg.Button1Click();
            QCOMPARE(sink.last().text, QString::fromUtf8(k.message));
            // A result of 0 means the dialog was not accepted, so the operator can correct the
            // fields and try again.
            QCOMPARE(dlg.result(), 0);
        }
        TF_SMS_Pass dlg;
        control<QLineEdit>(&dlg, QStringLiteral("AdvEdit1"))->setText(QStringLiteral("pw"));
        control<QLineEdit>(&dlg, QStringLiteral("AdvEdit2"))->setText(QStringLiteral("新'pw"));
        control<QLineEdit>(&dlg, QStringLiteral("AdvEdit3"))->setText(QStringLiteral("新'pw"));
        // The fields pass the dialog's own checks, but the gateway refuses. The stored password
        // must then stay as it was, or the account would no longer match the one the gateway
        // knows.
        dlg.Button1Click(); // the gateway has no log-in yet
        QCOMPARE(sink.last().text, QStringLiteral("用户还未登录，请先登录！"));
        QCOMPARE(stored("SMS_Pass"), QStringLiteral("pw"));
        // 0 is the success code here. Once logged in, the same dialog with the same fields
        // succeeds on the second click.
        QCOMPARE(SMS_dl(QStringLiteral("studio"), QStringLiteral("pw"), QStringLiteral("h:1")), 0);
        dlg.Button1Click();
        QCOMPARE(sink.last().text, QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(stored("SMS_Pass"), QStringLiteral("新'pw"));
        QCOMPARE(SMS_Pass, QStringLiteral("新'pw"));
        // The next message logs in with it.
        QString why;
        QCOMPARE(SMS_CheckContent(QStringLiteral("测试"), why), 0);
        QCOMPARE(gw->loggedInUser(), QStringLiteral("studio"));
    }

    // --- imports ----------------------------------------------------------------------------------

    void spreadsheetColumnStopsAtItsFirstEmptyCell()
    {
        const QString path = tmp.filePath(QStringLiteral("numbers.xlsx"));
        // The phones are stored as numbers, as a spreadsheet would hold them, and must come out as
        // 13800001111 with no decimals or exponent. The fourth row's empty cell ends the column,
        // so the fifth number is not taken although it is valid.
        QVERIFY(writeXlsx(path, {{QStringLiteral("甲"), 13800001111.0},
                                 {QStringLiteral("乙"), QStringLiteral(" 13900002222 ")},
                                 {QStringLiteral("丙"), 13700003333.0},
                                 {QStringLiteral("丁"), QVariant()},
                                 {QStringLiteral("戊"), 13600005555.0}}));
        TF_SMS_Excel dlg;
        QCOMPARE(sink.count(), 0); // no spreadsheet program is needed
        // Columns count from 1, so "2" is the phone column beside the names.
        control<QLineEdit>(&dlg, QStringLiteral("Edit1"))->setText(QStringLiteral("2"));
        QVERIFY(dlg.openFile(path));
        QCOMPARE(dlg.outcome().text, QStringLiteral("13800001111\n13900002222\n13700003333"));
        QCOMPARE(control<QLabel>(&dlg, QStringLiteral("Label_Count"))->text(), QStringLiteral("共有3个电话"));
        // Another column imports again; 0 or an empty box leaves the list.
        control<QLineEdit>(&dlg, QStringLiteral("Edit1"))->setText(QStringLiteral("1"));
        // The name column has no gap, so all five rows come through. Setting the box is enough to
        // import again, without reopening the file.
        QCOMPARE(dlg.outcome().text.split(QLatin1Char('\n')).size(), 5);
        control<QLineEdit>(&dlg, QStringLiteral("Edit1"))->setText(QStringLiteral("0"));
        QCOMPARE(dlg.outcome().text.split(QLatin1Char('\n')).size(), 5);
        // An unreadable file says why.
        const QString bad = tmp.filePath(QStringLiteral("bad.xls"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        QVERIFY(!dlg.openFile(bad));
        QVERIFY(sink.last().text.startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
        // The text has to be longer than its fixed opening, so that a reason really follows it.
        QVERIFY(sink.last().text.size() > QStringLiteral("打开EXCEL失败,错误信息:").size());
        QCOMPARE(sink.last().icon, MsgIcon::Critical);
        QCOMPARE(sink.last().title, QStringLiteral("系统提示"));
        QVERIFY(!sink.containsText(QStringLiteral("您没有安装Excell,不能进行导入操作")));

        // Through the centre: the list becomes the dialog's numbers.
        lists::setDialogRunner([&](QDialog *d) {
            // The runner stands in for showing the dialog, so no modal loop blocks the test. It
            // gets the very dialog the centre created, and returning Accepted makes the centre
            // take over its numbers.
            auto *x = qobject_cast<TF_SMS_Excel *>(d);
            control<QLineEdit>(x, QStringLiteral("Edit1"))->setText(QStringLiteral("2"));
            x->openFile(path);
            return int(QDialog::Accepted);
        });
        TF_SMS c;
        c.ImportExcelClick();
        QCOMPARE(text(&c, "Memo_Tel"), QStringLiteral("13800001111\n13900002222\n13700003333"));
    }

    // The operator's edits of the numbers are counted, kept by a box that
    // asks for no column and replaced by the next import.
    void editedNumbersAreCountedAndKept()
    {
        const QString path = tmp.filePath(QStringLiteral("edited.xlsx"));
        QVERIFY(writeXlsx(path, {{QStringLiteral("甲"), 13800001111.0}, {QStringLiteral("乙"), 13900002222.0}}));
        TF_SMS_Excel dlg;
        auto *column = control<QLineEdit>(&dlg, QStringLiteral("Edit1"));
        column->setText(QStringLiteral("2"));
        QVERIFY(dlg.openFile(path));
        auto *memo = control<QPlainTextEdit>(&dlg, QStringLiteral("Memo1"));
        auto *counter = control<QLabel>(&dlg, QStringLiteral("Label_Count"));
        QCOMPARE(counter->text(), QStringLiteral("共有2个电话"));
        memo->moveCursor(QTextCursor::End);
        // Real key events are used so that the edit reaches the counter and the state the way an
        // operator's typing does.
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("13700003333"));
        QCOMPARE(counter->text(), QStringLiteral("共有3个电话"));
        QCOMPARE(dlg.numbersState().numbers, memo->toPlainText());
        column->setText(QString());
        QCOMPARE(dlg.outcome().text, QStringLiteral("13800001111\n13900002222\n13700003333"));
        // The emptied box does not change the remembered column: it stays 2, and the typed third
        // number survives.
        QCOMPARE(dlg.state().column, 2);
        // QLineEdit reports a change only when its text differs, so the box had to be emptied
        // first for "2" to import again. The import discards the typed number, and the count falls
        // from 3 to 2.
        column->setText(QStringLiteral("2"));
        QCOMPARE(counter->text(), QStringLiteral("共有2个电话"));
    }

    void textFileSplitsAtTheChosenSeparator()
    {
        const QString path = tmp.filePath(QStringLiteral("numbers.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("  13800001111,13900002222;13700003333 \r\n").toUtf8());
        f.close();
        TF_SMS_Txt dlg;
        QVERIFY(dlg.openFile(path));
        // Until a separator is chosen the text stays on one line. Only the outer spaces and the
        // line ending are removed.
        QCOMPARE(dlg.outcome().text, QStringLiteral("13800001111,13900002222;13700003333"));
        dlg.chooseSeparator(TF_SMS_Txt::Comma);
        QCOMPARE(dlg.outcome().text, QStringLiteral("13800001111\n13900002222;13700003333"));
        dlg.chooseSeparator(TF_SMS_Txt::Semicolon); // each choice starts from the file's text
        QCOMPARE(dlg.outcome().text, QStringLiteral("13800001111,13900002222\n13700003333"));
        // The separator may be several characters long and is matched as a whole. "222;" cuts
        // 13900002222 down to 13900002, which shows that the split does not look at what a number
        // is.
        control<QLineEdit>(&dlg, QStringLiteral("Edit1"))->setText(QStringLiteral("222;"));
        dlg.chooseSeparator(TF_SMS_Txt::Other);
        dlg.otherSeparatorLeft();
        QCOMPARE(dlg.outcome().text, QStringLiteral("13800001111,13900002\n13700003333"));
        // The count goes by lines, so the first line, with two entries still joined by a comma,
        // counts as one.
        QCOMPARE(control<QLabel>(&dlg, QStringLiteral("Label_Count"))->text(), QStringLiteral("共有2个电话"));
    }
};

// This macro creates a QApplication, which the widgets need, as long as QtWidgets is in use. The
// class with Q_OBJECT lives in a .cpp file, so its generated .moc has to be included after it.
QTEST_MAIN(TstSmsCentre)
#include "tst_sms_centre.moc"
