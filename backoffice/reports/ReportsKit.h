#pragma once
// The pieces every statistics page shares: the period of its two pickers,
// the branch, card-type and staff lists with their "all" entry first, the
// top bar of a page whose tabs keep periods of their own, and the chart
// colours.

#include "backoffice/reports/ReportsLogic.h"
#include "platform/ui/chart/BarChart.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class DataGrid;
class DataSet;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace reports {

// The period the two pickers of a page's period bar (core/lists/ListKit.h
// AddPeriodBar) show.
Period periodOf(const QDateEdit *ds1, const QDateEdit *ds2);

// "所有分店" first, then the branches (ids gets "" first, then their ids).
QComboBox *chainList(QWidget *parent, const char *name, QStringList &ids);
// "所有类型" first, then the card types (ids likewise).
QComboBox *cardTypeList(QWidget *parent, const char *name, QStringList &ids);
// The staff in service of position zw (all positions when empty), of the
// operator's branch unless the operator is admin, after `first`.
QComboBox *staffList(QWidget *parent, const char *name, const QString &zw, const QString &first);
// The chosen entry's text, empty for the first ("all") entry.
QString chosenText(const QComboBox *combo);
// The id kept for the chosen entry, empty for the first.
QString chosenId(const QComboBox *combo, const QStringList &ids);

// The top bar of a page with tabs of their own periods: the quick-range
// button (its pick goes to onPick), then the list-page kit's "导出", "打印"
// and "退出" (closes owner); export and print take the grid `printed` gives
// (none on a chart tab: nothing) under `title`.
void pageToolbar(QWidget *owner, QHBoxLayout *bar, const std::function<void(int zt)> &onPick,
                 const std::function<DataGrid *()> &printed, const std::function<QString()> &title);

// Bars with the chart colours (ys).
QVector<BarChart::Bar> chartBars(const QVector<Bar> &bars);

} // namespace reports
