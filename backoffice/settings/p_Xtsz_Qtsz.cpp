#include "backoffice/settings/p_Xtsz_Qtsz.h"

#include "backoffice/settings/p_Xtcsh.h"
#include "core/devices/IC4442.h"
#include "core/devices/TF_PaySetup.h"
#include "core/devices/U_Face.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/shell/Permissions.h"
#include "core/shell/ShellHooks.h"
#include "core/state/AppState.h"
#include "platform/base/ini/IniFile.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kForm = QStringLiteral("F_Xtsz_Qtsz");
constexpr int kIcPage = 2;

QString plain(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

double number(const QLineEdit *e)
{
    // The boxes accept C-locale numbers only; a comma PC types a point too.
    return QLocale::c().toDouble(e->text().trimmed());
}

int integer(const QLineEdit *e)
{
    return e->text().trimmed().toInt();
}

} // namespace

TF_Xtsz_Qtsz::TF_Xtsz_Qtsz(QWidget *parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("其它设置"));
    auto *v = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);

    auto check = [](const char *name, const QString &text, QWidget *parent) {
        auto *b = new QCheckBox(text, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto edit = [](const char *name, QWidget *parent, int decimals) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QString::fromLatin1(name));
        if (decimals < 0)
            return e;
        if (decimals == 0) {
            e->setValidator(new QIntValidator(0, 999999, e));
        } else {
            auto *val = new QDoubleValidator(0, 999999, decimals, e);
            val->setNotation(QDoubleValidator::StandardNotation);
            val->setLocale(QLocale::c());
            e->setValidator(val);
        }
        e->setMaximumWidth(80);
        return e;
    };
    auto line = [](QGridLayout *g, int row, std::initializer_list<QWidget *> parts) {
        auto *h = new QHBoxLayout;
        for (QWidget *w : parts)
            h->addWidget(w);
        h->addStretch();
        g->addLayout(h, row, 0);
    };

    // 参数设置
    auto *p1 = new QWidget(PageControl1);
    auto *g1 = new QGridLayout(p1);
    auto label = [](const char *t, QWidget *parent) { return new QLabel(QString::fromUtf8(t), parent); };
    AdvEdit_Hyxfjf = edit("AdvEdit_Hyxfjf", p1, 2);
    AdvEdit_Jsrjf = edit("AdvEdit_Jsrjf", p1, 2);
    AdvEdit_Dhjf = edit("AdvEdit_Dhjf", p1, 0);
    AdvEdit_Dhhj = edit("AdvEdit_Dhhj", p1, 0);
    AdvEdit_Qzkk = edit("AdvEdit_Qzkk", p1, 0);
    AdvEdit_Sksj = edit("AdvEdit_Sksj", p1, 0);
    CheckBox_Lkcxs = check("CheckBox_Lkcxs", QStringLiteral("零库存允许销售"), p1);
    CheckBox_UseID = check("CheckBox_UseID", QStringLiteral("会员使用ID卡"), p1);
    CheckBox_UseIDcx = check("CheckBox_UseIDcx", QStringLiteral("启用ID卡并可以用模糊查询"), p1);
    CheckBox_Hyskmhcx = check("CheckBox_Hyskmhcx", QStringLiteral("会员刷卡时使用模糊查询"), p1);
    CheckBox_Cxlxdh = check("CheckBox_Cxlxdh", QStringLiteral("会员刷卡时查询联系电话"), p1);
    CheckBox_Hyxfzdqc = check("CheckBox_Hyxfzdqc", QStringLiteral("会员消费完自动清除会员信息"), p1);
    CheckBox_Hyznsk = check("CheckBox_Hyznsk", QStringLiteral("会员只能刷卡登记"), p1);
    CheckBox_Hytcsk = check("CheckBox_Hytcsk", QStringLiteral("会员退场时必须刷卡"), p1);
    CheckBox_Hyjsmm = check("CheckBox_Hyjsmm", QStringLiteral("健身登记启用密码验证"), p1);
    CheckBox_Qzkk = check("CheckBox_Qzkk", QStringLiteral("未开卡会员"), p1);
    CheckBox_ShowHyxx = check("CheckBox_ShowHyxx", QStringLiteral("只显示本店的会员信息"), p1);
    CheckBox_Zw = check("CheckBox_Zw", QStringLiteral("启用指纹采集"), p1);
    CheckBox_Sms = check("CheckBox_Sms", QStringLiteral("发送短信时显示提示窗口"), p1);
    Button3 = new QPushButton(QStringLiteral("系统初始化"), p1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setAutoDefault(false);
    Button4 = new QPushButton(QStringLiteral("在线支付设置"), p1);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setAutoDefault(false);
    int r = 0;
    line(g1, r++, {label("会员消费", p1), AdvEdit_Hyxfjf, label("元积一分", p1)});
    line(g1, r++, {label("会员消费", p1), AdvEdit_Jsrjf, label("元介绍人积一分", p1)});
    line(g1, r++, {label("使用", p1), AdvEdit_Dhjf, label("积分可兑换", p1), AdvEdit_Dhhj, label("天会籍", p1)});
    line(g1, r++, {CheckBox_Qzkk, AdvEdit_Qzkk, label("天后强制开卡", p1)});
    line(g1, r++, {label("同一会员刷卡间隔必须超过", p1), AdvEdit_Sksj, label("分钟", p1)});
    for (QCheckBox *b : {CheckBox_Lkcxs, CheckBox_UseID, CheckBox_UseIDcx, CheckBox_Hyskmhcx, CheckBox_Cxlxdh,
                         CheckBox_Hyxfzdqc, CheckBox_Hyznsk, CheckBox_Hytcsk, CheckBox_Hyjsmm, CheckBox_ShowHyxx})
        g1->addWidget(b, r++, 0);
    line(g1, r++, {CheckBox_Zw, label("指纹采集仪使用的是中控URU4000系列。", p1)});
    g1->addWidget(CheckBox_Sms, r++, 0);
    line(g1, r++, {Button3, Button4});
    PageControl1->addTab(p1, QStringLiteral("参数设置"));

    // 提醒设置
    auto *p2 = new QWidget(PageControl1);
    auto *g2 = new QGridLayout(p2);
    AdvEdit_Hysrtj = edit("AdvEdit_Hysrtj", p2, 0);
    AdvEdit_Hydqtx = edit("AdvEdit_Hydqtx", p2, 0);
    AdvEdit_Ygdqtx = edit("AdvEdit_Ygdqtx", p2, 0);
    AdvEdit_Lftx = edit("AdvEdit_Lftx", p2, 0);
    AdvEdit_Ygdqje = edit("AdvEdit_Ygdqje", p2, 2);
    CheckBox_Sjtx = check("CheckBox_Sjtx", QStringLiteral("事件提醒到时自动弹出提醒"), p2);
    RadioButton_Ygdq1 = new QRadioButton(QStringLiteral("衣柜到期后自动设置为可用状态"), p2);
    RadioButton_Ygdq1->setObjectName(QStringLiteral("RadioButton_Ygdq1"));
    RadioButton_Ygdq2 = new QRadioButton(QStringLiteral("衣柜到期后需要手工设置为可用状态"), p2);
    RadioButton_Ygdq2->setObjectName(QStringLiteral("RadioButton_Ygdq2"));
    r = 0;
    line(g2, r++, {label("会员生日提前", p2), AdvEdit_Hysrtj, label("天提醒", p2)});
    line(g2, r++, {label("会员到期提前", p2), AdvEdit_Hydqtx, label("天提醒", p2)});
    line(g2, r++, {label("衣柜到期提前", p2), AdvEdit_Ygdqtx, label("天提醒", p2)});
    line(g2, r++, {label("最后一次来访超过", p2), AdvEdit_Lftx, label("天提醒", p2)});
    g2->addWidget(CheckBox_Sjtx, r++, 0);
    g2->addWidget(RadioButton_Ygdq1, r++, 0);
    g2->addWidget(RadioButton_Ygdq2, r++, 0);
    line(g2, r++, {label("衣柜到期滞纳金为每天", p2), AdvEdit_Ygdqje, label("元", p2)});
    PageControl1->addTab(p2, QStringLiteral("提醒设置"));

    // IC卡设置
    auto *p3 = new QWidget(PageControl1);
    auto *g3 = new QGridLayout(p3);
    CheckBox_Ic = check("CheckBox_Ic", QStringLiteral("启用IC卡"), p3);
    ComboBox_IC = new QComboBox(p3);
    ComboBox_IC->setObjectName(QStringLiteral("ComboBox_IC"));
    ComboBox_IC->addItems({QStringLiteral("4442卡"), QStringLiteral("M1卡")});
    ComboBox_Dk = new QComboBox(p3);
    ComboBox_Dk->setObjectName(QStringLiteral("ComboBox_Dk"));
    ComboBox_Dk->addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("USB")});
    Edit_Mm = edit("Edit_Mm", p3, -1);
    Edit_Mm->setEchoMode(QLineEdit::Password);
    r = 0;
    g3->addWidget(CheckBox_Ic, r++, 0);
    line(g3, r++, {label("选择IC卡类型：", p3), ComboBox_IC});
    line(g3, r++, {label("读卡器端口：", p3), ComboBox_Dk});
    line(g3, r++, {label("IC卡密码：", p3), Edit_Mm});
    g3->addWidget(label("4442读卡器的型号是：明华RD-EB；M1读卡器的型号是RF-EYE-U010。读卡快捷键为：F12", p3), r++, 0);
    g3->addWidget(label("4442卡出厂密码为6位（ffffff），M1卡出厂密码为12位（ffffffffffff）。", p3), r++, 0);
    g3->addWidget(label("如果使用门禁控制器，只需启用ID卡功能即可，不需启用IC卡；读卡器是USB口的IC卡读卡器。", p3), r++, 0);
    PageControl1->addTab(p3, QStringLiteral("IC卡设置"));

    // 人脸识别设置
    auto *p4 = new QWidget(PageControl1);
    auto *g4 = new QGridLayout(p4);
    CheckBox_Face = check("CheckBox_Face", QStringLiteral("启用人脸识别设备"), p4);
    AdvEdit_Face = edit("AdvEdit_Face", p4, -1);
    AdvEdit_FaceMm = edit("AdvEdit_FaceMm", p4, -1);
    AdvEdit_FaceMm->setEchoMode(QLineEdit::Password);
    g4->addWidget(CheckBox_Face, 0, 0);
    line(g4, 1, {label("设备IP地址：", p4), AdvEdit_Face});
    g4->addWidget(label("如果有多个设备，IP用分号(;)号分隔开。", p4), 2, 0);
    line(g4, 3, {label("设备IP密码：", p4), AdvEdit_FaceMm});
    PageControl1->addTab(p4, QStringLiteral("人脸识别设置"));

    ui::Foot foot;
    QHBoxLayout *buttons = ui::footButtons(this, QStringLiteral("保存"), foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    v->addLayout(buttons);

    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{CheckBox_Qzkk, RadioButton_Ygdq1, RadioButton_Ygdq2})
        connect(b, &QAbstractButton::clicked, this, [this] {
            read();
            render();
        });
    connect(CheckBox_Zw, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            msg::info(QStringLiteral("启用指纹采集，保存后要重启软件！"));
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    FormCreate();
}

void TF_Xtsz_Qtsz::FormCreate()
{
    PageControl1->setCurrentIndex(0);
    DataSet ds;
    if (Select_SQL(QStringLiteral("select top 1 %1 from Xtcs").arg(othersettings::columnsSql()), ds) && !ds.isEmpty())
        m_state.xtcs = othersettings::formFromRow(ds);
    const IniFile ini(apppaths::sysSetupIni());
    m_state.smsDialog = !ini.readBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), false);
    m_state.face = ini.readBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), false);
    m_state.faceIp = ini.readString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"));
    m_state.facePassword = ReadFacePassword();
    m_state.fingerprint = appState().params().setup.Xtsc_Zw;
    Load_IC();
    render();
}

void TF_Xtsz_Qtsz::Load_IC()
{
    m_state.ic = othersettings::loadIc(IniFile(apppaths::sysSetup2Ini()), ReadCardPassword());
}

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
        for (QRadioButton *b : {RadioButton_Ygdq1, RadioButton_Ygdq2}) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        screen::setChecked(x.lockerKind == 0 ? RadioButton_Ygdq1 : RadioButton_Ygdq2, true);
    }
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

bool TF_Xtsz_Qtsz::Save_Ic()
{
    const QString refusal = othersettings::checkIc(m_state.ic);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        PageControl1->setCurrentIndex(kIcPage);
        Edit_Mm->setFocus();
        return false;
    }
    IniFile ini(apppaths::sysSetup2Ini());
    othersettings::saveIcOptions(ini, m_state.ic);
    WriteCardPassword(m_state.ic.password.trimmed());
    SetStatusPaneText(2, m_state.ic.on ? QStringLiteral("按F12读卡") : QString());
    return true;
}

void TF_Xtsz_Qtsz::Button1Click()
{
    read();
    // A refused update stops here: nothing else written, nothing announced.
    if (!Exec_SQL(othersettings::updateSql(m_state.xtcs)))
        return;
    if (!Save_Ic())
        return;

    IniFile ini(apppaths::sysSetupIni());
    ini.writeBool(kForm, QStringLiteral("CheckBox_Zw"), m_state.fingerprint);
    ini.writeBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), !m_state.smsDialog);
    ini.writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), m_state.face);
    ini.writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), m_state.faceIp);
    WriteFacePassword(m_state.facePassword);

    // This client's parameters from what was saved; the fingerprint engine
    // itself starts or stops at the next program start.
    SetupParams &p = appState().params().setup;
    const othersettings::XtcsForm &x = m_state.xtcs;
    p.Xtsc_Zw = m_state.fingerprint;
    p.Xtsc_ICzt = m_state.ic.on;
    p.Xtcs_UseID = x.useId;
    p.Xtcs_UseIDcx = x.useIdcx;
    p.Xtcs_Hyskmhcx = x.hyskmhcx;
    p.Xtcs_Cxlxdh = x.cxlxdh;
    p.Xtcs_Hyznsk = x.hyznsk;
    p.Xtcs_Hytcsk = x.hytcsk;
    p.Xtcs_Hyxfzdqc = x.hyxfzdqc;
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
    appState().params().announce();

    msg::info(QStringLiteral("保存成功！"));
    accept();
}

void TF_Xtsz_Qtsz::Button3Click()
{
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Xtcsh))
        return;
    Open_Xtcsh();
}

void TF_Xtsz_Qtsz::Button4Click()
{
    if (appState().session().U_Name != QLatin1String("admin")) {
        msg::info(QStringLiteral("只能“admin”操作员才可能设置该功能！"));
        return;
    }
    TF_PaySetup dlg(this);
    lists::execDialog(&dlg);
}

void Open_Xtsz_Qtsz()
{
    TF_Xtsz_Qtsz dlg;
    lists::execDialog(&dlg);
}
