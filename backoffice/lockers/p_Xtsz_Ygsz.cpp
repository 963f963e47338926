#include "backoffice/lockers/p_Xtsz_Ygsz.h"

#include "backoffice/backoffice.h"
#include "backoffice/lockers/p_Xtsc_YgszAdd.h"
#include "backoffice/lockers/p_Xtsz_YgszMod.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "core/shell/MainWindow.h"
#include "core/shell/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "members/lockers/LockerLogic.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TF_Xtsz_Ygsz *F_Xtsz_Ygsz = nullptr;

namespace {

const QString kFormName = QStringLiteral("F_Xtsz_Ygsz");

} // namespace

TF_Xtsz_Ygsz::TF_Xtsz_Ygsz(QWidget *parent) : TListPage(kFormName, parent)
{
    F_Xtsz_Ygsz = this;
    setWindowTitle(QStringLiteral("衣柜设置"));

    QHBoxLayout *bar = ui::row({});
    const lists::EditListBar buttons =
        lists::addEditListBar(this, bar, lists::kToolButtonNames, QStringLiteral("快捷键是：Esc"));
    bar->addStretch();

    DBGridEh1 = ui::named(new DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(&CDS_Ygxx);
    const int id = DBGridEh1->addColumn(QStringLiteral("Ygxx_ID"), QStringLiteral("衣柜编号"), 90);
    DBGridEh1->setFooterText(id, QStringLiteral("记录数："));
    DBGridEh1->setFooterCount(DBGridEh1->addColumn(QStringLiteral("Ygxx_Mc"), QStringLiteral("衣柜名称"), 120));
    DBGridEh1->addColumn(QStringLiteral("Ygxx_Yj"), QStringLiteral("押金"), 80);
    DBGridEh1->addColumn(QStringLiteral("ztsm"), QStringLiteral("衣柜状态"), 80);
    DBGridEh1->addColumn(QStringLiteral("Ygxx_bz"), QStringLiteral("备注"), 200);
    QVBoxLayout *v = ui::column({bar, DBGridEh1});
    v->setStretchFactor(DBGridEh1, 1);
    setLayout(v);

    const lists::RowActions rows{[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }};
    lists::addRowMenu(this, DBGridEh1, rows);
    lists::connectEditListBar(buttons, this, DBGridEh1, rows, [this] { close(); });

    SetDBGrid(this);
    Query();
    restoreLayouts();
}

TF_Xtsz_Ygsz::~TF_Xtsz_Ygsz()
{
    if (F_Xtsz_Ygsz == this)
        F_Xtsz_Ygsz = nullptr;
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
    if (!CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return;
    lockersettings::LockerForm f;
    f.oldId = f.id = CDS_Ygxx.asString(QStringLiteral("Ygxx_ID"));
    f.name = CDS_Ygxx.asString(QStringLiteral("Ygxx_Mc"));
    f.state = qBound(0, CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt")), 3);
    f.deposit = CDS_Ygxx.asCurrency(QStringLiteral("Ygxx_Yj"));
    f.remark = CDS_Ygxx.asString(QStringLiteral("Ygxx_bz"));
    f.shownState = CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt"));
    f.shownTenant = CDS_Ygxx.asString(QStringLiteral("Ygxx_Hykh")).trimmed();
    TF_Xtsz_YgszMod dlg(f, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    const QString id = dlg.outcome().id;
    Query();
    CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), id);
}

void TF_Xtsz_Ygsz::DeleteClick()
{
    if (!CDS_Ygxx.active() || CDS_Ygxx.currentRow() < 0)
        return;
    const QString id = CDS_Ygxx.asString(QStringLiteral("Ygxx_ID"));
    if (!msg::ask(QStringLiteral("是否要删除该衣柜信息?")))
        return;
    // A rented locker is refused by the server with its reason; the row stays.
    SameSave same(keptSave(QStringLiteral("lockerdelete:") + id));
    if (!Exec_SQL(lockersettings::deleteSql(id, Chain_ID)))
        return;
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
    shell::registerFrameButton(shell::FrameSlot::Xtsc, 2, [] { Open_Xtsz_Ygsz(); });
}
