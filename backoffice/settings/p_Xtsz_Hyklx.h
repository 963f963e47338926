#pragma once
// The card-type list "会员类型": a docked tab page (form name
// "F_Xtsz_Hyklx", its "Grid.ini" section too) over the Hylx rows, in use
// only unless "显示禁用类型" is ticked. Add, change and delete go through
// TF_Xtsz_HyklxAdd and the server; export, print and the column chooser
// are the list kit's.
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
    explicit TF_Xtsz_Hyklx(QWidget *parent = nullptr);
    ~TF_Xtsz_Hyklx() override;

    DataSet CDS_Hylx; // the list; the grid shows it

    static QString ListSql(bool showDisabled);

    void Query();       // the list query for CheckBox1 (keeps the list when it fails)
    void AddClick();    // 添加
    void EditClick();   // 修改
    void DeleteClick(); // 删除

private:
    DataGrid *DBGridEh1;
    QCheckBox *CheckBox1; // 显示禁用类型
};

extern TF_Xtsz_Hyklx *F_Xtsz_Hyklx;

// The card-type page, under its permission item (会员类型).
// Checks the permission and opens (or brings forward) the page.
void Open_Xtsz_Hyklx();
