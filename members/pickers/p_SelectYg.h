#pragma once
// The staff picker "选择员工": staff in service (Personnel_Zt 0) of the
// operator's branch (by branch name), narrowed by a search text found in
// the name, its initials or the phone.
//
//   TF_SelectYg dlg(this);
//   if (lists::execDialog(&dlg) == QDialog::Accepted)
//       name = dlg.outcome().name;   // the current row's Personnel_Mc; may be empty
//
// "选中" closes with OK even without a current row; the caller then reads
// an empty name. A failed query leaves the list as it was.

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;

class TF_SelectYg : public QDialog
{
    Q_OBJECT
public:
    struct Result {
        QString name; // Personnel_Mc of the current row
    };
    struct State {
        QString search; // the box's text the list was looked up for
    };
    explicit TF_SelectYg(QWidget *parent = nullptr);

    DataSet CDS_Ygxx; // the list; the chosen staff member is its current row
    const State &state() const { return m_state; }
    Result outcome() const;

    static QString SearchSql(const QString &text);

    void AdvEdit1Change();          // runs the query for the current text
    void AdvEdit1KeyDown(int key);  // Enter: none selects the text, one picks, several focus the grid
    void Button1Click();            // 选中: closes with OK

protected:
    void showEvent(QShowEvent *event) override;

private:
    void read();   // AdvEdit1 -> m_state.search
    void render(); // m_state -> AdvEdit1

    State m_state;
    QLineEdit *AdvEdit1;
    DataGrid *DBGridEh1;
    QPushButton *Button1; // 选中
    QPushButton *Button2; // 退出(Esc)
};
