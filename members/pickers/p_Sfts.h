#pragma once
// The charge confirmation "收费确认": the add-member dialog shows it before
// charging when the amounts of the save are not all zero. OK ("保存")
// continues the save, cancelling abandons it.
//
//   TF_Sfts dlg({paid, lockerRent, lockerDeposit, debt, discount}, this);
//   if (lists::execDialog(&dlg) != QDialog::Accepted) return;

#include <QDialog>

class QLabel;
class QPushButton;

class TF_Sfts : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        double paid = 0;
        double lockerRent = 0;
        double lockerDeposit = 0;
        double debt = 0;
        double discount = 0;
    };
    struct State {
        Input amounts; // what the labels show
    };
    explicit TF_Sfts(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }

    // "12.50元": the form every label uses.
    static QString Yuan(double amount);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Each label: the amount "0.00" + "元"; the total is paid + rent + deposit.
    void render();

    State m_state;
    QLabel *Label_Hykje; // 会员卡实收
    QLabel *Label_Ygje;  // 衣柜租押金
    QLabel *Label_Qkje;  // 欠款金额
    QLabel *Label_Yhje;  // 优惠金额
    QLabel *Label_Ssje;  // 实收合计
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)
};
