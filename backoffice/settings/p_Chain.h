#pragma once
// The branch list "分店设置": a modal list over the Chain rows, only those
// in use unless "显示禁用分店" is ticked. Add and change go through the
// branch dialog TF_ChainAdd and the server; a delete keeps the head office
// and any branch a member or an operator still belongs to. The grid layout
// lives in "Grid.ini" section F_Chain.

#include "platform/base/data/DataSet.h"

#include <QDialog>

class DataGrid;
class QCheckBox;
class QToolButton;

class TF_Chain : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Chain(QWidget *parent = nullptr);

    DataSet CDS_Chain; // the list; the grid shows it

    void Open_Chain(bool all);  // keeps the list when the query fails
    void SpeedButton5Click();   // 添加分店
    void SpeedButton7Click();   // 修改分店
    void SpeedButton8Click();   // 删除分店

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void done(int r) override;

private:
    bool showAll() const;

    DataGrid *DBGridEh1;
    QCheckBox *CheckBox1; // 显示禁用分店
    bool m_layoutSaved = false;
};

// Creates the list, shows it modally and frees it.
void Open_Chain_Dialog();
