#include "backoffice/settings/SettingsWidgets.h"

#include "core/lists/ListKit.h"

#include <QAction>
#include <QMenu>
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

void insertRowActions(QMenu *menu, std::initializer_list<std::pair<QString, std::function<void()>>> actions)
{
    QList<QPair<QString, std::function<void()>>> list;
    for (const auto &[text, run] : actions)
        list.append({text, run});
    InsertRowActions(menu, list);
}

} // namespace settingsui
