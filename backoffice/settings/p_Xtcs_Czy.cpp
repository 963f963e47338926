/*
 * Shows the operators in a grid with add, change and delete, plus a button leading to the
 * permission groups. Open_Czy fills CDS_Czy, the data behind the grid, when the dialog opens and
 * after each accepted add or change. Add and change hand over to TF_Xtcs_CzyAdd, which does its
 * own saving; delete runs its statement here and then removes the one row locally. Change and
 * delete do nothing without a current row.
 */
#include "backoffice/settings/p_Xtcs_Czy.h"

#include "backoffice/logic/OperatorLogic.h"
#include "backoffice/settings/p_Xtcs_CzyAdd.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TF_Xtcs_Czy::TF_Xtcs_Czy(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtcs_Czy"));
    setWindowTitle(QStringLiteral("操作员设置"));
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Czy,
                                {{"U_Name", "操作员名称", 120, lists::Foot::Caption},
                                 {"Qx_Name", "所任职务", 120, lists::Foot::Count},
                                 {"Chain_Name", "所属分店", 140}});
    lists::BarSpec spec{lists::kSpeedButtonNames,
                        {[this] { SpeedButton5Click(); }, [this] { SpeedButton7Click(); }, [this] { SpeedButton8Click(); }}};
    spec.exit = [this] { reject(); };
    spec.rowMenu = false;
    const lists::ListBar bar = lists::listBar(this, DBGridEh1, spec);
    Button1 = ui::button(this, "Button1", QStringLiteral("权限组设置"), [this] { Button1Click(); });
    // Push buttons in a QDialog are auto-default, so Enter could press this one by accident.
    Button1->setAutoDefault(false);
    lists::addAfterButtons(bar, Button1);
    setLayout(ui::column({bar.row, ui::stretched(DBGridEh1)}));

    SetDBGrid(this);
    Open_Czy();
}

void TF_Xtcs_Czy::Open_Czy()
{
    Select_SQL(operators::operatorListSql(), CDS_Czy);
}

void TF_Xtcs_Czy::SpeedButton5Click()
{
    TF_Xtcs_CzyAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Open_Czy();
    CDS_Czy.last();
}

void TF_Xtcs_Czy::SpeedButton7Click()
{
    if (!CDS_Czy.active() || CDS_Czy.currentRow() < 0)
        return;
    TF_Xtcs_CzyAdd::Input in;
    in.mode = TF_Xtcs_CzyAdd::Mode::Edit;
    // The ID travels with the row's texts because the name may be changed in the dialog. It
    // identifies the record for the update and finds the row again after the reload.
    in.id = CDS_Czy.asString(QStringLiteral("ID"));
    in.name = CDS_Czy.asString(QStringLiteral("U_Name"));
    in.group = CDS_Czy.asString(QStringLiteral("Qx_Name"));
    in.chainName = CDS_Czy.asString(QStringLiteral("Chain_Name"));
    TF_Xtcs_CzyAdd dlg(in, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Open_Czy();
    CDS_Czy.locate(QStringLiteral("ID"), in.id);
}

void TF_Xtcs_Czy::SpeedButton8Click()
{
    if (!CDS_Czy.active() || CDS_Czy.currentRow() < 0)
        return;
    const QString id = CDS_Czy.asString(QStringLiteral("ID"));
    // Refused before the question, so no confirmation is asked for a delete that cannot happen.
    if (operators::isBuiltInOperator(id)) {
        msg::info(operators::builtInOperator());
        return;
    }
    if (!msg::ask(operators::deleteOperatorQuestion()))
        return;
    const Saving saving(QStringLiteral("操作员删除"), QStringLiteral("operatordelete:") + id);
    if (!Exec_SQL(operators::deleteOperatorSql(id), saving))
        return; // the call path has told why; the row stays
    // The local row goes only after the server has deleted the record. locate makes it current
    // first, since deleteRecord takes no row.
    if (CDS_Czy.locate(QStringLiteral("ID"), id))
        CDS_Czy.deleteRecord();
}

void TF_Xtcs_Czy::Button1Click()
{
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Qxz))
        return;
    const QString form = QStringLiteral("F_Xtsc_Qx");
    // The name must match the one the screen is registered under. If no factory is found, the
    // click has no effect.
    if (const shell::ScreenFactory create = shell::screenFactory(form))
        Load_TabSheet(create, form);
}

void Open_Xtcs_Czy()
{
    TF_Xtcs_Czy dlg;
    lists::execDialog(&dlg);
}
