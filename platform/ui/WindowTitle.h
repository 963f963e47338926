#pragma once
// A window no narrower than its title bar needs: the title as the window
// manager shows it (with the program's display name after it) in the bold
// face title bars use, beside the window's icon and its three buttons. A
// short box or a small prompt is otherwise cut to "输入消费密…".

#include <QString>

class QWidget;

namespace wintitle {

// The title as the title bar shows it: "<title> — <display name>" when the
// program has a display name the title does not already hold.
QString shownTitle(const QString &title);
// The width the window's title bar needs for `title`.
int neededWidth(const QWidget *window, const QString &title);
// Makes the window's layout keep room for its current title (a spacer of
// no height, so the layout still decides the height); once, after the
// title and the layout are set.
void keepTitleWhole(QWidget *window);

} // namespace wintitle
