#include "members/lockers/p_Xzyg.h"

#include "contract/packets/LockerPacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "members/lockers/LockerLogic.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {

const QString kSection = QStringLiteral("F_Xzyg");

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

TF_Xzyg::TF_Xzyg(QWidget *parent) : TF_Xzyg(Input(), parent) {}

TF_Xzyg::TF_Xzyg(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xzyg"));
    setWindowTitle(QStringLiteral("选择衣柜"));
    auto *v = new QVBoxLayout(this);
    m_list = new LockerListPanel(this);
    m_list->setArrowKeysMoveGrid(true);
    v->addWidget(m_list, 1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *longTerm = new QWidget(PageControl1);
    auto *lv = new QVBoxLayout(longTerm);
    auto *lf = new QFormLayout;
    Label_Ygid = valueLabel(longTerm, "Label_Ygid");
    Label_Ygmc = valueLabel(longTerm, "Label_Ygmc");
    Label_Yj = valueLabel(longTerm, "Label_Yj");
    lf->addRow(QStringLiteral("衣柜编号："), Label_Ygid);
    lf->addRow(QStringLiteral("衣柜名称："), Label_Ygmc);
    lf->addRow(QStringLiteral("衣柜押金："), Label_Yj);
    lv->addLayout(lf);
    m_terms = new RentTermsPanel(Clock::today(), longTerm);
    lv->addWidget(m_terms);
    PageControl1->addTab(longTerm, QStringLiteral("长期租用衣柜登记"));

    auto *temporary = new QWidget(PageControl1);
    auto *tf = new QFormLayout(temporary);
    Label_Ygid1 = valueLabel(temporary, "Label_Ygid1");
    Label_Ygmc1 = valueLabel(temporary, "Label_Ygmc1");
    Label_Yj1 = valueLabel(temporary, "Label_Yj1");
    AdvEdit_Bz1 = new QLineEdit(temporary);
    AdvEdit_Bz1->setObjectName(QStringLiteral("AdvEdit_Bz1"));
    AdvEdit_Bz1->setMaxLength(100);
    tf->addRow(QStringLiteral("衣柜编号："), Label_Ygid1);
    tf->addRow(QStringLiteral("衣柜名称："), Label_Ygmc1);
    tf->addRow(QStringLiteral("衣柜押金："), Label_Yj1);
    tf->addRow(QStringLiteral("备注："), AdvEdit_Bz1);
    tf->addRow(new QLabel(QStringLiteral("提示：临时租用衣柜只在健身时有效，会员退场或第二天系统会自动退租。"), temporary));
    PageControl1->addTab(temporary, QStringLiteral("临时租用衣柜登记"));
    PageControl1->setTabVisible(1, !in.hideTemporary);
    v->addWidget(PageControl1);

    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印出租小票"));
    v->addWidget(CheckBox2);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &LockerListPanel::currentChanged, this, [this] { showCurrent(); });

    m_list->load();
    if (!in.lockerId.isEmpty()) {
        m_list->locate(in.lockerId);
        m_terms->setTerms(in.start, in.end, in.rent, in.remark);
        CheckBox2->setChecked(in.print);
    }
    PageControl1->setCurrentIndex(0);
    showCurrent();
}

void TF_Xzyg::showCurrent()
{
    const QString deposit = yuan(m_list->currentDeposit());
    for (QLabel *l : {Label_Ygid, Label_Ygid1})
        screen::setText(l, m_list->currentId());
    for (QLabel *l : {Label_Ygmc, Label_Ygmc1})
        screen::setText(l, m_list->currentName());
    for (QLabel *l : {Label_Yj, Label_Yj1})
        screen::setText(l, deposit);
    m_terms->setDeposit(m_list->currentDeposit());
}

void TF_Xzyg::Button1Click()
{
    PickerChoice c;
    c.longTerm = PageControl1->currentIndex() == 0;
    c.start = c.longTerm ? m_terms->start() : Clock::today();
    c.end = c.longTerm ? m_terms->end() : c.start;
    c.paymentChosen = m_terms->methodChosen();
    c.lockerState = m_list->currentState();
    const QString refusal = checkPicker(c);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        return;
    }
    m_choice.Ygxx_ID = m_list->currentId();
    m_choice.Ygxx_Mc = m_list->currentName();
    m_choice.Ygxx_Yj = m_list->currentDeposit();
    m_choice.longTerm = c.longTerm;
    m_choice.start = c.start;
    m_choice.end = c.end;
    m_choice.rent = c.longTerm ? m_terms->rent() : 0;
    m_choice.remark = c.longTerm ? m_terms->remark() : AdvEdit_Bz1->text();
    m_choice.payment = c.longTerm ? m_terms->method() : QStringLiteral("现金");
    m_choice.print = CheckBox2->isChecked();
    accept();
}

TF_Yggl_Xzyg::TF_Yggl_Xzyg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Yggl_Xzyg"));
    setWindowTitle(QStringLiteral("选择衣柜"));
    auto *v = new QVBoxLayout(this);
    m_list = new LockerListPanel(this);
    v->addWidget(m_list, 1);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("选中"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &LockerListPanel::activated, this, [this] { Button1Click(); });
    m_list->load();
}

void TF_Yggl_Xzyg::Button1Click()
{
    const int state = m_list->currentState();
    if (state < 0)
        return;
    if (state != packets::LockerFree) {
        msg::info(QStringLiteral("该衣柜为非可用状态，请选择其它衣柜！"));
        return;
    }
    m_id = m_list->currentId();
    accept();
}
