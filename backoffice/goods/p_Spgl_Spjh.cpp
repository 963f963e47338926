/*
 * Collects purchase or return lines in memory and sends them to the server as one packet. The page
 * queries a pick list by search text and category; adding a pick or editing a chosen line opens
 * the line dialog through runLineDialog(), and an accepted result goes into m_state.lines. That
 * vector is the master copy: render() reloads CDS_SelectSpxx from it, so code that changes the
 * lines has to call render() afterwards. The mode decides the wording and which server method
 * SaveClick() calls, while the lines are gathered alike in both.
 */
#include "backoffice/goods/p_Spgl_Spjh.h"
#include "contract/Money.h"

#include "contract/packets/GoodsPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/GoodsClassTree.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "core/lists/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Two decimals for the quantity box, so a proposed 1 appears as 1.00.
QString fixed2(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// Return mode changes the title and the captions of the price and quantity boxes; the reading and
// the checks are the same as for a purchase.
TF_Spgl_SpjhAdd::TF_Spgl_SpjhAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Spgl_SpjhAdd"));
    setWindowTitle(in.isReturn ? QStringLiteral("采购退货") : QStringLiteral("采购进货"));
    m_state.isReturn = in.isReturn;
    m_state.price = in.line.price;
    m_state.quantity = in.line.quantity;
    QLabel *id = ui::label(this, in.line.id, "Label_id");
    QLabel *name = ui::label(this, in.line.name, "Label_Spmc");
    QLabel *unit = ui::label(this, in.line.unit, "Label_dw");
    QLabel *stock = ui::label(this, QString::number(in.line.stock), "Label_kcsl");
    QLabel *reference = ui::label(this, Money::fromDouble(in.line.referencePrice).toText(), "Label_jhje");
    // The proposals, typed over from here on.
    AdvEdit_Jhje = ui::amountBox(this, "AdvEdit_Jhje");
    AdvEdit_Jhje->setText(Money::fromDouble(m_state.price).toText());
    // Stock moves in parts of a unit too; a negative line takes goods back.
    AdvEdit_jhsl = ui::amountBox(this, "AdvEdit_jhsl", true);
    AdvEdit_jhsl->setText(fixed2(m_state.quantity));
    Label_zje = ui::label(this, QString(), "Label_zje");
    QFormLayout *f = ui::form({{QStringLiteral("商品编号："), id},
                               {QStringLiteral("商品名称："), name},
                               {QStringLiteral("单位："), unit},
                               {QStringLiteral("库存数量："), stock},
                               {QStringLiteral("参考进价："), reference},
                               {in.isReturn ? QStringLiteral("退货单价：") : QStringLiteral("进货单价："), AdvEdit_Jhje},
                               {in.isReturn ? QStringLiteral("退货数量：") : QStringLiteral("进货数量："), AdvEdit_jhsl},
                               {QStringLiteral("合计金额："), Label_zje}});
    QHBoxLayout *foot =
        ui::row({ui::stretch(), ui::button(this, "Button_Save", QStringLiteral("保存"), [this] { SaveClick(); }),
                 ui::button(this, "Button_Exit", QStringLiteral("退出(Esc)"), [this] { reject(); })});
    QLabel *history = ui::label(this, QStringLiteral("进货记录"));
    DataGrid *grid = lists::listGrid(this, "DBGridEh1", &CDS_jhjl,
                                     {{"Date_Time", "进货日期", 130, lists::Foot::Caption}, {"dj", "进货单价", 70, lists::Foot::Count},
                                      {"sl", "数量", 60, lists::Foot::Sum}, {"zje", "总金额", 80, lists::Foot::Sum}});
    setLayout(ui::column({f, foot, history, ui::stretched(grid)}));
    // The earlier purchases of these goods for the branch in in.chainId, which the page fills in
    // before it makes the dialog.
    Select_SQL(goods::purchaseHistorySql(in.line.id, in.chainId), CDS_jhjl);

    // read() has to come first, because render() shows the total that read() has just worked out.
    auto typed = [this] {
        read();
        render();
    };
    connect(AdvEdit_Jhje, &QLineEdit::textChanged, this, typed);
    connect(AdvEdit_jhsl, &QLineEdit::textChanged, this, typed);
    connect(AdvEdit_jhsl, &QLineEdit::returnPressed, this, [this] { SaveClick(); });
    // The boxes were filled before their signals were connected, so the first total needs this
    // call.
    typed();
}

// Takes both boxes into m_state and works out the total from them. The total becomes empty text
// while either box holds no usable number, so a half-typed entry does not leave the previous total
// standing.
void TF_Spgl_SpjhAdd::read()
{
    m_state.price = ui::amountOf(AdvEdit_Jhje);
    m_state.quantity = ui::amountOf(AdvEdit_jhsl);
    // No total of a price or quantity the save refuses.
    m_state.total = ui::holdNumbers({AdvEdit_Jhje, AdvEdit_jhsl})
                        ? packets::purchaseLineTotal(m_state.price, m_state.quantity).toText()
                        : QString();
}

void TF_Spgl_SpjhAdd::render()
{
    screen::setText(Label_zje, m_state.total);
}

// Holds what the last read() took. SaveClick() reads once more before it accepts, so after
// acceptance this matches the boxes.
TF_Spgl_SpjhAdd::Result TF_Spgl_SpjhAdd::outcome() const
{
    return {m_state.price, m_state.quantity};
}

// Checks in turn that the boxes hold numbers, that the quantity is allowed and that the total is
// acceptable. A failed check returns with the dialog still open, so the entry can be corrected;
// accept() is reached when all three pass.
void TF_Spgl_SpjhAdd::SaveClick()
{
    if (!ui::checkNumberBoxes(this))
        return;
    read();
    render();
    // An empty text means that the quantity is accepted; otherwise the text is the reason to show.
    const QString refusal = goods::checkPurchaseQuantity(m_state.quantity);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        AdvEdit_jhsl->setFocus();
        return;
    }
    if (!ui::checkTotal(AdvEdit_jhsl, QStringLiteral("合计金额"), packets::purchaseLineTotal(m_state.price, m_state.quantity)))
        return;
    accept();
}

// Builds both halves of the page, connects them and then fills them. The tree, the grids and the
// search box have to exist before the calls at the end, as Query() and render() work on them.
TF_Spgl_Spjh::TF_Spgl_Spjh(Mode mode, QWidget *parent)
    : TListPage(mode == Mode::Purchase ? QStringLiteral("F_Spgl_Spjh") : QStringLiteral("F_Spgl_Spth"), parent)
{
    m_state.mode = mode;
    setWindowTitle(mode == Mode::Purchase ? QStringLiteral("商品进货") : QStringLiteral("采购退货"));
    auto *split = new QSplitter(this);
    setLayout(ui::row({split}));

    auto *left = new QWidget(split);
    QLabel *search = ui::label(left, QStringLiteral("商品编码或名称："));
    AdvEdit2 = ui::lineEdit(left, "AdvEdit2", ui::kNotSaved);
    QPushButton *add = ui::button(left, "Button1", QStringLiteral("添加所选商品"));
    auto *pick = new QSplitter(Qt::Horizontal, left);
    RzTreeView1 = new QTreeWidget(pick);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    DBGridEh1 = lists::listGrid(pick, "DBGridEh1", &CDS_Spxx,
                                {{"Goods_ID", "商品编号", 80, lists::Foot::Caption}, {"Goods_Mc", "商品名称", 120, lists::Foot::Count},
                                 {"NoteName", "商品类型", 80}, {"Goods_dw", "单位", 50}, {"Goods_Jhje", "参考进价", 70},
                                 {"Stock_Sl", "库存数量", 70, lists::Foot::Sum}});
    left->setLayout(ui::column({ui::row({search, AdvEdit2, add}), ui::stretched(pick)}));

    auto *right = new QWidget(split);
    QLabel *chosen = ui::label(right, QStringLiteral("选中的商品"));
    DBGridEh2 = lists::listGrid(right, "DBGridEh2", &CDS_SelectSpxx,
                                {{"Goods_ID", "商品编号", 80}, {"Goods_Mc", "商品名称", 120}, {"NoteName", "商品类型", 80},
                                 {"Goods_dw", "单位", 50}, {"dj", "单价", 70}, {"sl", "数量", 60, lists::Foot::Sum},
                                 {"zje", "总金额", 80, lists::Foot::Sum}});
    // 修改 (also a double click on a chosen line) 删除 保存 退出.
    lists::BarSpec spec{{nullptr, "Button_Edit", "Button_Delete", nullptr, "Button_Exit", nullptr},
                        {{}, [this] { EditClick(); }, [this] { DeleteClick(); }},
                        {{"Button_Save", QStringLiteral("保存"), [this] { SaveClick(); }}}};
    spec.order = {lists::Place::Edit, lists::Place::Remove, lists::Place::ownButton(0), lists::Place::Exit};
    spec.pushButtons = true;
    spec.rowMenu = false;
    const lists::ListBar bar = lists::listBar(right, DBGridEh2, spec);
    right->setLayout(ui::column({chosen, ui::stretched(DBGridEh2), bar.row}));
    // The pick list takes the room: the tree stays narrow and the chosen
    // lines share the rest, so that 参考进价 and 库存数量 stay in view;
    // the chosen lines get room for all their columns, 总金额 too, where
    // the window is wide enough for both (shareWidth).
    m_split = split;
    // Once the operator has dragged the handle, shareWidth() leaves the division alone.
    connect(split, &QSplitter::splitterMoved, this, [this] { m_splitMoved = true; });
    split->setSizes({700, 300});
    split->setStretchFactor(0, 7);
    split->setStretchFactor(1, 3);
    pick->setSizes({110, 590});
    pick->setStretchFactor(0, 0);
    pick->setStretchFactor(1, 1);
    CDS_SelectSpxx.createDataSet(packets::purchaseLineFields());

    connect(AdvEdit2, &QLineEdit::textChanged, this, [this](const QString &t) { SetSearch(t); });
    // The query has already run for the typed text, so the record count belongs to it. One hit
    // leaves nothing to choose and is added at once, several move the focus to the list, and none
    // selects the text so that the next key replaces it.
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] {
        if (CDS_Spxx.recordCount() == 1)
            AddClick();
        else if (CDS_Spxx.recordCount() > 1)
            DBGridEh1->view()->setFocus();
        else
            AdvEdit2->selectAll();
    });
    connect(RzTreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *n) { SelectNode(n); });
    connect(add, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { AddClick(); });
    ui::pickerKeys(DBGridEh1, AdvEdit2, [this] { AddClick(); });

    goodsClassTree().fillOrRead(RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    SetDBGrid(this);
    Query();
    restoreLayouts();
    render();
}

// Search text and category go into the query together, so changing one keeps the other in force.
void TF_Spgl_Spjh::Query()
{
    Select_SQL(goods::pickListSql(Chain_ID, m_state.search, m_state.selectID), CDS_Spxx);
}

// The comparison also ends a loop: SetSearch("ab") from code stores "ab", render() puts it into
// the box, the box's textChanged calls back here with "ab", and that inner call returns. The query
// so runs once per change.
void TF_Spgl_Spjh::SetSearch(const QString &text)
{
    if (m_state.search == text)
        return;
    m_state.search = text;
    render();
    Query();
}

void TF_Spgl_Spjh::SelectNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_state.selectID = GoodsClassSelectID(node);
    Query();
}

// Runs the line dialog and writes *out on acceptance alone; after a cancel it is untouched. Mode
// and branch are set here on the copy of in, which is why callers pass false and an empty chainId.
int TF_Spgl_Spjh::runLineDialog(TF_Spgl_SpjhAdd::Input in, goods::PurchaseLine *out)
{
    in.isReturn = m_state.mode == Mode::Return;
    in.chainId = Chain_ID;
    TF_Spgl_SpjhAdd dlg(in, this);
    const int r = lists::execDialog(&dlg);
    // Goods data comes from the line passed in; price and quantity are replaced by what was typed.
    if (r == QDialog::Accepted) {
        *out = in.line;
        out->price = dlg.outcome().price;
        out->quantity = dlg.outcome().quantity;
    }
    return r;
}

// Copies the current pick-list row into a new line and proposes the reference price and a quantity
// of 1. Does nothing without an open list and a current row. Picking the same goods twice makes
// two lines, as they are appended without a search for an earlier one.
void TF_Spgl_Spjh::AddClick()
{
    if (!CDS_Spxx.active() || CDS_Spxx.currentRow() < 0)
        return;
    goods::PurchaseLine l;
    l.id = CDS_Spxx.asString(QStringLiteral("Goods_ID"));
    l.name = CDS_Spxx.asString(QStringLiteral("Goods_Mc"));
    l.unit = CDS_Spxx.asString(QStringLiteral("Goods_dw"));
    l.category = CDS_Spxx.asString(QStringLiteral("NoteName"));
    l.stock = CDS_Spxx.asFloat(QStringLiteral("Stock_Sl"));
    l.referencePrice = CDS_Spxx.asFloat(QStringLiteral("Goods_Jhje"));
    l.price = l.referencePrice;
    l.quantity = 1;
    goods::PurchaseLine done;
    if (runLineDialog({false, l, QString()}, &done) != QDialog::Accepted)
        return;
    m_state.lines << done;
    render();
    // render() keeps the row that was current before, so the move to the new line has to follow
    // it.
    CDS_SelectSpxx.last();
}

// The grid's row number serves as the index into m_state.lines, so CDS_SelectSpxx has to list the
// lines in the vector's order. DeleteClick() relies on the same.
void TF_Spgl_Spjh::EditClick()
{
    const int row = CDS_SelectSpxx.currentRow();
    if (row < 0 || row >= m_state.lines.size())
        return;
    goods::PurchaseLine done;
    if (runLineDialog({false, m_state.lines[row], QString()}, &done) != QDialog::Accepted)
        return;
    m_state.lines[row] = done;
    render();
    CDS_SelectSpxx.moveTo(row);
}

void TF_Spgl_Spjh::DeleteClick()
{
    const int row = CDS_SelectSpxx.currentRow();
    // The row is tested before the question, so nothing is asked when no line is chosen.
    if (row < 0 || row >= m_state.lines.size() || !msg::ask(QStringLiteral("是否要删除该进货信息?")))
        return;
    m_state.lines.removeAt(row);
    render();
}

// Sends the whole list in one call. The lines are cleared after a success alone, and the pick list
// is then queried again so that its stock figures are read anew.
void TF_Spgl_Spjh::SaveClick()
{
    if (m_state.lines.isEmpty()) {
        msg::info(QStringLiteral("请选择要进货的商品！"));
        return;
    }
    const Packet p = goods::purchasePacket(m_state.lines);
    const bool isReturn = m_state.mode == Mode::Return;
    // Has to be alive during CallServer, since it names the save that the call belongs to.
    const Saving saving(isReturn ? QStringLiteral("商品退货") : QStringLiteral("商品进货"));
    if (!CallServer([&](TServerMethods1Client &s, QString &r) {
            return isReturn ? s.Update_Goods_Th(r, p, Chain_ID, Chain_Name, U_Name)
                            : s.Update_Goods_Jh(r, p, Chain_ID, Chain_Name, U_Name);
        }))
        return; // the list stays for another try
    msg::info(QStringLiteral("保存完成！"));
    m_state.lines.clear();
    render();
    Query();
}

void TF_Spgl_Spjh::render()
{
    // Setting equal text would still move the cursor to the end, which would disturb typing in the
    // middle of the word.
    if (AdvEdit2->text() != m_state.search)
        AdvEdit2->setText(m_state.search);
    const int keep = CDS_SelectSpxx.currentRow();
    CDS_SelectSpxx.loadPacket(goods::purchasePacket(m_state.lines));
    // Reloading loses the current row, so it is put back, held to the last row. With three lines
    // and row 2 deleted, min(2, 1) selects row 1.
    if (keep >= 0)
        CDS_SelectSpxx.moveTo(std::min(keep, CDS_SelectSpxx.recordCount() - 1));
}

void TF_Spgl_Spjh::resizeEvent(QResizeEvent *event)
{
    TListPage::resizeEvent(event);
    shareWidth();
}

// Gives both halves their columns' width plus a share of what is left over. It runs again on each
// resize until the operator moves the handle, and does nothing before the splitter has its two
// halves.
void TF_Spgl_Spjh::shareWidth()
{
    if (m_splitMoved || !m_split || m_split->count() != 2)
        return;
    // The handle takes some of the splitter's width, which neither half can use.
    const int room = m_split->width() - m_split->handleWidth();
    if (room <= 0)
        return;
    auto sideMargins = [](QWidget *w) {
        const QMargins m = w->layout() ? w->layout()->contentsMargins() : QMargins();
        return m.left() + m.right();
    };
    QWidget *left = m_split->widget(0);
    QWidget *right = m_split->widget(1);
    // The tree counts with its present width and the pick list with the width of its columns.
    const int needLeft = RzTreeView1->width() + DBGridEh1->columnsWidth() + sideMargins(left) + 8;
    const int needRight = DBGridEh2->columnsWidth() + sideMargins(right);
    if (needLeft + needRight > room)
        return; // a narrow window: the split as it is, the pick list first
    // What is left over goes seven to three, as the stretch factors share it.
    const int extra = room - needLeft - needRight;
    // With room 1300, needLeft 800 and needRight 400, extra is 100: the left gets 870 and the
    // right 430. The right side takes the remainder, so no pixel is lost to the whole-number
    // division.
    const int leftWidth = needLeft + extra * 7 / 10;
    // Keeps this resizing from being taken for the operator's own move, which would set
    // m_splitMoved and end the sharing.
    const QSignalBlocker quiet(m_split);
    m_split->setSizes({leftWidth, room - leftWidth});
}
