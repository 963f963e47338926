/*
 * Puts the leave rules on screen: a list page that searches, adds, ends and deletes leaves, and a
 * batch window that gives many members the same leave. Each dialog keeps what it shows in m_state
 * and copies it to its labels in render, while dates and remarks are read from the widgets at
 * saving time. The leave functions decide and write; the dialogs show a refusal and close. After a
 * leave is added or ended, the page repeats its search. In the batch branch, TF_Hygl_Plqj owns the
 * member rows with their ticks and TF_Hygl_PlqjAdd works on those same rows through a pointer.
 */
#include "members/records/LeaveScreens.h"
#include "members/logic/MoneyLogic.h"

#include "contract/packets/LeavePacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/shared/SystemCell.h"
#include "core/shared/U_Public.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/public/Setup.h"
#include "core/shell/ShellRegistry.h"
#include "core/lists/PickerKit.h"
#include "core/shared/p_SelectHy.h"
#include "members/records/RecordSearchBar.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

namespace {

// Enter in the start date moves to the end date, and from there to the remark.
void enterMovesOn(QDateEdit *from, QDateEdit *to, QLineEdit *remark)
{
    pickers::onEnter(from, [to] { to->setFocus(); });
    pickers::onEnter(to, [remark] { remark->setFocus(); });
}

} // namespace

namespace {

const QString kPageName = QStringLiteral("F_Hygl_Hyqj");

// Reports a refusal; the call path has reported a server failure itself.
bool saved(leave::Outcome o, const QString &refusal)
{
    if (o == leave::Outcome::Refused)
        msg::warn(refusal);
    // Refused and Failed both give false, so a dialog that closes on true stays open with the
    // user's input intact.
    return o == leave::Outcome::Done;
}
QString visitsText(const DataSet &row)
{
    const int cs = row.asInteger(QStringLiteral("M_Cs"));
    // The value -1 marks a card without a visit limit; any other number is shown as a count, so 12
    // becomes "12次".
    return cs == -1 ? QStringLiteral("不限次数") : QString::number(cs) + QStringLiteral("次");
}

} // namespace

// ---- one leave ---------------------------------------------------------------------------------

TF_Hygl_HyqjAdd::TF_Hygl_HyqjAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_HyqjAdd"));
    setWindowTitle(QStringLiteral("会员请假"));
    m_state.preset = in.preset;
    // Without a preset the member stays empty until pickMember fills it, which is what
    // BitBtn1Click tests before saving.
    if (in.preset)
        m_state.member = in.member;
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    Button_Cx = ui::button(this, "Button_Cx", QStringLiteral("查询会员"), [this] { pickMember(); });
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Hylx = ui::label(this, QString(), "Label_Hylx");
    Label_Knje = ui::label(this, QString(), "Label_Knje");
    Label_Cs = ui::label(this, QString(), "Label_Cs");
    Label_Dqrq = ui::label(this, QString(), "Label_Dqrq");
    const QDate today = Clock::today();
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1", today);
    DateTimePicker2 = ui::datePicker(this, "DateTimePicker2", leave::defaultEnd(today));
    Label_ts = ui::label(this, QString(), "Label_ts");
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::kLeaveRemarkSize);
    setLayout(ui::column({
        ui::form({{QStringLiteral("会员卡号："), ui::row({AdvEdit1, Button_Cx, Label_Hykh})},
                  {QStringLiteral("会员姓名："), Label_Hymc},
                  {QStringLiteral("会员类型："), Label_Hylx},
                  {QStringLiteral("卡内余额："), Label_Knje},
                  {QStringLiteral("剩余次数："), Label_Cs},
                  {QStringLiteral("到期日期："), Label_Dqrq}}),
        ui::form({{QStringLiteral("开始时间："), DateTimePicker1},
                  {QStringLiteral("结束时间："), DateTimePicker2},
                  {QStringLiteral("请假天数："), Label_ts},
                  {QStringLiteral("备注信息："), AdvEdit_Bz}}),
        ui::row({ui::stretch(), ui::button(this, "BitBtn1", QStringLiteral("保存"), [this] { BitBtn1Click(); }),
                 ui::button(this, "BitBtn2", QStringLiteral("退出(Esc)"), [this] { reject(); })}),
    }));

    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { pickMember(); });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    connect(AdvEdit_Bz, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    enterMovesOn(DateTimePicker1, DateTimePicker2, AdvEdit_Bz);
    // Runs last because it writes to the labels: it computes the day count for the proposed dates
    // and does the first render.
    dateChanged();
}

void TF_Hygl_HyqjAdd::render()
{
    // A preset member is fixed, so the search field and its button give way to a plain card label;
    // otherwise the label is hidden and the field shows the card.
    AdvEdit1->setVisible(!m_state.preset);
    Button_Cx->setVisible(!m_state.preset);
    Label_Hykh->setVisible(m_state.preset);
    screen::setText(Label_Hykh, m_state.member.card);
    screen::setText(Label_Hymc, m_state.member.name);
    screen::setText(Label_Hylx, m_state.member.type);
    screen::setText(Label_Knje, m_state.member.balance);
    screen::setText(Label_Cs, m_state.member.visits);
    screen::setText(Label_Dqrq, m_state.member.expiry);
    screen::setText(Label_ts, leave::dayLabel(m_state.days));
}

void TF_Hygl_HyqjAdd::dateChanged()
{
    // The count may be zero or negative while the user is still changing the dates. It is shown as
    // it is, and the range is judged only on saving.
    m_state.days = leave::leaveDays(DateTimePicker1->date(), DateTimePicker2->date());
    render();
}

// Looks a member up with the typed text as the starting filter. The card used for saving is the
// one stored here in m_state, so text typed into AdvEdit1 has no effect until a member has been
// picked.
void TF_Hygl_HyqjAdd::pickMember()
{
    TF_SelectHy dlg({AdvEdit1->text()}, this);
    // The choice comes back through the shared data module CM rather than through the dialog, so
    // CM must exist before its row can be read. Cancelling leaves the earlier member in place.
    if (lists::execDialog(&dlg) != QDialog::Accepted || !CM)
        return;
    const DataSet &row = CM->CDS_SelectHy;
    // Filled by position, so the values must stay in the order of the struct's fields. Balance and
    // visits are turned into display text here and are not used for calculation afterwards.
    m_state.member = {row.asString(QStringLiteral("M_Hykh")), row.asString(QStringLiteral("M_Hymc")),
                      row.asString(QStringLiteral("Hylx_Mc")), money::money2(row.asCurrency(QStringLiteral("M_Money"))) + QStringLiteral("元"),
                      visitsText(row), row.asString(QStringLiteral("M_Dqrq"))};
    // The typed text may have been a fragment or a name; the field now shows the card that will be
    // saved.
    AdvEdit1->setText(m_state.member.card);
    render();
}

void TF_Hygl_HyqjAdd::BitBtn1Click()
{
    if (m_state.member.card.isEmpty()) {
        msg::warn(QStringLiteral("请先选择会员！"));
        AdvEdit1->setFocus();
        return;
    }
    leave::NewLeave l;
    l.card = m_state.member.card;
    l.begin = DateTimePicker1->date();
    l.end = DateTimePicker2->date();
    l.remark = AdvEdit_Bz->text();
    l.branch = Chain_ID;
    QString refusal;
    const leave::Outcome o = leave::recordLeave(l, &refusal);
    // The same outcome covers a wrong range and an overlap, so the dates are compared again to
    // tell them apart. Only the wrong range sends the focus back to the start date.
    if (o == leave::Outcome::Refused && l.begin > l.end)
        DateTimePicker1->setFocus();
    if (saved(o, refusal))
        accept();
}

// ---- end of leave ------------------------------------------------------------------------------

TF_Hygl_Hyxj::TF_Hygl_Hyxj(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Hyxj"));
    setWindowTitle(QStringLiteral("会员销假"));
    // The whole input is kept, since the labels and the save both draw on it. Nothing changes it
    // later, so a single render in the constructor is enough.
    m_state.leave = in;
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Lxdh = ui::label(this, QString(), "Label_Lxdh");
    Label_Begin = ui::label(this, QString(), "Label_Begin");
    Label_End = ui::label(this, QString(), "Label_End");
    // Proposes today as the day of return; the user may choose an earlier or later day, and
    // endLeave applies the rules to it.
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1", Clock::today());
    setLayout(ui::column({
        ui::form({{QStringLiteral("会员卡号："), Label_Hykh},
                  {QStringLiteral("会员姓名："), Label_Hymc},
                  {QStringLiteral("联系电话："), Label_Lxdh},
                  {QStringLiteral("开始时间："), Label_Begin},
                  {QStringLiteral("结束时间："), Label_End},
                  {QStringLiteral("销假时间："), DateTimePicker1}}),
        ui::label(this, QStringLiteral("销假时间为会员请假结束时间，销假时间当天可用。")),
        ui::row({ui::stretch(), ui::button(this, "BitBtn1", QStringLiteral("保存"), [this] { BitBtn1Click(); }),
                 ui::button(this, "BitBtn2", QStringLiteral("退出(Esc)"), [this] { reject(); })}),
    }));
    render();
}

void TF_Hygl_Hyxj::render()
{
    const Input &l = m_state.leave;
    screen::setText(Label_Hykh, l.card);
    screen::setText(Label_Hymc, l.name);
    screen::setText(Label_Lxdh, l.phone);
    screen::setText(Label_Begin, l.begin);
    screen::setText(Label_End, l.end);
}

void TF_Hygl_Hyxj::BitBtn1Click()
{
    const leave::LeaveEnd e{m_state.leave.id, m_state.leave.begin, DateTimePicker1->date()};
    QString refusal;
    // The refusal is passed by reference, so saved reads the text endLeave has written whichever
    // argument is evaluated first. The dialog closes only when the batch went through.
    if (saved(leave::endLeave(e, &refusal), refusal))
        accept();
}

// ---- the leave list page -----------------------------------------------------------------------

TF_Hygl_Hyqj::TF_Hygl_Hyqj(QWidget *parent) : TListPage(kPageName, parent)
{
    setWindowTitle(QStringLiteral("会员请假"));
    // The grid shows CDS_Hyqj directly, so a new search or a deleted record appears without
    // copying rows into the grid. The field names must match the columns selected by
    // leave::listQuery.
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Hyqj,
                                {{"Hyqj_Hykh", "会员卡号", 90, lists::Foot::Caption},
                                 {"M_Hymc", "会员姓名", 80, lists::Foot::Count},
                                 {"M_Lxdh", "联系电话", 90},
                                 {"Hyqj_rq", "登记日期", 110},
                                 {"Hyqj_Begin", "开始时间", 80},
                                 {"Hyqj_End", "结束时间", 80},
                                 {"Hyqj_Ts", "请假天数", 60},
                                 {"U_Name", "操作员", 70},
                                 {"M_Hjgw", "会籍顾问", 70},
                                 {"Hyqj_Bz", "备注", 150}});
    // Names and actions correspond by position: the null name and the empty action both stand in
    // the second slot, which this page does not use. Its own two buttons follow in a separate
    // list.
    lists::BarSpec spec{{"ToolButton_Add", nullptr, "ToolButton_Delete", "ToolButton_Print", "ToolButton_Exit",
                         "ToolButton_Export"},
                        {[this] { addClick(); }, {}, [this] { deleteClick(); }},
                        {{"ToolButton_Xj", QStringLiteral("销假"), [this] { endClick(); }},
                         {"ToolButton_Plqj", QStringLiteral("批量请假"), [this] { batchClick(); }, false}}};
    spec.pushButtons = true;
    using P = lists::Place;
    // ownButton counts through the page's own buttons in the order given above: 0 ends a leave, 1
    // opens the batch window. Reordering that list means changing these numbers, here and in the
    // menu.
    spec.order = {P::Add, P::ownButton(0), P::Remove, P::ownButton(1), P::Export, P::Print, P::Exit};
    spec.menu = {P::Add, P::ownButton(0), P::Remove};
    const lists::ListBar tools = lists::listBar(this, DBGridEh1, spec);
    m_search = records::searchBar(this, QStringLiteral("开始日期："), QStringLiteral("请输入会员编码或名称："),
                                  [this] { BitBtn1Click(); });
    setLayout(ui::column({tools.row, m_search.row, ui::stretched(DBGridEh1)}));
    // Takes the search bar's initial values as the filter, so render has something valid to show
    // before the first search. No query runs in the constructor.
    m_state.filter = records::filterOf(m_search);
    SetDBGrid(this);
    restoreLayouts();
}

void TF_Hygl_Hyqj::render()
{
    records::showFilter(m_search, m_state.filter);
}

// Serves both the search button and the reload after a change. It reads the bar afresh each time,
// so a newly recorded leave appears only if its start date and member fit the filter.
void TF_Hygl_Hyqj::BitBtn1Click()
{
    m_state.filter = records::filterOf(m_search);
    const records::SearchFilter &f = m_state.filter;
    Select_SQL(leave::listQuery(f.from, f.to, f.text), CDS_Hyqj);
    render();
}

void TF_Hygl_Hyqj::addClick()
{
    TF_Hygl_HyqjAdd dlg(TF_Hygl_HyqjAdd::Input{}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted) {
        BitBtn1Click();
        CDS_Hyqj.last();
    }
}

void TF_Hygl_Hyqj::endClick()
{
    if (CDS_Hyqj.isEmpty())
        return;
    // Tested before the dialog opens, so a finished leave is refused without asking for a date
    // first.
    const QString refusal = leave::checkEndable(CDS_Hyqj.asString(QStringLiteral("Hyqj_End")), Clock::today());
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        return;
    }
    // Kept in a local because the reload below replaces the rows, and the id is then the only way
    // back to this leave.
    const int id = CDS_Hyqj.asInteger(QStringLiteral("ID"));
    TF_Hygl_Hyxj dlg({id, CDS_Hyqj.asString(QStringLiteral("Hyqj_Hykh")), CDS_Hyqj.asString(QStringLiteral("M_Hymc")),
                      CDS_Hyqj.asString(QStringLiteral("M_Lxdh")), CDS_Hyqj.asString(QStringLiteral("Hyqj_Begin")),
                      CDS_Hyqj.asString(QStringLiteral("Hyqj_End")), CDS_Hyqj.asString(QStringLiteral("M_Dqrq"))},
                     this);
    if (lists::execDialog(&dlg) == QDialog::Accepted) {
        BitBtn1Click();
        // Ending a leave does not alter its start date, so the row still fits the same date filter
        // and the cursor can return to it.
        CDS_Hyqj.locate(QStringLiteral("ID"), QVariant(id));
    }
}

void TF_Hygl_Hyqj::deleteClick()
{
    // The empty test comes first, so no question is asked when there is no row to delete.
    if (CDS_Hyqj.isEmpty() || !msg::ask(QStringLiteral("是否要删除该信息?")))
        return;
    // The local row goes only after the server has confirmed, which keeps list and database in
    // step without a new query. The member's expiry is not touched.
    if (leave::deleteLeave(CDS_Hyqj.asInteger(QStringLiteral("ID"))))
        CDS_Hyqj.deleteRecord();
}

void TF_Hygl_Hyqj::batchClick()
{
    TF_Hygl_Plqj dlg(this);
    lists::execDialog(&dlg);
}

// ---- batch leave -------------------------------------------------------------------------------

TF_Hygl_Plqj::TF_Hygl_Plqj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Plqj"));
    setWindowTitle(QStringLiteral("批量请假"));
    // An in-memory table, because the tick column xz exists only on this screen. treeClick copies
    // the members found into it, and the tick on each row decides who gets the leave.
    CDS_Hyxx.createDataSet({{QStringLiteral("xz"), FieldType::Boolean, 0},
                            {QStringLiteral("M_Hykh"), FieldType::String, 50},
                            {QStringLiteral("M_Hymc"), FieldType::String, 50},
                            {QStringLiteral("Hylx_Mc"), FieldType::String, 50},
                            {QStringLiteral("M_Jrrq"), FieldType::String, 20},
                            {QStringLiteral("M_Kkrq"), FieldType::String, 20},
                            {QStringLiteral("M_Dqrq"), FieldType::String, 20},
                            {QStringLiteral("Cssm"), FieldType::String, 20},
                            {QStringLiteral("M_Skcs"), FieldType::String, 20},
                            {QStringLiteral("M_Lxdh"), FieldType::String, 20}});
    RzTreeView1 = cardTypeTree(this, [this](const QString &num) { treeClick(num); });
    auto *go = ui::button(this, "Button1", QStringLiteral("请假"), [this] { leaveClick(); });
    auto *exit = ui::button(this, "Button2", QStringLiteral("退出"), [this] { reject(); });
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("全部选择"));
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Hyxx,
                                {{"xz", "选择"}, {"M_Hykh", "会员卡号"}, {"M_Hymc", "会员姓名"}, {"Hylx_Mc", "会员类型"},
                                 {"M_Jrrq", "加入时间"}, {"M_Kkrq", "开卡时间"}, {"M_Dqrq", "到期时间"}, {"Cssm", "有效次数"},
                                 {"M_Skcs", "健身次数"}, {"M_Lxdh", "联系电话"}});
    DBGridEh1->setTag(1);
    auto *v = ui::column({ui::row({go, exit, CheckBox1, ui::stretch()})});
    v->addWidget(DBGridEh1, 1);
    auto *h = ui::row({RzTreeView1});
    h->addLayout(v, 1);
    setLayout(h);
    // Uses clicked, which fires only for the user's own action. When treeClick clears the box with
    // setChecked, no pass over the rows is started.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { selectAll(on); });
    SetDBGrid(this);
}

void TF_Hygl_Plqj::treeClick(const QString &nodeId)
{
    // The conditions added below begin with " and", so this text must already contain a where
    // clause.
    QString sql = Member_SQL + MemberChainScope();
    // Node "0" and an empty id stand for all card types and add no type condition.
    if (nodeId != QLatin1String("0") && !nodeId.isEmpty())
        sql += QStringLiteral(" and M_Hylx=") + QuotedStr(nodeId);
    sql += QStringLiteral(" and M_zt=0");
    DataSet found;
    // The query fills a separate set first, so a failure leaves the present rows and their ticks
    // as they were.
    if (!Select_SQL(sql, found))
        return;
    // Keeps the grid from following every append; the matching enableControls must be reached
    // after the loop, or the grid would stay frozen.
    CDS_Hyxx.disableControls();
    CDS_Hyxx.emptyDataSet();
    for (found.first(); !found.eof(); found.next()) {
        CDS_Hyxx.append();
        CDS_Hyxx.setValue(QStringLiteral("xz"), false);
        // Each name must exist both in the query result and in the table created by the
        // constructor. A new grid column therefore needs an entry in all three places.
        for (const char *f : {"M_Hykh", "M_Hymc", "Hylx_Mc", "M_Jrrq", "M_Kkrq", "M_Dqrq", "Cssm", "M_Skcs", "M_Lxdh"})
            CDS_Hyxx.setValue(QString::fromLatin1(f), found.asString(QString::fromLatin1(f)));
        CDS_Hyxx.post();
    }
    CDS_Hyxx.first();
    CDS_Hyxx.enableControls();
    // The new rows all start unticked, so the select-all box has to be cleared to agree with them.
    CheckBox1->setChecked(false);
}

void TF_Hygl_Plqj::selectAll(bool on)
{
    CDS_Hyxx.disableControls();
    // Moves the table's own cursor through every row, which is why it is put back on the first row
    // afterwards and the grid is detached meanwhile.
    for (CDS_Hyxx.first(); !CDS_Hyxx.eof(); CDS_Hyxx.next()) {
        CDS_Hyxx.edit();
        CDS_Hyxx.setValue(QStringLiteral("xz"), on);
        CDS_Hyxx.post();
    }
    CDS_Hyxx.first();
    CDS_Hyxx.enableControls();
}

void TF_Hygl_Plqj::leaveClick()
{
    if (CDS_Hyxx.isEmpty())
        return;
    // The dialog receives a pointer to this window's table, not a copy. It lives on the stack and
    // ends before the window does, so the pointer stays valid for its whole life.
    TF_Hygl_PlqjAdd dlg({&CDS_Hyxx}, this);
    lists::execDialog(&dlg);
}

TF_Hygl_PlqjAdd::TF_Hygl_PlqjAdd(const Input &in, QWidget *parent) : QDialog(parent), Cds_Hyxx(in.rows)
{
    setObjectName(QStringLiteral("F_Hygl_PlqjAdd"));
    setWindowTitle(QStringLiteral("会员批量请假"));
    Label_Rs = ui::label(this, QString(), "Label_Rs");
    const QDate today = Clock::today();
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1", today);
    DateTimePicker2 = ui::datePicker(this, "DateTimePicker2", leave::defaultEnd(today));
    Label_ts = ui::label(this, QString(), "Label_ts");
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::kLeaveRemarkSize);
    setLayout(ui::column({
        ui::form({{QStringLiteral("选择的会员人数："), Label_Rs},
                  {QStringLiteral("开始时间："), DateTimePicker1},
                  {QStringLiteral("结束时间："), DateTimePicker2},
                  {QStringLiteral("请假天数："), Label_ts},
                  {QStringLiteral("备注信息："), AdvEdit_Bz}}),
        ui::row({ui::stretch(), ui::button(this, "BitBtn1", QStringLiteral("保存"), [this] { BitBtn1Click(); }),
                 ui::button(this, "BitBtn2", QStringLiteral("退出(Esc)"), [this] { reject(); })}),
    }));
    // Counted once, before the first render. The number needs no update, as the ticks are set in
    // the window behind this dialog.
    m_state.ticked = ticked();
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] { dateChanged(); });
    enterMovesOn(DateTimePicker1, DateTimePicker2, AdvEdit_Bz);
    dateChanged();
}

void TF_Hygl_PlqjAdd::dateChanged()
{
    m_state.days = leave::leaveDays(DateTimePicker1->date(), DateTimePicker2->date());
    render();
}

void TF_Hygl_PlqjAdd::render()
{
    screen::setText(Label_Rs, QString::number(m_state.ticked) + QStringLiteral("人"));
    screen::setText(Label_ts, leave::dayLabel(m_state.days));
}

int TF_Hygl_PlqjAdd::ticked() const
{
    int n = 0;
    // Reads rows by index instead of moving the cursor, so counting leaves the current row of the
    // shared table where it was. A null table gives 0.
    for (int r = 0; Cds_Hyxx && r < Cds_Hyxx->recordCount(); ++r)
        n += Cds_Hyxx->valueAt(r, Cds_Hyxx->fieldIndex(QStringLiteral("xz"))).toBool() ? 1 : 0;
    return n;
}

void TF_Hygl_PlqjAdd::BitBtn1Click()
{
    // Both dates are common to the whole batch, so a wrong range is reported once here instead of
    // being refused again for each ticked member. The dialog stays open for correction.
    const QString range = leave::checkRange(DateTimePicker1->date(), DateTimePicker2->date());
    if (!range.isEmpty()) {
        msg::warn(range);
        return;
    }
    m_failures.clear();
    Cds_Hyxx->disableControls();
    for (Cds_Hyxx->first(); !Cds_Hyxx->eof(); Cds_Hyxx->next()) {
        if (!Cds_Hyxx->asBoolean(QStringLiteral("xz")))
            continue;
        // Built anew for each ticked row: the card differs, while dates, remark and branch are the
        // same for everyone. Each member is recorded by a separate call, so one refusal does not
        // undo or stop the others.
        leave::NewLeave l;
        l.card = Cds_Hyxx->asString(QStringLiteral("M_Hykh"));
        l.begin = DateTimePicker1->date();
        l.end = DateTimePicker2->date();
        l.remark = AdvEdit_Bz->text();
        l.branch = Chain_ID;
        QString refusal, otherEnd, expiry;
        const leave::Outcome o = leave::recordLeave(l, &refusal, &otherEnd, &expiry);
        // A filled otherEnd means an overlap, and the line then names the day that leave ends.
        // Other refusals are listed with their own text; a server failure adds no line because the
        // call path reports it itself.
        if (o == leave::Outcome::Refused && !otherEnd.isEmpty()) {
            m_failures += leave::batchFailureLine(l.card, otherEnd);
        } else if (o == leave::Outcome::Refused) {
            m_failures += l.card + QStringLiteral("  ") + refusal + QLatin1Char('\n');
        } else if (o == leave::Outcome::Done && expiry != Cds_Hyxx->asString(QStringLiteral("M_Dqrq"))) {
            Cds_Hyxx->edit();
            Cds_Hyxx->setValue(QStringLiteral("M_Dqrq"), expiry);
            Cds_Hyxx->post();
        }
        // The loop holds the event loop while it works, so this lets the windows repaint between
        // members in a long batch.
        QApplication::processEvents();
    }
    Cds_Hyxx->enableControls();
    // Refusals are gathered into one message after the loop, so the batch is not interrupted by a
    // box per member.
    if (!m_failures.isEmpty())
        msg::warn(QStringLiteral("以下是批量请假失败的会员：\n") + m_failures);
    msg::info(QStringLiteral("批量请假完成！"));
    accept();
}

void registerLeaveScreens()
{
    // Registers a factory under the page's name; the page itself is built only when that function
    // is called. The constructor uses the same constant, so both names change together.
    shell::registerScreen(kPageName, [] { return new TF_Hygl_Hyqj; });
}
