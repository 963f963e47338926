#pragma once
// For client tests that drive dialogs: a control by its objectName, and
// an action run on the next modal dialog of a class once it is shown (a
// dialog that an action under test opens and waits on). Header only.

#include <QAbstractItemView>
#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

// A control that is not there is named in the test's output before the
// test stops on it.
template <typename T>
T *control(QObject *dialog, const QString &name)
{
    T *c = dialog->findChild<T *>(name);
    if (!c)
        qWarning("no control %s", qPrintable(name));
    return c;
}

template <typename T>
T *control(QObject *dialog, const char *name)
{
    return control<T>(dialog, QString::fromLatin1(name));
}

template <typename T, typename D>
T *control(const std::unique_ptr<D> &dialog, const char *name)
{
    return control<T>(dialog.get(), name);
}

// A double click on a cell, as the mouse gives it: the press that makes the
// cell current, then the double click (a view acts on a double click only
// on the cell the press was on).
inline void doubleClickCell(QAbstractItemView *view, int row, int column)
{
    const QPoint at = view->visualRect(view->model()->index(row, column)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// The timer deletes itself once it has acted; a test whose dialog never
// came may delete it, or the application does at its end.
template <typename D>
QTimer *onActive(QWidget *(*active)(), std::function<void(D *)> act)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, active, act] {
        if (auto *d = qobject_cast<D *>(active())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
    return timer;
}

template <typename D>
QTimer *onModal(std::function<void(D *)> act)
{
    return onActive<D>(&QApplication::activeModalWidget, std::move(act));
}

// The same for the next popup menu run by exec().
template <typename D>
QTimer *onPopup(std::function<void(D *)> act)
{
    return onActive<D>(&QApplication::activePopupWidget, std::move(act));
}
