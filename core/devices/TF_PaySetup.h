#pragma once
// Payment settings ("支付设置"): Alipay, WeChat Pay and the receipt after a
// payment, written to section VxPay of "SysSetup.ini", with a test payment
// per provider. Opened by the other-settings dialog for admin only.

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TF_PaySetup : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PaySetup(QWidget *parent = nullptr);

    // The printers offered in AdvComboBox_Dyj; the system's printers unless
    // replaced (tests).
    static std::function<QStringList()> printerNames;

    // Checks and writes the settings; false (nothing written) when a check
    // fails, with its message shown and its field focused.
    bool SaveDate();
    void testZfb(); // "测试支付" of the Alipay page
    void testWx();  // "测试支付" of the WeChat page

    QTabWidget *PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QCheckBox *CheckBox_Zfb, *CheckBox_Zfbzf;
    QLineEdit *AdvEdit_ZfbAppID, *AdvEdit_ZfbSpbt, *AdvEdit_Zfbsswj, *AdvEdit_ZfbTest, *AdvEdit4;
    QPushButton *Button_Zfbsswj, *Button_ZfbTest;
    QCheckBox *CheckBox_Wx, *CheckBox_WxZf;
    QLineEdit *AdvEdit_APP_ID, *AdvEdit_Wxspbt, *AdvEdit_MCH_ID, *AdvEdit_KEYID, *AdvEdit1, *AdvEdit2;
    QPushButton *Button_WxTest;
    QCheckBox *CheckBox_dyxp, *CheckBox_Qz;
    QComboBox *AdvComboBox_Dyj;
    QLineEdit *AdvEdit_Mdid, *AdvEdit_Mdmc;
    QSpinBox *AdvEdit_Dysl, *AdvEdit_Dykh;
    QPushButton *Button_Save, *Button_Exit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildAlipayPage();
    QWidget *buildWeChatPage();
    QWidget *buildReceiptPage();
    void load();
    void save();
    void browseKeyFile();
    bool refuse(QWidget *page, QWidget *field, const QString &text);
    void testPay(bool zfb);
};
