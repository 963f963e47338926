/*
 * Sells goods to the member shown at the front desk, takes goods back, and settles bills left on
 * account. openSale collects the member's values, has the password step pass, reads the balance
 * and then runs TF_Hyxf_Add as a modal dialog; registerSaleActions ties it to the desk's buttons.
 * In that dialog the handlers change m_state and then render, and the cart grid is a copy of
 * m_state.lines reloaded on each render, so a grid row and a list index mean the same line. Paying
 * runs in a fixed order: checks, questions, cash or scanned payment, save, receipt, message,
 * close. TF_Hyxf_Fk works out the change for a cash payment and TF_Hyxf_Xgxf edits one cart line;
 * the caller takes over their outcome after an accept and drops it on a cancel.
 */
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "members/logic/MoneyLogic.h"

#include "contract/packets/GoodsPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/ScreenKit.h"
#include "core/logic/PublicText.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/goods/GoodsLogic.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "members/logic/FrontDeskLogic.h"
#include "core/shared/TF_Hyxf_Mm.h"
#include "members/frontdesk/p_Hyxf.h"
#include "core/lists/PickerKit.h"
#include "members/members.h"
#include "members/pickers/p_SelectYg.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// Format 'f' keeps plain decimals where another format could switch to an exponent: 1 becomes
// "1.00", and 1000000 becomes "1000000.00".
QString fixed(double v, int decimals = 2)
{
    return QString::number(v, 'f', decimals);
}

} // namespace

// ---- cash --------------------------------------------------------------------

TF_Hyxf_Fk::TF_Hyxf_Fk(Money due, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hyxf_Fk"));
    setWindowTitle(QStringLiteral("付款"));
    // Set before the first render and before change() can run, as both work from the amount due.
    m_state.due = due;
    AdvEdit_Yfje = ui::amountBox(this, "AdvEdit_Yfje");
    AdvEdit_Yfje->setEnabled(false);
    AdvEdit_Fkje = ui::amountBox(this, "AdvEdit_Fkje");
    AdvEdit_Fkje->setText(due.toText()); // the tender proposed: the amount due
    AdvEdit_Zlje = ui::amountBox(this, "AdvEdit_Zlje", true);
    AdvEdit_Zlje->setReadOnly(true);
    auto *ok = ui::button(this, "Button_Ok", QStringLiteral("确定(F5)"), [this] { OkClick(); });
    auto *exit = ui::button(this, "Button_Exit", QStringLiteral("退出(Esc)"), [this] { reject(); });
    setLayout(ui::form({{QStringLiteral("应付金额："), AdvEdit_Yfje},
                        {QStringLiteral("实付金额："), AdvEdit_Fkje},
                        {QStringLiteral("找零金额："), AdvEdit_Zlje},
                        {QString(), ui::row({ok, exit})}}));
    // Connected after the proposed amount is filled in, so that filling does not run it. While the
    // text is not a number, as in the middle of typing, the change is nullopt and its box goes
    // blank instead of showing a wrong sum.
    connect(AdvEdit_Fkje, &QLineEdit::textChanged, this, [this] {
        m_state.change = ui::holdNumbers({AdvEdit_Fkje}) ? std::optional(change()) : std::nullopt;
        render();
    });
    connect(AdvEdit_Fkje, &QLineEdit::returnPressed, this, [this] { OkClick(); });
    connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this, [this] { OkClick(); });
    render();
}

void TF_Hyxf_Fk::render()
{
    screen::setText(AdvEdit_Yfje, m_state.due.toText());
    // A negative change is shown as it is: with 80.00 due and 50 typed the box holds minus 30.00,
    // and the refusal waits until OK.
    screen::setText(AdvEdit_Zlje, m_state.change ? m_state.change->toText() : QString());
}

void TF_Hyxf_Fk::setTendered(const QString &text)
{
    AdvEdit_Fkje->setText(text);
}

// Worked out from the box at each call, not taken from m_state.change, so OkClick judges the text
// as it stands. With 80.00 due, 100 typed gives 20.00, 80 gives zero and 50 gives minus 30.00. The
// subtraction is done in Money, so no binary fraction can turn an exact payment into a shortfall.
Money TF_Hyxf_Fk::change() const
{
    return Money::fromDouble(ui::amountOf(AdvEdit_Fkje)) - m_state.due;
}

// The box must hold a number before change() reads it. Exactly the amount due passes, as zero is
// not negative; a shortfall keeps the dialog open with the focus back in the box.
void TF_Hyxf_Fk::OkClick()
{
    if (!ui::checkNumbers({{AdvEdit_Fkje, QStringLiteral("实付金额")}}))
        return;
    if (change().isNegative()) {
        msg::info(QStringLiteral("付款金额不能小于应付金额！"));
        AdvEdit_Fkje->setFocus();
        return;
    }
    accept();
}

// ---- line edit -------------------------------------------------------------------

TF_Hyxf_Xgxf::TF_Hyxf_Xgxf(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hyxf_Xgxf"));
    setWindowTitle(QStringLiteral("修改消费信息"));
    const sale::CartLine &line = in.line;
    // The edit works on the dialog's own line. The cart's line changes when EditClick writes the
    // outcome back, so a cancel needs no undo.
    m_state.line = line;
    m_state.total = line.total();
    auto *info = ui::groupBox(this, QStringLiteral("商品信息"));
    info->setLayout(ui::form({{QStringLiteral("商品编号："), ui::label(info, line.spid)},
                              {QStringLiteral("商品名称："), ui::label(info, line.spmc)},
                              {QStringLiteral("商品类型："), ui::label(info, line.splx)},
                              {QStringLiteral("销售单价："), ui::label(info, money::money2(line.ydj))}}));
    auto *change = ui::groupBox(this, QStringLiteral("修改内容"));
    // The boxes start at the line's values; the operator's changes are read on OK.
    AdvEdit_dj = ui::amountBox(change, "AdvEdit_dj");
    AdvEdit_dj->setText(money::money2(line.dj));
    // Without the right to change prices the box is read-only but still takes part: the total and
    // OkClick read the price from it either way.
    AdvEdit_dj->setReadOnly(!in.priceEditable);
    // A line sells at least one piece.
    AdvEdit_sl = ui::countBox(change, "AdvEdit_sl", 1);
    ui::keepWholePart(AdvEdit_sl); // "2.5" keeps 2 pieces
    AdvEdit_sl->setText(QString::number(line.sl));
    AdvEdit_dzl = ui::rateBox(change, "AdvEdit_dzl");
    AdvEdit_dzl->setText(QString::number(line.dzl));
    AdvEdit_zje = ui::amountBox(change, "AdvEdit_zje");
    AdvEdit_zje->setEnabled(false);
    AdvComboBox_Yg = ui::comboBox(change, "AdvComboBox_Yg");
    // The empty first entry lets a line have no staff member.
    AdvComboBox_Yg->addItem(QString());
    Load_Ygxx(AdvComboBox_Yg, QString(), 0);
    AdvComboBox_Yg->setCurrentText(line.yg);
    // Staff can be chosen just for goods whose kcsp is not 0, the same test that decides in
    // addLine whether a staff member may be asked for.
    AdvComboBox_Yg->setEnabled(line.kcsp != 0);
    change->setLayout(ui::form({{QStringLiteral("消费单价："), AdvEdit_dj},
                                {QStringLiteral("消费数量："), AdvEdit_sl},
                                {QStringLiteral("折扣率："), AdvEdit_dzl},
                                {QStringLiteral("合计金额："), AdvEdit_zje},
                                {QStringLiteral("服务员工："), AdvComboBox_Yg}}));
    auto *ok = ui::button(this, "Button_Ok", QStringLiteral("确定"), [this] { OkClick(); });
    auto *exit = ui::button(this, "Button_Exit", QStringLiteral("退出(Esc)"), [this] { reject(); });
    setLayout(ui::column({info, change, ui::row({ok, exit})}));
    // Run by each of the three number boxes. One unreadable box is enough to blank the total,
    // since a sum from the other two would mislead. It is connected after the boxes are filled, so
    // the total first shown is the line's own.
    auto update = [this] {
        m_state.total = ui::holdNumbers({AdvEdit_dj, AdvEdit_sl, AdvEdit_dzl}) ? std::optional(boxTotal()) : std::nullopt;
        render();
    };
    for (QLineEdit *e : {AdvEdit_dj, AdvEdit_sl, AdvEdit_dzl})
        connect(e, &QLineEdit::textChanged, this, update);
    // Enter in the last number box goes on to the staff list where it can be used; where it is
    // disabled there is nothing left to fill in, so Enter confirms.
    connect(AdvEdit_dzl, &QLineEdit::returnPressed, this, [this] {
        if (AdvComboBox_Yg->isEnabled())
            AdvComboBox_Yg->setFocus();
        else
            OkClick();
    });
    render();
}

// Reads the boxes afresh, so the running total and the limit check in OkClick use one calculation.
// The arguments go in as quantity, price, rate, which is not the order of the boxes on screen.
Money TF_Hyxf_Xgxf::boxTotal() const
{
    return packets::saleLineTotal(ui::countOf(AdvEdit_sl), ui::amountOf(AdvEdit_dj), ui::rateOf(AdvEdit_dzl));
}

void TF_Hyxf_Xgxf::render()
{
    screen::setText(AdvEdit_zje, m_state.total ? m_state.total->toText() : QString());
}

// The number check comes first, because the limit check and applyEdit both read the boxes. An
// empty text from amountLimitRefusal means the total is accepted; any other text is shown and the
// line stays unedited.
void TF_Hyxf_Xgxf::OkClick()
{
    if (!ui::checkNumbers({{AdvEdit_dj, QStringLiteral("消费单价")},
                           {AdvEdit_sl, QStringLiteral("消费数量")},
                           {AdvEdit_dzl, QStringLiteral("折扣率")}}))
        return;
    const QString tooMuch = sale::amountLimitRefusal(QStringLiteral("合计金额"), boxTotal());
    if (!tooMuch.isEmpty()) {
        msg::info(tooMuch);
        AdvEdit_sl->setFocus();
        return;
    }
    sale::applyEdit(m_state.line, ui::amountOf(AdvEdit_dj), ui::countOf(AdvEdit_sl), ui::rateOf(AdvEdit_dzl),
                    AdvComboBox_Yg->currentText());
    accept();
}

// ---- the sale -----------------------------------------------------------------------

TF_Hyxf_Add::TF_Hyxf_Add(const Input &in, QWidget *parent)
    : QDialog(parent), m_in(in), m_order(QStringLiteral("商品消费"), in.card)
{
    setObjectName(QStringLiteral("F_Hyxf_Add"));
    const bool isReturn = in.mode == packets::SaleReturn;
    setWindowTitle(isReturn ? QStringLiteral("会员退货") : QStringLiteral("会员消费"));
    // The list is read in order: the boxes are made top to bottom.
    setLayout(ui::column({buildMemberBox(), ui::stretched(buildGoodsBox(), 1), buildPickPanel(),
                          buildPayBox(isReturn)}));

    // From here on the widgets built above are used, so this must follow the layout. If the
    // payment methods cannot be loaded, the reason is shown and the dialog still opens; the other
    // ways to pay do not need the list.
    QString why;
    if (!Load_Fkfs(AdvComboBox_Fkfs, &why))
        msg::info(why);
    // The state takes the setting itself, while the box shows it with two decimals. The box's
    // value replaces it once the operator types there.
    m_state.pointsRate = Xtcs_Hyxfjf;
    // Paying by card needs a balance; a return may always go back to the card.
    m_state.pay = in.knje > 0 && !isReturn ? sale::Pay::StoredValue : sale::Pay::Cash;
    RadioButton1->setEnabled(in.knje > 0 || isReturn);
    // Goods taken back are repaid to the card or in cash; a return cannot go on account or to
    // another payment method.
    RadioButton3->setEnabled(!isReturn);
    RadioButton4->setEnabled(!isReturn);
    // The cart's columns must exist before linesChanged below loads the first packet into them.
    CDS_Hyxf.createDataSet(packets::saleLineFields());
    // Empty for a sale and a return, which start with no goods; a settlement starts with the lines
    // openSale read from the bills on account.
    m_state.lines = in.preload;

    // Wired after the list of methods and the boxes are filled, so that filling them does not run
    // the handlers.
    wireUi();
    linesChanged();
}

// The labels are made once from m_in and stay as they are while the dialog is open. The balance
// shown is the desk panel's text; the payment check uses m_in.knje, which openSale reads just
// before opening the dialog.
QWidget *TF_Hyxf_Add::buildMemberBox()
{
    auto *member = ui::groupBox(this, QStringLiteral("会员信息"));
    member->setLayout(ui::row({
        ui::label(member, QStringLiteral("会员卡号：") + m_in.card),
        ui::label(member, QStringLiteral("会员姓名：") + m_in.name),
        ui::label(member, QStringLiteral("会员类型：") + m_in.typeName),
        ui::label(member, QStringLiteral("会员折扣：") + DiscountText(m_in.dzl)),
        ui::label(member, QStringLiteral("卡内余额：") + m_in.balanceText),
        ui::label(member, QStringLiteral("累计消费：") + money::money2(m_in.xfje) + QStringLiteral("元")),
    }));
    return member;
}

QWidget *TF_Hyxf_Add::buildGoodsBox()
{
    auto *goodsBox = ui::groupBox(this, QStringLiteral("添加商品信息"));
    auto *caption = ui::label(goodsBox, QStringLiteral("请输入商品编码或名称："));
    AdvEdit1 = ui::lineEdit(goodsBox, "AdvEdit1", ui::kNotSaved);
    AdvEdit1->setToolTip(QStringLiteral("可以输入商品编号、名称、简码、条码查询"));
    auto *search = ui::button(goodsBox, "Button_Search", QStringLiteral("查询"), [this] { SearchClick(AdvEdit1->text()); });
    auto *editLine = ui::button(goodsBox, "Button_Edit", QStringLiteral("修改"), [this] { EditClick(); });
    auto *delLine = ui::button(goodsBox, "Button_Delete", QStringLiteral("删除"), [this] { DeleteClick(); });
    // The grid shows CDS_Hyxf, which render reloads from m_state.lines. A change made to the
    // dataset alone would be lost at the next render and would not reach the bill.
    DBGridEh2 = lists::listGrid(goodsBox, "DBGridEh2", &CDS_Hyxf,
                                {{"spid", "商品编号", 80, lists::Foot::Caption}, {"spmc", "商品名称", 120, lists::Foot::Count},
                                 {"dw", "单位", 50}, {"dj", "单价", 70}, {"sl", "数量", 60, lists::Foot::Sum},
                                 {"dzl", "折扣率", 60}, {"zje", "总金额", 80, lists::Foot::Sum}, {"yg", "服务员工", 80}});
    // The picker opening below must not squeeze the cart to a row or two (a
    // new line would then scroll the first out of view, its sums out of the
    // window): the dialog grows instead.
    DBGridEh2->setMinimumRows(4);
    goodsBox->setLayout(ui::column({
        ui::row({caption, ui::stretched(AdvEdit1, 1), search, editLine, delLine}),
        ui::stretched(DBGridEh2, 1),
    }));
    return goodsBox;
}

QWidget *TF_Hyxf_Add::buildPickPanel()
{
    // The goods picker under the cart, shown when a search finds several.
    Panel1 = ui::named(new QWidget(this), "Panel1");
    DBGridEh1 = lists::listGrid(Panel1, "DBGridEh1", &CDS_Spxx,
                                {{"Goods_ID", "商品编号", 80}, {"Goods_Mc", "商品名称", 120}, {"Goods_dw", "单位", 50},
                                 {"Goods_Xsje", "单价", 70}, {"Stock_Sl", "库存数量", 70}});
    DBGridEh1->setMinimumRows(4);
    auto *caption = ui::label(Panel1, QStringLiteral("消费数量："));
    AdvEdit_Sl = ui::countBox(Panel1, "AdvEdit_Sl", 1);
    AdvEdit_Sl->setText(QStringLiteral("1"));
    auto *pick = ui::button(Panel1, "Button_Pick", QStringLiteral("选中"), [this] { PickCurrent(); });
    auto *cancel = ui::button(Panel1, "Button_PickCancel", QStringLiteral("取消"), [this] { Panel1->hide(); });
    Panel1->setLayout(ui::column({DBGridEh1, ui::row({caption, AdvEdit_Sl, pick, cancel})}));
    // Hidden until a search finds several goods. The quantity box keeps existing while hidden, and
    // SearchClick reads it for a single match too.
    Panel1->hide();
    return Panel1;
}

QWidget *TF_Hyxf_Add::buildPayBox(bool isReturn)
{
    auto *pay = ui::groupBox(this, isReturn ? QStringLiteral("会员退货情况") : QStringLiteral("会员消费情况"));
    AdvEdit_Hjje = ui::amountBox(pay, "AdvEdit_Hjje");
    // Without the right to change the total the box just displays it, and the bill's total follows
    // the lines.
    AdvEdit_Hjje->setReadOnly(!Qx_Allowed(qx::Hyxf, qx::item::Hyxf_Xgzje));
    auto *before = ui::label(pay, QStringLiteral("会员消费"));
    AdvEdit_Hyjf = ui::amountBox(pay, "AdvEdit_Hyjf");
    AdvEdit_Hyjf->setText(fixed(Xtcs_Hyxfjf));
    ui::setNumberCaption(AdvEdit_Hyjf, QStringLiteral("积分比例"));
    auto *after = ui::label(pay, QStringLiteral("元积一分"));
    Label14 = ui::label(pay, QString(), "Label14");
    RadioButton1 = ui::radioButton(pay, "RadioButton1", QStringLiteral("储值卡付款"));
    RadioButton2 = ui::radioButton(pay, "RadioButton2", QStringLiteral("现金付款"));
    RadioButton3 = ui::radioButton(pay, "RadioButton3", QStringLiteral("本单挂账"));
    RadioButton4 = ui::radioButton(pay, "RadioButton4", QStringLiteral("其它付款"));
    AdvComboBox_Fkfs = ui::comboBox(pay, "AdvComboBox_Fkfs");
    AdvEdit_Bz = ui::lineEdit(pay, "AdvEdit_Bz", packets::saleHeaderFields(), "bz");
    auto *ok = ui::button(pay, "Button_Pay", QStringLiteral("收费确定(F5)"), [this] { PayClick(); });
    auto *exit = ui::button(pay, "Button_Exit", QStringLiteral("退出(Esc)"), [this] { reject(); });
    pay->setLayout(ui::form({
        {QStringLiteral("消费合计："), AdvEdit_Hjje},
        {QString(), ui::row({before, AdvEdit_Hyjf, after, Label14})},
        {QString(), ui::row({RadioButton1, RadioButton2, RadioButton3, RadioButton4, AdvComboBox_Fkfs})},
        {QStringLiteral("备注信息："), AdvEdit_Bz},
        {QString(), ui::row({ui::stretch(0), ok, exit})},
    }));
    return pay;
}

void TF_Hyxf_Add::wireUi()
{
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { SearchClick(AdvEdit1->text()); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { PickCurrent(); });
    ui::pickerKeys(DBGridEh1, AdvEdit1, [this] { PickCurrent(); });
    connect(DBGridEh2, &DataGrid::doubleClicked, this, [this] { EditClick(); });
    // textEdited fires for the operator's typing and not for setText, so render can write the
    // total into this box without calling SetTotal again. The points rate below is wired the same
    // way.
    connect(AdvEdit_Hjje, &QLineEdit::textEdited, this, [this](const QString &t) { SetTotal(t); });
    connect(AdvEdit_Hjje, &QLineEdit::returnPressed, AdvEdit_Bz, qOverload<>(&QWidget::setFocus));
    connect(AdvEdit_Hyjf, &QLineEdit::textEdited, this, [this](const QString &t) {
        m_state.pointsRate = ui::amountOf(AdvEdit_Hyjf);
        render();
    });
    connect(AdvEdit_Bz, &QLineEdit::textChanged, this, [this](const QString &t) { m_state.remark = t; });
    connect(AdvEdit_Bz, &QLineEdit::returnPressed, this, [this] { PayClick(); });
    const QList<QPair<QRadioButton *, sale::Pay>> choices = {
        {RadioButton1, sale::Pay::StoredValue}, {RadioButton2, sale::Pay::Cash},
        {RadioButton3, sale::Pay::OnAccount},   {RadioButton4, sale::Pay::Other}};
    // The pair is captured by value, as the loop variable is gone by the time a button is clicked.
    // Each click also passes on the list's current method, so choosing the other payment takes the
    // entry already showing there.
    for (const auto &c : choices)
        connect(c.first, &QRadioButton::clicked, this, [this, c] { SetPay(c.second, AdvComboBox_Fkfs->currentText()); });
    connect(AdvComboBox_Fkfs, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        // Another way to pay ignores changes in the list; the click on RadioButton4 picks up the
        // current entry later.
        if (m_state.pay == sale::Pay::Other)
            m_state.otherMethod = t;
    });
    connect(new QShortcut(Qt::Key_F5, this), &QShortcut::activated, this, [this] { PayClick(); });
}

// For changes to the lines: the total is summed anew, which drops a total typed by hand. With 90
// typed over 100.00, adding a line of 20.00 gives 120.00, not 110.00. Handlers that leave the
// lines alone call render directly and so keep the typed total.
void TF_Hyxf_Add::linesChanged()
{
    m_state.total = sale::cartTotal(m_state.lines);
    render();
}

void TF_Hyxf_Add::render()
{
    // Reloading the dataset would lose the selected line, so its row is remembered and limited to
    // the new count. With three lines and the last one deleted, row 2 becomes min(2, 1) = 1, the
    // new last line.
    const int keep = CDS_Hyxf.currentRow();
    CDS_Hyxf.loadPacket(sale::cartPacket(m_state.lines));
    if (keep >= 0 && CDS_Hyxf.recordCount() > 0)
        CDS_Hyxf.moveTo(std::min(keep, CDS_Hyxf.recordCount() - 1));
    // The footer shows the bill's total as the sale charges it (each line to
    // the cent), not its own sum of the lines' fractions.
    DBGridEh2->setFooterText(DBGridEh2->columnOfField(QStringLiteral("zje")), sale::cartTotal(m_state.lines).toText());
    // While the operator types, the text is left alone as long as it means the current total;
    // otherwise "12.5" would be reformatted under the cursor. It is rewritten when the focus is
    // elsewhere or when the amounts differ, as after a line was added.
    if (!AdvEdit_Hjje->hasFocus() || Money::fromDouble(ui::amountOf(AdvEdit_Hjje)) != m_state.total)
        AdvEdit_Hjje->setText(m_state.total.toText());
    Label14->setText(sale::pointsText(m_in.mode, sale::pointsFor(m_state.total, m_state.pointsRate)));
    const QList<QPair<QRadioButton *, sale::Pay>> choices = {
        {RadioButton1, sale::Pay::StoredValue}, {RadioButton2, sale::Pay::Cash},
        {RadioButton3, sale::Pay::OnAccount},   {RadioButton4, sale::Pay::Other}};
    // setChecked does not emit clicked, so showing the state here does not run SetPay again.
    for (const auto &c : choices)
        c.first->setChecked(m_state.pay == c.second);
    AdvComboBox_Fkfs->setEnabled(m_state.pay == sale::Pay::Other);
}

// Looks the text up among the branch's goods and goes by the number of rows: none gives a message
// and an emptied box, one goes straight into the cart, several open the picker. If the query
// fails, nothing on the screen changes.
void TF_Hyxf_Add::SearchClick(const QString &text)
{
    m_state.search = text;
    if (!Select_SQL(goods::pickListSql(Chain_ID, text, QString(), false), CDS_Spxx))
        return;
    if (CDS_Spxx.isEmpty()) {
        msg::info(QStringLiteral("没有找到相应的商品信息，请重新查询！"));
        AdvEdit1->clear();
        AdvEdit1->setFocus();
        return;
    }
    if (CDS_Spxx.recordCount() == 1) {
        // With the picker open, the operator may have typed a quantity there, and it applies to a
        // single match as well, so it has to be a number first.
        if (Panel1->isVisible() && !ui::checkNumbers({{AdvEdit_Sl, QStringLiteral("消费数量")}}))
            return;
        const int quantity = ui::countOf(AdvEdit_Sl);
        // A picker left open by an earlier search lists what no longer applies.
        closePicker();
        addLine(0, quantity);
        AdvEdit1->clear();
        AdvEdit1->setFocus();
        return;
    }
    // Each new choice among several goods starts at one piece, and the focus goes to the grid so
    // that the row can be picked by keyboard.
    AdvEdit_Sl->setText(QStringLiteral("1"));
    Panel1->show();
    DBGridEh1->view()->setFocus();
}

void TF_Hyxf_Add::PickCurrent()
{
    if (!ui::checkNumbers({{AdvEdit_Sl, QStringLiteral("消费数量")}}))
        return;
    // Row and quantity are taken before the quantity box is reset and the picker closes. A row of
    // -1 means nothing is selected; then no line is added, but the search box is still made ready
    // for the next goods.
    const int row = CDS_Spxx.currentRow();
    const int quantity = ui::countOf(AdvEdit_Sl);
    AdvEdit_Sl->setText(QStringLiteral("1"));
    closePicker();
    if (row >= 0)
        addLine(row, quantity);
    AdvEdit1->clear();
    AdvEdit1->setFocus();
}

void TF_Hyxf_Add::closePicker()
{
    // The cart takes back the picker's room at once, before a new line is
    // scrolled into view: scrolled in the cart squeezed under the picker,
    // it would stay scrolled by the lines the picker hid and keep line 1
    // out of sight in a cart that has room for all.
    Panel1->hide();
    // Hiding alone leaves the new layout to a later event, after addLine has already scrolled;
    // activate does it now.
    if (layout())
        layout()->activate();
}

void TF_Hyxf_Add::addLine(int row, double quantity)
{
    // The reads below take the current record, so the dataset has to stand on the chosen row
    // first.
    CDS_Spxx.moveTo(row);
    const int kcsp = CDS_Spxx.asInteger(QStringLiteral("Goods_Kcsp"));
    QString staff;
    // A staff member is asked for when both the goods' kcsp and Goods_Rgfw are set. Cancelling the
    // picker gives up the whole line, before anything is added to the cart.
    if (kcsp != 0 && CDS_Spxx.value(QStringLiteral("Goods_Rgfw")).toBool()) {
        TF_SelectYg picker(this);
        if (lists::execDialog(&picker) != QDialog::Accepted)
            return;
        staff = picker.outcome().name;
    }
    // The line is appended even if the goods are already in the cart, so the same goods can stand
    // on two lines with different staff or prices. It starts with the member's own discount.
    m_state.lines << sale::lineFor(CDS_Spxx.asString(QStringLiteral("Goods_ID")), CDS_Spxx.asString(QStringLiteral("Goods_Mc")),
                                   CDS_Spxx.asString(QStringLiteral("Goods_dw")), CDS_Spxx.asFloat(QStringLiteral("Goods_Xsje")),
                                   CDS_Spxx.asString(QStringLiteral("NoteName")), kcsp, std::trunc(quantity), m_in.dzl, staff);
    linesChanged();
    // Must follow linesChanged: the new row is in the dataset only after the reload, and render
    // puts the selection back on the earlier row.
    CDS_Hyxf.last();
}

void TF_Hyxf_Add::EditClick()
{
    const int row = CDS_Hyxf.currentRow();
    // An empty cart has no current row, and the index must fit the list before it is used on
    // m_state.lines.
    if (row < 0 || row >= m_state.lines.size())
        return;
    TF_Hyxf_Xgxf dlg({m_state.lines[row], Qx_Allowed(qx::Hyxf, qx::item::Hyxf_Xgdj)}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    m_state.lines[row] = dlg.outcome().line;
    linesChanged();
}

void TF_Hyxf_Add::DeleteClick()
{
    const int row = CDS_Hyxf.currentRow();
    // The row is tested before the question, so with nothing selected the operator is not asked at
    // all.
    if (row < 0 || row >= m_state.lines.size() || !msg::ask(QStringLiteral("是否要删除该消费信息?")))
        return;
    m_state.lines.removeAt(row);
    linesChanged();
}

// Replaces the bill's total and leaves the lines as they are: two lines worth 100.00 can be
// charged at 90.00. The typed total lasts until the lines next change.
void TF_Hyxf_Add::SetTotal(const QString &)
{
    // The edited text is the box's: read as every money box is.
    m_state.total = Money::fromDouble(ui::amountOf(AdvEdit_Hjje));
    render();
}

void TF_Hyxf_Add::SetPay(sale::Pay pay, const QString &otherMethod)
{
    m_state.pay = pay;
    m_state.otherMethod = otherMethod;
    render();
}

// Each step can stop the payment and leave the dialog open with the cart intact. What can be
// refused without cost comes first, collecting money by scanned code comes just before the save,
// and receipt and message follow a successful save.
void TF_Hyxf_Add::PayClick()
{
    if (!ui::checkNumbers({{AdvEdit_Hjje, QStringLiteral("消费合计")}, {AdvEdit_Hyjf, QStringLiteral("积分比例")}}))
        return;
    // An empty text means the payment may go ahead. On a refusal the focus goes where it can be
    // put right: the search box for an empty cart, the method list for another payment, else the
    // total.
    const QString refusal = sale::checkPayment(m_in.mode, m_state.lines, m_state.pay, m_state.otherMethod, m_state.total,
                                               m_in.knje, m_state.pointsRate);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        (m_state.lines.isEmpty() ? static_cast<QWidget *>(AdvEdit1)
                                 : m_state.pay == sale::Pay::Other ? static_cast<QWidget *>(AdvComboBox_Fkfs) : AdvEdit_Hjje)
            ->setFocus();
        return;
    }
    const QString method = sale::methodFor(m_state.pay, m_state.otherMethod);
    Money change;
    if (m_state.pay == sale::Pay::OnAccount && !msg::ask(QStringLiteral("本单要挂账，确认是否要保存?")))
        return;
    // Just cash asks for the amount handed over. For the other ways to pay, change keeps its
    // initial value and goes to the receipt like that.
    if (m_state.pay == sale::Pay::Cash) {
        TF_Hyxf_Fk cash(m_state.total, this);
        if (lists::execDialog(&cash) != QDialog::Accepted)
            return;
        change = cash.outcome().change;
    }
    // A scanned code is collected once; a retry after a failed save books the same order.
    if (m_state.pay == sale::Pay::Other && !m_order.scan().collect(method, m_state.total.toDouble()))
        return;
    // A failed save returns without closing, so the operator can press pay again with the same
    // lines and the same m_order.
    if (!save(method, change))
        return;
    // Marked as booked only once the save succeeded. The receipt needs the bill number that save()
    // stored in m_state.billId, and accept comes last because openSale then refreshes or clears
    // the panel.
    m_order.booked();
    PrintHyxf(m_in.card, m_state.billId, change.toDouble(), false);
    sendMessage();
    accept();
}

bool TF_Hyxf_Add::save(const QString &method, Money change)
{
    sale::Bill b;
    b.card = m_in.card;
    b.remark = m_state.remark;
    b.method = method;
    // The order number comes from m_order, which lives as long as the dialog, so a second attempt
    // sends the same number.
    b.orderNo = m_order.scan().orderNo();
    b.userName = U_Name;
    b.userId = U_ID;
    b.chainId = Chain_ID;
    b.chainName = Chain_Name;
    b.mode = m_in.mode;
    // The total goes into the header separately from the cart, so an amount typed by hand reaches
    // the server beside the unchanged lines.
    b.total = m_state.total;
    b.pointsRate = m_state.pointsRate;
    const Packet head = sale::headerPacket(b);
    const Packet cart = sale::cartPacket(m_state.lines);
    QString billId;
    // A sale whose outcome the link left unknown is the same save when made again.
    const Saving saving(QStringLiteral("会员%1消费").arg(m_in.card));
    const bool ok = CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyxf(r, billId, head, cart); });
    if (ok)
        m_state.billId = billId;
    return ok;
}

void TF_Hyxf_Add::sendMessage()
{
    // Nothing is sent when the setting is off or the member has no phone number on the desk's
    // panel.
    if (!hyxf_SMS || m_in.phone.trimmed().isEmpty())
        return;
    DataSet row;
    // Read again after the save, so that the message gives the balance, points and spending with
    // this bill included. If the read fails, the message is dropped without a word; the sale is
    // already booked and must not look failed.
    if (!Select_SQL(QStringLiteral("select M_Jf, M_Money, M_Xfje, M_Lxdh from Member where M_Hykh=") + QuotedStr(m_in.card), row)
        || row.isEmpty())
        return;
    Thyxx_SMS s;
    s.hykh = m_in.card;
    s.hymc = m_in.name;
    s.lxdh = row.asString(QStringLiteral("M_Lxdh"));
    // The bill's total serves for all three amounts, including a total typed by hand.
    s.xfje = s.ysje = s.ssje = m_state.total.toDouble();
    s.knje = row.asFloat(QStringLiteral("M_Money"));
    s.ljxf = row.asFloat(QStringLiteral("M_Xfje"));
    // Held between minus and plus maxPoints before the cast, so a huge bill cannot give a value
    // outside that range. The lower bound keeps negative points possible.
    s.bcjf = int(std::clamp(sale::pointsFor(m_state.total, m_state.pointsRate), -sale::maxPoints(), sale::maxPoints()));
    s.dqjf = row.asInteger(QStringLiteral("M_Jf"));
    s.SMS_nr = hyxf_nr;
    s.Sms_lx = QStringLiteral("会员消费");
    s.Send_zt = true;
    SMS_Send_ts(s);
}

// ---- the desk's buttons ------------------------------------------------------------------

namespace {

// The common way in for the three modes. Each early return leaves the desk as it was, because
// nothing is written until the dialog's save.
void openSale(TF_Hyxf &f, int mode)
{
    if (!f.state().panel.shown())
        return;
    const frontdesk::PanelValues &m = f.state().panel.member;
    // The right and the member's status are checked for a sale and a return. A settlement skips
    // both and depends on there being lines on account.
    if (mode != packets::SaleSettlement) {
        if (!Check_Qx(qx::Hyxf, mode == packets::SaleReturn ? qx::item::Hyxf_Hyth : qx::item::Hyxf_Tjxf))
            return;
        if (m.hyzt != QStringLiteral("可用")) {
            msg::info(mode == packets::SaleReturn ? QStringLiteral("该会员状态为不用，不能退货！")
                                                  : QStringLiteral("该会员状态为不用，不能消费！"));
            return;
        }
    }
    // The values are copied, so the dialog and the refresh after it keep to this member even
    // though m refers to the frame's live panel.
    TF_Hyxf_Add::Input in;
    in.mode = mode;
    in.card = f.shownCard();
    in.name = m.hymc;
    in.typeName = m.hylx;
    in.phone = m.lxdh;
    in.balanceText = m.money;
    in.dzl = m.dzl;
    in.xfje = m.xfje;
    // Read before the password step, so a member with nothing on account gets the message without
    // being asked for a password.
    if (mode == packets::SaleSettlement) {
        DataSet pre;
        if (!Select_SQL(sale::settlementPreloadSql(in.card, Chain_ID), pre))
            return;
        if (pre.isEmpty()) {
            msg::info(QStringLiteral("该会员没有挂账的消费单！"));
            return;
        }
        for (pre.first(); !pre.eof(); pre.next()) {
            sale::CartLine l;
            l.spid = pre.asString(QStringLiteral("spid"));
            l.spmc = pre.asString(QStringLiteral("spmc"));
            l.dw = pre.asString(QStringLiteral("dw"));
            l.dj = pre.asFloat(QStringLiteral("dj"));
            // Whole pieces, as for lines added by hand: 3.0 stays 3, and a fraction would be cut
            // off towards zero.
            l.sl = std::trunc(pre.asFloat(QStringLiteral("sl")));
            l.dzl = pre.asFloat(QStringLiteral("dzl"));
            l.yg = pre.asString(QStringLiteral("yg"));
            l.splx = pre.asString(QStringLiteral("Splx"));
            l.ydj = pre.asFloat(QStringLiteral("ydj"));
            l.kcsp = pre.asInteger(QStringLiteral("Kcsp"));
            in.preload << l;
        }
    }
    // Select_Hyxx_Mm gets the password dialog as a callback, so the dialog appears only if that
    // function calls it. The sale goes on when it returns true.
    const bool passed = frontdesk::Select_Hyxx_Mm(frontdesk::CheckinMemberFrom(f.state().panel), [&] {
        TF_Hyxf_Mm dlg({m.hykh, m.hymc, m.mm}, &f);
        return lists::execDialog(&dlg) == QDialog::Accepted;
    });
    if (!passed)
        return;
    QString why;
    // Read from the member's card right before the sale, because the figure on the panel may be
    // older. Without a value the reason is shown and no sale opens, as the balance decides whether
    // the card can pay.
    const std::optional<double> knje = Get_Knje(in.card, &why);
    if (!knje) {
        msg::info(why);
        return;
    }
    in.knje = *knje;
    TF_Hyxf_Add dlg(in, &f);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The panel clears, or shows the figures after the bill.
    if (Xtcs_Hyxfzdqc)
        f.Button4Click();
    else
        f.SelectHyxx(in.card, true);
}

} // namespace

// Has to run before the buttons are used, as the frame finds its actions by these names. The three
// sale buttons differ just in the mode they pass to openSale.
void registerSaleActions()
{
    frontdesk::registerButtonAction(QStringLiteral("Button9"), [](TF_Hyxf &f) { openSale(f, packets::SaleNormal); });
    frontdesk::registerButtonAction(QStringLiteral("Button10"), [](TF_Hyxf &f) { openSale(f, packets::SaleReturn); });
    frontdesk::registerButtonAction(QStringLiteral("Button11"), [](TF_Hyxf &f) { openSale(f, packets::SaleSettlement); });
    // "补打小票" of the purchases list: the selected line's bill again, with the preview.
    frontdesk::registerButtonAction(QStringLiteral("N37"), [](TF_Hyxf &f) {
        const DataSet &lines = f.CDS_Xfxx;
        // The list may not have been loaded yet or may hold no purchases; without a current record
        // there is no bill number to print.
        if (!lines.active() || lines.isEmpty())
            return;
        // The change handed back is passed as 0 here, while PayClick passes the real amount right
        // after a sale.
        PrintHyxf(f.shownCard(), lines.asString(QStringLiteral("Consumption_id")), 0, true);
    });
}
