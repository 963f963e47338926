/*
 * Answers questions about stock, purchases and sales without changing any goods data. Each screen
 * follows one path: its filters go into a SQL text from the goods logic, Select_SQL fills a data
 * set, and the grid on that data set shows the rows. CategoryPicker keeps a category filter of its
 * own and emits picked, on which the stock and sales pages query again. The stock page opens the
 * movement dialog for its current row, and TF_Spgl_Cx serves purchases or sales depending on the
 * mode it is built with.
 */
#include "backoffice/goods/p_Spgl_Stock.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/goods/GoodsLogic.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shared/GoodsClassTree.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "platform/base/Clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The date as the queries take it: year first and with leading zeros, so the order of the texts is
// the order of the days.
QString day(const QDateEdit *d)
{
    return d->date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ---- category picker ----------------------------------------------------------

CategoryPicker::CategoryPicker(QWidget *parent) : QWidget(parent)
{
    QLabel *caption = ui::label(this, QStringLiteral("商品类型："));
    m_edit = ui::lineEdit(this, "AdvEditBtn_Lx", ui::kNotSaved);
    m_edit->setText(QStringLiteral("所有类型"));
    m_edit->setReadOnly(true);
    QPushButton *open = ui::button(this, "Button_Lx", QStringLiteral(">"));
    m_panel = new QWidget(this);
    m_tree = new QTreeWidget(m_panel);
    m_tree->setObjectName(QStringLiteral("RzTreeView1"));
    m_tree->setHeaderHidden(true);
    // The tree is filled once, when the picker is built; categories changed afterwards do not
    // reach this picker.
    goodsClassTree().fillOrRead(m_tree);
    if (m_tree->topLevelItemCount() > 0)
        m_tree->topLevelItem(0)->setExpanded(true);
    QPushButton *ok = ui::button(m_panel, "Button_LxOk", QStringLiteral("确定"));
    QPushButton *cancel = ui::button(m_panel, "Button_LxCancel", QStringLiteral("取消"));
    m_panel->setLayout(ui::column({m_tree, ui::row({ok, cancel})}));
    // The tree sits in a panel under the box and stays hidden until ">" shows it, so the closed
    // picker fits into a row of a page's bar.
    m_panel->hide();
    QVBoxLayout *v = ui::column({ui::row({caption, m_edit, open}), m_panel});
    // Without its own margins the picker lines up with the boxes beside it in the bar.
    v->setContentsMargins(0, 0, 0, 0);
    setLayout(v);
    connect(open, &QPushButton::clicked, m_panel, &QWidget::show);
    connect(ok, &QPushButton::clicked, this, [this] { Take(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { Take(); });
    // Cancel hides the panel and nothing more: the box and the filter keep the last category
    // taken, even if another node was clicked meanwhile.
    connect(cancel, &QPushButton::clicked, m_panel, &QWidget::hide);
}

// Takes the current node as the filter. The id is cleared first, so the node "所有类型", or no node,
// leaves it empty, which stands for all categories.
void CategoryPicker::Take()
{
    m_selectID.clear();
    if (QTreeWidgetItem *n = m_tree->currentItem()) {
        m_edit->setText(n->text(0));
        if (n->text(0) != QStringLiteral("所有类型"))
            m_selectID = GoodsClassSelectID(n);
    }
    m_panel->hide();
    // Comes last because the pages read selectID() while handling it. It is emitted for the same
    // category again too, which repeats the query.
    emit picked();
}

// ---- movement detail ----------------------------------------------------------------

TF_Spgl_StockMx::TF_Spgl_StockMx(const Input &in, QWidget *parent) : QDialog(parent), m_chainId(in.chainId)
{
    setObjectName(QStringLiteral("F_Spgl_StockMx"));
    setWindowTitle(QStringLiteral("库存变动明细"));
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    // The fields in order: number, name, stock, start and end. The period starts as today alone.
    m_state = {in.goodsId, in.goodsName, QString::number(in.stock), today, today};
    Label_Goods_ID = ui::label(this, QString(), "Label_Goods_ID");
    Label_Goods_Mc = ui::label(this, QString(), "Label_Goods_Mc");
    Label_Stock_Sl = ui::label(this, QString(), "Label_Stock_Sl");
    QHBoxLayout *bar = ui::row({});
    // Creates both date boxes, stores them in ds1 and ds2 and returns the query button, so render
    // and Query may not run before it.
    QPushButton *query = AddPeriodBar(this, bar, ds1, ds2, QStringLiteral("查询日期："), "ds1", "ds2");
    bar->addStretch();
    // Incoming and outgoing quantities have separate columns, each with its own sum in the footer.
    DataGrid *grid = lists::listGrid(this, "DBGridEh1", &CDS_Mx,
                                     {{"Date_Time", "日期", 130, lists::Foot::Caption}, {"ztsm", "变动说明", 80, lists::Foot::Count},
                                      {"Goods_ID", "商品编号", 80}, {"Goods_Mc", "商品名称", 120}, {"Goods_Tm", "商品条码", 100},
                                      {"Goods_dw", "单位", 50}, {"dj", "单价", 70}, {"rksl", "入库数量", 70, lists::Foot::Sum},
                                      {"cksl", "出库数量", 70, lists::Foot::Sum}, {"dzl", "折扣率", 60},
                                      {"zje", "总金额", 80, lists::Foot::Sum}, {"bz", "备注", 120}});
    AddGridMenu(grid, [this] { return windowTitle(); });
    setLayout(ui::column({ui::row({Label_Goods_ID, Label_Goods_Mc, Label_Stock_Sl}), bar, ui::stretched(grid)}));
    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    // render has to come before Query, because Query reads the period back from the date boxes.
    render();
    Query();
    // Every column in view, 入库数量 and 出库数量 too (a window is otherwise
    // opened at two thirds of the screen at most).
    resize(sizeHint());
}

// Brings back the two dates alone; number, name and stock are fixed when the dialog is built.
void TF_Spgl_StockMx::read()
{
    m_state.from = day(ds1);
    m_state.to = day(ds2);
}

void TF_Spgl_StockMx::render()
{
    screen::setText(Label_Goods_ID, QStringLiteral("商品编号：") + m_state.goodsId);
    screen::setText(Label_Goods_Mc, QStringLiteral("商品名称：") + m_state.goodsName);
    screen::setText(Label_Stock_Sl, QStringLiteral("库存数量：") + m_state.stock);
    screen::setDateText(ds1, m_state.from);
    screen::setDateText(ds2, m_state.to);
}

// Puts the dates onto the boxes as well as into the state; otherwise the read in Query would
// replace them with the old ones. It does not query.
void TF_Spgl_StockMx::setPeriod(const QDate &from, const QDate &to)
{
    m_state.from = from.toString(QStringLiteral("yyyy-MM-dd"));
    m_state.to = to.toString(QStringLiteral("yyyy-MM-dd"));
    render();
}

// Works from the boxes, so a date changed by hand counts without a signal of its own. The branch
// comes from m_chainId, set once from the input.
void TF_Spgl_StockMx::Query()
{
    read();
    Select_SQL(goods::movementSql(m_state.goodsId, m_chainId, m_state.from, m_state.to), CDS_Mx);
}

// ---- stock query ----------------------------------------------------------------------

TF_Spgl_Stock::TF_Spgl_Stock(QWidget *parent) : TListPage(QStringLiteral("F_Spgl_Stock"), parent)
{
    setWindowTitle(QStringLiteral("商品库存查询"));
    QLabel *chainCaption = ui::label(this, QStringLiteral("所属分店："));
    ComboBox_Chain = ui::comboBox(this, "ComboBox_Chain");
    QStringList ids;
    Load_Chain(ComboBox_Chain, ids);
    // Put in front after the branches are loaded, so index 0 means all of them; the handler below
    // and render rely on that.
    ComboBox_Chain->insertItem(0, QStringLiteral("所有分店"));
    ComboBox_Chain->setCurrentIndex(0);
    QLabel *searchCaption = ui::label(this, QStringLiteral("商品编码或名称："));
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    QPushButton *query = ui::button(this, "BitBtn1", QStringLiteral("查询"));
    m_picker = new CategoryPicker(this);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示禁用产品"));
    CheckBox2 = ui::checkBox(this, "CheckBox2", QStringLiteral("显示0库存产品"));
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Stock,
                                {{"Goods_ID", "商品编号", 80, lists::Foot::Caption}, {"Goods_Mc", "商品名称", 120, lists::Foot::Count},
                                 {"NoteName", "商品类型", 80}, {"Goods_Tm", "商品条码", 100}, {"Goods_dw", "单位", 50},
                                 {"Stock_Sl", "库存数量", 70, lists::Foot::Sum}, {"Goods_Xsje", "售价", 70},
                                 {"Goods_zt", "是否可用", 60}, {"Chain_Name", "所属分店", 90}});
    // 查看明细 导出 打印 退出; a double click shows the movements too.
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "Button_Print", "Button_Exit", "Button_Export"},
                        {},
                        {{"Button_Mx", QStringLiteral("查看明细"), [this] { DetailClick(); }}}};
    spec.order = {lists::Place::ownButton(0), lists::Place::Export, lists::Place::Print, lists::Place::Exit};
    spec.rowMenu = false; // the menu's "明细" follows the kit's items, below
    spec.pushButtons = true;
    const lists::ListBar bar = lists::listBar(this, DBGridEh1, spec);
    setLayout(ui::column({
        ui::row({chainCaption, ComboBox_Chain, searchCaption, AdvEdit1, query, m_picker, CheckBox1, CheckBox2}),
        bar.row,
        ui::stretched(DBGridEh1),
    }));
    // Created here instead of by listBar, so that "明细" can be added to it.
    QMenu *menu = AddGridMenu(DBGridEh1, [this] { return windowTitle(); });
    connect(menu->addAction(QStringLiteral("明细")), &QAction::triggered, this, [this] { DetailClick(); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { DetailClick(); });

    // activated fires for the operator's choice and not for setCurrentIndex, so render starts no
    // query. Choosing the same branch again does repeat it.
    connect(ComboBox_Chain, &QComboBox::activated, this, [this](int i) {
        // Index 0 becomes an empty name, the state's way of saying all branches; any other index
        // gives the branch name that stockSql filters by.
        m_state.chainName = i <= 0 ? QString() : ComboBox_Chain->itemText(i);
        Query();
    });
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this](const QString &t) { m_state.search = t; });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Query(); });
    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    // After the query the cursor goes to the search box, so the operator can type on without the
    // mouse.
    connect(m_picker, &CategoryPicker::picked, this, [this] {
        Query();
        AdvEdit1->setFocus();
    });
    // As clicked ignores setChecked, setting both boxes from the state in render leads to no
    // query.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        m_state.showDisabled = on;
        Query();
    });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) {
        m_state.showZero = on;
        Query();
    });
    SetDBGrid(this);
    restoreLayouts();
}

// Replaces the filters and shows them without querying. The category is not part of State: it
// stays in the picker and still counts at the next Query.
void TF_Spgl_Stock::setState(const State &s)
{
    m_state = s;
    render();
}

void TF_Spgl_Stock::render()
{
    const int i = m_state.chainName.isEmpty() ? 0 : ComboBox_Chain->findText(m_state.chainName);
    // findText gives -1 for a name not in the box, and -1 would leave the box blank, so it shows
    // the first entry instead.
    ComboBox_Chain->setCurrentIndex(i < 0 ? 0 : i);
    if (AdvEdit1->text() != m_state.search)
        AdvEdit1->setText(m_state.search);
    CheckBox1->setChecked(m_state.showDisabled);
    CheckBox2->setChecked(m_state.showZero);
}

// Combines the state with the picker's category. Here the branch goes in by name, while the
// purchase and sales queries use Chain_ID.
void TF_Spgl_Stock::Query()
{
    Select_SQL(goods::stockSql(m_state.chainName, m_picker->selectID(), m_state.search, m_state.showDisabled, m_state.showZero),
               CDS_Stock);
}

void TF_Spgl_Stock::DetailClick()
{
    // The page opens without having queried, so there may be no data set or no row to show
    // movements for.
    if (!CDS_Stock.active() || CDS_Stock.currentRow() < 0)
        return;
    // The movements of the stock row's own branch.
    TF_Spgl_StockMx dlg({CDS_Stock.asString(QStringLiteral("Goods_ID")), CDS_Stock.asString(QStringLiteral("Goods_Mc")),
                         CDS_Stock.asString(QStringLiteral("Chain_ID")), CDS_Stock.asFloat(QStringLiteral("Stock_Sl"))},
                        this);
    lists::execDialog(&dlg);
}

// ---- purchase and sales queries ------------------------------------------------------------

TF_Spgl_Cx::TF_Spgl_Cx(Mode mode, QWidget *parent)
    : TListPage(mode == Mode::Purchases ? QStringLiteral("F_Spgl_Jhcx") : QStringLiteral("F_Spgl_Xfcx"), parent)
{
    m_state.mode = mode;
    // The mode is fixed from here on: it chooses the titles, the columns, the tabs and later the
    // queries.
    const bool sales = mode == Mode::Sales;
    setWindowTitle(sales ? QStringLiteral("商品消费查询") : QStringLiteral("商品采购查询"));
    QHBoxLayout *bar = ui::row({});
    QPushButton *query = AddPeriodBar(this, bar, ds1, ds2, QStringLiteral("查询日期："), "ds1", "ds2");
    ui::add(bar, {ui::label(this, QStringLiteral("商品编码或名称："))});
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    ui::add(bar, {AdvEdit1});
    // The picker exists in sales mode alone, so m_picker may be used nowhere but on the sales
    // path, as Query does.
    if (sales) {
        m_picker = new CategoryPicker(this);
        ui::add(bar, {m_picker});
        connect(m_picker, &CategoryPicker::picked, this, [this] {
            Query();
            AdvEdit1->setFocus();
        });
    }
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // One quantity caption serves both grids, so the summary and the detail name the column alike.
    const char *qty = sales ? "消费数量" : "进货数量";
    DBGridEh1 = lists::listGrid(PageControl1, "DBGridEh1", &CDS_Hz,
                                {{"Goods_ID", "商品编号", 80, lists::Foot::Caption}, {"Goods_Mc", "商品名称", 120, lists::Foot::Count},
                                 {"Goods_dw", "单位", 50}, {"sl", qty, 70, lists::Foot::Sum}, {"zje", "总金额", 80, lists::Foot::Sum}});
    // The columns are put together in steps, so the discount rate of a sale lands between unit
    // price and total; purchases go without it.
    QVector<lists::Column> detail{{"Date_Time", "日期", 130}, {"ztsm", "变动说明", 80}, {"Goods_ID", "商品编号", 80},
                                  {"Goods_Mc", "商品名称", 120}, {"Goods_Tm", "商品条码", 100}, {"Goods_dw", "单位", 50},
                                  {"sl", qty, 70, lists::Foot::Sum}, {"dj", "单价", 70}};
    if (sales)
        detail.append({"dzl", "折扣率", 60});
    detail.append(QVector<lists::Column>{{"zje", "总金额", 80, lists::Foot::Sum}, {"U_Name", "操作员", 70}, {"bz", "备注", 120}});
    DBGridEh2 = lists::listGrid(PageControl1, "DBGridEh2", &CDS_Mx, detail);
    // The summary has to be added first: the printed choice below takes tab 0 for DBGridEh1.
    PageControl1->addTab(DBGridEh1, sales ? QStringLiteral("商品消费汇总") : QStringLiteral("商品采购汇总"));
    PageControl1->addTab(DBGridEh2, sales ? QStringLiteral("商品消费明细") : QStringLiteral("商品采购明细"));
    setLayout(ui::column({bar, ui::stretched(PageControl1)}));
    // Reads the tab's caption when it is called, so the title follows the tab shown at that
    // moment.
    auto title = [this] { return PageControl1->tabText(PageControl1->currentIndex()); };
    // 导出 打印 退出 after the query bar, on the shown tab's grid.
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "Button_Print", "Button_Exit", "Button_Export"}};
    spec.order = lists::exportPrintExit();
    spec.pushButtons = true;
    spec.rowMenu = false; // a menu for each grid, below
    spec.printed = [this] { return PageControl1->currentIndex() == 0 ? DBGridEh1 : DBGridEh2; };
    spec.printTitle = title;
    // Puts the buttons into the existing period bar instead of a row of their own, so the row
    // returned by listBar is not needed.
    spec.row = bar;
    lists::listBar(this, DBGridEh1, spec);
    for (DataGrid *g : {DBGridEh1, DBGridEh2})
        AddGridMenu(g, title);
    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this](const QString &t) { m_state.search = t; });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Query(); });
    SetDBGrid(this);
    restoreLayouts();
}

// The period lives in the date boxes alone, without a copy in the state, and Query reads it there.
// The caller runs Query afterwards.
void TF_Spgl_Cx::setPeriod(const QDate &from, const QDate &to)
{
    ds1->setDate(from);
    ds2->setDate(to);
}

// Sets the text and shows it; like setPeriod it starts no query.
void TF_Spgl_Cx::setSearch(const QString &text)
{
    m_state.search = text;
    render();
}

void TF_Spgl_Cx::render()
{
    screen::setText(AdvEdit1, m_state.search);
}

// Fills both data sets each time, so the summary and the detail rest on the same filters and
// switching tabs needs no query.
void TF_Spgl_Cx::Query()
{
    // Read once for both queries, so the two tabs cover the same period.
    const QString from = day(ds1), to = day(ds2);
    if (m_state.mode == Mode::Purchases) {
        Select_SQL(goods::purchaseSummarySql(Chain_ID, from, to, m_state.search), CDS_Hz);
        Select_SQL(goods::purchaseDetailSql(Chain_ID, from, to, m_state.search), CDS_Mx);
    } else {
        // An empty id, from "所有类型" or an untouched picker, stands for all categories.
        const QString cats = m_picker->selectID();
        Select_SQL(goods::salesSummarySql(Chain_ID, from, to, cats, m_state.search), CDS_Hz);
        Select_SQL(goods::salesDetailSql(Chain_ID, from, to, cats, m_state.search), CDS_Mx);
    }
}
