#pragma once
// "会员退柜". TF_Hygl_YgglHytg takes back a long-term locker: rent paid back
// (typed), the deposit, the late fee (Get_Ygznj; its box enabled only when
// there is one) and the total 应退合计＝应退租金+应退押金－滞纳金, sent to
// Update_Hytg; no scan (money goes out); the return receipt when ticked.
// TF_Yggl_HytgTemp takes back a temporary locker with its whole deposit in
// cash. Both close with OK only after the server booked the return.

#include "members/lockers/LockerWidgets.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TF_Hygl_YgglHytg : public QDialog
{
    Q_OBJECT
public:
    using Input = lockerscreens::HeldLocker;
    explicit TF_Hygl_YgglHytg(const Input &in, QWidget *parent = nullptr);

    DataSet CDS; // the return packet of the last save
    const TPrint_Ygcz &receipt() const { return m_receipt; }

    void FormShow();     // the late fee
    void renderTotal();  // after any change of rent or late fee
    void Button1Click(); // 保存

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Input m_in;
    bool m_shown = false;
    TPrint_Ygcz m_receipt;
    QLineEdit *AdvEdit_Zj, *AdvEdit_Yj, *AdvEdit_Znj, *AdvEdit_Hjje, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Fkfs;
    QCheckBox *CheckBox2;
    QPushButton *Button1, *Button2;
};

class TF_Yggl_HytgTemp : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString lockerId, card;
    };
    explicit TF_Yggl_HytgTemp(const Input &in, QWidget *parent = nullptr);

    DataSet CDS;
    double deposit() const { return m_deposit; }
    void FormShow();     // the deposit and remark of the tenant's locker
    void Button1Click(); // 退柜

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Input m_in;
    bool m_shown = false;
    double m_deposit = 0;
    QLabel *Label_Ygid, *Label_Hykh, *Label_Yj, *Label_Bz;
    QPushButton *Button1, *Button2;
};
