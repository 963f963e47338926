#include "backoffice/settings/SettingsWidgets.h"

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
    QAction *before = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QLatin1String("导出")) {
            before = a;
            break;
        }
    for (const auto &[text, run] : actions) {
        auto *a = new QAction(text, menu);
        menu->insertAction(before, a);
        QObject::connect(a, &QAction::triggered, menu, run);
    }
}

} // namespace settingsui
