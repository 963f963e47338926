/*
 * Runs two modal locker pickers built on the same kind of list panel. In the larger one, each
 * change of the list's current row is copied into one state and drawn on both the long-term and
 * the temporary page, so the pages agree whichever is open. Saving gathers the active page's
 * terms, puts them through the checks and only then fills the result and accepts. The smaller
 * dialog accepts a free locker alone and returns its ID. Neither dialog books anything; the caller
 * reads the outcome after acceptance.
 */
#include "members/lockers/p_Xzyg.h"

#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "members/logic/LockerLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {
const QString kSection = QStringLiteral("F_Xzyg");
} // namespace

// Delegates with a default Input, so the temporary page is offered and no earlier choice is
// restored.
TF_Xzyg::TF_Xzyg(QWidget *parent) : TF_Xzyg(Input(), parent) {}

TF_Xzyg::TF_Xzyg(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xzyg"));
    setWindowTitle(QStringLiteral("选择衣柜"));
    m_list = new LockerListPanel(this);
    m_list->setArrowKeysMoveGrid(true);

    PageControl1 = ui::named(new QTabWidget(this), "PageControl1");
    auto *longTerm = new QWidget(PageControl1);
    Label_Ygid = ui::label(longTerm, QString(), "Label_Ygid");
    Label_Ygmc = ui::label(longTerm, QString(), "Label_Ygmc");
    Label_Yj = ui::label(longTerm, QString(), "Label_Yj");
    m_terms = new RentTermsPanel(Clock::today(), longTerm);
    longTerm->setLayout(ui::column({ui::form({{QStringLiteral("衣柜编号："), Label_Ygid},
                                              {QStringLiteral("衣柜名称："), Label_Ygmc},
                                              {QStringLiteral("衣柜押金："), Label_Yj}}),
                                    m_terms}));
    PageControl1->addTab(longTerm, QStringLiteral("长期租用衣柜登记"));

    auto *temporary = new QWidget(PageControl1);
    Label_Ygid1 = ui::label(temporary, QString(), "Label_Ygid1");
    Label_Ygmc1 = ui::label(temporary, QString(), "Label_Ygmc1");
    Label_Yj1 = ui::label(temporary, QString(), "Label_Yj1");
    AdvEdit_Bz1 = ui::lineEdit(temporary, "AdvEdit_Bz1", packets::lockerRentalFields(), "bz");
    temporary->setLayout(ui::form(
        {{QStringLiteral("衣柜编号："), Label_Ygid1},
         {QStringLiteral("衣柜名称："), Label_Ygmc1},
         {QStringLiteral("衣柜押金："), Label_Yj1},
         {QStringLiteral("备注："), AdvEdit_Bz1},
         {QString(), ui::label(temporary, QStringLiteral("提示：临时租用衣柜只在健身时有效，会员退场或第二天系统会自动退租。"))}}));
    PageControl1->addTab(temporary, QStringLiteral("临时租用衣柜登记"));

    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印出租小票"));
    // dialogFoot fills this while the column is being built, so the two button pointers can be
    // read from it only afterwards.
    ui::Foot foot;
    QVBoxLayout *v = ui::column({m_list, PageControl1, CheckBox2,
                                 ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)});
    v->setStretchFactor(m_list, 1);
    setLayout(v);
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(m_list, &LockerListPanel::currentChanged, this, [this] { showCurrent(); });

    // Set before the list loads, because a currentChanged signal during loading would already run
    // render(), which reads this flag.
    m_state.temporaryShown = !in.hideTemporary;
    m_list->load();
    // An empty locker ID means there is no earlier choice; the dates, rent, remark and print flag
    // in the input are then ignored.
    if (!in.lockerId.isEmpty()) {
        m_list->locate(in.lockerId);
        m_terms->setTerms(in.start, in.end, in.rent, in.remark);
        CheckBox2->setChecked(in.print);
    }
    PageControl1->setCurrentIndex(0);
    // Draws once explicitly, so the labels and the tab's visibility are right even if loading
    // raised no change signal.
    showCurrent();
}

// Takes the row's values into m_state first and draws from there, so render() never has to ask the
// list.
void TF_Xzyg::showCurrent()
{
    m_state.lockerId = m_list->currentId();
    m_state.lockerName = m_list->currentName();
    m_state.deposit = m_list->currentDeposit();
    render();
}

void TF_Xzyg::render()
{
    const QString deposit = yuan(m_state.deposit);
    for (QLabel *l : {Label_Ygid, Label_Ygid1})
        screen::setText(l, m_state.lockerId);
    for (QLabel *l : {Label_Ygmc, Label_Ygmc1})
        screen::setText(l, m_state.lockerName);
    for (QLabel *l : {Label_Yj, Label_Yj1})
        screen::setText(l, deposit);
    // Index 1 is the temporary page because it is added second; hiding the tab leaves the indexes
    // unchanged, so index 0 stays the long-term page for Button1Click().
    PageControl1->setTabVisible(1, m_state.temporaryShown);
    m_terms->setDeposit(m_state.deposit);
}

// Each refusal returns before m_result is touched, so a failed attempt leaves no half-filled
// outcome and the dialog stays open.
void TF_Xzyg::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    PickerChoice c;
    c.longTerm = PageControl1->currentIndex() == 0;
    c.start = c.longTerm ? m_terms->start() : Clock::today();
    // A temporary rental starts and ends today: opened on 2024-05-01, both dates are 2024-05-01,
    // whatever the long-term page holds.
    c.end = c.longTerm ? m_terms->end() : c.start;
    c.paymentChosen = m_terms->methodChosen();
    c.lockerState = m_list->currentState();
    // An empty text means the choice may go ahead; anything else is shown to the user as the
    // reason.
    const QString refusal = checkPicker(c);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        return;
    }
    if (c.longTerm && !m_terms->totalFits())
        return;
    m_result.Ygxx_ID = m_list->currentId();
    m_result.Ygxx_Mc = m_list->currentName();
    m_result.Ygxx_Yj = m_list->currentDeposit();
    m_result.longTerm = c.longTerm;
    m_result.start = c.start;
    m_result.end = c.end;
    // The temporary page has no rent or payment box, so its result carries rent 0 and cash, with
    // the remark from its own edit box.
    m_result.rent = c.longTerm ? m_terms->rent() : 0;
    m_result.remark = c.longTerm ? m_terms->remark() : AdvEdit_Bz1->text();
    m_result.payment = c.longTerm ? m_terms->method() : QStringLiteral("现金");
    m_result.print = CheckBox2->isChecked();
    accept();
}

TF_Yggl_Xzyg::TF_Yggl_Xzyg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Yggl_Xzyg"));
    setWindowTitle(QStringLiteral("选择衣柜"));
    m_list = new LockerListPanel(this);
    ui::Foot foot;
    QVBoxLayout *v = ui::column({m_list, ui::dialogFoot(this, QStringLiteral("选中"), [this] { Button1Click(); }, &foot)});
    v->setStretchFactor(m_list, 1);
    setLayout(v);
    Button1 = foot.ok;
    Button2 = foot.exit;
    // Activating a row takes the same path as the button, so the free-locker check applies to
    // both.
    connect(m_list, &LockerListPanel::activated, this, [this] { Button1Click(); });
    m_list->load();
}

void TF_Yggl_Xzyg::Button1Click()
{
    const int state = m_list->currentState();
    // A negative state ends the click without a message, unlike a locker that exists but is not
    // free.
    if (state < 0)
        return;
    if (state != packets::LockerFree) {
        msg::info(QStringLiteral("该衣柜为非可用状态，请选择其它衣柜！"));
        return;
    }
    m_result.lockerId = m_list->currentId();
    accept();
}
