#include "backoffice/settings/p_Xtsc_Qx.h"

#include "backoffice/settings/p_Xtcs_QxAdd.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/shell/Permissions.h"
#include "backoffice/settings/SettingsWidgets.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TF_Xtsc_Qx *F_Xtsc_Qx = nullptr;

TF_Xtsc_Qx::TF_Xtsc_Qx(QWidget *parent) : TListPage(QStringLiteral("F_Xtsc_Qx"), parent)
{
    F_Xtsc_Qx = this;
    setWindowTitle(QStringLiteral("权限组设置"));
    auto *v = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    SpeedButton5 = settingsui::toolButton(this, "SpeedButton5", QStringLiteral("添加"));
    SpeedButton7 = settingsui::toolButton(this, "SpeedButton7", QStringLiteral("修改"));
    SpeedButton8 = settingsui::toolButton(this, "SpeedButton8", QStringLiteral("删除"));
    SpeedButton12 = settingsui::toolButton(this, "SpeedButton12", QStringLiteral("打印"));
    SpeedButton13 = settingsui::toolButton(this, "SpeedButton13", QStringLiteral("退出"));
    SpeedButton11 = settingsui::toolButton(this, "SpeedButton11", QStringLiteral("导出"));
    for (QToolButton *b : {SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton12, SpeedButton13, SpeedButton11})
        bar->addWidget(b);
    bar->addStretch();
    v->addLayout(bar);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSet(&CDS_Qx);
    DBGridEh1->setFooterText(DBGridEh1->addColumn(QStringLiteral("Qx_Name"), QStringLiteral("权限组名称(职务)"), 140),
                             QStringLiteral("记录数："));
    for (int i = 0; i < 7; ++i) {
        const int col = DBGridEh1->addColumn(qx::columnName(i + 1), qx::moduleTitle(i + 1), 160);
        if (i == 0)
            DBGridEh1->setFooterCount(col);
    }
    v->addWidget(DBGridEh1, 1);

    QMenu *menu = AddGridMenu(DBGridEh1, [this] { return windowTitle(); });
    settingsui::insertRowActions(menu, {
        {QStringLiteral("添加"), [this] { SpeedButton5Click(); }},
        {QStringLiteral("修改"), [this] { SpeedButton7Click(); }},
        {QStringLiteral("删除"), [this] { SpeedButton8Click(); }},
    });

    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { PrintGrid(DBGridEh1, windowTitle()); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { SaveExcel(DBGridEh1); });
    connect(SpeedButton13, &QToolButton::clicked, this, &QWidget::close);
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { SpeedButton7Click(); });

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
