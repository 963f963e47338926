#pragma once
// The print settings "打印设置": receipt printer or ordinary printer for
// this PC, kept in section "xp" of SysSetup.ini (printsettings::load and
// save), and the template buttons that open the report editor on each
// receipt's template.

#include "backoffice/logic/PrintSettingsLogic.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

class TF_Xtsz_Print : public QDialog
{
    Q_OBJECT
public:
    struct State {
        printsettings::PrintForm form;
    };
    explicit TF_Xtsz_Print(QWidget *parent = nullptr);

    const State &state() const { return m_state; }

    // The printers offered; the system's queues unless replaced (tests).
    static std::function<QStringList()> printerNames;

    bool Save_Print();
    void Button1Click(); // 保存
    // Button3Click .. Button11Click: template n (0 to 8).
    void templateClick(int n);

private:
    QWidget *buildReceiptPage();
    QWidget *buildTemplatePage();
    void Load_Print();
    void read();
    void render();

    State m_state;
    QCheckBox *CheckBox_Dyxp;
    QRadioButton *RadioButton_Xp, *RadioButton_Pt;
    QStackedWidget *Notebook1; // page "1" receipt printer, page "2" ordinary printer
    QComboBox *AdvComboBox_Dyj;
    QLineEdit *AdvEdit_Bt1, *AdvEdit_Bt2, *AdvEdit_Jz1, *AdvEdit_Jz2;
    QSpinBox *AdvEdit_Dysl, *AdvEdit_Dykh;
    QCheckBox *CheckBox_Image1, *CheckBox_Image2, *CheckBox_Dylxdh;
    QLineEdit *AdvEdit_Image1, *AdvEdit_Image2;
    QToolButton *SpeedButton5, *SpeedButton6;
    QPushButton *Button1, *Button2;
};

void Open_Xtsz_Print();
