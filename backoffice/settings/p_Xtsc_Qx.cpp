/*
 * Lists the permission groups in a grid with a column for each module, fed by the data set CDS_Qx.
 * An edit passes the current row's values to the dialog, which then needs no query of its own.
 * After an add or an edit the whole list is fetched again and the cursor placed; a delete asks the
 * server first and then removes just the one row locally.
 */
#include "backoffice/settings/p_Xtsc_Qx.h"

#include "backoffice/logic/OperatorLogic.h"
#include "backoffice/settings/p_Xtcs_QxAdd.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Permissions.h"
#include "core/net/KeptSaves.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TF_Xtsc_Qx::TF_Xtsc_Qx(QWidget *parent) : TListPage(QStringLiteral("F_Xtsc_Qx"), parent)
{
    setWindowTitle(QStringLiteral("权限组设置"));
    // The group, then a column for each module, titled as the module.
    QVector<lists::Column> columns{{"Qx_Name", "权限组名称(职务)", 140, lists::Foot::Caption}};
    for (int m = 1; m <= 7; ++m)
        columns.append({qx::columnName(m), qx::moduleTitle(m), 160, m == 1 ? lists::Foot::Count : lists::Foot::None});
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Qx, columns);
    const lists::ListBar bar = lists::listBar(
        this, DBGridEh1,
        {lists::kSpeedButtonNames,
         {[this] { SpeedButton5Click(); }, [this] { SpeedButton7Click(); }, [this] { SpeedButton8Click(); }}});
    setLayout(ui::column({bar.row, ui::stretched(DBGridEh1)}));

    SetDBGrid(this);
    Select_Qx();
    restoreLayouts();
}

void TF_Xtsc_Qx::Select_Qx()
{
    Select_SQL(operators::groupListSql(), CDS_Qx);
}

void TF_Xtsc_Qx::render()
{
    // Zero means no group was edited yet. The ID is used because it still finds the row after a
    // rename.
    if (m_state.current)
        CDS_Qx.locate(QStringLiteral("ID"), m_state.current);
}

void TF_Xtsc_Qx::SpeedButton5Click()
{
    TF_Xtcs_QxAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Select_Qx();
    // The dialog's result holds a name but no ID for the new group, so the cursor simply goes to
    // the last row.
    CDS_Qx.last();
}

void TF_Xtsc_Qx::SpeedButton7Click()
{
    if (!CDS_Qx.active() || CDS_Qx.currentRow() < 0)
        return;
    TF_Xtcs_QxAdd::Input in;
    in.mode = TF_Xtcs_QxAdd::Mode::Edit;
    in.id = CDS_Qx.asInteger(QStringLiteral("ID"));
    in.name = CDS_Qx.asString(QStringLiteral("Qx_Name"));
    // Filled in module order 1 to 7, because the dialog takes entry 0 as module 1.
    for (int m = 1; m <= 7; ++m)
        in.rights << CDS_Qx.asString(qx::columnName(m));
    TF_Xtcs_QxAdd dlg(in, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Select_Qx();
    m_state.current = in.id;
    render();
}

void TF_Xtsc_Qx::SpeedButton8Click()
{
    if (!CDS_Qx.active() || CDS_Qx.currentRow() < 0)
        return;
    // Copied before any query or question, so the later steps keep to this group even if the
    // current row changes. The users are looked up by name, the row by ID.
    const int id = CDS_Qx.asInteger(QStringLiteral("ID"));
    const QString name = CDS_Qx.asString(QStringLiteral("Qx_Name"));
    // A failed count ends the delete, so a missing answer is not taken for zero users. Asking here
    // also spares the operator a confirmation that could only be refused.
    DataSet used;
    if (!Select_SQL(operators::groupUsersSql(name), used))
        return;
    if (used.asInteger(QStringLiteral("n")) > 0) {
        msg::info(operators::groupInUse());
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该权限组信息吗?")))
        return;
    // The statement re-checks, for an operator given the group meanwhile.
    const Saving saving(QStringLiteral("权限组%1删除").arg(name));
    if (!deleteUnlessInUse(operators::deleteGroupSql(id, name), saving, operators::groupCountSql(id), operators::groupInUse()))
        return;
    // The row is looked up again by ID, because deleteRecord() works on the current row. If it is
    // no longer in the list, nothing is removed.
    if (CDS_Qx.locate(QStringLiteral("ID"), id))
        CDS_Qx.deleteRecord();
}
