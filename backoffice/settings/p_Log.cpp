/*
 * Lists the operator log for a range of days, for everyone or for one operator, and can clear the
 * log table. The constructor builds the widgets and then runs FormCreate, which sets both dates to
 * today and fills the operator box; no log rows are fetched until a query is asked for.
 * SpeedButton6Click turns the filter into one select whose rows land in CDS_Log, the data behind
 * the grid. SpeedButton8Click ignores the filter: it deletes on the server first and then empties
 * the grid.
 */
#include "backoffice/settings/p_Log.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Log::TF_Log(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Log"));
    setWindowTitle(QStringLiteral("查看日志"));

    SpeedButton8 = ui::button(this, "SpeedButton8", QStringLiteral("删除日志"), [this] { SpeedButton8Click(); });
    SpeedButton8->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton13 = ui::button(this, "SpeedButton13", QStringLiteral("退出"), [this] { close(); });
    SpeedButton13->setToolTip(QStringLiteral("快捷键是：Esc"));
    QHBoxLayout *bar = ui::row({SpeedButton8, SpeedButton13, ui::stretch()});

    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1");
    DateTimePicker2 = ui::datePicker(this, "DateTimePicker2");
    ComboBox1 = ui::comboBox(this, "ComboBox1");
    ComboBox1->setMinimumWidth(120);
    BitBtn1 = ui::button(this, "BitBtn1", QStringLiteral("查询"), [this] { SpeedButton6Click(); });
    BitBtn1->setAutoDefault(false);
    QHBoxLayout *filter = ui::row({ui::label(this, QStringLiteral("查询时间：")), DateTimePicker1, ui::label(this, QStringLiteral("至")),
                                   DateTimePicker2, ui::label(this, QStringLiteral("操作员：")), ComboBox1, BitBtn1,
                                   ui::stretch()});

    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Log,
                                {{"Date_Time", "操作时间", 140, lists::Foot::Caption}, {"U_Name", "操作员", 90, lists::Foot::Count},
                                 {"Content", "操作内容", 420}});

    StatusBar1 = ui::label(this, QStringLiteral("  F2-删除日志 Esc-退出"), "StatusBar1");
    StatusBar1->setFrameShape(QFrame::StyledPanel);

    setLayout(ui::column({bar, filter, ui::stretched(DBGridEh1), StatusBar1}));
    setFixedSize(760, 520);

    FormCreate();
}

// Uses the widgets, so the constructor calls it last. Another call would put the dates back to
// today and drop the operator chosen.
void TF_Log::FormCreate()
{
    DateTimePicker1->setDate(Clock::today());
    DateTimePicker2->setDate(Clock::today());
    SetDBGrid(this);
    ComboBox1->clear();
    // An entry for all operators first, so that every operator, the first
    // one included, can also be shown alone.
    ComboBox1->addItem(allOperators());
    DataSet users;
    // If this query fails, the box still holds its first entry and the log can be viewed without
    // an operator filter.
    if (Select_SQL(QStringLiteral("select U_name from Users"), users)) {
        for (users.first(); !users.eof(); users.next())
            ComboBox1->addItem(users.asString(QStringLiteral("U_name")));
    }
    ComboBox1->setCurrentIndex(0);
}

void TF_Log::SpeedButton6Click()
{
    // Compares the first ten characters of Date_Time as text, which follows date order because
    // yyyy-MM-dd puts the year first with fixed widths. Both ends are included: with 2024-03-05 in
    // both boxes, a row starting "2024-03-05" matches at whatever time of day. A start later than
    // the end matches nothing.
    QString sql = QStringLiteral("select * from UseLog where left(Date_Time, 10) >= %1 and left(Date_Time, 10) <= %2")
                      .arg(QuotedStr(DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"))),
                           QuotedStr(DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"))));
    // Decided by position, not by text: entry 0 is the one for all operators, so an operator who
    // happened to bear that same name could still be chosen alone.
    if (ComboBox1->currentIndex() > 0)
        sql += QStringLiteral(" and U_Name = %1").arg(QuotedStr(ComboBox1->currentText()));
    Select_SQL(sql, CDS_Log);
}

void TF_Log::SpeedButton8Click()
{
    if (!msg::ask(QStringLiteral("是否要删除所有日志吗?"), QStringLiteral("系统提示")))
        return;
    const Saving saving(QStringLiteral("日志清除"));
    if (!Exec_SQL(QStringLiteral("delete from UseLog"), saving))
        return;
    // Reached only when the server delete succeeded, so after a failure the rows stay in view. The
    // column names created in the other branch must match those given to listGrid.
    if (CDS_Log.active())
        CDS_Log.emptyDataSet();
    else // nothing queried yet: show the empty log with its columns
        CDS_Log.createDataSet({{QStringLiteral("Date_Time"), FieldType::String, 19},
                               {QStringLiteral("U_Name"), FieldType::String, 50},
                               {QStringLiteral("Content"), FieldType::Memo, 0}});
}

void TF_Log::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        SpeedButton8Click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
