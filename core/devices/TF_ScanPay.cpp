/*
 * Collects one payment by scanned code, for Alipay or WeChat Pay according to m_kind. The
 * constructor fixes the order number, shown amount and scan setting in m_state, and render() shows
 * either the code field or the note. save() then accepts at once, or runs the payment and accepts
 * only on success. The order number stays the same for all attempts, so outcome() returns the one
 * the library was given.
 */
#include "core/devices/TF_ScanPay.h"
#include "contract/Money.h"

#include "core/devices/U_Pay.h"
#include "core/lists/UiBuilder.h"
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

TF_ScanPay::TF_ScanPay(Kind kind, const Input &in, QWidget *parent) : QDialog(parent), m_kind(kind), m_ssje(in.ssje)
{
    const bool zfb = kind == Kind::Zfb;
    setObjectName(zfb ? QStringLiteral("F_ZfbFk") : QStringLiteral("F_WxFk"));
    setWindowTitle(zfb ? QStringLiteral("支付宝付款") : QStringLiteral("微信付款"));

    QGridLayout *grid = ui::grid({
        {ui::label(this, QStringLiteral("订 单 号：")), 0, 0},
        {Label2 = ui::label(this, QString(), "Label2"), 0, 1},
        {ui::label(this, QStringLiteral("付款金额：")), 1, 0},
        {Label4 = ui::label(this, QString(), "Label4"), 1, 1},
        {Label5 = ui::label(this, QStringLiteral("扫付款码："), "Label5"), 2, 0},
        {AdvEdit4 = ui::lineEdit(this, "AdvEdit4", ui::kNotSaved), 2, 1},
        {Label6 = ui::label(this,
                            zfb ? QStringLiteral("未启动支付宝扫码功能，请直接保存。") : QStringLiteral("未启动微信扫码功能，请直接保存。"),
                            "Label6"), 3, 0, 1, 2},
    });

    Button_Save = ui::button(this, "Button_Save", QStringLiteral("保存"), [this] { save(); });
    // Enter in the code field already calls save() through returnPressed. An auto-default button
    // would be clicked by the same Enter, so one scan could start two attempts.
    Button_Save->setAutoDefault(false);
    Button_Exit = ui::button(this, "Button_Exit", QStringLiteral("退出(Esc)"), [this] { reject(); }); // Esc rejects too
    Button_Exit->setAutoDefault(false);
    setLayout(ui::column({grid, ui::row({ui::stretch(), Button_Save, Button_Exit})}));
    connect(AdvEdit4, &QLineEdit::returnPressed, this, &TF_ScanPay::save);

    m_state.orderNo = NewOrderNo(zfb ? QStringLiteral("ZFK") : QStringLiteral("WFK"));
    m_state.amount = Money::fromDouble(m_ssje).toText();
    if (m_kind == Kind::Wx)
        m_state.amount += QStringLiteral("元");
    // The provider's own switch from the payment settings, read once per dialog; a missing key
    // means scanning is on.
    m_state.scanOff = IniFile(apppaths::sysSetupIni())
                          .readBool(QString::fromLatin1(PaySection), zfb ? QStringLiteral("Zfbzf") : QStringLiteral("WxZf"), false);
    render();
}

void TF_ScanPay::render()
{
    screen::setText(Label2, m_state.orderNo);
    screen::setText(Label4, m_state.amount);
    Label6->setVisible(m_state.scanOff);
    Label5->setVisible(!m_state.scanOff);
    AdvEdit4->setVisible(!m_state.scanOff);
}

void TF_ScanPay::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Lets a scanner that types like a keyboard fill the field without a click.
    if (!m_state.scanOff)
        AdvEdit4->setFocus();
}

void TF_ScanPay::save()
{
    if (m_state.scanOff) {
        accept();
        return;
    }
    const QString code = AdvEdit4->text().trimmed();
    if (code.isEmpty()) {
        msg::info(QStringLiteral("付款码不能为空！"));
        AdvEdit4->setFocus();
        return;
    }
    // Nothing to collect, so the library is not called; the code was still required above.
    if (m_ssje == 0) {
        accept();
        return;
    }
    // Opened on the first attempt and kept, so a retry uses the same library object.
    if (!m_library)
        m_library = OpenPayLibrary();
    m_library->initialization_Pay();
    QString message;
    const int paid = m_kind == Kind::Zfb ? m_library->Zfb_Pay(code, m_state.orderNo, U_Name, m_ssje, &message)
                                         : m_library->Wx_Pay(code, m_state.orderNo, U_Name, m_ssje, &message);
    if (paid != 0) {
        msg::info(QStringLiteral("支付成功！"));
        m_library->FreeDll();
        accept();
    } else {
        // The dialog stays for another attempt; the next one initialises again.
        msg::info(QStringLiteral("支付失败！"));
    }
}
