// Membership renewal through its dialog against a real Pranaserver: the
// term table (renewal on and after the expiry day, unlimited and limited
// visits, a card not yet opened, a type change to a cheaper type, an
// unlimited type meeting an expiry, custom renewal with a past expiry)
// checked on the packet the dialog sends and then in the database; the
// stored-value refusal on both sides; a scan payment kept across a failed
// save.

#include "members/members.h"
#include "core/devices/TF_ScanPay.h"
#include "core/devices/U_Pay.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "members/member/p_Hygl_Hjts.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/pickers/p_Fkts.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ScanPaySetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using vxpay::SimulatedLibrary;

namespace {

// The rows are inputs to the expected strings further down, so changing a date, price or day count
// here changes the results there. A type with 0 visits or 0 days is unlimited in that respect,
// while a member's row says the same with -1. An empty M_Kkrq is a card not yet opened. The
// statements are one string of adjacent literals, each insert ended by its own semicolon.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('01', '年卡', 0, 365, 1200, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('03', '十次卡', 10, 0, 500, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('05', '畅游卡', 0, 0, 2000, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, Chain_ID) values "
    "('R01', '到期当天', '02', -1, 30, '2026-11-14', '2026-12-14', 0, 0, 0, '01'),"
    "('R02', '已过期', '02', -1, 30, '2026-11-13', '2026-12-13', 1, 0, 0, '01'),"
    "('R03', '不限次', '03', -1, -1, '2026-01-01', '', 0, 0, 0, '01'),"
    "('R04', '剩三次', '03', 3, -1, '2026-01-01', '', 0, 0, 0, '01'),"
    "('R05', '未开卡', '02', -1, 30, '', '', 0, 0, 0, '01'),"
    "('R06', '换便宜卡', '01', -1, 365, '2026-06-01', '2027-06-01', 0, 0, 0, '01'),"
    "('R07', '自定义', '02', -1, 30, '2026-10-01', '2026-10-31', 1, 0, 0, '01'),"
    "('R08', '改不限天', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '01'),"
    "('R09', '扫码', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '01'),"
    "('S01', '储值', '02', -1, 30, '2026-11-20', '2026-12-20', 0, 299.99, 0, '01'),"
    "('K01', '门口开卡', '02', -1, 30, '', '', 0, 0, 0, '01'),"
    "('K02', '改了类型', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '01'),"
    "('K03', '关了再续', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '01')";

} // namespace

// Each case sets operate to a script, calls memberactions::renewMember, and then checks messages,
// prompts, the packet and the database. The dialog runner set in initTestCase plays that script on
// the renewal dialog and answers the prompts that its save raises. All cases share one server and
// one database, so a card renewed in one case stays renewed; termTable counts the renewal records
// per card and needs cards that no earlier case has renewed.
class TstMemberRenewal : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;

    // What the renewal dialog is to do once shown; the prompts it raised.
    std::function<void(TF_Hygl_Hjxf *)> operate;
    // The runner reads this while the renewal dialog is still inside its save, so a case has to
    // set it before calling renewMember.
    int expiryAnswer = 0; // 0 keep, 1 reopen now, 2 reopen later, -1 cancel
    QStringList prompts;
    // Copy of the dialog's data set, taken when operate returns, whether or not the save
    // succeeded. After a dialog with several saves it holds the state following the last one.
    Packet sent;

    // The handler is called directly because Qt does not signal an index change when the chosen
    // type is already the current one, and the terms must be worked out in that case too. A name
    // that is not in the list gives index -1, which clears the selection.
    static void chooseType(TF_Hygl_Hjxf *d, const QString &name)
    {
        auto *types = control<QComboBox>(d, "AdvComboBox_Hylx");
        types->setCurrentIndex(types->findText(name));
        d->AdvComboBox_HylxChange();
    }

    // Members are built in the order they are declared and destroyed in reverse. This one is built
    // from the five before it, so it must stay below them.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture)); // every item allowed
        // Dialogs are told apart by type, and none waits for a person. A renewal dialog is shown,
        // handed to operate and judged by its own result. The two prompts are answered on the
        // spot, while operate is still inside the save that raised them.
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            if (auto *d = qobject_cast<TF_Hygl_Hjxf *>(dlg)) {
                d->show();
                operate(d);
                // Taken while the dialog is still there, because renewMember gives the case no
                // access to the dialog after it returns.
                sent = d->CDS.toPacket();
                d->hide();
                // QDialog's result stays Rejected until something accepts the dialog, so a script
                // that never saves, or whose save is refused, ends as a cancelled renewal.
                return d->result();
            }
            if (auto *f = qobject_cast<TF_Fkts *>(dlg)) {
                prompts << QStringLiteral("Fkts:") + control<QLabel>(f, "Label2")->text();
                return QDialog::Accepted; // 该客户优惠
            }
            if (auto *h = qobject_cast<TF_Hygl_Hjts *>(dlg)) {
                // The three labels are joined with bars to form the single string that the
                // termTable row for R08 compares against.
                prompts << QStringLiteral("Hjts:") + control<QLabel>(h, "Label1")->text() + QLatin1Char('|')
                               + control<QLabel>(h, "Label2")->text() + QLatin1Char('|')
                               + control<QLabel>(h, "Label3")->text();
                if (expiryAnswer < 0)
                    return QDialog::Rejected;
                if (expiryAnswer > 0) {
                    // Setting a radio button from code emits no clicked signal, so the click
                    // handler is called itself. The check box then separates answer 1, ticked,
                    // from answer 2, unticked.
                    h->RadioButton2Click();
                    control<QCheckBox>(h, "CheckBox1")->setChecked(expiryAnswer == 1);
                }
                return QDialog::Accepted;
            }
            // A dialog of another type is refused, so an unexpected one makes the renewal fail
            // instead of stopping the run to wait for input.
            return QDialog::Rejected;
        });
    }
    // Qt Test runs this before every test function and before every row of termTable. It leaves
    // operate alone: the old script refers to local variables of a finished case, so a new script
    // must be set before the next renewMember.
    void init()
    {
        sink.clear();
        prompts.clear();
        sent = Packet();
        expiryAnswer = 0;
    }
    void cleanupTestCase()
    {
        client.finish();
    }

    void termTable_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("type");     // chosen type; "" = custom renewal
        QTest::addColumn<bool>("change");      // 补差价更换类型
        QTest::addColumn<QString>("shown");    // Label_xf_Dqrq1 | Label_xf_cs1 | AdvEdit_Ysje
        QTest::addColumn<QString>("packet");   // M_Hylx|M_Cs|M_Ts|M_Kkrq|M_Dqrq|Ysje|Ssje|Yhje|bz
        QTest::addColumn<QString>("stored");   // M_Hylx|M_Cs|M_Ts|M_Kkrq|M_Dqrq
        QTest::addColumn<QStringList>("prompts");
        const QStringList none;
        // The expiry day still counts as valid: 2026-12-14 plus 30 days is 2027-01-13, and the day
        // total goes from 30 to 60.
        QTest::newRow("on the expiry day") << "R01" << "月卡" << false << "2027-01-13|不限次数|300.00"
                                           << "02|-1|60|2026-11-14|2027-01-13|300|300|0|会籍续费;"
                                           << "02|-1|60|2026-11-14|2027-01-13" << none;
        // An expired card is extended from today, not from its old expiry: 2026-12-14 plus 30 days
        // gives 2027-01-13, where counting from 2026-12-13 would give 2027-01-12. The opening date
        // stays as it was.
        QTest::newRow("after the expiry day") << "R02" << "月卡" << false << "2027-01-13|不限次数|300.00"
                                              << "02|-1|60|2026-11-13|2027-01-13|300|300|0|会籍续费;"
                                              << "02|-1|60|2026-11-13|2027-01-13" << none;
        // The stored -1 is a marker and must not enter the sum: the result is 10 visits, not 9.
        QTest::newRow("unlimited visits to 10") << "R03" << "十次卡" << false << "不限天数|10次|500.00"
                                                << "03|10|-1|2026-01-01||500|500|0|会籍续费;"
                                                << "03|10|-1|2026-01-01|" << none;
        // Visits left are carried over: 3 plus 10 gives 13.
        QTest::newRow("3 visits left") << "R04" << "十次卡" << false << "不限天数|13次|500.00"
                                       << "03|13|-1|2026-01-01||500|500|0|会籍续费;" << "03|13|-1|2026-01-01|" << none;
        // With no opening date there is no expiry to move, so just the days add up, 30 plus 30,
        // and both dates stay empty in the packet and in the table.
        QTest::newRow("not opened") << "R05" << "月卡" << false << "开卡后60天|不限次数|300.00"
                                    << "02|-1|60|||300|300|0|会籍续费;" << "02|-1|60||" << none;
        // A type change replaces the old term instead of adding to it: 30 days from the opening on
        // 2026-06-01 give 2026-07-01. The amount due is 300 less 1200, or -900. With 0 paid, the
        // discount is due less paid, again -900, and this raises the Fkts prompt.
        QTest::newRow("cheaper type, paid 0") << "R06" << "月卡" << true << "2026-07-01|不限次数|-900.00"
                                              << "02|-1|30|2026-06-01|2026-07-01|-900|0|-900|会籍续费;"
                                              << "02|-1|30|2026-06-01|2026-07-01" << QStringList{"Fkts:-900.00元"};
        // The new type has no day limit but the card has an expiry, so the dialog asks what to do
        // with it. The default answer, keep, stores -1 days and still leaves 2026-12-31 in place.
        QTest::newRow("unlimited type keeps expiry")
            << "R08" << "畅游卡" << false << "不限天数|不限次数|2000.00" << "05|-1|-1|2026-12-01|2026-12-31|2000|2000|0|会籍续费;"
            << "05|-1|-1|2026-12-01|2026-12-31"
            << QStringList{"Hjts:由[月卡]续费为[畅游卡]，请选择到期日期处理办法:|到期日期：2026-12-31|开卡后[30]天到期"};
        // Custom days run from the old expiry even when the result is already past: 2026-10-31
        // plus 10 days is 2026-11-10, unlike the type renewal of R02, which starts from today. The
        // day total becomes 30 plus 10.
        QTest::newRow("custom, past expiry") << "R07" << "" << false << "" << "02|-1|40|2026-10-01|2026-11-10|88|88|0|自定义续费;补"
                                             << "02|-1|40|2026-10-01|2026-11-10" << none;
    }
    void termTable()
    {
        QFETCH(QString, card);
        QFETCH(QString, type);
        QFETCH(bool, change);
        QFETCH(QString, shown);
        QFETCH(QString, packet);
        QFETCH(QString, stored);
        QFETCH(QStringList, prompts);
        QString seen;
        // A QCOMPARE that fails in here returns from the lambda alone. The case is marked as
        // failed, but the runner and the checks after renewMember still run.
        operate = [&](TF_Hygl_Hjxf *d) {
            if (type.isEmpty()) {
                control<QRadioButton>(d, "RadioButton2")->setChecked(true);
                d->RadioButton2Click();
                // Days the save refuses give no expiry; whole days do.
                auto *days = control<QLineEdit>(d, "AdvEdit_Kyts");
                // Selecting first makes the typed keys replace whatever the field holds.
                days->selectAll();
                QTest::keyClicks(days, QStringLiteral("2.5"));
                QCOMPARE(control<QLabel>(d, "Label_xf_dqrq2")->text(), QString());
                days->setText(QStringLiteral("10"));
                // QLineEdit::setText does not emit textEdited, so calling the handler makes sure
                // the expiry is worked out before it is read.
                d->AdvEdit_KytsChange();
                QCOMPARE(control<QLabel>(d, "Label_xf_dqrq2")->text(), QStringLiteral("2026-11-10"));
                control<QLineEdit>(d, "AdvEdit_Ssje2")->setText(QStringLiteral("88"));
                control<QLineEdit>(d, "AdvEdit_Bz2")->setText(QStringLiteral("补"));
            } else {
                // Set before the type is chosen, so that the calculation run by chooseType already
                // sees whether this is a type change.
                control<QCheckBox>(d, "CheckBox1")->setChecked(change);
                chooseType(d, type);
                seen = control<QLabel>(d, "Label_xf_Dqrq1")->text() + QLatin1Char('|')
                       + control<QLabel>(d, "Label_xf_cs1")->text() + QLatin1Char('|')
                       + control<QLineEdit>(d, "AdvEdit_Ysje")->text();
                // In the other type rows the paid amount is left as the dialog fills it, equal to
                // the amount due. Here it is set to 0 so that due and paid differ.
                if (change)
                    control<QLineEdit>(d, "AdvEdit_Ssje1")->setText(QStringLiteral("0"));
            }
            d->Button1Click();
        };
        QVERIFY(memberactions::renewMember(nullptr, card));
        QCOMPARE(sink.texts(), QStringList());
        if (!type.isEmpty())
            QCOMPARE(seen, shown);
        // The fetched column has the same name as the member and hides it, so the recorded prompts
        // need this->.
        QCOMPARE(this->prompts, prompts);
        DataSet p;
        p.loadPacket(sent);
        QStringList fields;
        // This order must match the packet column of the table, since the values are joined with
        // bars and compared as one string.
        for (const char *f : {"M_Hylx", "M_Cs", "M_Ts", "M_Kkrq", "M_Dqrq", "Ysje", "Ssje", "Yhje", "bz"})
            fields << p.value(QLatin1String(f)).toString();
        QCOMPARE(fields.join(QLatin1Char('|')), packet);
        QCOMPARE(p.asInteger("Bcj"), change ? 1 : 0);
        // Nothing was paid by scan in these rows, so the packet carries no order number.
        QCOMPARE(p.asString("fkbz"), QString());
        QCOMPARE(queryRow(QStringLiteral("select M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq from Member where M_Hykh=") + QuotedStr(card)),
                 stored);
        // One save leaves exactly one renewal record for the card; a second would mean that it was
        // booked twice.
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh=") + QuotedStr(card)),
                 QStringLiteral("1"));
    }

    // Renewing a month card that has an expiry with the unlimited type raises the expiry prompt,
    // which is answered with cancel. Checking that exactly one prompt came shows that the save
    // stopped there and not earlier.
    void expiryPromptCancelledSavesNothing()
    {
        expiryAnswer = -1;
        const QString before = queryRow(QStringLiteral("select M_Hylx, M_Dqrq from Member where M_Hykh='R09'"));
        operate = [&](TF_Hygl_Hjxf *d) {
            chooseType(d, QStringLiteral("畅游卡"));
            d->Button1Click();
        };
        QVERIFY(!memberactions::renewMember(nullptr, QStringLiteral("R09")));
        QCOMPARE(prompts.size(), 1);
        QCOMPARE(queryRow(QStringLiteral("select M_Hylx, M_Dqrq from Member where M_Hykh='R09'")), before);
    }

    // The balance of 299.99 is one cent below the price of 300, so the refusal is checked right at
    // the limit.
    void storedValueShortRefusedOnBothSides()
    {
        operate = [&](TF_Hygl_Hjxf *d) {
            auto *methods = control<QComboBox>(d, "AdvComboBox_Fkfs1");
            // Pins the stored-value card as the last entry of the payment list.
            QCOMPARE(methods->itemText(methods->count() - 1), QStringLiteral("储值卡"));
            chooseType(d, QStringLiteral("月卡"));
            methods->setCurrentIndex(methods->findText(QStringLiteral("储值卡")));
            d->Button1Click();
            QVERIFY(d->result() != QDialog::Accepted);
        };
        QVERIFY(!memberactions::renewMember(nullptr, QStringLiteral("S01")));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("卡内余额不足，不能选择储值卡结账！")});

        // The same packet sent past the dialog: the server refuses it too.
        renewal::RenewalInput in;
        // These are the terms the dialog would reach for S01: 30 plus 30 days, and 2026-12-20 plus
        // 30 days gives 2027-01-19.
        in.typeId = QStringLiteral("02");
        in.typeName = QStringLiteral("月卡");
        in.visits = -1;
        in.days = 60;
        in.openDate = QStringLiteral("2026-11-20");
        in.expiry = QStringLiteral("2027-01-19");
        in.due = in.paid = 300;
        in.payment = QStringLiteral("储值卡");
        in.card = QStringLiteral("S01");
        // The member's terms as read before the renewal. They match the S01 row exactly, so the
        // refusal is not about a membership that changed in the meantime.
        in.read = {QStringLiteral("02"), QStringLiteral("2026-12-20"), QStringLiteral("2026-11-20"), 30, -1, 299.99};
        DataSet ds, ygtc;
        renewal::fillRenewalPacket(ds, in, QString(), U_Name, Chain_ID);
        memberjoin::resetCommissions(ygtc);
        QString message;
        const Saving saving = Saving::background();
        // The call has to fail, with the server's text placed in message for the next check.
        QVERIFY(!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyxf_Hj(r, ds.toPacket(), ygtc.toPacket()); },
                            CallOptions{QStringLiteral("服务器返回提示！"), 0, false, true}, &message));
        QVERIFY2(message.contains(QStringLiteral("余额")), qPrintable(message));
        // Balance, days and expiry are still those of the fixture, so the refused call stored
        // nothing.
        QCOMPARE(queryRow(QStringLiteral("select M_Money, M_Ts, M_Dqrq from Member where M_Hykh='S01'")),
                 QStringLiteral("299.99|30|2026-12-20"));
    }

    // The first save takes the payment and then fails; the second must book the same order without
    // charging again. The local scans counts how often the payment dialog appeared and hides the
    // member of that name.
    void scanPaymentSurvivesFailedSave()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        int scans = 0;
        QString orderNo;
        operate = [&](TF_Hygl_Hjxf *d) {
            chooseType(d, QStringLiteral("月卡"));
            auto *methods = control<QComboBox>(d, "AdvComboBox_Fkfs1");
            methods->setCurrentIndex(methods->findText(QStringLiteral("微信")));
            // The first save fails at the server: the member's row is away
            // while the dialog is open.
            QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='R09-away' where M_Hykh='R09'"), Saving::background()));
            // Set up before the save, because the payment dialog opens and has to be answered
            // within the Button1Click call.
            onModal<TF_ScanPay>([&](TF_ScanPay *s) {
                ++scans;
                control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
                s->save();
            });
            d->Button1Click();
            QVERIFY(d->result() != QDialog::Accepted);
            // The payment went through although the save did not, so the dialog must now hold the
            // order number for the next attempt.
            orderNo = d->pendingOrderNo();
            QVERIFY(!orderNo.isEmpty());
            QVERIFY(sink.containsText(QStringLiteral("服务器返回提示！会员卡号[R09]不存在！")));
            QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hykh='R09' where M_Hykh='R09-away'"), Saving::background()));
            // A second payment dialog is not expected. If one comes it is counted and rejected, so
            // the fault shows in the scans check and not as a second charge.
            QTimer *stray = onModal<TF_ScanPay>([&](TF_ScanPay *s) {
                ++scans;
                s->reject();
            });
            d->Button1Click();
            // A count of 1 means that this second watcher never ran. Its timer is removed here so
            // that it cannot answer a payment dialog of a later case.
            if (scans == 1)
                delete stray;
        };
        QVERIFY(memberactions::renewMember(nullptr, QStringLiteral("R09")));
        QCOMPARE(scans, 1);
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
        QCOMPARE(SimulatedLibrary::charges().first().orderNo, orderNo);
        DataSet p;
        p.loadPacket(sent);
        // The order number travels to the server in fkbz, and the payment record is then found
        // under the same number.
        QCOMPARE(p.asString("fkbz"), orderNo);
        QCOMPARE(queryRow(QStringLiteral("select count(*), sum(Hyjfjl_Jfje), max(Hyjfjl_M_Hykh) from Hyjfjl where Hyjfjl_Fkdh=")
                     + QuotedStr(orderNo)),
                 QStringLiteral("1|300|R09"));
        // Takes the setup file away so that its settings do not reach the next case. A failed
        // check returns before this line.
        QFile::remove(apppaths::sysSetupIni());
    }

private:
    // The month card by WeChat, saved with the 保存 button; the scan, when
    // one comes, is paid with a code.
    int scans = 0;
    // The watcher is armed before the click, since a payment dialog would open during it. QPointer
    // turns null if the timer has been deleted by then, so the test afterwards never touches a
    // dead object.
    void saveByWeChat(TF_Hygl_Hjxf *d)
    {
        const QPointer<QTimer> scan = onModal<TF_ScanPay>([this](TF_ScanPay *s) {
            ++scans;
            control<QLineEdit>(s, "AdvEdit4")->setText(QStringLiteral("13012345678"));
            s->save();
        });
        QTest::mouseClick(control<QPushButton>(d, "Button1"), Qt::LeftButton);
        if (scan && scan->isActive()) // no scan came: the kept order was booked
            delete scan;
    }
    void chooseWeChat(TF_Hygl_Hjxf *d)
    {
        chooseType(d, QStringLiteral("月卡"));
        auto *methods = control<QComboBox>(d, "AdvComboBox_Fkfs1");
        methods->setCurrentIndex(methods->findText(QStringLiteral("微信")));
    }
    // The renewal paid by scan while another desk changes the member's
    // card type to the year card; the server refuses it. The order paid.
    QString paidOverATypeChange(TF_Hygl_Hjxf *d, const QString &card)
    {
        chooseWeChat(d);
        // Runs after the dialog has read the member, which is what makes its terms outdated. If
        // the update fails, the empty order number makes the caller's check fail.
        if (!Exec_SQL(QStringLiteral("update Member set M_Hylx='01', M_Ts=365, M_Dqrq='2027-12-01' where M_Hykh=") + QuotedStr(card), Saving::background()))
            return QString();
        saveByWeChat(d);
        return d->pendingOrderNo();
    }
    // Gives the five values in the same order and form as the stored column of termTable.
    static QString terms(const QString &card)
    {
        return queryRow(QStringLiteral("select M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq from Member where M_Hykh=") + QuotedStr(card));
    }
    // An aggregate query returns a row even when nothing matches. For an order that is not booked
    // the count is 0 and the sum and maximum are null, which reads as "0||".
    static QString booked(const QString &orderNo)
    {
        return queryRow(QStringLiteral("select count(*), sum(Hyjfjl_Jfje), max(Hyjfjl_M_Hykh) from Hyjfjl where Hyjfjl_Fkdh=")
                        + QuotedStr(orderNo));
    }
    // Counts by order number, so charges made for other orders do not disturb the result.
    int chargesOf(const QString &orderNo)
    {
        int n = 0;
        for (const SimulatedLibrary::Charge &c : SimulatedLibrary::charges())
            n += c.orderNo == orderNo;
        return n;
    }

private Q_SLOTS:
    // The dialog read the card unopened; while it was open the member
    // checked in at the door, which opened the card. The renewal paid by
    // scan is booked once on the opened card: its days added and its
    // expiry moved by the same days.
    void cardOpenedAtTheDoorMeanwhile()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        scans = 0;
        QString orderNo;
        operate = [&](TF_Hygl_Hjxf *d) {
            chooseWeChat(d);
            QCOMPARE(control<QLabel>(d, "Label_xf_Dqrq1")->text(), QStringLiteral("开卡后60天"));
            const Saving saving = Saving::background();
            QVERIFY(CallServer([](TServerMethods1Client &s, QString &r) { return s.Update_HySk(r, checkinPacket(QStringLiteral("K01"))); }));
            // The check-in opened the card today, and its 30 days run to 2027-01-13.
            QCOMPARE(terms(QStringLiteral("K01")), QStringLiteral("02|-1|30|2026-12-14|2027-01-13"));
            saveByWeChat(d);
            // The number is taken from the packet field when the dialog no longer holds a pending
            // order, so the checks below work in both states.
            orderNo = d->pendingOrderNo().isEmpty() ? d->CDS.asString("fkbz") : d->pendingOrderNo();
        };
        QVERIFY(memberactions::renewMember(nullptr, QStringLiteral("K01")));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("支付成功！")});
        QCOMPARE(scans, 1);
        QVERIFY(!orderNo.isEmpty());
        QCOMPARE(chargesOf(orderNo), 1);
        QCOMPARE(booked(orderNo), QStringLiteral("1|300|K01"));
        // The dialog sent 60 days and no expiry, as for an unopened card. The stored expiry is
        // nevertheless the one set at the door plus the 30 days bought: 2027-01-13 becomes
        // 2027-02-12.
        QCOMPARE(terms(QStringLiteral("K01")), QStringLiteral("02|-1|60|2026-12-14|2027-02-12"));
        QFile::remove(apppaths::sysSetupIni());
    }

    // Another desk changed the member's card type while the renewal was
    // open: the paid renewal is refused, the dialog reads the member again
    // and shows the renewal on the new terms, and the next 保存 books the
    // order already paid, without a second scan.
    void refusedRenewalIsBookedOnTheNewTerms()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        scans = 0;
        QString orderNo;
        operate = [&](TF_Hygl_Hjxf *d) {
            orderNo = paidOverATypeChange(d, QStringLiteral("K02"));
            QVERIFY(d->result() != QDialog::Accepted);
            QVERIFY(!orderNo.isEmpty());
            QVERIFY(sink.containsText(QStringLiteral("服务器返回提示！会员的会籍已经改变，请重新打开会籍续费后再保存！")));
            QVERIFY2(sink.texts().join(QLatin1Char('\n')).contains(QStringLiteral("续费已按现在的会籍重新计算")),
                     qPrintable(sink.texts().join(QLatin1Char('\n'))));
            QCOMPARE(control<QLabel>(d, "Label_Hylx")->text(), QStringLiteral("年卡"));
            QCOMPARE(control<QLabel>(d, "Label_Dqrq")->text(), QStringLiteral("2027-12-01"));
            // Worked out again without a new choice by the operator: the month card's 30 days now
            // start from the year card's expiry, 2027-12-01.
            QCOMPARE(control<QLabel>(d, "Label_xf_Dqrq1")->text(), QStringLiteral("2027-12-31"));
            // The order is paid at this point but has no payment record yet, so the next save
            // still has to book it.
            QCOMPARE(booked(orderNo), QStringLiteral("0||"));
            saveByWeChat(d);
        };
        QVERIFY(memberactions::renewMember(nullptr, QStringLiteral("K02")));
        QCOMPARE(scans, 1);
        QCOMPARE(chargesOf(orderNo), 1);
        DataSet p;
        p.loadPacket(sent);
        QCOMPARE(p.asString("fkbz"), orderNo);
        QCOMPARE(booked(orderNo), QStringLiteral("1|300|K02"));
        // The 365 days from the other desk's change are kept and extended by 30, giving 395, while
        // the type becomes the month card that was bought.
        QCOMPARE(terms(QStringLiteral("K02")), QStringLiteral("02|-1|395|2026-12-01|2027-12-31"));
        QFile::remove(apppaths::sysSetupIni());
    }

    // The same refusal, and the operator closes the dialog: the paid order
    // stays with the member (the operator is told), and the member's next
    // renewal books it without a second scan.
    void closedDialogKeepsThePaidOrder()
    {
        useSimulatedScanPay(ScanPayKind::Wx);
        scans = 0;
        QString orderNo;
        operate = [&](TF_Hygl_Hjxf *d) {
            orderNo = paidOverATypeChange(d, QStringLiteral("K03"));
            QVERIFY(!orderNo.isEmpty());
            // Drops the messages of the payment and the refusal, so that the count below covers
            // just what closing the dialog says.
            sink.clear();
            // Escape makes a QDialog reject itself, the same way out as an operator giving up.
            QTest::keyClick(d, Qt::Key_Escape);
        };
        QVERIFY(!memberactions::renewMember(nullptr, QStringLiteral("K03")));
        QCOMPARE(sink.texts().size(), 1);
        QVERIFY2(sink.texts().first().contains(orderNo) && sink.texts().first().contains(QStringLiteral("已为该会员保留")),
                 qPrintable(sink.texts().first()));
        QCOMPARE(booked(orderNo), QStringLiteral("0||"));

        sink.clear();
        QString method;
        operate = [&](TF_Hygl_Hjxf *d) {
            QCOMPARE(d->pendingOrderNo(), orderNo);
            // Read before anything is chosen, to show that the new dialog already has the payment
            // method of the kept order selected.
            method = control<QComboBox>(d, "AdvComboBox_Fkfs1")->currentText();
            chooseType(d, QStringLiteral("月卡"));
            saveByWeChat(d);
        };
        QVERIFY(memberactions::renewMember(nullptr, QStringLiteral("K03")));
        // No payment message this time, because the order was already paid in the first dialog.
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(method, QStringLiteral("微信"));
        QCOMPARE(scans, 1);
        QCOMPARE(chargesOf(orderNo), 1);
        QCOMPARE(booked(orderNo), QStringLiteral("1|300|K03"));
        QCOMPARE(terms(QStringLiteral("K03")), QStringLiteral("02|-1|395|2026-12-01|2027-12-31"));

        // Booked: nothing is kept for a third renewal.
        operate = [&](TF_Hygl_Hjxf *d) { QCOMPARE(d->pendingOrderNo(), QString()); };
        // The script saves nothing, so the renewal counts as cancelled. Closing must also stay
        // silent now that no order is kept.
        QVERIFY(!memberactions::renewMember(nullptr, QStringLiteral("K03")));
        QCOMPARE(sink.texts(), QStringList());
        QFile::remove(apppaths::sysSetupIni());
    }

    // The script makes no save and just records what it sees. customOff starts as false, so the
    // case also fails if the dialog never opens.
    void customRenewalNeedsItem23()
    {
        ClientStateFixture keep;
        // Twenty-two ones followed by a zero: the 23rd character, at index 22, is the item
        // switched off, and those before it stay allowed.
        Qx[2] = QString(22, QLatin1Char('1')) + QLatin1Char('0');
        bool customOff = false;
        operate = [&](TF_Hygl_Hjxf *d) {
            customOff = !control<QRadioButton>(d, "RadioButton2")->isEnabled()
                        && control<QStackedWidget>(d, "Notebook1")->currentIndex() == 0;
        };
        QVERIFY(!memberactions::renewMember(nullptr, QStringLiteral("R09")));
        QVERIFY(customOff);
    }
};

// Supplies main and the application object. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstMemberRenewal)
#include "tst_member_renewal.moc"
