/*
 * Shows the card types in a grid over CDS_Hylx and keeps that list in step with the server. The
 * filter box sets m_state.showDisabled, from which Query() builds its statement; add and edit run
 * the dialog and then call Query() again. A delete counts the holders, asks, sends a statement
 * that can still be refused, and only then drops the row from the local list.
 */
#include "backoffice/settings/p_Xtsz_Hyklx.h"

#include "backoffice/backoffice.h"
#include "backoffice/logic/CardTypeLogic.h"
#include "backoffice/settings/p_Xtsz_HyklxAdd.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>

namespace {

// One constant for the page's own name, its registration and its opening; the lookup in
// Open_Xtsz_Hyklx() depends on these being equal.
const QString kFormName = QStringLiteral("F_Xtsz_Hyklx");

} // namespace

TF_Xtsz_Hyklx::TF_Xtsz_Hyklx(QWidget *parent) : TListPage(kFormName, parent)
{
    setWindowTitle(QStringLiteral("会员类型"));
    using lists::Foot;
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Hylx,
                                {{"Hylx_ID", "类型编号", 80, Foot::Caption}, {"Hylx_Mc", "类型名称", 140, Foot::Count},
                                 {"Hylx_Cs", "有效次数", 70}, {"Hylx_Ts", "有效天数", 70}, {"Hylx_Sj", "售价", 80},
                                 {"Hylx_Dzl", "会员折扣", 70}, {"Hylx_Sd", "是否有时间段", 90},
                                 {"Hylx_zt", "类型状态", 70}, {"Hylx_bz", "备注", 160}});
    lists::BarSpec spec{lists::kToolButtonNames,
                        {[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }}};
    spec.exitHint = QStringLiteral("快捷键是：Esc");
    const lists::ListBar bar = lists::listBar(this, DBGridEh1, spec);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示禁用类型"));
    lists::addAfterButtons(bar, CheckBox1);
    setLayout(ui::column({bar.row, ui::stretched(DBGridEh1)}));
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) {
        // Must be set before the two calls below, since both take the filter from m_state and not
        // from the box.
        m_state.showDisabled = on;
        render();
        Query();
    });

    SetDBGrid(this);
    render();
    Query();
    restoreLayouts();
}

void TF_Xtsz_Hyklx::render()
{
    screen::setChecked(CheckBox1, m_state.showDisabled);
}

void TF_Xtsz_Hyklx::Query()
{
    Select_SQL(cardtypes::listQuery(m_state.showDisabled), CDS_Hylx);
}

void TF_Xtsz_Hyklx::AddClick()
{
    TF_Xtsz_HyklxAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    CDS_Hylx.last();
}

void TF_Xtsz_Hyklx::EditClick()
{
    if (!CDS_Hylx.active() || CDS_Hylx.currentRow() < 0)
        return;
    // The dialog gets a pointer to the list itself and reads the current row in its constructor,
    // so the cursor has to stand on the wanted type here.
    TF_Xtsz_HyklxAdd dlg({TF_Xtsz_HyklxAdd::Mode::Edit, &CDS_Hylx}, this);
    const QString id = CDS_Hylx.asString(QStringLiteral("Hylx_ID"));
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    // The edit dialog keeps the number box disabled, so the old number still fits. A type that was
    // just disabled may be missing from the filtered list; the cursor is then not placed by this
    // call.
    CDS_Hylx.locate(QStringLiteral("Hylx_ID"), id);
}

void TF_Xtsz_Hyklx::DeleteClick()
{
    if (!CDS_Hylx.active() || CDS_Hylx.currentRow() < 0)
        return;
    const QString id = CDS_Hylx.asString(QStringLiteral("Hylx_ID"));
    // Shared by the early count and by the delete itself, so the operator reads the same reason
    // whichever of them finds a holder.
    const QString inUse = QStringLiteral("该会员类型已经有会员在使用，不能删除！");
    DataSet count;
    // Without an answer the delete stops, as the number of holders is then unknown.
    if (!Select_SQL(cardtypes::holdersQuery(id), count))
        return;
    if (count.asInteger(QStringLiteral("n")) > 0) {
        msg::info(inUse);
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该会员类型信息?")))
        return;
    // The key contains the type's number, which keeps deletes of different types apart.
    const Saving saving(QStringLiteral("会员卡类型删除"), QStringLiteral("cardtypedelete:") + id);
    if (!deleteUnlessInUse(cardtypes::deleteStatement(id), saving, cardtypes::typeCountQuery(id), inUse))
        return; // told why; the row stays
    // Only this row goes, without a new query, so the rest of the list stays as it was loaded. It
    // is found by number because deleteRecord() acts on the current row.
    if (CDS_Hylx.locate(QStringLiteral("Hylx_ID"), id))
        CDS_Hylx.deleteRecord();
}

void Open_Xtsz_Hyklx()
{
    // Comes first, so no page is created for an operator without the right.
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Hylx))
        return;
    // The factory is the one registered below, so registerCardTypeScreens() has to run before the
    // page is opened.
    Load_TabSheet(shell::screenFactory(kFormName), kFormName);
}

void registerCardTypeScreens()
{
    shell::registerScreen(kFormName, [] { return new TF_Xtsz_Hyklx; });
}
