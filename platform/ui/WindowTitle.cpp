/*
 * Widens a window so that its title bar can show the whole title: shownTitle builds the text,
 * neededWidth measures it, and keepTitleWhole turns the width into a minimum or a layout spacer.
 */
#include "platform/ui/WindowTitle.h"

#include <QGuiApplication>
#include <QGridLayout>
#include <QWidget>

namespace wintitle {

namespace {
// The window's icon and its minimise, maximise and close buttons.
constexpr int kBarControls = 160;
} // namespace

QString shownTitle(const QString &title)
{
    // With display name "Gate", "Login" becomes "Login — Gate", while "Gate setup" stays as it is.
    const QString program = QGuiApplication::applicationDisplayName();
    if (program.isEmpty() || title.contains(program))
        return title;
    return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
}

int neededWidth(const QWidget *window, const QString &title)
{
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(shownTitle(title)) + kBarControls;
}

void keepTitleWhole(QWidget *window)
{
    const int need = neededWidth(window, window->windowTitle());
    QLayout *layout = window->layout();
    if (!layout) {
        window->setMinimumWidth(std::max(window->minimumWidth(), need));
        return;
    }
    // A grid gets the spacer in a new last row across its columns, so no existing cell is
    // disturbed.
    auto *room = new QSpacerItem(need, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (auto *grid = qobject_cast<QGridLayout *>(layout))
        grid->addItem(room, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    else
        layout->addItem(room);
}

} // namespace wintitle
