/*
 * Places dialogs, routes key presses through event filters and lays out search pickers. onEnter
 * builds on interceptKeys, narrowing its callback to the two Enter keys. The filter object is a
 * child of the widget it watches, so it lives exactly as long as needed. searchEnter chooses by
 * row count what an Enter does.
 */
#include "core/lists/PickerKit.h"

#include "platform/base/data/DataSet.h"
#include "platform/ui/grid/DataGrid.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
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
    // move() places the frame's corner, so the frame's rectangle is centred, within the area task
    // bars leave free.
    QRect r = dialog->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    dialog->move(r.topLeft());
}

void placeBelow(QDialog *dialog, const QWidget *anchor)
{
    const QPoint bottomLeft = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // An anchor edge at x 500 and a frame 300 wide give 350: the dialog is centred on that edge.
    dialog->move(bottomLeft.x() - dialog->frameGeometry().width() / 2, bottomLeft.y());
}

void interceptKeys(QWidget *target, std::function<bool(int key)> onKey)
{
    target->installEventFilter(new KeyInterceptor(target, std::move(onKey)));
}

void onEnter(QWidget *from, std::function<void()> action)
{
    interceptKeys(from, [action = std::move(action)](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        action();
        return true;
    });
}

void searchEnter(QLineEdit *search, DataGrid *list, const DataSet &rows, const std::function<void()> &pick)
{
    // An inactive data set counts as empty, so its recordCount() is not asked.
    const int count = rows.active() ? rows.recordCount() : 0;
    if (count == 0) {
        search->selectAll();
        search->setFocus();
    } else if (count == 1) {
        pick();
    } else {
        list->view()->setFocus();
    }
}

ui::Foot searchPickerLayout(QDialog *dialog, QWidget *caption, QLineEdit *search, QWidget *list, const QString &okText,
                            const std::function<void()> &onOk)
{
    ui::Foot foot;
    auto *v = ui::column({ui::row({caption, search})});
    v->addWidget(list, 1);
    // The click connection keeps its own copy of onOk, so the caller's function may go after this
    // call.
    ui::add(v, {ui::dialogFoot(dialog, okText, onOk, &foot)});
    dialog->setLayout(v);
    return foot;
}

} // namespace pickers
