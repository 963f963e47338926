#pragma once
// The member picker "选择会员".
//
//   TF_SelectHy dlg({text}, this);        // optional text: searches at once
//   if (lists::execDialog(&dlg) == QDialog::Accepted)
//       use(CM->CDS_SelectHy);             // the chosen member is its current row
//
//   if (TF_SelectHy::pickFrom(rows, Button1)) // over the rows a look-up found
//       use(rows);                            // the chosen member is its current row
//
// Without a preset text the dialog shows whatever CM->CDS_SelectHy holds
// (the front desk opens it over the rows its own look-up found). Every
// change of the search text queries the members of the operator's own
// branch (whoever the operator is) whose card number, name, remark,
// initials or phone contain the text as typed; an empty (or blank) text
// lists the whole branch. A failed query leaves the list as it was.
// Keys: Up/Down in the edit move the current row; Enter in the edit picks
// the single row, focuses the grid for several, selects the text for none;
// Enter or a double click in the grid picks.

#include <QDialog>

class DataGrid;
class DataSet;
class QLineEdit;
class QPushButton;

class TF_SelectHy : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString text; // a search text put into the box before it shows
        // Shown below this widget (the front desk's "添加会员"): its left
        // edge at the widget's left edge less half the picker's width, its
        // top at the widget's bottom. Null: in the middle of the screen.
        const QWidget *below = nullptr;
    };
    struct State {
        QString search; // the box's text: the preset, then what the operator typed
    };
    explicit TF_SelectHy(QWidget *parent = nullptr) : TF_SelectHy(Input(), parent) {}
    explicit TF_SelectHy(const Input &in, QWidget *parent = nullptr);

    // The picker over the rows of a look-up (the desk's and the door's
    // several matches), shown below `below`: true when the operator chose
    // one, which is then the current row of `rows`; `rows` stays as it was
    // otherwise.
    static bool pickFrom(DataSet &rows, const QWidget *below);

    // The query of one search text (the text as typed; a blank one adds no
    // condition).
    static QString SearchSql(const QString &text);

    const State &state() const { return m_state; }

    void AdvEdit1Change();          // runs the query for the current text
    void AdvEdit1KeyDown(int key);  // Up, Down, Enter as described above
    void Button1Click();            // 选中

protected:
    void showEvent(QShowEvent *event) override;

private:
    void read();   // AdvEdit1 -> m_state.search
    void render(); // m_state -> AdvEdit1

    State m_state;
    const QWidget *m_below = nullptr;
    QLineEdit *AdvEdit1;
    DataGrid *DBGridEh1;
    QPushButton *Button1; // 选中
    QPushButton *Button2; // 退出(Esc)
};
