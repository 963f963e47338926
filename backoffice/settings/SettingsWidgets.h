#pragma once
// Pieces the settings lists build their bars from.

#include <QString>

class QToolButton;
class QWidget;

namespace settingsui {

// A text-only bar button with its objectName.
QToolButton *toolButton(QWidget *parent, const char *name, const QString &text);

} // namespace settingsui
