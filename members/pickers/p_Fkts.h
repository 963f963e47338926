#pragma once
// The payment-difference prompt "付款提示": shown by the joining and
// renewal screens when the amount paid differs from the price. The
// operator decides whether the difference is a discount ("该客户优惠",
// ticked when the dialog opens) or the member's debt ("该客户欠款").
//
//   TF_Fkts dlg(this);
//   dlg.SetDifference(price, paid);
//   if (lists::execDialog(&dlg) != QDialog::Accepted) return;   // save abandoned
//   (dlg.RadioButton1->isChecked() ? discount : debt) = dlg.Difference();

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TF_Fkts : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Fkts(QWidget *parent = nullptr);

    QLabel *Label1;
    QRadioButton *RadioButton1; // 该客户优惠
    QRadioButton *RadioButton2; // 该客户欠款
    QLabel *Label2;
    QLabel *Label3;
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)

    // Fills the labels with price - paid ("0.00").
    void SetDifference(double price, double paid);
    // price - paid, to the cent.
    double Difference() const { return m_difference; }
    bool IsDiscount() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    double m_difference = 0;
};
