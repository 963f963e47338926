#pragma once
// The private-lesson page "私教管理", a tab page of the main window:
// "购买私教" (the purchases of a date range as a summary by member, coach
// and item over the chosen row's purchases, or as one detail list; delete,
// change of coach, new expiry, reprint, purchase, the item list) and
// "私教综合查询" (members who bought, never bought, or bought and never
// used lessons).

#include "core/lists/ListKit.h"
#include "core/logic/lessons/LessonSql.h"
#include "platform/base/data/DataSet.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TF_Hygl_Sjgl : public TListPage
{
    Q_OBJECT
public:
    struct State { // the two pages' filters, as their last query read them
        lessons::PageFilter purchases;
        QString memberText;
        lessons::MemberList memberList = lessons::MemberList::Bought;
    };
    explicit TF_Hygl_Sjgl(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    // The lists: summary, the summary row's purchases, detail, members.
    DataSet CDS_Hz, CDS_Hzmx, CDS_Mx, CDS_Hyxx;

    void Query();              // "查询" of the purchases page
    void SummaryRowChange();   // the summary's current row moved
    void MemberQuery();        // "查询" of the member page
    void DeleteClick();        // "删除记录"
    void BuyClick();           // "购买私教"
    void ItemsClick();         // "私教项目"
    void ChangeCoach(bool fromDetail); // "变更私教"
    void ExtendExpiry();       // "延长到期日期"
    void Reprint();            // "补打小票"
    void showDetail(bool detail); // 明细记录 / 汇总记录

private:
    QWidget *buildPurchasePage();
    void buildPurchaseGrids();
    QWidget *buildMemberPage();
    DataGrid *currentPurchaseGrid() const;
    void read();
    void render();

    State m_state;

    QTabWidget *PageControl1, *PageControl2;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit *AdvEdit3, *AdvEdit1;
    QComboBox *AdvComboBox_Sj, *AdvComboBox1, *AdvComboBox3;
    QPushButton *Button_Cx, *Button_Rq, *Button_Hycx;
    DataGrid *DBGridEh1, *DBGridEh2, *DBGridEh3, *DBGridEh4;
};
