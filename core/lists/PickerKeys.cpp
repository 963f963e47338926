#include "core/lists/PickerKeys.h"

#include "platform/ui/grid/DataGrid.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace ui {

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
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
        : QObject(list), m_view(list->view()), m_search(search), m_searchAlive(search), m_pick(std::move(pick))
    {
        m_view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // The list taken anew: what was typed before went its way.
            m_typing = false;
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if (isEnter(k->key())) {
            // The Enter that ends typed text is the text's (it searches);
            // without a search box both are dropped.
            if (m_typing)
                forward(k);
            else if (!k->isAutoRepeat())
                m_pick();
            m_typing = false;
            return true;
        }
        if (isText(k) || (m_typing && k->key() == Qt::Key_Backspace)) {
            if (m_searchAlive && !m_typing) {
                m_search->selectAll();
                m_search->setFocus(Qt::OtherFocusReason);
            }
            m_typing = true;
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
    // Compared by address only; used while the guard says it lives.
    QLineEdit *m_search;
    QPointer<QObject> m_searchAlive;
    std::function<void()> m_pick;
    bool m_typing = false;
};

} // namespace

void pickerKeys(DataGrid *list, QLineEdit *search, std::function<void()> pick)
{
    new PickerListKeys(list, search, std::move(pick));
}

} // namespace ui
