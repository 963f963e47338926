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
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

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
    void ExportClick();
    void PrintClick();

    DataSet CDS_Lfmx, CDS_Lfhz, CDS_Yb, CDS_Zjlf, CDS_Kll, CDS_Zdqk;

private:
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
