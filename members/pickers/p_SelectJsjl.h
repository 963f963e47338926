#pragma once
// The coach picker "选择健身教练": the names of the coaches in service
// (position "教练", Personnel_Zt 0) of the operator's branch (by branch
// name). CheckBox1 "下次自动选择所选教练" is kept in "SysSetup.ini",
// section F_SelectJsjl, key CheckBox1, written at every click; a ticked box
// tells the front desk to store the coach on the member.
//
//   TF_SelectJsjl dlg(this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted)
//       coach = dlg.outcome().coach, keep = dlg.outcome().keep;
//
// It closes with OK only with a current row. A failed query leaves the
// list empty.

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QPushButton;

class TF_SelectJsjl : public QDialog
{
    Q_OBJECT
public:
    struct Result {
        QString coach; // Personnel_Mc of the current row
        bool keep = false; // CheckBox1: store the coach on the member
    };
    struct State {
        bool keep = false; // CheckBox1, as the settings file holds it
    };
    explicit TF_SelectJsjl(QWidget *parent = nullptr);

    DataSet CDS_Ygxx; // the list; the chosen coach is its current row
    const State &state() const { return m_state; }
    Result outcome() const;

    static QString CoachSql();

    void CheckBox1Click(); // writes the state to the settings file
    void Button1Click();   // 选中: OK only with a current row

protected:
    void showEvent(QShowEvent *event) override;

private:
    void read();   // CheckBox1 -> m_state.keep
    void render(); // m_state -> CheckBox1

    State m_state;
    DataGrid *DBGridEh1;
    QCheckBox *CheckBox1;
    QPushButton *Button1; // 选中
    QPushButton *Button2; // 退出(Esc)
};
