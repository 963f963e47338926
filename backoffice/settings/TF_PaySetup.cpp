#include "backoffice/settings/TF_PaySetup.h"

#include "core/devices/U_Pay.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/PrinterName.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

std::function<QStringList()> TF_PaySetup::printerNames = [] { return QPrinterInfo::availablePrinterNames(); };

namespace {

const QString DefaultTitle = QStringLiteral("澜岳软件消费");

QString sec() { return QString::fromLatin1(PaySection); }

using screen::named;

} // namespace

TF_PaySetup::TF_PaySetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PaySetup"));
    setWindowTitle(QStringLiteral("支付设置"));

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(TabSheet1 = buildAlipayPage(), QStringLiteral("支付宝授权及配置"));
    PageControl1->addTab(TabSheet2 = buildWeChatPage(), QStringLiteral("微信授权及配置"));
    PageControl1->addTab(TabSheet3 = buildReceiptPage(), QStringLiteral("打印设置"));

    Button_Save = named(new QPushButton(QStringLiteral("保存")), "Button_Save");
    Button_Exit = named(new QPushButton(QStringLiteral("退出(Esc)")), "Button_Exit");
    for (QPushButton *b : {Button_Save, Button_Exit, Button_ZfbTest, Button_WxTest, Button_Zfbsswj})
        b->setAutoDefault(false);
    auto *v = new QVBoxLayout(this);
    v->addWidget(PageControl1);
    v->addLayout(ui::row({ui::stretch(), Button_Save, Button_Exit}));

    connect(Button_Save, &QPushButton::clicked, this, &TF_PaySetup::save);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_ZfbTest, &QPushButton::clicked, this, &TF_PaySetup::testZfb);
    connect(Button_WxTest, &QPushButton::clicked, this, &TF_PaySetup::testWx);
    connect(Button_Zfbsswj, &QPushButton::clicked, this, &TF_PaySetup::browseKeyFile);

    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);

    load();
}

// Alipay
QWidget *TF_PaySetup::buildAlipayPage()
{
    auto *page = named(new QWidget, "TabSheet1");
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("在付款方式中添加一个支付方式为“支付宝”。")));
    CheckBox_Zfb = named(new QCheckBox(QStringLiteral("启动支付宝支付功能")), "CheckBox_Zfb");
    v->addWidget(CheckBox_Zfb);
    auto *group = named(new QGroupBox, "GroupBox1");
    auto *f = new QFormLayout(group);
    CheckBox_Zfbzf = named(new QCheckBox(QStringLiteral("只使用支付宝结账功能，不启用扫码支付")), "CheckBox_Zfbzf");
    f->addRow(CheckBox_Zfbzf);
    AdvEdit_ZfbAppID = named(new QLineEdit, "AdvEdit_ZfbAppID");
    f->addRow(QStringLiteral("App ID："), AdvEdit_ZfbAppID);
    AdvEdit_ZfbSpbt = named(new QLineEdit(DefaultTitle), "AdvEdit_ZfbSpbt");
    f->addRow(QStringLiteral("商品标题："), AdvEdit_ZfbSpbt);
    AdvEdit_Zfbsswj = named(new QLineEdit, "AdvEdit_Zfbsswj");
    Button_Zfbsswj = named(new QPushButton(QStringLiteral("...")), "Button_Zfbsswj");
    auto *h = new QHBoxLayout;
    h->addWidget(AdvEdit_Zfbsswj);
    h->addWidget(Button_Zfbsswj);
    f->addRow(QStringLiteral("私钥文件："), h);
    AdvEdit_ZfbTest = ui::amountBox(nullptr, "AdvEdit_ZfbTest");
    AdvEdit_ZfbTest->setText(QStringLiteral("0.01"));
    f->addRow(QStringLiteral("付款金额："), AdvEdit_ZfbTest);
    AdvEdit4 = named(new QLineEdit, "AdvEdit4");
    f->addRow(QStringLiteral("扫描或输入付款码："), AdvEdit4);
    Button_ZfbTest = named(new QPushButton(QStringLiteral("测试支付")), "Button_ZfbTest");
    f->addRow(Button_ZfbTest);
    v->addWidget(group);
    v->addStretch();
    return page;
}

// WeChat Pay
QWidget *TF_PaySetup::buildWeChatPage()
{
    auto *page = named(new QWidget, "TabSheet2");
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel(QStringLiteral("在付款方式中添加一个支付方式为“微信”。")));
    CheckBox_Wx = named(new QCheckBox(QStringLiteral("启动微信支付功能")), "CheckBox_Wx");
    v->addWidget(CheckBox_Wx);
    auto *group = named(new QGroupBox, "GroupBox2");
    auto *f = new QFormLayout(group);
    CheckBox_WxZf = named(new QCheckBox(QStringLiteral("只使用微信结账功能，不启用扫码支付")), "CheckBox_WxZf");
    f->addRow(CheckBox_WxZf);
    AdvEdit_APP_ID = named(new QLineEdit, "AdvEdit_APP_ID");
    f->addRow(QStringLiteral("公众号ID："), AdvEdit_APP_ID);
    AdvEdit_Wxspbt = named(new QLineEdit(DefaultTitle), "AdvEdit_Wxspbt");
    f->addRow(QStringLiteral("商品标题："), AdvEdit_Wxspbt);
    AdvEdit_MCH_ID = named(new QLineEdit, "AdvEdit_MCH_ID");
    f->addRow(QStringLiteral("商 户 号："), AdvEdit_MCH_ID);
    AdvEdit_KEYID = named(new QLineEdit, "AdvEdit_KEYID");
    AdvEdit_KEYID->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("密钥(Key)："), AdvEdit_KEYID);
    AdvEdit1 = ui::amountBox(nullptr, "AdvEdit1");
    AdvEdit1->setText(QStringLiteral("0.01"));
    f->addRow(QStringLiteral("付款金额："), AdvEdit1);
    AdvEdit2 = named(new QLineEdit, "AdvEdit2");
    f->addRow(QStringLiteral("扫描或输入付款码："), AdvEdit2);
    Button_WxTest = named(new QPushButton(QStringLiteral("测试支付")), "Button_WxTest");
    f->addRow(Button_WxTest);
    v->addWidget(group);
    v->addStretch();
    return page;
}

// The receipt after a payment
QWidget *TF_PaySetup::buildReceiptPage()
{
    auto *page = named(new QWidget, "TabSheet3");
    auto *f = new QFormLayout(page);
    CheckBox_dyxp = named(new QCheckBox(QStringLiteral("支付成功后打印小票")), "CheckBox_dyxp");
    f->addRow(CheckBox_dyxp);
    AdvComboBox_Dyj = named(new QComboBox, "AdvComboBox_Dyj");
    f->addRow(QStringLiteral("选择打印机："), AdvComboBox_Dyj);
    CheckBox_Qz = named(new QCheckBox(QStringLiteral("自动切纸")), "CheckBox_Qz");
    f->addRow(CheckBox_Qz);
    AdvEdit_Mdid = named(new QLineEdit, "AdvEdit_Mdid");
    f->addRow(QStringLiteral("门店代码："), AdvEdit_Mdid);
    AdvEdit_Mdmc = named(new QLineEdit, "AdvEdit_Mdmc");
    f->addRow(QStringLiteral("门店名称："), AdvEdit_Mdmc);
    AdvEdit_Dysl = named(new QSpinBox, "AdvEdit_Dysl");
    AdvEdit_Dysl->setRange(1, 99);
    AdvEdit_Dysl->setValue(1);
    auto *h1 = new QHBoxLayout;
    h1->addWidget(AdvEdit_Dysl);
    h1->addWidget(new QLabel(QStringLiteral("张小票")));
    f->addRow(QStringLiteral("打印"), h1);
    AdvEdit_Dykh = named(new QSpinBox, "AdvEdit_Dykh");
    AdvEdit_Dykh->setRange(0, 99);
    AdvEdit_Dykh->setValue(10);
    auto *h2 = new QHBoxLayout;
    h2->addWidget(AdvEdit_Dykh);
    h2->addWidget(new QLabel(QStringLiteral("行空行")));
    f->addRow(QStringLiteral("小票结尾留"), h2);
    return page;
}

bool TF_PaySetup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == AdvEdit4)
                testZfb();
            else if (watched == AdvEdit2)
                testWx();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_PaySetup::load()
{
    AdvComboBox_Dyj->addItems(printerNames ? printerNames() : QStringList());
    AdvComboBox_Dyj->setCurrentIndex(-1);

    IniFile ini(apppaths::sysSetupIni());
    State &st = m_state;
    st.zfbTitle = st.wxTitle = DefaultTitle;
    st.zfb = ini.readBool(sec(), QStringLiteral("Zfb"), false);
    st.zfbLabelOnly = ini.readBool(sec(), QStringLiteral("Zfbzf"), false);
    if (st.zfb && !st.zfbLabelOnly) {
        st.zfbAppId = jm(ini.readString(sec(), QStringLiteral("Zfb_Appid")));
        st.zfbTitle = ini.readString(sec(), QStringLiteral("Zfb_subject"), DefaultTitle);
        st.zfbKeyFile = ini.readString(sec(), QStringLiteral("Zfb_private"));
    }
    st.wx = ini.readBool(sec(), QStringLiteral("Wx"), false);
    st.wxLabelOnly = ini.readBool(sec(), QStringLiteral("WxZf"), false);
    if (st.wx && !st.wxLabelOnly) {
        st.wxAppId = jm(ini.readString(sec(), QStringLiteral("Wx_APP_ID")));
        st.wxMerchant = jm(ini.readString(sec(), QStringLiteral("Wx_MCH_ID")));
        st.wxTitle = ini.readString(sec(), QStringLiteral("Wx_body"), DefaultTitle);
        st.wxKey = jm(ini.readString(sec(), QStringLiteral("Wx_KEYID")));
    }
    st.receipt = ini.readBool(sec(), QStringLiteral("Xp"), false);
    if (st.receipt) {
        st.printer = ini.readString(sec(), QStringLiteral("Print_Name")); // none chosen when not listed
        st.cutPaper = ini.readBool(sec(), QStringLiteral("Qz"), false);
        st.storeId = ini.readString(sec(), QStringLiteral("Mdid"));
        st.storeName = ini.readString(sec(), QStringLiteral("Mdmc"));
        st.copies = ini.readInteger(sec(), QStringLiteral("fs"), 1);
        st.blankLines = ini.readInteger(sec(), QStringLiteral("kh"), 10);
    }
    render();
}

void TF_PaySetup::render()
{
    screen::setChecked(CheckBox_Zfb, m_state.zfb);
    screen::setChecked(CheckBox_Zfbzf, m_state.zfbLabelOnly);
    screen::setText(AdvEdit_ZfbAppID, m_state.zfbAppId);
    screen::setText(AdvEdit_ZfbSpbt, m_state.zfbTitle);
    screen::setText(AdvEdit_Zfbsswj, m_state.zfbKeyFile);
    screen::setChecked(CheckBox_Wx, m_state.wx);
    screen::setChecked(CheckBox_WxZf, m_state.wxLabelOnly);
    screen::setText(AdvEdit_APP_ID, m_state.wxAppId);
    screen::setText(AdvEdit_Wxspbt, m_state.wxTitle);
    screen::setText(AdvEdit_MCH_ID, m_state.wxMerchant);
    screen::setText(AdvEdit_KEYID, m_state.wxKey);
    screen::setChecked(CheckBox_dyxp, m_state.receipt);
    screen::setComboText(AdvComboBox_Dyj, m_state.printer);
    screen::setChecked(CheckBox_Qz, m_state.cutPaper);
    screen::setText(AdvEdit_Mdid, m_state.storeId);
    screen::setText(AdvEdit_Mdmc, m_state.storeName);
    screen::setValue(AdvEdit_Dysl, m_state.copies);
    screen::setValue(AdvEdit_Dykh, m_state.blankLines);
}

void TF_PaySetup::read()
{
    m_state.zfb = CheckBox_Zfb->isChecked();
    m_state.zfbLabelOnly = CheckBox_Zfbzf->isChecked();
    m_state.zfbAppId = AdvEdit_ZfbAppID->text();
    m_state.zfbTitle = AdvEdit_ZfbSpbt->text();
    m_state.zfbKeyFile = AdvEdit_Zfbsswj->text();
    m_state.wx = CheckBox_Wx->isChecked();
    m_state.wxLabelOnly = CheckBox_WxZf->isChecked();
    m_state.wxAppId = AdvEdit_APP_ID->text();
    m_state.wxTitle = AdvEdit_Wxspbt->text();
    m_state.wxMerchant = AdvEdit_MCH_ID->text();
    m_state.wxKey = AdvEdit_KEYID->text();
    m_state.receipt = CheckBox_dyxp->isChecked();
    m_state.printer = AdvComboBox_Dyj->currentText();
    m_state.cutPaper = CheckBox_Qz->isChecked();
    m_state.storeId = AdvEdit_Mdid->text();
    m_state.storeName = AdvEdit_Mdmc->text();
    m_state.copies = AdvEdit_Dysl->value();
    m_state.blankLines = AdvEdit_Dykh->value();
}

bool TF_PaySetup::refuse(QWidget *page, QWidget *field, const QString &text)
{
    PageControl1->setCurrentWidget(page);
    msg::info(text);
    field->setFocus();
    return false;
}

bool TF_PaySetup::SaveDate()
{
    read();
    const State &st = m_state;
    const bool zfb = st.zfb && !st.zfbLabelOnly;
    const bool wx = st.wx && !st.wxLabelOnly;
    if (zfb) {
        if (st.zfbAppId.trimmed().isEmpty())
            return refuse(TabSheet1, AdvEdit_ZfbAppID, QStringLiteral("支付宝App ID不能为空！"));
        if (st.zfbTitle.trimmed().isEmpty())
            return refuse(TabSheet1, AdvEdit_ZfbSpbt, QStringLiteral("商品标题不能为空！"));
        if (st.zfbKeyFile.trimmed().isEmpty())
            return refuse(TabSheet1, AdvEdit_Zfbsswj, QStringLiteral("请选择私钥文件！"));
    }
    if (wx) {
        if (st.wxAppId.trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_APP_ID, QStringLiteral("公众号ID不能为空！"));
        if (st.wxTitle.trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_Wxspbt, QStringLiteral("商品标题不能为空！"));
        if (st.wxMerchant.trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_MCH_ID, QStringLiteral("商户号不能为空！"));
        if (st.wxKey.trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_KEYID, QStringLiteral("密钥不能为空！"));
    }
    if (st.receipt && st.printer.trimmed().isEmpty())
        return refuse(TabSheet3, AdvComboBox_Dyj, QStringLiteral("请选择打印机！"));

    IniFile ini(apppaths::sysSetupIni());
    bool ok = true;
    ok &= ini.writeBool(sec(), QStringLiteral("Zfb"), st.zfb);
    ok &= ini.writeBool(sec(), QStringLiteral("Zfbzf"), st.zfbLabelOnly);
    if (zfb) {
        ok &= ini.writeString(sec(), QStringLiteral("Zfb_Appid"), jm(st.zfbAppId.trimmed()));
        ok &= ini.writeString(sec(), QStringLiteral("Zfb_subject"), st.zfbTitle.trimmed());
        ok &= ini.writeString(sec(), QStringLiteral("Zfb_private"), st.zfbKeyFile);
        // A copy that cannot be made leaves the old one; not reported.
        CopyPayKeyFile(st.zfbKeyFile.trimmed());
    }
    ok &= ini.writeBool(sec(), QStringLiteral("Wx"), st.wx);
    ok &= ini.writeBool(sec(), QStringLiteral("WxZf"), st.wxLabelOnly);
    if (wx) {
        ok &= ini.writeString(sec(), QStringLiteral("Wx_APP_ID"), jm(st.wxAppId.trimmed()));
        ok &= ini.writeString(sec(), QStringLiteral("Wx_MCH_ID"), jm(st.wxMerchant.trimmed()));
        ok &= ini.writeString(sec(), QStringLiteral("Wx_body"), st.wxTitle.trimmed());
        ok &= ini.writeString(sec(), QStringLiteral("Wx_KEYID"), jm(st.wxKey.trimmed()));
    }
    ok &= ini.writeBool(sec(), QStringLiteral("Xp"), st.receipt);
    if (st.receipt) {
        ok &= ini.writeString(sec(), QStringLiteral("Print_Name"), printing::printerNameToSave(st.printer));
        ok &= ini.writeBool(sec(), QStringLiteral("Qz"), st.cutPaper);
        ok &= ini.writeString(sec(), QStringLiteral("Mdid"), st.storeId.trimmed());
        ok &= ini.writeString(sec(), QStringLiteral("Mdmc"), st.storeName.trimmed());
        ok &= ini.writeInteger(sec(), QStringLiteral("fs"), st.copies);
        ok &= ini.writeInteger(sec(), QStringLiteral("kh"), st.blankLines);
    }
    if (!ok) {
        msg::info(QStringLiteral("设置文件写入失败：%1").arg(ini.fileName()));
        return false;
    }
    return true;
}

void TF_PaySetup::save()
{
    if (!SaveDate())
        return;
    msg::info(QStringLiteral("保存完成！"));
    accept();
}

void TF_PaySetup::browseKeyFile()
{
    const QString f = QFileDialog::getOpenFileName(this, QString(), AdvEdit_Zfbsswj->text(), QStringLiteral("SSL证书 (*.pem)"));
    if (f.isEmpty())
        return;
    read();
    m_state.zfbKeyFile = f;
    render();
}

void TF_PaySetup::testZfb() { testPay(true); }
void TF_PaySetup::testWx() { testPay(false); }

void TF_PaySetup::testPay(bool zfb)
{
    if (!SaveDate())
        return;
    QLineEdit *amountEdit = zfb ? AdvEdit_ZfbTest : AdvEdit1;
    QLineEdit *codeEdit = zfb ? AdvEdit4 : AdvEdit2;
    const double amount = ui::amountOf(amountEdit);
    if (!ui::numberRefusal(amountEdit, QString()).isEmpty() || amount == 0) {
        msg::info(QStringLiteral("请输入正确的测试金额！"));
        amountEdit->setFocus();
        return;
    }
    const QString code = codeEdit->text().trimmed();
    if (code.isEmpty()) {
        msg::info(QStringLiteral("请输入或扫描支付码！"));
        codeEdit->setFocus();
        return;
    }
    const QString orderNo = NewOrderNo(QStringLiteral("FB"));
    auto lib = OpenPayLibrary();
    lib->initialization_Pay();
    QString message;
    const int paid = zfb ? lib->Zfb_Pay(code, orderNo, QStringLiteral("admin"), amount, &message)
                         : lib->Wx_Pay(code, orderNo, QStringLiteral("admin"), amount, &message);
    msg::info(paid != 0 ? QStringLiteral("支付成功！") : QStringLiteral("支付失败！"));
    lib->FreeDll();
}
