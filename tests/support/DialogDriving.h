#pragma once
// For client tests that drive dialogs: a control by its objectName, and
// an action run on the next modal dialog of a class once it is shown (a
// dialog that an action under test opens and waits on). Header only.

#include <QApplication>
#include <QTimer>

#include <functional>

template <typename T>
T *control(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// The timer deletes itself once it has acted; a test whose dialog never
// came may delete it, or the application does at its end.
template <typename D>
QTimer *onModal(std::function<void(D *)> act)
{
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(d);
        }
    });
    timer->start();
    return timer;
}
