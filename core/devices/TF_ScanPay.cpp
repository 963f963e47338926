#include "core/devices/TF_ScanPay.h"

#include "core/devices/U_Pay.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_ScanPay::TF_ScanPay(Kind kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    const bool zfb = kind == Kind::Zfb;
    setObjectName(zfb ? QStringLiteral("F_ZfbFk") : QStringLiteral("F_WxFk"));
    setWindowTitle(zfb ? QStringLiteral("支付宝付款") : QStringLiteral("微信付款"));

    auto *grid = new QGridLayout;
    auto caption = [&](const QString &text, int row) {
        auto *l = new QLabel(text, this);
        grid->addWidget(l, row, 0);
        return l;
    };
    caption(QStringLiteral("订 单 号："), 0);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(Label2, 0, 1);
    caption(QStringLiteral("付款金额："), 1);
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(Label4, 1, 1);
    Label5 = caption(QStringLiteral("扫付款码："), 2);
    Label5->setObjectName(QStringLiteral("Label5"));
    AdvEdit4 = new QLineEdit(this);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    grid->addWidget(AdvEdit4, 2, 1);
    Label6 = new QLabel(zfb ? QStringLiteral("未启动支付宝扫码功能，请直接保存。") : QStringLiteral("未启动微信扫码功能，请直接保存。"),
                        this);
    Label6->setObjectName(QStringLiteral("Label6"));
    grid->addWidget(Label6, 3, 0, 1, 2);
    Label6->setVisible(false);

    Button_Save = new QPushButton(QStringLiteral("保存"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Save->setAutoDefault(false);
    Button_Exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button_Exit->setObjectName(QStringLiteral("Button_Exit"));
    Button_Exit->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Exit);

    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);

    connect(Button_Save, &QPushButton::clicked, this, &TF_ScanPay::save);
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects too
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TF_ScanPay::save);

    m_orderNo = NewOrderNo(zfb ? QStringLiteral("ZFK") : QStringLiteral("WFK"));
    Label2->setText(m_orderNo);

    const bool labelOnly = IniFile(apppaths::sysSetupIni())
                               .readBool(QString::fromLatin1(PaySection),
                                         zfb ? QStringLiteral("Zfbzf") : QStringLiteral("WxZf"), false);
    if (labelOnly) {
        Label6->setVisible(true);
        Label5->setVisible(false);
        AdvEdit4->setVisible(false);
    }
}

void TF_ScanPay::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QString amount = QString::number(ssje, 'f', 2);
    if (m_kind == Kind::Wx)
        amount += QStringLiteral("元");
    Label4->setText(amount);
    if (AdvEdit4->isVisibleTo(this))
        AdvEdit4->setFocus();
}

void TF_ScanPay::save()
{
    if (Label6->isVisibleTo(this)) {
        accept();
        return;
    }
    const QString code = AdvEdit4->text().trimmed();
    if (code.isEmpty()) {
        msg::info(QStringLiteral("付款码不能为空！"));
        AdvEdit4->setFocus();
        return;
    }
    if (ssje == 0) {
        accept();
        return;
    }
    if (!m_library)
        m_library = OpenPayLibrary();
    m_library->initialization_Pay();
    QString message;
    const int paid = m_kind == Kind::Zfb ? m_library->Zfb_Pay(code, m_orderNo, U_Name, ssje, &message)
                                         : m_library->Wx_Pay(code, m_orderNo, U_Name, ssje, &message);
    if (paid != 0) {
        msg::info(QStringLiteral("支付成功！"));
        m_library->FreeDll();
        accept();
    } else {
        // The dialog stays for another attempt; the next one initialises again.
        msg::info(QStringLiteral("支付失败！"));
    }
}
