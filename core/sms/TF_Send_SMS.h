#pragma once
// The send dialog ("发送短信"): the member's card number, name and phone,
// the text with its character counter, and the option to stop showing the
// dialog. "发送(F5)" checks the text and hands phone, text and kind to a
// send worker of their own; the dialog never waits for the gateway.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TF_Send_SMS : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Send_SMS(QWidget *parent = nullptr);

    // The message kind (the dialog's hint), recorded in the send log.
    void setHint(const QString &kind);
    QString hint() const;
    void setMember(const QString &cardNumber, const QString &name, const QString &phone);
    void setText(const QString &text);

    // "发送(F5)": checks the text; when it passes, starts the worker and
    // closes with OK. Returns true when a worker was started.
    bool Button1Click();

    QLabel *Label2 = nullptr;        // card number
    QLabel *Label4 = nullptr;        // member name
    QLineEdit *AdvEdit1 = nullptr;   // phone
    QLabel *Label6 = nullptr;        // phone shown while the edit is hidden
    QLabel *Label8 = nullptr;        // counter
    QPlainTextEdit *Memo1 = nullptr; // text
    QPushButton *Button1 = nullptr;  // "发送(F5)"
    QPushButton *Button2 = nullptr;  // "取消(Esc)"
    QCheckBox *CheckBox1 = nullptr;  // "不再显示该窗口"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateCounter();
};
