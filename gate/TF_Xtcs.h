#pragma once
// The door's settings dialog "系统参数": the receipt printer and the lines
// of the check-in ticket, the door's switches (fingerprint reader, check-in
// message, voice prompts) and the IC-card reader options shared with a
// client in the same folder.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gate {

// The spooler name saved for a printer entry: the text after the first
// " on " when there is one, else the entry whole.
QString PrinterNameToSave(const QString &entry);

class TF_Xtcs : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Xtcs(QWidget *parent = nullptr);

public Q_SLOTS:
    void Button1Click(); // 保存
    void CheckBox_ZwClick(bool checked);

private:
    void FormCreate();
    void Load_IC();
    bool Save_Ic();
    QGroupBox *buildPrintGroup();
    QGroupBox *buildOtherGroup();
    QGroupBox *buildIcGroup();

    QCheckBox *CheckBox_Dyxp, *CheckBox_Qz, *CheckBox_Zw, *CheckBox_Sms, *CheckBox_Yy, *CheckBox_Ic;
    QCheckBox *m_lines[12];
    QComboBox *AdvComboBox_Dyj, *ComboBox_IC, *ComboBox_Dk;
    QLineEdit *AdvEdit_Bt1, *AdvEdit_Bt2, *AdvEdit_Jz1, *AdvEdit_Jz2, *Edit_Mm;
    QSpinBox *AdvEdit_Dysl, *AdvEdit_Dykh;
    QPushButton *Button1, *Button2;
};

} // namespace gate
