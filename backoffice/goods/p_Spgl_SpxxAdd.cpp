/*
 * Edits one goods item in a modal dialog and sends it to the server as a packet. The constructor
 * builds the rows, fills m_state.form from the given row or with a proposed number, and puts it
 * onto the boxes. From then on readControls copies the boxes into the form, and render sets what
 * follows from it: the page, the enabled boxes and the picker. The category takes another path,
 * since PickType alone writes it. SaveClick reads, checks, sends and closes the dialog.
 */
#include "backoffice/goods/p_Spgl_SpxxAdd.h"
#include "contract/Money.h"

#include "contract/packets/GoodsPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "core/deskshell/p_Ys_Set.h"
#include "core/lists/PickerKit.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Formats prices through Money, so the boxes do not show a double's raw digits.
QString money(double v)
{
    return Money::fromDouble(v).toText();
}

double number(const QLineEdit *e)
{
    return ui::amountOf(e);
}

} // namespace

TF_Spgl_SpxxAdd::TF_Spgl_SpxxAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Spgl_SpxxAdd"));
    setWindowTitle(in.isNew ? QStringLiteral("添加商品信息") : QStringLiteral("修改商品信息"));

    // The form layout starts empty, and each build call appends its rows, so the order of the
    // calls is the order on screen.
    QFormLayout *f = ui::form({});
    buildTypeRows(f, in.tree);
    buildGoodsRows(f);
    buildKindPages(f);
    buildPointsRows(f);
    setLayout(ui::column({f, ui::row({ui::stretch(), Button_Save = ui::button(this, "Button_Save", QStringLiteral("保存"), [this] { SaveClick(); }),
                                      Button_Exit = ui::button(this, "Button_Exit", QStringLiteral("退出(Esc)"), [this] { reject(); })})}));

    QString why;
    // A failed load is reported and the dialog goes on: the unit box is editable, so a unit can
    // still be typed.
    if (!Load_Dw(AdvComboBox_Dw, &why))
        msg::error(why);
    // A filled combo box would otherwise preselect its first unit.
    AdvComboBox_Dw->setCurrentIndex(-1);

    // A change needs in.row; it is read here once and not kept, so the dialog does not follow
    // later moves of the list's current row.
    if (!in.isNew && in.row) {
        m_state.form = goods::goodsFormFromRow(*in.row);
    } else {
        // A new item: the server proposes the next number; it may be typed over.
        m_state.form.id = Auto_id(1);
    }
    // Set after the branches because goodsFormFromRow replaces the whole form.
    m_state.form.isNew = in.isNew;

    connectKeys();
    showForm();
    render();
}

// "商品类型：" with its ">" and the picker panel under it (hidden until opened).
void TF_Spgl_SpxxAdd::buildTypeRows(QFormLayout *f, const QTreeWidget *tree)
{
    AdvEditBtn_Lx = ui::lineEdit(this, "AdvEditBtn_Lx", ui::kNotSaved);
    // Read-only because a category is a number and a name together; typed text would bring no
    // number with it.
    AdvEditBtn_Lx->setReadOnly(true);
    Button_Lx = ui::button(this, "Button_Lx", QStringLiteral(">"), [this] { OpenTypePicker(); });
    f->addRow(QStringLiteral("商品类型："), ui::row({ui::stretched(AdvEditBtn_Lx), Button_Lx}));

    Panel_Lx = screen::named(new QWidget(this), "Panel_Lx");
    RzTreeView1 = screen::named(new QTreeWidget(Panel_Lx), "RzTreeView1");
    RzTreeView1->setHeaderHidden(true);
    // A tree item can belong to one tree at a time, so the picker gets clones, each with its whole
    // subtree. The page's own tree stays as it is, and without a tree the picker is empty.
    if (tree)
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            RzTreeView1->addTopLevelItem(tree->topLevelItem(i)->clone());
    QPushButton *ok = ui::button(Panel_Lx, "Button_LxOk", QStringLiteral("确定"), [this] { PickType(); });
    // Cancel closes the panel and leaves the category chosen before.
    QPushButton *cancel = ui::button(Panel_Lx, "Button_LxCancel", QStringLiteral("取消"), [this] {
        m_state.pickerShown = false;
        render();
    });
    Panel_Lx->setLayout(ui::column({RzTreeView1, ui::row({ok, cancel})}));
    Panel_Lx->hide();
    f->addRow(Panel_Lx);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { PickType(); });
    // The small buttons are no default, so Enter in a box opens nothing.
    for (QPushButton *b : {Button_Lx, ok, cancel})
        b->setAutoDefault(false);
}

// Number, name, unit (with its list editor) and the kind.
void TF_Spgl_SpxxAdd::buildGoodsRows(QFormLayout *f)
{
    f->addRow(QStringLiteral("商品编码："), AdvEdit_Spid = ui::lineEdit(this, "AdvEdit_Spid", packets::goodsFields(), "Goods_ID"));
    f->addRow(QStringLiteral("商品名称："), AdvEdit_Spmc = ui::lineEdit(this, "AdvEdit_Spmc", packets::goodsFields(), "Goods_Mc"));
    AdvComboBox_Dw = ui::comboBox(this, "AdvComboBox_Dw", true);
    SpeedButton_Dw = ui::button(this, "SpeedButton_Dw", QStringLiteral("..."), [this] { EditUnits(); });
    SpeedButton_Dw->setToolTip(QStringLiteral("编辑职务"));
    SpeedButton_Dw->setAutoDefault(false);
    f->addRow(QStringLiteral("单    位："), ui::row({ui::stretched(AdvComboBox_Dw), SpeedButton_Dw}));
    RadioButton_Kcsp1 = ui::radioButton(this, "RadioButton_Kcsp1", QStringLiteral("库存商品"));
    RadioButton_Kcsp2 = ui::radioButton(this, "RadioButton_Kcsp2", QStringLiteral("不计库存"));
    f->addRow(ui::row({RadioButton_Kcsp1, RadioButton_Kcsp2}));
    // Radio buttons under one parent exclude each other, so picking either one toggles this one
    // and a single connection is enough. The form must be read first, because render takes the
    // page from form.stocked.
    connect(RadioButton_Kcsp1, &QRadioButton::toggled, this, [this] {
        readControls();
        render();
    });
}

// Page 1 for stocked goods, page 2 for goods or services without stock.
void TF_Spgl_SpxxAdd::buildKindPages(QFormLayout *f)
{
    Notebook1 = screen::named(new QStackedWidget(this), "Notebook1");
    auto *page1 = new QWidget;
    // The sale price has a box on each page, kept apart in the form as salePrice1 and salePrice2,
    // so switching the kind overwrites neither.
    page1->setLayout(ui::form({
        {QStringLiteral("进货单价："), AdvEdit_Jhje = ui::amountBox(page1, "AdvEdit_Jhje")},
        {QStringLiteral("销售价格："), AdvEdit_Xsje1 = ui::amountBox(page1, "AdvEdit_Xsje1")},
        {QStringLiteral("库存数量："), AdvEdit_Kcsl = ui::amountBox(page1, "AdvEdit_Kcsl")},
        {QStringLiteral("商品条码："), AdvEdit_Tm = ui::lineEdit(page1, "AdvEdit_Tm", packets::goodsFields(), "Goods_Tm")},
    }));
    AdvEdit_Kcsl->setText(QStringLiteral("0.00")); // the other amounts are the form's
    auto *page2 = new QWidget;
    page2->setLayout(ui::form({
        {QString(), ui::label(page2, QStringLiteral("不计库存是指没有库存的商品或服务项目"))},
        {QStringLiteral("销售价格："), AdvEdit_Xsje2 = ui::amountBox(page2, "AdvEdit_Xsje2")},
        {QString(), CheckBox_Rgfw = ui::checkBox(page2, "CheckBox_Rgfw", QStringLiteral("需要人工服务"))},
    }));
    // The order fixes the indexes that render uses: 0 for stocked goods, 1 for the others.
    Notebook1->addWidget(page1);
    Notebook1->addWidget(page2);
    f->addRow(Notebook1);
}

// The points exchange and the remark; the boxes take no more than the
// goods packet's fields, which the server holds a save to.
void TF_Spgl_SpxxAdd::buildPointsRows(QFormLayout *f)
{
    f->addRow(CheckBox_Dhjfzt = ui::checkBox(this, "CheckBox_Dhjfzt", QStringLiteral("该商品可兑换积分")));
    // The largest value, 999999999, still fits a 32-bit integer.
    f->addRow(QStringLiteral("兑换积分："), AdvEdit_Dhjf = ui::countBox(this, "AdvEdit_Dhjf", 0, 999999999));
    f->addRow(QStringLiteral("备注信息："), AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::goodsFields(), "Goods_bz"));
    // The points box is enabled by form.exchangeable, so the tick has to reach the form before
    // render.
    connect(CheckBox_Dhjfzt, &QCheckBox::toggled, this, [this] {
        readControls();
        render();
    });
    const QVector<FieldDef> fields = packets::goodsFields();
    // The unit box is created without a field list, unlike the line edits above, so its limit is
    // put on the inner line edit here.
    screen::limitTo(AdvComboBox_Dw->lineEdit(), fields, "Goods_dw");
}

// Enter moves on through the boxes: from the unit to the price of the kind
// chosen, from the barcode and the service's price to the remark; in the
// remark it saves.
void TF_Spgl_SpxxAdd::connectKeys()
{
    // The editable unit box: the key reaches the box or its line edit.
    for (QWidget *w : {static_cast<QWidget *>(AdvComboBox_Dw), static_cast<QWidget *>(AdvComboBox_Dw->lineEdit())})
        pickers::onEnter(w, [this] { (RadioButton_Kcsp1->isChecked() ? AdvEdit_Jhje : AdvEdit_Xsje2)->setFocus(); });
    pickers::onEnter(AdvEdit_Tm, [this] { AdvEdit_Bz->setFocus(); });
    pickers::onEnter(AdvEdit_Xsje2, [this] { AdvEdit_Bz->setFocus(); });
    pickers::onEnter(AdvEdit_Bz, [this] { SaveClick(); });
    // focusNextChild follows the tab order and skips disabled boxes. In a change the stock
    // quantity is disabled, so Enter in the sale price of the first page goes on to the barcode.
    for (QLineEdit *e : {AdvEdit_Spid, AdvEdit_Spmc, AdvEdit_Jhje, AdvEdit_Xsje1, AdvEdit_Kcsl, AdvEdit_Dhjf})
        pickers::onEnter(e, [this] { focusNextChild(); });
}

// The form onto the boxes once; every box but the number is the state's from here on.
void TF_Spgl_SpxxAdd::showForm()
{
    AdvEdit_Spid->setText(m_state.form.id);
    AdvEdit_Spmc->setText(m_state.form.name);
    AdvComboBox_Dw->setEditText(m_state.form.unit);
    AdvEdit_Tm->setText(m_state.form.barcode);
    AdvEdit_Bz->setText(m_state.form.remark);
    AdvEdit_Jhje->setText(money(m_state.form.purchasePrice));
    AdvEdit_Xsje1->setText(money(m_state.form.salePrice1));
    AdvEdit_Xsje2->setText(money(m_state.form.salePrice2));
    AdvEdit_Dhjf->setText(QString::number(m_state.form.points));
    CheckBox_Rgfw->setChecked(m_state.form.personalService);
    CheckBox_Dhjfzt->setChecked(m_state.form.exchangeable);
    (m_state.form.stocked ? RadioButton_Kcsp1 : RadioButton_Kcsp2)->setChecked(true);
}

// Copies the boxes of both pages, the hidden one too, so a price typed before switching the kind
// is not lost. The category, its name and isNew have no box to read from and stay untouched.
void TF_Spgl_SpxxAdd::readControls()
{
    m_state.form.id = AdvEdit_Spid->text();
    m_state.form.name = AdvEdit_Spmc->text();
    m_state.form.unit = AdvComboBox_Dw->currentText();
    m_state.form.barcode = AdvEdit_Tm->text();
    m_state.form.remark = AdvEdit_Bz->text();
    m_state.form.stocked = RadioButton_Kcsp1->isChecked();
    m_state.form.purchasePrice = number(AdvEdit_Jhje);
    m_state.form.salePrice1 = number(AdvEdit_Xsje1);
    m_state.form.openingStock = number(AdvEdit_Kcsl);
    m_state.form.salePrice2 = number(AdvEdit_Xsje2);
    m_state.form.personalService = CheckBox_Rgfw->isChecked();
    m_state.form.exchangeable = CheckBox_Dhjfzt->isChecked();
    m_state.form.points = ui::countOf(AdvEdit_Dhjf);
}

// Shows what depends on the state and writes to no box the operator types in, so it may run at any
// time without undoing input. Callers that depend on a changed box run readControls first.
void TF_Spgl_SpxxAdd::render()
{
    screen::setText(AdvEditBtn_Lx, m_state.form.categoryName);
    // isVisibleTo asks whether the panel would show once the dialog does. isVisible would be false
    // for it before the dialog opens, whatever pickerShown says.
    if (Panel_Lx->isVisibleTo(this) != m_state.pickerShown) {
        Panel_Lx->setVisible(m_state.pickerShown);
        // The dialog gives back the room of a closed picker instead of
        // keeping a blank gap under the category row.
        if (!m_state.pickerShown && isVisible() && layout()) {
            // The layout is recalculated now instead of at the next event, so that sizeHint no
            // longer counts the hidden panel. The width stays as the operator left it.
            layout()->activate();
            resize(width(), sizeHint().height());
        }
    }
    // The number identifies an existing item, and the stock box holds an opening quantity, so both
    // are open for a new item alone.
    AdvEdit_Spid->setEnabled(m_state.form.isNew);
    AdvEdit_Kcsl->setEnabled(m_state.form.isNew);
    Notebook1->setCurrentIndex(m_state.form.stocked ? 0 : 1);
    AdvEdit_Dhjf->setEnabled(m_state.form.exchangeable);
}

void TF_Spgl_SpxxAdd::EditUnits()
{
    TF_Ys_Set::Input in;
    in.Tag = 2;
    in.caption = in.heading = QStringLiteral("编辑商品单位");
    in.hint = QStringLiteral("请在左边框中\r\n编辑，每个单\r\n位写成一行。");
    TF_Ys_Set dlg(in, this);
    // Leaving the editor in any other way skips the reload, and the list in the box stays as it
    // was.
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The unit typed or chosen stays in the box.
    const QString unit = AdvComboBox_Dw->currentText();
    QString why;
    if (!Load_Dw(AdvComboBox_Dw, &why))
        msg::error(why);
    AdvComboBox_Dw->setEditText(unit);
}

// Opens the picker with the present category selected if it can be found. The search goes by
// caption in tree order and stops at the first match, so of two categories with one name the upper
// is selected.
void TF_Spgl_SpxxAdd::OpenTypePicker()
{
    QTreeWidgetItem *found = nullptr;
    // With no category chosen yet the condition fails at once, and the tree opens at its first
    // node instead.
    for (QTreeWidgetItemIterator it(RzTreeView1); *it && !m_state.form.categoryName.isEmpty(); ++it)
        if ((*it)->text(0) == m_state.form.categoryName) {
            found = *it;
            break;
        }
    if (found)
        RzTreeView1->setCurrentItem(found);
    else if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    m_state.pickerShown = true;
    render();
}

void TF_Spgl_SpxxAdd::PickType()
{
    QTreeWidgetItem *node = RzTreeView1->currentItem();
    // The node captioned "所有类型" stands for no single category. Choosing it, or nothing, leaves the
    // picker open and the form unchanged.
    if (!node || node->text(0) == QStringLiteral("所有类型"))
        return;
    // Number and name are set together, so the box never shows the name of one category over the
    // number of another.
    m_state.form.category = NodeNum(node);
    m_state.form.categoryName = node->text(0);
    m_state.pickerShown = false;
    render();
}

// Works in steps that each may stop it with the dialog still open: the number boxes, the form
// check, the server call. Pressing Enter in the remark comes here as well as the button.
void TF_Spgl_SpxxAdd::SaveClick()
{
    // Comes before readControls, which turns the text of these boxes into numbers.
    if (!ui::checkNumberBoxes(this))
        return;
    readControls();
    // An empty message means the form is accepted; otherwise r.focus names the box at fault.
    const goods::Refusal r = goods::checkGoodsForm(m_state.form);
    if (!r.message.isEmpty()) {
        msg::info(r.message);
        // Any field other than the category and the number leads to the name box. The cast gives
        // the branches a common pointer type.
        QWidget *focus = r.focus == goods::GoodsField::Category ? static_cast<QWidget *>(AdvEditBtn_Lx)
            : r.focus == goods::GoodsField::Id                  ? AdvEdit_Spid
                                                                : AdvEdit_Spmc;
        focus->setFocus();
        return;
    }
    const Packet p = goods::goodsPacket(m_state.form, {Chain_ID, Chain_Name, U_Name});
    // A change is keyed by its number, so item "1001" gives "goods:1001"; new items share the bare
    // "goods:", whatever number is typed.
    const Saving saving(QStringLiteral("商品信息保存"), QStringLiteral("goods:") + (m_state.form.isNew ? QString() : m_state.form.id));
    if (!CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Goods(res, p); }))
        return; // the call path told why; the dialog keeps the input
    accept();
}
