#pragma once
// "出租衣柜": a long-term rental of one free locker to a member chosen in the
// member section (TF_SelectHy). The save checks the member, the dates, the
// payment method and that the member holds no locker yet (before any scan),
// collects a scan payment of rent + deposit ("支付宝", "微信"; kept across a
// failed save), sends the rental packet to Update_Ygcz and prints the
// rental receipt when ticked. OK only after the server booked it.

#include "members/lockers/KeptScanPayment.h"
#include "members/logic/LockerLogic.h"
#include "members/lockers/LockerWidgets.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TF_Xzyg2 : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString lockerId, lockerName;
        double deposit = 0; // Ygxx_Yj
    };
    // The member section as the picker filled it.
    struct State {
        QString hykh, hymc, hylx, knje, cs, dqrq;
        QString currentLocker; // M_Ygbh
    };
    struct Result {
        TPrint_Ygcz receipt; // of the booked rental
    };
    explicit TF_Xzyg2(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    const Result &outcome() const { return m_result; }
    DataSet CDS; // the rental packet of the last save
    QString pendingOrderNo() const { return m_order.scan().orderNo(); }

    void SpeedButton1Click(); // the member search
    void Button1Click();      // 保存

private:
    void render();

    const Input m_in;
    State m_state;
    KeptOrder m_order; // with the member
    Result m_result;
    lockerscreens::RentTermsPanel *m_terms;
    QLineEdit *AdvEdit1;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Knje, *Label_Cs, *Label_Dqrq;
    QLabel *Label_Ygid, *Label_Ygmc, *Label_Yj;
    QCheckBox *CheckBox2;
    QPushButton *SpeedButton1, *Button1, *Button2;
};
