#pragma once
// The card-type list "会员类型": a docked tab page (form name
// "F_Xtsz_Hyklx", its "Grid.ini" section too) over the Hylx rows, in use
// only unless "显示禁用类型" is ticked. Add, change and delete go through
// TF_Xtsz_HyklxAdd and the server; the bar, export, print and the column
// chooser are the list kit's, the query and the delete cardtypes'.
//
// Open it with Open_Xtsz_Hyklx(), which checks item 1 of the settings
// module first.

#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

class QCheckBox;

class TF_Xtsz_Hyklx : public TListPage
{
    Q_OBJECT
public:
    struct State {
        bool showDisabled = false; // CheckBox1
    };
    explicit TF_Xtsz_Hyklx(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Hylx; // the list; the grid shows it

    void Query();       // the list query for the filter (keeps the list when it fails)
    void AddClick();    // 添加
    void EditClick();   // 修改
    void DeleteClick(); // 删除

private:
    void render();
    State m_state;
    DataGrid *DBGridEh1;
    QCheckBox *CheckBox1; // 显示禁用类型
};

// The card-type page, under its permission item (会员类型).
// Checks the permission and opens (or brings forward) the page.
void Open_Xtsz_Hyklx();
