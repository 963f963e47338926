/*
 * Builds the settings lists' bar buttons: owned by the parent passed in, at least 60 pixels wide
 * even with a short caption.
 */
#include "backoffice/settings/SettingsWidgets.h"

#include <QToolButton>

namespace settingsui {

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(60);
    return b;
}

} // namespace settingsui
