/*
 * Lets the user edit, save and try out the payment settings for Alipay, WeChat Pay and the receipt
 * printed after a payment. Values travel from the ini file through load() into m_state, and
 * render() puts them into the widgets; on the way back read() collects the widgets, and SaveDate()
 * checks and writes them. Code that changes one value in m_state must call read() first, or
 * render() overwrites what was typed. Saving and both payment tests go through SaveDate(), so a
 * test stores the settings too.
 */
#include "backoffice/settings/TF_PaySetup.h"

#include "core/devices/U_Pay.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/PrinterName.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QPrinterInfo>
#include <QTabWidget>

// Replaceable source of the printer list; load() treats an empty function as no printers instead
// of calling it.
std::function<QStringList()> TF_PaySetup::printerNames = [] { return QPrinterInfo::availablePrinterNames(); };

namespace {

// The title is used three ways: as the edits' initial text, as the value shown while a method is
// off, and as the fallback when the ini has no title.
const QString DefaultTitle = QStringLiteral("澜岳软件消费");

QString sec() { return QString::fromLatin1(PaySection); }

using screen::named;

} // namespace

// The order matters: the build functions create the buttons connected below, and load() comes last
// because it renders into widgets of all three pages.
TF_PaySetup::TF_PaySetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PaySetup"));
    setWindowTitle(QStringLiteral("支付设置"));

    PageControl1 = named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(TabSheet1 = buildAlipayPage(), QStringLiteral("支付宝授权及配置"));
    PageControl1->addTab(TabSheet2 = buildWeChatPage(), QStringLiteral("微信授权及配置"));
    PageControl1->addTab(TabSheet3 = buildReceiptPage(), QStringLiteral("打印设置"));

    Button_Save = ui::button(nullptr, "Button_Save", QStringLiteral("保存"));
    Button_Exit = ui::button(nullptr, "Button_Exit", QStringLiteral("退出(Esc)"));
    setLayout(ui::column({PageControl1, ui::row({ui::stretch(), Button_Save, Button_Exit})}));

    connect(Button_Save, &QPushButton::clicked, this, &TF_PaySetup::save);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_ZfbTest, &QPushButton::clicked, this, &TF_PaySetup::testZfb);
    connect(Button_WxTest, &QPushButton::clicked, this, &TF_PaySetup::testWx);
    connect(Button_Zfbsswj, &QPushButton::clicked, this, &TF_PaySetup::browseKeyFile);

    // findChildren() sees just widgets already in the dialog's tree, so this runs after the pages
    // are in the tab control and the layout is set. An edit added later would miss the Enter
    // handling of eventFilter().
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);

    load();
}

// Alipay
QWidget *TF_PaySetup::buildAlipayPage()
{
    // The page and its controls start without a parent; setLayout() hands the controls to the
    // page, and addTab() in the constructor hands the page to the tab control.
    auto *page = named(new QWidget, "TabSheet1");
    CheckBox_Zfb = ui::checkBox(nullptr, "CheckBox_Zfb", QStringLiteral("启动支付宝支付功能"));
    CheckBox_Zfbzf = ui::checkBox(nullptr, "CheckBox_Zfbzf", QStringLiteral("只使用支付宝结账功能，不启用扫码支付"));
    AdvEdit_ZfbAppID = ui::settingEdit(nullptr, "AdvEdit_ZfbAppID");
    AdvEdit_ZfbSpbt = ui::settingEdit(nullptr, "AdvEdit_ZfbSpbt", DefaultTitle);
    AdvEdit_Zfbsswj = ui::settingEdit(nullptr, "AdvEdit_Zfbsswj");
    Button_Zfbsswj = ui::button(nullptr, "Button_Zfbsswj", QStringLiteral("..."));
    AdvEdit_ZfbTest = ui::amountBox(nullptr, "AdvEdit_ZfbTest");
    // The test amount and the payment code are not part of m_state, so load() and render() leave
    // them alone and they are not saved.
    AdvEdit_ZfbTest->setText(QStringLiteral("0.01"));
    AdvEdit4 = ui::settingEdit(nullptr, "AdvEdit4");
    Button_ZfbTest = ui::button(nullptr, "Button_ZfbTest", QStringLiteral("测试支付"));
    page->setLayout(ui::column({
        ui::label(nullptr, QStringLiteral("在付款方式中添加一个支付方式为“支付宝”。")),
        CheckBox_Zfb,
        ui::group(nullptr, QString(),
                  ui::form({{QString(), CheckBox_Zfbzf},
                            {QStringLiteral("App ID："), AdvEdit_ZfbAppID},
                            {QStringLiteral("商品标题："), AdvEdit_ZfbSpbt},
                            {QStringLiteral("私钥文件："), ui::row({AdvEdit_Zfbsswj, Button_Zfbsswj})},
                            {QStringLiteral("付款金额："), AdvEdit_ZfbTest},
                            {QStringLiteral("扫描或输入付款码："), AdvEdit4},
                            {QString(), Button_ZfbTest}}),
                  "GroupBox1"),
        ui::stretch(),
    }));
    return page;
}

// WeChat Pay
QWidget *TF_PaySetup::buildWeChatPage()
{
    auto *page = named(new QWidget, "TabSheet2");
    CheckBox_Wx = ui::checkBox(nullptr, "CheckBox_Wx", QStringLiteral("启动微信支付功能"));
    CheckBox_WxZf = ui::checkBox(nullptr, "CheckBox_WxZf", QStringLiteral("只使用微信结账功能，不启用扫码支付"));
    AdvEdit_APP_ID = ui::settingEdit(nullptr, "AdvEdit_APP_ID");
    AdvEdit_Wxspbt = ui::settingEdit(nullptr, "AdvEdit_Wxspbt", DefaultTitle);
    AdvEdit_MCH_ID = ui::settingEdit(nullptr, "AdvEdit_MCH_ID");
    AdvEdit_KEYID = ui::settingEdit(nullptr, "AdvEdit_KEYID");
    // Masks the display only; text() still returns the real key, which read() relies on.
    AdvEdit_KEYID->setEchoMode(QLineEdit::Password);
    AdvEdit1 = ui::amountBox(nullptr, "AdvEdit1");
    AdvEdit1->setText(QStringLiteral("0.01"));
    AdvEdit2 = ui::settingEdit(nullptr, "AdvEdit2");
    Button_WxTest = ui::button(nullptr, "Button_WxTest", QStringLiteral("测试支付"));
    page->setLayout(ui::column({
        ui::label(nullptr, QStringLiteral("在付款方式中添加一个支付方式为“微信”。")),
        CheckBox_Wx,
        ui::group(nullptr, QString(),
                  ui::form({{QString(), CheckBox_WxZf},
                            {QStringLiteral("公众号ID："), AdvEdit_APP_ID},
                            {QStringLiteral("商品标题："), AdvEdit_Wxspbt},
                            {QStringLiteral("商 户 号："), AdvEdit_MCH_ID},
                            {QStringLiteral("密钥(Key)："), AdvEdit_KEYID},
                            {QStringLiteral("付款金额："), AdvEdit1},
                            {QStringLiteral("扫描或输入付款码："), AdvEdit2},
                            {QString(), Button_WxTest}}),
                  "GroupBox2"),
        ui::stretch(),
    }));
    return page;
}

// The receipt after a payment
QWidget *TF_PaySetup::buildReceiptPage()
{
    auto *page = named(new QWidget, "TabSheet3");
    CheckBox_dyxp = ui::checkBox(nullptr, "CheckBox_dyxp", QStringLiteral("支付成功后打印小票"));
    AdvComboBox_Dyj = ui::compactComboBox(nullptr, "AdvComboBox_Dyj");
    CheckBox_Qz = ui::checkBox(nullptr, "CheckBox_Qz", QStringLiteral("自动切纸"));
    AdvEdit_Mdid = ui::settingEdit(nullptr, "AdvEdit_Mdid");
    AdvEdit_Mdmc = ui::settingEdit(nullptr, "AdvEdit_Mdmc");
    AdvEdit_Dysl = ui::spinBox(nullptr, "AdvEdit_Dysl", 1, 99, 1);
    AdvEdit_Dykh = ui::spinBox(nullptr, "AdvEdit_Dykh", 0, 99, 10);
    page->setLayout(ui::form({
        {QString(), CheckBox_dyxp},
        {QStringLiteral("选择打印机："), AdvComboBox_Dyj},
        {QString(), CheckBox_Qz},
        {QStringLiteral("门店代码："), AdvEdit_Mdid},
        {QStringLiteral("门店名称："), AdvEdit_Mdmc},
        {QStringLiteral("打印"), ui::row({AdvEdit_Dysl, ui::label(nullptr, QStringLiteral("张小票"))})},
        {QStringLiteral("小票结尾留"), ui::row({AdvEdit_Dykh, ui::label(nullptr, QStringLiteral("行空行"))})},
    }));
    return page;
}

// Enter in a payment code field starts that method's test, which suits scanners that send Enter
// after the code. In the other edits it moves to the next control.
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
            // Consuming the key keeps QDialog from also taking Enter as a click on its default
            // button, which could save or close the dialog in the middle of typing.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the switches first and the details of a section just when it is in use. With Zfb and Zfbzf
// both true, for example, the App ID and key file keep their State defaults and the title stays
// DefaultTitle, even if the ini holds other values.
void TF_PaySetup::load()
{
    AdvComboBox_Dyj->addItems(printerNames ? printerNames() : QStringList());
    // Filling an empty combo box selects its first entry; clearing that keeps a printer nobody
    // chose from being saved.
    AdvComboBox_Dyj->setCurrentIndex(-1);

    IniFile ini(apppaths::sysSetupIni());
    State &st = m_state;
    // Set before the switches are looked at, because the title keys are skipped for a method that
    // is off or used as a label only.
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
        // The fallbacks 1 and 10 repeat the figures the spin boxes are created with in
        // buildReceiptPage(); change them together.
        st.copies = ini.readInteger(sec(), QStringLiteral("fs"), 1);
        st.blankLines = ini.readInteger(sec(), QStringLiteral("kh"), 10);
    }
    render();
}

// Overwrites every settings widget from m_state, so edits not yet collected by read() are lost.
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

// The counterpart of render(): a new setting needs a line in both, as well as in load() and
// SaveDate(). Text is taken as typed; blanks are trimmed later, when it is checked or written.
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

// Brings the page to the front first, since a field on a hidden tab cannot take the focus, and
// sets the focus after the message so the user lands in the field to correct. The constant false
// lets SaveDate() return the call directly.
bool TF_PaySetup::refuse(QWidget *page, QWidget *field, const QString &text)
{
    PageControl1->setCurrentWidget(page);
    msg::info(text);
    field->setFocus();
    return false;
}

// Returns true once everything is written, and otherwise false after a refusal or a failed write.
// All checks come before the first write, so a refused entry leaves the ini file untouched,
// although m_state already holds the new input.
bool TF_PaySetup::SaveDate()
{
    if (!ui::checkNumberBoxes(this))
        return false;
    read();
    const State &st = m_state;
    // A method used as a label only needs no credentials: with Wx and WxZf both ticked, wx is
    // false, so an empty merchant number is accepted and the WeChat detail keys are not written.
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
    // Print_Name is needed just when receipts are on; with no printer selected the text is empty
    // and the save stops here.
    if (st.receipt && st.printer.trimmed().isEmpty())
        return refuse(TabSheet3, AdvComboBox_Dyj, QStringLiteral("请选择打印机！"));

    IniFile ini(apppaths::sysSetupIni());
    bool ok = true;
    // The switches are written even when off, so that turning a method off is remembered. Its
    // detail keys then stay in the ini as they were. Using &= rather than && means one failed
    // write does not skip the later ones.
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
    // One message covers any failed write above, and the false result keeps save() from closing
    // the dialog and testPay() from starting a payment.
    if (!ok) {
        msg::info(QStringLiteral("设置文件写入失败：%1").arg(ini.fileName()));
        return false;
    }
    return true;
}

// On failure the dialog stays open with the input intact, since SaveDate() has already told the
// user why. The exit button rejects without writing, but does not undo what an earlier payment
// test saved.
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
    // Collects the unsaved edits before the path is replaced; without this, render() would put the
    // older m_state values back into the other fields. The chosen path reaches the ini at the next
    // SaveDate().
    read();
    m_state.zfbKeyFile = f;
    render();
}

void TF_PaySetup::testZfb() { testPay(true); }
void TF_PaySetup::testWx() { testPay(false); }

// Runs one payment with the amount and code on the method's page. The settings are saved first, so
// they stay saved even if the amount or code is then refused or the payment fails.
void TF_PaySetup::testPay(bool zfb)
{
    if (!SaveDate())
        return;
    QLineEdit *amountEdit = zfb ? AdvEdit_ZfbTest : AdvEdit1;
    QLineEdit *codeEdit = zfb ? AdvEdit4 : AdvEdit2;
    const double amount = ui::amountOf(amountEdit);
    // Zero is tested separately from the number box's own refusal, so 0.00 is turned away here
    // even where the box accepts it as a number.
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
    // A new order number is requested for each attempt, after the input checks, so a refused
    // amount or code does not use one up.
    const QString orderNo = NewOrderNo(QStringLiteral("FB"));
    auto lib = OpenPayLibrary();
    lib->initialization_Pay();
    QString message;
    const int paid = zfb ? lib->Zfb_Pay(code, orderNo, QStringLiteral("admin"), amount, &message)
                         : lib->Wx_Pay(code, orderNo, QStringLiteral("admin"), amount, &message);
    // Any nonzero result counts as paid. The library is released after the message, on both
    // outcomes; the earlier returns happen before it is opened and have nothing to release.
    msg::info(paid != 0 ? QStringLiteral("支付成功！") : QStringLiteral("支付失败！"));
    lib->FreeDll();
}
