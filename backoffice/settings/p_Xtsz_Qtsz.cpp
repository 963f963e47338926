/*
 * Runs the dialog for the remaining settings, on four tabs whose values come from different
 * stores: one row of the table Xtcs, the two ini files, the password functions and the running
 * program's parameters. FormCreate() gathers them in m_state, render() shows them, and read()
 * takes the controls back. Button1Click() saves in a fixed order: the database row, the card
 * options, the other ini values, then the parameters in memory, which are announced last. A
 * refusal on the way ends the save and leaves the dialog open. Two buttons lead on to further
 * dialogs, each behind a check of who is asking.
 */
#include "backoffice/settings/p_Xtsz_Qtsz.h"

#include "backoffice/settings/TF_PaySetup.h"
#include "backoffice/settings/p_Xtcsh.h"
#include "core/devices/IC4442.h"
#include "core/devices/U_Face.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Permissions.h"
#include "core/public/ShellHooks.h"
#include "core/state/AppState.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Serves as the dialog's object name and as the ini section of the fingerprint switch, so changing
// the text also changes where that switch is written.
const QString kForm = QStringLiteral("F_Xtsz_Qtsz");
// Tab index of the card page, counted from 0 in the order of the addTab() calls in the
// constructor; it has to change when a tab is inserted before that page.
constexpr int kIcPage = 2;

// Writes a number with a fixed count of decimals and no exponent: 5 with two decimals becomes
// "5.00".
QString plain(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

double number(const QLineEdit *e)
{
    return ui::amountOf(e);
}

int integer(const QLineEdit *e)
{
    return ui::countOf(e);
}

// The settings' number boxes are at most 80 pixels wide.
QLineEdit *narrow(QLineEdit *e)
{
    e->setMaximumWidth(80);
    return e;
}

// One line of a page: its parts left-aligned in the grid's row.
void line(QGridLayout *g, int row, std::initializer_list<ui::Item> parts)
{
    QHBoxLayout *h = ui::row(parts);
    h->addStretch();
    g->addLayout(h, row, 0);
}

} // namespace

TF_Xtsz_Qtsz::TF_Xtsz_Qtsz(QWidget *parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("其它设置"));
    // The tabs are built first, since the connections below and FormCreate() use controls that the
    // build methods create.
    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    PageControl1->addTab(buildParamsPage(), QStringLiteral("参数设置"));
    PageControl1->addTab(buildRemindersPage(), QStringLiteral("提醒设置"));
    PageControl1->addTab(buildIcPage(), QStringLiteral("IC卡设置"));
    PageControl1->addTab(buildFacePage(), QStringLiteral("人脸识别设置"));
    ui::Foot foot;
    setLayout(ui::column({ui::stretched(PageControl1), ui::dialogFoot(
                                                          this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;

    // These three decide whether the day count and the late fee can be edited, so a click redraws
    // the form. read() comes before render() so that unsaved typing on all four tabs survives. Qt
    // emits clicked for the user's action and not for setChecked(), so render() cannot start this
    // handler again.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{CheckBox_Qzkk, RadioButton_Ygdq1, RadioButton_Ygdq2})
        connect(b, &QAbstractButton::clicked, this, [this] {
            read();
            render();
        });
    // Tells the operator about the restart when the box is switched on by hand. As clicked is not
    // emitted by setChecked(), loading a form with the switch already on shows no message.
    connect(CheckBox_Zw, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            msg::info(QStringLiteral("启用指纹采集，保存后要重启软件！"));
    });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // Comes last because it ends in render(), which writes to controls on all four pages.
    FormCreate();
}

// 参数设置: points, forced opening, the card and check-in switches, this
// PC's fingerprint and text-message switches, 系统初始化 and 在线支付设置.
QWidget *TF_Xtsz_Qtsz::buildParamsPage()
{
    auto *p1 = new QWidget(PageControl1);
    QGridLayout *g1 = ui::grid({});
    p1->setLayout(g1);
    AdvEdit_Hyxfjf = narrow(ui::amountBox(p1, "AdvEdit_Hyxfjf"));
    AdvEdit_Jsrjf = narrow(ui::amountBox(p1, "AdvEdit_Jsrjf"));
    AdvEdit_Dhjf = narrow(ui::countBox(p1, "AdvEdit_Dhjf", 0, 999999));
    AdvEdit_Dhhj = narrow(ui::countBox(p1, "AdvEdit_Dhhj", 0, 999999));
    AdvEdit_Qzkk = narrow(ui::countBox(p1, "AdvEdit_Qzkk", 0, 999999));
    AdvEdit_Sksj = narrow(ui::countBox(p1, "AdvEdit_Sksj", 0, 999999));
    // The boxes stand inside sentences: a refusal names them by what they hold.
    const std::pair<QLineEdit *, const char *> captions[] = {
        {AdvEdit_Hyxfjf, "消费积分金额"}, {AdvEdit_Jsrjf, "介绍人积分金额"}, {AdvEdit_Dhjf, "兑换会籍的积分"}, {AdvEdit_Dhhj, "兑换的会籍天数"}, {AdvEdit_Qzkk, "强制开卡天数"}, {AdvEdit_Sksj, "刷卡间隔分钟数"}};
    for (const auto &[box, caption] : captions)
        ui::setNumberCaption(box, QString::fromUtf8(caption));
    CheckBox_Lkcxs = ui::checkBox(p1, "CheckBox_Lkcxs", QStringLiteral("零库存允许销售"));
    CheckBox_UseID = ui::checkBox(p1, "CheckBox_UseID", QStringLiteral("会员使用ID卡"));
    CheckBox_UseIDcx = ui::checkBox(p1, "CheckBox_UseIDcx", QStringLiteral("启用ID卡并可以用模糊查询"));
    CheckBox_Hyskmhcx = ui::checkBox(p1, "CheckBox_Hyskmhcx", QStringLiteral("会员刷卡时使用模糊查询"));
    CheckBox_Cxlxdh = ui::checkBox(p1, "CheckBox_Cxlxdh", QStringLiteral("会员刷卡时查询联系电话"));
    CheckBox_Hyxfzdqc = ui::checkBox(p1, "CheckBox_Hyxfzdqc", QStringLiteral("会员消费完自动清除会员信息"));
    CheckBox_Hyznsk = ui::checkBox(p1, "CheckBox_Hyznsk", QStringLiteral("会员只能刷卡登记"));
    CheckBox_Hytcsk = ui::checkBox(p1, "CheckBox_Hytcsk", QStringLiteral("会员退场时必须刷卡"));
    CheckBox_Hyjsmm = ui::checkBox(p1, "CheckBox_Hyjsmm", QStringLiteral("健身登记启用密码验证"));
    CheckBox_Qzkk = ui::checkBox(p1, "CheckBox_Qzkk", QStringLiteral("未开卡会员"));
    CheckBox_ShowHyxx = ui::checkBox(p1, "CheckBox_ShowHyxx", QStringLiteral("只显示本店的会员信息"));
    CheckBox_Zw = ui::checkBox(p1, "CheckBox_Zw", QStringLiteral("启用指纹采集"));
    CheckBox_Sms = ui::checkBox(p1, "CheckBox_Sms", QStringLiteral("发送短信时显示提示窗口"));
    Button3 = ui::button(p1, "Button3", QStringLiteral("系统初始化"));
    Button4 = ui::button(p1, "Button4", QStringLiteral("在线支付设置"));
    // Keeps Enter from pressing one of these two: push buttons in a QDialog are autoDefault unless
    // this is turned off.
    for (QPushButton *b : {Button3, Button4})
        b->setAutoDefault(false);
    // r is the next free grid row and moves on with each line, so a line can be inserted without
    // renumbering those below it.
    int r = 0;
    line(g1, r++, {ui::label(p1, QStringLiteral("会员消费")), AdvEdit_Hyxfjf, ui::label(p1, QStringLiteral("元积一分"))});
    line(g1, r++, {ui::label(p1, QStringLiteral("会员消费")), AdvEdit_Jsrjf, ui::label(p1, QStringLiteral("元介绍人积一分"))});
    line(g1, r++, {ui::label(p1, QStringLiteral("使用")), AdvEdit_Dhjf, ui::label(p1, QStringLiteral("积分可兑换")), AdvEdit_Dhhj, ui::label(p1, QStringLiteral("天会籍"))});
    line(g1, r++, {CheckBox_Qzkk, AdvEdit_Qzkk, ui::label(p1, QStringLiteral("天后强制开卡"))});
    line(g1, r++, {ui::label(p1, QStringLiteral("同一会员刷卡间隔必须超过")), AdvEdit_Sksj, ui::label(p1, QStringLiteral("分钟"))});
    // The order in this list is the order on the page; it has no effect on how the values are
    // stored.
    for (QCheckBox *b : {CheckBox_Lkcxs, CheckBox_UseID, CheckBox_UseIDcx, CheckBox_Hyskmhcx, CheckBox_Cxlxdh,
                         CheckBox_Hyxfzdqc, CheckBox_Hyznsk, CheckBox_Hytcsk, CheckBox_Hyjsmm, CheckBox_ShowHyxx})
        g1->addWidget(b, r++, 0);
    line(g1, r++, {CheckBox_Zw, ui::label(p1, QStringLiteral("指纹采集仪使用的是中控URU4000系列。"))});
    g1->addWidget(CheckBox_Sms, r++, 0);
    line(g1, r++, {Button3, Button4});
    return p1;
}

// 提醒设置: how far ahead each reminder comes, and the lockers' expiry.
QWidget *TF_Xtsz_Qtsz::buildRemindersPage()
{
    auto *p2 = new QWidget(PageControl1);
    QGridLayout *g2 = ui::grid({});
    p2->setLayout(g2);
    // Despite the different ending of its name, this box is the one that read() and render() tie
    // to hysrtx.
    AdvEdit_Hysrtj = narrow(ui::countBox(p2, "AdvEdit_Hysrtj", 0, 999999));
    AdvEdit_Hydqtx = narrow(ui::countBox(p2, "AdvEdit_Hydqtx", 0, 999999));
    AdvEdit_Ygdqtx = narrow(ui::countBox(p2, "AdvEdit_Ygdqtx", 0, 999999));
    AdvEdit_Lftx = narrow(ui::countBox(p2, "AdvEdit_Lftx", 0, 999999));
    AdvEdit_Ygdqje = narrow(ui::amountBox(p2, "AdvEdit_Ygdqje"));
    CheckBox_Sjtx = ui::checkBox(p2, "CheckBox_Sjtx", QStringLiteral("事件提醒到时自动弹出提醒"));
    // Both radio buttons have the page as parent, which is what makes Qt treat them as one
    // exclusive pair.
    RadioButton_Ygdq1 = ui::radioButton(p2, "RadioButton_Ygdq1", QStringLiteral("衣柜到期后自动设置为可用状态"));
    RadioButton_Ygdq2 = ui::radioButton(p2, "RadioButton_Ygdq2", QStringLiteral("衣柜到期后需要手工设置为可用状态"));
    int r = 0;
    line(g2, r++, {ui::label(p2, QStringLiteral("会员生日提前")), AdvEdit_Hysrtj, ui::label(p2, QStringLiteral("天提醒"))});
    line(g2, r++, {ui::label(p2, QStringLiteral("会员到期提前")), AdvEdit_Hydqtx, ui::label(p2, QStringLiteral("天提醒"))});
    line(g2, r++, {ui::label(p2, QStringLiteral("衣柜到期提前")), AdvEdit_Ygdqtx, ui::label(p2, QStringLiteral("天提醒"))});
    line(g2, r++, {ui::label(p2, QStringLiteral("最后一次来访超过")), AdvEdit_Lftx, ui::label(p2, QStringLiteral("天提醒"))});
    g2->addWidget(CheckBox_Sjtx, r++, 0);
    g2->addWidget(RadioButton_Ygdq1, r++, 0);
    g2->addWidget(RadioButton_Ygdq2, r++, 0);
    line(g2, r++, {ui::label(p2, QStringLiteral("衣柜到期滞纳金为每天")), AdvEdit_Ygdqje, ui::label(p2, QStringLiteral("元"))});
    return p2;
}

// IC卡设置: the reader, its port and the cards' password.
QWidget *TF_Xtsz_Qtsz::buildIcPage()
{
    auto *p3 = new QWidget(PageControl1);
    QGridLayout *g3 = ui::grid({});
    p3->setLayout(g3);
    CheckBox_Ic = ui::checkBox(p3, "CheckBox_Ic", QStringLiteral("启用IC卡"));
    ComboBox_IC = ui::comboBox(p3, "ComboBox_IC");
    // The state keeps the position and not the text: 0 is 4442卡 and 1 is M1卡. Reordering the
    // entries would change what an already stored type means.
    ComboBox_IC->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    ComboBox_Dk = ui::comboBox(p3, "ComboBox_Dk");
    // The port is kept as a position as well, from 0 for COM1 to 3 for USB, so a new entry belongs
    // at the end.
    ComboBox_Dk->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    Edit_Mm = ui::lineEdit(p3, "Edit_Mm", ui::kNotSaved);
    // Password mode hides the characters on the screen; text() still returns what was typed, and
    // read() relies on that.
    Edit_Mm->setEchoMode(QLineEdit::Password);
    int r = 0;
    g3->addWidget(CheckBox_Ic, r++, 0);
    line(g3, r++, {ui::label(p3, QStringLiteral("选择IC卡类型：")), ComboBox_IC});
    line(g3, r++, {ui::label(p3, QStringLiteral("读卡器端口：")), ComboBox_Dk});
    line(g3, r++, {ui::label(p3, QStringLiteral("IC卡密码：")), Edit_Mm});
    g3->addWidget(ui::label(p3, QStringLiteral("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是RF-EYE-U010。读卡快捷键为：F12")), r++, 0);
    g3->addWidget(ui::label(p3, QStringLiteral("4442卡出厂密码为6位（ffffff），M1卡出厂密码为12位（ffffffffffff）。")), r++, 0);
    g3->addWidget(ui::label(p3, QStringLiteral("如果使用门禁控制器，只需启用ID卡功能即可，不需启用IC卡；读卡器是USB口的IC卡读卡器。")), r++, 0);
    return p3;
}

// 人脸识别设置: the face terminals' addresses and password.
QWidget *TF_Xtsz_Qtsz::buildFacePage()
{
    auto *p4 = new QWidget(PageControl1);
    QGridLayout *g4 = ui::grid({});
    p4->setLayout(g4);
    CheckBox_Face = ui::checkBox(p4, "CheckBox_Face", QStringLiteral("启用人脸识别设备"));
    AdvEdit_Face = ui::lineEdit(p4, "AdvEdit_Face", ui::kNotSaved);
    AdvEdit_FaceMm = ui::lineEdit(p4, "AdvEdit_FaceMm", ui::kNotSaved);
    AdvEdit_FaceMm->setEchoMode(QLineEdit::Password);
    g4->addWidget(CheckBox_Face, 0, 0);
    line(g4, 1, {ui::label(p4, QStringLiteral("设备IP地址：")), AdvEdit_Face});
    g4->addWidget(ui::label(p4, QStringLiteral("如果有多个设备，IP用分号(;)号分隔开。")), 2, 0);
    line(g4, 3, {ui::label(p4, QStringLiteral("设备IP密码：")), AdvEdit_FaceMm});
    return p4;
}

// Collects the values from their stores and draws the form once at the end. Nothing here goes
// through read(), so the controls need no valid content yet.
void TF_Xtsz_Qtsz::FormCreate()
{
    PageControl1->setCurrentIndex(0);
    DataSet ds;
    // When the query fails or finds no row, m_state.xtcs keeps the values it was created with. The
    // column list and formFromRow() both come from othersettings and have to agree on the columns.
    if (Select_SQL(QStringLiteral("select top 1 %1 from Xtcs").arg(othersettings::columnsSql()), ds) && !ds.isEmpty())
        m_state.xtcs = othersettings::formFromRow(ds);
    const IniFile ini(apppaths::sysSetupIni());
    // The ini key has the opposite sense of the check box. A missing SMS_Send reads as false and
    // so shows the box checked; Button1Click() turns the value round again when it writes.
    m_state.smsDialog = !ini.readBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), false);
    m_state.face = ini.readBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), false);
    m_state.faceIp = ini.readString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"));
    m_state.facePassword = ReadFacePassword();
    // Comes from the running parameters and not from the ini file; Button1Click() sets both, so
    // reopening the dialog shows the last saved choice.
    m_state.fingerprint = appState().params().setup.Xtsc_Zw;
    Load_IC();
    render();
}

// The card options live in SysSetup2.ini, apart from the other local settings, and the password
// comes from its own function; loadIc() joins the two into one form.
void TF_Xtsz_Qtsz::Load_IC()
{
    m_state.ic = othersettings::loadIc(IniFile(apppaths::sysSetup2Ini()), ReadCardPassword());
}

// Takes the controls of all four tabs into m_state, whichever tab is in front. It converts number
// texts as they stand, so Button1Click() runs the number check first.
void TF_Xtsz_Qtsz::read()
{
    othersettings::XtcsForm &x = m_state.xtcs;
    x.hyxfjf = number(AdvEdit_Hyxfjf);
    x.jsrjf = number(AdvEdit_Jsrjf);
    x.dhjf = integer(AdvEdit_Dhjf);
    x.dhhj = integer(AdvEdit_Dhhj);
    x.lkcxs = CheckBox_Lkcxs->isChecked();
    x.useId = CheckBox_UseID->isChecked();
    x.useIdcx = CheckBox_UseIDcx->isChecked();
    x.hyskmhcx = CheckBox_Hyskmhcx->isChecked();
    x.cxlxdh = CheckBox_Cxlxdh->isChecked();
    x.hyxfzdqc = CheckBox_Hyxfzdqc->isChecked();
    x.hyznsk = CheckBox_Hyznsk->isChecked();
    x.hytcsk = CheckBox_Hytcsk->isChecked();
    x.hyjsmm = CheckBox_Hyjsmm->isChecked();
    x.forceOpen = CheckBox_Qzkk->isChecked();
    x.forceOpenDays = integer(AdvEdit_Qzkk);
    x.sksj = integer(AdvEdit_Sksj);
    x.showHyxx = CheckBox_ShowHyxx->isChecked();
    x.hysrtx = integer(AdvEdit_Hysrtj);
    x.hydqtx = integer(AdvEdit_Hydqtx);
    x.ygdqtx = integer(AdvEdit_Ygdqtx);
    x.sjtx = CheckBox_Sjtx->isChecked();
    x.lftx = integer(AdvEdit_Lftx);
    // -1 stands for neither button checked, the state render() restores when lockerKind is
    // negative.
    x.lockerKind = RadioButton_Ygdq1->isChecked() ? 0 : RadioButton_Ygdq2->isChecked() ? 1 : -1;
    x.lateFee = number(AdvEdit_Ygdqje);
    m_state.fingerprint = CheckBox_Zw->isChecked();
    m_state.smsDialog = CheckBox_Sms->isChecked();
    m_state.face = CheckBox_Face->isChecked();
    m_state.faceIp = AdvEdit_Face->text();
    m_state.facePassword = AdvEdit_FaceMm->text();
    m_state.ic.on = CheckBox_Ic->isChecked();
    m_state.ic.type = ComboBox_IC->currentIndex();
    m_state.ic.port = ComboBox_Dk->currentIndex();
    m_state.ic.password = Edit_Mm->text();
}

void TF_Xtsz_Qtsz::render()
{
    const othersettings::XtcsForm &x = m_state.xtcs;
    screen::setText(AdvEdit_Hyxfjf, plain(x.hyxfjf, 2));
    screen::setText(AdvEdit_Jsrjf, plain(x.jsrjf, 2));
    screen::setText(AdvEdit_Dhjf, QString::number(x.dhjf));
    screen::setText(AdvEdit_Dhhj, QString::number(x.dhhj));
    screen::setChecked(CheckBox_Lkcxs, x.lkcxs);
    screen::setChecked(CheckBox_UseID, x.useId);
    screen::setChecked(CheckBox_UseIDcx, x.useIdcx);
    screen::setChecked(CheckBox_Hyskmhcx, x.hyskmhcx);
    screen::setChecked(CheckBox_Cxlxdh, x.cxlxdh);
    screen::setChecked(CheckBox_Hyxfzdqc, x.hyxfzdqc);
    screen::setChecked(CheckBox_Hyznsk, x.hyznsk);
    screen::setChecked(CheckBox_Hytcsk, x.hytcsk);
    screen::setChecked(CheckBox_Hyjsmm, x.hyjsmm);
    screen::setChecked(CheckBox_Qzkk, x.forceOpen);
    // With the switch off the box shows 0 and is disabled, and the next read() takes that 0.
    // Starting from 30 days, switching off and on again therefore leaves 0 in the box, and the
    // days have to be typed anew.
    screen::setText(AdvEdit_Qzkk, QString::number(x.forceOpen ? x.forceOpenDays : 0));
    AdvEdit_Qzkk->setEnabled(x.forceOpen);
    screen::setText(AdvEdit_Sksj, QString::number(x.sksj));
    screen::setChecked(CheckBox_ShowHyxx, x.showHyxx);
    screen::setText(AdvEdit_Hysrtj, QString::number(x.hysrtx));
    screen::setText(AdvEdit_Hydqtx, QString::number(x.hydqtx));
    screen::setText(AdvEdit_Ygdqtx, QString::number(x.ygdqtx));
    screen::setChecked(CheckBox_Sjtx, x.sjtx);
    screen::setText(AdvEdit_Lftx, QString::number(x.lftx));
    if (x.lockerKind < 0) {
        // A checked button in an exclusive group ignores setChecked(false), so the exclusivity is
        // suspended for each button while it is cleared and put back afterwards.
        for (QRadioButton *b : {RadioButton_Ygdq1, RadioButton_Ygdq2}) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        screen::setChecked(x.lockerKind == 0 ? RadioButton_Ygdq1 : RadioButton_Ygdq2, true);
    }
    // The late fee belongs to lockerKind 1, manual release. For the other choices the box shows
    // "0.00" and is disabled, so a fee of 5.00 is gone from the box after a click on the first
    // button and does not return with the second.
    screen::setText(AdvEdit_Ygdqje, plain(x.lockerKind == 1 ? x.lateFee : 0, 2));
    AdvEdit_Ygdqje->setEnabled(x.lockerKind == 1);
    screen::setChecked(CheckBox_Zw, m_state.fingerprint);
    screen::setChecked(CheckBox_Sms, m_state.smsDialog);
    screen::setChecked(CheckBox_Face, m_state.face);
    screen::setText(AdvEdit_Face, m_state.faceIp);
    screen::setText(AdvEdit_FaceMm, m_state.facePassword);
    screen::setChecked(CheckBox_Ic, m_state.ic.on);
    ComboBox_IC->setCurrentIndex(m_state.ic.type);
    ComboBox_Dk->setCurrentIndex(m_state.ic.port);
    screen::setText(Edit_Mm, m_state.ic.password);
}

// Checks the card options in m_state and stores them, so read() must have run before. It returns
// false when checkIc() answers with a message, and in that case neither the ini file nor the
// password is written.
bool TF_Xtsz_Qtsz::Save_Ic()
{
    const QString refusal = othersettings::checkIc(m_state.ic);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        // The card page is brought to the front before the focus is set, because the save may have
        // been started from another tab, where the password box is hidden.
        PageControl1->setCurrentIndex(kIcPage);
        Edit_Mm->setFocus();
        return false;
    }
    IniFile ini(apppaths::sysSetup2Ini());
    othersettings::saveIcOptions(ini, m_state.ic);
    // Blanks around the password are dropped for storage, while m_state and the box keep them as
    // typed.
    WriteCardPassword(m_state.ic.password.trimmed());
    // The status text follows the switch at once: the F12 hint appears when cards are on and is
    // cleared when they are off.
    SetStatusPaneText(2, m_state.ic.on ? QStringLiteral("按F12读卡") : QString());
    return true;
}

// Saves the whole dialog from one read() of the controls, so the database, the ini files and the
// running parameters all get the same set of values. Each step that can refuse returns before the
// success message and accept().
void TF_Xtsz_Qtsz::Button1Click()
{
    // Has to come before read(), which turns the number boxes' texts into values and has no way to
    // report a bad one.
    if (!ui::checkNumberBoxes(this))
        return;
    read();
    // A refused update stops here: nothing else written, nothing announced.
    const Saving saving(QStringLiteral("其他设置保存"));
    if (!Exec_SQL(othersettings::updateSql(m_state.xtcs), saving))
        return;
    // A refused card password ends the click here with its message shown and the dialog still
    // open; pressing 保存 again runs the whole sequence from the number check.
    if (!Save_Ic())
        return;

    IniFile ini(apppaths::sysSetupIni());
    ini.writeBool(kForm, QStringLiteral("CheckBox_Zw"), m_state.fingerprint);
    // Stored turned round, to match FormCreate(): a checked box writes false.
    ini.writeBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), !m_state.smsDialog);
    ini.writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), m_state.face);
    ini.writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), m_state.faceIp);
    WriteFacePassword(m_state.facePassword);

    // This client's parameters from what was saved; the fingerprint engine
    // itself starts or stops at the next program start.
    SetupParams &p = appState().params().setup;
    const othersettings::XtcsForm &x = m_state.xtcs;
    // The running program works from these copies, so they are set here and need no new login or
    // reload. FormCreate() reads this one back when the dialog is next opened.
    p.Xtsc_Zw = m_state.fingerprint;
    p.Xtsc_ICzt = m_state.ic.on;
    p.Xtcs_UseID = x.useId;
    p.Xtcs_UseIDcx = x.useIdcx;
    p.Xtcs_Hyskmhcx = x.hyskmhcx;
    p.Xtcs_Cxlxdh = x.cxlxdh;
    p.Xtcs_Hyznsk = x.hyznsk;
    p.Xtcs_Hytcsk = x.hytcsk;
    p.Xtcs_Hyxfzdqc = x.hyxfzdqc;
    // Rounds to four decimals by scaling: 1.23456 becomes 12345.6, rounds to 12346 and is kept as
    // 1.2346.
    p.Xtcs_Hyxfjf = std::round(x.hyxfjf * 10000.0) / 10000.0;
    p.Xtcs_Dhjf = x.dhjf;
    p.Xtcs_Dhhj = x.dhhj;
    p.Xtcs_Lkcxs = x.lkcxs;
    p.Xtcs_Hyjsmm = x.hyjsmm;
    p.Xtcs_Lftx = x.lftx;
    p.Xtcs_Hydqtx = x.hydqtx;
    p.Xtcs_Ygdqtx = x.ygdqtx;
    p.Xtcs_Sjtx = x.hysrtx; // the birthday lead days
    p.Xtcs_ShowHyxx = x.showHyxx;
    // Called after the last field is set, so that whatever reacts to it finds the complete new set
    // and not a mixture of old and new.
    appState().params().announce();

    msg::info(QStringLiteral("保存成功！"));
    accept();
}

// Opens 系统初始化 if Check_Qx() grants that item to the operator; otherwise the click ends here. It
// does not save or reread this dialog's own values.
void TF_Xtsz_Qtsz::Button3Click()
{
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Xtcsh))
        return;
    Open_Xtcsh();
}

void TF_Xtsz_Qtsz::Button4Click()
{
    // The comparison is exact and case-sensitive, so an operator named "Admin" is refused as well.
    if (appState().session().U_Name != QLatin1String("admin")) {
        msg::info(QStringLiteral("只能“admin”操作员才可能设置该功能！"));
        return;
    }
    // The payment dialog handles its own values, so its result is not used and m_state stays as it
    // is.
    TF_PaySetup dlg(this);
    lists::execDialog(&dlg);
}

// The dialog lives on the stack for the length of execDialog(); whatever was saved has already
// reached its stores by the time it returns.
void Open_Xtsz_Qtsz()
{
    TF_Xtsz_Qtsz dlg;
    lists::execDialog(&dlg);
}
