#include "core/shared/TF_Hyxf_Mm.h"

#include "contract/security/PasswordHash.h"
#include "platform/base/ui/MessageSink.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Hyxf_Mm::TF_Hyxf_Mm(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hyxf_Mm"));
    setWindowTitle(QStringLiteral("输入消费密码"));
    auto *box = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *form = new QFormLayout(box);
    Label_Hykh = new QLabel(box);
    Label_Hykh->setObjectName(QStringLiteral("Label_Hykh"));
    Label_Hymc = new QLabel(box);
    Label_Hymc->setObjectName(QStringLiteral("Label_Hymc"));
    AdvEdit_Mm1 = new QLineEdit(box);
    AdvEdit_Mm1->setObjectName(QStringLiteral("AdvEdit_Mm1"));
    AdvEdit_Mm1->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("会员卡号："), Label_Hykh);
    form->addRow(QStringLiteral("会员姓名："), Label_Hymc);
    form->addRow(QStringLiteral("消费密码："), AdvEdit_Mm1);

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addLayout(buttons);

    connect(AdvEdit_Mm1, &QLineEdit::returnPressed, this, &TF_Hyxf_Mm::Button1Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Hyxf_Mm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    render();
}

void TF_Hyxf_Mm::render()
{
    Label_Hykh->setText(m_in.hykh);
    Label_Hymc->setText(m_in.hymc);
}

void TF_Hyxf_Mm::Button1Click()
{
    // The text as typed: blanks and letter case count.
    if (!m_in.storedPassword.isEmpty() && security::verifyPassword(AdvEdit_Mm1->text(), m_in.storedPassword)) {
        accept();
        return;
    }
    msg::info(QStringLiteral("消费密码不正确，请重新输入！"), QStringLiteral("系统信息"));
    AdvEdit_Mm1->selectAll();
    AdvEdit_Mm1->setFocus();
}
