#include "core/lists/PickerKeys.h"

#include "platform/ui/grid/DataGrid.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace ui {

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool isMove(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// Text a box would insert: printable, without a command modifier.
bool isText(const QKeyEvent *k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).isPrint();
}

class PickerListKeys : public QObject
{
public:
    PickerListKeys(DataGrid *list, QLineEdit *search, std::function<void()> pick)
        : QObject(list), m_view(list->view()), m_viewport(list->view()->viewport()), m_search(search),
          m_searchAlive(search), m_pick(std::move(pick))
    {
        m_view->installEventFilter(this);
        m_viewport->installEventFilter(this);
        if (search)
            search->installEventFilter(this);
        if (DataSet *ds = list->dataSet())
            connect(ds, &DataSet::dataReset, this, [this] { m_moved = false; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_viewport) {
            if (event->type() == QEvent::MouseButtonPress)
                m_moved = true;
            return false;
        }
        if (watched == m_search) {
            // The search box's own keys are its owner's; a move through the
            // rows from there counts as the operator's.
            if (event->type() == QEvent::KeyPress && isMove(static_cast<QKeyEvent *>(event)->key()))
                m_moved = true;
            return false;
        }
        if (event->type() == QEvent::FocusIn) {
            // The list taken anew: what was typed before went its way.
            m_typing = false;
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                m_moved = true;
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if (isMove(k->key())) {
            m_moved = true;
            return false;
        }
        if (isEnter(k->key())) {
            if (m_typing)
                forward(k);
            else if (m_moved && !k->isAutoRepeat())
                m_pick();
            return true;
        }
        if (isText(k) || (m_typing && k->key() == Qt::Key_Backspace)) {
            if (m_searchAlive && !m_typing) {
                m_search->selectAll();
                m_search->setFocus(Qt::OtherFocusReason);
            }
            m_typing = !m_searchAlive.isNull();
            m_moved = false;
            forward(k);
            return true;
        }
        return false;
    }

private:
    // The key as the search box would have had it: through its filters too.
    void forward(const QKeyEvent *k)
    {
        QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
        if (m_searchAlive)
            QCoreApplication::sendEvent(m_search, &copy);
    }

    QAbstractItemView *m_view;
    QWidget *m_viewport;
    // Compared by address only; used while the guard says it lives.
    QLineEdit *m_search;
    QPointer<QObject> m_searchAlive;
    std::function<void()> m_pick;
    bool m_moved = false;
    bool m_typing = false;
};

} // namespace

void pickerKeys(DataGrid *list, QLineEdit *search, std::function<void()> pick)
{
    new PickerListKeys(list, search, std::move(pick));
}

} // namespace ui
