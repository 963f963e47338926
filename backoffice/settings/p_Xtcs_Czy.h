#pragma once
// The operator list "操作员设置": a modal list over the Users rows with add,
// change and delete through TF_Xtcs_CzyAdd (the built-in operator "01"
// cannot be deleted), and the button that opens the permission groups.

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QPushButton;

class TF_Xtcs_Czy : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Xtcs_Czy(QWidget *parent = nullptr);

    DataSet CDS_Czy; // the list; the grid shows it

    void Open_Czy();
    void SpeedButton5Click(); // 添加
    void SpeedButton7Click(); // 修改
    void SpeedButton8Click(); // 删除
    void Button1Click();      // 权限组设置

private:
    DataGrid *DBGridEh1;
    QPushButton *Button1;
};

void Open_Xtcs_Czy();
