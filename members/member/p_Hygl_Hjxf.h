#pragma once
// The membership renewal "会籍续费": a card-type renewal (page "1": a type's
// visits and days added to the member's terms, or with "补差价更换类型" a
// move to that type for the price difference) or a custom renewal (page
// "2": typed days, visits and amount). The caller hands it the member
// (renewal::RenewalMember: the member section and Hyxx_Hylx), then shows
// it modally; OK means the renewal was saved (memberactions::renewMember
// in p_Hygl_HyxxAdd.h does all of that from a card number).
//
//   TF_Hygl_Hjxf dlg(renewal::renewalMember(row, balance), this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) refresh(dlg.outcome().serial);
//
// A scan payment that went through is kept across a failed save: the
// retry books it under the same order number without scanning again.

#include "members/lockers/KeptScanPayment.h"
#include "members/logic/HjxfLogic.h"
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
    using Input = renewal::RenewalMember;
    // What the dialog shows besides the member section (which is the input's).
    struct State {
        bool custom = false;          // page "2" 自定义续费 (RadioButton2)
        bool customAllowed = true;    // item 23 of the member module
        bool helpShown = false;       // Panel1, the type-change help
        int typeIndex = -1;           // AdvComboBox_Hylx
        QString expiryText, visitsText; // Label_xf_Dqrq1, Label_xf_cs1: the chosen type's terms
        QString due, paid;            // AdvEdit_Ysje, AdvEdit_Ssje1 (paid proposed as the due amount)
        QString customExpiry, customVisits; // Label_xf_dqrq2, Label_xf_cs2
    };
    struct Result {
        QString serial; // the payment's serial number
    };
    explicit TF_Hygl_Hjxf(const Input &in, QWidget *parent = nullptr);

    const Input &input() const { return m_in; }
    const State &state() const { return m_state; }
    DataSet CDS;      // the renewal packet
    DataSet CDS_Ygtc; // commissions

    void FormShow();
    void RadioButton1Click();
    void RadioButton2Click();
    void AdvComboBox_HylxChange(); // also the click on "补差价更换类型"
    void AdvEdit_KytsChange();
    void AdvEdit_KycsChange();
    void Button11Click();          // 员工提成
    void Button1Click();           // 保存
    // The last successful save.
    Result outcome() const { return {m_serial}; }
    QString pendingOrderNo() const { return m_order.scan().orderNo(); }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Closing keeps a paid order that is not booked with the member.
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTypePage();   // page "1": 会籍续费 by card type
    QWidget *buildCustomPage(); // page "2": 自定义续费
    // The boxes the program also fills, read back before it changes them.
    void read();
    void render();
    bool save(const renewal::RenewalInput &in);
    void afterSave(const renewal::RenewalInput &in);
    void rereadMember();
    QString saveKey() const;

    Input m_in; // the member as last read
    const THyxx_Hylx &Hyxx_Hylx; // the member's current type and terms
    State m_state;
    // The new terms of the chosen card type.
    int M_Cs = 0, M_Ts = 0;
    QString M_Kkrq, M_Dqrq;
    QStringList Lx_ID;

    bool m_shown = false;
    double m_due = 0;
    packets::RenewalTerms m_terms;
    bool m_termsValid = false;
    QString m_serial;
    KeptOrder m_order; // only money coming in is collected by scan

    QLabel *Label_Hykh, *Label_Hymc, *Label_Hylx, *Label_Knje, *Label_Cs, *Label_Dqrq;
    QRadioButton *RadioButton1, *RadioButton2;
    QStackedWidget *Notebook1;
    QComboBox *AdvComboBox_Hylx, *AdvComboBox_Fkfs1, *AdvComboBox_Fkfs2;
    QLabel *Label_xf_Dqrq1, *Label_xf_cs1, *Label_xf_dqrq2, *Label_xf_cs2;
    QLineEdit *AdvEdit_Ysje, *AdvEdit_Ssje1, *AdvEdit_Bz1, *AdvEdit_Kyts, *AdvEdit_Kycs, *AdvEdit_Ssje2, *AdvEdit_Bz2;
    QCheckBox *CheckBox1;
    QPushButton *SpeedButton1, *Button1, *Button2, *Button11;
    QWidget *Panel1;
};
