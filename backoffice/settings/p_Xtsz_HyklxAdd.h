#pragma once
// The card-type dialog "添加会员类型" / "修改会员类型": fills the one-row
// card-type packet CDS (packets::cardTypeFields()) and saves it through
// Update_Hylx. A new type gets the server's next number of kind 0 when it
// is shown (the operator may overwrite it); a change comes with the number
// box disabled. The dialog closes with OK only when the server saved the
// type; otherwise the server's message is shown and it stays open.
//
//   TF_Xtsz_HyklxAdd dlg({TF_Xtsz_HyklxAdd::Mode::Edit, &CDS_Hylx}, this);   // or {} for a new type
//   if (lists::execDialog(&dlg) == QDialog::Accepted) requery();

#include "backoffice/logic/CardTypeLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimeEdit;

class TF_Xtsz_HyklxAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        // Edit: the current row of a card-type list (the columns of Hylx),
        // read while the dialog is created.
        const DataSet *cardType = nullptr;
    };
    // What the dialog shows: its mode and the values on its controls
    // (read() takes back what the operator typed before a handler renders).
    struct State {
        Mode mode = Mode::Add;
        cardtypes::CardTypeForm form;
    };
    explicit TF_Xtsz_HyklxAdd(QWidget *parent = nullptr) : TF_Xtsz_HyklxAdd(Input(), parent) {}
    explicit TF_Xtsz_HyklxAdd(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    DataSet CDS; // the card-type packet of the last save

    // On show, for a new type: proposes the server's next number.
    void FormShow();
    // 保存: the checks, the packet, Update_Hylx.
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGridLayout *buildBasic();
    QGroupBox *buildWindowGroup();
    QWidget *buildDayPage();
    QWidget *buildWeekPage();
    QGroupBox *buildPointsGroup();
    QGridLayout *buildStatus();
    void connectHandlers();
    void read();
    void render();

    State m_state;
    bool m_shown = false;

    QLineEdit *AdvEdit_ID, *AdvEdit_Mc;
    QLineEdit *AdvEdit_Cs, *AdvEdit_Ts;
    QCheckBox *CheckBox_Cs, *CheckBox_Ts;
    QLineEdit *AdvEdit_Sj, *AdvEdit_Dzl;
    QCheckBox *CheckBox_Sd;
    QRadioButton *RadioButton_Sdt, *RadioButton_Sdz;
    QStackedWidget *Panel_Sd; // page "1" (按天) and page "2" (按星期)
    QTimeEdit *Hylx_Sd_Rq1, *Hylx_Sd_Rq2;
    QLineEdit *AdvEdit_Sd_Cs1, *AdvEdit_Sd_Cs2;
    QCheckBox *CheckBox_z[7]; // CheckBox_z1 (星期一) .. CheckBox_z7 (星期天)
    QLineEdit *AdvEdit_Mrdjhy, *AdvEdit_Mrdjhy_jf, *AdvEdit_Hybk_jf, *AdvEdit_Hyxf_je;
    QComboBox *AdvComboBox_lxzt; // 可用 / 禁用
    QLineEdit *AdvEdit_Bz;
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)
};
