#include "members/frontdesk/TF_Hyxf_Jsdj.h"

#include "core/public/AppPaths.h"
#include "core/shared/U_Public.h"
#include "core/sms/SmsSettings.h"
#include "platform/base/ini/IniFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("F_Hyxf_Jsdj");
}

TF_Hyxf_Jsdj::TF_Hyxf_Jsdj(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hyxf_Jsdj"));
    setWindowTitle(QStringLiteral("健身登记"));

    auto *photoBox = new QGroupBox(QStringLiteral("会员照片"), this);
    Image1 = new QLabel(photoBox);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(140, 170);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(true);
    (new QVBoxLayout(photoBox))->addWidget(Image1);

    auto *noticeBox = new QGroupBox(QStringLiteral("提醒内容"), this);
    auto *nl = new QVBoxLayout(noticeBox);
    nl->addWidget(new QLabel(QStringLiteral("您确定进行会员登记，点击“确定”按钮进行登记。"), noticeBox));
    Memo1 = new QPlainTextEdit(noticeBox);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    nl->addWidget(Memo1);

    auto *top = new QHBoxLayout;
    top->addWidget(photoBox);
    top->addWidget(noticeBox, 1);

    CheckBox1 = new QCheckBox(QStringLiteral("打印"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    AdvEdit_Xp = new QSpinBox(this);
    AdvEdit_Xp->setObjectName(QStringLiteral("AdvEdit_Xp"));
    AdvEdit_Xp->setRange(1, 99);
    CheckBox2 = new QCheckBox(QStringLiteral("登记后发短信"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    Button1 = new QPushButton(QStringLiteral("确定(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addWidget(AdvEdit_Xp);
    bottom->addWidget(new QLabel(QStringLiteral("份小票"), this));
    bottom->addWidget(CheckBox2);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(bottom);

    const IniFile ini(apppaths::sysSetupIni());
    CheckBox1->setChecked(ini.readBool(kSection, QStringLiteral("CheckBox1"), false));
    AdvEdit_Xp->setValue(qMax(1, ini.readInteger(kSection, QStringLiteral("AdvEdit_Xp"), 1)));
    // Offered exactly when check-in messages are on, whatever was ticked before.
    CheckBox2->setVisible(jsdj_SMS);
    CheckBox2->setChecked(jsdj_SMS);

    connect(CheckBox1, &QCheckBox::toggled, this,
            [](bool on) { IniFile(apppaths::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox1"), on); });
    connect(AdvEdit_Xp, &QSpinBox::valueChanged, this,
            [](int n) { IniFile(apppaths::sysSetupIni()).writeInteger(kSection, QStringLiteral("AdvEdit_Xp"), n); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The photo frame stays empty when the member has none.
    if (!m_in.hykh.isEmpty())
        LoadImage(m_in.hykh, QStringLiteral("hy"), Image1);
    render();
}

void TF_Hyxf_Jsdj::render()
{
    Memo1->setPlainText(m_in.notice.trimmed().isEmpty() ? QStringLiteral("无提醒内容") : m_in.notice);
}

frontdesk::CheckinChoice TF_Hyxf_Jsdj::outcome() const
{
    frontdesk::CheckinChoice c;
    c.print = CheckBox1->isChecked();
    c.copies = AdvEdit_Xp->value();
    c.sms = jsdj_SMS && CheckBox2->isChecked();
    return c;
}

void TF_Hyxf_Jsdj::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}
