#pragma once
// The operator dialog "添加操作员" / "修改操作员": name, password twice,
// group and branch (both may be added on the spot). The checks run in
// order before anything is sent; a new operator gets the time as its id,
// unique among operators; the password is stored hashed, and a change with
// both password boxes empty keeps the stored one. The dialog closes with OK
// only when the statement was carried out.

#include "backoffice/logic/OperatorLogic.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TF_Xtcs_CzyAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        QString id;        // Edit: Users.ID
        QString name;      // Edit: U_Name
        QString group;     // Edit: Qx_Name
        QString chainName; // Edit: Chain_Name
    };
    struct State {
        Mode mode = Mode::Add;
        QString id;
        bool nameLocked = false; // "admin" and the operator "01" keep their name
        operators::OperatorForm form;
    };
    struct Result {
        QString id;
    };
    explicit TF_Xtcs_CzyAdd(QWidget *parent = nullptr) : TF_Xtcs_CzyAdd(Input(), parent) {}
    explicit TF_Xtcs_CzyAdd(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    QStringList FD_ID; // branch ids in the order of the branch box

    void Load_Qx();
    void Button1Click();       // 保存
    void SpeedButton11Click(); // add a group
    void SpeedButton1Click();  // add a branch

private:
    void read();
    void render();

    State m_state;
    Result m_result;
    QLineEdit *AdvEdit_Mc, *AdvEdit_Mm1, *AdvEdit_Mm2;
    QComboBox *AdvComboBox_Zw, *AdvComboBox_Fd;
    QToolButton *SpeedButton11, *SpeedButton1;
    QPushButton *Button1, *Button2;
};
