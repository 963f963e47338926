#pragma once
// The builder's grids and a widget's own layout: a grid written as its
// cells, widgets laid in reading order, and a layout set where its widget
// is made. Kept apart from UiBuilder.h so that the screens not using them
// do not depend on them.

#include "core/lists/UiBuilder.h"

#include <QList>

namespace ui {

// A grid written as its cells: each widget or layout at its line and
// column, over rowSpan lines and columnSpan columns, aligned by align.
struct Cell {
    int row = 0;
    int column = 0;
    Item item;
    int rowSpan = 1;
    int columnSpan = 1;
    Qt::Alignment align = {};
};
QGridLayout *grid(std::initializer_list<Cell> cells);
// The widgets in reading order, perLine to a line (a panel of buttons, a
// block of check boxes).
QGridLayout *tiles(const QList<QWidget *> &widgets, int perLine);
// Sets `layout` on `widget` (a panel, a page, a group) and hands it back, so
// that a widget's layout is written where the widget is made.
template <class L>
L *on(QWidget *widget, L *layout)
{
    widget->setLayout(layout);
    return layout;
}

} // namespace ui
