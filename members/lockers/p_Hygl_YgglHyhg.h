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
    explicit TF_Hygl_YgglHyhg(const Input &in, QWidget *parent = nullptr);

    DataSet CDS; // the change packet of the last save
    QString newLocker() const { return m_newLocker; }

    void SpeedButton1Click(); // the locker picker
    void Button1Click();      // 保存

private:
    const Input m_in;
    QString m_newLocker;
    QLabel *Label_Yygbh;
    QLineEdit *AdvEdit_Xygbh;
    QPushButton *SpeedButton1, *Button1, *Button2;
};
