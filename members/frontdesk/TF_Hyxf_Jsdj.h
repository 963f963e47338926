#pragma once
// The check-in confirmation "健身登记": the member's photo, the notice
// text, the ticket option with its copies and the message option. The
// ticket options are remembered in "SysSetup.ini" (section F_Hyxf_Jsdj).

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TF_Hyxf_Jsdj : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Hyxf_Jsdj(QWidget *parent = nullptr);
    // The notice; a blank one shows "无提醒内容".
    void setNotice(const QString &text);

    QLabel *Image1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 打印
    QSpinBox *AdvEdit_Xp = nullptr; // copies
    QCheckBox *CheckBox2 = nullptr; // 登记后发短信
    QPushButton *Button1 = nullptr; // 确定(F5)
    QPushButton *Button2 = nullptr; // 退出(Esc)

    bool printTicket() const;
    int copies() const;
    bool sendMessage() const; // shown and ticked

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
