#pragma once
// The stock and movement queries of the goods frame: the stock query
// "商品库存查询" (F_Spgl_Stock) with its movement detail "库存变动明细",
// and the purchase query "商品采购查询" (F_Spgl_Jhcx) and sales query
// "商品消费查询" (F_Spgl_Xfcx), one page in two modes with a summary and
// a detail tab. They only read; each keeps its filter in a State.

#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

// "商品类型：" with its ">" panel over a copy of the goods tree: "确定"
// takes the selected node (its descendants and itself as the filter; the
// node "所有类型" or none: no filter).
class CategoryPicker : public QWidget
{
    Q_OBJECT
public:
    explicit CategoryPicker(QWidget *parent = nullptr);
    QString selectID() const { return m_selectID; }
    QTreeWidget *tree() const { return m_tree; }
    void Take(); // 确定

signals:
    void picked();

private:
    QString m_selectID;
    QLineEdit *m_edit;
    QWidget *m_panel;
    QTreeWidget *m_tree;
};

// "库存变动明细": the movements of one goods item in one branch over a
// period (from today to today when it opens), under the item's number,
// name and stock.
class TF_Spgl_StockMx : public QDialog
{
    Q_OBJECT
public:
    struct Input {
        QString goodsId, goodsName, chainId;
        double stock = 0;
    };
    struct State {
        QString goodsId, goodsName, stock; // the heading's values
        QString from, to;                  // the period, "yyyy-MM-dd"
    };
    explicit TF_Spgl_StockMx(const Input &in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void setPeriod(const QDate &from, const QDate &to);
    void Query(); // 查询
    DataSet CDS_Mx;

private:
    void read();   // the period's pickers -> m_state
    void render(); // m_state -> heading and pickers

    QString m_chainId;
    State m_state;
    QLabel *Label_Goods_ID, *Label_Goods_Mc, *Label_Stock_Sl;
    QDateEdit *ds1, *ds2;
};

class TF_Spgl_Stock : public TListPage
{
    Q_OBJECT
public:
    explicit TF_Spgl_Stock(QWidget *parent = nullptr);
    struct State {
        QString chainName; // empty: 所有分店
        QString search;
        bool showDisabled = false;
        bool showZero = false;
    };
    void setState(const State &s);
    const State &state() const { return m_state; }
    CategoryPicker *categories() const { return m_picker; }
    void Query();
    void DetailClick(); // 查看明细
    DataSet CDS_Stock;

private:
    void render();
    State m_state;
    QComboBox *ComboBox_Chain;
    QLineEdit *AdvEdit1;
    QCheckBox *CheckBox1, *CheckBox2;
    CategoryPicker *m_picker;
    DataGrid *DBGridEh1;
};

class TF_Spgl_Cx : public TListPage
{
    Q_OBJECT
public:
    enum class Mode { Purchases, Sales };
    struct State {
        Mode mode = Mode::Purchases;
        QString search; // as typed
    };
    explicit TF_Spgl_Cx(Mode mode, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    void setPeriod(const QDate &from, const QDate &to);
    void setSearch(const QString &text);
    CategoryPicker *categories() const { return m_picker; }
    void Query(); // 查询: both tabs
    DataSet CDS_Hz, CDS_Mx;

private:
    void render();
    State m_state;
    QDateEdit *ds1, *ds2;
    QLineEdit *AdvEdit1;
    CategoryPicker *m_picker = nullptr;
    QTabWidget *PageControl1;
    DataGrid *DBGridEh1, *DBGridEh2;
};
