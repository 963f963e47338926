#pragma once
// Amounts a query computes (sums, differences, price × quantity) come back
// as plain numbers; a grid shows the named fields as money, with two
// decimals, as it shows the stored amounts.

#include <QStringList>

class DataGrid;

void ShowAsMoney(DataGrid *grid, const QStringList &fields);
