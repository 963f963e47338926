#pragma once
// What the small shared dialogs have in common: they sit in the middle of
// the screen, and a search edit or a grid hands its keys to the dialog.

#include "core/lists/UiBuilder.h"

#include <QObject>
#include <functional>

class DataGrid;
class DataSet;
class QDialog;
class QLineEdit;
class QWidget;

namespace pickers {

// Moves the dialog to the middle of the screen it is on.
void centreOnScreen(QDialog *dialog);
// Moves the dialog below `anchor`: its left edge at the anchor's left edge
// (on the screen) less half the dialog's width, its top at the anchor's
// bottom edge.
void placeBelow(QDialog *dialog, const QWidget *anchor);

// Calls `onKey` for every key press that reaches `target` before the
// target sees it; the key is swallowed when `onKey` returns true.
void interceptKeys(QWidget *target, std::function<bool(int key)> onKey);
// Enter (either key) in `from` runs `action` instead of reaching `from`.
void onEnter(QWidget *from, std::function<void()> action);

// Enter in a picker's search box over `rows`, the list's rows: none
// selects the text, which keeps the focus; one is picked (`pick`); several
// give the list the focus, where the next Enter picks the current one.
void searchEnter(QLineEdit *search, DataGrid *list, const DataSet &rows, const std::function<void()> &pick);

// The layout of a search picker: the caption and the search box above the
// list, which takes the room, and the foot ("Button1" with okText, running
// onOk; "Button2" rejects) below. Returns the foot's buttons.
ui::Foot searchPickerLayout(QDialog *dialog, QWidget *caption, QLineEdit *search, QWidget *list, const QString &okText,
                            const std::function<void()> &onOk);

} // namespace pickers
