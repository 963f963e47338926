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
    // The settings as shown: read from section VxPay when the dialog opens
    // (a provider's account only while it is on with scanning, the receipt
    // fields only while the receipt is on), taken back from the boxes when
    // they are saved. Kept scrambled in the file, plain here.
    struct State {
        bool zfb = false, zfbLabelOnly = false;
        QString zfbAppId, zfbTitle, zfbKeyFile;
        bool wx = false, wxLabelOnly = false;
        QString wxAppId, wxTitle, wxMerchant, wxKey;
        bool receipt = false, cutPaper = false;
        QString printer; // the chosen entry
        QString storeId, storeName;
        int copies = 1, blankLines = 10;
    };
    explicit TF_PaySetup(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // The printers offered in AdvComboBox_Dyj; the system's printers unless
    // replaced (tests).
    static std::function<QStringList()> printerNames;

    // Checks and writes the settings; false (nothing written) when a check
    // fails, with its message shown and its field focused.
    bool SaveDate();
    void testZfb(); // "测试支付" of the Alipay page
    void testWx();  // "测试支付" of the WeChat page

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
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

    QWidget *buildAlipayPage();
    QWidget *buildWeChatPage();
    QWidget *buildReceiptPage();
    void load();
    void read();
    void render();
    void save();
    void browseKeyFile();
    bool refuse(QWidget *page, QWidget *field, const QString &text);
    void testPay(bool zfb);

    State m_state;
};
