#pragma once
// The permission-group dialog "权限组添加" / "权限组修改": a name and seven
// check lists, one per module, whose ticks become the group's seven
// permission strings (full length). A rename moves the group's operators in
// the same batch. The dialog closes with OK only when the server saved the
// group; a name already held (any letter case) is refused and it stays open.

#include "backoffice/logic/OperatorLogic.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

class TF_Xtcs_QxAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        int id = 0;         // Edit: U_Qx.ID
        QString name;       // Edit: Qx_Name
        QStringList rights; // Edit: the seven stored strings
    };
    struct State {
        Mode mode = Mode::Add;
        int id = 0;
        QString oldName;
        QString name;
        QVector<bool> ticks[7]; // one per module, as long as its item list
    };
    struct Result {
        QString name; // the saved group's trimmed name
    };
    explicit TF_Xtcs_QxAdd(QWidget *parent = nullptr) : TF_Xtcs_QxAdd(Input(), parent) {}
    explicit TF_Xtcs_QxAdd(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }

    void Button1Click();   // 保存
    void CheckBox1Click(); // 全选: the active page's items

private:
    void read();
    void render();

    State m_state;
    Result m_result;
    QLineEdit *AdvEdit1;
    QTabWidget *PageControl1;
    QListWidget *m_lists[7]; // CheckListBox_Hyxf .. CheckListBox_Mobile
    QCheckBox *CheckBox1;
    QPushButton *Button1, *Button2;
};
