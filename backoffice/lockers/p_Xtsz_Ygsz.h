#pragma once
// The locker list "衣柜设置": a docked tab page (form name "F_Xtsz_Ygsz",
// its "Grid.ini" section too) over the lockers of the operator's branch.
// "添加" creates a range (TF_Xtsc_YgszAdd), "修改" and a double-click
// change one locker (TF_Xtsz_YgszMod), "删除" removes one after asking;
// export, print and the column chooser are the list kit's.
//
// Open it with Open_Xtsz_Ygsz(), which checks item 2 of the settings
// module first.

#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

class TF_Xtsz_Ygsz : public TListPage
{
    Q_OBJECT
public:
    struct State {
        QString current; // the locker a change left current (its id may have changed)
    };
    explicit TF_Xtsz_Ygsz(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Ygxx; // the list; the grid shows it

    void Query();       // keeps the list when it fails
    void AddClick();    // 添加
    void EditClick();   // 修改
    void DeleteClick(); // 删除

private:
    void render();
    State m_state;
    DataGrid *DBGridEh1;
};

// The locker settings, under their permission item (衣柜设置).
void Open_Xtsz_Ygsz();
