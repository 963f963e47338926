#pragma once
// Pieces the settings lists build their bars and grid menus from.

#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QMenu;
class QToolButton;
class QWidget;

namespace settingsui {

// A text-only bar button with its objectName.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text);

// Puts the list's own actions (add, change, delete ...) into the grid menu
// of AddGridMenu, before its "导出".
void insertRowActions(QMenu *menu, std::initializer_list<std::pair<QString, std::function<void()>>> actions);

} // namespace settingsui
