#pragma once
// Purchasing "商品进货" and purchase returns "采购退货": one page in two
// modes (form names "F_Spgl_Spjh" and "F_Spgl_Spth", also their
// "Grid.ini" sections). The operator picks stocked goods, gives each line
// its price and quantity in TF_Spgl_SpjhAdd, and saves the whole list with
// one Update_Goods_Jh or Update_Goods_Th call for the operator's branch.

#include "core/lists/ListKit.h"
#include "core/logic/goods/GoodsLogic.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The line dialog "采购进货" / "采购退货".
class TF_Spgl_SpjhAdd : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        bool isReturn = false;
        goods::PurchaseLine line; // what the labels show, and the price and quantity proposed
        QString chainId;          // whose earlier purchases are listed
    };
    // The price and quantity as typed, and the line's total they make.
    struct State {
        bool isReturn = false;
        double price = 0, quantity = 1;
        QString total;
    };
    // What the page takes into the line after 保存.
    struct Result {
        double price = 0, quantity = 0;
    };
    explicit TF_Spgl_SpjhAdd(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    Result outcome() const;
    double quantity() const { return m_state.quantity; }
    void SaveClick(); // 保存: refuses a quantity of 0
    DataSet CDS_jhjl;

private:
    void read();   // the boxes -> m_state
    void render(); // the total
    State m_state;
    QLineEdit *AdvEdit_Jhje, *AdvEdit_jhsl;
    QLabel *Label_zje;
};

class QSplitter;
class QResizeEvent;

class TF_Spgl_Spjh : public TListPage
{
    Q_OBJECT
public:
    enum class Mode { Purchase, Return };
    explicit TF_Spgl_Spjh(Mode mode, QWidget *parent = nullptr);

    struct State {
        Mode mode = Mode::Purchase;
        QString search;
        QString selectID;
        QVector<goods::PurchaseLine> lines; // "选中的商品"
    };
    const State &state() const { return m_state; }
    DataSet CDS_Spxx;        // the pick list
    DataSet CDS_SelectSpxx;  // the lines, as the grid shows them

    void SetSearch(const QString &text); // runs the pick query
    void SelectNode(QTreeWidgetItem *node);
    void AddClick();    // 添加所选商品 (the line dialog through lists::execDialog)
    void EditClick();   // 修改
    void DeleteClick(); // 删除
    void SaveClick();   // 保存
    QTreeWidget *tree() const { return RzTreeView1; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Query();
    void render();
    int runLineDialog(TF_Spgl_SpjhAdd::Input in, goods::PurchaseLine *out);
    void shareWidth(); // the pick list and the chosen lines each get their columns' width where it fits

    State m_state;
    QLineEdit *AdvEdit2;
    QTreeWidget *RzTreeView1;
    DataGrid *DBGridEh1, *DBGridEh2;
    QSplitter *m_split = nullptr;
    bool m_splitMoved = false; // the operator's own division is kept
};
