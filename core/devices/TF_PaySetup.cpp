/*
 * Edits the payment settings on three tabs and can run a test payment with them. The constructor
 * builds the pages, wires the buttons and only then calls load(), which fills the widgets from the
 * ini file. SaveDate() is the way back: it checks the enabled parts first, writes afterwards, and
 * is shared by the Save button and both test buttons, so a test payment always follows a
 * successful save. load() and SaveDate() mirror each other key by key, so a setting added to one
 * needs its counterpart in the other. Detail fields are read and written only while their switch
 * is on.
 */
#include "core/devices/TF_PaySetup.h"

#include "core/devices/U_Pay.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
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

// Called by load() during construction, so a replacement takes effect only for dialogs created
// after it is set.
std::function<QStringList()> TF_PaySetup::printerNames = [] { return QPrinterInfo::availablePrinterNames(); };

namespace {

// Serves as the builders' start text and as load()'s fallback, so the title field is filled both
// when the provider is off and when its key is absent.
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
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would click one. The
    // test and browse buttons are created by the page builders, so this loop has to follow them.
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

    // The pages are built without a parent and join the dialog's object tree through addTab, so
    // this search finds their edits only after the tabs are added.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->installEventFilter(this);

    // Last, because load() writes to widgets of all three pages.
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
    AdvEdit_ZfbTest = named(new QLineEdit(QStringLiteral("0.01")), "AdvEdit_ZfbTest");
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
    // Masks the display only: text() still returns the key as typed, which is what SaveDate()
    // checks and passes to jm.
    AdvEdit_KEYID->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("密钥(Key)："), AdvEdit_KEYID);
    AdvEdit1 = named(new QLineEdit(QStringLiteral("0.01")), "AdvEdit1");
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
    // setValue clamps to this range, so load() turns a stored 0 into 1 and a stored 150 into 99.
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
        // Main Enter and keypad Enter are separate keys in Qt. In the two payment code fields
        // either one starts the test, so a scanner that ends its code with Enter needs no click;
        // in the other edits it moves to the next field.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == AdvEdit4)
                testZfb();
            else if (watched == AdvEdit2)
                testWx();
            else
                focusNextChild();
            // Consumed, so neither the edit nor the dialog handles the same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Expects freshly built widgets: a part whose switch is off is skipped and keeps the builders'
// start values, and the printer names are appended to an empty list.
void TF_PaySetup::load()
{
    AdvComboBox_Dyj->addItems(printerNames ? printerNames() : QStringList());
    // Adding items to an empty combo box selects the first one. Clearing that keeps an unchosen
    // printer from looking chosen and lets SaveDate() see empty text.
    AdvComboBox_Dyj->setCurrentIndex(-1);

    IniFile ini(apppaths::sysSetupIni());
    CheckBox_Zfb->setChecked(ini.readBool(sec(), QStringLiteral("Zfb"), false));
    CheckBox_Zfbzf->setChecked(ini.readBool(sec(), QStringLiteral("Zfbzf"), false));
    // Same condition as zfb in SaveDate(). With the provider off or in settle-only mode the stored
    // details are neither shown nor overwritten.
    if (CheckBox_Zfb->isChecked() && !CheckBox_Zfbzf->isChecked()) {
        // SaveDate() passes the value through the same jm on writing, so the round trip relies on
        // jm undoing itself.
        AdvEdit_ZfbAppID->setText(jm(ini.readString(sec(), QStringLiteral("Zfb_Appid"))));
        AdvEdit_ZfbSpbt->setText(ini.readString(sec(), QStringLiteral("Zfb_subject"), DefaultTitle));
        AdvEdit_Zfbsswj->setText(ini.readString(sec(), QStringLiteral("Zfb_private")));
    }
    CheckBox_Wx->setChecked(ini.readBool(sec(), QStringLiteral("Wx"), false));
    CheckBox_WxZf->setChecked(ini.readBool(sec(), QStringLiteral("WxZf"), false));
    if (CheckBox_Wx->isChecked() && !CheckBox_WxZf->isChecked()) {
        AdvEdit_APP_ID->setText(jm(ini.readString(sec(), QStringLiteral("Wx_APP_ID"))));
        AdvEdit_MCH_ID->setText(jm(ini.readString(sec(), QStringLiteral("Wx_MCH_ID"))));
        AdvEdit_Wxspbt->setText(ini.readString(sec(), QStringLiteral("Wx_body"), DefaultTitle));
        AdvEdit_KEYID->setText(jm(ini.readString(sec(), QStringLiteral("Wx_KEYID"))));
    }
    CheckBox_dyxp->setChecked(ini.readBool(sec(), QStringLiteral("Xp"), false));
    if (CheckBox_dyxp->isChecked()) {
        const QString printer = ini.readString(sec(), QStringLiteral("Print_Name"));
        const int i = AdvComboBox_Dyj->findText(printer);
        // findText gives -1 for a printer no longer in the list; the box then stays unselected and
        // SaveDate() asks for a choice while receipts are on.
        if (i >= 0)
            AdvComboBox_Dyj->setCurrentIndex(i);
        CheckBox_Qz->setChecked(ini.readBool(sec(), QStringLiteral("Qz"), false));
        AdvEdit_Mdid->setText(ini.readString(sec(), QStringLiteral("Mdid")));
        AdvEdit_Mdmc->setText(ini.readString(sec(), QStringLiteral("Mdmc")));
        AdvEdit_Dysl->setValue(ini.readInteger(sec(), QStringLiteral("fs"), 1));
        AdvEdit_Dykh->setValue(ini.readInteger(sec(), QStringLiteral("kh"), 10));
    }
}

// Shared ending of each failed check. The page is raised first so that the field is visible when
// it receives the focus, and the constant false lets SaveDate() return the call directly.
bool TF_PaySetup::refuse(QWidget *page, QWidget *field, const QString &text)
{
    PageControl1->setCurrentWidget(page);
    msg::info(text);
    field->setFocus();
    return false;
}

bool TF_PaySetup::SaveDate()
{
    // Details are needed only for scan payments: with both Alipay boxes ticked zfb is false, so an
    // empty App ID passes and only the two switches are written.
    const bool zfb = CheckBox_Zfb->isChecked() && !CheckBox_Zfbzf->isChecked();
    const bool wx = CheckBox_Wx->isChecked() && !CheckBox_WxZf->isChecked();
    if (zfb) {
        if (AdvEdit_ZfbAppID->text().trimmed().isEmpty())
            return refuse(TabSheet1, AdvEdit_ZfbAppID, QStringLiteral("支付宝App ID不能为空！"));
        if (AdvEdit_ZfbSpbt->text().trimmed().isEmpty())
            return refuse(TabSheet1, AdvEdit_ZfbSpbt, QStringLiteral("商品标题不能为空！"));
        if (AdvEdit_Zfbsswj->text().trimmed().isEmpty())
            return refuse(TabSheet1, AdvEdit_Zfbsswj, QStringLiteral("请选择私钥文件！"));
    }
    if (wx) {
        if (AdvEdit_APP_ID->text().trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_APP_ID, QStringLiteral("公众号ID不能为空！"));
        if (AdvEdit_Wxspbt->text().trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_Wxspbt, QStringLiteral("商品标题不能为空！"));
        if (AdvEdit_MCH_ID->text().trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_MCH_ID, QStringLiteral("商户号不能为空！"));
        if (AdvEdit_KEYID->text().trimmed().isEmpty())
            return refuse(TabSheet2, AdvEdit_KEYID, QStringLiteral("密钥不能为空！"));
    }
    if (CheckBox_dyxp->isChecked() && AdvComboBox_Dyj->currentText().trimmed().isEmpty())
        return refuse(TabSheet3, AdvComboBox_Dyj, QStringLiteral("请选择打印机！"));

    // Reached only when all checks passed: with valid Alipay data but an empty merchant number,
    // neither provider is written.
    IniFile ini(apppaths::sysSetupIni());
    bool ok = true;
    // &= does not short-circuit, so one failed write does not stop the later ones; ok ends false
    // if any returned false, and some keys may already be stored by then.
    ok &= ini.writeBool(sec(), QStringLiteral("Zfb"), CheckBox_Zfb->isChecked());
    ok &= ini.writeBool(sec(), QStringLiteral("Zfbzf"), CheckBox_Zfbzf->isChecked());
    if (zfb) {
        ok &= ini.writeString(sec(), QStringLiteral("Zfb_Appid"), jm(AdvEdit_ZfbAppID->text().trimmed()));
        ok &= ini.writeString(sec(), QStringLiteral("Zfb_subject"), AdvEdit_ZfbSpbt->text().trimmed());
        ok &= ini.writeString(sec(), QStringLiteral("Zfb_private"), AdvEdit_Zfbsswj->text());
        // A copy that cannot be made leaves the old one; not reported.
        CopyPayKeyFile(AdvEdit_Zfbsswj->text().trimmed());
    }
    ok &= ini.writeBool(sec(), QStringLiteral("Wx"), CheckBox_Wx->isChecked());
    ok &= ini.writeBool(sec(), QStringLiteral("WxZf"), CheckBox_WxZf->isChecked());
    if (wx) {
        ok &= ini.writeString(sec(), QStringLiteral("Wx_APP_ID"), jm(AdvEdit_APP_ID->text().trimmed()));
        ok &= ini.writeString(sec(), QStringLiteral("Wx_MCH_ID"), jm(AdvEdit_MCH_ID->text().trimmed()));
        ok &= ini.writeString(sec(), QStringLiteral("Wx_body"), AdvEdit_Wxspbt->text().trimmed());
        ok &= ini.writeString(sec(), QStringLiteral("Wx_KEYID"), jm(AdvEdit_KEYID->text().trimmed()));
    }
    ok &= ini.writeBool(sec(), QStringLiteral("Xp"), CheckBox_dyxp->isChecked());
    // With receipts off, the printer, shop and slip settings keep their stored values.
    if (CheckBox_dyxp->isChecked()) {
        QString printer = AdvComboBox_Dyj->currentText();
        const int on = printer.indexOf(QStringLiteral(" on "));
        if (on >= 0)
            printer = printer.mid(on + 4);
        ok &= ini.writeString(sec(), QStringLiteral("Print_Name"), printer);
        ok &= ini.writeBool(sec(), QStringLiteral("Qz"), CheckBox_Qz->isChecked());
        ok &= ini.writeString(sec(), QStringLiteral("Mdid"), AdvEdit_Mdid->text().trimmed());
        ok &= ini.writeString(sec(), QStringLiteral("Mdmc"), AdvEdit_Mdmc->text().trimmed());
        ok &= ini.writeInteger(sec(), QStringLiteral("fs"), AdvEdit_Dysl->value());
        ok &= ini.writeInteger(sec(), QStringLiteral("kh"), AdvEdit_Dykh->value());
    }
    if (!ok) {
        msg::info(QStringLiteral("设置文件写入失败：%1").arg(ini.fileName()));
        return false;
    }
    return true;
}

// A refused check or failed write leaves the dialog open with the entries intact; accept() is
// reached only after everything was written.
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
    // Cancelling the file dialog returns an empty string, and the path already entered is kept.
    if (!f.isEmpty())
        AdvEdit_Zfbsswj->setText(f);
}

void TF_PaySetup::testZfb() { testPay(true); }
void TF_PaySetup::testWx() { testPay(false); }

// Runs one payment through the library with the amount and code of the chosen page. It saves
// first, so a refused check or failed write ends the test before the library is opened.
void TF_PaySetup::testPay(bool zfb)
{
    if (!SaveDate())
        return;
    QLineEdit *amountEdit = zfb ? AdvEdit_ZfbTest : AdvEdit1;
    QLineEdit *codeEdit = zfb ? AdvEdit4 : AdvEdit2;
    bool parsed = false;
    const double amount = amountEdit->text().trimmed().toDouble(&parsed);
    if (!parsed || amount == 0) {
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
    // Reached on success and failure alike, so each initialization_Pay here is paired with a
    // FreeDll.
    lib->FreeDll();
}
