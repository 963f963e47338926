/*
 * Lists staff leave and lets the operator enter or end one through modal dialogs, with the SQL
 * texts, checks and day counts coming from the staffleave functions. Adding opens the entry
 * dialog, which gets its person from the staff picker; ending copies the current row's texts into
 * a second dialog. The dialogs keep their values in m_state and draw the boxes from it, so typed
 * input has to be read back before a render or it is overwritten. A saving dialog closes as
 * accepted only after its statement succeeded, and the list then queries again.
 */
#include "backoffice/attendance/p_Ygqk_Ygqj.h"

#include "backoffice/attendance/p_Ygkq_Setup.h"
#include "core/lists/EditListBar.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/lists/PickerKit.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Serves both as the display form of the moment boxes and as the form in which a leave row's start
// and end texts are parsed. A text in another form parses to an invalid QDateTime, so the two uses
// have to stay in step.
const QString kMomentForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A moment box shows and takes "yyyy-MM-dd HH:mm:ss", with its calendar.
void showMoments(std::initializer_list<QDateTimeEdit *> pickers)
{
    for (QDateTimeEdit *p : pickers) {
        p->setDisplayFormat(kMomentForm);
        p->setCalendarPopup(true);
    }
}

// The other leave of the person at the branch that the span [start, end]
// would overlap; shows the refusal and returns false. A failed query also
// stops the save (the call path has said why).
bool noOverlap(const QString &name, const QString &chainId, const QString &start, const QString &end, int excludeId)
{
    // Pass -1 as excludeId for a leave that has no row yet. When an existing leave is changed,
    // pass its own ID, or it would be found as overlapping itself.
    DataSet other;
    if (!Select_SQL(staffleave::overlapSql(name, chainId, start, end, excludeId), other))
        return false;
    if (other.isEmpty())
        return true;
    // Quotes the end time of the row the dataset stands on after opening, so with several
    // overlapping leaves the message speaks of one of them.
    msg::info(staffleave::overlapMessage(other.asString(QStringLiteral("Ygqj_jsrq"))));
    return false;
}

} // namespace

// A failed query gives the same 0 as a missing rules row, so a caller cannot tell the two apart
// from the result.
int Get_Gzr()
{
    DataSet ds;
    if (!Select_SQL(staffleave::dayMinutesSql(), ds) || ds.isEmpty())
        return 0;
    return ds.asInteger(QStringLiteral("Gzr"));
}

// The list is cleared before the query runs, so a failure leaves it empty with no current index,
// which the entry dialog's read() turns into an empty type. A reload also drops the earlier choice
// and goes back to the first type.
void Load_Qjlx(QComboBox *combo)
{
    DataSet ds;
    combo->clear();
    if (!Select_SQL(staffleave::leaveTypesSql(), ds))
        return;
    for (ds.first(); !ds.eof(); ds.next())
        combo->addItem(ds.asString(QStringLiteral("Qjlx")));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

// --- the staff picker ---------------------------------------------------------------------------

TF_SelectPersonnel::TF_SelectPersonnel(const QString &search, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectPersonnel"));
    setWindowTitle(QStringLiteral("选择员工"));
    setModal(true);
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    QHBoxLayout *bar = ui::row({ui::label(this, QStringLiteral("输入员工姓名或简码：")), AdvEdit1});
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Personnel,
                                {{"Personnel_Mc", "员工姓名", 90, lists::Foot::Caption}, {"Personnel_Zw", "员工职务", 80, lists::Foot::Count},
                                 {"Personnel_Lxdh", "联系电话", 110}, {"Personnel_Lxdz", "联系地址", 140}, {"Personnel_Bz", "备注", 120}});
    ui::Foot foot;
    setLayout(ui::column({bar, ui::stretched(DBGridEh1),
                          ui::enterFoot(this, QStringLiteral("选中"), [this] { Button1Click(); }, foot)}));
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { Button1Click(); });
    ui::pickerKeys(DBGridEh1, AdvEdit1, [this] { Button1Click(); });
    // Enter acts on the number of rows the dataset reports: with none the text is selected so that
    // the next key replaces it, a single row is taken at once, and with more the focus moves to
    // the grid for a choice.
    pickers::onEnter(AdvEdit1, [this] {
        const int n = CDS_Personnel.recordCount();
        if (n == 0)
            AdvEdit1->selectAll();
        else if (n == 1)
            Button1Click();
        else
            DBGridEh1->view()->setFocus();
    });
    SetDBGrid(this);
    // The order from here on matters. The rows must be loaded before AdvEdit1Change(), which
    // returns early on an inactive dataset, and the caller's text must be in the box because that
    // method reads it from there. The signal is connected last, so filling the box does not run
    // the filter a second time.
    Select_SQL(staffleave::pickerSql(Chain_Name), CDS_Personnel);
    m_state.search = search;
    render();
    AdvEdit1Change();
    connect(AdvEdit1, &QLineEdit::textChanged, this, [this] { AdvEdit1Change(); });
}

void TF_SelectPersonnel::read()
{
    m_state.search = AdvEdit1->text();
}

void TF_SelectPersonnel::render()
{
    screen::setText(AdvEdit1, m_state.search);
}

// Filters the rows already loaded, without another query. The filter is switched off first, so an
// empty or blank text shows the whole list again. Afterwards the cursor goes to the first row,
// which makes that row the one Enter or the button would take.
void TF_SelectPersonnel::AdvEdit1Change()
{
    read();
    if (!CDS_Personnel.active())
        return;
    CDS_Personnel.setFiltered(false);
    const QString t = m_state.search.trimmed();
    if (!t.isEmpty()) {
        // The text is captured by value because the predicate outlives this call. A row passes if
        // one of the four fields contains the text anywhere, ignoring case: "138" finds a phone
        // number with 138 in its middle as well as a remark that mentions it.
        CDS_Personnel.setFilterPredicate([t](const DataSetRecord &r) {
            for (const char *f : {"Personnel_Mc", "Personnel_Lxdh", "Personnel_Bz", "Personnel_Mcjm"})
                if (r.asString(QString::fromLatin1(f)).contains(t, Qt::CaseInsensitive))
                    return true;
            return false;
        });
        CDS_Personnel.setFiltered(true);
    }
    CDS_Personnel.first();
}

// Reads the dataset's current row at the time of the call, so it is meant for use after the dialog
// was accepted and while it still exists. Button1Click() has by then made sure that there is a
// current row.
TF_SelectPersonnel::Result TF_SelectPersonnel::outcome() const
{
    return {CDS_Personnel.asString(QStringLiteral("Personnel_Mc")), CDS_Personnel.asString(QStringLiteral("Personnel_Zw")),
            CDS_Personnel.asString(QStringLiteral("Personnel_Lxdh"))};
}

// The common end of the button, the double click, the picker keys and Enter on a single match.
// Without a current row the dialog stays open and the focus returns to the search box.
void TF_SelectPersonnel::Button1Click()
{
    if (!CDS_Personnel.active() || CDS_Personnel.currentRow() < 0) {
        msg::info(QStringLiteral("请选择要选中的会员！"));
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

// --- the entry dialog ---------------------------------------------------------------------------

TF_Ygkq_YgqjAdd::TF_Ygkq_YgqjAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ygkq_YgqjAdd"));
    setWindowTitle(QStringLiteral("员工请假登记"));
    setModal(true);
    QGroupBox *who = ui::groupBox(this, QStringLiteral("员工信息"));
    AdvEdit1 = ui::lineEdit(who, "AdvEdit1", ui::kNotSaved);
    SpeedButton1 = ui::speedButton(who, "SpeedButton1", QStringLiteral("..."), QStringLiteral("查询会员"));
    Label_Lxdh = ui::label(who, QString(), "Label_Lxdh");
    Label_Ygzw = ui::label(who, QString(), "Label_Ygzw");
    Label_Ygmc = ui::label(who, QString(), "Label_Ygmc");
    // Holds the chosen name out of sight, apart from AdvEdit1, whose text the operator can change
    // freely.
    Label_Ygmc->setVisible(false);
    who->setLayout(ui::grid({
        {ui::label(who, QStringLiteral("员工姓名：")), 0, 0},
        {AdvEdit1, 0, 1},
        {SpeedButton1, 0, 2},
        {ui::label(who, QStringLiteral("联系电话：")), 1, 0},
        {Label_Lxdh, 1, 1},
        {ui::label(who, QStringLiteral("员工职务：")), 2, 0},
        {Label_Ygzw, 2, 1},
        {Label_Ygmc, 3, 1},
    }));

    QGroupBox *leave = ui::groupBox(this, QStringLiteral("员工请假"));
    AdvDateTimePicker1 = ui::named(new QDateTimeEdit(leave), "AdvDateTimePicker1");
    AdvDateTimePicker2 = ui::named(new QDateTimeEdit(leave), "AdvDateTimePicker2");
    showMoments({AdvDateTimePicker1, AdvDateTimePicker2});
    Label_Ts = ui::label(leave, QString(), "Label_Ts");
    AdvComboBox_Qjlx = ui::comboBox(leave, "AdvComboBox_Qjlx");
    SpeedButton2 = ui::speedButton(leave, "SpeedButton2", QStringLiteral("..."));
    AdvEdit_Yy = ui::lineEdit(leave, "AdvEdit_Yy", columns::size("Kq_Ygqj", "Ygqj_yy"));
    leave->setLayout(ui::grid({
        {ui::label(leave, QStringLiteral("开始时间：")), 0, 0},
        {AdvDateTimePicker1, 0, 1},
        {ui::label(leave, QStringLiteral("结束时间：")), 1, 0},
        {AdvDateTimePicker2, 1, 1},
        {ui::label(leave, QStringLiteral("请假天数：")), 2, 0},
        {Label_Ts, 2, 1},
        {ui::label(leave, QStringLiteral("请假类型：")), 3, 0},
        {AdvComboBox_Qjlx, 3, 1},
        {SpeedButton2, 3, 2},
        {ui::label(leave, QStringLiteral("请假原因：")), 4, 0},
        {AdvEdit_Yy, 4, 1, 1, 2},
    }));
    ui::Foot foot;
    setLayout(ui::column({who, leave, ui::enterFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseStaff(); });
    pickers::onEnter(AdvEdit1, [this] { chooseStaff(); });
    // Goes through the button rather than calling Button1Click() directly, so Enter does nothing
    // while the button is disabled.
    pickers::onEnter(AdvEdit_Yy, [this] { Button1->click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        TF_Ygqk_Qjlx dlg(this);
        if (lists::execDialog(&dlg) == QDialog::Accepted)
            Load_Qjlx(AdvComboBox_Qjlx);
    });

    // The first proposal is one working day from 08:00 today: with 480 minutes in a working day
    // the end becomes 16:00. The day count is set to 1 directly and not computed.
    const QDate today = Clock::today();
    m_state.gzr = Get_Gzr();
    m_state.entry.start = QDateTime(today, QTime(8, 0));
    m_state.entry.end = m_state.entry.start.addSecs(qint64(m_state.gzr) * 60);
    m_state.days = 1;
    Load_Qjlx(AdvComboBox_Qjlx);
    m_state.entry.type = AdvComboBox_Qjlx->currentText();
    // Must run before the two connections below. Otherwise setting the start box would call
    // datesChanged(), whose read() would replace the prepared end with whatever the second box
    // still held.
    render();
    connect(AdvDateTimePicker1, &QDateTimeEdit::dateTimeChanged, this, [this] { datesChanged(); });
    connect(AdvDateTimePicker2, &QDateTimeEdit::dateTimeChanged, this, [this] { datesChanged(); });
}

// The typed name goes to nameBox and not to entry.name, which is set in choose(). Typing in the
// box therefore does not change the person the leave is stored for.
void TF_Ygkq_YgqjAdd::read()
{
    m_state.nameBox = AdvEdit1->text();
    m_state.entry.start = AdvDateTimePicker1->dateTime();
    m_state.entry.end = AdvDateTimePicker2->dateTime();
    m_state.entry.type = AdvComboBox_Qjlx->currentIndex() >= 0 ? AdvComboBox_Qjlx->currentText() : QString();
    m_state.entry.reason = AdvEdit_Yy->text();
}

void TF_Ygkq_YgqjAdd::render()
{
    const staffleave::LeaveEntry &e = m_state.entry;
    screen::setText(AdvEdit1, m_state.nameBox);
    screen::setText(Label_Ygmc, e.name);
    screen::setText(Label_Lxdh, e.phone);
    screen::setText(Label_Ygzw, m_state.position);
    // A box is written only when it differs, since a write makes it signal and run datesChanged().
    // After construction the callers read the boxes first, so these branches are normally not
    // taken.
    if (AdvDateTimePicker1->dateTime() != e.start)
        AdvDateTimePicker1->setDateTime(e.start);
    if (AdvDateTimePicker2->dateTime() != e.end)
        AdvDateTimePicker2->setDateTime(e.end);
    screen::setText(Label_Ts, staffleave::daysText(m_state.days) + QStringLiteral("天"));
    screen::setText(AdvEdit_Yy, e.reason);
}

// Recomputes the days from both boxes whenever either one changes. The working day's minutes come
// from the value read at construction, so no query runs while the operator edits.
void TF_Ygkq_YgqjAdd::datesChanged()
{
    read();
    m_state.days = staffleave::Get_Qjts(m_state.entry.start, m_state.entry.end, m_state.gzr);
    render();
}

// Reads the boxes first, so that the render below keeps the dates and reason entered before the
// person was picked.
void TF_Ygkq_YgqjAdd::choose(const TF_SelectPersonnel::Result &r)
{
    read();
    m_state.entry.name = r.name;
    m_state.entry.phone = r.phone;
    m_state.position = r.position;
    m_state.nameBox = r.name;
    render();
}

// The text in the name box becomes the picker's starting search. A cancelled picker leaves the
// earlier person and the box as they were.
void TF_Ygkq_YgqjAdd::chooseStaff()
{
    TF_SelectPersonnel dlg(AdvEdit1->text(), this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        choose(dlg.outcome());
}

void TF_Ygkq_YgqjAdd::Button1Click()
{
    read();
    const staffleave::EntryCheck check = staffleave::checkEntry(m_state.entry);
    if (!check.ok()) {
        msg::info(check.message);
        // check.focus is an index into this array, so its order has to match the numbers
        // checkEntry() gives: 0 the name, 1 the start, 2 the type.
        QWidget *focus[] = {AdvEdit1, AdvDateTimePicker1, AdvComboBox_Qjlx};
        focus[check.focus]->setFocus();
        return;
    }
    const staffleave::LeaveEntry &e = m_state.entry;
    if (!noOverlap(e.name, Chain_ID, staffleave::momentText(e.start), staffleave::momentText(e.end), -1))
        return;
    const Saving saving(QStringLiteral("员工%1请假").arg(e.name));
    // The stored day count is the one datesChanged() left, or the initial 1 if neither date box
    // was touched.
    if (Exec_SQL(staffleave::insertSql(e, m_state.days, Clock::now(), U_Name, Chain_ID), saving, {{"Kq_Ygqj", "Ygqj_yy", e.reason}}))
        accept();
}

// --- the end of leave ---------------------------------------------------------------------------

TF_Ygkq_Ygxj::TF_Ygkq_Ygxj(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ygkq_Ygxj"));
    setWindowTitle(QStringLiteral("员工销假"));
    setModal(true);
    Label_Ygmc = ui::label(this, QString(), "Label_Ygmc");
    Label_Lxdh = ui::label(this, QString(), "Label_Lxdh");
    Label_Begin = ui::label(this, QString(), "Label_Begin");
    Label_End = ui::label(this, QString(), "Label_End");
    AdvDateTimePicker1 = ui::named(new QDateTimeEdit(this), "AdvDateTimePicker1");
    showMoments({AdvDateTimePicker1});
    QGridLayout *g = ui::captionGrid(this, {{QStringLiteral("员工姓名："), Label_Ygmc},
                                            {QStringLiteral("联系电话："), Label_Lxdh},
                                            {QStringLiteral("开始时间："), Label_Begin},
                                            {QStringLiteral("结束时间："), Label_End},
                                            {QStringLiteral("销假时间："), AdvDateTimePicker1}});
    g->addWidget(ui::label(this, QStringLiteral("销假时间为员工请假结束时间。")), 5, 1);
    ui::Foot foot;
    setLayout(ui::column({g, ui::enterFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, foot)}));

    m_state.leave = in;
    // The box starts at the leave's present end and not at the current time, so the operator has
    // to set the actual return.
    m_state.end = QDateTime::fromString(in.end, kMomentForm);
    render();
}

void TF_Ygkq_Ygxj::render()
{
    const Input &l = m_state.leave;
    screen::setText(Label_Ygmc, l.name);
    screen::setText(Label_Lxdh, l.phone);
    screen::setText(Label_Begin, l.start);
    screen::setText(Label_End, l.end);
    if (AdvDateTimePicker1->dateTime() != m_state.end)
        AdvDateTimePicker1->setDateTime(m_state.end);
}

// The picker has no change handler, so its value enters m_state here. An empty text from
// checkEnd() means the new end is accepted; any other text is shown as the refusal and the dialog
// stays open.
void TF_Ygkq_Ygxj::Button1Click()
{
    m_state.end = AdvDateTimePicker1->dateTime();
    const Input &l = m_state.leave;
    const QDateTime end = m_state.end;
    const QString refusal = staffleave::checkEnd(l.start, end);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        return;
    }
    // A leave lengthened past its old end must not run into another one.
    const QString endText = staffleave::momentText(end);
    // Compares texts, which follows time order because the form is year first and zero padded:
    // 18:00:00 sorts after 12:00:00 on the same day. An earlier or equal end skips the query. The
    // branch is the one stored with the leave, not the one logged in.
    if (endText > l.end && !noOverlap(l.name, l.chainId, l.start, endText, l.id))
        return;
    // The days are counted again from the stored start to the new end, with the working day's
    // minutes read afresh, so the row's day count follows its changed end.
    const double days = staffleave::Get_Qjts(QDateTime::fromString(l.start, kMomentForm), end, Get_Gzr());
    // The key carries the leave's ID, for example "staffleaveend:42", so that ends of different
    // leaves have different keys.
    const Saving saving(QStringLiteral("员工%1销假").arg(l.name), QStringLiteral("staffleaveend:") + QString::number(l.id));
    if (Exec_SQL(staffleave::endSql(l.id, end, days), saving))
        accept();
}

// --- the list -----------------------------------------------------------------------------------

TF_Ygqk_Ygqj::TF_Ygqk_Ygqj(QWidget *parent) : TListPage(QStringLiteral("F_Ygqk_Ygqj"), parent)
{
    setWindowTitle(QStringLiteral("员工请假"));

    DateTimePicker1 = NewDatePicker(this, "DateTimePicker1");
    DateTimePicker2 = NewDatePicker(this, "DateTimePicker2");
    AdvEdit3 = ui::lineEdit(this, "AdvEdit3", ui::kNotSaved);
    BitBtn3 = ui::button(this, "BitBtn3", QStringLiteral("查询"), [this] { Query(); });
    QToolButton *ranges = QuickDateButton(this, "SpeedButton1", CreateDateMenu(this, DateTimePicker1, DateTimePicker2, BitBtn3));
    QHBoxLayout *filter =
        ui::row({ui::label(this, QStringLiteral("开始日期：")), DateTimePicker1, ui::label(this, QStringLiteral("至")),
                 DateTimePicker2, ranges, ui::label(this, QStringLiteral("请输入员工姓名或简称：")), AdvEdit3,
                 BitBtn3, ui::stretch()});

    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Ygqj,
                                {{"Ygqj_Ygmc", "员工姓名", 90, lists::Foot::Caption},
                                 {"Ygqj_Lxdh", "联系电话", 110, lists::Foot::Count},
                                 {"Ygqj_rq", "登记日期", 140},
                                 {"Ygqj_lx", "请假类型", 70},
                                 {"Ygqj_ksrq", "开始时间", 140},
                                 {"Ygqj_jsrq", "结束时间", 140},
                                 {"Ygqj_Ts", "请假天数", 70},
                                 {"U_Name", "操作员", 70},
                                 {"Ygqj_yy", "请假原因", 160}});
    // The two null names leave standard buttons out. ownButton(0) in the order below refers to the
    // first entry of the last list, ToolButton_Xj.
    lists::BarSpec bar{{"ToolButton_Add", nullptr, nullptr, "ToolButton_Print", "ToolButton_Exit", "ToolButton_Export"},
                       {[this] { AddClick(); }},
                       {{"ToolButton_Xj", QStringLiteral("销假"), [this] { EndClick(); }}}};
    using P = lists::Place;
    bar.order = {P::Add, P::ownButton(0), P::Export, P::Print, P::Exit};
    const lists::ListBar tools = lists::listBar(this, DBGridEh1, bar);
    setLayout(ui::column({tools.row, filter, ui::stretched(DBGridEh1)}));

    connect(AdvEdit3, &QLineEdit::returnPressed, this, [this] { Query(); });
    SetDBGrid(this);
    restoreLayouts();
}

// A current of 0 means that no leave has been ended yet, and the cursor then stays where the query
// left it.
void TF_Ygqk_Ygqj::render()
{
    screen::setText(AdvEdit3, m_state.text);
    if (m_state.current)
        CDS_Ygqj.locate(QStringLiteral("ID"), m_state.current);
}

// Does not restore the cursor itself; AddClick() and EndClick() place it after the reload.
void TF_Ygqk_Ygqj::Query()
{
    m_state.from = DateTimePicker1->date();
    m_state.to = DateTimePicker2->date();
    m_state.text = AdvEdit3->text();
    Select_SQL(staffleave::listSql(m_state.from, m_state.to, m_state.text), CDS_Ygqj);
}

void TF_Ygqk_Ygqj::AddClick()
{
    TF_Ygkq_YgqjAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    CDS_Ygqj.last();
}

void TF_Ygqk_Ygqj::EndClick()
{
    if (!CDS_Ygqj.active() || CDS_Ygqj.currentRow() < 0)
        return;
    const QString end = CDS_Ygqj.asString(QStringLiteral("Ygqj_jsrq"));
    // Judged by the end text of the loaded row against the present time, before the dialog opens,
    // so a leave already over cannot be given a new end here.
    if (staffleave::hasEnded(end, Clock::now())) {
        msg::info(staffleave::endedMessage());
        return;
    }
    const int id = CDS_Ygqj.asInteger(QStringLiteral("ID"));
    TF_Ygkq_Ygxj dlg({id, CDS_Ygqj.asString(QStringLiteral("Ygqj_Ygmc")), CDS_Ygqj.asString(QStringLiteral("Ygqj_Lxdh")),
                      CDS_Ygqj.asString(QStringLiteral("Ygqj_ksrq")), end, CDS_Ygqj.asString(QStringLiteral("Chain_ID"))},
                     this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The ID was taken from the row before the reload replaces the rows; render() then uses it to
    // find the same leave again.
    m_state.current = id;
    Query();
    render();
}
