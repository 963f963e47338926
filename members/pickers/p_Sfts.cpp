#include "members/pickers/p_Sfts.h"

#include "members/pickers/PickerKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TF_Sfts::TF_Sfts(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Sfts"));
    setWindowTitle(QStringLiteral("收费确认"));

    auto *v = new QVBoxLayout(this);
    auto *group = new QGroupBox(this);
    auto *g = new QGridLayout(group);
    g->addWidget(new QLabel(QStringLiteral("请确认以下收费金额是否正确？"), group), 0, 0, 1, 2);
    auto row = [&](int r, const QString &caption, const char *name) {
        g->addWidget(new QLabel(caption, group), r, 0, Qt::AlignRight);
        auto *l = new QLabel(group);
        l->setObjectName(QString::fromLatin1(name));
        g->addWidget(l, r, 1);
        return l;
    };
    Label_Hykje = row(1, QStringLiteral("会员卡实收："), "Label_Hykje");
    Label_Ygje = row(2, QStringLiteral("衣柜租押金："), "Label_Ygje");
    Label_Qkje = row(3, QStringLiteral("欠款金额："), "Label_Qkje");
    Label_Yhje = row(4, QStringLiteral("优惠金额："), "Label_Yhje");
    Label_Ssje = row(5, QStringLiteral("实收合计："), "Label_Ssje");
    v->addWidget(group);

    v->addLayout(pickers::buttonRow(this, QStringLiteral("保存"), &Button1, &Button2, true));

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    render();
}

QString TF_Sfts::Yuan(double amount)
{
    double cents = std::round(amount * 100.0) / 100.0;
    if (cents == 0)
        cents = 0; // no "-0.00"
    return QString::number(cents, 'f', 2) + QStringLiteral("元");
}

void TF_Sfts::render()
{
    Label_Hykje->setText(Yuan(m_in.paid));
    Label_Ygje->setText(Yuan(m_in.lockerRent + m_in.lockerDeposit));
    Label_Qkje->setText(Yuan(m_in.debt));
    Label_Yhje->setText(Yuan(m_in.discount));
    Label_Ssje->setText(Yuan(m_in.paid + m_in.lockerRent + m_in.lockerDeposit));
}

void TF_Sfts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pickers::centreOnScreen(this);
}
