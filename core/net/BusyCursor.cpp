/*
 * Pairs one push on Qt's override cursor stack with one pop, so nested objects keep the wait
 * cursor until the last one ends.
 */
#include "core/net/BusyCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace {

void setBusyCursor(bool busy)
{
    auto apply = [busy] {
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    // Calls queued from one worker run in the order posted, so its push comes before its pop.
    if (QThread::currentThread() == app->thread())
        apply();
    else
        QMetaObject::invokeMethod(app, apply, Qt::QueuedConnection);
}

} // namespace

BusyCursor::BusyCursor()
{
    setBusyCursor(true);
}

BusyCursor::~BusyCursor()
{
    setBusyCursor(false);
}
