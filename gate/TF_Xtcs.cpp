/*
 * Dialog that edits the door terminal's ticket, fingerprint, message, voice and card-reader
 * settings, which are kept in two ini files. m_state stands between files and widgets: FormCreate
 * and Load_IC fill it and render shows it, then on save read collects the widgets back into it
 * before Button1Click and Save_Ic write it out. The widgets have to be built before FormCreate
 * runs, because loading ends in render. A save also sets the program-wide switches and ends by
 * announcing the change, so listeners meet the new values.
 */
#include "gate/TF_Xtcs.h"

#include "core/devices/IC4442.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/PrinterName.h"
#include "core/public/AppPaths.h"
#include "core/public/Setup.h"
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
// Each entry names its check box and is also its ini key, so renaming one orphans the saved choice
// and the line falls back to its default, on. The index ties this table to kLineTexts, m_lines and
// m_state.lines: entry 3, for example, is CheckBox_Ljsk with the caption 累计刷卡. Insert or reorder
// in both tables together.
const char *const kLineKeys[12] = {"CheckBox_Hykh", "CheckBox_Hymc", "CheckBox_Hylx", "CheckBox_Ljsk",
                                   "CheckBox_Ljxf", "CheckBox_Knje", "CheckBox_Hyjf", "CheckBox_Sycs",
                                   "CheckBox_Ygbh", "CheckBox_dqrq", "CheckBox_Txnr", "CheckBox_Jsjl"};
const char *const kLineTexts[12] = {"会员卡号", "会员姓名", "会员类型", "累计刷卡", "累计消费", "卡内余额",
                                    "会员积分", "剩余次数", "衣柜编号", "到期日期", "提醒内容", "健身教练"};
} // namespace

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

    // Comes after the three builders because it writes into the widgets they create.
    FormCreate();
    connect(Button1, &QPushButton::clicked, this, &TF_Xtcs::Button1Click);
    // Leaving this way writes nothing: edits stay in the widgets until read() runs, and only the
    // save button calls that.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Only the operator's click warns, not the loading above.
    connect(CheckBox_Zw, &QCheckBox::clicked, this, &TF_Xtcs::CheckBox_ZwClick);
}

// "打印设置": the printer, the ticket's titles and footers, its lines and counts.
QGroupBox *TF_Xtcs::buildPrintGroup()
{
    QGroupBox *print = ui::groupBox(this, QStringLiteral("打印设置"));
    CheckBox_Dyxp = ui::checkBox(this, "CheckBox_Dyxp", QStringLiteral("是否打印小票"));
    AdvComboBox_Dyj = ui::comboBox(this, "AdvComboBox_Dyj");
    AdvEdit_Bt1 = ui::lineEdit(this, "AdvEdit_Bt1", ui::kNotSaved);
    AdvEdit_Bt2 = ui::lineEdit(this, "AdvEdit_Bt2", ui::kNotSaved);
    AdvEdit_Jz1 = ui::lineEdit(this, "AdvEdit_Jz1", ui::kNotSaved);
    AdvEdit_Jz2 = ui::lineEdit(this, "AdvEdit_Jz2", ui::kNotSaved);
    QFormLayout *pf = ui::form({{QString(), CheckBox_Dyxp},
                                {QStringLiteral("选择打印机："), AdvComboBox_Dyj},
                                {QStringLiteral("标题一："), AdvEdit_Bt1},
                                {QStringLiteral("标题二："), AdvEdit_Bt2},
                                {QStringLiteral("脚注一："), AdvEdit_Jz1},
                                {QStringLiteral("脚注二："), AdvEdit_Jz2}});
    QGroupBox *content = ui::groupBox(this, QStringLiteral("打印内容"));
    QList<QWidget *> lines;
    // Boxes are created in table order, so m_lines[i] belongs to kLineKeys[i] when loading and
    // saving.
    for (int i = 0; i < 12; ++i)
        lines.append(m_lines[i] = ui::checkBox(this, kLineKeys[i], QString::fromUtf8(kLineTexts[i])));
    content->setLayout(ui::tiles(lines, 4));
    CheckBox_Qz = ui::checkBox(this, "CheckBox_Qz", QStringLiteral("启用切纸功能"));
    // The spin boxes hold 0 to 999, so a larger number set from the file is clamped: 1500 would
    // show as 999, and the next save would store 999.
    AdvEdit_Dysl = ui::spinBox(this, "AdvEdit_Dysl", 0, 999);
    AdvEdit_Dykh = ui::spinBox(this, "AdvEdit_Dykh", 0, 999);
    ui::setNumberCaption(AdvEdit_Dysl, QStringLiteral("小票张数"));
    ui::setNumberCaption(AdvEdit_Dykh, QStringLiteral("小票结尾空行数"));
    QHBoxLayout *counts = ui::row({ui::label(this, QStringLiteral("打印")), AdvEdit_Dysl,
                                   ui::label(this, QStringLiteral("张小票")), ui::label(this, QStringLiteral("小票结尾留")),
                                   AdvEdit_Dykh, ui::label(this, QStringLiteral("行空行"))});
    print->setLayout(ui::column({pf, content, CheckBox_Qz, counts}));
    return print;
}

// "其它参数": the door's switches.
QGroupBox *TF_Xtcs::buildOtherGroup()
{
    QGroupBox *other = ui::groupBox(this, QStringLiteral("其它参数"));
    CheckBox_Zw = ui::checkBox(this, "CheckBox_Zw", QStringLiteral("启用指纹采集仪"));
    CheckBox_Sms = ui::checkBox(this, "CheckBox_Sms", QStringLiteral("健身登记后发送短信"));
    CheckBox_Yy = ui::checkBox(this, "CheckBox_Yy", QStringLiteral("启用刷卡后语言提示"));
    other->setLayout(ui::column({CheckBox_Zw, CheckBox_Sms, CheckBox_Yy}));
    return other;
}

// "IC卡设置": the reader shared with a client in the same folder.
QGroupBox *TF_Xtcs::buildIcGroup()
{
    QGroupBox *ic = ui::groupBox(this, QStringLiteral("IC卡设置"));
    CheckBox_Ic = ui::checkBox(this, "CheckBox_Ic", QStringLiteral("启用IC卡"));
    ComboBox_IC = ui::comboBox(this, "ComboBox_IC");
    // The position in this list is what gets stored as IClx, and Save_Ic picks the password length
    // by it: 0 is the 4442 card, 1 the M1 card. Reordering would change the meaning of settings
    // already saved.
    ComboBox_IC->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    ComboBox_Dk = ui::comboBox(this, "ComboBox_Dk");
    // Stored by position as ICdk, so COM1 is 0 and USB is 3. Add new ports at the end to keep
    // saved values valid.
    ComboBox_Dk->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    Edit_Mm = ui::lineEdit(this, "Edit_Mm", ui::kNotSaved);
    // This masks the display only; text() still returns the real characters, which read() relies
    // on.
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

// Loads both ini files into m_state, then shows the result once. Missing switches count as off.
void TF_Xtcs::FormCreate()
{
    // The list is filled before render(), which then selects the saved printer by its name.
    AdvComboBox_Dyj->addItems(rawprint::printerNames());
    const IniFile ini(apppaths::sysSetupIni());
    m_state.printTicket = ini.readBool(kXp, QStringLiteral("CheckBox_Dyxp"), false);
    m_state.cutPaper = ini.readBool(kXp, QStringLiteral("CheckBox_Qz"), false);
    m_state.head = printing::readReceiptHead(ini);
    // Unlike the switches, a missing line key counts as on, so a fresh ini has ticket printing off
    // but its twelve content lines ticked.
    for (int i = 0; i < 12; ++i)
        m_state.lines[i] = ini.readBool(kXp, QString::fromLatin1(kLineKeys[i]), true);
    m_state.finger = ini.readBool(kXp, QStringLiteral("CheckBox_Zw"), false);
    m_state.sms = ini.readBool(kXp, QStringLiteral("CheckBox_Sms"), false);
    m_state.voice = ini.readBool(kXp, QStringLiteral("CheckBox_Yy"), false);
    // Must precede render(), which also shows the card fields.
    Load_IC();
    render();
}

// The card settings live in a second ini file, apart from the ticket settings. With no entries
// there the reader is off, with type 0 and port 0, that is a 4442 card on COM1. The password comes
// through ReadCardPassword rather than this ini object.
void TF_Xtcs::Load_IC()
{
    const IniFile ini(apppaths::sysSetup2Ini());
    m_state.icOn = ini.readBool(QStringLiteral("IC"), QStringLiteral("ICzt"), false);
    m_state.icType = ini.readInteger(QStringLiteral("IC"), QStringLiteral("IClx"), 0);
    m_state.icPort = ini.readInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), 0);
    m_state.icPassword = ReadCardPassword();
}

// One-way copy from m_state to the widgets; read() is its mirror, so a new setting needs a line in
// both.
void TF_Xtcs::render()
{
    screen::setChecked(CheckBox_Dyxp, m_state.printTicket);
    screen::setChecked(CheckBox_Qz, m_state.cutPaper);
    screen::setComboText(AdvComboBox_Dyj, m_state.head.printer);
    screen::setText(AdvEdit_Bt1, m_state.head.bt1);
    screen::setText(AdvEdit_Bt2, m_state.head.bt2);
    screen::setText(AdvEdit_Jz1, m_state.head.jz1);
    screen::setText(AdvEdit_Jz2, m_state.head.jz2);
    screen::setValue(AdvEdit_Dykh, m_state.head.blankLines);
    screen::setValue(AdvEdit_Dysl, m_state.head.copies);
    for (int i = 0; i < 12; ++i)
        screen::setChecked(m_lines[i], m_state.lines[i]);
    screen::setChecked(CheckBox_Zw, m_state.finger);
    screen::setChecked(CheckBox_Sms, m_state.sms);
    screen::setChecked(CheckBox_Yy, m_state.voice);
    screen::setChecked(CheckBox_Ic, m_state.icOn);
    ComboBox_IC->setCurrentIndex(m_state.icType);
    ComboBox_Dk->setCurrentIndex(m_state.icPort);
    screen::setText(Edit_Mm, m_state.icPassword);
}

// Takes over the widgets' values without checking them; the checks follow in Button1Click and
// Save_Ic.
void TF_Xtcs::read()
{
    m_state.printTicket = CheckBox_Dyxp->isChecked();
    m_state.cutPaper = CheckBox_Qz->isChecked();
    // The index is -1 when no entry is selected, for instance when the printer list is empty.
    // Button1Click tests this flag rather than the printer's name.
    m_state.printerChosen = AdvComboBox_Dyj->currentIndex() >= 0;
    m_state.head.printer = AdvComboBox_Dyj->currentText();
    m_state.head.bt1 = AdvEdit_Bt1->text();
    m_state.head.bt2 = AdvEdit_Bt2->text();
    m_state.head.jz1 = AdvEdit_Jz1->text();
    m_state.head.jz2 = AdvEdit_Jz2->text();
    m_state.head.blankLines = AdvEdit_Dykh->value();
    m_state.head.copies = AdvEdit_Dysl->value();
    for (int i = 0; i < 12; ++i)
        m_state.lines[i] = m_lines[i]->isChecked();
    m_state.finger = CheckBox_Zw->isChecked();
    m_state.sms = CheckBox_Sms->isChecked();
    m_state.voice = CheckBox_Yy->isChecked();
    m_state.icOn = CheckBox_Ic->isChecked();
    m_state.icType = ComboBox_IC->currentIndex();
    m_state.icPort = ComboBox_Dk->currentIndex();
    // Taken as typed, without trimming, so a stray space counts towards the length Save_Ic checks.
    m_state.icPassword = Edit_Mm->text();
}

// Checks the card password, then stores the card settings. Returns false, with none of them
// written, when the reader is on and the password does not fit the card type. With the reader off
// the checks are skipped and the password is stored as it stands, even if empty.
bool TF_Xtcs::Save_Ic()
{
    const QString pwd = m_state.icPassword;
    if (m_state.icOn) {
        QString problem;
        // Tested first so that an empty password gets its own message instead of the one about
        // length. After that, five characters with type 0 are refused, while twelve with type 1
        // pass.
        if (pwd.isEmpty())
            problem = QStringLiteral("IC卡密码不能为空，请重新输入！");
        else if (m_state.icType == 0 && pwd.size() != 6)
            problem = QStringLiteral("IC卡密码必须是6位，请重新输入！");
        else if (m_state.icType == 1 && pwd.size() != 12)
            problem = QStringLiteral("IC卡密码必须是12位，请重新输入！");
        if (!problem.isEmpty()) {
            msg::info(problem, kInfo);
            Edit_Mm->setFocus();
            return false;
        }
    }
    IniFile ini(apppaths::sysSetup2Ini());
    ini.writeBool(QStringLiteral("IC"), QStringLiteral("ICzt"), m_state.icOn);
    ini.writeInteger(QStringLiteral("IC"), QStringLiteral("IClx"), m_state.icType);
    ini.writeInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), m_state.icPort);
    WriteCardPassword(pwd);
    // Set after the checks, so a refused password leaves the running program's reader switch as it
    // was.
    Xtsc_ICzt = m_state.icOn;
    return true;
}

// Warns when the box is being ticked; unticking it stays silent.
void TF_Xtcs::CheckBox_ZwClick(bool checked)
{
    if (checked)
        msg::info(QStringLiteral("启用指纹采集，保存后要重启软件！"), kInfo);
}

void TF_Xtcs::Button1Click()
{
    // Runs before read(), so a rejected number box ends the save with m_state, the files and the
    // switches untouched.
    if (!ui::checkNumberBoxes(this))
        return;
    // From here on the save works from m_state, not from the widgets.
    read();
    IniFile ini(apppaths::sysSetupIni());
    ini.writeBool(kXp, QStringLiteral("CheckBox_Dyxp"), m_state.printTicket);
    // Receipts go to the receipt printer in raw form.
    ini.writeInteger(kXp, QStringLiteral("RadioButton_Xp"), 0);
    ini.writeBool(kXp, QStringLiteral("CheckBox_Qz"), m_state.cutPaper);
    if (!m_state.printerChosen) {
        msg::info(QStringLiteral("请选择打印机！"), kInfo);
        AdvComboBox_Dyj->setFocus();
        return;
    }
    printing::writeReceiptHead(ini, m_state.head);
    for (int i = 0; i < 12; ++i)
        ini.writeBool(kXp, QString::fromLatin1(kLineKeys[i]), m_state.lines[i]);
    ini.writeBool(kXp, QStringLiteral("CheckBox_Zw"), m_state.finger);
    ini.writeBool(kXp, QStringLiteral("CheckBox_Sms"), m_state.sms);
    ini.writeBool(kXp, QStringLiteral("CheckBox_Yy"), m_state.voice);
    // At once for the ticket, the message and the voice; the engine itself
    // starts at the next program start.
    jsdj_SMS = m_state.sms;
    Print_JsXP = m_state.printTicket;
    Xtsc_Zw = m_state.finger;
    Xtcs_YY = m_state.voice;
    // A refused password keeps the dialog open with the cursor in the password box; the
    // announcement, the success message and the closing are not reached.
    if (!Save_Ic())
        return;
    // Comes after the files and switches are written, because listeners such as the main window
    // reapply their setup on this signal and would otherwise pick up old values.
    appState().params().announce();
    msg::info(QStringLiteral("保存成功！"), kInfo);
    accept();
}

} // namespace gate
