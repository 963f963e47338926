// The add/edit member dialog against a real Pranaserver: the save checks
// with their messages and focused controls, new members in each opening
// mode with payment, discount, debt and commissions read back from the
// database, edits of opened and unopened cards, a duplicate card refused
// with the dialog open, and a scan payment that survives a failed save.

#include "members/members.h"
#include "core/devices/TF_ScanPay.h"
#include "core/devices/U_Pay.h"
#include "core/lists/ListKit.h"
#include "contract/security/PasswordHash.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "core/shell/ShellRegistry.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/pickers/p_Fkts.h"
#include "members/pickers/p_Sfts.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/ScanPaySetup.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using vxpay::SimulatedLibrary;

namespace {

// Type 01 has 365 days and no visit count, 02 has 10 visits and no days, and 05 has neither. A 0
// here means unlimited and is saved on the member as -1. E01 is an opened card with balances and a
// plain-text password, E02 has no open date yet, and J01 serves as introducer.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf, Hylx_zt) values ('01', '年卡', 0, 365, 1200, 10, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf, Hylx_zt) values ('02', '次卡', 10, 0, 500, 0, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf, Hylx_zt) values ('05', '畅游卡', 0, 0, 2000, 0, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Xfje, M_Jf, "
    "M_Skcs, M_Mm, M_Ssje, M_Fkfs, Chain_ID) values "
    "('E01', '已开卡', '02', 7, 30, '2026-11-01', '2026-11-01', '2026-12-01', 0, 88.5, 321, 40, 3, 'old-pw', 500, '现金', '01'),"
    "('E02', '未开卡', '02', 10, -1, '2026-12-01', '', '', 0, 0, 0, 0, 0, '', 500, '现金', '01'),"
    "('J01', '介绍人', '01', -1, 365, '2026-01-01', '2026-01-01', '2027-01-01', 0, 0, 0, 0, 0, '', 1200, '现金', '01')";

// Returns an empty array when the file cannot be opened, so a missing file fails a comparison with
// known content just as an empty one does.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The tests share one server and one database, so new members get card numbers of their own (C..,
// N..). Order matters too: duplicateCardRefusedWithDialogOpen() expects E01 under its fixture name
// and must run before editOpenedCardKeepsMoneyAndTerms() renames it.
class TstMemberAdd : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    // Nothing in this class assigns it directly. It is handed to client below, and
    // pickIntroducer() dereferences it, so it can be used only once client.start() has succeeded.
    TCM *cm = nullptr;
    ClientStateFixture state;
    // What the sub-dialogs answer: the payment prompt's choice and whether
    // each prompt is accepted; the list of prompts that came up.
    bool debtChoice = false;
    // With false, the runner answers Rejected to each dialog, as an operator cancelling would.
    // init() sets it back to true before each test.
    bool acceptPrompts = true;
    // Holds one entry per dialog, with its amounts, such as "Fkts:200.00元", so a test can compare
    // which prompts came up, in what order and with what figures.
    QStringList prompts;

    // A new dialog filled as an operator would for a new member.
    std::unique_ptr<TF_Hygl_HyxxAdd> newDialog(const QString &card, const QString &type)
    {
        // The dialog is returned without being shown. Tests that look at focus or visibility call
        // show() themselves, and must then type the card number again because showing proposes
        // one.
        auto d = std::make_unique<TF_Hygl_HyxxAdd>();
        control<QLineEdit>(d, "AdvEdit_Hykh")->setText(card);
        // The card number is made part of the name, so each new member can be told apart and the
        // stored name code can be predicted from the card.
        control<QLineEdit>(d, "AdvEdit_Hyxm")->setText(QStringLiteral("新会员") + card);
        auto *types = control<QComboBox>(d, "AdvComboBox_Hylx");
        types->setCurrentIndex(types->findText(type));
        // Fills price, points, visits and days from the chosen type. Callers rely on this having
        // happened when they read or overwrite those boxes right after newDialog().
        d->AdvComboBox_HylxChange();
        control<QLineEdit>(d, "AdvEdit_Lxdh")->setText(QStringLiteral("13800000000"));
        return d;
    }

    // Declared after the objects it is built from, because members are constructed in declaration
    // order and destroyed in reverse.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        {
            // The server's settings, before it starts.
            QDir dir(server.dir());
            // Both files are local to this block, so their destructors have flushed and closed
            // them before client.start() runs.
            QFile ini(dir.filePath(QStringLiteral("Pranaserver.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[wechat]\nsource=simulated\nusers_file=wx_users.txt\n");
            QFile users(dir.filePath(QStringLiteral("wx_users.txt")));
            QVERIFY(users.open(QIODevice::WriteOnly));
            // One chat account per line, as id, nickname and place separated by tabs. Two
            // nicknames contain 小 and one is Mike, which gives chatAccountBinding() its counts of
            // 2 and 1.
            users.write("oA1\t小明\t广东 深圳\noA2\t小红\t北京\noB3\tMike\t上海\n");
        }
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture)); // every item allowed
        // Answers the sub-dialogs without showing them. Each branch notes what the dialog
        // displayed before the common answer is returned, so a cancelled prompt is recorded as
        // well.
        lists::setDialogRunner([this](QDialog *d) -> int {
            if (auto *f = qobject_cast<TF_Fkts *>(d)) {
                prompts << QStringLiteral("Fkts:") + control<QLabel>(f, "Label2")->text();
                // Decides what happens to the unpaid part of the price: RadioButton2 leaves it as
                // a debt, RadioButton1 grants it as a discount.
                control<QRadioButton>(f, debtChoice ? "RadioButton2" : "RadioButton1")->setChecked(true);
            } else if (auto *s = qobject_cast<TF_Sfts *>(d)) {
                // The four amounts are joined in a fixed order with the debt second and the
                // discount third. A debt of 300 on 900 paid reads
                // "Sfts:900.00元/300.00元/0.00元/900.00元".
                prompts << QStringLiteral("Sfts:") + control<QLabel>(s, "Label_Hykje")->text() + QLatin1Char('/')
                               + control<QLabel>(s, "Label_Qkje")->text() + QLatin1Char('/')
                               + control<QLabel>(s, "Label_Yhje")->text() + QLatin1Char('/')
                               + control<QLabel>(s, "Label_Ssje")->text();
            } else {
                // Other dialogs are noted by class name. The member picker arrives here as
                // "TF_SelectHy", the entry that pickIntroducer() takes out again.
                prompts << QString::fromLatin1(d->metaObject()->className());
            }
            return acceptPrompts ? QDialog::Accepted : QDialog::Rejected;
        });
    }
    void init()
    {
        sink.clear();
        prompts.clear();
        debtChoice = false;
        acceptPrompts = true;
        // The dialog stores the last opening mode in this file. Left in place, the mode saved by
        // one row would be the preset of the next dialog.
        QFile::remove(apppaths::sysSetupIni());
    }
    void cleanupTestCase()
    {
        client.finish();
    }

    // The first column selects the edit that spoils an otherwise valid form, and the last is the
    // object name of the control that must have the focus after the refusal.
    void saveChecksFocusTheirControl_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("card") << "card" << "会员卡号不能为空，请重新输入！" << "AdvEdit_Hykh";
        QTest::newRow("name") << "name" << "会员姓名不能为空，请重新输入！" << "AdvEdit_Hyxm";
        QTest::newRow("type") << "type" << "会员类型不能为空，请重新输入！" << "AdvComboBox_Hylx";
        QTest::newRow("payment") << "payment" << "付款方式不能为空，请重新输入！" << "AdvComboBox_Fkfs";
        QTest::newRow("password") << "password" << "两次输入的密码不一致，请重新输入！" << "AdvEdit_Mm1";
        QTest::newRow("introducer") << "introducer" << "介绍人不能与会员相同，请重新输入！" << "AdvEdit_Jsr";
    }
    void saveChecksFocusTheirControl()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto d = newDialog(QStringLiteral("C01"), QStringLiteral("年卡"));
        // The window has to be on screen, since the focus and isVisible() checks below depend on
        // it.
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("C01")); // over the number FormShow proposed
        // Parks the focus on the remark box, which none of the rows expects, so the focus found
        // afterwards must have been moved by the refused save.
        control<QLineEdit>(d, "AdvEdit_Bz")->setFocus();
        if (change == QLatin1String("card"))
            control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("  "));
        else if (change == QLatin1String("name"))
            control<QLineEdit>(d, "AdvEdit_Hyxm")->clear();
        else if (change == QLatin1String("type"))
            control<QComboBox>(d, "AdvComboBox_Hylx")->setCurrentIndex(-1);
        else if (change == QLatin1String("payment"))
            control<QComboBox>(d, "AdvComboBox_Fkfs")->setCurrentIndex(-1);
        else if (change == QLatin1String("password"))
            control<QLineEdit>(d, "AdvEdit_Mm1")->setText(QStringLiteral("1")),
                control<QLineEdit>(d, "AdvEdit_Mm2")->setText(QStringLiteral("2"));
        else if (change == QLatin1String("introducer"))
            pickIntroducer(d, QStringLiteral("C01"), QStringLiteral("本人"));
        const QString before = queryRow(QStringLiteral("select count(*) from Member"));
        d->Button1Click();
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        // Checked first because the next line dereferences the pointer.
        QVERIFY(d->focusWidget());
        QCOMPARE(d->focusWidget()->objectName(), focus);
        QVERIFY(d->isVisible());
        // The field checks come before the payment questions, so a refused form must not have
        // raised a prompt.
        QVERIFY(prompts.isEmpty());
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Member")), before);
    }

    void enterMovesOnAndSavesFromTheRemark()
    {
        auto d = newDialog(QStringLiteral("C02"), QStringLiteral("年卡"));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // With the name empty, the save started by Enter in the remark box stops at the name
        // check. The message proves that a save was attempted, and no member is written.
        control<QLineEdit>(d, "AdvEdit_Hyxm")->clear();
        // Visits are unlimited (disabled), so Enter on the type goes to days.
        QTest::keyClick(control<QComboBox>(d, "AdvComboBox_Hylx"), Qt::Key_Return);
        QCOMPARE(d->focusWidget(), control<QLineEdit>(d, "AdvEdit_Ts"));
        QTest::keyClick(control<QLineEdit>(d, "AdvEdit_Bz"), Qt::Key_Return);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("会员姓名不能为空，请重新输入！")});
        QCOMPARE(d->focusWidget(), control<QLineEdit>(d, "AdvEdit_Hyxm"));
    }

    // The price is 1200. Paying 1000 leaves 200, booked as a discount. Paying 900 leaves 300,
    // which becomes a debt, so the discount column stays 0. Paying in full skips the Fkts
    // question.
    void newMemberInEachOpeningMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("debt");
        QTest::addColumn<QString>("dates");     // M_Kkrq|M_Dqrq
        QTest::addColumn<QString>("payment");   // Hylxjfjl Ysje|Ssje|Yhje
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("first visit, full price") << 0 << 1200.0 << false << "|" << "1200|1200|0"
                                                 << QStringList{"Sfts:1200.00元/0.00元/0.00元/1200.00元"};
        // Mode 1 opens the card on the server's day, 2026-12-14, and 365 days later is 2027-12-14.
        QTest::newRow("today, discount") << 1 << 1000.0 << false << "2026-12-14|2027-12-14" << "1200|1000|200"
                                         << QStringList{"Fkts:200.00元", "Sfts:1000.00元/0.00元/200.00元/1000.00元"};
        // Mode 2 counts from the join date the test enters, so 2026-12-10 plus 365 days gives
        // 2027-12-10.
        QTest::newRow("join date, debt") << 2 << 900.0 << true << "2026-12-10|2027-12-10" << "1200|900|0"
                                         << QStringList{"Fkts:300.00元", "Sfts:900.00元/300.00元/0.00元/900.00元"};
    }
    void newMemberInEachOpeningMode()
    {
        QFETCH(int, mode);
        QFETCH(double, paid);
        QFETCH(bool, debt);
        QFETCH(QString, dates);
        QFETCH(QString, payment);
        // This local variable hides the member of the same name, which is why the comparison below
        // has to say this->prompts.
        QFETCH(QStringList, prompts);
        debtChoice = debt;
        // Each mode gets a card of its own, N00 to N02, because the rows write to the same
        // database.
        const QString card = QStringLiteral("N0") + QString::number(mode);
        auto d = newDialog(card, QStringLiteral("年卡"));
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_Yj")->text(), QStringLiteral("1200.00"));
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_Jf")->text(), QStringLiteral("10"));
        QVERIFY(!control<QLineEdit>(d, "AdvEdit_Cs")->isEnabled()); // unlimited visits
        control<QComboBox>(d, "AdvComboBox_Kkms")->setCurrentIndex(mode);
        // The join date differs from today, so modes 1 and 2 cannot give the same open date by
        // accident.
        control<QDateEdit>(d, "DateTimePicker_Jrrq")->setDate(QDate(2026, 12, 10));
        control<QLineEdit>(d, "AdvEdit_Ssje")->setText(QString::number(paid));
        control<QLineEdit>(d, "AdvEdit_Mm1")->setText(QStringLiteral("8888"));
        control<QLineEdit>(d, "AdvEdit_Mm2")->setText(QStringLiteral("8888"));
        control<QComboBox>(d, "AdvComboBox_Xb")->setCurrentIndex(0);
        control<QCheckBox>(d, "CheckBox_Csrq")->setChecked(true);
        control<QDateEdit>(d, "DateTimePicker_Csrq")->setDate(QDate(1990, 2, 3));
        pickIntroducer(d, QStringLiteral("J01"), QStringLiteral("介绍人"));
        // Puts a commission of 50 straight into the dialog's dataset. It must come back from
        // Personnel_Tc once the member is saved.
        d->CDS_Ygtc.appendRecord({QStringLiteral("李顾问"), QStringLiteral("李顾问"), 50.0});
        d->Button1Click();

        QCOMPARE(this->prompts, prompts);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->outcome().card, card);
        // Mode 0 leaves both dates empty until the first visit, so the save is silent. In the
        // other modes one message states the open and expiry dates.
        if (mode == 0)
            QVERIFY(!sink.count()); // nothing to say about dates
        else
            QCOMPARE(sink.texts(), QStringList{QStringLiteral("保存成功！\r开卡时间为：") + dates.section('|', 0, 0)
                                               + QStringLiteral("\r到期时间为：") + dates.section('|', 1, 1)});
        // Visits come back as -1 for unlimited. The last field is a code made from the name: 新会员
        // becomes its pinyin initials xhy and the card number is kept, as in "xhyN01".
        QCOMPARE(queryRow(QStringLiteral("select M_Hymc, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Fkfs, M_Jf, M_Xb, M_Csrq, M_JsrID, "
                                    "M_Mcjm from Member where M_Hykh=")
                     + QuotedStr(card)),
                 QStringLiteral("新会员") + card + QStringLiteral("|01|-1|365|2026-12-10|现金|10|男|1990-02-03|J01|xhy") + card);
        QCOMPARE(queryRow(QStringLiteral("select M_Kkrq, M_Dqrq from Member where M_Hykh=") + QuotedStr(card)), dates);
        // The stored password is hashed, so it is verified against the typed text and not compared
        // with it.
        QVERIFY(security::verifyPassword(QStringLiteral("8888"),
                                         queryRow(QStringLiteral("select M_Mm from Member where M_Hykh=") + QuotedStr(card))));
        QCOMPARE(queryRow(QStringLiteral("select Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje from Hylxjfjl where Hylxjfjl_M_Hykh=")
                     + QuotedStr(card)),
                 payment);
        // There must be one payment row, and it holds the money received, not the price: 1000 in
        // the discount row and 900 in the debt row.
        QCOMPARE(queryRow(QStringLiteral("select count(*), sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_M_Hykh=") + QuotedStr(card)),
                 QStringLiteral("1|") + QString::number(paid));
        QCOMPARE(queryRow(QStringLiteral("select Personnel_Mc, Tc_Je from Personnel_Tc where Tc_Hykh=") + QuotedStr(card)),
                 QStringLiteral("李顾问|50"));
        // A changed opening mode is remembered for the next dialog.
        if (mode != 0)
            QCOMPARE(IniFile(apppaths::sysSetupIni()).readInteger(QStringLiteral("F_Hygl_HyxxAdd"), QStringLiteral("AdvComboBox_Kkms"), -1),
                 mode);
    }

    void unlimitedCardWithoutPaymentAsksNothing()
    {
        auto d = newDialog(QStringLiteral("N10"), QStringLiteral("畅游卡"));
        QVERIFY(!control<QLineEdit>(d, "AdvEdit_Cs")->isEnabled());
        QVERIFY(!control<QLineEdit>(d, "AdvEdit_Ts")->isEnabled());
        // Type 05 costs 2000 by itself, so both price and payment are set to zero to make a join
        // with nothing to pay.
        control<QLineEdit>(d, "AdvEdit_Yj")->setText(QStringLiteral("0.00"));
        control<QLineEdit>(d, "AdvEdit_Ssje")->setText(QStringLiteral("0"));
        // The same empty payment method is refused in saveChecksFocusTheirControl(), where there
        // is a price. With zero amounts it must pass and be stored empty.
        control<QComboBox>(d, "AdvComboBox_Fkfs")->setCurrentIndex(-1);
        d->Button1Click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QVERIFY(prompts.isEmpty());
        // Visits and days are both -1, followed by an empty payment method and an empty open date.
        QCOMPARE(queryRow(QStringLiteral("select M_Cs, M_Ts, M_Fkfs, M_Kkrq from Member where M_Hykh='N10'")), QStringLiteral("-1|-1||"));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh='N10'")), QStringLiteral("0"));
    }

    void cancelledPromptSendsNothing()
    {
        acceptPrompts = false;
        auto d = newDialog(QStringLiteral("N11"), QStringLiteral("年卡"));
        control<QLineEdit>(d, "AdvEdit_Ssje")->setText(QStringLiteral("100"));
        d->Button1Click();
        // 1200 − 100 leaves 1100 to explain. Cancelling this first question ends the save, so the
        // Sfts summary does not follow.
        QCOMPARE(prompts, QStringList{QStringLiteral("Fkts:1100.00元")});
        QVERIFY(d->result() != QDialog::Accepted);
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Member where M_Hykh='N11'")), QStringLiteral("0"));
    }

    void duplicateCardRefusedWithDialogOpen()
    {
        // Row counts of the four tables a join writes to, plus the sum of the balances, in one
        // string. Comparing it again after the refusal shows that no part of the join was left
        // behind.
        const QString before = queryRow(QStringLiteral("select count(*), sum(M_Money) from Member")) + QLatin1Char('/')
            + queryRow(QStringLiteral("select count(*) from Hyjfjl")) + QLatin1Char('/')
            + queryRow(QStringLiteral("select count(*) from Hylxjfjl")) + QLatin1Char('/')
            + queryRow(QStringLiteral("select count(*) from Personnel_Tc"));
        auto d = newDialog(QStringLiteral("E01"), QStringLiteral("年卡"));
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Showing the dialog replaced the number with a proposed one, so the taken number is typed
        // again.
        control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("E01"));
        control<QLineEdit>(d, "AdvEdit_Hyxm")->setText(QStringLiteral("重复"));
        // A commission is added so that the unchanged Personnel_Tc count below means something:
        // the refusal must drop this row as well.
        d->CDS_Ygtc.appendRecord({QStringLiteral("李顾问"), QStringLiteral("李顾问"), 20.0});
        d->Button1Click();
        QVERIFY(d->isVisible());
        QVERIFY(d->result() != QDialog::Accepted);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("服务器返回提示！会员卡号[E01]已经存在，请重新输入！")});
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_Hyxm")->text(), QStringLiteral("重复")); // kept as typed
        QCOMPARE(queryRow(QStringLiteral("select count(*), sum(M_Money) from Member")) + QLatin1Char('/')
                     + queryRow(QStringLiteral("select count(*) from Hyjfjl")) + QLatin1Char('/')
                     + queryRow(QStringLiteral("select count(*) from Hylxjfjl")) + QLatin1Char('/')
                     + queryRow(QStringLiteral("select count(*) from Personnel_Tc")),
                 before);
        // The row counts would not reveal an overwrite of the existing member, so its name is
        // checked too.
        QCOMPARE(queryRow(QStringLiteral("select M_Hymc from Member where M_Hykh='E01'")), QStringLiteral("已开卡"));
    }

    void editOpenedCardKeepsMoneyAndTerms()
    {
        // These columns hold the money, points, visits and terms of the card. The edit must return
        // them exactly as they were.
        const QString keep = QStringLiteral("select M_Money, M_Xfje, M_Jf, M_Skcs, M_Cs, M_Ts, M_Ssje from Member "
                                            "where M_Hykh='E01'");
        const QString before = queryRow(keep);
        const QString payments = queryRow(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh='E01'"));
        // This runner plays the operator inside editMember(). It rejects the dialog as soon as one
        // expectation fails, which makes editMember() return false and the test fail outside the
        // lambda.
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            auto *d = qobject_cast<TF_Hygl_HyxxAdd *>(dlg);
            if (!d)
                return QDialog::Rejected;
            // Edit mode of an opened card: the open date replaces visits and days.
            prompts << QStringLiteral("edit");
            // For an opened card the visits box is hidden, the open date shown, and expiry,
            // payment and type are locked. The password box must start empty. isVisibleTo(d) tells
            // whether a control would show along with the dialog, which works although the dialog
            // itself is not on screen.
            if (d->mode() == TF_Hygl_HyxxAdd::Mode::Add || control<QLineEdit>(d, "AdvEdit_Cs")->isVisibleTo(d)
                || !control<QDateEdit>(d, "DateTimePicker_Kkrq")->isVisibleTo(d)
                || control<QDateEdit>(d, "DateTimePicker_Dqrq")->isEnabled()
                || control<QLineEdit>(d, "AdvEdit_Ssje")->isEnabled()
                || control<QComboBox>(d, "AdvComboBox_Hylx")->isEnabled()
                || !control<QLineEdit>(d, "AdvEdit_Mm1")->text().isEmpty()
                || control<QCheckBox>(d, "CheckBox2")->isVisibleTo(d))
                return QDialog::Rejected;
            control<QLineEdit>(d, "AdvEdit_Hyxm")->setText(QStringLiteral("改名"));
            // E01 has 30 days, so opening on 2026-11-10 moves the expiry from 2026-12-01 to
            // 2026-12-10.
            control<QDateEdit>(d, "DateTimePicker_Kkrq")->setDate(QDate(2026, 11, 10));
            d->Button1Click();
            return d->result();
        });
        const bool ok = memberactions::editMember(nullptr, QStringLiteral("E01"));
        QVERIFY(!shell::enrolDialog(shell::EnrolKind::Member)); // the dialog is gone
        // The shared runner goes back before ok is checked, because a failing QVERIFY leaves the
        // function at once and later tests would meet this runner.
        initTestCase_runner();
        QVERIFY(ok);
        QCOMPARE(queryRow(keep), before);
        // Untouched password boxes keep the password (a value stored before
        // hashing existed may come back in the hashed form).
        QVERIFY(security::verifyPassword(QStringLiteral("old-pw"), queryRow(QStringLiteral("select M_Mm from Member where M_Hykh='E01'"))));
        // The number of payment rows must not change, as editing a member takes no money.
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh='E01'")), payments);
        // The expiry follows the edited open date by the card's days.
        QCOMPARE(queryRow(QStringLiteral("select M_Hymc, M_Kkrq, M_Dqrq, M_Mcjm from Member where M_Hykh='E01'")),
                 QStringLiteral("改名|2026-11-10|2026-12-10|gm"));
        QVERIFY(sink.texts().isEmpty());
    }

    // As long as a card has no open date its terms can still be changed: E02 goes from 10 visits
    // to 15, while its unlimited days stay locked.
    void editUnopenedCardChangesTerms()
    {
        lists::setDialogRunner([](QDialog *dlg) -> int {
            auto *d = qobject_cast<TF_Hygl_HyxxAdd *>(dlg);
            // The null test stands first, so the lookups after it run only on a dialog of the
            // expected class.
            if (!d || !control<QLineEdit>(d, "AdvEdit_Cs")->isVisibleTo(d) || !control<QLineEdit>(d, "AdvEdit_Cs")->isEnabled()
                || control<QLineEdit>(d, "AdvEdit_Ts")->isEnabled())
                return QDialog::Rejected; // visits 10 shown, days -1 disabled
            control<QLineEdit>(d, "AdvEdit_Cs")->setText(QStringLiteral("15"));
            control<QLineEdit>(d, "AdvEdit_Mm1")->setText(QStringLiteral("new"));
            control<QLineEdit>(d, "AdvEdit_Mm2")->setText(QStringLiteral("new"));
            d->Button1Click();
            return d->result();
        });
        const bool ok = memberactions::editMember(nullptr, QStringLiteral("E02"));
        initTestCase_runner();
        QVERIFY(ok);
        // Visits are changed, days are still -1, and both dates stay empty, so the edit has not
        // opened the card.
        QCOMPARE(queryRow(QStringLiteral("select M_Cs, M_Ts, M_Kkrq, M_Dqrq from Member where M_Hykh='E02'")),
                 QStringLiteral("15|-1||"));
        // Typing a password in both boxes replaces the stored one, the counterpart to the
        // untouched boxes in the test before.
        QVERIFY(security::verifyPassword(QStringLiteral("new"), queryRow(QStringLiteral("select M_Mm from Member where M_Hykh='E02'"))));
    }

    void scanPaymentSurvivesFailedSave()
    {
        useSimulatedScanPay(ScanPayKind::Zfb);

        auto d = newDialog(QStringLiteral("E01"), QStringLiteral("次卡")); // a taken number: the save fails
        auto *methods = control<QComboBox>(d, "AdvComboBox_Fkfs");
        methods->setCurrentIndex(methods->findText(QStringLiteral("支付宝")));
        int scans = 0;
        // Has to be armed before Button1Click(), because the scan dialog comes up and is answered
        // within that call.
        onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("28123456789"));
            s->save();
        });
        d->Button1Click();
        QCOMPARE(scans, 1);
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        const QString orderNo = SimulatedLibrary::charges().first().orderNo;
        // The money was taken before the save was refused, so the dialog must hold on to the order
        // number. The next attempt books that order instead of charging again.
        QCOMPARE(d->pendingOrderNo(), orderNo);
        QVERIFY(d->result() != QDialog::Accepted);
        QVERIFY(sink.containsText(QStringLiteral("服务器返回提示！会员卡号[E01]已经存在，请重新输入！")));

        // The operator corrects the number and saves again: no second scan.
        sink.clear();
        control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("N20"));
        // Catches a scan dialog that should not appear. It would raise scans to 2 and close the
        // dialog, so a second request fails the check below instead of waiting for input.
        QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        d->Button1Click();
        // The timer is deleted only while its handler has not run. Left armed, it could answer a
        // scan dialog in a later test.
        if (scans == 1)
            delete stray; // never fired
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(scans, 1);
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        // Exactly one payment row carries the order number, for 500, the price of 次卡, even though
        // two saves were tried.
        QCOMPARE(queryRow(QStringLiteral("select count(*), max(Hyjfjl_Fkdh), sum(Hyjfjl_Jfje), max(Hyjfjl_Fkfs) from Hyjfjl "
                                    "where Hyjfjl_Fkdh=")
                     + QuotedStr(orderNo)),
                 QStringLiteral("1|") + orderNo + QStringLiteral("|500|支付宝"));
        // The payment belongs to the corrected card number, not to E01, for which it was first
        // requested.
        QCOMPARE(queryRow(QStringLiteral("select Hyjfjl_M_Hykh from Hyjfjl where Hyjfjl_Fkdh=") + QuotedStr(orderNo)),
                 QStringLiteral("N20"));
        QFile::remove(apppaths::sysSetupIni());
    }

    // The join paid by scan is refused for a taken number, the operator
    // types another and closes the dialog: the paid order stays with that
    // number (the operator is told), and the next join under it books the
    // order without a second scan.
    void closedJoinKeepsItsOrderForTheTypedNumber()
    {
        useSimulatedScanPay(ScanPayKind::Zfb);
        const auto payByAlipay = [](TF_Hygl_HyxxAdd *d) {
            auto *methods = control<QComboBox>(d, "AdvComboBox_Fkfs");
            methods->setCurrentIndex(methods->findText(QStringLiteral("支付宝")));
        };
        int scans = 0;
        // Kept outside the block because the dialog that knows the order number is destroyed at
        // its end.
        QString orderNo;
        {
            auto d = newDialog(QStringLiteral("E01"), QStringLiteral("次卡"));
            payByAlipay(d.get());
            onModal<TF_ScanPay>([&](TF_ScanPay *s) {
                ++scans;
                control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("28123456789"));
                s->save();
            });
            d->Button1Click();
            orderNo = d->pendingOrderNo();
            // The number is changed after the refused save without saving again, so the kept order
            // has to follow what stands in the box when the dialog closes.
            control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("N21"));
            // Removes the refusal, so the single message counted below can only come from closing
            // the dialog.
            sink.clear();
            // Escape rejects a QDialog. Here that must also store the paid order and tell the
            // operator.
            QTest::keyClick(d.get(), Qt::Key_Escape);
        }
        QCOMPARE(scans, 1);
        QVERIFY(!orderNo.isEmpty());
        QCOMPARE(sink.texts().size(), 1);
        QVERIFY2(sink.last().text.contains(orderNo), qPrintable(sink.last().text));

        // A new dialog with the same type and payment method. All it shares with the closed one is
        // the card number, and that must be enough to find the paid order.
        auto again = newDialog(QStringLiteral("N21"), QStringLiteral("次卡"));
        payByAlipay(again.get());
        // As in the test before, this handler turns an unwanted second scan into a failed count.
        QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
            ++scans;
            s->reject();
        });
        again->Button1Click();
        if (scans == 1)
            delete stray; // never fired
        QVERIFY2(again->result() == QDialog::Accepted, qPrintable(sink.texts().join(QLatin1Char('\n'))));
        QCOMPARE(scans, 1);
        // One row under N21 for 500: the order paid in the first dialog was booked once, by the
        // second.
        QCOMPARE(queryRow(QStringLiteral("select count(*), max(Hyjfjl_M_Hykh), sum(Hyjfjl_Jfje) from Hyjfjl where Hyjfjl_Fkdh=")
                     + QuotedStr(orderNo)),
                 QStringLiteral("1|N21|500"));
        QFile::remove(apppaths::sysSetupIni());
    }

    void chatAccountBinding()
    {
        auto d = newDialog(QStringLiteral("N40"), QStringLiteral("次卡"));
        QVERIFY(!control<QLineEdit>(d, "AdvEdit_OpenID")->isEnabled());
        control<QCheckBox>(d, "CheckBox_Wx")->setChecked(true);
        // setChecked() does not emit clicked(), so the click handler is called directly. The
        // account boxes stay disabled until it has run.
        d->CheckBox_WxClick();
        QVERIFY(control<QLineEdit>(d, "AdvEdit_OpenID")->isEnabled() && control<QPushButton>(d, "SpeedButton_Wx")->isEnabled());
        d->SpeedButton_WxClick();
        QVERIFY(control<QWidget>(d, "Panel1")->isVisibleTo(d.get()));
        // A search text of blanks counts as empty. It is refused with a message and must not raise
        // the search counter.
        control<QLineEdit>(d, "AdvEdit_WxSelect")->setText(QStringLiteral("  "));
        d->SpeedButton9Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("查询条件不能为空，请重新输入！")});
        QCOMPARE(d->state().wxSelect, 0);
        control<QLineEdit>(d, "AdvEdit_WxSelect")->setText(QStringLiteral("小"));
        d->SpeedButton9Click();
        QCOMPARE(d->Cds_WxSelect.recordCount(), 2);
        QCOMPARE(d->state().wxSelect, 1);
        // The text is found although it has blanks around it and differs in case from the stored
        // Mike.
        control<QLineEdit>(d, "AdvEdit_WxSelect")->setText(QStringLiteral(" mike "));
        d->SpeedButton9Click();
        QCOMPARE(d->Cds_WxSelect.recordCount(), 1);
        // The counter rises by one with each search carried out, here 1 and then 2, and goes back
        // to 0 when the search panel is opened anew.
        QCOMPARE(d->state().wxSelect, 2);
        // A double-click takes the current row, closes the panel and copies nickname and id into
        // the form.
        d->DBGridEh3DblClick();
        QVERIFY(!control<QWidget>(d, "Panel1")->isVisibleTo(d.get()));
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_NickName")->text(), QStringLiteral("Mike"));
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_OpenID")->text(), QStringLiteral("oB3"));
        d->SpeedButton_WxClick(); // a new search session
        QCOMPARE(d->state().wxSelect, 0);
        d->SpeedButton10Click();
        d->Button1Click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // The account picked earlier is saved even though the search was opened a second time
        // without a new choice.
        QCOMPARE(queryRow(QStringLiteral("select OpenID, NickName from Member where M_Hykh='N40'")), QStringLiteral("oB3|Mike"));
    }

    void laterFailureIsNamedAndTheSaveStands()
    {
        // Fingerprints are written after the save; an unreachable face
        // terminal is reported by name and does not undo the member.
        IniFile ini(apppaths::sysSetupIni());
        // init() removed the settings file, so the face terminal is switched on for this test
        // alone. The file is deleted again at the end.
        ini.writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), true);
        ini.writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), QStringLiteral("127.0.0.9"));
        // Declared before the dialog, which is given a pointer to it, so that the engine outlives
        // the dialog on every way out of the function.
        SimulatedFingerprintEngine engine;
        auto d = newDialog(QStringLiteral("N30"), QStringLiteral("次卡"));
        d->setFingerprintEngine(&engine);
        control<QLineEdit>(d, "Edit_ID")->setText(QStringLiteral("77001"));
        // Builds a small JPEG in memory. Its exact bytes are kept in order to compare them with
        // the saved picture file.
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG");
        QVERIFY(photo::setPhoto(control<QLabel>(d, "Image_zp"), jpeg));
        // The dialog can be found as the member enrolment target as soon as it exists, without
        // being shown. After d.reset() below the same lookup has to return null.
        QCOMPARE(shell::enrolDialog(shell::EnrolKind::Member), d.get());
        d->enrolFinger(2);
        QCOMPARE(d->fingerUnderEnrolment(), 2);
        const QByteArray tpl = SimulatedFingerprintEngine::templateFor(QStringLiteral("right-index"));
        // The template is stored for the finger being enrolled, number 2, so the places of the
        // other fingers stay empty.
        d->setTemplate(d->fingerUnderEnrolment(), tpl);
        d->Button1Click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        // There is a single message: it says that the member was saved and names the step that
        // failed, so the operator does not enter the member again.
        QCOMPARE(sink.count(), 1);
        QVERIFY2(sink.last().text.startsWith(QStringLiteral("会员信息已保存，但以下操作未完成：\r更新人脸设备")),
                 qPrintable(sink.last().text));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Member where M_Hykh='N30'")), QStringLiteral("1"));
        // The leading separator stands for an empty FingerPrint1. The second column holds the
        // template in the engine's encoded form, not the raw bytes passed to setTemplate().
        QCOMPARE(queryRow(QStringLiteral("select FingerPrint1, FingerPrint2 from Member where M_Hykh='N30'")),
                 QStringLiteral("|") + engine.EncodeTemplate1(tpl));
        // The template is also kept as a file named after card and finger. There must be none for
        // finger 1, which was not enrolled.
        QVERIFY(QFile::exists(apppaths::file(QStringLiteral("FingerPrint/N30_2.tpl"))));
        QVERIFY(!QFile::exists(apppaths::file(QStringLiteral("FingerPrint/N30_1.tpl"))));
        d.reset();
        QVERIFY(!shell::enrolDialog(shell::EnrolKind::Member));
        // The picture file has to match byte for byte, so the photo is stored as given and not
        // compressed again.
        QCOMPARE(readFile(apppaths::file(QStringLiteral("Picture/N30.jpg"))), jpeg);
        QFile::remove(apppaths::sysSetupIni());
    }

private:
    // The introducer as the member picker hands it back ("选择介绍人").
    void pickIntroducer(const std::unique_ptr<TF_Hygl_HyxxAdd> &d, const QString &card, const QString &name)
    {
        // The dialog takes the chosen member from this shared dataset, so filling it beforehand
        // replaces a choice made in the picker.
        DataSet &picked = cm->CDS_SelectHy;
        // An earlier call may have left the dataset open, so it is closed before its fields are
        // defined again.
        picked.close();
        picked.createDataSet({{QStringLiteral("M_Hykh"), FieldType::String, 20}, {QStringLiteral("M_Hymc"), FieldType::String, 50}});
        picked.appendRecord({card, name});
        // Opens the picker through the runner, which must answer Accepted for the choice to count.
        // Tests therefore call this helper while acceptPrompts is true.
        control<QPushButton>(d, "SpeedButton3")->click();
        // Takes the picker out of the record, so the tests compare payment prompts alone.
        prompts.removeAll(QStringLiteral("TF_SelectHy"));
        // The box shows the name while the form keeps the card number behind it. That number is
        // what the save compares with the member's own card and writes to M_JsrID.
        QCOMPARE(control<QLineEdit>(d, "AdvEdit_Jsr")->text(), name);
        QCOMPARE(d->form().introducerId, card);
    }

    // Puts a shared runner back after a test has used its own. It is simpler than the first one:
    // the Sfts entry has no amounts and other dialogs are not recorded, so tests that compare
    // those amounts must run before the edit tests.
    void initTestCase_runner()
    {
        lists::setDialogRunner([this](QDialog *d) -> int {
            if (auto *f = qobject_cast<TF_Fkts *>(d)) {
                prompts << QStringLiteral("Fkts:") + control<QLabel>(f, "Label2")->text();
                control<QRadioButton>(f, debtChoice ? "RadioButton2" : "RadioButton1")->setChecked(true);
            } else if (qobject_cast<TF_Sfts *>(d)) {
                prompts << QStringLiteral("Sfts");
            }
            return acceptPrompts ? QDialog::Accepted : QDialog::Rejected;
        });
    }
};

// Expands to a main() that creates the application object and runs the private slots in
// declaration order, which the tests above depend on.
QTEST_MAIN(TstMemberAdd)
#include "tst_member_add.moc"
