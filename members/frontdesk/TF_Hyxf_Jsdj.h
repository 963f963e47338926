#pragma once
// The check-in confirmation "健身登记": the member's photo, the notice
// text, the ticket option with its copies and the message option. The
// ticket options are remembered in "SysSetup.ini" (section F_Hyxf_Jsdj).
//
//   TF_Hyxf_Jsdj dlg({hykh, notice}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) use(dlg.outcome());

#include "members/logic/FrontDeskLogic.h"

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
    struct Input {
        QString hykh;   // whose photo is shown (none for an empty number)
        QString notice; // the panel's notice; a blank one shows "无提醒内容"
    };
    struct State {
        QString notice;          // Memo1
        bool smsOffered = false; // CheckBox2 shown: check-in messages are on
    };
    explicit TF_Hyxf_Jsdj(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // What was chosen: the ticket and its copies, and the message (only
    // when it is offered and ticked).
    frontdesk::CheckinChoice outcome() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();
    // Closes with OK once the copies box holds a number.
    void confirm();

    Input m_in;
    State m_state;
    QLabel *Image1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 打印
    QSpinBox *AdvEdit_Xp = nullptr; // copies
    QCheckBox *CheckBox2 = nullptr; // 登记后发短信
    QPushButton *Button1 = nullptr; // 确定(F5)
    QPushButton *Button2 = nullptr; // 退出(Esc)
};
