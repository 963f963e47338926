// Scan payment: the gates' decision paths, the scan dialog's library calls,
// order numbers, and the payment settings dialog's checks, writes and test
// payment, against the simulated provider.

#include "backoffice/settings/TF_PaySetup.h"
#include "core/devices/DeviceKeys.h"
#include "core/devices/TF_ScanPay.h"
#include "core/devices/U_Pay.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using vxpay::SimulatedLibrary;

class TstDevicesPay : public QObject
{
    Q_OBJECT
    QTemporaryDir tmp;
    RecordingSink sink;
    ClientStateFixture state;

    IniFile ini() const { return IniFile(apppaths::sysSetupIni()); }
    void set(const QString &key, const QString &value) { ini().writeString(QStringLiteral("VxPay"), key, value); }
    QString get(const QString &key) const { return ini().readString(QStringLiteral("VxPay"), key); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        state.signIn(QStringLiteral("张三"), QString(), QStringLiteral("01"), QString());
        Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    }
    void init()
    {
        QFile::remove(apppaths::sysSetupIni());
        sink.clear();
        SimulatedLibrary::resetJournal();
        set(QStringLiteral("Provider"), QStringLiteral("simulated"));
        set(QStringLiteral("Zfb_Appid"), jm(QStringLiteral("2088APPID")));
        set(QStringLiteral("Wx_APP_ID"), jm(QStringLiteral("wxAPPID")));
    }
    void cleanupTestCase()
    {
        setMessageSink(nullptr);
        Clock::reset();
    }

    void scramblerIsItsOwnInverseAndKeepsTheFileIntact()
    {
        const QStringList samples = {QStringLiteral("2088102177649450"), QStringLiteral("a=b;c \"q\" 'x' [s]"),
                                     QStringLiteral("商户 Ключ Ωμέγα ｶﾀｶﾅ"), QString(75, QLatin1Char('k'))};
        for (const QString &s : samples) {
            const QString stored = jm(s);
            QCOMPARE(stored.size(), s.size()); // longer than 60: scrambled whole
            for (const QChar c : stored) {
                QVERIFY2(!c.isSpace() && c != u'=' && c != u';' && c != u'"' && c != u'\'' && !c.isSurrogate()
                             && c.category() != QChar::Other_Control,
                         qPrintable(s));
            }
            QCOMPARE(jm(stored), s);
            // Through the settings file and back.
            set(QStringLiteral("Probe"), stored);
            QCOMPARE(jm(get(QStringLiteral("Probe"))), s);
        }
        // Every printable ASCII character keeps its round trip through the file.
        QString ascii;
        for (char16_t u = 0x20; u < 0x7F; ++u)
            ascii += QChar(u);
        set(QStringLiteral("Probe"), jm(ascii));
        QCOMPARE(jm(get(QStringLiteral("Probe"))), ascii);
    }

    void scrambledTrailingSpacesAreLost()
    {
        // The character that scrambles to a blank is lost at the end of a value.
        const QChar toBlank(char16_t(QChar(u' ').unicode() ^ JmConstant()));
        const QString v = QStringLiteral("ab") + toBlank + toBlank;
        QCOMPARE(jm(v).size(), 2);
        QCOMPARE(jm(jm(v)), QStringLiteral("ab"));
    }

    void gateDecisionTable_data()
    {
        QTest::addColumn<bool>("wx");
        QTest::addColumn<QString>("on");
        QTest::addColumn<QString>("labelOnly");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("action"); // none / cancel / pay
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("orderNumber"); // fkbz holds an order number
        QTest::addColumn<QStringList>("calls");
        const QStringList none;
        const QStringList payZfb = {"initialization_Pay", "Zfb_Pay", "FreeDll"};
        const QStringList payWx = {"initialization_Pay", "Wx_Pay", "FreeDll"};
        QTest::newRow("alipay off") << false << "0" << "0" << 10.0 << "none" << true << false << none;
        QTest::newRow("alipay key missing") << false << "" << "" << 10.0 << "none" << true << false << none;
        QTest::newRow("alipay label only") << false << "1" << "1" << 10.0 << "none" << true << false << none;
        QTest::newRow("alipay amount 0") << false << "1" << "0" << 0.0 << "pay" << true << true << none;
        QTest::newRow("alipay cancel") << false << "1" << "0" << 10.0 << "cancel" << false << false << none;
        QTest::newRow("alipay success") << false << "1" << "0" << 12.5 << "pay" << true << true << payZfb;
        QTest::newRow("wechat off") << true << "0" << "0" << 10.0 << "none" << true << false << none;
        QTest::newRow("wechat label only") << true << "1" << "1" << 10.0 << "none" << true << false << none;
        QTest::newRow("wechat success") << true << "1" << "0" << 3.0 << "pay" << true << true << payWx;
        QTest::newRow("wechat cancel") << true << "1" << "0" << 3.0 << "cancel" << false << false << none;
    }
    void gateDecisionTable()
    {
        QFETCH(bool, wx);
        QFETCH(QString, on);
        QFETCH(QString, labelOnly);
        QFETCH(double, amount);
        QFETCH(QString, action);
        QFETCH(bool, result);
        QFETCH(bool, orderNumber);
        QFETCH(QStringList, calls);
        if (!on.isEmpty()) {
            set(wx ? QStringLiteral("Wx") : QStringLiteral("Zfb"), on);
            set(wx ? QStringLiteral("WxZf") : QStringLiteral("Zfbzf"), labelOnly);
        }
        bool shown = false;
        QString shownAmount;
        if (action != QLatin1String("none")) {
            onModal<TF_ScanPay>([&](TF_ScanPay *d) {
                shown = true;
                shownAmount = control<QLabel>(d, "Label4")->text();
                if (action == QLatin1String("cancel")) {
                    control<QPushButton>(d, "Button_Exit")->click();
                    return;
                }
                control<QLineEdit>(d, "AdvEdit4")->setText(QStringLiteral(" 28123456789 "));
                QTest::keyClick(control<QLineEdit>(d, "AdvEdit4"), Qt::Key_Return);
            });
        }
        QString fkbz = QStringLiteral("before");
        const bool r = wx ? Wx_Pay(amount, fkbz) : Zfb_Pay(amount, fkbz);
        QCOMPARE(r, result);
        QCOMPARE(shown, action != QLatin1String("none"));
        QCOMPARE(SimulatedLibrary::calls(), calls);
        if (action == QLatin1String("none")) {
            QCOMPARE(fkbz, QStringLiteral("before"));
            QCOMPARE(sink.count(), 0);
            return;
        }
        QCOMPARE(shownAmount, QString::number(amount, 'f', 2) + (wx ? QStringLiteral("元") : QString()));
        if (orderNumber) {
            QVERIFY(fkbz.startsWith((wx ? QStringLiteral("WFK") : QStringLiteral("ZFK")) + QStringLiteral("20240506070809")));
        } else {
            QCOMPARE(fkbz, QString());
        }
        if (!calls.isEmpty()) {
            QCOMPARE(sink.texts(), QStringList{QStringLiteral("支付成功！")});
            QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
            const auto charges = SimulatedLibrary::charges();
            QCOMPARE(charges.size(), 1);
            QCOMPARE(charges[0].code, QStringLiteral("28123456789"));
            QCOMPARE(charges[0].orderNo, fkbz);
            QCOMPARE(charges[0].operatorName, QStringLiteral("张三"));
            QCOMPARE(charges[0].amount, amount);
            QCOMPARE(charges[0].account, wx ? QStringLiteral("wxAPPID") : QStringLiteral("2088APPID"));
        }
    }

    void failedAttemptKeepsDialogOpenThenSucceeds()
    {
        set(QStringLiteral("Zfb"), QStringLiteral("1"));
        set(QStringLiteral("SimOutcome"), QStringLiteral("refuse"));
        TF_ZfbFk d(TF_ScanPay::Input{5});
        d.show();
        control<QPushButton>(&d, "Button_Save")->click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("付款码不能为空！")});
        QVERIFY(SimulatedLibrary::calls().isEmpty());

        control<QLineEdit>(&d, "AdvEdit4")->setText(QStringLiteral("281"));
        control<QPushButton>(&d, "Button_Save")->click();
        QVERIFY(d.isVisible());
        QCOMPARE(sink.last().text, QStringLiteral("支付失败！"));
        set(QStringLiteral("SimOutcome"), QStringLiteral("fail"));
        control<QPushButton>(&d, "Button_Save")->click();
        QVERIFY(d.isVisible());
        set(QStringLiteral("SimOutcome"), QStringLiteral("pay"));
        control<QPushButton>(&d, "Button_Save")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(sink.last().text, QStringLiteral("支付成功！"));
        // No release after a failure; every attempt initialises again.
        QCOMPARE(SimulatedLibrary::calls(),
                 (QStringList{"initialization_Pay", "Zfb_Pay", "initialization_Pay", "Zfb_Pay", "initialization_Pay",
                              "Zfb_Pay", "FreeDll"}));
        QCOMPARE(SimulatedLibrary::charges().size(), 1);
    }

    void labelOnlyDialogShowsNoteAndClosesAtOnce()
    {
        set(QStringLiteral("WxZf"), QStringLiteral("1"));
        TF_WxFk d(TF_ScanPay::Input{9});
        d.show();
        QVERIFY(control<QLabel>(&d, "Label6")->isVisible());
        QCOMPARE(control<QLabel>(&d, "Label6")->text(), QStringLiteral("未启动微信扫码功能，请直接保存。"));
        QVERIFY(!control<QLineEdit>(&d, "AdvEdit4")->isVisible());
        control<QPushButton>(&d, "Button_Save")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(SimulatedLibrary::calls().isEmpty());
    }

    void orderNumbersDifferWithinOneSecondAndFitTheProviders()
    {
        TF_ZfbFk a, b;
        QVERIFY(a.orderNo() != b.orderNo());
        QCOMPARE(a.orderNo().left(17), QStringLiteral("ZFK20240506070809"));
        QCOMPARE(b.orderNo().left(17), a.orderNo().left(17));
        const QRegularExpression shape(QStringLiteral("^ZFK20240506070809" "01[0-9A-F]{6}[0-9]{3}$"));
        QVERIFY2(shape.match(a.orderNo()).hasMatch(), qPrintable(a.orderNo()));
        QVERIFY(a.orderNo().size() <= 32);
        // A different branch gives a different number in the same second.
        const QString before = NewOrderNo(QStringLiteral("FB"));
        Chain_ID = QStringLiteral("0x-7");
        const QString other = NewOrderNo(QStringLiteral("FB"));
        Chain_ID = QStringLiteral("01");
        QVERIFY(other.startsWith(QStringLiteral("FB202405060708090x7")));
        QVERIFY(before != other);
    }

    void unknownProviderNeverPays()
    {
        set(QStringLiteral("Provider"), QStringLiteral("nosuch"));
        set(QStringLiteral("Zfb"), QStringLiteral("1"));
        TF_ZfbFk d(TF_ScanPay::Input{1});
        d.show();
        control<QLineEdit>(&d, "AdvEdit4")->setText(QStringLiteral("1"));
        control<QPushButton>(&d, "Button_Save")->click();
        QCOMPARE(sink.last().text, QStringLiteral("支付失败！"));
        QVERIFY(d.isVisible());
    }

    // ---- settings dialog ----

    void settingsChecksInOrder_data()
    {
        QTest::addColumn<QString>("clear"); // field left empty
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::newRow("app id") << "AdvEdit_ZfbAppID" << "支付宝App ID不能为空！" << 0;
        QTest::newRow("alipay title") << "AdvEdit_ZfbSpbt" << "商品标题不能为空！" << 0;
        QTest::newRow("key file") << "AdvEdit_Zfbsswj" << "请选择私钥文件！" << 0;
        QTest::newRow("account") << "AdvEdit_APP_ID" << "公众号ID不能为空！" << 1;
        QTest::newRow("wechat title") << "AdvEdit_Wxspbt" << "商品标题不能为空！" << 1;
        QTest::newRow("merchant") << "AdvEdit_MCH_ID" << "商户号不能为空！" << 1;
        QTest::newRow("key") << "AdvEdit_KEYID" << "密钥不能为空！" << 1;
        QTest::newRow("printer") << "AdvComboBox_Dyj" << "请选择打印机！" << 2;
    }
    void settingsChecksInOrder()
    {
        QFETCH(QString, clear);
        QFETCH(QString, message);
        QFETCH(int, page);
        TF_PaySetup::printerNames = [] { return QStringList{QStringLiteral("Receipt on cups")}; };
        TF_PaySetup d;
        d.show();
        control<QCheckBox>(&d, "CheckBox_Zfb")->setChecked(true);
        control<QLineEdit>(&d, "AdvEdit_ZfbAppID")->setText(QStringLiteral("app"));
        control<QLineEdit>(&d, "AdvEdit_Zfbsswj")->setText(QStringLiteral("/nonexistent.pem"));
        control<QCheckBox>(&d, "CheckBox_Wx")->setChecked(true);
        control<QLineEdit>(&d, "AdvEdit_APP_ID")->setText(QStringLiteral("wx"));
        control<QLineEdit>(&d, "AdvEdit_MCH_ID")->setText(QStringLiteral("mch"));
        control<QLineEdit>(&d, "AdvEdit_KEYID")->setText(QStringLiteral("key"));
        control<QCheckBox>(&d, "CheckBox_dyxp")->setChecked(true);
        control<QComboBox>(&d, "AdvComboBox_Dyj")->setCurrentIndex(0);
        QWidget *field = d.findChild<QWidget *>(clear);
        QVERIFY(field);
        if (auto *e = qobject_cast<QLineEdit *>(field))
            e->setText(QStringLiteral("  "));
        else
            control<QComboBox>(&d, "AdvComboBox_Dyj")->setCurrentIndex(-1);
        control<QTabWidget>(&d, "PageControl1")->setCurrentIndex(page == 0 ? 2 : 0);
        QVERIFY(!d.SaveDate());
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(control<QTabWidget>(&d, "PageControl1")->currentIndex(), page);
        QCOMPARE(d.focusWidget(), field);
        QVERIFY(!ini().valueExists(QStringLiteral("VxPay"), QStringLiteral("Zfb"))); // nothing saved
    }

    void saveWritesScrambledKeysAndKeepsThoseOfDisabledKinds()
    {
        // Stored WeChat keys of an earlier setup.
        set(QStringLiteral("Wx_MCH_ID"), jm(QStringLiteral("old-mch")));
        set(QStringLiteral("Wx_body"), QStringLiteral("old body"));
        set(QStringLiteral("Print_Name"), QStringLiteral("old printer"));
        const QString key = tmp.filePath(QStringLiteral("chosen.pem"));
        {
            QFile f(key);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("-----BEGIN RSA PRIVATE KEY-----\n");
        }
        TF_PaySetup::printerNames = [] { return QStringList{QStringLiteral("Receipt on lp0")}; };
        {
            TF_PaySetup d;
            control<QCheckBox>(&d, "CheckBox_Zfb")->setChecked(true);
            control<QLineEdit>(&d, "AdvEdit_ZfbAppID")->setText(QStringLiteral(" 2088ID "));
            control<QLineEdit>(&d, "AdvEdit_ZfbSpbt")->setText(QStringLiteral(" 课程 "));
            control<QLineEdit>(&d, "AdvEdit_Zfbsswj")->setText(key);
            control<QCheckBox>(&d, "CheckBox_Wx")->setChecked(true);
            control<QCheckBox>(&d, "CheckBox_WxZf")->setChecked(true); // label only: its keys are kept
            control<QLineEdit>(&d, "AdvEdit_MCH_ID")->setText(QString());
            control<QPushButton>(&d, "Button_Save")->click();
            QCOMPARE(sink.texts(), QStringList{QStringLiteral("保存完成！")});
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(get(QStringLiteral("Zfb")), QStringLiteral("1"));
        QCOMPARE(get(QStringLiteral("Zfbzf")), QStringLiteral("0"));
        QVERIFY(get(QStringLiteral("Zfb_Appid")) != QStringLiteral("2088ID"));
        QCOMPARE(jm(get(QStringLiteral("Zfb_Appid"))), QStringLiteral("2088ID"));
        QCOMPARE(get(QStringLiteral("Zfb_subject")), QStringLiteral("课程"));
        QCOMPARE(get(QStringLiteral("Zfb_private")), key);
        QCOMPARE(get(QStringLiteral("Wx")), QStringLiteral("1"));
        QCOMPARE(get(QStringLiteral("WxZf")), QStringLiteral("1"));
        QCOMPARE(jm(get(QStringLiteral("Wx_MCH_ID"))), QStringLiteral("old-mch"));
        QCOMPARE(get(QStringLiteral("Wx_body")), QStringLiteral("old body"));
        QCOMPARE(get(QStringLiteral("Xp")), QStringLiteral("0"));
        QCOMPARE(get(QStringLiteral("Print_Name")), QStringLiteral("old printer"));

        const QString copy = apppaths::file(QStringLiteral("rsa_private_key.pem"));
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), QByteArray("-----BEGIN RSA PRIVATE KEY-----\n"));
        QCOMPARE(QFile::permissions(copy) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        // Reopened, the dialog shows what was saved.
        TF_PaySetup again;
        QCOMPARE(control<QLineEdit>(&again, "AdvEdit_ZfbAppID")->text(), QStringLiteral("2088ID"));
        QCOMPARE(control<QLineEdit>(&again, "AdvEdit_ZfbSpbt")->text(), QStringLiteral("课程"));
        QVERIFY(control<QCheckBox>(&again, "CheckBox_WxZf")->isChecked());
        QCOMPARE(control<QLineEdit>(&again, "AdvEdit_MCH_ID")->text(), QString()); // label only: not loaded
    }

    void printerAfterOnAndReceiptKeys()
    {
        TF_PaySetup::printerNames = [] { return QStringList{QStringLiteral("A"), QStringLiteral("POS58 on usb")}; };
        TF_PaySetup d;
        control<QCheckBox>(&d, "CheckBox_dyxp")->setChecked(true);
        control<QComboBox>(&d, "AdvComboBox_Dyj")->setCurrentIndex(1);
        control<QLineEdit>(&d, "AdvEdit_Mdmc")->setText(QStringLiteral(" 一店 "));
        control<QSpinBox>(&d, "AdvEdit_Dysl")->setValue(2);
        QVERIFY(d.SaveDate());
        QCOMPARE(get(QStringLiteral("Print_Name")), QStringLiteral("usb"));
        QCOMPARE(get(QStringLiteral("Mdmc")), QStringLiteral("一店"));
        QCOMPARE(get(QStringLiteral("fs")), QStringLiteral("2"));
        QCOMPARE(get(QStringLiteral("kh")), QStringLiteral("10"));
        // Alipay on with scanning off needs none of its fields.
        control<QCheckBox>(&d, "CheckBox_Zfb")->setChecked(true);
        control<QCheckBox>(&d, "CheckBox_Zfbzf")->setChecked(true);
        control<QLineEdit>(&d, "AdvEdit_ZfbAppID")->clear();
        QVERIFY(d.SaveDate());
        QCOMPARE(sink.count(), 0);
    }

    void testPaymentChecksAndCalls()
    {
        TF_PaySetup::printerNames = [] { return QStringList(); };
        TF_PaySetup d;
        control<QCheckBox>(&d, "CheckBox_Wx")->setChecked(true);
        control<QLineEdit>(&d, "AdvEdit_APP_ID")->setText(QStringLiteral("wxT"));
        control<QLineEdit>(&d, "AdvEdit_MCH_ID")->setText(QStringLiteral("m"));
        control<QLineEdit>(&d, "AdvEdit_KEYID")->setText(QStringLiteral("k"));
        control<QLineEdit>(&d, "AdvEdit1")->setText(QStringLiteral("0"));
        control<QPushButton>(&d, "Button_WxTest")->click();
        QCOMPARE(sink.last().text, QStringLiteral("请输入正确的测试金额！"));
        control<QLineEdit>(&d, "AdvEdit1")->setText(QStringLiteral("0.01"));
        control<QPushButton>(&d, "Button_WxTest")->click();
        QCOMPARE(sink.last().text, QStringLiteral("请输入或扫描支付码！"));
        QVERIFY(SimulatedLibrary::calls().isEmpty());
        control<QLineEdit>(&d, "AdvEdit2")->setText(QStringLiteral("134"));
        QTest::keyClick(control<QLineEdit>(&d, "AdvEdit2"), Qt::Key_Return); // Enter in the code field tests
        QCOMPARE(sink.last().text, QStringLiteral("支付成功！"));
        set(QStringLiteral("SimOutcome"), QStringLiteral("refuse"));
        control<QPushButton>(&d, "Button_WxTest")->click();
        QCOMPARE(sink.last().text, QStringLiteral("支付失败！"));
        QCOMPARE(SimulatedLibrary::calls(),
                 (QStringList{"initialization_Pay", "Wx_Pay", "FreeDll", "initialization_Pay", "Wx_Pay", "FreeDll"}));
        const auto charges = SimulatedLibrary::charges();
        QCOMPARE(charges.size(), 1);
        QCOMPARE(charges[0].operatorName, QStringLiteral("admin"));
        QCOMPARE(charges[0].amount, 0.01);
        QCOMPARE(charges[0].account, QStringLiteral("wxT")); // saved before the test
        QVERIFY(charges[0].orderNo.startsWith(QStringLiteral("FB20240506070809")));
        QCOMPARE(get(QStringLiteral("Wx")), QStringLiteral("1"));

        // A failing save stops the test payment before the library.
        SimulatedLibrary::resetJournal();
        control<QLineEdit>(&d, "AdvEdit_KEYID")->clear();
        control<QPushButton>(&d, "Button_WxTest")->click();
        QCOMPARE(sink.last().text, QStringLiteral("密钥不能为空！"));
        QVERIFY(SimulatedLibrary::calls().isEmpty());
    }
};

QTEST_MAIN(TstDevicesPay)
#include "tst_devices_pay.moc"
