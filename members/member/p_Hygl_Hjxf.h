#pragma once
// The membership renewal "会籍续费": a card-type renewal (page "1": a type's
// visits and days added to the member's terms, or with "补差价更换类型" a
// move to that type for the price difference) or a custom renewal (page
// "2": typed days, visits and amount). The caller fills the member section
// labels, Label_xf_dqrq2, Label_xf_cs2 and Hyxx_Hylx, then shows it
// modally; OK means the renewal was saved (memberactions::renewMember in
// p_Hygl_HyxxAdd.h does all of that from a card number).
//
// A scan payment that went through is kept across a failed save: the
// retry books it under the same order number without scanning again.

#include "members/member/HjxfLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QWidget;

class TF_Hygl_Hjxf : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Hygl_Hjxf(QWidget *parent = nullptr);

    THyxx_Hylx Hyxx_Hylx;
    // The new terms of the chosen card type.
    int M_Cs = 0, M_Ts = 0;
    QString M_Kkrq, M_Dqrq;
    QStringList Lx_ID;
    DataSet CDS;      // the renewal packet
    DataSet CDS_Ygtc; // commissions

    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Knje, *Label_Cs, *Label_Dqrq;
    QRadioButton *RadioButton1, *RadioButton2;
    QStackedWidget *Notebook1;
    QComboBox *AdvComboBox_Hylx, *AdvComboBox_Fkfs1, *AdvComboBox_Fkfs2;
    QLabel *Label_xf_Dqrq1, *Label_xf_cs1, *Label_xf_dqrq2, *Label_xf_cs2;
    QLineEdit *AdvEdit_Ysje, *AdvEdit_Ssje1, *AdvEdit_Bz1, *AdvEdit_Kyts, *AdvEdit_Kycs, *AdvEdit_Ssje2, *AdvEdit_Bz2;
    QCheckBox *CheckBox1;
    QPushButton *SpeedButton1, *Button1, *Button2, *Button11;
    QWidget *Panel1;

    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void AdvComboBox_HylxChange(); // also the click on "补差价更换类型"
    void AdvEdit_KytsChange();
    void AdvEdit_KycsChange();
    void Button11Click();          // 员工提成
    void Button1Click();           // 保存
    // The serial number of the payment of the last successful save.
    QString savedSerial() const { return m_serial; }
    QString pendingOrderNo() const { return m_orderNo; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool scanPayment(const QString &method, double amount);
    bool save(const renewal::RenewalInput &in);
    void afterSave(const renewal::RenewalInput &in);

    bool m_shown = false;
    double m_due = 0;
    packets::RenewalTerms m_terms;
    bool m_termsValid = false;
    QString m_serial;
    QString m_orderNo;
    double m_orderAmount = 0;
    QString m_orderMethod;
};
