#pragma once
// The goods list "商品信息": the category tree on the left (add, rename,
// delete categories; selecting one filters the list to it and its
// subcategories), the goods of the query on the right with add, change,
// delete, disable, export, import and print; rows dragged onto a category
// move there. A docked tab page (form name and "Grid.ini" section
// "F_Spgl_Spxx"), opened by the goods frame behind item 1 of Qx_Spgl.

#include "core/lists/ListKit.h"
#include "platform/base/data/DataSet.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TF_Spgl_Spxx : public TListPage
{
    Q_OBJECT
public:
    explicit TF_Spgl_Spxx(QWidget *parent = nullptr);

    // What the query uses.
    struct State {
        QString search;
        bool showDisabled = false;
        QString selectID; // the category filter; empty: all
    };
    const State &state() const { return m_state; }
    DataSet CDS_Spxx; // the list; the grid shows it

    void SetSearch(const QString &text);
    void Query();                          // 查询
    void SelectNode(QTreeWidgetItem *node); // a click on the tree
    void AddCategory();                    // 增加 / 增加子类型
    void StartRename();                    // 修改 / 修改类型: edits the caption in place
    void RenameCategory(const QString &name); // the end of a caption edit
    void DeleteCategory();                 // 删除 / 删除类型
    void AddClick();                       // 添加商品
    void EditClick();                      // 修改商品
    void DeleteClick();                    // 删除商品
    void ToggleDisabled();                 // 禁用商品
    void ImportClick();                    // 导入商品
    // Rows of the grid dropped onto a category: every selected row moves.
    void DropOnNode(QTreeWidgetItem *node);
    QTreeWidget *tree() const { return RzTreeView1; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildTreePane(QWidget *split);
    void buildGoodsPane(QWidget *split);
    void buildGridMenu(QMenu *menu);
    void buildTreeMenu();
    void render();

    State m_state;
    QTreeWidget *RzTreeView1;
    QLineEdit *AdvEdit1;
    QPushButton *BitBtn1;
    QCheckBox *CheckBox1;
    DataGrid *DBGridEh1;
};

// Registers the goods frame and its pages.
void registerGoodsScreens();
