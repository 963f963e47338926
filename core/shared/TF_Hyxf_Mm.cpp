/*
 * Asks for a member's consumption password and closes with OK once the typed text verifies against
 * the stored value. The constructor builds the widgets and render() copies the member's data into
 * them; the button and the Enter key both lead to Button1Click, which decides whether the dialog
 * closes.
 */
#include "core/shared/TF_Hyxf_Mm.h"

#include "contract/security/PasswordHash.h"
#include "core/lists/UiBuilder.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/WindowTitle.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The stored password stays outside m_state, so state() does not expose it.
TF_Hyxf_Mm::TF_Hyxf_Mm(const Input &in, QWidget *parent)
    : QDialog(parent), m_state{in.hykh, in.hymc}, m_storedPassword(in.storedPassword)
{
    setObjectName(QStringLiteral("F_Hyxf_Mm"));
    setWindowTitle(QStringLiteral("输入消费密码"));
    QGroupBox *box = ui::groupBox(this, QStringLiteral("会员信息"));
    Label_Hykh = ui::label(box, QString(), "Label_Hykh");
    Label_Hymc = ui::label(box, QString(), "Label_Hymc");
    AdvEdit_Mm1 = ui::lineEdit(box, "AdvEdit_Mm1", ui::kNotSaved);
    AdvEdit_Mm1->setEchoMode(QLineEdit::Password);
    box->setLayout(ui::form({{QStringLiteral("会员卡号："), Label_Hykh},
                             {QStringLiteral("会员姓名："), Label_Hymc},
                             {QStringLiteral("消费密码："), AdvEdit_Mm1}}));
    ui::Foot foot;
    setLayout(ui::column({box, ui::dialogFoot(this, QStringLiteral("确定"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    wintitle::keepTitleWhole(this);

    connect(AdvEdit_Mm1, &QLineEdit::returnPressed, this, &TF_Hyxf_Mm::Button1Click);
    render();
}

void TF_Hyxf_Mm::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
}

// An empty stored password matches nothing: even an empty entry is refused, and the prompt stays
// open.
void TF_Hyxf_Mm::Button1Click()
{
    // The text as typed: blanks and letter case count.
    if (!m_storedPassword.isEmpty() && security::verifyPassword(AdvEdit_Mm1->text(), m_storedPassword)) {
        accept();
        return;
    }
    msg::info(QStringLiteral("消费密码不正确，请重新输入！"), QStringLiteral("系统信息"));
    // Selecting the rejected text lets the next keystroke replace it.
    AdvEdit_Mm1->selectAll();
    AdvEdit_Mm1->setFocus();
}
