// The templated send and its dialog: the three paths of SMS_Send_ts, the
// dialog's checks and counter, and its option that stops showing it.

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/ScreenHooks.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/SmsWorkers.h"
#include "core/shared/TF_Send_SMS.h"
#include "core/sms/U_SMS.h"
#include "platform/base/devices/sms/SimulatedSmsGateway.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Drives SMS_Send_ts and the TF_Send_SMS dialog, then judges the outcome by what the simulated
// gateway received and by the rows in SMS_Record. The server connection, the sign-in and the
// message sink are set up once for the run. The gateway, the SMS account, the no-dialog setting
// and the log table are reset before each case, so counts such as one sent message hold without
// looking at earlier cases. Sending finishes in SmsWorkers, so a case waits for the workers to be
// idle before it reads the gateway or the log.
class TstSmsDialog : public QObject {
    Q_OBJECT
    TestServer server;
    // Installed by address in initTestCase, so it has to stay alive until cleanupTestCase takes it
    // out again.
    RecordingSink sink;
    QTemporaryDir tmp;
    // Shared with the SMS layer through sms::setGateway; the test keeps its own reference to read
    // the recorded calls and messages.
    std::shared_ptr<sms::SimulatedSmsGateway> gw;
    ClientStateFixture state;

    // Builds a send request for one fixed member. The values matter to the cases: <会员姓名> fills to
    // 王五 and <可用次数> to 9. `confirm` goes into Send_zt, where false means sending without asking
    // the operator.
    static Thyxx_SMS record(const QString &templ, bool confirm)
    {
        Thyxx_SMS r;
        r.hykh = QStringLiteral("K9");
        r.hymc = QStringLiteral("王五");
        r.lxdh = QStringLiteral("13800000000");
        r.cs = QStringLiteral("9");
        r.SMS_nr = templ;
        r.Sms_lx = QStringLiteral("健身登记");
        r.Send_zt = confirm;
        return r;
    }

    // Gives -1 when the query fails, so that a database error cannot pass for an empty log where a
    // case expects 0.
    int logRows()
    {
        DataSet ds;
        if (!Select_SQL(QStringLiteral("select count(*) as n from SMS_Record"), ds))
            return -1;
        return ds.asInteger(QStringLiteral("n"));
    }

    // Writes the same setting that the dialog's check box controls. It stays in the ini file after
    // a case ends, which is why init() turns it off again.
    static void setNoDialog(bool on)
    {
        IniFile(apppaths::sysSetupIni()).writeBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), on);
    }

    // Runs `act` on the send dialog once it is shown modally.
    static void whenShown(std::function<void(TF_Send_SMS *)> act)
    {
        // SMS_Send_ts blocks while its dialog is open, so this must be queued before that call;
        // the dialog's own event loop then fires the timer.
        QTimer::singleShot(0, [act] {
            auto *d = qobject_cast<TF_Send_SMS *>(QApplication::activeModalWidget());
            QVERIFY(d);
            // A failed QCOMPARE inside `act` returns from `act` alone, so control still comes back
            // here and the dialog can be closed.
            act(d);
            if (d->isVisible()) { // the act failed: do not leave the test waiting
                d->reject();
                QFAIL("the dialog stayed open");
            }
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        shell::wireScreenHooks(); // the send dialog of SMS_Send_ts
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
    }
    void init()
    {
        sink.clear();
        // A new gateway for each case starts with empty calls() and sent() lists.
        gw = std::make_shared<sms::SimulatedSmsGateway>();
        sms::setGateway(gw);
        state.smsAccount(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("h:1"));
        setNoDialog(false);
        QVERIFY(Exec_SQL(QStringLiteral("delete from SMS_Record"), Saving::background()));
    }
    void cleanup()
    {
        // Workers must be done before the gateway is taken away, or a late send would run into the
        // next case or find no gateway.
        SmsWorkers::waitForIdle();
        sms::setGateway(nullptr);
    }
    void cleanupTestCase()
    {
        // The workers stop first, while the sink they might still report to is in place.
        SmsWorkers::shutdown();
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
    }

    // A template of blanks and line breaks counts as empty even when confirmation is asked for: no
    // dialog, no gateway call, no log row.
    void blankTemplateDoesNothing()
    {
        bool shown = false;
        QTimer probe;
        // The zero-interval timer fires whenever an event loop runs, including that of a modal
        // dialog, and `shown` stays true once set.
        connect(&probe, &QTimer::timeout, [&] { shown = shown || QApplication::activeModalWidget(); });
        probe.start(0);
        SMS_Send_ts(record(QStringLiteral("  \r\n "), true));
        SmsWorkers::waitForIdle();
        QVERIFY(!shown);
        // calls() is stricter than sent(): even a log-in to the gateway would show up here.
        QVERIFY(gw->calls().isEmpty());
        QCOMPARE(logRows(), 0);
    }

    // Without confirmation (the birthday kind) or with the no-dialog
    // setting, the message goes at once; otherwise the operator sees the
    // filled dialog first.
    void sendsWithoutTheDialog_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("noDialogSetting");
        // The two rows separate the causes: the first has only Send_zt off, the second asks for
        // confirmation but has the setting on. Either one is enough to skip the dialog.
        QTest::newRow("Send_zt false") << false << false;
        QTest::newRow("SMS_Send true") << true << true;
    }
    void sendsWithoutTheDialog()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, noDialogSetting);
        setNoDialog(noDialogSetting);
        bool shown = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, [&] { shown = shown || QApplication::activeModalWidget(); });
        probe.start(0);
        SMS_Send_ts(record(QStringLiteral("<会员姓名>登记成功，剩余<可用次数>次"), confirm));
        QVERIFY(SmsWorkers::waitForIdle(20000));
        QVERIFY(!shown);
        QCOMPARE(gw->sent().size(), 1);
        QCOMPARE(gw->sent().first().text, QStringLiteral("王五登记成功，剩余9次"));
        QCOMPARE(logRows(), 1);
    }

    void dialogShowsTheFilledMessage()
    {
        whenShown([](TF_Send_SMS *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("发送短信"));
            // The hint comes from the record's Sms_lx, and the message box below already holds the
            // filled text, not the template.
            QCOMPARE(d->hint(), QStringLiteral("健身登记"));
            QCOMPARE(control<QLabel>(d, "Label2")->text(), QStringLiteral("K9"));
            QCOMPARE(control<QLabel>(d, "Label4")->text(), QStringLiteral("王五"));
            QCOMPARE(control<QLineEdit>(d, "AdvEdit1")->text(), QStringLiteral("13800000000"));
            QCOMPARE(control<QPlainTextEdit>(d, "Memo1")->toPlainText(), QStringLiteral("王五你好"));
            // The operator changes the phone and sends with F5.
            control<QLineEdit>(d, "AdvEdit1")->setText(QStringLiteral("13900000000"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        SMS_Send_ts(record(QStringLiteral("<会员姓名>你好"), true));
        QVERIFY(SmsWorkers::waitForIdle(20000));
        QCOMPARE(gw->sent().size(), 1);
        // The number sent is the one in the edit box, not the 13800000000 of the record.
        QCOMPARE(gw->sent().first().numbers, QStringList{QStringLiteral("13900000000")});
        QCOMPARE(logRows(), 1);
    }

    void cancelSendsNothing()
    {
        // Button2 has to close the dialog by itself; if it stays open, whenShown rejects it and
        // fails the case.
        whenShown([](TF_Send_SMS *d) { control<QPushButton>(d, "Button2")->click(); });
        SMS_Send_ts(record(QStringLiteral("你好"), true));
        SmsWorkers::waitForIdle();
        QVERIFY(gw->sent().isEmpty());
        QCOMPARE(logRows(), 0);
    }

    void checksRefuseTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("selectionStart");
        QTest::newRow("empty") << "   " << "短信内容不能为空,请重新输入！" << -1;
        // The # is looked for before the %, so "a%b#c#" reports the first # at index 3 although
        // the % stands at index 1. A selectionStart of -1, as in the row above, means no selection
        // is checked.
        QTest::newRow("#%") << "a%b#c#" << "短信内容中存在非法字符“#”，请修改后再保存！" << 3;
    }
    void checksRefuseTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, selectionStart);
        TF_Send_SMS d({QString(), QStringLiteral("K9"), QStringLiteral("王五"), QStringLiteral("13800000000"), text});
        d.show();
        // Called directly on a dialog that is shown but not run modally, so the refusal can be
        // read from the return value and the dialog inspected afterwards.
        QVERIFY(!d.Button1Click());
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, message);
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QVERIFY(d.result() != QDialog::Accepted);
        if (selectionStart >= 0) {
            // The refused character is left selected in the message box, so the operator can type
            // over it.
            QCOMPARE(control<QPlainTextEdit>(&d, "Memo1")->textCursor().selectionStart(), selectionStart);
            QCOMPARE(control<QPlainTextEdit>(&d, "Memo1")->textCursor().selectedText(), QStringLiteral("#"));
        }
        SmsWorkers::waitForIdle();
        QVERIFY(gw->calls().isEmpty());
        QCOMPARE(logRows(), 0);
    }

    void counter_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("label");
        // The label shows 60 minus the length without the surrounding blanks: 60 characters leave
        // 0, 61 leave -1, and blanks alone leave 60.
        QTest::newRow("60") << 60 << "您还可以输入0个字";
        QTest::newRow("61") << 61 << "您还可以输入-1个字";
        QTest::newRow("blanks do not count") << 0 << "您还可以输入60个字";
    }
    void counter()
    {
        QFETCH(int, length);
        QFETCH(QString, label);
        // Two blanks before and a blank with a line break after the text make 64 characters out of
        // 60, so counting the raw text would show -4.
        TF_Send_SMS d({QString(), QString(), QString(), QStringLiteral("13800000000"),
                       QStringLiteral("  ") + QString(length, QChar(u'字')) + QStringLiteral(" \n")});
        QCOMPARE(control<QLabel>(&d, "Label8")->text(), label);
        // With length 0 the text is blank, which Button1Click refuses, so only the longer rows are
        // sent.
        if (length > 0) {
            QVERIFY(d.Button1Click()); // long texts are sent too
            QVERIFY(SmsWorkers::waitForIdle(20000));
            QCOMPARE(gw->sent().size(), 1);
            // The surrounding blanks are dropped from the message as well, not just from the
            // count.
            QCOMPARE(gw->sent().first().text.size(), length);
        }
    }

    // Once the operator leaves the phone box the number shows as a label;
    // a click on it edits it again, with the number typed kept.
    void phoneShowsAsLabelOnceEdited()
    {
        TF_Send_SMS d({QString(), QStringLiteral("K9"), QStringLiteral("王五"), QStringLiteral("13800000000"), QStringLiteral("你好")});
        d.show();
        d.activateWindow();
        // Keyboard focus is given only to a widget in the active window, and the swap to the label
        // depends on the phone box losing focus.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        control<QLineEdit>(&d, "AdvEdit1")->setFocus();
        QTRY_VERIFY(control<QLineEdit>(&d, "AdvEdit1")->hasFocus());
        control<QLineEdit>(&d, "AdvEdit1")->setText(QStringLiteral("13900000000"));
        control<QPlainTextEdit>(&d, "Memo1")->setFocus();
        // QTRY_VERIFY keeps the event loop running until the label appears, since the swap need
        // not be finished when setFocus returns.
        QTRY_VERIFY(control<QLabel>(&d, "Label6")->isVisible());
        QVERIFY(!control<QLineEdit>(&d, "AdvEdit1")->isVisible());
        QCOMPARE(control<QLabel>(&d, "Label6")->text(), QStringLiteral("13900000000"));
        QTest::mouseClick(control<QLabel>(&d, "Label6"), Qt::LeftButton);
        QVERIFY(control<QLineEdit>(&d, "AdvEdit1")->isVisible());
        QVERIFY(!control<QLabel>(&d, "Label6")->isVisible());
        QCOMPARE(control<QLineEdit>(&d, "AdvEdit1")->text(), QStringLiteral("13900000000"));
        QVERIFY(d.Button1Click());
        QVERIFY(SmsWorkers::waitForIdle(20000));
        QCOMPARE(gw->sent().size(), 1);
        QCOMPARE(gw->sent().first().numbers, QStringList{QStringLiteral("13900000000")});
    }

    void optionStopsShowingTheDialog()
    {
        TF_Send_SMS d;
        // Unchecked because init() has turned the setting off.
        QVERIFY(!control<QCheckBox>(&d, "CheckBox1")->isChecked());
        control<QCheckBox>(&d, "CheckBox1")->setChecked(true);
        // Ticking the box takes effect at once; the dialog needs neither sending nor closing.
        QVERIFY(SmsSendWithoutDialog());
        control<QCheckBox>(&d, "CheckBox1")->setChecked(false);
        QVERIFY(!SmsSendWithoutDialog());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstSmsDialog)
#include "tst_sms_dialog.moc"
