#pragma once
// "会员换柜": the tenant's rental moves to a free locker of the branch,
// chosen with TF_Yggl_Xzyg; sent to Update_Hyhg with the end as shown.
// No money, no receipt; OK only after the server moved it.

#include "members/lockers/LockerWidgets.h"

#include <QDialog>

class QLabel;
class QPushButton;

class TF_Hygl_YgglHyhg : public QDialog
{
    Q_OBJECT
public:
    using Input = lockerscreens::HeldLocker;
    struct State {
        QString newLocker; // the picker's choice, "" until one is made
    };
    struct Result {
        QString newLocker;
    };
    explicit TF_Hygl_YgglHyhg(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Result outcome() const { return {m_state.newLocker.trimmed()}; }
    DataSet CDS; // the change packet of the last save

    void SpeedButton1Click(); // the locker picker
    void Button1Click();      // 保存

private:
    void render();

    const Input m_in;
    State m_state;
    QLabel *Label_Yygbh;
    QLineEdit *AdvEdit_Xygbh;
    QPushButton *SpeedButton1, *Button1, *Button2;
};
