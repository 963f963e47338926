#include "gate/TF_Xtcs.h"

#include "core/devices/IC4442.h"
#include "core/lists/UiBuilder.h"
#include "core/public/AppPaths.h"
#include "core/shell/Setup.h"
#include "core/sms/SmsSettings.h"
#include "gate/GateLogic.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/print/RawPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gate {

namespace {
const QString kXp = QStringLiteral("xp");
const QString kInfo = QStringLiteral("系统信息");
const char *const kLineKeys[12] = {"CheckBox_Hykh", "CheckBox_Hymc", "CheckBox_Hylx", "CheckBox_Ljsk",
                                   "CheckBox_Ljxf", "CheckBox_Knje", "CheckBox_Hyjf", "CheckBox_Sycs",
                                   "CheckBox_Ygbh", "CheckBox_dqrq", "CheckBox_Txnr", "CheckBox_Jsjl"};
const char *const kLineTexts[12] = {"会员卡号", "会员姓名", "会员类型", "累计刷卡", "累计消费", "卡内余额",
                                    "会员积分", "剩余次数", "衣柜编号", "到期日期", "提醒内容", "健身教练"};
} // namespace

QString PrinterNameToSave(const QString &entry)
{
    const int at = entry.indexOf(QStringLiteral(" on "));
    return at < 0 ? entry : entry.mid(at + 4);
}

TF_Xtcs::TF_Xtcs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtcs"));
    setWindowTitle(QStringLiteral("系统参数"));
    QGroupBox *print = buildPrintGroup();
    QGroupBox *other = buildOtherGroup();
    QGroupBox *ic = buildIcGroup();
    ui::Foot foot;
    QHBoxLayout *buttons = ui::footButtons(this, QStringLiteral("保存"), foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    setLayout(ui::column({print, other, ic, buttons}));

    FormCreate();
    connect(Button1, &QPushButton::clicked, this, &TF_Xtcs::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Only the operator's click warns, not the loading above.
    connect(CheckBox_Zw, &QCheckBox::clicked, this, &TF_Xtcs::CheckBox_ZwClick);
}

// "打印设置": the printer, the ticket's titles and footers, its lines and counts.
QGroupBox *TF_Xtcs::buildPrintGroup()
{
    auto *print = new QGroupBox(QStringLiteral("打印设置"), this);
    CheckBox_Dyxp = ui::checkBox(this, "CheckBox_Dyxp", QStringLiteral("是否打印小票"));
    AdvComboBox_Dyj = ui::comboBox(this, "AdvComboBox_Dyj");
    AdvEdit_Bt1 = ui::lineEdit(this, "AdvEdit_Bt1");
    AdvEdit_Bt2 = ui::lineEdit(this, "AdvEdit_Bt2");
    AdvEdit_Jz1 = ui::lineEdit(this, "AdvEdit_Jz1");
    AdvEdit_Jz2 = ui::lineEdit(this, "AdvEdit_Jz2");
    QFormLayout *pf = ui::form({{QString(), CheckBox_Dyxp},
                                {QStringLiteral("选择打印机："), AdvComboBox_Dyj},
                                {QStringLiteral("标题一："), AdvEdit_Bt1},
                                {QStringLiteral("标题二："), AdvEdit_Bt2},
                                {QStringLiteral("脚注一："), AdvEdit_Jz1},
                                {QStringLiteral("脚注二："), AdvEdit_Jz2}});
    auto *content = new QGroupBox(QStringLiteral("打印内容"), this);
    auto *cg = new QGridLayout(content);
    for (int i = 0; i < 12; ++i) {
        m_lines[i] = ui::checkBox(this, kLineKeys[i], QString::fromUtf8(kLineTexts[i]));
        cg->addWidget(m_lines[i], i / 4, i % 4);
    }
    CheckBox_Qz = ui::checkBox(this, "CheckBox_Qz", QStringLiteral("启用切纸功能"));
    AdvEdit_Dysl = screen::named(new QSpinBox(this), "AdvEdit_Dysl");
    AdvEdit_Dykh = screen::named(new QSpinBox(this), "AdvEdit_Dykh");
    for (QSpinBox *count : {AdvEdit_Dysl, AdvEdit_Dykh})
        count->setRange(0, 999);
    QHBoxLayout *counts = ui::row({ui::label(this, QStringLiteral("打印")), AdvEdit_Dysl,
                                   ui::label(this, QStringLiteral("张小票")), ui::label(this, QStringLiteral("小票结尾留")),
                                   AdvEdit_Dykh, ui::label(this, QStringLiteral("行空行"))});
    print->setLayout(ui::column({pf, content, CheckBox_Qz, counts}));
    return print;
}

// "其它参数": the door's switches.
QGroupBox *TF_Xtcs::buildOtherGroup()
{
    auto *other = new QGroupBox(QStringLiteral("其它参数"), this);
    CheckBox_Zw = ui::checkBox(this, "CheckBox_Zw", QStringLiteral("启用指纹采集仪"));
    CheckBox_Sms = ui::checkBox(this, "CheckBox_Sms", QStringLiteral("健身登记后发送短信"));
    CheckBox_Yy = ui::checkBox(this, "CheckBox_Yy", QStringLiteral("启用刷卡后语言提示"));
    other->setLayout(ui::column({CheckBox_Zw, CheckBox_Sms, CheckBox_Yy}));
    return other;
}

// "IC卡设置": the reader shared with a client in the same folder.
QGroupBox *TF_Xtcs::buildIcGroup()
{
    auto *ic = new QGroupBox(QStringLiteral("IC卡设置"), this);
    CheckBox_Ic = ui::checkBox(this, "CheckBox_Ic", QStringLiteral("启用IC卡"));
    ComboBox_IC = ui::comboBox(this, "ComboBox_IC");
    ComboBox_IC->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    ComboBox_Dk = ui::comboBox(this, "ComboBox_Dk");
    ComboBox_Dk->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    Edit_Mm = ui::lineEdit(this, "Edit_Mm");
    Edit_Mm->setEchoMode(QLineEdit::Password);
    QLabel *note = ui::label(this, QStringLiteral("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是RF-EYE-U010。读卡快捷键为：F12\n"
                                                  "IC卡出厂密码请向发卡商索取；4442卡的密码必须是6位，M1卡的密码必须是12位。"));
    note->setWordWrap(true);
    ic->setLayout(ui::form({{QString(), CheckBox_Ic},
                            {QStringLiteral("选择IC卡类型："), ComboBox_IC},
                            {QStringLiteral("读卡器端口："), ComboBox_Dk},
                            {QStringLiteral("IC卡密码："), Edit_Mm},
                            {QString(), note}}));
    return ic;
}

void TF_Xtcs::FormCreate()
{
    AdvComboBox_Dyj->addItems(rawprint::printerNames());
    const IniFile ini(apppaths::sysSetupIni());
    CheckBox_Dyxp->setChecked(ini.readBool(kXp, QStringLiteral("CheckBox_Dyxp"), false));
    CheckBox_Qz->setChecked(ini.readBool(kXp, QStringLiteral("CheckBox_Qz"), false));
    AdvComboBox_Dyj->setCurrentIndex(AdvComboBox_Dyj->findText(ini.readString(kXp, QStringLiteral("Print_Name"))));
    AdvEdit_Bt1->setText(ini.readString(kXp, QStringLiteral("bt1")));
    AdvEdit_Bt2->setText(ini.readString(kXp, QStringLiteral("bt2")));
    AdvEdit_Jz1->setText(ini.readString(kXp, QStringLiteral("jz1")));
    AdvEdit_Jz2->setText(ini.readString(kXp, QStringLiteral("jz2")));
    AdvEdit_Dykh->setValue(ini.readInteger(kXp, QStringLiteral("kh"), 10));
    AdvEdit_Dysl->setValue(ini.readInteger(kXp, QStringLiteral("fs"), 1));
    for (int i = 0; i < 12; ++i)
        m_lines[i]->setChecked(ini.readBool(kXp, QString::fromLatin1(kLineKeys[i]), true));
    CheckBox_Zw->setChecked(ini.readBool(kXp, QStringLiteral("CheckBox_Zw"), false));
    CheckBox_Sms->setChecked(ini.readBool(kXp, QStringLiteral("CheckBox_Sms"), false));
    CheckBox_Yy->setChecked(ini.readBool(kXp, QStringLiteral("CheckBox_Yy"), false));
    Load_IC();
}

void TF_Xtcs::Load_IC()
{
    const IniFile ini(apppaths::sysSetup2Ini());
    CheckBox_Ic->setChecked(ini.readBool(QStringLiteral("IC"), QStringLiteral("ICzt"), false));
    ComboBox_IC->setCurrentIndex(ini.readInteger(QStringLiteral("IC"), QStringLiteral("IClx"), 0));
    ComboBox_Dk->setCurrentIndex(ini.readInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), 0));
    Edit_Mm->setText(ReadCardPassword());
}

bool TF_Xtcs::Save_Ic()
{
    const QString pwd = Edit_Mm->text();
    if (CheckBox_Ic->isChecked()) {
        QString problem;
        if (pwd.isEmpty())
            problem = QStringLiteral("IC卡密码不能为空，请重新输入！");
        else if (ComboBox_IC->currentIndex() == 0 && pwd.size() != 6)
            problem = QStringLiteral("IC卡密码必须是6位，请重新输入！");
        else if (ComboBox_IC->currentIndex() == 1 && pwd.size() != 12)
            problem = QStringLiteral("IC卡密码必须是12位，请重新输入！");
        if (!problem.isEmpty()) {
            msg::info(problem, kInfo);
            Edit_Mm->setFocus();
            return false;
        }
    }
    IniFile ini(apppaths::sysSetup2Ini());
    ini.writeBool(QStringLiteral("IC"), QStringLiteral("ICzt"), CheckBox_Ic->isChecked());
    ini.writeInteger(QStringLiteral("IC"), QStringLiteral("IClx"), ComboBox_IC->currentIndex());
    ini.writeInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), ComboBox_Dk->currentIndex());
    WriteCardPassword(pwd);
    Xtsc_ICzt = CheckBox_Ic->isChecked();
    return true;
}

void TF_Xtcs::CheckBox_ZwClick(bool checked)
{
    if (checked)
        msg::info(QStringLiteral("启用指纹采集，保存后要重启软件！"), kInfo);
}

void TF_Xtcs::Button1Click()
{
    IniFile ini(apppaths::sysSetupIni());
    ini.writeBool(kXp, QStringLiteral("CheckBox_Dyxp"), CheckBox_Dyxp->isChecked());
    // Receipts go to the receipt printer in raw form.
    ini.writeInteger(kXp, QStringLiteral("RadioButton_Xp"), 0);
    ini.writeBool(kXp, QStringLiteral("CheckBox_Qz"), CheckBox_Qz->isChecked());
    if (AdvComboBox_Dyj->currentIndex() < 0) {
        msg::info(QStringLiteral("请选择打印机！"), kInfo);
        AdvComboBox_Dyj->setFocus();
        return;
    }
    ini.writeString(kXp, QStringLiteral("Print_Name"), PrinterNameToSave(AdvComboBox_Dyj->currentText()));
    ini.writeString(kXp, QStringLiteral("bt1"), AdvEdit_Bt1->text());
    ini.writeString(kXp, QStringLiteral("bt2"), AdvEdit_Bt2->text());
    ini.writeString(kXp, QStringLiteral("jz1"), AdvEdit_Jz1->text());
    ini.writeString(kXp, QStringLiteral("jz2"), AdvEdit_Jz2->text());
    ini.writeInteger(kXp, QStringLiteral("kh"), AdvEdit_Dykh->value());
    ini.writeInteger(kXp, QStringLiteral("fs"), AdvEdit_Dysl->value());
    for (int i = 0; i < 12; ++i)
        ini.writeBool(kXp, QString::fromLatin1(kLineKeys[i]), m_lines[i]->isChecked());
    ini.writeBool(kXp, QStringLiteral("CheckBox_Zw"), CheckBox_Zw->isChecked());
    ini.writeBool(kXp, QStringLiteral("CheckBox_Sms"), CheckBox_Sms->isChecked());
    ini.writeBool(kXp, QStringLiteral("CheckBox_Yy"), CheckBox_Yy->isChecked());
    // At once for the ticket, the message and the voice; the engine itself
    // starts at the next program start.
    jsdj_SMS = CheckBox_Sms->isChecked();
    Print_JsXP = CheckBox_Dyxp->isChecked();
    Xtsc_Zw = CheckBox_Zw->isChecked();
    Xtcs_YY = CheckBox_Yy->isChecked();
    if (!Save_Ic())
        return;
    msg::info(QStringLiteral("保存成功！"), kInfo);
    accept();
}

} // namespace gate
