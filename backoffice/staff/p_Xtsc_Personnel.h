#pragma once
// The staff list "员工设置": a docked tab page (form name
// "F_Xtsc_Personnel", its "Grid.ini" section too) over the staff of every
// branch. The query runs on "查询", Enter in the search box, the check box
// and a change of position, never on opening. Add and change go through
// TF_Xtsc_PersonnelAdd; export, print and the column chooser are the list
// kit's.

#include "backoffice/logic/StaffLogic.h"
#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TF_Xtsc_Personnel : public TListPage
{
    Q_OBJECT
public:
    struct State {
        staff::ListFilter filter; // as the last query read it
    };
    explicit TF_Xtsc_Personnel(QWidget *parent = nullptr);
    const State &state() const { return m_state; }

    DataSet CDS_Personnel; // the list; the grid shows it

    void Query();       // the list query (keeps the list when it fails)
    void AddClick();    // 添加
    void EditClick();   // 修改
    void DeleteClick(); // 删除
    void DownloadClick(); // 下载指纹或照片

private:
    void read();
    void render();
    State m_state;

    DataGrid *DBGridEh1;
    QLineEdit *AdvEdit1;           // 员工姓名或简码
    QPushButton *BitBtn1;          // 查询
    QCheckBox *CheckBox1;          // 显示禁用员工
    QComboBox *AdvComboBox_zw;     // 所有职务 + the positions
};

