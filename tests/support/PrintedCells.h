#pragma once
// The cells a grid's print cuts, read from the layout the preview paints:
// the printer set up as the list kit's print sets it up, every page, each
// cell whose text is wider than the cell (as "page: text").

#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/GridPrinter.h"

#include <QPrinter>
#include <QStringList>

inline QStringList cutPrintedCells(const DataGrid *grid, const QString &title, QPageLayout::Orientation *orientation = nullptr)
{
    GridPrinter printer(grid);
    printer.setTitle(title);
    QPrinter device(QPrinter::HighResolution);
    printer.preparePrinter(&device);
    if (orientation)
        *orientation = device.pageLayout().orientation();
    const double scale = device.resolution() / 96.0;
    const double w = device.width() / scale, h = device.height() / scale;
    QStringList cut;
    const int pages = printer.pageCount(w, h);
    for (int page = 0; page < pages; ++page)
        for (const GridPrinter::Cell &c : printer.layoutPage(w, h, page).cells)
            if (!c.whole())
                cut << QStringLiteral("%1: %2").arg(page + 1).arg(c.text);
    return cut;
}
