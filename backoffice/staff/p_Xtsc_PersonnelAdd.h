#pragma once
// The staff dialog "添加员工信息" / "修改员工信息": fills the one-row staff
// packet CDS (packets::staffFields()) and saves it through
// Update_Personnel. It closes with OK only when the server saved the row;
// otherwise the server's message is shown and it stays open.
//
//   TF_Xtsc_PersonnelAdd dlg({TF_Xtsc_PersonnelAdd::Mode::Edit, &CDS_Personnel}, this); // or {} for a new one
//   if (lists::execDialog(&dlg) == QDialog::Accepted) requery();

#include "backoffice/staff/StaffLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TF_Xtsc_PersonnelAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        // Edit: the current row of a staff list, read while the dialog is made.
        const DataSet *row = nullptr;
    };
    struct State {
        Mode mode = Mode::Add;
        QString oldName; // Personnel_Mc_Old: the edited row's name
        staff::StaffForm form;
    };
    struct Result {
        QString name; // the saved, trimmed name
    };
    explicit TF_Xtsc_PersonnelAdd(QWidget *parent = nullptr) : TF_Xtsc_PersonnelAdd(Input(), parent) {}
    explicit TF_Xtsc_PersonnelAdd(const Input &in, QWidget *parent = nullptr);
    ~TF_Xtsc_PersonnelAdd() override;

    const State &state() const { return m_state; }
    Result outcome() const { return {m_state.form.name.trimmed()}; }
    DataSet CDS; // the staff packet of the last save

    // 保存: the check, the probe, Update_Personnel.
    void Button1Click();

private:
    void read();
    void render();

    State m_state;
    QLineEdit *AdvEdit_Mc, *AdvEdit_Lxdh, *AdvEdit_Lxdz, *AdvEdit_Bz;
    QComboBox *AdvComboBox_Zw, *AdvComboBox_Zt, *AdvComboBox_FD;
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)
};

// Set while a staff dialog exists.
extern TF_Xtsc_PersonnelAdd *F_Xtsc_PersonnelAdd;
