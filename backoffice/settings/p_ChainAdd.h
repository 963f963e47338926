#pragma once
// The branch dialog "添加分店" / "修改分店": fills the branch packet CDS
// (packets::chainFields()) and saves it through Update_Chain. A change
// comes with the number box disabled and the branch's name before the
// change. With "保存后继续添加" shown and ticked a saved branch empties the
// boxes for the next one; otherwise the dialog closes with OK. A refused
// save keeps the dialog open with what was typed.
//
//   TF_ChainAdd dlg({TF_ChainAdd::Mode::Edit, chains::formFromRow(CDS_Chain)}, this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted) reload();

#include "backoffice/logic/ChainLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TF_ChainAdd : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Add, Edit };
    struct Input {
        Mode mode = Mode::Add;
        chains::ChainForm form;     // Edit: the row's values
        bool continueShown = true;  // "保存后继续添加" (the operator dialog hides it)
    };
    struct State {
        Mode mode = Mode::Add;
        chains::ChainForm form;
        QString oldName;            // Edit: the name when the dialog opened
        bool continueShown = true;
        bool continueAdding = true; // SysSetup.ini [F_ChainAdd] CheckBox3
        int saved = 0;              // branches saved while open
    };
    // The branch last saved, trimmed as sent.
    struct Result {
        QString id, name;
    };

    explicit TF_ChainAdd(QWidget *parent = nullptr) : TF_ChainAdd(Input(), parent) {}
    explicit TF_ChainAdd(const Input &in, QWidget *parent = nullptr);

    const State &state() const { return m_state; }
    Result outcome() const { return m_result; }
    DataSet CDS; // the branch packet of the last save

    void Button1Click(); // 保存(F5)
    void CheckBox3Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void read();
    void render();

    State m_state;
    Result m_result;
    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4, *AdvEdit5;
    QCheckBox *CheckBox1; // 是否停止使用
    QCheckBox *CheckBox3; // 保存后继续添加
    QPushButton *Button1, *Button2;
};
