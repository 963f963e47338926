/*
 * Shows the branch's lockers in a grid and runs the add, edit and delete actions on them. CDS_Ygxx
 * feeds the grid, and its current row is what edit and delete act on. Add and edit reload the list
 * once their dialog is accepted, whereas delete takes the row out locally. The page is registered
 * under kFormName, and Open_Xtsz_Ygsz() asks for its factory by that same name, so registration
 * has to come first.
 */
#include "backoffice/lockers/p_Xtsz_Ygsz.h"

#include "backoffice/backoffice.h"
#include "backoffice/lockers/p_Xtsc_YgszAdd.h"
#include "backoffice/lockers/p_Xtsz_YgszMod.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "members/logic/LockerLogic.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString kFormName = QStringLiteral("F_Xtsz_Ygsz");

} // namespace

TF_Xtsz_Ygsz::TF_Xtsz_Ygsz(QWidget *parent) : TListPage(kFormName, parent)
{
    setWindowTitle(QStringLiteral("衣柜设置"));

    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Ygxx,
                                {{"Ygxx_ID", "衣柜编号", 90, lists::Foot::Caption},
                                 {"Ygxx_Mc", "衣柜名称", 120, lists::Foot::Count},
                                 {"Ygxx_Yj", "押金", 80},
                                 {"ztsm", "衣柜状态", 80},
                                 {"Ygxx_bz", "备注", 200}});
    lists::BarSpec spec{lists::kToolButtonNames,
                        {[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }}};
    spec.exitHint = QStringLiteral("快捷键是：Esc");
    const lists::ListBar bar = lists::listBar(this, DBGridEh1, spec);
    setLayout(ui::column({bar.row, ui::stretched(DBGridEh1)}));

    SetDBGrid(this);
    Query();
    restoreLayouts();
}

void TF_Xtsz_Ygsz::Query()
{
    Select_SQL(lockerscreens::lockerListSql(Chain_ID), CDS_Ygxx);
}

void TF_Xtsz_Ygsz::AddClick()
{
    TF_Xtsc_YgszAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    CDS_Ygxx.last();
}

void TF_Xtsz_Ygsz::EditClick()
{
    // Without an open list or a current row there is nothing to copy into the form.
    if (!CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return;
    lockersettings::LockerForm f;
    // oldId stays the key of the stored locker while id is edited, so a changed number can still
    // be traced to its row.
    f.oldId = f.id = CDS_Ygxx.asString(QStringLiteral("Ygxx_ID"));
    f.name = CDS_Ygxx.asString(QStringLiteral("Ygxx_Mc"));
    // The clamp keeps the combo box index within 0 to 3, while shownState below keeps the raw
    // value: a stored 7 is edited as 3 but still reported as shown 7.
    f.state = qBound(0, CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt")), 3);
    f.deposit = CDS_Ygxx.asCurrency(QStringLiteral("Ygxx_Yj"));
    f.remark = CDS_Ygxx.asString(QStringLiteral("Ygxx_bz"));
    f.shownState = CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt"));
    f.shownTenant = CDS_Ygxx.asString(QStringLiteral("Ygxx_Hykh")).trimmed();
    TF_Xtsz_YgszMod dlg(f, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // Taken from the dialog rather than the row, because the number may have changed: after 12
    // becomes 15, render() must look for 15 in the reloaded list.
    m_state.current = dlg.outcome().id;
    Query();
    render();
}

void TF_Xtsz_Ygsz::render()
{
    // Empty until the first accepted edit, and then there is no row to go back to.
    if (!m_state.current.isEmpty())
        CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), m_state.current);
}

void TF_Xtsz_Ygsz::DeleteClick()
{
    if (!CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return;
    // Copied before the question and the server call, so that both the delete and the later lookup
    // use the row the user chose.
    const QString id = CDS_Ygxx.asString(QStringLiteral("Ygxx_ID"));
    if (!msg::ask(QStringLiteral("是否要删除该衣柜信息?")))
        return;
    // A rented locker is refused by the server with its reason; the row stays.
    const Saving saving(QStringLiteral("衣柜%1删除").arg(id));
    if (!Exec_SQL(lockersettings::deleteSql(id, Chain_ID), saving))
        return;
    // Reached only after the server delete succeeded. Locating the number again makes sure that
    // this row is removed, even if the current row has moved.
    if (CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), id))
        CDS_Ygxx.deleteRecord();
}

void Open_Xtsz_Ygsz()
{
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Ygsz))
        return;
    Load_TabSheet(shell::screenFactory(kFormName), kFormName);
}

void registerLockerSettingsScreens()
{
    shell::registerScreen(kFormName, [] { return new TF_Xtsz_Ygsz; });
    // "系统设置 → 衣柜设置" until the settings frame takes its button over.
    shell::registerFrameButton(QStringLiteral("F_Xtsz_Ygsz"), [] { Open_Xtsz_Ygsz(); });
}
