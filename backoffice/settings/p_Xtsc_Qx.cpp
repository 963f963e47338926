#include "backoffice/settings/p_Xtsc_Qx.h"

#include "backoffice/settings/p_Xtcs_QxAdd.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/shell/Permissions.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TF_Xtsc_Qx *F_Xtsc_Qx = nullptr;

TF_Xtsc_Qx::TF_Xtsc_Qx(QWidget *parent) : TListPage(QStringLiteral("F_Xtsc_Qx"), parent)
{
    F_Xtsc_Qx = this;
    setWindowTitle(QStringLiteral("权限组设置"));
    QHBoxLayout *bar = ui::row({});
    const lists::EditListBar buttons = lists::addEditListBar(this, bar, lists::kSpeedButtonNames);
    ui::add(bar, {ui::stretch()});

    DBGridEh1 = ui::named(new DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(&CDS_Qx);
    DBGridEh1->setFooterText(DBGridEh1->addColumn(QStringLiteral("Qx_Name"), QStringLiteral("权限组名称(职务)"), 140),
                             QStringLiteral("记录数："));
    for (int i = 0; i < 7; ++i) {
        const int col = DBGridEh1->addColumn(qx::columnName(i + 1), qx::moduleTitle(i + 1), 160);
        if (i == 0)
            DBGridEh1->setFooterCount(col);
    }
    setLayout(ui::column({bar, ui::stretched(DBGridEh1)}));

    const lists::RowActions rows{[this] { SpeedButton5Click(); }, [this] { SpeedButton7Click(); },
                                 [this] { SpeedButton8Click(); }};
    lists::addRowMenu(this, DBGridEh1, rows);
    lists::connectEditListBar(buttons, this, DBGridEh1, rows, [this] { close(); });

    SetDBGrid(this);
    Select_Qx();
    restoreLayouts();
}

TF_Xtsc_Qx::~TF_Xtsc_Qx()
{
    if (F_Xtsc_Qx == this)
        F_Xtsc_Qx = nullptr;
}

void TF_Xtsc_Qx::Select_Qx()
{
    Select_SQL(QStringLiteral("select * from U_Qx"), CDS_Qx);
}

void TF_Xtsc_Qx::SpeedButton5Click()
{
    TF_Xtcs_QxAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Select_Qx();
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
    for (int m = 1; m <= 7; ++m)
        in.rights << CDS_Qx.asString(qx::columnName(m));
    TF_Xtcs_QxAdd dlg(in, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Select_Qx();
    CDS_Qx.locate(QStringLiteral("ID"), in.id);
}

void TF_Xtsc_Qx::SpeedButton8Click()
{
    if (!CDS_Qx.active() || CDS_Qx.currentRow() < 0)
        return;
    const int id = CDS_Qx.asInteger(QStringLiteral("ID"));
    const QString name = CDS_Qx.asString(QStringLiteral("Qx_Name"));
    DataSet used;
    if (!Select_SQL(QStringLiteral("select count(*) as n from Users where Qx_Name=%1").arg(QuotedStr(name)), used))
        return;
    if (used.asInteger(QStringLiteral("n")) > 0) {
        msg::info(operators::groupInUse());
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该权限组信息吗?")))
        return;
    // The statement re-checks, for an operator given the group meanwhile.
    SameSave same(keptSave(QStringLiteral("groupdelete:") + name));
    if (!Exec_SQL(operators::deleteGroupSql(id, name)))
        return;
    DataSet left;
    if (!Select_SQL(QStringLiteral("select count(*) as n from U_Qx where ID=%1").arg(id), left))
        return;
    if (left.asInteger(QStringLiteral("n")) > 0) {
        msg::info(operators::groupInUse());
        return;
    }
    if (CDS_Qx.locate(QStringLiteral("ID"), id))
        CDS_Qx.deleteRecord();
}
