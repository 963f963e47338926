#pragma once
// The other settings "其它设置": the studio's parameters of the one Xtcs
// row, this PC's fingerprint, text-message and face-terminal switches
// (SysSetup.ini) and the IC-card reader options (Sys_Setup.ini). A save
// writes Xtcs first and stops when the server refused it; the IC checks
// stop it next; then the PC's files, this client's parameters (announced,
// so that the front desk follows) and "保存成功！".

#include "backoffice/logic/OtherSettingsLogic.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class TF_Xtsz_Qtsz : public QDialog
{
    Q_OBJECT
public:
    struct State {
        othersettings::XtcsForm xtcs;
        bool fingerprint = false; // CheckBox_Zw
        bool smsDialog = true;    // CheckBox_Sms (= not SMS_Send)
        bool face = false;
        QString faceIp, facePassword;
        othersettings::IcForm ic;
    };
    explicit TF_Xtsz_Qtsz(QWidget *parent = nullptr);

    const State &state() const { return m_state; }

    void Button1Click(); // 保存
    void Button3Click(); // 系统初始化
    void Button4Click(); // 在线支付设置
    bool Save_Ic();

private:
    QWidget *buildParamsPage();
    QWidget *buildRemindersPage();
    QWidget *buildIcPage();
    QWidget *buildFacePage();
    void FormCreate();
    void Load_IC();
    void read();
    void render();

    State m_state;
    QTabWidget *PageControl1;
    QLineEdit *AdvEdit_Hyxfjf, *AdvEdit_Jsrjf, *AdvEdit_Dhjf, *AdvEdit_Dhhj, *AdvEdit_Qzkk, *AdvEdit_Sksj;
    QLineEdit *AdvEdit_Hysrtj, *AdvEdit_Hydqtx, *AdvEdit_Ygdqtx, *AdvEdit_Lftx, *AdvEdit_Ygdqje;
    QCheckBox *CheckBox_Lkcxs, *CheckBox_UseID, *CheckBox_UseIDcx, *CheckBox_Hyskmhcx, *CheckBox_Cxlxdh,
        *CheckBox_Hyxfzdqc, *CheckBox_Hyznsk, *CheckBox_Hytcsk, *CheckBox_Hyjsmm, *CheckBox_Qzkk, *CheckBox_ShowHyxx,
        *CheckBox_Sjtx, *CheckBox_Zw, *CheckBox_Sms, *CheckBox_Face, *CheckBox_Ic;
    QRadioButton *RadioButton_Ygdq1, *RadioButton_Ygdq2;
    QLineEdit *AdvEdit_Face, *AdvEdit_FaceMm, *Edit_Mm;
    QComboBox *ComboBox_IC, *ComboBox_Dk;
    QPushButton *Button1, *Button2, *Button3, *Button4;
};

void Open_Xtsz_Qtsz();
