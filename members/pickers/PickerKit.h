#pragma once
// What the small shared dialogs have in common: they sit in the middle of
// the screen, and a search edit or a grid hands its keys to the dialog.

#include <QObject>
#include <functional>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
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

// The row of the two buttons at the foot of a dialog, right-aligned:
// "Button1" with `okText` and "Button2" "退出(Esc)". Only with
// okAutoDefault does Enter press Button1.
QHBoxLayout *buttonRow(QWidget *owner, const QString &okText, QPushButton **ok, QPushButton **exit,
                       bool okAutoDefault = false);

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
