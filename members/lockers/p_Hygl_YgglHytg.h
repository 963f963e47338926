#pragma once
// "会员退柜". TF_Hygl_YgglHytg takes back a long-term locker: rent paid back
// (typed), the deposit, the late fee (Get_Ygznj; its box enabled only when
// there is one) and the total 应退合计＝应退租金+应退押金－滞纳金, sent to
// Update_Hytg; no scan (money goes out); the return receipt when ticked.
// TF_Yggl_HytgTemp takes back a temporary locker with its whole deposit in
// cash. Both close with OK only after the server booked the return.

#include "members/lockers/LockerWidgets.h"

#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

class TF_Hygl_YgglHytg : public QDialog
{
    Q_OBJECT
public:
    using Input = lockerscreens::HeldLocker;
    // The amounts as typed (the late fee as the server proposed it until
    // typed over), whether a late fee is owed (its box open) and the total.
    struct State {
        QString rent = QStringLiteral("0.00"), lateFee = QStringLiteral("0.00");
        bool lateFeeOwed = false;
        std::optional<double> total; // none while a box holds no amount
    };
    struct Result {
        TPrint_Ygcz receipt;
    };
    explicit TF_Hygl_YgglHytg(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    const Result &outcome() const { return m_result; }
    DataSet CDS; // the return packet of the last save

    void FormShow();     // the late fee
    void renderTotal();  // after any change of rent or late fee
    void Button1Click(); // 保存

protected:
    void showEvent(QShowEvent *event) override;

private:
    void read();
    void render();

    const Input m_in;
    bool m_shown = false;
    State m_state;
    Result m_result;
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
    // The deposit and remark of the tenant's locker as read on showing.
    struct State {
        double deposit = 0;
        QString remark;
    };
    explicit TF_Yggl_HytgTemp(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    DataSet CDS;
    void FormShow();     // the deposit and remark of the tenant's locker
    void Button1Click(); // 退柜

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();

    const Input m_in;
    bool m_shown = false;
    State m_state;
    QLabel *Label_Ygid, *Label_Hykh, *Label_Yj, *Label_Bz;
    QPushButton *Button1, *Button2;
};
