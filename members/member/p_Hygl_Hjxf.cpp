#include "members/member/p_Hygl_Hjxf.h"

#include "contract/Money.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/shell/Permissions.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "members/member/HyxxAddLogic.h"
#include "members/member/MemberInfoBox.h"
#include "members/member/p_Hygl_Hjts.h"
#include "members/pickers/PickerKit.h"
#include "members/pickers/p_Fkts.h"
#include "members/pickers/p_Ygtc.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QComboBox *dropDown(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

double amountOf(const QLineEdit *e)
{
    return Money::fromDouble(e->text().trimmed().toDouble()).roundedToCents().toDouble();
}

} // namespace

TF_Hygl_Hjxf::TF_Hygl_Hjxf(const Input &in, QWidget *parent) : QDialog(parent), m_in(in), Hyxx_Hylx(m_in.Hyxx_Hylx)
{
    setObjectName(QStringLiteral("F_Hygl_Hjxf"));
    setWindowTitle(QStringLiteral("会籍续费"));
    auto *top = new QVBoxLayout(this);

    top->addWidget(memberInfoBox(this, {&Label_Hykh, &Label_Hymc, &Label_Hylx, &Label_Knje, &Label_Cs, &Label_Dqrq}));

    auto *pay = new QGroupBox(QStringLiteral("交费情况"), this);
    auto *gp = new QVBoxLayout(pay);
    auto *radios = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("会籍续费"), pay);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("自定义续费"), pay);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    radios->addStretch();
    gp->addLayout(radios);
    Notebook1 = new QStackedWidget(pay);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    gp->addWidget(Notebook1);

    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("1"));
    auto *g1 = new QGridLayout(page1);
    AdvComboBox_Hylx = dropDown("AdvComboBox_Hylx", page1);
    Label_xf_Dqrq1 = valueLabel("Label_xf_Dqrq1", page1);
    Label_xf_cs1 = valueLabel("Label_xf_cs1", page1);
    AdvEdit_Ysje = edit("AdvEdit_Ysje", page1);
    AdvEdit_Ysje->setEnabled(false);
    AdvEdit_Ssje1 = edit("AdvEdit_Ssje1", page1);
    // A change to a cheaper type pays back: the amount may be negative.
    ui::limitAmountBox(AdvEdit_Ssje1, true);
    CheckBox1 = new QCheckBox(QStringLiteral("补差价更换类型"), page1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    SpeedButton1 = new QPushButton(QStringLiteral("？"), page1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    AdvEdit_Bz1 = edit("AdvEdit_Bz1", page1);
    AdvComboBox_Fkfs1 = dropDown("AdvComboBox_Fkfs1", page1);
    g1->addWidget(new QLabel(QStringLiteral("会员类型："), page1), 0, 0);
    g1->addWidget(AdvComboBox_Hylx, 0, 1);
    // "？" is a small button beside its box, not a column of edit width.
    SpeedButton1->setFixedWidth(SpeedButton1->fontMetrics().horizontalAdvance(SpeedButton1->text()) + 16);
    auto *changeBox = new QHBoxLayout;
    changeBox->addWidget(CheckBox1);
    changeBox->addWidget(SpeedButton1);
    changeBox->addStretch();
    g1->addLayout(changeBox, 0, 2, 1, 2);
    g1->addWidget(new QLabel(QStringLiteral("到期日期："), page1), 1, 0);
    g1->addWidget(Label_xf_Dqrq1, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("累计次数："), page1), 1, 2);
    g1->addWidget(Label_xf_cs1, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("应收金额："), page1), 2, 0);
    g1->addWidget(AdvEdit_Ysje, 2, 1);
    g1->addWidget(new QLabel(QStringLiteral("实收金额："), page1), 2, 2);
    g1->addWidget(AdvEdit_Ssje1, 2, 3);
    g1->addWidget(new QLabel(QStringLiteral("备注信息："), page1), 3, 0);
    g1->addWidget(AdvEdit_Bz1, 3, 1);
    g1->addWidget(new QLabel(QStringLiteral("付款方式："), page1), 3, 2);
    g1->addWidget(AdvComboBox_Fkfs1, 3, 3);
    Notebook1->addWidget(page1);

    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("2"));
    auto *g2 = new QGridLayout(page2);
    AdvEdit_Kyts = edit("AdvEdit_Kyts", page2);
    AdvEdit_Kyts->setValidator(new QIntValidator(0, 99999999, AdvEdit_Kyts));
    AdvEdit_Kyts->setText(QStringLiteral("0"));
    AdvEdit_Kycs = edit("AdvEdit_Kycs", page2);
    AdvEdit_Kycs->setValidator(new QIntValidator(0, 99999999, AdvEdit_Kycs));
    AdvEdit_Kycs->setText(QStringLiteral("0"));
    Label_xf_dqrq2 = valueLabel("Label_xf_dqrq2", page2);
    Label_xf_cs2 = valueLabel("Label_xf_cs2", page2);
    AdvEdit_Ssje2 = edit("AdvEdit_Ssje2", page2);
    ui::limitAmountBox(AdvEdit_Ssje2, false);
    AdvEdit_Bz2 = edit("AdvEdit_Bz2", page2);
    AdvComboBox_Fkfs2 = dropDown("AdvComboBox_Fkfs2", page2);
    g2->addWidget(new QLabel(QStringLiteral("可用天数："), page2), 0, 0);
    g2->addWidget(AdvEdit_Kyts, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("可用次数："), page2), 0, 2);
    g2->addWidget(AdvEdit_Kycs, 0, 3);
    g2->addWidget(new QLabel(QStringLiteral("到期日期："), page2), 1, 0);
    g2->addWidget(Label_xf_dqrq2, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("累计次数："), page2), 1, 2);
    g2->addWidget(Label_xf_cs2, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("交费金额："), page2), 2, 0);
    g2->addWidget(AdvEdit_Ssje2, 2, 1);
    g2->addWidget(new QLabel(QStringLiteral("备注信息："), page2), 3, 0);
    g2->addWidget(AdvEdit_Bz2, 3, 1);
    g2->addWidget(new QLabel(QStringLiteral("付款方式："), page2), 3, 2);
    g2->addWidget(AdvComboBox_Fkfs2, 3, 3);
    Notebook1->addWidget(page2);
    top->addWidget(pay);

    Panel1 = new QLabel(QStringLiteral("如果选中该功能，会员更换类型时，只需要补交两个类型的差价就可以换成\n"
                                       "新的类型，截止日期会根据开卡日期重新计算，适合更换会员类型的会员，\n"
                                       "如果不选中该功能，截止日期会在以前的截止日期上累加，适合续费的会员。"),
                        this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->installEventFilter(this);
    top->addWidget(Panel1);

    auto *buttons = new QHBoxLayout;
    Button11 = new QPushButton(QStringLiteral("员工提成"), this);
    Button11->setObjectName(QStringLiteral("Button11"));
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button11, Button1, Button2})
        b->setAutoDefault(false);
    buttons->addWidget(Button11);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    top->addLayout(buttons);

    connect(RadioButton1, &QRadioButton::clicked, this, &TF_Hygl_Hjxf::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TF_Hygl_Hjxf::RadioButton2Click);
    connect(AdvComboBox_Hylx, qOverload<int>(&QComboBox::activated), this, [this] { AdvComboBox_HylxChange(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { AdvComboBox_HylxChange(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        read();
        m_state.helpShown = true;
        render();
    });
    connect(AdvEdit_Kyts, &QLineEdit::textEdited, this, [this] { AdvEdit_KytsChange(); });
    connect(AdvEdit_Kycs, &QLineEdit::textEdited, this, [this] { AdvEdit_KycsChange(); });
    connect(Button11, &QPushButton::clicked, this, &TF_Hygl_Hjxf::Button11Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_Hjxf::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : std::initializer_list<QWidget *>{AdvEdit_Ssje1, AdvEdit_Bz1, AdvComboBox_Fkfs1, AdvEdit_Ssje2,
                                                        AdvEdit_Bz2, AdvComboBox_Fkfs2})
        w->installEventFilter(this);

    Load_Hylx(AdvComboBox_Hylx, Lx_ID);
    CDS_Ygtc.createDataSet(packets::commissionFields());
    const renewal::MemberTexts texts = renewal::memberTexts(Hyxx_Hylx);
    m_state.customExpiry = texts.customExpiry;
    m_state.customVisits = texts.customVisits;
    render();
}

void TF_Hygl_Hjxf::read()
{
    m_state.typeIndex = AdvComboBox_Hylx->currentIndex();
    m_state.paid = AdvEdit_Ssje1->text();
}

void TF_Hygl_Hjxf::render()
{
    const renewal::MemberTexts texts = renewal::memberTexts(Hyxx_Hylx);
    screen::setText(Label_Hykh, m_in.hykh);
    screen::setText(Label_Hymc, m_in.hymc);
    screen::setText(Label_Hylx, m_in.hylx);
    screen::setText(Label_Knje, texts.knje);
    screen::setText(Label_Cs, texts.cs);
    screen::setText(Label_Dqrq, texts.dqrq);

    screen::setChecked(m_state.custom ? RadioButton2 : RadioButton1, true);
    RadioButton2->setEnabled(m_state.customAllowed);
    Notebook1->setCurrentIndex(m_state.custom ? 1 : 0);
    if (AdvComboBox_Hylx->currentIndex() != m_state.typeIndex)
        AdvComboBox_Hylx->setCurrentIndex(m_state.typeIndex);
    screen::setText(Label_xf_Dqrq1, m_state.expiryText);
    screen::setText(Label_xf_cs1, m_state.visitsText);
    screen::setText(AdvEdit_Ysje, m_state.due);
    screen::setText(AdvEdit_Ssje1, m_state.paid);
    screen::setText(Label_xf_dqrq2, m_state.customExpiry);
    screen::setText(Label_xf_cs2, m_state.customVisits);
    if (Panel1->isVisibleTo(this) != m_state.helpShown) {
        Panel1->setVisible(m_state.helpShown);
        // The dialog grows for the help and gives the room back after it.
        adjustSize();
    }
}

void TF_Hygl_Hjxf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        pickers::centreOnScreen(this);
        FormShow();
    }
}

void TF_Hygl_Hjxf::FormShow()
{
    // 1. Payment methods; the stored value only for a member who has some.
    for (QComboBox *c : {AdvComboBox_Fkfs1, AdvComboBox_Fkfs2}) {
        if (!Load_Fkfs(c))
            c->clear();
        if (Hyxx_Hylx.Knje != 0)
            c->addItem(packets::storedValuePayment());
        c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    }
    // 2. The member's current type, when it is in the list.
    const QString current = m_in.hylx;
    if (!current.isEmpty()) {
        const int i = AdvComboBox_Hylx->findText(current);
        if (i >= 0) {
            read();
            m_state.typeIndex = i;
            render();
            AdvComboBox_HylxChange();
        }
    }
    // 3. Item 23 of the member module: custom renewal.
    if (!Qx_Allowed(qx::Hygl, 23)) {
        read();
        m_state.custom = false;
        m_state.customAllowed = false;
        render();
    }
}

void TF_Hygl_Hjxf::RadioButton1Click()
{
    read();
    m_state.custom = false;
    render();
}

void TF_Hygl_Hjxf::RadioButton2Click()
{
    if (!m_state.customAllowed)
        return;
    read();
    m_state.custom = true;
    render();
}

void TF_Hygl_Hjxf::AdvComboBox_HylxChange()
{
    read();
    const int i = m_state.typeIndex;
    if (i < 0 || i >= Lx_ID.size())
        return;
    M_Cs = 0;
    M_Ts = 0;
    M_Kkrq.clear();
    M_Dqrq.clear();
    m_termsValid = false;
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select Hylx_Cs, Hylx_Ts, Hylx_Sj from Hylx where Hylx_ID=") + QuotedStr(Lx_ID.at(i))
                        + QStringLiteral(" and Hylx_zt=1"),
                    ds)
        || ds.isEmpty())
        return;
    packets::RenewalCardType type;
    type.id = Lx_ID.at(i);
    type.visits = ds.asInteger(QStringLiteral("Hylx_Cs"));
    type.days = ds.asInteger(QStringLiteral("Hylx_Ts"));
    type.price = ds.asCurrency(QStringLiteral("Hylx_Sj"));
    double currentPrice = 0;
    const bool change = CheckBox1->isChecked();
    if (change) {
        const std::optional<double> price = Get_HylxSj(Hyxx_Hylx.Lxid);
        if (!price)
            return;
        currentPrice = *price;
    }
    m_terms = packets::cardTypeRenewal(Hyxx_Hylx.terms(), type, change, currentPrice, Clock::today());
    m_termsValid = true;
    M_Cs = m_terms.visits;
    M_Ts = m_terms.days;
    M_Kkrq = m_terms.openDate;
    M_Dqrq = m_terms.expiry;
    m_due = m_terms.due;
    m_state.expiryText = m_terms.expiryText;
    m_state.visitsText = m_terms.visitsText;
    m_state.due = memberjoin::money2(m_due);
    m_state.paid = m_state.due;
    render();
}

void TF_Hygl_Hjxf::AdvEdit_KytsChange()
{
    read();
    m_state.customExpiry =
        packets::customRenewal(Hyxx_Hylx.terms(), memberjoin::intOf(AdvEdit_Kyts->text()), 0, 0).expiryText;
    render();
}

void TF_Hygl_Hjxf::AdvEdit_KycsChange()
{
    read();
    m_state.customVisits =
        packets::customRenewal(Hyxx_Hylx.terms(), 0, memberjoin::intOf(AdvEdit_Kycs->text()), 0).visitsText;
    render();
}

void TF_Hygl_Hjxf::Button11Click()
{
    TF_Ygtc dlg(this);
    dlg.LoadFrom(CDS_Ygtc);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        dlg.SaveTo(CDS_Ygtc);
}

void TF_Hygl_Hjxf::Button1Click()
{
    const bool custom = m_state.custom;
    QComboBox *methodBox = custom ? AdvComboBox_Fkfs2 : AdvComboBox_Fkfs1;
    const QString method = methodBox->currentText();
    const double paid = amountOf(custom ? AdvEdit_Ssje2 : AdvEdit_Ssje1);
    const bool typeChosen = AdvComboBox_Hylx->currentIndex() >= 0 && m_termsValid;
    const renewal::Refusal refusal =
        renewal::checkRenewal(custom, typeChosen, methodBox->currentIndex() >= 0, method, Hyxx_Hylx.Knje, paid);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        (refusal.focus == renewal::Focus::CardType ? static_cast<QWidget *>(AdvComboBox_Hylx) : methodBox)->setFocus();
        return;
    }

    renewal::RenewalInput in;
    if (custom) {
        if (!m_scan.collect(method, paid))
            return;
        in = renewal::customInput(Hyxx_Hylx, m_in.hykh.trimmed(), m_in.hylx,
                                  memberjoin::intOf(AdvEdit_Kyts->text()), memberjoin::intOf(AdvEdit_Kycs->text()), paid,
                                  method, AdvEdit_Bz2->text());
    } else {
        packets::RenewalTerms terms = m_terms;
        const bool change = CheckBox1->isChecked();
        if (packets::needsExpiryChoice(Hyxx_Hylx.terms(), terms, change)) {
            TF_Hygl_Hjts dlg({m_in.hylx, AdvComboBox_Hylx->currentText(), Hyxx_Hylx.Dqrq, Hyxx_Hylx.Ts}, this);
            if (lists::execDialog(&dlg) != QDialog::Accepted)
                return;
            packets::applyExpiryChoice(terms, Hyxx_Hylx.terms(), dlg.outcome(), Clock::today());
        }
        double discount = 0;
        // Also when more is paid than due: the prompt then books the
        // surplus as a negative discount.
        if (!(Money::fromDouble(m_due) - Money::fromDouble(paid)).roundedToCents().isZero()) {
            TF_Fkts dlg({m_due, paid}, this);
            if (lists::execDialog(&dlg) != QDialog::Accepted)
                return;
            if (const TF_Fkts::Result r = dlg.outcome(); r.discount)
                discount = r.difference;
        }
        if (!m_scan.collect(method, paid))
            return;
        in.typeId = Lx_ID.at(AdvComboBox_Hylx->currentIndex());
        in.typeName = AdvComboBox_Hylx->currentText();
        in.visits = terms.visits;
        in.days = terms.days;
        in.openDate = terms.openDate;
        in.expiry = terms.expiry;
        in.due = m_due;
        in.paid = paid;
        in.discount = discount;
        in.payment = method;
        in.remark = AdvEdit_Bz1->text();
        in.card = m_in.hykh.trimmed();
    }
    if (!save(in))
        return;
    afterSave(in);
    accept();
}

bool TF_Hygl_Hjxf::save(const renewal::RenewalInput &in)
{
    // Typed values into the packet's typed fields: nothing here can fail.
    renewal::fillRenewalPacket(CDS, in, m_scan.orderNo(), U_Name, Chain_ID);
    const Packet renewalPacket = CDS.toPacket();
    const Packet commissions = CDS_Ygtc.toPacket();
    QString serial;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyxf_Hj(r, renewalPacket, commissions); },
                    {}, &serial))
        return false;
    m_serial = serial;
    m_scan.clear(); // booked
    return true;
}

void TF_Hygl_Hjxf::afterSave(const renewal::RenewalInput &in)
{
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QStringList failed;
    // A receipt that fails says why itself.
    PrintHjjf(renewal::renewalReceipt(in, m_in.hymc, now, U_Name, m_serial), false);
    if (hjjf_SMS) {
        DataSet row;
        if (Select_SQL(QStringLiteral("select M_Hykh, M_Hymc, M_Jf, M_Money, M_Xfje, M_Lxdh from Member where M_Hykh=")
                           + QuotedStr(in.card),
                       row)
            && !row.isEmpty()) {
            Thyxx_SMS s;
            s.hykh = in.card;
            s.hymc = row.asString(QStringLiteral("M_Hymc"));
            s.lxdh = row.asString(QStringLiteral("M_Lxdh"));
            s.jfje = in.paid;
            s.knje = row.asCurrency(QStringLiteral("M_Money"));
            s.ljxf = row.asFloat(QStringLiteral("M_Xfje"));
            s.dqjf = row.asInteger(QStringLiteral("M_Jf"));
            s.SMS_nr = hjjf_nr;
            s.Sms_lx = QStringLiteral("会籍交费");
            s.hylx = in.typeName;
            s.ts = renewal::storedExpiryText(in);
            s.cs = in.visits == -1 ? QStringLiteral("不限次数") : QString::number(in.visits);
            s.Send_zt = true;
            SMS_Send_ts(s);
        } else {
            failed << QStringLiteral("发送会籍交费短信");
        }
    }
    if (!failed.isEmpty())
        msg::info(QStringLiteral("续费已保存，但以下操作未完成：") + QLatin1Char('\r') + failed.join(QLatin1Char('\r')));
}

void TF_Hygl_Hjxf::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Hygl_Hjxf::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease) {
        read();
        m_state.helpShown = false;
        render();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == AdvEdit_Ssje1)
                AdvEdit_Bz1->setFocus();
            else if (watched == AdvEdit_Bz1)
                AdvComboBox_Fkfs1->setFocus();
            else if (watched == AdvEdit_Ssje2)
                AdvEdit_Bz2->setFocus();
            else if (watched == AdvEdit_Bz2)
                AdvComboBox_Fkfs2->setFocus();
            else if (watched == AdvComboBox_Fkfs1 || watched == AdvComboBox_Fkfs2)
                Button1Click();
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
