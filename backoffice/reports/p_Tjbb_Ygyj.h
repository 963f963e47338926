#pragma once
// The staff performance page "员工业绩统计" (F_Tjbb_Ygyj): six tabs, each
// with its own period, staff list and "查询". Five show a detail list, a
// ranking and a bar chart of the ranking (membership sales per consultant,
// lesson sales and lessons given per coach, visits per fitness coach,
// services per staff member); the sixth the consultants' commissions.

#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"
#include "platform/ui/chart/BarChart.h"

#include <QVector>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;

class TF_Tjbb_Ygyj : public TListPage
{
    Q_OBJECT
public:
    static constexpr int kTabs = 6;
    static constexpr int kCharts = 5;
    struct State {
        QVector<BarChart::Bar> bars[kCharts]; // the charts of tabs 1 to 5
    };
    explicit TF_Tjbb_Ygyj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    void Query(int tab);          // "查询" of tab 1 to 6
    void CommissionRowClick();    // a click in the commission summary

    // Per tab: detail and ranking (tab 6: summary and one consultant's rows).
    DataSet CDS_Mx[kTabs], CDS_Ph[kTabs];

private:
    struct Tab {
        QDateEdit *from = nullptr, *to = nullptr;
        QComboBox *staff = nullptr, *item = nullptr;
        QPushButton *query = nullptr;
        QTabWidget *inner = nullptr;
        DataGrid *detail = nullptr, *ranking = nullptr;
        BarChart *chart = nullptr;
    };
    void buildTab(int i);
    DataGrid *activeGrid() const;
    QString printTitle() const;
    void render();

    State m_state;
    QTabWidget *PageControl1;
    Tab m_tabs[kTabs];
    QString m_commissionFrom, m_commissionTo;
};
