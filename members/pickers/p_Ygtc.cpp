/*
 * Collects a commission amount per consultant and exchanges the amounts with the caller's dataset.
 * CDS_Personnel is the list being edited, filled by the constructor with one zero row per
 * consultant, while CDS_Ygtc holds a copy of the caller's rows. The order of calls matters:
 * LoadFrom() before the dialog is shown, FormShow() once to carry the amounts into the list,
 * SaveTo() after OK to write them back. The search box only hides rows, so amounts of hidden
 * consultants live on and are saved.
 */
#include "members/pickers/p_Ygtc.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "contract/packets/CommissionPacket.h"
#include "core/net/CallPath.h"
#include "core/lists/PickerKit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Ends an open edit before the row is filtered, left or read. It does nothing for a dataset in
// another state, so Button1Click() and then SaveTo() may both call it.
void postPending(DataSet &ds)
{
    if (ds.state() == DataSet::State::Edit || ds.state() == DataSet::State::Insert)
        ds.post();
}

} // namespace

TF_Ygtc::TF_Ygtc(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Ygtc"));
    setWindowTitle(QStringLiteral("员工提成"));
    resize(420, 460);

    // Gives CDS_Ygtc its fields at once, so a caller that skips LoadFrom() simply gets a list of
    // zeros.
    CDS_Ygtc.createDataSet(packets::commissionFields());
    CDS_Personnel.createDataSet({
        {QStringLiteral("Personnel_ID"), FieldType::String, 20},
        {QStringLiteral("Personnel_Mc"), FieldType::String, 50},
        {QStringLiteral("Tc_Je"), FieldType::Currency, 0},
        {QStringLiteral("Personnel_Mcjm"), FieldType::String, 50},
    });

    QGroupBox *group = ui::groupBox(this, QStringLiteral("所有员工"));
    auto *hint = ui::label(group, QStringLiteral("在下面列表中选中提成的员工并输入提成金额"));
    auto *caption = ui::label(group, QStringLiteral("员工姓名或简码："));
    AdvEdit1 = ui::lineEdit(group, "AdvEdit1", ui::kNotSaved);
    DBGridEh1 = lists::listGrid(group, "DBGridEh1", &CDS_Personnel,
                                {{"Personnel_Mc", "员工姓名", 150, lists::Foot::Count}, {"Tc_Je", "提成金额", 120}});
    DBGridEh1->setTag(1); // editable cells
    DBGridEh1->setColumnReadOnly(0, true); // the name shows but never edits
    auto *g = ui::column({hint, ui::row({caption, AdvEdit1})});
    g->addWidget(DBGridEh1, 1);
    group->setLayout(g);

    ui::Foot foot;
    ui::on(this, ui::column({group, ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}))
        ->setStretch(0, 1);
    Button1 = foot.ok;
    Button2 = foot.exit;

    SetDBGrid(this);

    connect(AdvEdit1, &QLineEdit::textChanged, this, [this] { AdvEdit1Change(); });
    // An amount typed into a cell is posted at once by the grid, as the
    // Currency field holds it.

    DataSet staff;
    // When the query fails the dialog still opens, with an empty list.
    if (Select_SQL(ConsultantSql(), staff)) {
        CDS_Personnel.disableControls();
        for (staff.first(); !staff.eof(); staff.next()) {
            // The consultant's name is also the id the commission rows carry.
            const QString name = staff.asString(QStringLiteral("Personnel_Mc"));
            CDS_Personnel.append();
            CDS_Personnel.setValue(QStringLiteral("Personnel_ID"), name);
            CDS_Personnel.setValue(QStringLiteral("Personnel_Mc"), name);
            CDS_Personnel.setValue(QStringLiteral("Tc_Je"), 0.0);
            CDS_Personnel.setValue(QStringLiteral("Personnel_Mcjm"), staff.asString(QStringLiteral("Personnel_Mcjm")));
            CDS_Personnel.post();
        }
        CDS_Personnel.first();
        CDS_Personnel.enableControls();
    }
}

QString TF_Ygtc::ConsultantSql()
{
    return QStringLiteral("select Personnel_Mc, Personnel_Lxdh, Personnel_Mcjm from Personnel "
                          "where Personnel_Zt=0 and Personnel_Zw='会籍顾问'");
}

void TF_Ygtc::LoadFrom(const DataSet &callerYgtc)
{
    CDS_Ygtc.cloneFrom(callerYgtc);
}

void TF_Ygtc::FormShow()
{
    // A dialog gets a show event each time it is shown again. Without the flag a second one would
    // put the caller's old amounts over those typed since. The flag is set even if CDS_Ygtc is
    // inactive, so rows loaded later are not carried over.
    if (m_shown)
        return;
    m_shown = true;
    if (!CDS_Ygtc.active())
        return;
    CDS_Personnel.disableControls();
    for (CDS_Ygtc.first(); !CDS_Ygtc.eof(); CDS_Ygtc.next()) {
        // The loop steps through CDS_Ygtc while locate() moves CDS_Personnel to the matching
        // consultant. If two rows name the same person, the later one overwrites the earlier: 10
        // and then 15 leave 15, not 25.
        if (!CDS_Personnel.locate(QStringLiteral("Personnel_ID"), CDS_Ygtc.value(QStringLiteral("Personnel_ID"))))
            continue;
        CDS_Personnel.edit();
        CDS_Personnel.setValue(QStringLiteral("Tc_Je"), CDS_Ygtc.asCurrency(QStringLiteral("Tc_Je")));
        CDS_Personnel.post();
    }
    CDS_Personnel.first();
    CDS_Personnel.enableControls();
}

void TF_Ygtc::read()
{
    m_state.filter = AdvEdit1->text();
}

void TF_Ygtc::render()
{
    screen::setText(AdvEdit1, m_state.filter);
}

void TF_Ygtc::AdvEdit1Change()
{
    // Must come before the filter changes, because the row being edited may drop out of the list
    // once the new filter applies.
    postPending(CDS_Personnel);
    read();
    if (m_state.filter.isEmpty()) {
        CDS_Personnel.setFiltered(false);
        return;
    }
    const QString like = DataSet::filterLikeContains(m_state.filter);
    // The constructor gives id and name the same text, so for these rows the first two conditions
    // agree, and the third adds the matches by initials.
    CDS_Personnel.setFilter(
        QStringLiteral("Personnel_ID like %1 or Personnel_Mc like %1 or Personnel_Mcjm like %1").arg(like));
    CDS_Personnel.setFiltered(true);
}

void TF_Ygtc::Button1Click()
{
    postPending(CDS_Personnel);
    accept();
}

void TF_Ygtc::SaveTo(DataSet &callerYgtc)
{
    postPending(CDS_Personnel);
    m_state.filter.clear();
    {
        // The list is unfiltered below, after the pending amount is posted.
        const QSignalBlocker quiet(AdvEdit1);
        render();
    }
    // The loop below visits only rows that pass the filter. If the list were still narrowed to one
    // consultant, the amounts entered for the others would be missing from the result.
    CDS_Personnel.setFiltered(false);
    if (!callerYgtc.active())
        callerYgtc.createDataSet(packets::commissionFields());
    // Emptied first, so a second save replaces the earlier rows and does not add to them. Amounts
    // of 30, 0 and 20 leave two rows, and a list of zeros leaves none.
    callerYgtc.emptyDataSet();
    CDS_Personnel.disableControls();
    for (CDS_Personnel.first(); !CDS_Personnel.eof(); CDS_Personnel.next()) {
        const double je = CDS_Personnel.asCurrency(QStringLiteral("Tc_Je"));
        // Only zero is left out; a negative amount is written like any other.
        if (je == 0)
            continue;
        callerYgtc.append();
        callerYgtc.setValue(QStringLiteral("Personnel_ID"), CDS_Personnel.asString(QStringLiteral("Personnel_ID")));
        callerYgtc.setValue(QStringLiteral("Personnel_Mc"), CDS_Personnel.asString(QStringLiteral("Personnel_Mc")));
        callerYgtc.setValue(QStringLiteral("Tc_Je"), je);
        callerYgtc.post();
    }
    CDS_Personnel.enableControls();
}

void TF_Ygtc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
    pickers::centreOnScreen(this);
}
