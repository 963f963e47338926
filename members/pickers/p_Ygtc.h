#pragma once
// The staff-commission dialog "员工提成": the consultants in service
// (position "会籍顾问", Personnel_Zt 0, of every branch) with an editable
// amount each. A screen that pays commissions keeps its own CDS_Ygtc
// (packets::commissionFields()) and runs the dialog so:
//
//   TF_Ygtc dlg(this);
//   dlg.LoadFrom(CDS_Ygtc);                 // the screen's current rows
//   if (lists::execDialog(&dlg) == QDialog::Accepted)
//       dlg.SaveTo(CDS_Ygtc);               // one row per non-zero amount
//
// On show every consultant named by a row of CDS_Ygtc gets that row's
// amount; rows of staff who left or changed position are dropped, so they
// are missing from the caller's packet after the next save. Cancelling
// leaves the caller's rows untouched.

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QLineEdit;
class QPushButton;

class TF_Ygtc : public QDialog
{
    Q_OBJECT
public:
    struct State {
        QString filter; // the box's text the consultants are narrowed by
    };
    explicit TF_Ygtc(QWidget *parent = nullptr);

    const State &state() const { return m_state; }

    DataSet CDS_Ygtc;      // the caller's rows (Personnel_ID, Personnel_Mc, Tc_Je)
    DataSet CDS_Personnel; // consultants: Personnel_ID, Personnel_Mc, Tc_Je, Personnel_Mcjm

    static QString ConsultantSql();

    // Copies the caller's commission rows into CDS_Ygtc.
    void LoadFrom(const DataSet &callerYgtc);
    // Gives each consultant the amount of its CDS_Ygtc row (done once, on
    // the first show; callable before that).
    void FormShow();
    // Filters the consultants to those whose id, name or initials contain
    // the text (none for an empty text).
    void AdvEdit1Change();
    void Button1Click(); // 保存: posts a pending amount, closes with OK
    // Clears the filter, empties `callerYgtc` and appends one row per
    // consultant with a non-zero amount, in list order.
    void SaveTo(DataSet &callerYgtc);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void read();   // AdvEdit1 -> m_state.filter
    void render(); // m_state -> AdvEdit1

    State m_state;
    bool m_shown = false;
    QLineEdit *AdvEdit1;
    DataGrid *DBGridEh1;
    QPushButton *Button1; // 保存
    QPushButton *Button2; // 退出(Esc)
};
