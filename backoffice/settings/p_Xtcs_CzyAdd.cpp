/*
 * Adds or changes one operator: name, password, permission group and branch. The constructor fills
 * the two option lists before it sets m_state, because the row's group and branch are accepted
 * only if the lists contain them. From then on render copies m_state to the boxes and read copies
 * them back, and code that alters m_state reads first so that typed text survives. Button1Click
 * validates with a lookup on the server, hashes the password, finds an ID for a new operator and
 * runs the insert or update.
 */
#include "backoffice/settings/p_Xtcs_CzyAdd.h"

#include "backoffice/settings/p_ChainAdd.h"
#include "backoffice/settings/p_Xtcs_QxAdd.h"
#include "contract/ColumnSizes.h"
#include "contract/security/PasswordHash.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_Xtcs_CzyAdd::TF_Xtcs_CzyAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtcs_CzyAdd"));
    setWindowTitle(in.mode == Mode::Edit ? QStringLiteral("修改操作员") : QStringLiteral("添加操作员"));
    m_state.mode = in.mode;
    m_state.id = in.mode == Mode::Edit ? in.id : QString();
    m_state.form.name = in.name;
    // Either test is enough: the record with ID "01" keeps its name locked whatever it is called,
    // and so does a record named "admin" under another ID.
    m_state.nameLocked = m_state.id == QLatin1String("01") || in.name == QLatin1String("admin");

    AdvEdit_Mc = ui::lineEdit(this, "AdvEdit_Mc", columns::size("Users", "U_Name"));
    AdvEdit_Mm1 = ui::lineEdit(this, "AdvEdit_Mm1", ui::kNotSaved);
    AdvEdit_Mm1->setEchoMode(QLineEdit::Password);
    AdvEdit_Mm2 = ui::lineEdit(this, "AdvEdit_Mm2", ui::kNotSaved);
    AdvEdit_Mm2->setEchoMode(QLineEdit::Password);
    AdvComboBox_Zw = ui::comboBox(this, "AdvComboBox_Zw");
    AdvComboBox_Fd = ui::comboBox(this, "AdvComboBox_Fd");
    SpeedButton11 = ui::speedButton(this, "SpeedButton11", QStringLiteral("..."), QStringLiteral("编辑职务"));
    SpeedButton1 = ui::speedButton(this, "SpeedButton1", QStringLiteral("..."), QStringLiteral("编辑职务"));
    QGridLayout *g = ui::captionGrid(this, {{QStringLiteral("操作员名称："), AdvEdit_Mc},
                                            {QStringLiteral("用户密码："), AdvEdit_Mm1},
                                            {QStringLiteral("确认密码："), AdvEdit_Mm2},
                                            {QStringLiteral("所任职务："), AdvComboBox_Zw},
                                            {QStringLiteral("所属分店："), AdvComboBox_Fd}});
    // Rows count from 0 in the order of the captions above, so 3 is the group and 4 the branch.
    // Reordering the captions means changing these numbers too.
    g->addWidget(SpeedButton11, 3, 2);
    g->addWidget(SpeedButton1, 4, 2);
    ui::Foot foot;
    QHBoxLayout *buttons = ui::dialogFoot(
        this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    setLayout(ui::column({g, buttons}));

    connect(AdvEdit_Mc, &QLineEdit::returnPressed, AdvEdit_Mm1, [this] { AdvEdit_Mm1->setFocus(); });
    connect(AdvEdit_Mm1, &QLineEdit::returnPressed, AdvEdit_Mm2, [this] { AdvEdit_Mm2->setFocus(); });
    connect(AdvEdit_Mm2, &QLineEdit::returnPressed, AdvComboBox_Zw, [this] { AdvComboBox_Zw->setFocus(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    // The option lists; the state then chooses the row's entries (none
    // when a name is not among them).
    Load_Chain(AdvComboBox_Fd, FD_ID);
    Load_Qx();
    // A group no longer in the list becomes empty, which render shows as no selection instead of
    // as a wrong entry.
    m_state.form.group = AdvComboBox_Zw->findText(in.group) >= 0 ? in.group : QString();
    const int fd = AdvComboBox_Fd->findText(in.chainName);
    // FD_ID runs parallel to the branch box: the ID of entry 2 is FD_ID.at(2). The size test
    // guards at() against an index past the end, and an unknown branch name gives -1 and leaves
    // the branch empty.
    if (in.mode == Mode::Edit && fd >= 0 && fd < FD_ID.size()) {
        m_state.form.chainName = in.chainName;
        m_state.form.chainId = FD_ID.at(fd);
    }
    render();
}

void TF_Xtcs_CzyAdd::Load_Qx()
{
    AdvComboBox_Zw->clear();
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select Qx_Name from U_Qx"), ds))
        return;
    for (ds.first(); !ds.eof(); ds.next())
        AdvComboBox_Zw->addItem(ds.asString(QStringLiteral("Qx_Name")));
    // Qt selects the first entry by itself when items are added to an empty box. Clearing that
    // makes the user choose a group instead of getting the first one unnoticed.
    AdvComboBox_Zw->setCurrentIndex(-1);
}

void TF_Xtcs_CzyAdd::read()
{
    operators::OperatorForm &f = m_state.form;
    f.name = AdvEdit_Mc->text();
    f.password1 = AdvEdit_Mm1->text();
    f.password2 = AdvEdit_Mm2->text();
    f.group = AdvComboBox_Zw->currentIndex() >= 0 ? AdvComboBox_Zw->currentText() : QString();
    const int fd = AdvComboBox_Fd->currentIndex();
    // The ID comes from the position in the box, not from its text, so two branches with the same
    // name remain distinct. No selection gives an empty ID.
    f.chainId = fd >= 0 && fd < FD_ID.size() ? FD_ID.at(fd) : QString();
    f.chainName = fd >= 0 ? AdvComboBox_Fd->currentText() : QString();
}

void TF_Xtcs_CzyAdd::render()
{
    const operators::OperatorForm &f = m_state.form;
    screen::setText(AdvEdit_Mc, f.name);
    screen::setText(AdvEdit_Mm1, f.password1);
    screen::setText(AdvEdit_Mm2, f.password2);
    AdvComboBox_Zw->setCurrentIndex(f.group.isEmpty() ? -1 : AdvComboBox_Zw->findText(f.group));
    // Goes back from ID to position: with FD_ID holding "01", "02", "05", the ID "05" selects
    // entry 2. An ID not in the list gives -1, which clears the selection.
    AdvComboBox_Fd->setCurrentIndex(f.chainId.isEmpty() ? -1 : int(FD_ID.indexOf(f.chainId)));
    AdvEdit_Mc->setEnabled(!m_state.nameLocked);
}

void TF_Xtcs_CzyAdd::SpeedButton11Click()
{
    // A new group is the group editor's work, under its own item.
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Qxz))
        return;
    TF_Xtcs_QxAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // Fetches what has been typed so far, passwords included; without it the render below would
    // put older values back into the boxes.
    read();
    // Must come before render, which looks the group up by its text and would select nothing if
    // the entry were not there yet.
    AdvComboBox_Zw->addItem(dlg.outcome().name);
    m_state.form.group = dlg.outcome().name;
    render();
}

void TF_Xtcs_CzyAdd::SpeedButton1Click()
{
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Fdsz))
        return;
    // The last value hides the box for adding further branches, so the dialog closes after one
    // save and outcome is that branch.
    TF_ChainAdd dlg({TF_ChainAdd::Mode::Add, {}, false}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    read();
    AdvComboBox_Fd->addItem(dlg.outcome().name);
    // Has to go with the addItem above. With three entries in both, the new name and the new ID
    // each get index 3; leaving one out would pair later names with wrong IDs.
    FD_ID << dlg.outcome().id;
    m_state.form.chainId = dlg.outcome().id;
    m_state.form.chainName = dlg.outcome().name;
    render();
}

void TF_Xtcs_CzyAdd::Button1Click()
{
    read();
    const bool editing = m_state.mode == Mode::Edit;
    // The callback can answer only yes or no, so a failed query is noted here. Otherwise it would
    // look like a free name.
    bool lookupFailed = false;
    const operators::Refusal refusal = operators::checkOperator(m_state.form, [&](const QString &name) {
        DataSet ds;
        // A change passes the operator's own ID along with the name; a new operator has none yet
        // and passes an empty one.
        if (!Select_SQL(operators::nameTakenSql(name, editing ? m_state.id : QString()), ds)) {
            lookupFailed = true;
            return false;
        }
        return ds.asInteger(QStringLiteral("n")) > 0;
    });
    // Comes before the refusal is looked at, since a check built on a failed lookup says nothing
    // reliable about the form.
    if (lookupFailed)
        return;
    if (!refusal.ok()) {
        msg::info(refusal.message);
        switch (refusal.focus) {
        case operators::Focus::Name: AdvEdit_Mc->setFocus(); break;
        case operators::Focus::Password: AdvEdit_Mm1->setFocus(); break;
        case operators::Focus::Group: AdvComboBox_Zw->setFocus(); break;
        case operators::Focus::Chain: AdvComboBox_Fd->setFocus(); break;
        case operators::Focus::None: break;
        }
        return;
    }

    const QString typed = m_state.form.password1;
    // A new operator always gets a stored form, an empty password included.
    const QString stored = !typed.isEmpty() || !editing ? security::hashPassword(typed) : QString();
    QString id = m_state.id;
    if (!editing) {
        bool failed = false;
        // Proposes IDs from the current time and asks the callback whether a candidate is already
        // in Users. A failed query answers "not taken", so the flag must be tested afterwards
        // before the ID is used.
        id = operators::newOperatorId(Clock::now(), [&](const QString &candidate) {
            DataSet ds;
            if (!Select_SQL(QStringLiteral("select count(*) as n from Users where ID=%1").arg(QuotedStr(candidate)), ds)) {
                failed = true;
                return false;
            }
            return ds.asInteger(QStringLiteral("n")) > 0;
        });
        if (failed)
            return;
    }
    const QString sql = editing ? operators::updateOperatorSql(id, m_state.form, stored)
                                : operators::insertOperatorSql(id, m_state.form, stored);
    const Saving saving(QStringLiteral("操作员信息保存"), QStringLiteral("operator:") + m_state.id);
    if (!Exec_SQL(sql, saving, {{"Users", "U_Name", m_state.form.name.trimmed()}}))
        return; // the call path has told why; the dialog stays open
    // Set only once the statement has succeeded; for a new operator this is the ID found above,
    // which m_state.id does not hold.
    m_result.id = id;
    accept();
}
