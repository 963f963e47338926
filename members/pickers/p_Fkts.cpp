#include "members/pickers/p_Fkts.h"

#include "members/pickers/PickerKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

TF_Fkts::TF_Fkts(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Fkts"));
    setWindowTitle(QStringLiteral("付款提示"));

    auto *v = new QVBoxLayout(this);
    auto *group = new QGroupBox(this);
    auto *g = new QGridLayout(group);
    Label1 = new QLabel(group);
    Label1->setObjectName(QStringLiteral("Label1"));
    g->addWidget(Label1, 0, 0, 1, 2);
    RadioButton1 = new QRadioButton(QStringLiteral("该客户优惠"), group);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("该客户欠款"), group);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Label2 = new QLabel(group);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(group);
    Label3->setObjectName(QStringLiteral("Label3"));
    g->addWidget(RadioButton1, 1, 0);
    g->addWidget(Label2, 1, 1);
    g->addWidget(RadioButton2, 2, 0);
    g->addWidget(Label3, 2, 1);
    v->addWidget(group);

    v->addLayout(pickers::buttonRow(this, QStringLiteral("保存"), &Button1, &Button2, true));

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    SetDifference(0, 0);
}

void TF_Fkts::SetDifference(double price, double paid)
{
    m_difference = std::round((price - paid) * 100.0) / 100.0;
    if (m_difference == 0)
        m_difference = 0; // no "-0.00"
    const QString amount = QString::number(m_difference, 'f', 2);
    Label1->setText(QStringLiteral("原价与实收金额相差") + amount + QStringLiteral("元，差额处理办法为："));
    Label2->setText(amount + QStringLiteral("元"));
    Label3->setText(amount + QStringLiteral("元"));
}

bool TF_Fkts::IsDiscount() const
{
    return RadioButton1->isChecked();
}

void TF_Fkts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pickers::centreOnScreen(this);
}
