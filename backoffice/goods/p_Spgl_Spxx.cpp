/*
 * Shows the goods list beside an editable category tree and carries out the actions on both. The
 * search text, the disabled switch and the chosen category sit in m_state; Query turns them into
 * one SQL text and refills CDS_Spxx, which the grid displays. Deleting, disabling and retyping
 * goods go to the database first and change the listed rows after that succeeded, while adding and
 * changing go through a dialog and a fresh Query. Closing the page hands the tree to the shared
 * goodsClassTree.
 */
#include "backoffice/goods/p_Spgl_Spxx.h"

#include "backoffice/backoffice.h"
#include "core/logic/goods/GoodsLogic.h"
#include "backoffice/goods/GoodsTree.h"
#include "backoffice/goods/p_M_Input_new.h"
#include "backoffice/goods/p_Spgl_SpxxAdd.h"
#include "contract/packets/GoodsPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/GoodsClassTree.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kFormName = QStringLiteral("F_Spgl_Spxx");
// The table name handed to each category helper below, for adding, renaming and deleting alike.
const QString kTable = QStringLiteral("Goods_Class");

void infoBox(const QString &text)
{
    msg::info(text, QStringLiteral("信息提示"));
}
void errorBox(const QString &text)
{
    msg::error(text, QStringLiteral("信息提示"));
}

} // namespace

TF_Spgl_Spxx::TF_Spgl_Spxx(QWidget *parent) : TListPage(kFormName, parent)
{
    setWindowTitle(QStringLiteral("商品信息"));
    auto *split = new QSplitter(this);
    setLayout(ui::row({split}));
    // Each pane is created with the splitter as parent, which puts it into the splitter at once,
    // so the order of these two calls decides left and right.
    buildTreePane(split);
    buildGoodsPane(split);
    // Index 1 is the goods pane: it takes the extra width when the page grows, and the tree keeps
    // its own.
    split->setStretchFactor(1, 1);
    buildTreeMenu();

    // The program's categories, or the table's when it holds none.
    goodsClassTree().fillOrRead(RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);

    SetDBGrid(this);
    // Several rows at once, to drag them onto a category.
    DBGridEh1->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view is the drag source that eventFilter compares with, so drags from other widgets are
    // not taken for goods.
    DBGridEh1->view()->setDragEnabled(true);
    restoreLayouts();
    render();
}

// The categories: "增加", "修改", "删除" over the tree.
void TF_Spgl_Spxx::buildTreePane(QWidget *split)
{
    auto *left = new QWidget(split);
    QHBoxLayout *bar = ui::row({ui::button(left, "Button_TreeAdd", QStringLiteral("增加"), [this] { AddCategory(); }),
                                ui::button(left, "Button_TreeEdit", QStringLiteral("修改"), [this] { StartRename(); }),
                                ui::button(left, "Button_TreeDelete", QStringLiteral("删除"), [this] { DeleteCategory(); })});
    RzTreeView1 = new QTreeWidget(left);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setAcceptDrops(true);
    // Item views get their drag and drop events on the viewport, not on the widget itself, so the
    // filter has to sit there.
    RzTreeView1->viewport()->installEventFilter(this);
    RzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    left->setLayout(ui::column({bar, ui::stretched(RzTreeView1)}));
    // itemChanged also fires for changes of flags, such as those in StartRename. Comparing the
    // text with the stored Caption lets through a changed name alone, and the test for the current
    // item limits it to the node being edited.
    connect(RzTreeView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *n) {
        const TTree_NodeDate *d = NodeData(n);
        if (d && n->text(0) != d->Caption && n == RzTreeView1->currentItem())
            RenameCategory(n->text(0));
    });
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { SelectNode(n); });
}

// The search bar, the goods' buttons and the grid.
void TF_Spgl_Spxx::buildGoodsPane(QWidget *split)
{
    auto *right = new QWidget(split);
    QHBoxLayout *search = ui::row({ui::label(right, QStringLiteral("请输入商品编码或名称：")),
                           AdvEdit1 = ui::lineEdit(right, "AdvEdit1", ui::kNotSaved),
                           BitBtn1 = ui::button(right, "BitBtn1", QStringLiteral("查询"), [this] { Query(); }),
                           CheckBox1 = ui::checkBox(right, "CheckBox1", QStringLiteral("显示禁用商品")), ui::stretch()});
    // Typing updates the state without querying. Text not yet searched for therefore counts at the
    // next Query from elsewhere too, such as a click on a category.
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this](const QString &t) { m_state.search = t; });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Query(); });
    // clicked, unlike toggled, does not fire for setChecked, so render can set the box without
    // starting a query.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        m_state.showDisabled = on;
        Query();
    });

    DBGridEh1 = lists::listGrid(right, "DBGridEh1", &CDS_Spxx,
                                {{"Goods_ID", "商品编码", 90, lists::Foot::Caption}, {"Goods_Mc", "商品名称", 140, lists::Foot::Count},
                                 {"Goods_dw", "单位", 50}, {"NoteName", "商品类型", 90}, {"Goods_Tm", "商品条码", 100},
                                 {"Kcsp", "库存商品", 70}, {"Goods_zt", "商品状态", 60}, {"Goods_Jhje", "进货单价", 70},
                                 {"Goods_Xsje", "销售单价", 70}, {"Goods_bz", "备注", 140}});
    lists::BarSpec spec{{"Button_Add", "Button_Edit", "Button_Delete", "Button_Print", "Button_Exit", "Button_Export"},
                        {[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }},
                        {{"Button_Import", QStringLiteral("导入商品"), [this] { ImportClick(); }}}};
    // The captions follow the order of the button names above, so the export text comes last; the
    // two empty entries stand at print and exit.
    spec.captions = {QStringLiteral("添加商品"), QStringLiteral("修改商品"), QStringLiteral("删除商品"), {}, {},
                     QStringLiteral("导出商品")};
    using P = lists::Place;
    // The order on the bar is set apart from the order of the names; ownButton(0) is the import
    // button, the first of the own ones.
    spec.order = {P::Add, P::Edit, P::Remove, P::Export, P::ownButton(0), P::Print, P::Exit};
    spec.menu = {P::Add, P::Edit, P::Remove, P::Export, P::ownButton(0), P::Print};
    spec.exitHint = QStringLiteral("快捷键是：Esc");
    spec.pushButtons = true;
    const lists::ListBar bar = lists::listBar(right, DBGridEh1, spec);
    right->setLayout(ui::column({search, bar.row, ui::stretched(DBGridEh1)}));
    buildGridMenu(bar.menu);
}

// The grid's menu: the kit's, then "禁用商品", checked while the current
// item is disabled.
void TF_Spgl_Spxx::buildGridMenu(QMenu *menu)
{
    QAction *disable = new QAction(QStringLiteral("禁用商品"), menu);
    disable->setCheckable(true);
    menu->addAction(disable);
    connect(menu, &QMenu::aboutToShow, this, [this, disable] {
        // Goods_zt is true for a usable item, hence the negation. setChecked does not emit
        // triggered, so opening the menu never runs ToggleDisabled, and a tick left over from a
        // failed save is set right at the next opening.
        disable->setChecked(CDS_Spxx.active() && CDS_Spxx.currentRow() >= 0 && !CDS_Spxx.value(QStringLiteral("Goods_zt")).toBool());
    });
    connect(disable, &QAction::triggered, this, [this] { ToggleDisabled(); });
}

// The tree's own menu, on the node under the mouse.
void TF_Spgl_Spxx::buildTreeMenu()
{
    auto *treeMenu = new QMenu(this);
    connect(treeMenu->addAction(QStringLiteral("增加子类型")), &QAction::triggered, this, [this] { AddCategory(); });
    connect(treeMenu->addAction(QStringLiteral("修改类型")), &QAction::triggered, this, [this] { StartRename(); });
    connect(treeMenu->addAction(QStringLiteral("删除类型")), &QAction::triggered, this, [this] { DeleteCategory(); });
    connect(RzTreeView1, &QWidget::customContextMenuRequested, this, [this, treeMenu](const QPoint &p) {
        // The menu's actions work on the current node, so the one under the mouse is made current
        // first. That emits no itemClicked, so the goods list keeps its filter; over blank space
        // the current node stays as it was.
        if (QTreeWidgetItem *n = RzTreeView1->itemAt(p))
            RzTreeView1->setCurrentItem(n);
        treeMenu->popup(RzTreeView1->viewport()->mapToGlobal(p));
    });
}

// Only opens the editor. The end of the edit arrives as itemChanged, which calls RenameCategory
// when the text differs from Caption. The root cannot be renamed.
void TF_Spgl_Spxx::StartRename()
{
    QTreeWidgetItem *n = RzTreeView1->currentItem();
    if (!n || NodeNum(n) == QLatin1String(GoodsRootNum))
        return;
    // Tree items are not editable by default, and editItem does nothing without this flag.
    n->setFlags(n->flags() | Qt::ItemIsEditable);
    RzTreeView1->editItem(n);
}

void TF_Spgl_Spxx::closeEvent(QCloseEvent *event)
{
    // Categories changed here reach the pages opened later.
    goodsClassTree().takeFrom(RzTreeView1);
    TListPage::closeEvent(event);
}

// Takes drags that started in the goods grid and leaves the rest to the base class. Returning true
// keeps the tree's own drag handling from seeing them.
bool TF_Spgl_Spxx::eventFilter(QObject *o, QEvent *e)
{
    if (o == RzTreeView1->viewport()) {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            // Valid for enter and move as well, since Qt derives both event classes from
            // QDropEvent.
            auto *d = static_cast<QDropEvent *>(e);
            if (d->source() == DBGridEh1->view()) {
                d->acceptProposedAction();
                return true;
            }
        } else if (e->type() == QEvent::Drop) {
            auto *d = static_cast<QDropEvent *>(e);
            if (d->source() == DBGridEh1->view()) {
                // The position is in viewport coordinates, which itemAt expects; over blank space
                // it gives null.
                DropOnNode(RzTreeView1->itemAt(d->position().toPoint()));
                d->acceptProposedAction();
                return true;
            }
        }
    }
    return TListPage::eventFilter(o, e);
}

void TF_Spgl_Spxx::render()
{
    // Setting equal text again would still move the cursor to the end, so it is skipped. Different
    // text comes back through textChanged and writes the same value into m_state.
    if (AdvEdit1->text() != m_state.search)
        AdvEdit1->setText(m_state.search);
    CheckBox1->setChecked(m_state.showDisabled);
}

// Sets the text without searching; the caller runs Query when the list should follow.
void TF_Spgl_Spxx::SetSearch(const QString &text)
{
    m_state.search = text;
    render();
}

void TF_Spgl_Spxx::Query()
{
    Select_SQL(goods::goodsListSql(m_state.search, m_state.showDisabled, m_state.selectID), CDS_Spxx);
}

// The one place that changes the category filter. It holds until the next call, so making a node
// current in another way leaves the list alone.
void TF_Spgl_Spxx::SelectNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    RzTreeView1->setCurrentItem(node);
    m_state.selectID = GoodsClassSelectID(node);
    Query();
}

void TF_Spgl_Spxx::AddCategory()
{
    // A new category needs a parent node, and an empty tree has none to offer.
    if (RzTreeView1->topLevelItemCount() == 0) {
        errorBox(QStringLiteral("请先添加根类型!"));
        return;
    }
    QTreeWidgetItem *parent = RzTreeView1->currentItem();
    if (!parent)
        return;
    QTreeWidgetItem *node = nullptr;
    // On success the helper returns the new node through the last argument. Its caption is edited
    // right away below, so naming it runs through RenameCategory like any later rename.
    if (!Add_Tree_Child_Node(QString(), kTable, NodeNum(parent), parent, RzTreeView1, &node)) {
        errorBox(QStringLiteral("添加类型失败!"));
        return;
    }
    parent->setExpanded(true);
    RzTreeView1->setCurrentItem(node);
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    RzTreeView1->editItem(node);
}

// Called when the node already shows the new text while Caption still holds the old one. With
// Caption "A" and "B" typed, success makes Caption "B"; failure puts the text back to "A".
void TF_Spgl_Spxx::RenameCategory(const QString &name)
{
    QTreeWidgetItem *n = RzTreeView1->currentItem();
    TTree_NodeDate *d = NodeData(n);
    if (!d || d->Num == QLatin1String(GoodsRootNum))
        return;
    const QString old = d->Caption;
    if (!Update_NodeName(n, RzTreeView1, name, kTable)) {
        // The node keeps the table's name, so the tree never shows what was not stored.
        const QSignalBlocker block(RzTreeView1);
        n->setText(0, old);
        errorBox(QStringLiteral("修改类型失败!"));
        return;
    }
    d->Caption = name;
    // Blocks the tree's itemChanged, so setText does not lead back here. The model's signals are
    // not blocked, so the view still repaints.
    const QSignalBlocker block(RzTreeView1);
    n->setText(0, name);
}

void TF_Spgl_Spxx::DeleteCategory()
{
    QTreeWidgetItem *n = RzTreeView1->currentItem();
    if (!n || !msg::ask(QStringLiteral("是否要删除该类型?")))
        return;
    // Deleting a tree item deletes its children with it, so a category must be empty of
    // subcategories first.
    if (n->childCount() > 0) {
        infoBox(QStringLiteral("该类型下有子类型不能删除!"));
        return;
    }
    const TTree_NodeDate *d = NodeData(n);
    if (!d || d->Num == QLatin1String(GoodsRootNum)) {
        infoBox(QStringLiteral("该类型不能删除!"));
        return;
    }
    Del_Tree_Node(QString(), kTable, n);
    if (!Del_Tree_Record(QString(), kTable, d->Auto_ID))
        return; // the call path told why; the node stays as the table does
    // Deleting the item also takes it out of the tree. It comes last because n and d are used up
    // to here.
    delete n;
}

void TF_Spgl_Spxx::AddClick()
{
    TF_Spgl_SpxxAdd dlg({true, nullptr, RzTreeView1}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The list is read again with the current filters instead of getting a row appended, so the
    // new item appears if it passes them.
    Query();
    CDS_Spxx.last();
}

void TF_Spgl_Spxx::EditClick()
{
    if (!CDS_Spxx.active() || CDS_Spxx.currentRow() < 0)
        return;
    TF_Spgl_SpxxAdd dlg({false, &CDS_Spxx, RzTreeView1}, this);
    // Taken before Query replaces the rows. The dialog disables the number box for a change, so
    // the item is found again under the same number.
    const QString id = CDS_Spxx.asString(QStringLiteral("Goods_ID"));
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    CDS_Spxx.locate(QStringLiteral("Goods_ID"), id);
}

void TF_Spgl_Spxx::DeleteClick()
{
    if (!CDS_Spxx.active() || CDS_Spxx.currentRow() < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除该商品信息?")))
        return;
    const QString id = CDS_Spxx.asString(QStringLiteral("Goods_ID"));
    // A named local lives until the method returns, and so through the whole CallServer call; a
    // temporary would be gone before it.
    const Saving saving(QStringLiteral("商品%1删除").arg(id));
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Delete_Goods(r, id, U_Name); }))
        return;
    // The row is looked up by number again instead of being taken as still current, then removed
    // without a new query.
    if (CDS_Spxx.locate(QStringLiteral("Goods_ID"), id))
        CDS_Spxx.deleteRecord();
}

void TF_Spgl_Spxx::ToggleDisabled()
{
    if (!CDS_Spxx.active() || CDS_Spxx.currentRow() < 0)
        return;
    const QString id = CDS_Spxx.asString(QStringLiteral("Goods_ID"));
    // The state the operator chose from what the list shows, not a flip of
    // what is stored: two desks stopping one item both leave it stopped.
    const bool now = !CDS_Spxx.value(QStringLiteral("Goods_zt")).toBool();
    const Saving saving(QStringLiteral("商品%1状态更改").arg(id));
    // For an item listed as usable, now is false and the statement sets Goods_zt=0. The id is
    // filled in last, so a percent sign in it is not read as a placeholder.
    if (!Exec_SQL(QStringLiteral("update Goods set Goods_zt=%1 where Goods_ID=%2").arg(now ? 1 : 0).arg(QuotedStr(id)), saving))
        return;
    // Changes the listed row alone. An item just disabled stays in view until the next Query, even
    // with disabled goods hidden.
    CDS_Spxx.edit();
    CDS_Spxx.setValue(QStringLiteral("Goods_zt"), now);
    CDS_Spxx.post();
}

void TF_Spgl_Spxx::ImportClick()
{
    TF_M_Input_new dlg(this);
    lists::execDialog(&dlg);
}

void TF_Spgl_Spxx::DropOnNode(QTreeWidgetItem *node)
{
    const TTree_NodeDate *d = NodeData(node);
    if (!d || !CDS_Spxx.active())
        return;
    QList<int> rows;
    // The selection holds one index per cell: a fully selected row of the ten columns gives ten
    // indexes and must count once.
    for (const QModelIndex &i : DBGridEh1->view()->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row()))
            rows << i.row();
    if (rows.isEmpty() && CDS_Spxx.currentRow() >= 0)
        rows << CDS_Spxx.currentRow();
    std::sort(rows.begin(), rows.end());
    // The data set reads and writes its current row, so both loops move it; each way out after
    // them puts this row back.
    const int keep = CDS_Spxx.currentRow();
    QStringList ids;
    for (int r : rows) {
        CDS_Spxx.moveTo(r);
        ids << CDS_Spxx.asString(QStringLiteral("Goods_ID"));
    }
    const Packet p = goods::retypePacket(ids);
    // Number and caption are copied before the call, so the update of the rows below does not
    // depend on the node any more.
    const QString target = d->Num;
    const QString caption = node->text(0);
    const Saving saving(QStringLiteral("商品类别更改"), QStringLiteral("goodsretype:") + target);
    // One call carries the ids of all rows, and the list is not touched unless it succeeds.
    if (!CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Spxx_lb(res, target, p); })) {
        CDS_Spxx.moveTo(keep);
        return;
    }
    // Uses the row numbers gathered above a second time, so nothing in between may reorder or
    // refill CDS_Spxx. Moved rows stay listed until the next Query, whatever its category filter.
    for (int r : rows) {
        CDS_Spxx.moveTo(r);
        CDS_Spxx.edit();
        // The grid shows NoteName; Goods_Lx holds the category number that belongs to it, so the
        // two change together.
        CDS_Spxx.setValue(QStringLiteral("NoteName"), caption);
        CDS_Spxx.setValue(QStringLiteral("Goods_Lx"), target);
        CDS_Spxx.post();
    }
    CDS_Spxx.moveTo(keep);
}
