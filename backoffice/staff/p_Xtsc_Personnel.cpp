/*
 * Shows the staff list and keeps it in step with edits. A query copies the filter boxes into
 * m_state, builds the select from that copy and fills CDS_Personnel, which the grid displays.
 * Adding and editing go through a modal dialog and fetch the list again once it is accepted, while
 * a delete removes the local row after the server has done its part. Editing and deleting act on
 * the data set's current row, so they do nothing until a query has produced one. The page and the
 * download dialog are entered in the shell registry under fixed names.
 */
#include "backoffice/staff/p_Xtsc_Personnel.h"

#include "backoffice/backoffice.h"
#include "backoffice/staff/p_Xtsc_PersonnelAdd.h"
#include "backoffice/staff/p_Ygxx_Xzzw.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/shared/U_Public.h"
#include "core/deskshell/MainWindow.h"
#include "core/shell/ShellRegistry.h"
#include "core/state/AppState.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Serves both as the page's form name and as its key in the shell registry, so the two cannot
// drift apart.
const QString kFormName = QStringLiteral("F_Xtsc_Personnel");

} // namespace

TF_Xtsc_Personnel::TF_Xtsc_Personnel(QWidget *parent) : TListPage(kFormName, parent)
{
    setWindowTitle(QStringLiteral("员工设置"));

    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    BitBtn1 = ui::button(this, "BitBtn1", QStringLiteral("查询"), [this] { Query(); });
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示禁用员工"));
    AdvComboBox_zw = ui::comboBox(this, "AdvComboBox_zw");
    QHBoxLayout *filter = ui::row({ui::label(this, QStringLiteral("员工姓名或简码：")), AdvEdit1, BitBtn1, CheckBox1,
                                   ui::label(this, QStringLiteral("员工职务：")), AdvComboBox_zw, ui::stretch()});

    // "所有职务" first, then the positions; filled before the change signal
    // is connected, so that filling runs no query.
    QString why;
    // A failed load is reported but does not stop the page: "所有职务" is still inserted below, so the
    // box has at least that entry.
    if (!Load_YgZw(AdvComboBox_zw, &why))
        msg::error(why, msg::applicationTitle());
    AdvComboBox_zw->insertItem(0, QStringLiteral("所有职务"));
    // Inserting above a selected entry moves the selection down with that entry, so index 0 has to
    // be chosen explicitly.
    AdvComboBox_zw->setCurrentIndex(0);

    // The grid is given the address of the member data set, so queries must refill CDS_Personnel
    // itself.
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Personnel,
                                {{"Personnel_Mc", "员工姓名", 90, lists::Foot::Caption},
                                 {"Personnel_Zw", "员工职务", 90, lists::Foot::Count},
                                 {"Personnel_Lxdh", "联系电话", 110},
                                 {"ztsm", "员工状态", 70},
                                 {"Personnel_Lxdz", "联系地址", 160},
                                 {"Chain_Name", "所属分店", 110},
                                 {"Personnel_Bz", "备注", 160}});
    // 设置显示列, 添加, 修改, 删除, 导出, 打印, then the download.
    const lists::ListBar bar = lists::listBar(
        this, DBGridEh1,
        {lists::kToolButtonNames, {[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }}});
    bar.menu->addAction(QStringLiteral("下载指纹或照片"), this, [this] { DownloadClick(); });
    setLayout(ui::column({bar.row, filter, ui::stretched(DBGridEh1)}));

    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { Query(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Query(); });
    // This signal also fires on changes made by code. Query's render is harmless here because it
    // writes back the text that read has just taken, which leaves the index alone.
    connect(AdvComboBox_zw, &QComboBox::currentIndexChanged, this, [this] { Query(); });

    SetDBGrid(this);
    restoreLayouts();
}

void TF_Xtsc_Personnel::read()
{
    // The position is passed as its displayed text, so the first entry reaches listSql as "所有职务"
    // and not as an empty string.
    m_state.filter = {AdvEdit1->text(), AdvComboBox_zw->currentText(), CheckBox1->isChecked()};
}

void TF_Xtsc_Personnel::render()
{
    screen::setText(AdvEdit1, m_state.filter.search);
    screen::setComboText(AdvComboBox_zw, m_state.filter.position);
    screen::setChecked(CheckBox1, m_state.filter.showLeft);
}

void TF_Xtsc_Personnel::Query()
{
    read();
    Select_SQL(staff::listSql(m_state.filter), CDS_Personnel);
    render();
}

void TF_Xtsc_Personnel::AddClick()
{
    TF_Xtsc_PersonnelAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Query();
    // The cursor goes to the final row of the refetched list, wherever the query's order has put
    // the new person.
    CDS_Personnel.last();
}

void TF_Xtsc_Personnel::EditClick()
{
    // The list is not queried on opening, so the data set may still be inactive; a negative row
    // covers a list without a current record.
    if (!CDS_Personnel.active() || CDS_Personnel.currentRow() < 0)
        return;
    TF_Xtsc_PersonnelAdd dlg({TF_Xtsc_PersonnelAdd::Mode::Edit, &CDS_Personnel}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // Taken from the dialog and not from the row, because the edit may have changed the name:
    // after renaming A to B, the refetched list has to be searched for B.
    const QString name = dlg.outcome().name;
    Query();
    CDS_Personnel.locate(QStringLiteral("Personnel_Mc"), name);
}

void TF_Xtsc_Personnel::DeleteClick()
{
    if (!CDS_Personnel.active() || CDS_Personnel.currentRow() < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除该员工信息?")))
        return;
    const QString name = CDS_Personnel.asString(QStringLiteral("Personnel_Mc"));
    // A failed delete keeps its row: the call path has told why.
    const Saving saving(QStringLiteral("员工%1删除").arg(name));
    if (!Exec_SQL(staff::deleteSql(name), saving))
        return;
    // Only the local copy is touched here, which saves a new query and leaves the other rows as
    // they were fetched.
    CDS_Personnel.deleteRecord();
}

void TF_Xtsc_Personnel::DownloadClick()
{
    // The name must match the one used in registerStaffScreens; an empty runner makes the click do
    // nothing.
    if (auto run = shell::dialogRunner(QStringLiteral("TF_Ygxx_Xzzw")))
        run();
}

void registerStaffScreens()
{
    shell::registerScreen(kFormName, [] { return new TF_Xtsc_Personnel; });
    // The fingerprint device and the parent window are looked up each time the dialog is run, not
    // at registration, so the dialog gets the device that is current at that moment.
    shell::registerDialog(QStringLiteral("TF_Ygxx_Xzzw"), [] {
        TF_Ygxx_Xzzw dlg({appState().run().devices.fingerprint}, QApplication::activeWindow());
        lists::execDialog(&dlg);
    });
}
