#include "backoffice/settings/p_Xtsz_Hyklx.h"

#include "backoffice/backoffice.h"
#include "backoffice/settings/p_Xtsz_HyklxAdd.h"
#include "core/lists/EditListBar.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/shell/MainWindow.h"
#include "core/shell/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TF_Xtsz_Hyklx *F_Xtsz_Hyklx = nullptr;

namespace {

const QString kFormName = QStringLiteral("F_Xtsz_Hyklx");

} // namespace

TF_Xtsz_Hyklx::TF_Xtsz_Hyklx(QWidget *parent) : TListPage(kFormName, parent)
{
    F_Xtsz_Hyklx = this;
    setWindowTitle(QStringLiteral("会员类型"));

    QHBoxLayout *bar = ui::row({});
    const lists::EditListBar buttons =
        lists::addEditListBar(this, bar, lists::kToolButtonNames, QStringLiteral("快捷键是：Esc"));
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示禁用类型"));
    ui::add(bar, {ui::spacing(12), CheckBox1, ui::stretch()});

    DBGridEh1 = ui::named(new DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(&CDS_Hylx);
    const int id = DBGridEh1->addColumn(QStringLiteral("Hylx_ID"), QStringLiteral("类型编号"), 80);
    DBGridEh1->setFooterText(id, QStringLiteral("记录数："));
    DBGridEh1->setFooterCount(DBGridEh1->addColumn(QStringLiteral("Hylx_Mc"), QStringLiteral("类型名称"), 140));
    DBGridEh1->addColumn(QStringLiteral("Hylx_Cs"), QStringLiteral("有效次数"), 70);
    DBGridEh1->addColumn(QStringLiteral("Hylx_Ts"), QStringLiteral("有效天数"), 70);
    DBGridEh1->addColumn(QStringLiteral("Hylx_Sj"), QStringLiteral("售价"), 80);
    DBGridEh1->addColumn(QStringLiteral("Hylx_Dzl"), QStringLiteral("会员折扣"), 70);
    DBGridEh1->addColumn(QStringLiteral("Hylx_Sd"), QStringLiteral("是否有时间段"), 90);
    DBGridEh1->addColumn(QStringLiteral("Hylx_zt"), QStringLiteral("类型状态"), 70);
    DBGridEh1->addColumn(QStringLiteral("Hylx_bz"), QStringLiteral("备注"), 160);
    setLayout(ui::column({bar, ui::stretched(DBGridEh1)}));

    const lists::RowActions rows{[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }};
    lists::addRowMenu(this, DBGridEh1, rows);
    lists::connectEditListBar(buttons, this, DBGridEh1, rows, [this] { close(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Query(); });

    SetDBGrid(this);
    Query();
    restoreLayouts();
}

TF_Xtsz_Hyklx::~TF_Xtsz_Hyklx()
{
    if (F_Xtsz_Hyklx == this)
        F_Xtsz_Hyklx = nullptr;
}

QString TF_Xtsz_Hyklx::ListSql(bool showDisabled)
{
    QString sql = QStringLiteral("select * from hylx");
    if (!showDisabled)
        sql += QStringLiteral(" where hylx_zt=1");
    return sql;
}

void TF_Xtsz_Hyklx::Query()
{
    Select_SQL(ListSql(CheckBox1->isChecked()), CDS_Hylx);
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
    TF_Xtsz_HyklxAdd dlg({TF_Xtsz_HyklxAdd::Mode::Edit, &CDS_Hylx}, this);
    const QString id = CDS_Hylx.asString(QStringLiteral("Hylx_ID"));
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    CDS_Hylx.locate(QStringLiteral("Hylx_ID"), id);
}

void TF_Xtsz_Hyklx::DeleteClick()
{
    if (!CDS_Hylx.active() || CDS_Hylx.currentRow() < 0)
        return;
    const QString id = CDS_Hylx.asString(QStringLiteral("Hylx_ID"));
    const QString inUse = QStringLiteral("该会员类型已经有会员在使用，不能删除！");
    DataSet count;
    if (!Select_SQL(QStringLiteral("select count(*) as n from Member where M_Hylx=%1").arg(QuotedStr(id)), count))
        return;
    if (count.asInteger(QStringLiteral("n")) > 0) {
        msg::info(inUse);
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该会员类型信息?")))
        return;
    // The statement itself re-checks that no member holds the type, so a
    // member added since the count above is never left without one.
    const QString key = QuotedStr(id);
    SameSave same(keptSave(QStringLiteral("cardtypedelete:") + id));
    if (!Exec_SQL(QStringLiteral("delete from Hylx where Hylx_ID=%1 and not exists "
                                 "(select 1 from Member where M_Hylx=%1)")
                      .arg(key)))
        return; // the call path has told why; the row stays
    DataSet left;
    if (!Select_SQL(QStringLiteral("select count(*) as n from Hylx where Hylx_ID=%1").arg(key), left))
        return;
    if (left.asInteger(QStringLiteral("n")) > 0) {
        msg::info(inUse);
        return;
    }
    if (CDS_Hylx.locate(QStringLiteral("Hylx_ID"), id))
        CDS_Hylx.deleteRecord();
}

void Open_Xtsz_Hyklx()
{
    if (!Check_Qx(qx::Xtsz, qx::item::Xtsz_Hylx))
        return;
    Load_TabSheet(shell::screenFactory(kFormName), kFormName);
}

void registerCardTypeScreens()
{
    shell::registerScreen(kFormName, [] { return new TF_Xtsz_Hyklx; });
}
