#pragma once
// The door's settings dialog "系统参数": the receipt printer and the lines
// of the check-in ticket, the door's switches (fingerprint reader, check-in
// message, voice prompts) and the IC-card reader options shared with a
// client in the same folder.

#include "core/logic/PrinterName.h"

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gate {

class TF_Xtcs : public QDialog
{
    Q_OBJECT
public:
    // The settings as the dialog shows them: read from SysSetup.ini (section
    // xp) and SysSetup2.ini (section IC) when it opens, taken back from the
    // boxes when 保存 runs.
    struct State {
        bool printTicket = false, cutPaper = false;
        // The printer (the chosen entry), the ticket's titles and footers,
        // its blank lines and copies, as the desk's print settings share them.
        printing::ReceiptHead head;
        bool printerChosen = false;
        std::array<bool, 12> lines{}; // the ticket's lines, in the order of the boxes
        bool finger = false, sms = false, voice = false;
        bool icOn = false;
        int icType = 0, icPort = 0; // the entries of ComboBox_IC and ComboBox_Dk
        QString icPassword;
    };
    explicit TF_Xtcs(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

public Q_SLOTS:
    void Button1Click(); // 保存
    void CheckBox_ZwClick(bool checked);

private:
    void FormCreate();
    void Load_IC();
    bool Save_Ic();
    void read();
    void render();
    QGroupBox *buildPrintGroup();
    QGroupBox *buildOtherGroup();
    QGroupBox *buildIcGroup();

    State m_state;
    QCheckBox *CheckBox_Dyxp, *CheckBox_Qz, *CheckBox_Zw, *CheckBox_Sms, *CheckBox_Yy, *CheckBox_Ic;
    QCheckBox *m_lines[12];
    QComboBox *AdvComboBox_Dyj, *ComboBox_IC, *ComboBox_Dk;
    QLineEdit *AdvEdit_Bt1, *AdvEdit_Bt2, *AdvEdit_Jz1, *AdvEdit_Jz2, *Edit_Mm;
    QSpinBox *AdvEdit_Dysl, *AdvEdit_Dykh;
    QPushButton *Button1, *Button2;
};

} // namespace gate
