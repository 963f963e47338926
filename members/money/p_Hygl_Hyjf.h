#pragma once
// The member payments window "会员交费" (tab page F_Hygl_Hyjf): the member
// list with renewal, refund, top-up and stored-value refund; the debts with
// their payment detail and the repayment; the payment journal; the renewal
// ranking; and the renewal analysis as a list and a bar chart. No list is
// loaded until the operator queries. The queries are those of
// members/logic/MoneyLogic.h; the dialogs those of MoneyDialogs.h and the
// renewal's.

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"
#include "platform/ui/chart/BarChart.h"

#include <QColor>
#include <QStringList>
#include <QVector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QPushButton;

class TF_Hygl_Hyjf;

class TF_Hygl_Hyjf : public TListPage
{
    Q_OBJECT
public:
    // The analysis chart as drawn: one bar per row, in the rows' order.
    using Bar = BarChart::Bar;
    struct State {
        int analysisMode = 0;   // AdvComboBox1: day, month, year
        QVector<Bar> bars;
    };
    explicit TF_Hygl_Hyjf(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Hyxx, CDS_Hyqk, CDS_HyqkMx, CDS_Hyjftj, CDS_Xfph, CDS_Xffx;

    void QueryMembers();   // page 1
    void QueryDebts();     // page 2, then the detail of the current debtor
    void QueryDetail();
    void QueryJournal();   // page 3
    void QueryRanking();   // page 4
    void QueryAnalysis();  // page 5
    void AnalysisModeChange();
    void OnlyDebtorsClick(); // "只显示欠款会员": a filter on the loaded rows

    // The page-1 actions (permission items 8, 9, 11, 12) and the repayment (13).
    void RenewClick();
    void RefundClick();
    void TopUpClick();
    void StoredRefundClick();
    void RepayClick();

private:
    QWidget *membersPage();
    QWidget *debtsPage();
    QWidget *journalPage();
    QWidget *rankingPage();
    QWidget *analysisPage();
    QHBoxLayout *toolbar(QWidget *page, int tab, DataGrid *grid, std::vector<lists::OwnButton> own, bool menu = true);
    void render();
    void requery(DataSet &ds, const std::function<void()> &query, const QString &card);
    QString currentCard(const DataSet &ds) const;

    State m_state;
    QStringList m_chainIds;
    QTabWidget *PageControl1 = nullptr;
    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QComboBox *AdvComboBox1, *AdvComboBox2, *AdvComboBox3;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3, *DateTimePicker4, *DateTimePicker5, *DateTimePicker6;
    DataGrid *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4, *DBGridEh5, *DBGridEh6;
    BarChart *Chart1 = nullptr;
};

void Open_Hygl_Hyjf();
