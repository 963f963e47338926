#pragma once
// The lockers window "衣柜管理": a docked tab page (form name "F_Hygl_Yggl")
// with the branch's lockers by state (page "衣柜状态") and the rental
// journal (page "衣柜出租记录"). Rent, renew, return and change act on the
// selected locker of the first page through the locker dialogs; a reprint
// rebuilds the receipt of a journal row. Nothing is listed until "查询".
//
// Open it with Open_Hygl_Yggl(), which checks item 17 of the member
// module first.

#include "core/lists/ListKit.h"
#include "members/logic/LockerLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TF_Hygl_Yggl : public TListPage
{
    Q_OBJECT
public:
    struct LockerFilter {
        QString id;    // AdvEdit3, trimmed
        int state = 0; // AdvComboBox_Ygzt: 0 所有衣柜, else the state + 1
    };
    struct JournalFilter {
        QDate from, to;
        QString id;    // AdvEdit1, trimmed
        int state = 0; // AdvComboBox_Zt: 所有状态, 出租, 退租
    };
    struct State { // the two tabs' filters, as their last query read them
        LockerFilter lockers;
        JournalFilter journal;
    };
    explicit TF_Hygl_Yggl(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Ygxx;   // page 1
    DataSet CDS_Ygczjl; // page 2

    void BitBtn3Click(); // 查询 of the lockers
    void BitBtn1Click(); // 查询 of the journal
    // An action on the selected locker (first page only); false when it
    // was refused or not possible.
    bool act(lockerscreens::Action a);
    void DBGridEh1DblClick();
    void ReprintClick(); // 补打小票
    // The receipt record of the last reprint and whether it was a return.
    const TPrint_Ygcz &lastReprint() const { return m_reprint; }
    bool lastReprintWasReturn() const { return m_reprintReturn; }

private:
    void read();
    void render();
    QWidget *buildStatesPage();  // "衣柜状态"
    QWidget *buildJournalPage(); // "衣柜出租记录"
    void buildGridMenus();
    DataGrid *activeGrid() const;

    State m_state;
    TPrint_Ygcz m_reprint;
    bool m_reprintReturn = false;
    QTabWidget *PageControl1;
    QLineEdit *AdvEdit3, *AdvEdit1;
    QComboBox *AdvComboBox_Ygzt, *AdvComboBox_Zt;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPushButton *BitBtn3, *BitBtn1, *BitBtn_Date;
    DataGrid *DBGridEh1, *DBGridEh2;
};

// The lockers window, under its permission item (衣柜管理).
void Open_Hygl_Yggl();
