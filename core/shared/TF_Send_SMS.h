#pragma once
// The send dialog ("发送短信"): the member's card number, name and phone,
// the text with its character counter, and the option to stop showing the
// dialog. "发送(F5)" checks the text and hands phone, text and kind to a
// send worker of their own; the dialog never waits for the gateway.
//
//   TF_Send_SMS dialog({rec.Sms_lx, rec.hykh, rec.hymc, rec.lxdh, text});
//   dialog.exec();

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
    struct Input {
        QString kind; // the message kind (the dialog's hint), recorded in the send log
        QString cardNumber, name, phone;
        QString text; // proposed; the operator may change it
    };
    // What the dialog shows besides the boxes the operator types into.
    struct State {
        QString kind;
        QString cardNumber, name;
        QString phone;             // as last left in the phone box
        bool phoneAsLabel = false; // once edited the phone shows as a label, a click edits it again
        QString counter;           // "您还可以输入n个字"
    };
    explicit TF_Send_SMS(QWidget *parent = nullptr) : TF_Send_SMS(Input(), parent) {}
    explicit TF_Send_SMS(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    QString hint() const { return m_state.kind; }

    // "发送(F5)": checks the text; when it passes, starts the worker and
    // closes with OK. Returns true when a worker was started.
    bool Button1Click();


protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *Label2 = nullptr;        // card number
    QLabel *Label4 = nullptr;        // member name
    QLineEdit *AdvEdit1 = nullptr;   // phone
    QLabel *Label6 = nullptr;        // phone shown while the edit is hidden
    QLabel *Label8 = nullptr;        // counter
    QPlainTextEdit *Memo1 = nullptr; // text
    QPushButton *Button1 = nullptr;  // "发送(F5)"
    QPushButton *Button2 = nullptr;  // "取消(Esc)"
    QCheckBox *CheckBox1 = nullptr;  // "不再显示该窗口"

    void updateCounter();
    void read(); // the phone box -> m_state
    void render();

    State m_state;
};
