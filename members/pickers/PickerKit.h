#pragma once
// What the small shared dialogs have in common: they sit in the middle of
// the screen, and a search edit or a grid hands its keys to the dialog.

#include <QObject>
#include <functional>

class QDialog;
class QWidget;

namespace pickers {

// Moves the dialog to the middle of the screen it is on.
void centreOnScreen(QDialog *dialog);

// Calls `onKey` for every key press that reaches `target` before the
// target sees it; the key is swallowed when `onKey` returns true.
void interceptKeys(QWidget *target, std::function<bool(int key)> onKey);

// Busy cursor for the lifetime of the object.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace pickers
