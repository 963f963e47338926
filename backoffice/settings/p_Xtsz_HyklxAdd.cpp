/*
 * Edits one card type through a cardtypes::CardTypeForm, which keeps counts and amounts as the
 * typed text. The constructor builds the boxes, connects their handlers, takes the form from the
 * current row for an edit and renders it. read() copies the boxes into the form and render()
 * copies the form back and sets what is enabled, so a handler calls read(), changes the form and
 * calls render(). A new type gets its number when the dialog is first shown. Saving checks the
 * form, then the number boxes, and sends a single packet.
 */
#include "backoffice/settings/p_Xtsz_HyklxAdd.h"

#include "contract/packets/CardTypePacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/shared/U_Public.h"
#include "core/lists/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// A number box on `text`; an amount or a rate is shown with its fixed
// places once the operator leaves the box.
void takeNumbers(QLineEdit *e, const QString &text, int decimals)
{
    // Count boxes pass 0 decimals and get nothing more than this starting text.
    e->setText(text);
    if (decimals == 0)
        return;
    // The box is also the context object of the connection, so the handler goes away together with
    // it.
    QObject::connect(e, &QLineEdit::editingFinished, e, [e, decimals] {
        // Text that is refused stays as typed, so the check on saving can still report it. Two
        // decimals mean an amount and any other number a rate: "12.5" becomes "12.50" in the price
        // box and "0.8" becomes "0.800" in the discount box.
        if (ui::numberRefusal(e, QString()).isEmpty())
            e->setText(QString::number(decimals == 2 ? ui::amountOf(e) : ui::rateOf(e), 'f', decimals));
    });
}

// Enter in `from` moves the focus to `to`.
void enterTo(QWidget *from, QWidget *to)
{
    pickers::onEnter(from, [to] { to->setFocus(); });
}

} // namespace

TF_Xtsz_HyklxAdd::TF_Xtsz_HyklxAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtsz_HyklxAdd"));
    // Gives the data set the packet's fields before fillPacket() writes to them. The text boxes
    // for number, name and remark take their definitions from the same list.
    CDS.createDataSet(packets::cardTypeFields());

    ui::Foot foot;
    setLayout(ui::column({buildBasic(), buildWindowGroup(), buildPointsGroup(), buildStatus(),
                          ui::dialogFoot(
                              this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    // Has to follow the build functions, because it connects the widgets whose pointers they set.
    connectHandlers();

    m_state.mode = in.mode;
    // The row is copied once, here; later changes to the caller's data set do not reach the form.
    // Edit mode with a null row opens on the form's default values.
    if (in.mode == Mode::Edit && in.cardType)
        m_state.form = cardtypes::formFromRow(*in.cardType);
    // Replaces the starting texts given while building, so what the operator sees first comes from
    // the form and not from the calls to takeNumbers().
    render();
}

// Number and name, counts and days with their unlimited boxes, price and
// discount.
QGridLayout *TF_Xtsz_HyklxAdd::buildBasic()
{
    AdvEdit_ID = ui::lineEdit(this, "AdvEdit_ID", packets::cardTypeFields(), "Hylx_ID");
    AdvEdit_Mc = ui::lineEdit(this, "AdvEdit_Mc", packets::cardTypeFields(), "Hylx_Mc");

    // The upper limit of 999999999 still fits a 32-bit signed integer.
    AdvEdit_Cs = ui::countBox(this, "AdvEdit_Cs", 0, 999999999);
    takeNumbers(AdvEdit_Cs, QStringLiteral("1"), 0);
    CheckBox_Cs = ui::checkBox(this, "CheckBox_Cs", QStringLiteral("无限次数使用"));
    AdvEdit_Ts = ui::countBox(this, "AdvEdit_Ts", 0, 999999999);
    takeNumbers(AdvEdit_Ts, QStringLiteral("1"), 0);
    CheckBox_Ts = ui::checkBox(this, "CheckBox_Ts", QStringLiteral("无限天数使用"));

    AdvEdit_Sj = ui::amountBox(this, "AdvEdit_Sj");
    takeNumbers(AdvEdit_Sj, QStringLiteral("0.00"), 2);
    AdvEdit_Dzl = ui::rateBox(this, "AdvEdit_Dzl");
    // Takes effect only in messages about this box; the visible label in the grid is a separate
    // text.
    ui::setNumberCaption(AdvEdit_Dzl, QStringLiteral("折扣率")); // as the type's own check says it
    takeNumbers(AdvEdit_Dzl, QStringLiteral("1.000"), 3);
    return ui::grid({
        {ui::label(this, QStringLiteral("类型编号：")), 0, 0},
        {AdvEdit_ID, 0, 1},
        {ui::label(this, QStringLiteral("类型名称：")), 0, 2},
        {AdvEdit_Mc, 0, 3},
        {ui::label(this, QStringLiteral("可用次数：")), 1, 0},
        {AdvEdit_Cs, 1, 1},
        {CheckBox_Cs, 1, 2, 1, 2},
        {ui::label(this, QStringLiteral("可用天数：")), 2, 0},
        {AdvEdit_Ts, 2, 1},
        {CheckBox_Ts, 2, 2, 1, 2},
        {ui::label(this, QStringLiteral("售    价：")), 3, 0},
        {AdvEdit_Sj, 3, 1},
        {ui::label(this, QStringLiteral("会员折扣：")), 3, 2},
        {AdvEdit_Dzl, 3, 3},
        {ui::label(this, QStringLiteral("会员折扣是消费商品时的折扣，1为不打折，0.8为八折。")), 4, 0, 1, 4},
    });
}

// The time limit: 使用时段 with its two kinds, each kind's page on Panel_Sd.
QGroupBox *TF_Xtsz_HyklxAdd::buildWindowGroup()
{
    QGroupBox *sdBox = ui::groupBox(this);
    CheckBox_Sd = ui::checkBox(sdBox, "CheckBox_Sd", QStringLiteral("使用时段"));
    RadioButton_Sdt = ui::radioButton(sdBox, "RadioButton_Sdt", QStringLiteral("按天"));
    RadioButton_Sdz = ui::radioButton(sdBox, "RadioButton_Sdz", QStringLiteral("按星期"));
    Panel_Sd = ui::named(new QStackedWidget(sdBox), "Panel_Sd");
    // The order of the two pages is fixed by render(), which shows page windowKind - 1: kind 1 is
    // the day page at index 0, kind 2 the week page at index 1.
    Panel_Sd->addWidget(buildDayPage());
    Panel_Sd->addWidget(buildWeekPage());
    sdBox->setLayout(ui::column({ui::row({CheckBox_Sd, RadioButton_Sdt, RadioButton_Sdz, ui::stretch()}), Panel_Sd}));
    return sdBox;
}

// Page "1" (按天): the daily window and the most uses a day.
QWidget *TF_Xtsz_HyklxAdd::buildDayPage()
{
    // Parented to the stack, which also owns the boxes on the page through it.
    auto *page1 = ui::named(new QWidget(Panel_Sd), "1");
    Hylx_Sd_Rq1 = ui::timeBox(page1, "Hylx_Sd_Rq1", QStringLiteral("HH:mm:ss"), QTime(0, 0, 1));
    Hylx_Sd_Rq2 = ui::timeBox(page1, "Hylx_Sd_Rq2", QStringLiteral("HH:mm:ss"), QTime(0, 0, 1));
    AdvEdit_Sd_Cs1 = ui::countBox(page1, "AdvEdit_Sd_Cs1", 0, 999999999);
    takeNumbers(AdvEdit_Sd_Cs1, QStringLiteral("0"), 0);
    page1->setLayout(ui::grid({
        {ui::row({ui::label(page1, QStringLiteral("每天从")), Hylx_Sd_Rq1, ui::label(page1, QStringLiteral("至")),
                  Hylx_Sd_Rq2, ui::label(page1, QStringLiteral("可用")), ui::stretch()}),
         0, 0},
        {ui::row({ui::label(page1, QStringLiteral("每天最多可使用 ")), AdvEdit_Sd_Cs1,
                  ui::label(page1, QStringLiteral("次")), ui::stretch()}),
         1, 0},
        {ui::label(page1, QStringLiteral("该类型的会员每天在该时间内可用，0为不限次数。")), 2, 0},
    }));
    return page1;
}

// Page "2" (按星期): the week days and the most uses a week.
QWidget *TF_Xtsz_HyklxAdd::buildWeekPage()
{
    auto *page2 = ui::named(new QWidget(Panel_Sd), "2");
    static const char *const days[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    QHBoxLayout *h = ui::row({});
    for (int i = 0; i < 7; ++i) {
        // Index 0 is 星期一 and its box is named CheckBox_z1. The same index picks the day's
        // character in weekDays, so the days must not be reordered.
        const QByteArray name = "CheckBox_z" + QByteArray::number(i + 1);
        CheckBox_z[i] = ui::checkBox(page2, name.constData(), QString::fromUtf8(days[i]));
        h->addWidget(CheckBox_z[i]);
    }
    AdvEdit_Sd_Cs2 = ui::countBox(page2, "AdvEdit_Sd_Cs2", 0, 999999999);
    takeNumbers(AdvEdit_Sd_Cs2, QStringLiteral("0"), 0);
    page2->setLayout(ui::grid({
        {h, 0, 0},
        {ui::row({ui::label(page2, QStringLiteral("每天最多可使用 ")), AdvEdit_Sd_Cs2,
                  ui::label(page2, QStringLiteral("次")), ui::stretch()}),
         1, 0},
        {ui::label(page2, QStringLiteral("该类型的会员在本周内可用，0为不限次数。")), 2, 0},
    }));
    return page2;
}

// The points: the day's first check-ins, joining and renewal.
QGroupBox *TF_Xtsz_HyklxAdd::buildPointsGroup()
{
    QGroupBox *jfBox = ui::groupBox(this);
    AdvEdit_Mrdjhy = ui::countBox(jfBox, "AdvEdit_Mrdjhy", 0, 999999999);
    AdvEdit_Mrdjhy_jf = ui::countBox(jfBox, "AdvEdit_Mrdjhy_jf", 0, 999999999);
    AdvEdit_Hybk_jf = ui::countBox(jfBox, "AdvEdit_Hybk_jf", 0, 999999999);
    AdvEdit_Hyxf_je = ui::amountBox(jfBox, "AdvEdit_Hyxf_je");
    for (QLineEdit *e : {AdvEdit_Mrdjhy, AdvEdit_Mrdjhy_jf, AdvEdit_Hybk_jf})
        takeNumbers(e, QStringLiteral("0"), 0);
    // The boxes stand inside sentences: a refusal names them by what they hold.
    ui::setNumberCaption(AdvEdit_Mrdjhy, QStringLiteral("每天奖励的名额"));
    ui::setNumberCaption(AdvEdit_Mrdjhy_jf, QStringLiteral("健身登录奖励积分"));
    ui::setNumberCaption(AdvEdit_Hybk_jf, QStringLiteral("办卡奖励积分"));
    ui::setNumberCaption(AdvEdit_Hyxf_je, QStringLiteral("续费积分金额"));
    // This one is an amount, unlike the three counts above, so a plain "0" turns into "0.00" when
    // the operator leaves the box.
    takeNumbers(AdvEdit_Hyxf_je, QStringLiteral("0"), 2);
    jfBox->setLayout(ui::column({ui::row({ui::label(jfBox, QStringLiteral("每天前")), AdvEdit_Mrdjhy, ui::label(jfBox, QStringLiteral("名健身登录的会员，第次奖励")), AdvEdit_Mrdjhy_jf,
                          ui::label(jfBox, QStringLiteral("积分")), ui::stretch()}),
                 ui::row({ui::label(jfBox, QStringLiteral("该类型会员在办卡时奖励")), AdvEdit_Hybk_jf, ui::label(jfBox, QStringLiteral("积分")), ui::stretch()}),
                 ui::row({ui::label(jfBox, QStringLiteral("该类型在会籍续费时")), AdvEdit_Hyxf_je, ui::label(jfBox, QStringLiteral("元奖励1积分")), ui::stretch()})}));
    return jfBox;
}

// 类型状态 and 类型备注.
QGridLayout *TF_Xtsz_HyklxAdd::buildStatus()
{
    AdvComboBox_lxzt = ui::comboBox(this, "AdvComboBox_lxzt");
    // The order counts: read() takes index 0 as enabled, and render() selects index 1 for a
    // disabled type.
    AdvComboBox_lxzt->addItems({QStringLiteral("可用"), QStringLiteral("禁用")});
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::cardTypeFields(), "Hylx_bz");
    return ui::captionGrid(this, {{QStringLiteral("类型状态："), AdvComboBox_lxzt}, {QStringLiteral("类型备注："), AdvEdit_Bz}});
}

// The boxes that change what is enabled, and Enter from box to box.
void TF_Xtsz_HyklxAdd::connectHandlers()
{
    // An unlimited count disables its box and shows 0 in it.
    connect(CheckBox_Cs, &QCheckBox::clicked, this, [this] {
        // Collects what was typed in the other boxes first, as render() would otherwise put their
        // older values back.
        read();
        // The typed count is replaced for good: clearing the box later enables the field again,
        // but it then holds 0 and not the earlier number.
        if (m_state.form.unlimitedVisits)
            m_state.form.visits = QStringLiteral("0");
        render();
    });
    // The days follow the same steps as the visits, with their own flag and text.
    connect(CheckBox_Ts, &QCheckBox::clicked, this, [this] {
        read();
        if (m_state.form.unlimitedDays)
            m_state.form.days = QStringLiteral("0");
        render();
    });
    // The list type is spelled out because the elements are a check box and two radio buttons,
    // from which no common type could be deduced.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{CheckBox_Sd, RadioButton_Sdt, RadioButton_Sdz})
        connect(b, &QAbstractButton::clicked, this, [this] {
            // Nothing in the form needs adjusting here; the round trip is made for render(), which
            // enables the time limit boxes and turns to the page of the chosen kind.
            read();
            render();
        });

    // Enter follows two separate chains. The first runs from the number to the remark and passes
    // over the count and day boxes; the second covers the points. The last box of each saves.
    enterTo(AdvEdit_ID, AdvEdit_Mc);
    enterTo(AdvEdit_Mc, AdvEdit_Sj);
    enterTo(AdvEdit_Sj, AdvEdit_Dzl);
    enterTo(AdvEdit_Dzl, AdvComboBox_lxzt);
    enterTo(AdvComboBox_lxzt, AdvEdit_Bz);
    // Goes through click() and not straight to the handler, so Enter does nothing while the button
    // is disabled.
    pickers::onEnter(AdvEdit_Bz, [this] { Button1->click(); });
    enterTo(AdvEdit_Mrdjhy, AdvEdit_Mrdjhy_jf);
    enterTo(AdvEdit_Mrdjhy_jf, AdvEdit_Hybk_jf);
    enterTo(AdvEdit_Hybk_jf, AdvEdit_Hyxf_je);
    pickers::onEnter(AdvEdit_Hyxf_je, [this] { Button1->click(); });
}

void TF_Xtsz_HyklxAdd::read()
{
    cardtypes::CardTypeForm &f = m_state.form;
    f.id = AdvEdit_ID->text();
    f.name = AdvEdit_Mc->text();
    f.unlimitedVisits = CheckBox_Cs->isChecked();
    f.visits = AdvEdit_Cs->text();
    f.unlimitedDays = CheckBox_Ts->isChecked();
    f.days = AdvEdit_Ts->text();
    f.price = AdvEdit_Sj->text();
    f.discount = AdvEdit_Dzl->text();
    f.window = CheckBox_Sd->isChecked();
    // 1 stands for the day kind, 2 for the week kind and 0 for neither. The choice is read even
    // while the time limit is switched off.
    f.windowKind = RadioButton_Sdt->isChecked() ? 1 : RadioButton_Sdz->isChecked() ? 2 : 0;
    f.from = Hylx_Sd_Rq1->time();
    f.to = Hylx_Sd_Rq2->time();
    f.dayCount = AdvEdit_Sd_Cs1->text();
    // One character a day, Monday first: ticking 星期一 and 星期三 alone gives "1010000". Positions 0 to
    // 6 are written here and read in render(), so the form's text has to be seven characters long.
    for (int i = 0; i < 7; ++i)
        f.weekDays[i] = CheckBox_z[i]->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    f.weekCount = AdvEdit_Sd_Cs2->text();
    f.dailyFirst = AdvEdit_Mrdjhy->text();
    f.dailyFirstPoints = AdvEdit_Mrdjhy_jf->text();
    f.joinPoints = AdvEdit_Hybk_jf->text();
    f.renewalAmount = AdvEdit_Hyxf_je->text();
    // An empty selection has index -1 and would therefore count as disabled.
    f.enabled = AdvComboBox_lxzt->currentIndex() == 0;
    f.remark = AdvEdit_Bz->text();
}

// Shows the whole form, so it may be called after any change. Whatever is still only in the boxes
// gets overwritten, which is why callers run read() first once the dialog is in use.
void TF_Xtsz_HyklxAdd::render()
{
    const cardtypes::CardTypeForm &f = m_state.form;
    const bool add = m_state.mode == Mode::Add;
    setWindowTitle(add ? QStringLiteral("添加会员类型") : QStringLiteral("修改会员类型"));
    screen::setText(AdvEdit_ID, f.id);
    // The number can be typed for a new type only. In an edit it stays fixed, and the list relies
    // on that to find the row again.
    AdvEdit_ID->setEnabled(add);
    screen::setText(AdvEdit_Mc, f.name);
    screen::setChecked(CheckBox_Cs, f.unlimitedVisits);
    screen::setText(AdvEdit_Cs, f.visits);
    AdvEdit_Cs->setEnabled(!f.unlimitedVisits);
    screen::setChecked(CheckBox_Ts, f.unlimitedDays);
    screen::setText(AdvEdit_Ts, f.days);
    AdvEdit_Ts->setEnabled(!f.unlimitedDays);
    screen::setText(AdvEdit_Sj, f.price);
    screen::setText(AdvEdit_Dzl, f.discount);

    screen::setChecked(CheckBox_Sd, f.window);
    if (f.windowKind == 0) {
        // Neither kind: no button is selected.
        for (QRadioButton *b : {RadioButton_Sdt, RadioButton_Sdz}) {
            // An exclusive group does not let its checked button be unchecked, so the exclusivity
            // is lifted while both are cleared and put back afterwards.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        // Checking one button clears the other through the group's exclusivity. With kind 0 the
        // stack keeps the page it was showing.
        screen::setChecked(f.windowKind == 1 ? RadioButton_Sdt : RadioButton_Sdz, true);
        Panel_Sd->setCurrentIndex(f.windowKind - 1);
    }
    // Switching the time limit off only disables these controls. The kind, times, days and counts
    // stay in the form and are there again when it is switched on.
    RadioButton_Sdt->setEnabled(f.window);
    RadioButton_Sdz->setEnabled(f.window);
    Panel_Sd->setEnabled(f.window);
    if (Hylx_Sd_Rq1->time() != f.from)
        Hylx_Sd_Rq1->setTime(f.from);
    if (Hylx_Sd_Rq2->time() != f.to)
        Hylx_Sd_Rq2->setTime(f.to);
    screen::setText(AdvEdit_Sd_Cs1, f.dayCount);
    for (int i = 0; i < 7; ++i)
        screen::setChecked(CheckBox_z[i], f.weekDays.at(i) == QLatin1Char('1'));
    screen::setText(AdvEdit_Sd_Cs2, f.weekCount);

    screen::setText(AdvEdit_Mrdjhy, f.dailyFirst);
    screen::setText(AdvEdit_Mrdjhy_jf, f.dailyFirstPoints);
    screen::setText(AdvEdit_Hybk_jf, f.joinPoints);
    screen::setText(AdvEdit_Hyxf_je, f.renewalAmount);
    AdvComboBox_lxzt->setCurrentIndex(f.enabled ? 0 : 1);
    screen::setText(AdvEdit_Bz, f.remark);
}

void TF_Xtsz_HyklxAdd::FormShow()
{
    // A dialog gets a show event each time it becomes visible. Without this guard a second showing
    // would fetch another number and replace the one already in the box.
    if (m_shown)
        return;
    m_shown = true;
    if (m_state.mode == Mode::Add) {
        const QString id = Auto_id(0);
        // When no number comes back the box is left as it is, and the operator can type one.
        if (!id.isEmpty()) {
            // Keeps the other boxes' contents through the render() that follows.
            read();
            m_state.form.id = id;
            render();
        }
    }
}

void TF_Xtsz_HyklxAdd::showEvent(QShowEvent *event)
{
    // The base class handles the event first; the number is fetched after that.
    QDialog::showEvent(event);
    FormShow();
}

void TF_Xtsz_HyklxAdd::Button1Click()
{
    read();
    // Works on the form's text and stops at a refusal, before the number boxes are looked at and
    // before anything is written to the packet.
    const cardtypes::Refusal refusal = cardtypes::checkForm(m_state.form);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        // Anything other than the number or the name leads to the discount box, so a new Focus
        // value would need its own branch here.
        QWidget *focus = refusal.focus == cardtypes::Focus::Id     ? AdvEdit_ID
                         : refusal.focus == cardtypes::Focus::Name ? AdvEdit_Mc
                                                                   : AdvEdit_Dzl;
        focus->setFocus();
        return;
    }
    // An emptied price would sell every renewal of the type at 0.00.
    if (!ui::checkNumberBoxes(this))
        return;


    // The last argument tells an add from a change. It follows the dialog's mode, not the contents
    // of the number box.
    cardtypes::fillPacket(CDS, m_state.form, m_state.mode == Mode::Add);
    // Taken once, outside the callback, so the callback sends the same data however often it is
    // run.
    const Packet packet = CDS.toPacket();
    // A change is keyed by the type's number; for a new type the key ends at the colon, although
    // the form already holds a number.
    const Saving saving(QStringLiteral("会员卡类型保存"), QStringLiteral("cardtype:") + (m_state.mode == Mode::Add ? QString() : m_state.form.id));
    // A failed call leaves the dialog open with its entries, so the operator can correct them or
    // save again.
    if (CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hylx(r, packet); }))
        accept();
}
