/*
 * Shows the amounts of a charge for confirmation and answers only through the dialog result. The
 * constructor keeps the input in m_state.amounts, lays out the captions with empty value labels
 * and lets render() fill them through Yuan(). The amounts do not change afterwards, so one
 * render() is enough.
 */
#include "members/pickers/p_Sfts.h"
#include "members/logic/MoneyLogic.h"

#include "core/lists/UiBuilder.h"
#include "core/lists/PickerKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TF_Sfts::TF_Sfts(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Sfts"));
    setWindowTitle(QStringLiteral("收费确认"));
    m_state.amounts = in;

    QGroupBox *group = ui::groupBox(this);
    QGridLayout *g = ui::on(group, ui::grid({}));
    g->addWidget(ui::label(group, QStringLiteral("请确认以下收费金额是否正确？")), 0, 0, 1, 2);
    Label_Hykje = ui::label(group, QString(), "Label_Hykje");
    Label_Ygje = ui::label(group, QString(), "Label_Ygje");
    Label_Qkje = ui::label(group, QString(), "Label_Qkje");
    Label_Yhje = ui::label(group, QString(), "Label_Yhje");
    Label_Ssje = ui::label(group, QString(), "Label_Ssje");
    const std::pair<QString, QLabel *> lines[] = {
        {QStringLiteral("会员卡实收："), Label_Hykje}, {QStringLiteral("衣柜租押金："), Label_Ygje},
        {QStringLiteral("欠款金额："), Label_Qkje},   {QStringLiteral("优惠金额："), Label_Yhje},
        {QStringLiteral("实收合计："), Label_Ssje},
    };
    int r = 1;
    // Row 0 holds the question, so the pairs start at row 1. The caption uses r before r++ moves
    // it on, which keeps caption and value in the same row.
    for (const auto &[caption, value] : lines) {
        g->addWidget(ui::label(group, caption), r, 0, Qt::AlignRight);
        g->addWidget(value, r++, 1);
    }

    ui::Foot foot;
    setLayout(ui::column({group, ui::dialogFoot(this, QStringLiteral("保存"), [this] { accept(); }, &foot, true)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    render();
}

QString TF_Sfts::Yuan(double amount)
{
    return money::money2(amount) + QStringLiteral("元");
}

void TF_Sfts::render()
{
    const Input &a = m_state.amounts;
    screen::setText(Label_Hykje, Yuan(a.paid));
    // Rent and deposit share one line: paid 100, rent 20 and deposit 50 show 70.00 here and 170.00
    // as the total. Debt and discount are shown but stay out of the total.
    screen::setText(Label_Ygje, Yuan(a.lockerRent + a.lockerDeposit));
    screen::setText(Label_Qkje, Yuan(a.debt));
    screen::setText(Label_Yhje, Yuan(a.discount));
    screen::setText(Label_Ssje, Yuan(a.paid + a.lockerRent + a.lockerDeposit));
}

void TF_Sfts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pickers::centreOnScreen(this);
}
