/*
 * Lets the operator adjust a member's phone number and message text, then hands both to a
 * background send worker. User input flows through read() into m_state, and render() writes
 * m_state back to the widgets, so read() has to come first or a half-typed phone would be
 * overwritten. The phone switches between an edit box and a clickable label, driven by eventFilter
 * and the phoneAsLabel flag. Button1Click checks the text before it starts the worker and closes
 * the dialog.
 */
#include "core/shared/TF_Send_SMS.h"

#include "core/lists/UiBuilder.h"
#include "core/public/AppPaths.h"
#include "core/sms/SmsWorkers.h"
#include "core/sms/U_SMS.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

TF_Send_SMS::TF_Send_SMS(const Input &in, QWidget *parent) : QDialog(parent)
{
    m_state.kind = in.kind;
    m_state.cardNumber = in.cardNumber;
    m_state.name = in.name;
    m_state.phone = in.phone;
    setObjectName(QStringLiteral("F_Send_SMS"));
    setWindowTitle(QStringLiteral("发送短信"));

    QGroupBox *member = ui::groupBox(this, QStringLiteral("会员信息"));
    Label2 = ui::label(member, QString(), "Label2");
    Label4 = ui::label(member, QString(), "Label4");
    AdvEdit1 = ui::lineEdit(member, "AdvEdit1", ui::kNotSaved);
    Label6 = ui::label(member, QString(), "Label6");
    Label6->setToolTip(QStringLiteral("点击修改联系电话"));
    Label6->setCursor(Qt::PointingHandCursor);
    member->setLayout(ui::grid({
        {ui::label(member, QStringLiteral("会员卡号：")), 0, 0},
        {Label2, 0, 1},
        {ui::label(member, QStringLiteral("会员姓名：")), 1, 0},
        {Label4, 1, 1},
        {ui::label(member, QStringLiteral("联系电话：")), 2, 0},
        {ui::row({AdvEdit1, Label6}), 2, 1},
    }));

    QGroupBox *content = ui::groupBox(this, QStringLiteral("发送内容"));
    QLabel *rule = ui::label(content, QStringLiteral("用户可以自己编辑发送内容，短信内容不要存在# % & [ ]等字符。"));
    Label8 = ui::label(content, QStringLiteral("您还可以输入60个汉字"), "Label8");
    Memo1 = ui::plainTextEdit(content, "Memo1", ui::kNotSaved);
    content->setLayout(ui::column({rule, Label8, Memo1}));

    Button1 = ui::button(this, "Button1", QStringLiteral("发送(F5)"), [this] { Button1Click(); });
    // Without this, Enter in the phone box could also press the button through QDialog's
    // default-button handling and send the message early.
    Button1->setAutoDefault(false);
    Button2 = ui::button(this, "Button2", QStringLiteral("取消(Esc)"), [this] { reject(); });
    Button2->setAutoDefault(false);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("不再显示该窗口"), SmsSendWithoutDialog());
    setLayout(ui::column({member, content, ui::row({CheckBox1, ui::stretch(), Button1, Button2})}));

    // The phone box must be filled before the text is set below: that change runs updateCounter,
    // whose read() would otherwise replace the phone with the empty box's content.
    render();
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TF_Send_SMS::updateCounter);
    // Connected after the box received its initial state, so opening the dialog does not write the
    // ini file.
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) {
        IniFile(apppaths::sysSetupIni()).writeBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), on);
    });
    // Enter in the phone moves on to the text.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Memo1->setFocus(); });
    AdvEdit1->installEventFilter(this);
    Label6->installEventFilter(this);
    Memo1->setPlainText(in.text); // typed over from here on
    // Called directly so that the counter is right even if setting the text raised no change
    // signal.
    updateCounter();
}

void TF_Send_SMS::keyPressEvent(QKeyEvent *event)
{
    // F5 sends from anywhere in the dialog (the editors leave it alone).
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Send_SMS::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the phone box stores its text and swaps in the label. The event is still passed on,
    // because the editor needs its own focus handling.
    if (watched == AdvEdit1 && event->type() == QEvent::FocusOut) {
        read();
        m_state.phoneAsLabel = true;
        render();
    } else if (watched == Label6 && event->type() == QEvent::MouseButtonRelease) {
        m_state.phoneAsLabel = false;
        render();
        // Focus comes after render(), which has just made the box visible again.
        AdvEdit1->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Send_SMS::read()
{
    // While the label is showing, the stored phone is already current and the hidden box is left
    // unread.
    if (!m_state.phoneAsLabel)
        m_state.phone = AdvEdit1->text();
}

void TF_Send_SMS::updateCounter()
{
    read();
    // Blanks at either end are not counted: " abc " counts as 3 and leaves 57. Past 60 characters
    // the figure goes negative.
    const int n = int(Memo1->toPlainText().trimmed().size());
    m_state.counter = QStringLiteral("您还可以输入%1个字").arg(60 - n);
    render();
}

void TF_Send_SMS::render()
{
    setToolTip(m_state.kind);
    screen::setText(Label2, m_state.cardNumber);
    screen::setText(Label4, m_state.name);
    screen::setText(Label6, m_state.phone);
    if (m_state.phoneAsLabel)
        AdvEdit1->hide();
    else
        screen::setText(AdvEdit1, m_state.phone);
    Label6->setVisible(m_state.phoneAsLabel);
    if (!m_state.phoneAsLabel)
        AdvEdit1->show();
    screen::setText(Label8, m_state.counter);
}

bool TF_Send_SMS::Button1Click()
{
    const QString text = Memo1->toPlainText();
    const SmsTextCheck check = SmsCheckText(text);
    if (check.result == SmsTextCheck::Empty) {
        msg::info(check.message);
        Memo1->setFocus();
        return false;
    }
    if (check.result == SmsTextCheck::IllegalChar) {
        msg::info(check.message);
        Memo1->setFocus();
        QTextCursor c = Memo1->textCursor();
        // Selects just the offending character: position 4 puts the anchor at 4 and the cursor at
        // 5.
        c.setPosition(check.position);
        c.setPosition(check.position + 1, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(c);
        return false;
    }
    // The worker takes its own copies; the dialog is freed right after.
    SmsWorkers::startSend(AdvEdit1->text(), text, hint());
    accept();
    return true;
}
