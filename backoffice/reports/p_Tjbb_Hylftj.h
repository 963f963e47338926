#pragma once
// The member visit page "会员来访统计" (F_Tjbb_Hylftj) over the check-in
// journal: visit details with the stay, visit counts per member, one
// member's visits by month (a chart), members who stayed away, traffic by
// day, month, card type or sex (a chart), and who is in the studio now.

#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"
#include "platform/ui/chart/BarChart.h"

#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lists {
struct Column;
}

class TF_Tjbb_Hylftj : public TListPage
{
    Q_OBJECT
public:
    struct State {
        QString monthTitle, trafficTitle;
        QVector<BarChart::Bar> monthBars, trafficBars;
    };
    explicit TF_Tjbb_Hylftj(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    void Query(int tab); // "查询" of tab 1 to 6

    DataSet CDS_Lfmx, CDS_Lfhz, CDS_Yb, CDS_Zjlf, CDS_Kll, CDS_Zdqk;

private:
    // The named controls of the filter bar of tabs 1 and 2.
    struct VisitListNames {
        const char *consultant, *branch, *type, *search, *grid;
    };
    // The members a visit tab's controls go to.
    struct VisitControls {
        QDateEdit *&from, *&to;
        QComboBox *&consultant, *&branch, *&type;
        QLineEdit *&search;
        DataGrid *&grid;
    };
    // The widget tree: a tab each, then the queries its lists and boxes run.
    QWidget *addPage(const QString &caption, QHBoxLayout *&bar);
    void addQuery(QWidget *page, QHBoxLayout *bar, int tab); // "查询" closing the tab's bar
    void addBody(QWidget *page, QWidget *body);
    void addDates(QWidget *page, QHBoxLayout *bar, int first, QDateEdit *&ds1, QDateEdit *&ds2);
    void addVisitLists(QWidget *page, QHBoxLayout *bar, const VisitListNames &names, QComboBox *&consultant,
                       QComboBox *&branch, QComboBox *&type, QLineEdit *&search);
    void buildVisitPage(int tab, const QString &caption, const VisitListNames &names, const VisitControls &c, DataSet *ds,
                        const QVector<lists::Column> &columns);
    void buildVisitDetails();
    void buildVisitTotals();
    void buildMonthChart();
    void buildAbsentees();
    void buildTraffic();
    void buildInStudio();
    void connectQueries();

    void queryMonths();
    void drawMonths(const QString &card, const QString &name);
    DataGrid *activeGrid() const;
    void render();

    State m_state;
    QStringList m_chainIds; // of the member's own branch list (tab 4)
    QTabWidget *PageControl1;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3, *DateTimePicker4, *DateTimePicker5, *DateTimePicker6;
    QComboBox *AdvComboBox1, *AdvComboBox2, *AdvComboBox3; // tab 1: consultant, swiping branch, card type
    QComboBox *AdvComboBox4, *AdvComboBox5, *AdvComboBox6; // tab 2
    QComboBox *AdvComboBox7, *AdvComboBox8, *AdvComboBox9; // tab 4: consultant, own branch, card type
    QComboBox *AdvComboBox10;                              // tab 5: 统计内容
    QComboBox *AdvComboBox11, *AdvComboBox12;              // tab 6: swiping branch, card type
    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4, *AdvEdit5, *AdvEdit_Ts;
    QPushButton *m_query[6];
    DataGrid *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4;
    BarChart *Chart1, *Chart2;
};
