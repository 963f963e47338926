/*
 * Positions dialogs, passes a widget's key presses to a callback through a Qt event filter, and
 * shows a wait cursor for the life of an object.
 */
#include "members/pickers/PickerKit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace pickers {

namespace {

class KeyInterceptor : public QObject
{
public:
    KeyInterceptor(QObject *parent, std::function<bool(int)> onKey) : QObject(parent), m_onKey(std::move(onKey)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && m_onKey)
            return m_onKey(static_cast<QKeyEvent *>(event)->key());
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int)> m_onKey;
};

} // namespace

void centreOnScreen(QDialog *dialog)
{
    QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = dialog->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    dialog->move(r.topLeft());
}

void interceptKeys(QWidget *target, std::function<bool(int key)> onKey)
{
    // The interceptor is a child of the target and is deleted with it, so whatever `onKey`
    // captures must live as long as the target.
    target->installEventFilter(new KeyInterceptor(target, std::move(onKey)));
}

BusyCursor::BusyCursor()
{
    // Qt stacks override cursors, so nested objects work as long as each one restores once.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace pickers
