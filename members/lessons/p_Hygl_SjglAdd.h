#pragma once
// The private-lesson purchase "购买私教". Opened from the front desk with
// the shown member (its own card search hidden) or from the private-lesson
// page without one (the operator picks the member). OK means the purchase
// was booked and its receipt printed.
//
//   TF_Hygl_SjglAdd dlg(input, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) reload();
//
// A scan payment that went through is kept across a failed save: the
// retry books it under the same order number without scanning again.

#include "members/logic/LessonLogic.h"
#include "members/lockers/KeptScanPayment.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class TF_Hygl_SjglAdd : public QDialog
{
    Q_OBJECT
public:
    // The member section; empty card: none chosen yet.
    struct Member {
        QString hykh, hymc, hylx, dqrq;
        double knje = 0;    // Knje: the stored-value balance
        int lessons = 0;    // 私教次数: lessons left over all packages
    };
    struct Input {
        Member member;
        bool fromDesk = false; // the card search is hidden
    };
    struct State {
        Member member;
        bool gift = false;         // CheckBox_Zs
        QString total;             // AdvEdit_Zje
        QString paid;              // AdvEdit_Ssje
    };
    explicit TF_Hygl_SjglAdd(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    DataSet CDS; // the purchase packet

    void SpeedButton1Click();       // 查询会员
    void SpeedButton2Click();       // 添加私教项目
    void AdvComboBox_XmmcChange();
    void AmountChange();            // price or quantity edited
    void CheckBox_ZsClick();
    void Button1Click();            // 保存
    QString pendingOrderNo() const { return m_order.scan().orderNo(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *buildMemberBox();
    QGroupBox *buildPurchaseBox();
    void read();
    void render();
    void setMember(const DataSet &row);
    bool save(const lessons::PurchaseInput &in);

    const Input m_in;
    State m_state;
    QStringList Sjje; // the items' prices, parallel to AdvComboBox_Xmmc
    KeptOrder m_order; // with the member chosen

    QLineEdit *AdvEdit1;
    QToolButton *SpeedButton1, *SpeedButton2;
    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Knje, *Label_Cs, *Label_Dqrq;
    QDateEdit *DateTimePicker_Gmrq, *DateTimePicker_Dqrq;
    QCheckBox *CheckBox_Dqrq, *CheckBox_Zs;
    QComboBox *AdvComboBox_Jsjl, *AdvComboBox_Xmmc, *AdvComboBox_Fkfs;
    QLineEdit *AdvEdit_Dj, *AdvEdit_Sl, *AdvEdit_Zje, *AdvEdit_Ssje, *AdvEdit_Bz;
    QPushButton *Button1, *Button2;
};
