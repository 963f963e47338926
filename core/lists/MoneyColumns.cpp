/*
 * Hands the grid's model a display function that formats the named fields, matched without regard
 * to case, as currency for display only.
 */
#include "core/lists/MoneyColumns.h"

#include "platform/ui/grid/DataGrid.h"

void ShowAsMoney(DataGrid *grid, const QStringList &fields)
{
    grid->dataModel()->setDisplayFunction([fields](const FieldDef &f, const QVariant &v, int role) -> QVariant {
        if (role != Qt::DisplayRole || !fields.contains(f.name, Qt::CaseInsensitive))
            return QVariant();
        return DataSetModel::displayText(FieldDef{f.name, FieldType::Currency, 0}, v);
    });
}
