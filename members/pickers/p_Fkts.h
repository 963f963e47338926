#pragma once
// The payment-difference prompt "付款提示": shown by the joining and
// renewal screens when the amount paid differs from the price. The
// operator decides whether the difference is a discount ("该客户优惠",
// ticked when the dialog opens) or the member's debt ("该客户欠款").
//
//   TF_Fkts dlg({price, paid}, this);
//   if (lists::execDialog(&dlg) != QDialog::Accepted) return;   // save abandoned
//   const TF_Fkts::Result r = dlg.outcome();
//   (r.discount ? discount : debt) = r.difference;
//
// When more is paid than the price, the difference is negative and can
// only be taken as a discount: "该客户欠款" is disabled.

#include "contract/Money.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TF_Fkts : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        double price = 0;
        double paid = 0;
    };
    struct Result {
        bool discount = true;  // 该客户优惠; false: 该客户欠款
        double difference = 0; // price - paid, to the cent
    };
    struct State {
        // price - paid to the cent, exact ("0.00" in the labels, never "-0.00").
        Money difference;
    };
    explicit TF_Fkts(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Result outcome() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static Money DifferenceOf(const Input &in);
    void render();

    State m_state;
    QLabel *Label1;
    QRadioButton *RadioButton1; // 该客户优惠
    QRadioButton *RadioButton2; // 该客户欠款
    QLabel *Label2;
    QLabel *Label3;
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)
};
