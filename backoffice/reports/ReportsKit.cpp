/*
 * Widgets and small readers for the statistics pages: filled combo boxes, the top bar, and chart
 * bars with their drawing colours. Each list gets an extra entry at index 0 that stands for no
 * particular choice; chosenText and chosenId turn it back into an empty string for the SQL
 * filters. chainList and cardTypeList also fill an id list, which the caller must keep beside the
 * box and hand to chosenId.
 */
#include "backoffice/reports/ReportsKit.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "platform/base/Clock.h"
#include "platform/ui/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace reports {

Period periodOf(const QDateEdit *ds1, const QDateEdit *ds2)
{
    return periodOf(ds1->date(), ds2->date());
}

QComboBox *chainList(QWidget *parent, const char *name, QStringList &ids)
{
    QComboBox *c = ui::comboBox(parent, name);
    Load_Chain(c, ids);
    c->insertItem(0, QStringLiteral("所有分店"));
    // This second insert keeps box entry i and ids[i] in step; without it chosenId would return a
    // neighbouring entry's id.
    ids.insert(0, QString());
    c->setCurrentIndex(0);
    return c;
}

QComboBox *cardTypeList(QWidget *parent, const char *name, QStringList &ids)
{
    QComboBox *c = ui::comboBox(parent, name);
    Load_Hylx(c, ids);
    c->insertItem(0, QStringLiteral("所有类型"));
    ids.insert(0, QString());
    c->setCurrentIndex(0);
    return c;
}

QComboBox *staffList(QWidget *parent, const char *name, const QString &zw, const QString &first)
{
    QComboBox *c = ui::comboBox(parent, name);
    // No ids are kept for staff, so chosenText reads the choice.
    Load_Ygxx(c, zw, U_Name == QLatin1String("admin") ? 0 : 1);
    c->insertItem(0, first);
    c->setCurrentIndex(0);
    return c;
}

QString chosenText(const QComboBox *combo)
{
    return combo->currentIndex() <= 0 ? QString() : combo->currentText();
}

QString chosenId(const QComboBox *combo, const QStringList &ids)
{
    const int i = combo->currentIndex();
    // Index -1 (nothing selected) counts as the first entry, and value() returns an empty string
    // past the end of ids.
    return i <= 0 ? QString() : ids.value(i);
}

void pageToolbar(QWidget *owner, QHBoxLayout *bar, const std::function<void(int zt)> &onPick,
                 const std::function<DataGrid *()> &printed, const std::function<QString()> &title)
{
    bar->addWidget(QuickDateButton(owner, "SpeedButton_Date", CreateDateMenu(owner, onPick)));
    lists::BarSpec spec{{nullptr, nullptr, nullptr, "Button_Print", "Button_Exit", "Button_Export"}};
    spec.order = lists::exportPrintExit();
    spec.pushButtons = true;
    spec.rowMenu = false; // each grid has its menu
    spec.printed = printed;
    spec.printTitle = title;
    spec.row = bar;
    lists::listBar(owner, nullptr, spec);
}

QVector<BarChart::Bar> chartBars(const QVector<Bar> &bars)
{
    QVector<BarChart::Bar> out;
    for (const Bar &b : bars)
        out.append({b.label, b.value, chartColor(b.colour)});
    return out;
}

} // namespace reports
