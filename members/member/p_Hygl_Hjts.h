#pragma once
// The renewal's expiry prompt "会籍续费提示": a member with an expiry moves
// to a card type without a day limit, and the operator decides whether the
// old expiry stays or the card is opened again (now or at the next visit).
//
//   TF_Hygl_Hjts dlg({currentType, newType, expiry, days}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) apply(dlg.outcome());

#include "contract/packets/RenewalPacket.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TF_Hygl_Hjts : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString fromType; // the member's card type
        QString toType;   // the chosen one
        QString expiry;   // the member's expiry
        int days = 0;     // the member's days (opened again)
    };
    // What the prompt shows: which answer is chosen.
    struct State {
        bool reopen = false; // RadioButton2 "到期日期重新计算，重新开卡："
    };
    explicit TF_Hygl_Hjts(const Input &in, QWidget *parent = nullptr);

    void RadioButton1Click();
    void RadioButton2Click();
    // The answer after OK.
    packets::ExpiryChoice outcome() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    Input m_in;
    State m_state;
    QLabel *Label1, *Label2, *Label3;
    QRadioButton *RadioButton1; // 到期日期以开卡时的日期为准：
    QRadioButton *RadioButton2; // 到期日期重新计算，重新开卡：
    QCheckBox *CheckBox1;       // 保存后直接开卡
    QPushButton *Button1;       // 保存
    QPushButton *Button2;       // 退出(Esc)
};
