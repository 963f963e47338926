/*
 * Lists the work periods and edits them through one modal dialog used for both adding and editing.
 * The list page passes the dialog an Input. The dialog copies it into m_state, shows it with
 * render(), and takes the boxes back with read() before checking and saving. Only an accepted
 * dialog makes the page load its rows again, after which it picks the row to stand on. A delete
 * skips the reload and drops the row locally once the server statement has succeeded.
 */
#include "backoffice/attendance/p_Ygkq_Sbsj.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/lists/PickerKit.h"
#include "core/net/KeptSaves.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using attendance::PeriodField;

TF_Ygkq_SbsjAdd::TF_Ygkq_SbsjAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    // The boxes must exist before render() runs at the end, because it writes to every one of
    // them.
    setObjectName(QStringLiteral("F_Ygkq_SbsjAdd"));
    setModal(true);
    AdvComboBox_Mc = ui::comboBox(this, "AdvComboBox_Mc", true);
    AdvComboBox_Mc->addItems({QStringLiteral("上午班"), QStringLiteral("下午班"), QStringLiteral("晚班"), QStringLiteral("全天班")});
    DateTimePicker_Sbsj = ui::timeBox(this, "DateTimePicker_Sbsj");
    DateTimePicker_Xbsj = ui::timeBox(this, "DateTimePicker_Xbsj");
    DateTimePicker_Ksqd = ui::timeBox(this, "DateTimePicker_Ksqd");
    DateTimePicker_Jsqd = ui::timeBox(this, "DateTimePicker_Jsqd");
    DateTimePicker_Ksqt = ui::timeBox(this, "DateTimePicker_Ksqt");
    DateTimePicker_Jsqt = ui::timeBox(this, "DateTimePicker_Jsqt");
    AdvEdit_Gzr = ui::decimalSpinBox(this, "AdvEdit_Gzr", 1, 0, 99, 0.5);
    QGridLayout *g = ui::grid({
        {ui::label(this, QStringLiteral("时段名称：")), 0, 0},
        {AdvComboBox_Mc, 0, 1},
        {ui::label(this, QStringLiteral("如上午班、下午班等")), 0, 2},
        {ui::label(this, QStringLiteral("上班时间：")), 1, 0},
        {DateTimePicker_Sbsj, 1, 1},
        {ui::label(this, QStringLiteral("下班时间：")), 2, 0},
        {DateTimePicker_Xbsj, 2, 1},
        {ui::label(this, QStringLiteral("开始签到时间：")), 3, 0},
        {DateTimePicker_Ksqd, 3, 1},
        {ui::label(this, QStringLiteral("结束签到时间：")), 4, 0},
        {DateTimePicker_Jsqd, 4, 1},
        {ui::label(this, QStringLiteral("开始退签时间：")), 5, 0},
        {DateTimePicker_Ksqt, 5, 1},
        {ui::label(this, QStringLiteral("结束退签时间：")), 6, 0},
        {DateTimePicker_Jsqt, 6, 1},
        {ui::label(this, QStringLiteral("记为工作日为：")), 7, 0},
        {AdvEdit_Gzr, 7, 1},
        {ui::label(this, QStringLiteral("天")), 7, 2},
        {ui::label(this, QStringLiteral("本时间段算是多少工作日，\n1为一天，0.5为半天。")), 8, 1, 1, 2},
    });
    ui::Foot foot;
    setLayout(ui::column({g, ui::enterFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    // Enter moves through the boxes in this order. The loop sets seven links, from index 0 to 1 up
    // to index 6 to 7, and Enter in the eighth box, the day count, presses 保存. A new box needs
    // both a place here and a higher bound in the loop.
    QWidget *order[] = {AdvComboBox_Mc,      DateTimePicker_Sbsj, DateTimePicker_Xbsj, DateTimePicker_Ksqd,
                        DateTimePicker_Jsqd, DateTimePicker_Ksqt, DateTimePicker_Jsqt, AdvEdit_Gzr};
    for (int i = 0; i + 1 < 8; ++i)
        pickers::onEnter(order[i], [to = order[i + 1]] { to->setFocus(); });
    pickers::onEnter(AdvEdit_Gzr, [this] { Button1->click(); });

    // For Add the form is the default PeriodForm, so an added period starts from that type's own
    // defaults.
    m_state.mode = in.mode;
    m_state.id = in.id;
    m_state.form = in.form;
    render();
}

// Copies every box into m_state.form and leaves mode and id alone, so an edit still knows which
// row it belongs to.
void TF_Ygkq_SbsjAdd::read()
{
    attendance::PeriodForm &f = m_state.form;
    f.name = AdvComboBox_Mc->currentText();
    f.on = DateTimePicker_Sbsj->time();
    f.off = DateTimePicker_Xbsj->time();
    f.signInFrom = DateTimePicker_Ksqd->time();
    f.signInTo = DateTimePicker_Jsqd->time();
    f.signOutFrom = DateTimePicker_Ksqt->time();
    f.signOutTo = DateTimePicker_Jsqt->time();
    f.days = AdvEdit_Gzr->value();
}

void TF_Ygkq_SbsjAdd::render()
{
    const attendance::PeriodForm &f = m_state.form;
    setWindowTitle(m_state.mode == Mode::Add ? QStringLiteral("添加上班时间段") : QStringLiteral("修改上班时间段"));
    // The text is set directly rather than by list index, so a stored name that is none of the
    // four suggestions still appears.
    if (AdvComboBox_Mc->currentText() != f.name)
        AdvComboBox_Mc->setEditText(f.name);
    DateTimePicker_Sbsj->setTime(f.on);
    DateTimePicker_Xbsj->setTime(f.off);
    DateTimePicker_Ksqd->setTime(f.signInFrom);
    DateTimePicker_Jsqd->setTime(f.signInTo);
    DateTimePicker_Ksqt->setTime(f.signOutFrom);
    DateTimePicker_Jsqt->setTime(f.signOutTo);
    screen::setValue(AdvEdit_Gzr, f.days);
}

// Saves in three gates: the number boxes, the period rules, then the statement. A failure at any
// of them returns with the dialog open and the entries still in the boxes.
void TF_Ygkq_SbsjAdd::Button1Click()
{
    // This runs before read(), so a number box that fails the check leaves m_state as it was.
    if (!ui::checkNumberBoxes(this))
        return;
    read();
    const attendance::PeriodCheck check = attendance::checkPeriod(m_state.form);
    if (!check.ok()) {
        msg::info(check.message);
        // Turns the field named by the check into its box. A field not listed here falls through
        // to the day count, so a new PeriodField needs its own arm. The cast on the last arm gives
        // the chain a common type, as QTimeEdit and QDoubleSpinBox pointers do not convert to each
        // other.
        QWidget *focus = check.focus == PeriodField::Name         ? static_cast<QWidget *>(AdvComboBox_Mc)
                         : check.focus == PeriodField::On         ? DateTimePicker_Sbsj
                         : check.focus == PeriodField::SignInFrom ? DateTimePicker_Ksqd
                         : check.focus == PeriodField::SignOutFrom ? DateTimePicker_Ksqt
                                                                    : static_cast<QWidget *>(AdvEdit_Gzr);
        focus->setFocus();
        return;
    }
    // The second text tells saves apart by row: editing ID 12 gives "workperiod:12", while an add
    // gives "workperiod:" with nothing after it.
    const Saving saving(QStringLiteral("上班时间保存"), QStringLiteral("workperiod:") + (m_state.mode == Mode::Edit ? m_state.id : QString()));
    if (Exec_SQL(attendance::periodSaveSql(m_state.form, m_state.mode == Mode::Edit ? m_state.id : QString()), saving,
                 {{"Kq_Sbsd", "Sbsd_Mc", m_state.form.name.trimmed()}}))
        accept();
}

// --- the list ----------------------------------------------------------------------------------

TF_Ygkq_Sbsj::TF_Ygkq_Sbsj(QWidget *parent) : TListPage(QStringLiteral("F_Ygkq_Sbsj"), parent)
{
    setWindowTitle(QStringLiteral("上班时间段设置"));
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Sbsd,
                                {{"Sbsd_Mc", "时段名称", 90, lists::Foot::Caption},
                                 {"Sbsd_Sbsj", "上班时间", 80, lists::Foot::Count},
                                 {"Sbsd_Xbsj", "下班时间", 80},
                                 {"Sbsd_Ksqd", "开始签到时间", 90},
                                 {"Sbsd_Jsqd", "结束签到时间", 90},
                                 {"Sbsd_Ksqt", "开始签退时间", 90},
                                 {"Sbsd_Jsqt", "结束签退时间", 90},
                                 {"Sbsd_Gzr", "工作日", 60}});
    const lists::ListBar bar = lists::listBar(
        this, DBGridEh1,
        {lists::kToolButtonNames, {[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }}});
    setLayout(ui::column({bar.row, ui::stretched(DBGridEh1)}));

    // The page fills itself once here; after that the rows are loaded again following an accepted
    // add or edit.
    SetDBGrid(this);
    Query();
    restoreLayouts();
}

void TF_Ygkq_Sbsj::Query()
{
    Select_SQL(attendance::periodsSql(), CDS_Sbsd);
}

void TF_Ygkq_Sbsj::AddClick()
{
    TF_Ygkq_SbsjAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    // The dialog hands back no ID for a new period, so the page goes to the last row by position.
    // This finds the new one as long as periodsSql() lists it last.
    CDS_Sbsd.last();
}

// Opens the dialog on the current row's values and returns to the same period after the reload.
// With a closed list or no current row it does nothing.
void TF_Ygkq_Sbsj::EditClick()
{
    if (!CDS_Sbsd.active() || CDS_Sbsd.currentRow() < 0)
        return;
    // The ID is taken before the dialog opens, since Query() replaces the rows and the current
    // position can no longer be relied on afterwards.
    const QString id = CDS_Sbsd.asString(QStringLiteral("ID"));
    TF_Ygkq_SbsjAdd dlg({TF_Ygkq_SbsjAdd::Mode::Edit, id, attendance::periodFormFromRow(CDS_Sbsd)}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    m_state.current = id.toInt();
    Query();
    render();
}

// Moves the list to the period edited last. A current of 0 means nothing has been edited yet, and
// the position is then left alone.
void TF_Ygkq_Sbsj::render()
{
    if (m_state.current)
        CDS_Sbsd.locate(QStringLiteral("ID"), m_state.current);
}

// Asks first, then deletes on the server, and only then in the list. Each early return leaves the
// row in place.
void TF_Ygkq_Sbsj::DeleteClick()
{
    if (!CDS_Sbsd.active() || CDS_Sbsd.currentRow() < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除该信息?")))
        return;
    const Saving saving(QStringLiteral("上班时间删除"), QStringLiteral("workperioddelete:") + QString::number(CDS_Sbsd.asInteger(QStringLiteral("ID"))));
    if (!Exec_SQL(attendance::periodDeleteSql(CDS_Sbsd.asInteger(QStringLiteral("ID"))), saving))
        return;
    // The row is removed locally instead of through Query(), so the other rows stay as they were
    // last loaded.
    CDS_Sbsd.deleteRecord();
}
