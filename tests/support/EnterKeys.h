#pragma once
// Keys as hands and card readers give them: the text, then Enter, into
// whatever has the focus; a click into a box; a window shown and active, so
// that it has a focus at all.
//
// For the sweeps over the programs' windows: the boxes that act on Enter
// (a connection to a line edit's returnPressed or editingFinished, or to a
// spin box's editingFinished, beyond the ones Qt makes itself inside a combo
// or a spin box), and the push buttons Enter would press as well (a default
// or auto-default button of the same dialog). Header only.

#include "platform/base/Clock.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringList>
#include <QtTest/QTest>

namespace enterkeys {

inline void typeAndEnter(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The text and Enter as a hand types them: the fixed clock (Clock::setFixed)
// moves on `ms` before each key, so that whatever times keys by the clock
// sees a person, not a reader. The clock must be fixed.
inline void typeByHand(const QString &text, int ms = 300)
{
    for (const QChar c : text) {
        Clock::setFixed(Clock::now().addMSecs(ms));
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    Clock::setFixed(Clock::now().addMSecs(ms));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

inline void clickInto(QWidget *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

inline bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// QObject::receivers is protected; a pointer to it named through a derived
// class may be called on any object.
struct SignalPeek : public QObject {
    static int count(const QObject *o, const char *signal)
    {
        int (QObject::*receiversOf)(const char *) const = &SignalPeek::receivers;
        return (o->*receiversOf)(signal);
    }
};

inline int enterReceivers(const QLineEdit *box)
{
    return SignalPeek::count(box, SIGNAL(returnPressed())) + SignalPeek::count(box, SIGNAL(editingFinished()));
}

// What Qt connects itself to the line edit inside an editable combo or a
// spin box, measured on bare ones.
inline int builtInReceivers(const QWidget *holder)
{
    static const int combo = [] {
        QComboBox c;
        c.setEditable(true);
        return enterReceivers(c.lineEdit());
    }();
    static const int spin = [] {
        QSpinBox s;
        return enterReceivers(s.findChild<QLineEdit *>());
    }();
    if (qobject_cast<const QComboBox *>(holder))
        return combo;
    if (qobject_cast<const QAbstractSpinBox *>(holder))
        return spin;
    return 0;
}

// "Name" of a control for the report: its objectName, else its class.
inline QString nameOf(const QObject *o)
{
    return o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
}

// The boxes of `window` (its own, not those of another window inside it)
// that act on Enter.
inline QStringList enterBoxes(const QWidget *window)
{
    QStringList out;
    for (const QLineEdit *box : window->findChildren<QLineEdit *>()) {
        if (box->window() != window)
            continue;
        if (enterReceivers(box) > builtInReceivers(box->parentWidget()))
            out << nameOf(box->parentWidget() && builtInReceivers(box->parentWidget()) ? box->parentWidget() : box);
    }
    for (const QAbstractSpinBox *spin : window->findChildren<QAbstractSpinBox *>())
        if (spin->window() == window && SignalPeek::count(spin, SIGNAL(editingFinished())) > 0)
            out << nameOf(spin);
    out.removeDuplicates();
    return out;
}

// The push buttons of `window` that Enter typed elsewhere would press.
inline QStringList defaultButtons(const QWidget *window)
{
    QStringList out;
    for (const QPushButton *b : window->findChildren<QPushButton *>())
        if (b->window() == window && (b->isDefault() || b->autoDefault()))
            out << nameOf(b) + QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return out;
}

// Empty when no box of the window shares its Enter with a button; else one
// line naming both sides.
inline QString clash(const QWidget *window)
{
    const QStringList boxes = enterBoxes(window);
    const QStringList buttons = defaultButtons(window);
    if (boxes.isEmpty() || buttons.isEmpty())
        return QString();
    return QStringLiteral("%1: Enter in %2 also presses %3")
        .arg(QString::fromLatin1(window->metaObject()->className()), boxes.join(QLatin1Char(',')), buttons.join(QLatin1Char(',')));
}

} // namespace enterkeys
