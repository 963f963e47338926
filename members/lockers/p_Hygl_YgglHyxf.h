#pragma once
// "衣柜续费": a rented locker's rental runs on to a new end date. When shown
// it loads the tenant's rental history (hidden until "查看历史租用记录") and
// the late fee (Get_Ygznj; its box enabled only when there is one). The
// save collects a scan payment of amount + late fee (kept across a failed
// save), sends the renewal packet (start = the end as shown, so a rental
// changed meanwhile is refused) to Update_Ygcz and prints the renewal
// receipt when ticked. OK only after the server booked it.

#include "members/lockers/KeptScanPayment.h"
#include "members/lockers/LockerWidgets.h"

#include <QDialog>

class QDateEdit;
class QGroupBox;
class QPushButton;

class TF_Hygl_YgglHyxf : public QDialog
{
    Q_OBJECT
public:
    using Input = lockerscreens::HeldLocker;
    // The history panel shown, and the late fee as the server proposed it
    // (typed over when owed: its box is open only then).
    struct State {
        bool historyShown = false;
        QString lateFee = QStringLiteral("0.00");
        bool lateFeeOwed = false;
    };
    struct Result {
        QString newEnd; // "yyyy-MM-dd"
        TPrint_Ygcz receipt;
    };
    explicit TF_Hygl_YgglHyxf(const Input &in, QWidget *parent = nullptr);

    DataSet CDS;         // the renewal packet of the last save
    DataSet CDS_Yhjfjl;  // the tenant's rental history
    const State &state() const { return m_state; }
    const Result &outcome() const { return m_result; }

    void FormShow();       // history and late fee
    void Button3Click();   // 查看历史租用记录
    void Button1Click();   // 保存

protected:
    void showEvent(QShowEvent *event) override;

private:
    void read();
    void render();

    const Input m_in;
    bool m_shown = false;
    State m_state;
    Result m_result;
    KeptOrder m_order; // with the member
    QDateEdit *DateTimePicker1;
    QLineEdit *AdvEdit_Zj, *AdvEdit_Bz, *AdvEdit_Znj;
    QComboBox *AdvComboBox_Fkfs;
    QGroupBox *GroupBox_Ls;
    QCheckBox *CheckBox2;
    QPushButton *Button1, *Button2, *Button3;
};
