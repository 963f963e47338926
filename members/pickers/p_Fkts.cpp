/*
 * Asks how the gap between price and payment is to be booked. The constructor boils both amounts
 * down to one cent-exact difference in m_state, builds the widgets and calls render(), which fills
 * the labels from that state and settles whether the debt choice is open. The operator's answer
 * lives only in the radio buttons, so outcome() reads it from there and pairs it with the stored
 * difference.
 */
#include "members/pickers/p_Fkts.h"

#include "core/lists/UiBuilder.h"
#include "core/lists/PickerKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_Fkts::TF_Fkts(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Fkts"));
    setWindowTitle(QStringLiteral("付款提示"));
    m_state.difference = DifferenceOf(in);

    QGroupBox *group = ui::groupBox(this);
    Label1 = ui::label(group, QString(), "Label1");
    RadioButton1 = ui::radioButton(group, "RadioButton1", QStringLiteral("该客户优惠"));
    RadioButton1->setChecked(true);
    RadioButton2 = ui::radioButton(group, "RadioButton2", QStringLiteral("该客户欠款"));
    Label2 = ui::label(group, QString(), "Label2");
    Label3 = ui::label(group, QString(), "Label3");
    group->setLayout(ui::grid({{Label1, 0, 0, 1, 2},
                               {RadioButton1, 1, 0},
                               {Label2, 1, 1},
                               {RadioButton2, 2, 0},
                               {Label3, 2, 1}}));

    ui::Foot foot;
    setLayout(ui::column({group, ui::dialogFoot(this, QStringLiteral("保存"), [this] { accept(); }, &foot, true)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    render();
}

Money TF_Fkts::DifferenceOf(const Input &in)
{
    // Both amounts become Money before the subtraction, so the binary fractions of the doubles
    // stay out of it: price 100.10 and paid 100 give 0.10, price 100 and paid 120 give -20.00.
    return (Money::fromDouble(in.price) - Money::fromDouble(in.paid)).roundedToCents();
}

void TF_Fkts::render()
{
    // More paid than due: the surplus can only be a (negative) discount;
    // a negative debt would cancel the member's other debts.
    const bool overpaid = m_state.difference.isNegative();
    RadioButton2->setEnabled(!overpaid);
    // Radio buttons under one parent exclude each other, so ticking this one also unticks the
    // disabled debt choice.
    if (overpaid)
        RadioButton1->setChecked(true);
    const QString amount = m_state.difference.toText();
    Label1->setText(QStringLiteral("原价与实收金额相差") + amount + QStringLiteral("元，差额处理办法为："));
    Label2->setText(amount + QStringLiteral("元"));
    Label3->setText(amount + QStringLiteral("元"));
}

TF_Fkts::Result TF_Fkts::outcome() const
{
    return {RadioButton1->isChecked(), m_state.difference.toDouble()};
}

void TF_Fkts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pickers::centreOnScreen(this);
}
