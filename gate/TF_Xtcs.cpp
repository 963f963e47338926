#include "gate/TF_Xtcs.h"

#include "core/devices/IC4442.h"
#include "core/public/AppPaths.h"
#include "core/shell/Setup.h"
#include "core/sms/SmsSettings.h"
#include "core/state/AppState.h"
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

QCheckBox *TF_Xtcs::check(const char *name, const QString &text)
{
    auto *b = new QCheckBox(text, this);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

TF_Xtcs::TF_Xtcs(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtcs"));
    setWindowTitle(QStringLiteral("系统参数"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto spin = [this](const char *name) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, 999);
        return s;
    };

    auto *print = new QGroupBox(QStringLiteral("打印设置"), this);
    CheckBox_Dyxp = check("CheckBox_Dyxp", QStringLiteral("是否打印小票"));
    AdvComboBox_Dyj = new QComboBox(this);
    AdvComboBox_Dyj->setObjectName(QStringLiteral("AdvComboBox_Dyj"));
    AdvEdit_Bt1 = edit("AdvEdit_Bt1");
    AdvEdit_Bt2 = edit("AdvEdit_Bt2");
    AdvEdit_Jz1 = edit("AdvEdit_Jz1");
    AdvEdit_Jz2 = edit("AdvEdit_Jz2");
    auto *pf = new QFormLayout;
    pf->addRow(CheckBox_Dyxp);
    pf->addRow(QStringLiteral("选择打印机："), AdvComboBox_Dyj);
    pf->addRow(QStringLiteral("标题一："), AdvEdit_Bt1);
    pf->addRow(QStringLiteral("标题二："), AdvEdit_Bt2);
    pf->addRow(QStringLiteral("脚注一："), AdvEdit_Jz1);
    pf->addRow(QStringLiteral("脚注二："), AdvEdit_Jz2);
    auto *content = new QGroupBox(QStringLiteral("打印内容"), this);
    auto *cg = new QGridLayout(content);
    for (int i = 0; i < 12; ++i) {
        m_lines[i] = check(kLineKeys[i], QString::fromUtf8(kLineTexts[i]));
        cg->addWidget(m_lines[i], i / 4, i % 4);
    }
    CheckBox_Qz = check("CheckBox_Qz", QStringLiteral("启用切纸功能"));
    AdvEdit_Dysl = spin("AdvEdit_Dysl");
    AdvEdit_Dykh = spin("AdvEdit_Dykh");
    auto *counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("打印"), this));
    counts->addWidget(AdvEdit_Dysl);
    counts->addWidget(new QLabel(QStringLiteral("张小票"), this));
    counts->addWidget(new QLabel(QStringLiteral("小票结尾留"), this));
    counts->addWidget(AdvEdit_Dykh);
    counts->addWidget(new QLabel(QStringLiteral("行空行"), this));
    auto *pv = new QVBoxLayout(print);
    pv->addLayout(pf);
    pv->addWidget(content);
    pv->addWidget(CheckBox_Qz);
    pv->addLayout(counts);

    auto *other = new QGroupBox(QStringLiteral("其它参数"), this);
    CheckBox_Zw = check("CheckBox_Zw", QStringLiteral("启用指纹采集仪"));
    CheckBox_Sms = check("CheckBox_Sms", QStringLiteral("健身登记后发送短信"));
    CheckBox_Yy = check("CheckBox_Yy", QStringLiteral("启用刷卡后语言提示"));
    auto *ov = new QVBoxLayout(other);
    ov->addWidget(CheckBox_Zw);
    ov->addWidget(CheckBox_Sms);
    ov->addWidget(CheckBox_Yy);

    auto *ic = new QGroupBox(QStringLiteral("IC卡设置"), this);
    CheckBox_Ic = check("CheckBox_Ic", QStringLiteral("启用IC卡"));
    ComboBox_IC = new QComboBox(this);
    ComboBox_IC->setObjectName(QStringLiteral("ComboBox_IC"));
    ComboBox_IC->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    ComboBox_Dk = new QComboBox(this);
    ComboBox_Dk->setObjectName(QStringLiteral("ComboBox_Dk"));
    ComboBox_Dk->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    Edit_Mm = edit("Edit_Mm");
    Edit_Mm->setEchoMode(QLineEdit::Password);
    auto *icf = new QFormLayout(ic);
    icf->addRow(CheckBox_Ic);
    icf->addRow(QStringLiteral("选择IC卡类型："), ComboBox_IC);
    icf->addRow(QStringLiteral("读卡器端口："), ComboBox_Dk);
    icf->addRow(QStringLiteral("IC卡密码："), Edit_Mm);
    auto *note = new QLabel(QStringLiteral("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是RF-EYE-U010。读卡快捷键为：F12\n"
                                           "IC卡出厂密码请向发卡商索取；4442卡的密码必须是6位，M1卡的密码必须是12位。"),
                            this);
    note->setWordWrap(true);
    icf->addRow(note);

    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(print);
    lay->addWidget(other);
    lay->addWidget(ic);
    lay->addLayout(buttons);

    FormCreate();
    connect(Button1, &QPushButton::clicked, this, &TF_Xtcs::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Only the operator's click warns, not the loading above.
    connect(CheckBox_Zw, &QCheckBox::clicked, this, &TF_Xtcs::CheckBox_ZwClick);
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
    appState().params().announce();
    msg::info(QStringLiteral("保存成功！"), kInfo);
    accept();
}

} // namespace gate
