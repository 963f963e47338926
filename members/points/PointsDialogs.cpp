/*
 * Lets a member spend points on goods or on membership days and saves the whole redemption in one
 * call. TF_Hyxf_Dhsp holds the goods list CDS_Spxx and the growing list of lines CDS_Dhjl. Adding
 * a row opens TF_Hyxf_DhspAdd for goods or TF_Hyxf_Dhhj for days, and the accepted outcome()
 * becomes one line. Each of the three dialogs reads the balance anew through currentPoints()
 * before it accepts, since the points text handed in serves only for display. Update_Dhsp is
 * called only from Button3Click(), so lines can be added and deleted freely until then.
 */
#include "members/points/PointsDialogs.h"

#include "contract/Rules.h"
#include "contract/ServerProxy.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/shell/ShellRegistry.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/PickerKit.h"
#include "members/logic/PointsLogic.h"
#include "contract/packets/RedemptionPacket.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace {

const QString kSection = QStringLiteral("F_Hyxf_Dhsp");

// The member's points now; false (after the message) when they cannot be read.
bool currentPoints(const QString &card, int *points)
{
    QString why;
    // On failure *points keeps its old value and the caller has to stop. On success the fraction
    // is cut off, so a balance of 99.9 counts as 99.
    const std::optional<double> jf = Get_Hyjf(card.trimmed(), &why);
    if (!jf) {
        msg::info(why);
        return false;
    }
    *points = int(*jf);
    return true;
}

// Captions right-aligned before their fields, `perRow` pairs to a line.
} // namespace

// ---- TF_Hyxf_DhspAdd ------------------------------------------------------------------

TF_Hyxf_DhspAdd::TF_Hyxf_DhspAdd(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hyxf_DhspAdd"));
    setWindowTitle(QStringLiteral("兑换商品"));
    Label2 = ui::label(this, in.spid, "Label2");
    Label4 = ui::label(this, in.spmc, "Label4");
    QGroupBox *goodsBox = ui::group(this, QStringLiteral("商品信息"),
                                    ui::captionGrid(this, {{QStringLiteral("商品编号："), Label2}, {QStringLiteral("商品名称："), Label4}}, 1, Qt::AlignRight));
    AdvEdit_Jf = ui::countBox(this, "AdvEdit_Jf");
    AdvEdit_Jjzj = ui::countBox(this, "AdvEdit_Jjzj", 0, 999999999);
    // Disabled because the value follows from the quantity: AdvEdit_JfChange() works it out and
    // render() writes it.
    AdvEdit_Jjzj->setEnabled(false);
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::redemptionLineFields(), "bz");
    QGroupBox *exchangeBox = ui::group(this, QStringLiteral("兑换信息"),
                                       ui::captionGrid(this,
                                                   {{QStringLiteral("兑换数量："), AdvEdit_Jf},
                                                    {QStringLiteral("所需积分："), AdvEdit_Jjzj},
                                                    {QStringLiteral("备注信息："), AdvEdit_Bz}}, 1, Qt::AlignRight));
    ui::Foot foot;
    setLayout(ui::column(
        {goodsBox, exchangeBox, ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;

    connect(AdvEdit_Jf, &QLineEdit::textChanged, this, &TF_Hyxf_DhspAdd::AdvEdit_JfChange);
    // Enter leads from the quantity to the remark and from there to the save, so a line can be
    // entered without the mouse.
    pickers::onEnter(AdvEdit_Jf, [this] { AdvEdit_Bz->setFocus(); });
    pickers::onEnter(AdvEdit_Bz, [this] { Button1Click(); });
    render();
    AdvEdit_Jf->setFocus();
    AdvEdit_Jf->selectAll();
}

void TF_Hyxf_DhspAdd::render()
{
    // No points needed for a quantity the save refuses.
    screen::setText(AdvEdit_Jjzj, ui::holdNumbers({AdvEdit_Jf}) ? QString::number(m_state.needed) : QString());
}

void TF_Hyxf_DhspAdd::AdvEdit_JfChange()
{
    // Multiplied in 64 bits, because the product can outgrow an int: 100000 pieces at 50000 points
    // each need 5000000000.
    m_state.needed = qint64(points::typedNumber(AdvEdit_Jf->text())) * m_in.sxjf;
    render();
}

void TF_Hyxf_DhspAdd::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    const int quantity = points::typedNumber(AdvEdit_Jf->text());
    // Worked out again from the quantity just read, so the check and the result do not depend on
    // what the disabled box shows.
    const qint64 needed = qint64(quantity) * m_in.sxjf;
    int available = 0;
    // The balance is looked up only for a quantity above zero. Otherwise checkGoodsLine() gets a
    // balance of 0 and decides without that lookup.
    if (quantity > 0 && !currentPoints(m_in.hykh, &available))
        return;
    // The cap keeps a huge need huge: cast directly to a 32-bit int, 5000000000 would arrive as
    // 705032704, while the cap passes 2147483647.
    const QString refusal =
        points::checkGoodsLine(quantity, needed > INT_MAX ? INT_MAX : int(needed), available);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        AdvEdit_Jf->setFocus();
        return;
    }
    // This cast has no cap of its own. It depends on the check above having turned away any need
    // beyond the range of an int.
    m_result = {quantity, int(needed), AdvEdit_Bz->text()};
    accept();
}

// ---- TF_Hyxf_Dhhj ---------------------------------------------------------------------

TF_Hyxf_Dhhj::TF_Hyxf_Dhhj(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hyxf_Dhhj"));
    setWindowTitle(QStringLiteral("积分兑换会籍"));
    Label_jf = ui::label(this, in.jfText, "Label_jf");
    Label_Bl = ui::label(this, QString(), "Label_Bl");
    Label5 = ui::label(this, QString(), "Label5");
    QLabel *hint = ui::label(this, QStringLiteral("提示：会员可根据兑换比率来用积分换取会籍，换取的会籍会自动加到\r\n"
                                                  "截止日期上。兑换比率可以在系统设置中设置。"));
    Label7 = ui::label(this, QStringLiteral("<a href=\"#\">打开系统设置</a>"), "Label7");
    AdvEdit_Jf = ui::countBox(this, "AdvEdit_Jf", 0, 999999999);
    auto *form = new QWidget(this);
    form->setLayout(ui::captionGrid(form,
                                {{QStringLiteral("可用积分："), Label_jf},
                                 {QStringLiteral("兑换比率："), Label_Bl},
                                 {QStringLiteral("兑换积分："), AdvEdit_Jf}}, 1, Qt::AlignRight));
    ui::Foot foot;
    setLayout(ui::column({form, Label5, hint, Label7,
                          ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;

    connect(AdvEdit_Jf, &QLineEdit::textChanged, this, &TF_Hyxf_Dhhj::AdvEdit_JfChange);
    connect(Label7, &QLabel::linkActivated, this, &TF_Hyxf_Dhhj::Label7Click);
    pickers::onEnter(AdvEdit_Jf, [this] { Button1Click(); });
    // The rate is copied from the global settings, so the label and the calculation work with the
    // same pair until Label7Click() takes over both values anew.
    m_state.perBlock = Xtcs_Dhjf;
    m_state.daysPerBlock = Xtcs_Dhhj;
    // The text for zero days stands here until something is typed.
    m_state.daysText = points::daysText(0, in.dqrq);
    render();
    AdvEdit_Jf->setFocus();
    AdvEdit_Jf->selectAll();
}

void TF_Hyxf_Dhhj::render()
{
    screen::setText(Label_Bl, points::rateText(m_state.perBlock, m_state.daysPerBlock));
    screen::setText(Label5, m_state.daysText);
}

// Days first, then their text, then render(), as each step uses the one before. The ceiling is
// applied in 64 bits before the cast, so an oversized result cannot wrap round into a plausible
// number of days. For input the boxes do not accept, the text is emptied although m_state.days is
// still set.
void TF_Hyxf_Dhhj::AdvEdit_JfChange()
{
    // Held just above the most a save books, which the check then refuses.
    m_state.days = int(qMin<qint64>(packets::redemptionDays(points::typedNumber(AdvEdit_Jf->text()), m_state.perBlock,
                                                            m_state.daysPerBlock),
                                    rules::kMaxCount + 1));
    m_state.daysText = ui::holdNumbers({AdvEdit_Jf}) ? points::daysText(m_state.days, m_in.dqrq) : QString();
    render();
}

void TF_Hyxf_Dhhj::Label7Click()
{
    // The rate lives in the other settings, under their own item.
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Qtsz))
        return;
    // The settings dialog is looked up by name, and the lookup may yield nothing to run. In that
    // case the rate is merely read again.
    if (auto run = shell::dialogRunner(QStringLiteral("TF_Xtsz_Qtsz")))
        run();
    // The rate may have been changed there.
    m_state.perBlock = Xtcs_Dhjf;
    m_state.daysPerBlock = Xtcs_Dhhj;
    // The typed points are unchanged but may now buy a different number of days. Going through the
    // change handler renews the days and their text, and its render() also refreshes the rate
    // label.
    AdvEdit_JfChange();
}

void TF_Hyxf_Dhhj::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    // Brings m_state.days into line with the box before it is checked and returned. If the
    // operator saves without typing, textChanged has not run and the days were not yet worked out.
    AdvEdit_JfChange();
    const int pts = points::typedNumber(AdvEdit_Jf->text());
    int available = 0;
    if (pts > 0 && !currentPoints(m_in.hykh, &available))
        return;
    const QString refusal = points::checkDaysLine(pts, m_state.days, available);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        AdvEdit_Jf->setFocus();
        return;
    }
    // The text shown under the form becomes the remark of the line, so the list shows what the
    // operator saw when accepting.
    m_result = {m_state.days, pts, m_state.daysText};
    accept();
}

// ---- TF_Hyxf_Dhsp ---------------------------------------------------------------------

TF_Hyxf_Dhsp::TF_Hyxf_Dhsp(const Input &in, QWidget *parent)
    : QDialog(parent), m_in(in), m_state{in.hykh, in.hymc, in.hylx, in.jf}
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("兑换商品"));
    QGroupBox *memberBox = buildMemberBox();
    QGroupBox *goodsBox = buildGoodsBox();
    QGroupBox *linesBox = buildLinesBox();
    QVBoxLayout *lay = ui::column({memberBox, goodsBox, linesBox});
    lay->setStretchFactor(goodsBox, 3);
    lay->setStretchFactor(linesBox, 2);
    setLayout(lay);
    resize(640, 560);

    CDS_Dhjl.createDataSet(packets::redemptionLineFields());
    // The entry for membership days is added to the goods list only when the goods could be
    // loaded; after a failed query neither is offered.
    if (Select_SQL(points::redeemableGoodsSql(Chain_ID), CDS_Spxx))
        points::insertDaysRow(CDS_Spxx, Xtcs_Dhjf);
    // Comes after the boxes are built, because the grids must exist before their layouts can be
    // restored. The destructor saves under the same section name.
    RestoreGridLayouts(this, kSection);

    connect(AdvEdit1, &QLineEdit::textChanged, this, &TF_Hyxf_Dhsp::AdvEdit1Change);
    connect(DBGridEh1, &DataGrid::doubleClicked, this, &TF_Hyxf_Dhsp::Button1Click);
    // The goods grid keys as in every picker: a scanned code goes to the
    // filter, whose Enter adds the one match.
    ui::pickerKeys(DBGridEh1, AdvEdit1, [this] { Button1Click(); });
    pickers::onEnter(AdvEdit1, [this] { pickers::searchEnter(AdvEdit1, DBGridEh1, CDS_Spxx, [this] { Button1Click(); }); });
    render();
    pickers::centreOnScreen(this);
}

QGroupBox *TF_Hyxf_Dhsp::buildMemberBox()
{
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Hylx = ui::label(this, QString(), "Label_Hylx");
    Label_Jf = ui::label(this, QString(), "Label_Jf");
    return ui::group(this, QStringLiteral("会员信息"),
                     ui::captionGrid(this,
                                 {{QStringLiteral("会员卡号："), Label_Hykh},
                                  {QStringLiteral("会员姓名："), Label_Hymc},
                                  {QStringLiteral("会员类型："), Label_Hylx},
                                  {QStringLiteral("会员积分："), Label_Jf}}, 4, Qt::AlignRight));
}

QGroupBox *TF_Hyxf_Dhsp::buildGoodsBox()
{
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    Button1 = ui::button(this, "Button1", QStringLiteral("添加兑换"), [this] { Button1Click(); });
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the filter box
    // would then press one of them besides running searchEnter().
    Button1->setAutoDefault(false);
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Spxx,
                                {{"Goods_ID", "商品编码", 90, lists::Foot::Count}, {"Goods_Mc", "商品名称", 140},
                                 {"Goods_Dhjf", "兑换积分", 70}, {"kcsl", "库存数量", 70}});
    QHBoxLayout *filterRow = ui::row({ui::label(this, QStringLiteral("商品编码或名称：")), AdvEdit1, Button1});
    filterRow->setStretchFactor(AdvEdit1, 1);
    QVBoxLayout *content = ui::column({filterRow, DBGridEh1});
    content->setStretchFactor(DBGridEh1, 1);
    return ui::group(this, QStringLiteral("商品信息"), content);
}

QGroupBox *TF_Hyxf_Dhsp::buildLinesBox()
{
    DBGridEh2 = lists::listGrid(this, "DBGridEh2", &CDS_Dhjl,
                                {{"Spmc", "商品名称", 140}, {"sl", "兑换数量", 70}, {"jf", "所需积分", 70, lists::Foot::Sum, 0},
                                 {"bz", "备注", 220}});
    Button2 = ui::button(this, "Button2", QStringLiteral("删除"), [this] { Button2Click(); });
    Button3 = ui::button(this, "Button3", QStringLiteral("保存"), [this] { Button3Click(); });
    Button4 = ui::button(this, "Button4", QStringLiteral("退出"), [this] { reject(); });
    for (QPushButton *b : {Button2, Button3, Button4})
        b->setAutoDefault(false);
    QVBoxLayout *content = ui::column({DBGridEh2, ui::row({ui::stretch(), Button2, Button3, Button4})});
    content->setStretchFactor(DBGridEh2, 1);
    return ui::group(this, QStringLiteral("兑换的商品"), content);
}

void TF_Hyxf_Dhsp::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
    screen::setText(Label_Hylx, m_state.hylx);
    screen::setText(Label_Jf, m_state.jf);
}

TF_Hyxf_Dhsp::~TF_Hyxf_Dhsp()
{
    // The grids are still alive here: Qt deletes child widgets in the base class destructor, which
    // runs after this body.
    SaveGridLayouts(this, kSection);
}

void TF_Hyxf_Dhsp::AdvEdit1Change()
{
    points::filterGoods(CDS_Spxx, AdvEdit1->text());
}

void TF_Hyxf_Dhsp::Button1Click()
{
    if (!CDS_Spxx.active() || CDS_Spxx.isEmpty() || CDS_Spxx.currentRow() < 0)
        return;
    const QString id = CDS_Spxx.asString(QStringLiteral("Goods_ID")).trimmed();
    points::Line line;
    // The row for membership days is recognised by its empty Goods_ID; any other row is goods.
    if (!id.isEmpty()) {
        TF_Hyxf_DhspAdd dlg({id, CDS_Spxx.asString(QStringLiteral("Goods_Mc")), m_in.hykh,
                             CDS_Spxx.asInteger(QStringLiteral("Goods_Dhjf"))},
                            this);
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return;
        const TF_Hyxf_DhspAdd::Result r = dlg.outcome();
        // Name and Goods_Kcsp are read from the current row after the dialog has closed, so this
        // relies on the goods list not moving while it is open.
        line = {id, CDS_Spxx.asString(QStringLiteral("Goods_Mc")), r.quantity, r.points, r.remark,
                CDS_Spxx.asInteger(QStringLiteral("Goods_Kcsp"))};
    } else {
        TF_Hyxf_Dhhj dlg({m_in.jf, m_in.dqrq, m_in.hykh}, this);
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return;
        const TF_Hyxf_Dhhj::Result r = dlg.outcome();
        // The days take the place of the quantity: 30 days for 300 points become a line with
        // quantity 30 and points 300, under the common item name and without a goods id.
        line = {QString(), packets::daysItemName(), r.days, r.points, r.remark, 1};
    }
    points::appendLine(CDS_Dhjl, line);
}

void TF_Hyxf_Dhsp::Button2Click()
{
    if (CDS_Dhjl.isEmpty() || CDS_Dhjl.currentRow() < 0)
        return;
    if (msg::ask(QStringLiteral("是否要删除该兑换商品信息?")))
        CDS_Dhjl.deleteRecord();
}

void TF_Hyxf_Dhsp::Button3Click()
{
    // The dialogs check each line by itself against the full balance, so only the sum reveals
    // overspending: with 100 points, two lines of 60 each fit alone, but their total of 120 does
    // not.
    const int total = int(CDS_Dhjl.sum(QStringLiteral("jf")));
    int available = 0;
    // An empty list needs no balance; checkSave() then decides on a record count of 0.
    if (!CDS_Dhjl.isEmpty() && !currentPoints(m_in.hykh, &available))
        return;
    const QString refusal = points::checkSave(CDS_Dhjl.recordCount(), total, available);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        return;
    }
    const Packet header = points::headerPacket(Chain_ID, U_Name, Chain_Name, m_in.hykh.trimmed());
    const Packet lines = CDS_Dhjl.toPacket();
    // Has to be a named object: it lives to the end of the method and so spans the server call,
    // while an unnamed temporary would be gone before the call starts.
    const Saving saving(QStringLiteral("会员%1积分兑换").arg(m_in.hykh.trimmed()));
    // Header and lines travel in the same call. If it fails, the method returns before accept(),
    // so the dialog stays open with its lines intact.
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Dhsp(r, header, lines); }))
        return;
    QDialog::accept();
}

// The exit button, Esc and closing the window all arrive here, so each of them asks before entered
// lines are lost. Returning without the base call keeps the dialog open. A finished save goes
// through accept() and is not asked.
void TF_Hyxf_Dhsp::reject()
{
    if (!CDS_Dhjl.isEmpty() && !msg::ask(QStringLiteral("有商品在兑换，是否要退出该窗口？")))
        return;
    QDialog::reject();
}
