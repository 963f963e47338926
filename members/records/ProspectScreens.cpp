/*
 * Keeps the list of prospects and the dialog that adds or changes one, and turns a prospect into a
 * member. The page reads its search boxes into a filter, runs the query into CDS_Yxhy, and every
 * button works on that data set's current row. The dialog holds its values in m_state: render()
 * puts them in the boxes, and read() takes them back before they are checked and saved. After an
 * accepted dialog the page queries again, while a removal takes the row out of the loaded list
 * only once the server has accepted it.
 */
#include "members/records/ProspectScreens.h"

#include "contract/ColumnSizes.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/records/RecordSearchBar.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <tuple>

namespace {
const QString kPageName = QStringLiteral("F_Hygl_Yxhy");
} // namespace

TF_Hygl_YxhyAdd::TF_Hygl_YxhyAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hygl_YxhyAdd"));
    setWindowTitle(QStringLiteral("添加意向会员"));
    // The id is kept in Edit mode only, so an id passed along with Mode::Add cannot reach the
    // state. The update statement is the only one that uses it.
    m_state = {in.mode, in.mode == Mode::Edit ? in.id : 0, in.form};
    AdvEdit_Mc = ui::lineEdit(this, "AdvEdit_Mc", columns::size("Temp_Hyxx", "Temp_Mc"));
    AdvEdit_Lxdh = ui::lineEdit(this, "AdvEdit_Lxdh", columns::size("Temp_Hyxx", "Temp_Lxdh"));
    AdvEdit_Lxdz = ui::lineEdit(this, "AdvEdit_Lxdz", columns::size("Temp_Hyxx", "Temp_Lxdz"));
    AdvComboBox_Yg = ui::comboBox(this, "AdvComboBox_Yg");
    Load_Ygxx(AdvComboBox_Yg, QStringLiteral("会籍顾问"), 1);
    // Row 0 is blank so that a prospect can be saved without a consultant. It is also the row
    // render() falls back to.
    AdvComboBox_Yg->insertItem(0, QString());
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", columns::size("Temp_Hyxx", "Temp_Bz"));
    setLayout(ui::column({
        ui::form({{QStringLiteral("会员姓名："), AdvEdit_Mc},
                  {QStringLiteral("联系电话："), AdvEdit_Lxdh},
                  {QStringLiteral("联系地址："), AdvEdit_Lxdz},
                  {QStringLiteral("会籍顾问："), AdvComboBox_Yg},
                  {QStringLiteral("备注信息："), AdvEdit_Bz}}),
        ui::row({ui::stretch(), ui::button(this, "BitBtn1", QStringLiteral("保存"), [this] { BitBtn1Click(); }),
                 ui::button(this, "BitBtn2", QStringLiteral("退出(Esc)"), [this] { reject(); })}),
    }));
    connect(AdvEdit_Bz, &QLineEdit::returnPressed, this, [this] { BitBtn1Click(); });
    render();
}

// Writes the state into the boxes and never reads them, so anything typed since the last read()
// would be overwritten. Here it runs once, at the end of the constructor.
void TF_Hygl_YxhyAdd::render()
{
    const records::ProspectForm &f = m_state.form;
    screen::setText(AdvEdit_Mc, f.name);
    screen::setText(AdvEdit_Lxdh, f.phone);
    screen::setText(AdvEdit_Lxdz, f.address);
    // findText gives -1 for a name that is not in the loaded list, and qMax turns that into 0, the
    // blank row. A name found at row 3 stays at 3.
    AdvComboBox_Yg->setCurrentIndex(qMax(0, AdvComboBox_Yg->findText(f.consultant)));
    screen::setText(AdvEdit_Bz, f.remark);
}

void TF_Hygl_YxhyAdd::read()
{
    m_state.form = form();
}

records::ProspectForm TF_Hygl_YxhyAdd::form() const
{
    return {AdvEdit_Mc->text(), AdvEdit_Lxdh->text(), AdvEdit_Lxdz->text(), AdvComboBox_Yg->currentText(), AdvEdit_Bz->text()};
}

// Saves what the boxes say now: it takes them into the state, lets checkProspect refuse, then
// sends an insert or an update according to the mode. The dialog closes with Accepted only when
// the statement went through; otherwise it stays open with the entries in place, and the caller
// does not reload.
void TF_Hygl_YxhyAdd::BitBtn1Click()
{
    read();
    const records::ProspectForm &f = m_state.form;
    QString focus;
    const QString refusal = records::checkProspect(f, &focus);
    if (!refusal.isEmpty()) {
        msg::warn(refusal);
        // The check names the box at fault by its object name, so the names given in the
        // constructor must match those that checkProspect reports. An unknown name just leaves the
        // focus where it was.
        if (auto *w = findChild<QWidget *>(focus))
            w->setFocus();
        return;
    }
    const QString sql = m_state.mode == Mode::Add ? records::prospectInsert(f, U_Name, Chain_ID, Clock::now())
                                                  : records::prospectUpdate(m_state.id, f);
    const Saving saving(QStringLiteral("意向会员保存"), QStringLiteral("prospect:") + (m_state.mode == Mode::Add ? QString() : QString::number(m_state.id)));
    if (Exec_SQL(sql, saving, records::prospectTexts(f)))
        accept();
}

TF_Hygl_Yxhy::TF_Hygl_Yxhy(QWidget *parent) : TListPage(kPageName, parent)
{
    setWindowTitle(QStringLiteral("意向会员"));
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Yxhy,
                                {{"Temp_Mc", "会员姓名", 80, lists::Foot::Caption},
                                 {"Temp_Lxdh", "联系电话", 90, lists::Foot::Count},
                                 {"Temp_Lxdz", "联系地址", 150},
                                 {"Temp_Yg", "会籍顾问", 70},
                                 {"Date_Time", "添加日期", 110},
                                 {"Chain_Name", "所属分店", 80},
                                 {"Temp_Bz", "备注", 150}});
    // The three handlers in the second list have to stand in the order add, edit, delete. The
    // third list holds the page's own buttons.
    lists::BarSpec spec{{"ToolButton_Add", "ToolButton_Edit", "ToolButton_Delete", "ToolButton_Print", "ToolButton_Exit",
                         "ToolButton_Export"},
                        {[this] { addClick(); }, [this] { editClick(); }, [this] { deleteClick(); }},
                        {{"ToolButton_Zz", QStringLiteral("转正"), [this] { convertClick(); }}}};
    spec.pushButtons = true;
    using P = lists::Place;
    // ownButton(0) is the first entry of the page's own buttons, here ToolButton_Zz, so it stands
    // between delete and export.
    spec.order = {P::Add, P::Edit, P::Remove, P::ownButton(0), P::Export, P::Print, P::Exit};
    const lists::ListBar tools = lists::listBar(this, DBGridEh1, spec);
    // The page's keys, shown on their buttons; each key presses its button
    // wherever the focus is on the page (the list, the search box), so that
    // it does what a click does and nothing while the button is disabled.
    for (const auto &[button, key] : std::initializer_list<std::pair<QAbstractButton *, const char *>>{
             {tools.add, "F2"}, {tools.edit, "F3"}, {tools.remove, "F4"}, {tools.print, "F6"}, {tools.exit, "Esc"}}) {
        button->setToolTip(QStringLiteral("快捷键是：") + QLatin1String(key));
        if (qstrcmp(key, "Esc") == 0)
            continue; // the list page closes on Esc itself
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(key)), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
    m_search = records::searchBar(this, QStringLiteral("添加日期："), QStringLiteral("会员姓名或简码："),
                                  [this] { BitBtn1Click(); });
    setLayout(ui::column({tools.row, m_search.row, ui::stretched(DBGridEh1)}));
    // Takes the boxes' starting values as the filter, so that state() agrees with the screen
    // before the first query has run. No query is made here.
    m_state.filter = records::filterOf(m_search);
    SetDBGrid(this);
    restoreLayouts();
}

void TF_Hygl_Yxhy::render()
{
    records::showFilter(m_search, m_state.filter);
}

// Takes the filter from the boxes first, so the query, state() and the boxes all show the same
// values afterwards. The add and edit handlers call it as well, which means that their reload also
// picks up whatever has been typed in the search boxes since the last query.
void TF_Hygl_Yxhy::BitBtn1Click()
{
    m_state.filter = records::filterOf(m_search);
    const records::SearchFilter &f = m_state.filter;
    Select_SQL(records::prospectListQuery(f.from, f.to, f.text, U_Name, Chain_ID), CDS_Yxhy);
    render();
}

void TF_Hygl_Yxhy::addClick()
{
    TF_Hygl_YxhyAdd dlg(TF_Hygl_YxhyAdd::Input{}, this);
    if (lists::execDialog(&dlg) == QDialog::Accepted) {
        BitBtn1Click();
        // Moves to the last row of the reloaded list. The filter still applies, so this is simply
        // the last row that the query returned.
        CDS_Yxhy.last();
    }
}

void TF_Hygl_Yxhy::editClick()
{
    if (CDS_Yxhy.isEmpty())
        return;
    // The id is taken before the dialog opens because the query afterwards refills CDS_Yxhy and
    // the current row is lost. locate() uses it to go back to the edited prospect.
    const int id = CDS_Yxhy.asInteger(QStringLiteral("id"));
    TF_Hygl_YxhyAdd dlg({TF_Hygl_YxhyAdd::Mode::Edit, id,
                         {CDS_Yxhy.asString(QStringLiteral("Temp_Mc")), CDS_Yxhy.asString(QStringLiteral("Temp_Lxdh")),
                          CDS_Yxhy.asString(QStringLiteral("Temp_Lxdz")), CDS_Yxhy.asString(QStringLiteral("Temp_Yg")),
                          CDS_Yxhy.asString(QStringLiteral("Temp_Bz"))}},
                        this);
    if (lists::execDialog(&dlg) == QDialog::Accepted) {
        BitBtn1Click();
        CDS_Yxhy.locate(QStringLiteral("id"), QVariant(id));
    }
}

void TF_Hygl_Yxhy::deleteClick()
{
    // The empty test comes first, so with no row the question is not asked.
    if (CDS_Yxhy.isEmpty() || !msg::ask(QStringLiteral("是否要删除该会员信息?")))
        return;
    const Saving saving(QStringLiteral("意向会员删除"), QStringLiteral("prospectdelete:") + QString::number(CDS_Yxhy.asInteger(QStringLiteral("id"))));
    // The row leaves the loaded list only after the server took the delete. No new query is
    // needed, and after a failure the prospect stays visible.
    if (Exec_SQL(records::prospectDelete(CDS_Yxhy.asInteger(QStringLiteral("id"))), saving))
        CDS_Yxhy.deleteRecord();
}

void TF_Hygl_Yxhy::convertClick()
{
    if (CDS_Yxhy.isEmpty() || !Check_Qx(qx::Hygl, qx::item::Hygl_Tjhy))
        return;
    // Kept for the steps after the member dialog: both the delete statement and the search for the
    // row use this id, not whatever row is current by then.
    const int id = CDS_Yxhy.asInteger(QStringLiteral("id"));
    // The member dialog opens in add mode with what the prospect holds; a
    // member it saved stays even when removing the prospect fails
    // afterwards, and a cancelled dialog keeps the prospect.
    const memberjoin::MemberSeed seed{CDS_Yxhy.asString(QStringLiteral("Temp_Mc")), CDS_Yxhy.asString(QStringLiteral("Temp_Lxdh")),
                                      CDS_Yxhy.asString(QStringLiteral("Temp_Lxdz")), CDS_Yxhy.asString(QStringLiteral("Temp_Bz")),
                                      CDS_Yxhy.asString(QStringLiteral("Temp_Yg"))};
    if (!memberactions::addMember(this, nullptr, &seed))
        return;
    const Saving saving(QStringLiteral("意向会员删除"), QStringLiteral("prospectdelete:") + QString::number(id));
    // locate() runs only after a successful delete and makes the prospect's row current again. If
    // the list no longer holds it, no other row is removed by mistake.
    if (Exec_SQL(records::prospectDelete(id), saving) && CDS_Yxhy.locate(QStringLiteral("id"), QVariant(id)))
        CDS_Yxhy.deleteRecord();
}

void registerProspectScreens()
{
    // The shell gets a function that builds the page, not a page, so nothing is created at
    // registration.
    shell::registerScreen(kPageName, [] { return new TF_Hygl_Yxhy; });
}
