#include "members/lockers/p_Xzyg2.h"

#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "members/pickers/PickerKit.h"
#include "members/pickers/p_SelectHy.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {
const QString kSection = QStringLiteral("F_Xzyg2");

QLabel *valueLabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

TF_Xzyg2::TF_Xzyg2(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Xzyg2"));
    setWindowTitle(QStringLiteral("出租衣柜"));
    auto *v = new QVBoxLayout(this);

    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *mf = new QFormLayout(member);
    auto *search = new QHBoxLayout;
    AdvEdit1 = new QLineEdit(member);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    SpeedButton1 = new QPushButton(QStringLiteral("查找"), member);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    search->addWidget(AdvEdit1, 1);
    search->addWidget(SpeedButton1);
    mf->addRow(QStringLiteral("会员卡号："), search);
    Label_Hykh = valueLabel(member, "Label_Hykh");
    Label_Hykh->hide();
    Label_Hymc = valueLabel(member, "Label_Hymc");
    Label_Hylx = valueLabel(member, "Label_Hylx");
    Label_Knje = valueLabel(member, "Label_Knje");
    Label_Cs = valueLabel(member, "Label_Cs");
    Label_Dqrq = valueLabel(member, "Label_Dqrq");
    mf->addRow(QStringLiteral("会员姓名："), Label_Hymc);
    mf->addRow(QStringLiteral("会员类型："), Label_Hylx);
    mf->addRow(QStringLiteral("卡内余额："), Label_Knje);
    mf->addRow(QStringLiteral("剩余次数："), Label_Cs);
    mf->addRow(QStringLiteral("到期日期："), Label_Dqrq);
    v->addWidget(member);

    auto *rent = new QGroupBox(QStringLiteral("长期租用"), this);
    auto *rv = new QVBoxLayout(rent);
    auto *rf = new QFormLayout;
    Label_Ygid = valueLabel(rent, "Label_Ygid", in.lockerId);
    Label_Ygmc = valueLabel(rent, "Label_Ygmc", in.lockerName);
    Label_Yj = valueLabel(rent, "Label_Yj", yuan(in.deposit));
    rf->addRow(QStringLiteral("衣柜编号："), Label_Ygid);
    rf->addRow(QStringLiteral("衣柜名称："), Label_Ygmc);
    rf->addRow(QStringLiteral("衣柜押金："), Label_Yj);
    rv->addLayout(rf);
    m_terms = new RentTermsPanel(Clock::today(), rent);
    m_terms->setDeposit(in.deposit);
    rv->addWidget(m_terms);
    v->addWidget(rent);

    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印出租小票"));
    v->addWidget(CheckBox2);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    onEnter(m_terms->remarkBox(), [this] { Button1Click(); });
    render();
}

void TF_Xzyg2::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
    screen::setText(Label_Hylx, m_state.hylx);
    screen::setText(Label_Knje, m_state.knje);
    screen::setText(Label_Cs, m_state.cs);
    screen::setText(Label_Dqrq, m_state.dqrq);
    if (!m_state.hykh.isEmpty())
        screen::setText(AdvEdit1, m_state.hykh);
}

void TF_Xzyg2::SpeedButton1Click()
{
    TF_SelectHy dlg({AdvEdit1->text().trimmed()}, this);
    if (AdvEdit1->text().trimmed().isEmpty())
        dlg.AdvEdit1Change(); // every member of the branch
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    const DataSet &m = CM->CDS_SelectHy;
    if (!m.active() || m.currentRow() < 0)
        return;
    m_state.hykh = m.asString(QStringLiteral("M_Hykh"));
    m_state.hymc = m.asString(QStringLiteral("M_Hymc"));
    m_state.hylx = m.asString(QStringLiteral("Hylx_Mc"));
    m_state.knje = yuan(m.asCurrency(QStringLiteral("M_Money")));
    const int visits = m.asInteger(QStringLiteral("M_Cs"));
    m_state.cs = visits < 0 ? QStringLiteral("不限次数") : QString::number(visits) + QStringLiteral("次");
    m_state.dqrq = m.asString(QStringLiteral("M_Dqrq"));
    m_state.currentLocker = m.asString(QStringLiteral("M_Ygbh")).trimmed();
    render();
}

void TF_Xzyg2::Button1Click()
{
    RentChoice c;
    c.card = m_state.hykh;
    c.currentLocker = m_state.currentLocker;
    c.start = m_terms->start();
    c.end = m_terms->end();
    c.paymentChosen = m_terms->methodChosen();
    const Refusal refusal = checkRent(c);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        if (refusal.focusCard)
            AdvEdit1->setFocus();
        return;
    }
    const double rent = m_terms->rent();
    if (!m_scan.collect(m_terms->method(), rent + m_in.deposit))
        return;
    RentalRow row = rentRow(m_in.lockerId, m_state.hykh, c.start, c.end, rent, m_in.deposit, m_terms->remark(),
                            m_terms->method());
    row.fkbz = m_scan.orderNo();
    fillRental(CDS, row);
    if (!sendLockerPacket(&TServerMethods1Client::Update_Ygcz, CDS))
        return;
    m_scan.clear();
    m_receipt = rentReceipt({m_state.hykh, m_state.hymc, m_state.hylx}, row, m_in.lockerName,
                            nowText());
    if (CheckBox2->isChecked())
        PrintYgcz(m_receipt, false);
    accept();
}
