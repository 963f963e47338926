/*
 * Builds four modal dialogs that edit private-lesson data: a change of coach, a new expiry date,
 * the list of lesson items and the editor for one item. The three editing dialogs copy their input
 * into m_state in the constructor, show it through render(), and on the save button check the
 * input where needed, run one SQL statement and fill m_result. They accept only after that
 * statement succeeds; a failed one leaves the dialog open with the entries intact, so outcome()
 * has meaning only after an accepted close. The item list opens the item editor itself and reloads
 * its data set after each accepted edit or confirmed delete.
 */
#include "members/lessons/LessonDialogs.h"

#include "contract/ColumnSizes.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/lessons/LessonSql.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/shared/U_Public.h"
#include "members/logic/HyxxAddLogic.h"
#include "members/logic/MoneyLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The member's card and name above each dialog's own group.
QGroupBox *memberGroup(QDialog *d, QLabel *card, QLabel *member)
{
    // The labels come from the calling dialog, which keeps the pointers and fills them later in
    // its own render().
    return ui::group(d, QStringLiteral("会员信息"),
                     ui::form({{QStringLiteral("会员卡号："), card}, {QStringLiteral("会员姓名："), member}}));
}

} // namespace

// ---- change of coach ---------------------------------------------------------------

TF_Hygl_Bgsj::TF_Hygl_Bgsj(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Bgsj"));
    setWindowTitle(QStringLiteral("变更私教"));
    // The fields follow the order of State, and the last one is inverted: fixedToMember true gives
    // choiceEnabled false.
    m_state = {in.hykh, in.hymc, in.coach, !in.fixedToMember};
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Ysj = ui::label(this, QString(), "Label_Ysj");
    AdvComboBox_Jsjl = ui::comboBox(this, "AdvComboBox_Jsjl");
    RadioButton1 = ui::radioButton(this, "RadioButton1", QStringLiteral("只变更当前会员的私教"));
    RadioButton2 = ui::radioButton(this, "RadioButton2", QString());
    RadioButton1->setChecked(true);
    ui::Foot foot;
    setLayout(ui::column({
        memberGroup(this, Label_Hykh, Label_Hymc),
        ui::group(this, QStringLiteral("变更信息"),
                  ui::form({{QStringLiteral("原始私教："), Label_Ysj},
                            {QStringLiteral("新的私教："), AdvComboBox_Jsjl},
                            {QString(), RadioButton1},
                            {QString(), RadioButton2}})),
        ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot),
    }));
    // dialogFoot fills foot through the pointer while the layout is being built, so the buttons
    // can be read only after setLayout.
    Button1 = foot.ok;
    Button2 = foot.exit;
    Load_Ygxx(AdvComboBox_Jsjl, QStringLiteral("教练"), 0);
    // The present coach is taken out of the choices, so a change to the same coach can't be
    // picked. A coach who isn't in the loaded list gives -1 and nothing is removed.
    if (const int old = AdvComboBox_Jsjl->findText(in.coach); old >= 0)
        AdvComboBox_Jsjl->removeItem(old);
    // Starts with no coach selected, so the operator has to choose one; Button1Click relies on the
    // index -1 to notice that none was chosen.
    AdvComboBox_Jsjl->setCurrentIndex(-1);
    render();
}

void TF_Hygl_Bgsj::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
    screen::setText(Label_Ysj, m_state.coach);
    // The caption names the old coach, so it is put together here from the state and not in the
    // constructor, where the button is created with an empty text.
    const QString all = QStringLiteral("把原私教为[") + m_state.coach + QStringLiteral("]的全部变更");
    if (RadioButton2->text() != all)
        RadioButton2->setText(all);
    // When the choice is disabled, RadioButton1 keeps the check set in the constructor, so the
    // save stays limited to this member.
    RadioButton1->setEnabled(m_state.choiceEnabled);
    RadioButton2->setEnabled(m_state.choiceEnabled);
}

void TF_Hygl_Bgsj::Button1Click()
{
    if (AdvComboBox_Jsjl->currentIndex() < 0) {
        msg::info(QStringLiteral("请选择健身教练！"));
        AdvComboBox_Jsjl->setFocus();
        return;
    }
    const QString coach = AdvComboBox_Jsjl->currentText();
    const bool all = RadioButton2->isChecked();
    const Saving saving(QStringLiteral("会员%1私教教练更换").arg(m_state.hykh));
    // An empty card number is how the wider change is requested: with RadioButton2 checked the
    // statement gets only the old and the new coach, otherwise the member's card as well. The card
    // in m_state must therefore not be empty for a single-member change.
    if (!Exec_SQL(lessons::coachChangeSql(all ? QString() : m_state.hykh, m_state.coach, coach), saving))
        return;
    // Logged only once the update has succeeded, with the old coach still taken from m_state.
    InsertLog(lessons::coachChangeLog(m_state.coach, coach));
    m_result = {coach, all};
    accept();
}

// ---- expiry -------------------------------------------------------------------------

TF_Hygl_Ycdqrq::TF_Hygl_Ycdqrq(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Ycdqrq"));
    setWindowTitle(QStringLiteral("延长到期日期"));
    // The placeholder replaces an empty expiry in the state itself, so the label and the later log
    // entry both show it as the old value.
    m_state = {in.hykh, in.hymc, in.expiry.isEmpty() ? QStringLiteral("无") : in.expiry, in.id};
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Dqrq = ui::label(this, QString(), "Label_Dqrq");
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1");
    ui::Foot foot;
    setLayout(ui::column({
        memberGroup(this, Label_Hykh, Label_Hymc),
        ui::group(this, QStringLiteral("到期日期"),
                  ui::form({{QStringLiteral("原有效期："), Label_Dqrq}, {QStringLiteral("新有效期："), DateTimePicker1}})),
        ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot),
    }));
    Button1 = foot.ok;
    Button2 = foot.exit;
    setProperty("Tag", in.id);
    render();
}

void TF_Hygl_Ycdqrq::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
    screen::setText(Label_Dqrq, m_state.expiry);
}

void TF_Hygl_Ycdqrq::Button1Click()
{
    // A fixed format, independent of how the picker displays the date: 5 March 2025 becomes
    // "2025-03-05". The same text goes to the SQL, the log and the result.
    const QString date = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    // The key carries the purchase's ID and not the card, so purchase 12 gives "lessonexpiry:12"
    // and two purchases of one member stay distinct.
    const Saving saving(QStringLiteral("私教到期日期更改"), QStringLiteral("lessonexpiry:") + QString::number(m_state.id));
    if (!Exec_SQL(lessons::expirySql(m_state.id, date), saving))
        return;
    InsertLog(lessons::expiryLog(m_state.expiry, date));
    m_result = {date};
    accept();
}

// ---- item editor --------------------------------------------------------------------

TF_Hygl_SjxmAdd::TF_Hygl_SjxmAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_SjxmAdd"));
    setWindowTitle(QStringLiteral("添加私教项目"));
    // The ID is forced to 0 outside Edit mode, whatever the caller passed, so an added item can't
    // carry the ID of an existing one.
    m_state = {in.mode, in.mode == Mode::Edit ? in.id : 0, in.name, money::money2(in.price)};
    AdvEdit_Xmmc = ui::lineEdit(this, "AdvEdit_Xmmc", columns::size("Sjxm", "Sjxm_Mc"));
    AdvEdit_Xmdj = ui::amountBox(this, "AdvEdit_Xmdj");
    AdvEdit_Xmdj->clear();
    ui::Foot foot;
    setLayout(ui::column({
        ui::form({{QStringLiteral("项目名称："), AdvEdit_Xmmc}, {QStringLiteral("项目单价："), AdvEdit_Xmdj}}),
        ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot),
    }));
    Button1 = foot.ok;
    Button2 = foot.exit;
    setProperty("Tag", m_state.id);
    // Enter in the price box runs the same checks and save as the button.
    connect(AdvEdit_Xmdj, &QLineEdit::returnPressed, this, &TF_Hygl_SjxmAdd::Button1Click);
    render();
}

// Writes the starting values over the boxes, so it is called only from the constructor; a later
// call would discard what the operator has typed, since typing isn't copied back to m_state.
void TF_Hygl_SjxmAdd::render()
{
    screen::setText(AdvEdit_Xmmc, m_state.name);
    screen::setText(AdvEdit_Xmdj, m_state.price);
}

void TF_Hygl_SjxmAdd::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    // Trimmed before the test, so a name of spaces alone counts as empty and the stored name has
    // no outer blanks.
    const QString name = AdvEdit_Xmmc->text().trimmed();
    if (name.isEmpty()) {
        msg::info(QStringLiteral("项目名称不能为空，请重新输入！"));
        AdvEdit_Xmmc->setFocus();
        return;
    }
    if (!ui::checkNumbers({{AdvEdit_Xmdj, QStringLiteral("项目单价")}}))
        return;
    // Turned into text with two decimals once, so the statement and the result hold the same
    // price.
    const QString price = SqlNumber(ui::amountOf(AdvEdit_Xmdj), 2);
    // Editing item 7 gives the key "lessonitem:7"; an added item has no ID yet and gives just
    // "lessonitem:".
    const Saving saving(QStringLiteral("私教项目保存"), QStringLiteral("lessonitem:") + (m_state.mode == Mode::Edit ? QString::number(m_state.id) : QString()));
    if (!Exec_SQL(lessons::itemSaveSql(m_state.mode == Mode::Edit ? m_state.id : 0, name, price), saving, {{"Sjxm", "Sjxm_Mc", name}}))
        return;
    m_result = {name, price};
    accept();
}

// ---- item list ----------------------------------------------------------------------

TF_Hygl_Sjxm::TF_Hygl_Sjxm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_Sjxm"));
    setWindowTitle(QStringLiteral("私教项目"));
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Sjxm, {{"Sjxm_Mc", "项目名称", 160}, {"Sjxm_Je", "项目单价", 80}});
    // 添加 修改 (also a double click) 删除 打印 导出 退出.
    lists::BarSpec spec{{"Button1", "Button2", "Button3", "Button4", "Button6", "Button5"},
                        {[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }}};
    using P = lists::Place;
    spec.order = {P::Add, P::Edit, P::Remove, P::Print, P::Export, P::Exit};
    // Leaving the list rejects the dialog, which undoes nothing: each add, edit or delete was
    // already saved when it was made.
    spec.exit = [this] { reject(); };
    spec.pushButtons = true;
    spec.rowMenu = false;
    auto *lay = ui::column({lists::listBar(this, DBGridEh1, spec).row});
    lay->addWidget(DBGridEh1, 1);
    setLayout(lay);
    SetDBGrid(this);
    reload(0);
}

// Runs the list query again and then places the cursor: a positive goToId finds that item, a
// negative one goes to the last row, and 0 leaves the cursor where the query put it. If the query
// fails, the cursor isn't moved.
void TF_Hygl_Sjxm::reload(int goToId)
{
    if (!Select_SQL(lessons::itemListSql(), CDS_Sjxm))
        return;
    if (goToId > 0)
        CDS_Sjxm.locate(QStringLiteral("ID"), goToId);
    else if (goToId < 0)
        CDS_Sjxm.last();
}

void TF_Hygl_Sjxm::AddClick()
{
    TF_Hygl_SjxmAdd dlg({}, this);
    // The editor's result holds no ID for the new item, so -1 asks for the last row instead of a
    // search by ID.
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        reload(-1);
}

void TF_Hygl_Sjxm::EditClick()
{
    // With no open data set or no rows there is nothing to edit, and the list dialog itself
    // closes.
    if (!CDS_Sjxm.active() || CDS_Sjxm.isEmpty()) {
        reject();
        return;
    }
    // Kept in a local because reload runs the query again, after which the current row may be
    // another item; the ID is then used to return to the edited one.
    const int id = CDS_Sjxm.asInteger(QStringLiteral("ID"));
    TF_Hygl_SjxmAdd dlg({TF_Hygl_SjxmAdd::Mode::Edit, id, CDS_Sjxm.asString(QStringLiteral("Sjxm_Mc")), CDS_Sjxm.asCurrency(QStringLiteral("Sjxm_Je"))}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        reload(id);
}

void TF_Hygl_Sjxm::DeleteClick()
{
    if (!CDS_Sjxm.active() || CDS_Sjxm.isEmpty()) {
        reject();
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该项目信息?")))
        return;
    const Saving saving(QStringLiteral("私教项目删除"), QStringLiteral("lessonitemdelete:") + QString::number(CDS_Sjxm.asInteger(QStringLiteral("ID"))));
    // The deleted row can't be returned to, hence 0. If the delete fails, the list stays as it is.
    if (Exec_SQL(lessons::itemDeleteSql(CDS_Sjxm.asInteger(QStringLiteral("ID"))), saving))
        reload(0);
}
