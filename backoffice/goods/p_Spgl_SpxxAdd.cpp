#include "backoffice/goods/p_Spgl_SpxxAdd.h"

#include "contract/packets/GoodsPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/p_Ys_Set.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "members/pickers/PickerKit.h"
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

QLineEdit *edit(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QString money(double v)
{
    return QString::number(v, 'f', 2);
}

double number(const QLineEdit *e)
{
    return e->text().trimmed().toDouble();
}

} // namespace

TF_Spgl_SpxxAdd::TF_Spgl_SpxxAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Spgl_SpxxAdd"));
    m_form.isNew = in.isNew;
    setWindowTitle(in.isNew ? QStringLiteral("添加商品信息") : QStringLiteral("修改商品信息"));

    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    auto *typeRow = new QHBoxLayout;
    AdvEditBtn_Lx = edit(this, "AdvEditBtn_Lx");
    AdvEditBtn_Lx->setReadOnly(true);
    Button_Lx = new QPushButton(QStringLiteral(">"), this);
    Button_Lx->setObjectName(QStringLiteral("Button_Lx"));
    typeRow->addWidget(AdvEditBtn_Lx, 1);
    typeRow->addWidget(Button_Lx);
    f->addRow(QStringLiteral("商品类型："), typeRow);

    Panel_Lx = new QWidget(this);
    Panel_Lx->setObjectName(QStringLiteral("Panel_Lx"));
    auto *pv = new QVBoxLayout(Panel_Lx);
    RzTreeView1 = new QTreeWidget(Panel_Lx);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    if (in.tree)
        for (int i = 0; i < in.tree->topLevelItemCount(); ++i)
            RzTreeView1->addTopLevelItem(in.tree->topLevelItem(i)->clone());
    pv->addWidget(RzTreeView1);
    auto *pb = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), Panel_Lx);
    ok->setObjectName(QStringLiteral("Button_LxOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消"), Panel_Lx);
    cancel->setObjectName(QStringLiteral("Button_LxCancel"));
    pb->addWidget(ok);
    pb->addWidget(cancel);
    pv->addLayout(pb);
    Panel_Lx->hide();
    f->addRow(Panel_Lx);

    AdvEdit_Spid = edit(this, "AdvEdit_Spid");
    AdvEdit_Spmc = edit(this, "AdvEdit_Spmc");
    f->addRow(QStringLiteral("商品编码："), AdvEdit_Spid);
    f->addRow(QStringLiteral("商品名称："), AdvEdit_Spmc);
    AdvComboBox_Dw = new QComboBox(this);
    AdvComboBox_Dw->setObjectName(QStringLiteral("AdvComboBox_Dw"));
    AdvComboBox_Dw->setEditable(true);
    SpeedButton_Dw = new QPushButton(QStringLiteral("..."), this);
    SpeedButton_Dw->setObjectName(QStringLiteral("SpeedButton_Dw"));
    SpeedButton_Dw->setToolTip(QStringLiteral("编辑职务"));
    auto *unitRow = new QHBoxLayout;
    unitRow->addWidget(AdvComboBox_Dw, 1);
    unitRow->addWidget(SpeedButton_Dw);
    f->addRow(QStringLiteral("单    位："), unitRow);
    auto *kind = new QHBoxLayout;
    RadioButton_Kcsp1 = new QRadioButton(QStringLiteral("库存商品"), this);
    RadioButton_Kcsp1->setObjectName(QStringLiteral("RadioButton_Kcsp1"));
    RadioButton_Kcsp2 = new QRadioButton(QStringLiteral("不计库存"), this);
    RadioButton_Kcsp2->setObjectName(QStringLiteral("RadioButton_Kcsp2"));
    kind->addWidget(RadioButton_Kcsp1);
    kind->addWidget(RadioButton_Kcsp2);
    f->addRow(kind);

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto *page1 = new QWidget;
    auto *f1 = new QFormLayout(page1);
    AdvEdit_Jhje = edit(page1, "AdvEdit_Jhje", QStringLiteral("0.00"));
    AdvEdit_Xsje1 = edit(page1, "AdvEdit_Xsje1", QStringLiteral("0.00"));
    AdvEdit_Kcsl = edit(page1, "AdvEdit_Kcsl", QStringLiteral("0.00"));
    AdvEdit_Tm = edit(page1, "AdvEdit_Tm");
    f1->addRow(QStringLiteral("进货单价："), AdvEdit_Jhje);
    f1->addRow(QStringLiteral("销售价格："), AdvEdit_Xsje1);
    f1->addRow(QStringLiteral("库存数量："), AdvEdit_Kcsl);
    f1->addRow(QStringLiteral("商品条码："), AdvEdit_Tm);
    auto *page2 = new QWidget;
    auto *f2 = new QFormLayout(page2);
    f2->addRow(new QLabel(QStringLiteral("不计库存是指没有库存的商品或服务项目")));
    AdvEdit_Xsje2 = edit(page2, "AdvEdit_Xsje2", QStringLiteral("0.00"));
    f2->addRow(QStringLiteral("销售价格："), AdvEdit_Xsje2);
    CheckBox_Rgfw = new QCheckBox(QStringLiteral("需要人工服务"), page2);
    CheckBox_Rgfw->setObjectName(QStringLiteral("CheckBox_Rgfw"));
    f2->addRow(CheckBox_Rgfw);
    Notebook1->addWidget(page1);
    Notebook1->addWidget(page2);
    f->addRow(Notebook1);

    CheckBox_Dhjfzt = new QCheckBox(QStringLiteral("该商品可兑换积分"), this);
    CheckBox_Dhjfzt->setObjectName(QStringLiteral("CheckBox_Dhjfzt"));
    f->addRow(CheckBox_Dhjfzt);
    AdvEdit_Dhjf = edit(this, "AdvEdit_Dhjf", QStringLiteral("0"));
    f->addRow(QStringLiteral("兑换积分："), AdvEdit_Dhjf);
    AdvEdit_Bz = edit(this, "AdvEdit_Bz");
    f->addRow(QStringLiteral("备注信息："), AdvEdit_Bz);
    // The boxes take no more than the goods packet's fields, which the
    // server holds a save to.
    const QVector<FieldDef> fields = packets::goodsFields();
    screen::limitTo(AdvEdit_Spid, fields, "Goods_ID");
    screen::limitTo(AdvEdit_Spmc, fields, "Goods_Mc");
    screen::limitTo(AdvComboBox_Dw->lineEdit(), fields, "Goods_dw");
    screen::limitTo(AdvEdit_Tm, fields, "Goods_Tm");
    screen::limitTo(AdvEdit_Bz, fields, "Goods_bz");
    v->addLayout(f);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button_Save = new QPushButton(QStringLiteral("保存"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button_Exit->setObjectName(QStringLiteral("Button_Exit"));
    buttons->addWidget(Button_Save);
    buttons->addWidget(Button_Exit);
    v->addLayout(buttons);

    QString why;
    if (!Load_Dw(AdvComboBox_Dw, &why))
        msg::error(why);
    AdvComboBox_Dw->setCurrentIndex(-1);

    if (!in.isNew && in.row) {
        const DataSet &r = *in.row;
        m_form.category = r.asString(QStringLiteral("Goods_Lx"));
        m_form.categoryName = r.asString(QStringLiteral("NoteName"));
        m_form.id = r.asString(QStringLiteral("Goods_ID"));
        m_form.name = r.asString(QStringLiteral("Goods_Mc"));
        m_form.unit = r.asString(QStringLiteral("Goods_dw"));
        m_form.stocked = r.asInteger(QStringLiteral("Goods_Kcsp")) == 0;
        if (m_form.stocked) {
            m_form.purchasePrice = r.asFloat(QStringLiteral("Goods_Jhje"));
            m_form.salePrice1 = r.asFloat(QStringLiteral("Goods_Xsje"));
            m_form.barcode = r.asString(QStringLiteral("Goods_Tm"));
        } else {
            m_form.salePrice2 = r.asFloat(QStringLiteral("Goods_Xsje"));
            m_form.personalService = r.value(QStringLiteral("Goods_Rgfw")).toBool();
        }
        m_form.exchangeable = r.value(QStringLiteral("Goods_Dhjfzt")).toBool();
        m_form.points = r.asInteger(QStringLiteral("Goods_Dhjf"));
        m_form.remark = r.asString(QStringLiteral("Goods_bz"));
    } else {
        // A new item: the server proposes the next number; it may be typed over.
        m_form.id = Auto_id(1);
    }

    connect(Button_Lx, &QPushButton::clicked, this, [this] { OpenTypePicker(); });
    connect(SpeedButton_Dw, &QPushButton::clicked, this, [this] { EditUnits(); });
    connect(ok, &QPushButton::clicked, this, [this] { PickType(); });
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { PickType(); });
    connect(cancel, &QPushButton::clicked, Panel_Lx, &QWidget::hide);
    auto sync = [this] {
        readControls();
        render();
    };
    connect(RadioButton_Kcsp1, &QRadioButton::toggled, this, sync);
    connect(CheckBox_Dhjfzt, &QCheckBox::toggled, this, sync);
    connect(Button_Save, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(Button_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves on through the boxes: from the unit to the price of the
    // kind chosen, from the barcode and the service's price to the remark;
    // in the remark it saves. The small buttons are no default, so Enter
    // elsewhere opens nothing.
    for (QPushButton *b : {Button_Lx, SpeedButton_Dw, ok, cancel})
        b->setAutoDefault(false);
    // The editable unit box: the key reaches the box or its line edit.
    for (QWidget *w : {static_cast<QWidget *>(AdvComboBox_Dw), static_cast<QWidget *>(AdvComboBox_Dw->lineEdit())})
        pickers::onEnter(w, [this] { (RadioButton_Kcsp1->isChecked() ? AdvEdit_Jhje : AdvEdit_Xsje2)->setFocus(); });
    pickers::onEnter(AdvEdit_Tm, [this] { AdvEdit_Bz->setFocus(); });
    pickers::onEnter(AdvEdit_Xsje2, [this] { AdvEdit_Bz->setFocus(); });
    pickers::onEnter(AdvEdit_Bz, [this] { SaveClick(); });
    for (QLineEdit *e : {AdvEdit_Spid, AdvEdit_Spmc, AdvEdit_Jhje, AdvEdit_Xsje1, AdvEdit_Kcsl, AdvEdit_Dhjf})
        pickers::onEnter(e, [this] { focusNextChild(); });

    // Every box but the number is the state's from here on.
    AdvEdit_Spid->setText(m_form.id);
    AdvEdit_Spmc->setText(m_form.name);
    AdvComboBox_Dw->setEditText(m_form.unit);
    AdvEdit_Tm->setText(m_form.barcode);
    AdvEdit_Bz->setText(m_form.remark);
    AdvEdit_Jhje->setText(money(m_form.purchasePrice));
    AdvEdit_Xsje1->setText(money(m_form.salePrice1));
    AdvEdit_Xsje2->setText(money(m_form.salePrice2));
    AdvEdit_Dhjf->setText(QString::number(m_form.points));
    CheckBox_Rgfw->setChecked(m_form.personalService);
    CheckBox_Dhjfzt->setChecked(m_form.exchangeable);
    (m_form.stocked ? RadioButton_Kcsp1 : RadioButton_Kcsp2)->setChecked(true);
    render();
}

void TF_Spgl_SpxxAdd::readControls()
{
    m_form.id = AdvEdit_Spid->text();
    m_form.name = AdvEdit_Spmc->text();
    m_form.unit = AdvComboBox_Dw->currentText();
    m_form.barcode = AdvEdit_Tm->text();
    m_form.remark = AdvEdit_Bz->text();
    m_form.stocked = RadioButton_Kcsp1->isChecked();
    m_form.purchasePrice = number(AdvEdit_Jhje);
    m_form.salePrice1 = number(AdvEdit_Xsje1);
    m_form.openingStock = number(AdvEdit_Kcsl);
    m_form.salePrice2 = number(AdvEdit_Xsje2);
    m_form.personalService = CheckBox_Rgfw->isChecked();
    m_form.exchangeable = CheckBox_Dhjfzt->isChecked();
    m_form.points = AdvEdit_Dhjf->text().trimmed().toInt();
}

void TF_Spgl_SpxxAdd::render()
{
    AdvEditBtn_Lx->setText(m_form.categoryName);
    AdvEdit_Spid->setEnabled(m_form.isNew);
    AdvEdit_Kcsl->setEnabled(m_form.isNew);
    Notebook1->setCurrentIndex(m_form.stocked ? 0 : 1);
    AdvEdit_Dhjf->setEnabled(m_form.exchangeable);
}

void TF_Spgl_SpxxAdd::EditUnits()
{
    TF_Ys_Set::Input in;
    in.Tag = 2;
    in.caption = in.heading = QStringLiteral("编辑商品单位");
    in.hint = QStringLiteral("请在左边框中\r\n编辑，每个单\r\n位写成一行。");
    TF_Ys_Set dlg(in, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The unit typed or chosen stays in the box.
    const QString unit = AdvComboBox_Dw->currentText();
    QString why;
    if (!Load_Dw(AdvComboBox_Dw, &why))
        msg::error(why);
    AdvComboBox_Dw->setEditText(unit);
}

void TF_Spgl_SpxxAdd::OpenTypePicker()
{
    QTreeWidgetItem *found = nullptr;
    for (QTreeWidgetItemIterator it(RzTreeView1); *it && !m_form.categoryName.isEmpty(); ++it)
        if ((*it)->text(0) == m_form.categoryName) {
            found = *it;
            break;
        }
    if (found)
        RzTreeView1->setCurrentItem(found);
    else if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    Panel_Lx->show();
}

void TF_Spgl_SpxxAdd::PickType()
{
    QTreeWidgetItem *node = RzTreeView1->currentItem();
    if (!node || node->text(0) == QStringLiteral("所有类型"))
        return;
    m_form.category = NodeNum(node);
    m_form.categoryName = node->text(0);
    Panel_Lx->hide();
    render();
}

void TF_Spgl_SpxxAdd::SaveClick()
{
    readControls();
    const goods::Refusal r = goods::checkGoodsForm(m_form);
    if (!r.message.isEmpty()) {
        msg::info(r.message);
        QWidget *focus = r.focus == goods::GoodsField::Category ? static_cast<QWidget *>(AdvEditBtn_Lx)
            : r.focus == goods::GoodsField::Id                  ? AdvEdit_Spid
                                                                : AdvEdit_Spmc;
        focus->setFocus();
        return;
    }
    const Packet p = goods::goodsPacket(m_form, {Chain_ID, Chain_Name, U_Name});
    if (!CallServer([&](TServerMethods1Client &s, QString &res) { return s.Update_Goods(res, p); }))
        return; // the call path told why; the dialog keeps the input
    accept();
}
