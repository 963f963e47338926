#pragma once
// The permission-group list "权限组设置": a docked tab page (form name
// "F_Xtsc_Qx", its "Grid.ini" section too) over the U_Qx rows. Add and
// change go through TF_Xtcs_QxAdd; a delete keeps a group an operator uses.

#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

class TF_Xtsc_Qx : public TListPage
{
    Q_OBJECT
public:
    struct State {
        int current = 0; // the group a change left current
    };
    explicit TF_Xtsc_Qx(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Qx; // the list; the grid shows it

    void Select_Qx();
    void SpeedButton5Click(); // 添加
    void SpeedButton7Click(); // 修改
    void SpeedButton8Click(); // 删除

private:
    void render();
    State m_state;
    DataGrid *DBGridEh1;
};

