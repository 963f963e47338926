#pragma once
// The punch query "考勤记录" (tab and Grid.ini section "F_Ygkq_Kqjl") and
// the attendance summary "考勤汇总" (tab "F_Ygkq_Kqhz"): the summary loads
// its reference lists once when made and builds the sheet (summary::
// buildSheet) from three queries at every "查询".

#include "backoffice/attendance/SummarySheet.h"
#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

#include <QDateTime>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QPushButton;

class TF_Ygkq_Kqjl : public TListPage
{
    Q_OBJECT
public:
    struct State { // the filter, as the last query read it
        QDateTime from, to;
        QString status; // 所有状态 or one
        QString staff;  // a name, or blank for all
    };
    explicit TF_Ygkq_Kqjl(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    DataSet CDS_Ygkq;
    void Query(); // 查询

private:
    void read();
    void render();
    State m_state;
    DataGrid *DBGridEh1;
    QDateTimeEdit *AdvDateTimePicker1, *AdvDateTimePicker2;
    QComboBox *AdvComboBox2, *AdvComboBox3;
    QPushButton *BitBtn2;
};

class TF_Ygkq_Kqhz : public TListPage
{
    Q_OBJECT
public:
    struct State { // the filter, as the last query read it
        QDate from, to;
        QString staff; // a name, or blank for all
    };
    explicit TF_Ygkq_Kqhz(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // The reference lists, loaded once.
    DataSet CDS_Sbsj, CDS_Qjlx, CDS_Xm, CDS_Zm;
    DataSet CDS_Kqhz; // the sheet
    const summary::Sheet &sheet() const { return m_sheet; }

    void Query(); // 查询

private:
    void render();
    State m_state;
    summary::Sheet m_sheet;
    DataGrid *DBGridEh1;
    QDateEdit *DateTimePicker3, *DateTimePicker4;
    QComboBox *AdvComboBox3;
    QPushButton *BitBtn2;
    QLabel *Label3;
};

