#pragma once
// The edit dialog "修改衣柜": one locker's number, name, state, deposit and
// remark, saved through Update_Ygxx with the edit packet, guarded by the
// state and tenant the list showed. It closes with OK only when the server
// booked it; a refusal (a number in use at the branch, a locker rented or
// returned since the list was loaded) leaves it open with the message.

#include "backoffice/logic/LockerSettingsLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TF_Xtsz_YgszMod : public QDialog
{
    Q_OBJECT
public:
    // The locker as the list shows it; oldId is the number it has now.
    using Input = lockersettings::LockerForm;
    struct State {
        lockersettings::LockerForm form; // as typed since
    };
    struct Result {
        QString id; // the number it has after the save
    };
    explicit TF_Xtsz_YgszMod(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Result outcome() const { return {m_state.form.id.trimmed()}; }
    void Button1Click(); // 保存

private:
    void read();
    void render();

    State m_state;
    DataSet CDS; // the edit packet of the last save
    QLineEdit *AdvEdit_ID, *AdvEdit_Mc, *AdvEdit_Yj, *AdvEdit_Bz;
    QComboBox *AdvComboBox_zt;
    QPushButton *Button1, *Button2;
};
