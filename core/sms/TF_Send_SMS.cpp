/*
 * Lays out the form for one text message and carries the operator's edits to a send worker.
 * setMember(), setText() and setHint() fill it before use; the kind has no widget of its own and
 * is kept in the dialog's tooltip. The phone has two faces, AdvEdit1 for editing and Label6 for
 * display, which eventFilter() swaps. F5 and the send button both end in Button1Click(), which
 * either leaves the dialog open at the refused text or starts the worker and accepts.
 */
#include "core/sms/TF_Send_SMS.h"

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

TF_Send_SMS::TF_Send_SMS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Send_SMS"));
    setWindowTitle(QStringLiteral("发送短信"));

    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *grid = new QGridLayout(member);
    Label2 = new QLabel(member);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label4 = new QLabel(member);
    Label4->setObjectName(QStringLiteral("Label4"));
    AdvEdit1 = new QLineEdit(member);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    Label6 = new QLabel(member);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setToolTip(QStringLiteral("点击修改联系电话"));
    Label6->setCursor(Qt::PointingHandCursor);
    Label6->hide();
    grid->addWidget(new QLabel(QStringLiteral("会员卡号："), member), 0, 0);
    grid->addWidget(Label2, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("会员姓名："), member), 1, 0);
    grid->addWidget(Label4, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("联系电话："), member), 2, 0);
    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(AdvEdit1);
    phoneRow->addWidget(Label6);
    grid->addLayout(phoneRow, 2, 1);

    auto *content = new QGroupBox(QStringLiteral("发送内容"), this);
    auto *cl = new QVBoxLayout(content);
    cl->addWidget(new QLabel(QStringLiteral("用户可以自己编辑发送内容，短信内容不要存在# % & [ ]等字符。"), content));
    Label8 = new QLabel(QStringLiteral("您还可以输入60个汉字"), content);
    Label8->setObjectName(QStringLiteral("Label8"));
    cl->addWidget(Label8);
    Memo1 = new QPlainTextEdit(content);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    cl->addWidget(Memo1);

    Button1 = new QPushButton(QStringLiteral("发送(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // QDialog lets Enter press an auto-default button. With this off on both buttons, Enter in the
    // phone only moves the focus and cannot send by accident.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("取消(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    CheckBox1 = new QCheckBox(QStringLiteral("不再显示该窗口"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Set before toggled is connected below, so showing the stored choice does not write it back
    // to the ini file.
    CheckBox1->setChecked(SmsSendWithoutDialog());

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(member);
    layout->addWidget(content);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TF_Send_SMS::updateCounter);
    connect(CheckBox1, &QCheckBox::toggled, this, [](bool on) {
        IniFile(apppaths::sysSetupIni()).writeBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), on);
    });
    // Enter in the phone moves on to the text.
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Memo1->setFocus(); });
    AdvEdit1->installEventFilter(this);
    Label6->installEventFilter(this);
    // textChanged has not fired yet, so the counter is brought up to date by hand; an empty text
    // gives 60.
    updateCounter();
}

void TF_Send_SMS::keyPressEvent(QKeyEvent *event)
{
    // F5 sends from anywhere in the dialog (the editors leave it alone).
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        Button1Click();
        return;
    }
    // Other keys keep QDialog's handling, such as Esc, which rejects.
    QDialog::keyPressEvent(event);
}

bool TF_Send_SMS::eventFilter(QObject *watched, QEvent *event)
{
    // Only the event type is tested, so losing the focus to another window also turns the edit
    // into the label. The event is not consumed: it falls through to the base class and the edit
    // still finishes its own focus handling.
    if (watched == AdvEdit1 && event->type() == QEvent::FocusOut) {
        // Once edited, the phone is shown as a label that can be clicked
        // to edit it again.
        Label6->setText(AdvEdit1->text());
        AdvEdit1->hide();
        Label6->show();
    } else if (watched == Label6 && event->type() == QEvent::MouseButtonRelease) {
        AdvEdit1->setText(Label6->text());
        Label6->hide();
        AdvEdit1->show();
        // Taking the focus is what makes the next FocusOut swap the label back in.
        AdvEdit1->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Send_SMS::setHint(const QString &kind)
{
    // Button1Click() reads the kind back through hint(), so changing the tooltip changes what the
    // worker is given as the kind.
    setToolTip(kind);
}

QString TF_Send_SMS::hint() const
{
    return toolTip();
}

void TF_Send_SMS::setMember(const QString &cardNumber, const QString &name, const QString &phone)
{
    Label2->setText(cardNumber);
    Label4->setText(name);
    // Both faces of the phone get the number, whichever is visible; sending reads AdvEdit1 even
    // while it is hidden.
    AdvEdit1->setText(phone);
    Label6->setText(phone);
}

void TF_Send_SMS::setText(const QString &text)
{
    // setPlainText() emits textChanged, which refreshes the counter.
    Memo1->setPlainText(text);
}

void TF_Send_SMS::updateCounter()
{
    // Counts UTF-16 units without the outer blanks, a Latin letter as much as a common Chinese
    // character: " 你好 " counts 2 and leaves 58. Past 60 the number turns negative, 70 units giving
    // -10; the limit is shown, not enforced.
    const int n = int(Memo1->toPlainText().trimmed().size());
    Label8->setText(QStringLiteral("您还可以输入%1个字").arg(60 - n));
}

bool TF_Send_SMS::Button1Click()
{
    const QString text = Memo1->toPlainText();
    // The text is passed untrimmed, so that check.position fits the editor's own character
    // positions.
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
        // The first call drops the anchor in front of the refused character and the second extends
        // the selection by one, so position 4 selects 4 to 5 and typing replaces it.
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
