/*
 * Holds the process-wide hooks, the replaceable exit and pause behaviour, and the last text of
 * each status pane. SetStatusPaneText stores a text and forwards it to the sink; setStatusPaneSink
 * replays the stored texts to a new one. Both call the sink after releasing the mutex, so it may
 * call these functions itself without deadlock.
 */
#include "core/public/ShellHooks.h"

#include <QMutex>
#include <QThread>
#include <atomic>
#include <cstdlib>

namespace shell {

Hooks &hooks()
{
    static Hooks h;
    return h;
}

namespace {
std::function<void(int)> &terminateHandler()
{
    static std::function<void(int)> h;
    return h;
}
std::atomic<double> g_pauseScale{1.0};
} // namespace

void terminateProgram(int code)
{
    if (terminateHandler()) {
        terminateHandler()(code);
        return;
    }
    std::exit(code);
}

void setTerminateHandler(std::function<void(int)> handler)
{
    terminateHandler() = std::move(handler);
}

void pause(int ms)
{
    // The product is cut toward zero: 3 ms at scale 0.25 gives 0, and no sleep follows.
    const int scaled = int(ms * g_pauseScale.load());
    if (scaled > 0)
        QThread::msleep(ulong(scaled));
}

void setPauseScale(double factor)
{
    g_pauseScale = factor < 0 ? 0 : factor;
}

} // namespace shell

namespace {
QMutex g_paneMutex;
QString g_panes[4];
std::function<void(int, const QString &)> g_paneSink;
} // namespace

// The main window installs its pane writer here.
void setStatusPaneSink(std::function<void(int, const QString &)> sink)
{
    std::function<void(int, const QString &)> copy;
    QString texts[4];
    {
        QMutexLocker l(&g_paneMutex);
        g_paneSink = std::move(sink);
        copy = g_paneSink;
        for (int i = 0; i < 4; ++i)
            texts[i] = g_panes[i];
    }
    if (copy)
        for (int i = 0; i < 4; ++i)
            copy(i, texts[i]);
}

void SetStatusPaneText(int pane, const QString &text)
{
    if (pane < 0 || pane > 3)
        return;
    std::function<void(int, const QString &)> sink;
    {
        QMutexLocker l(&g_paneMutex);
        g_panes[pane] = text;
        // The copy keeps the function alive for the call below even if another thread replaces the
        // sink meanwhile.
        sink = g_paneSink;
    }
    if (sink)
        sink(pane, text);
}

QString StatusPaneText(int pane)
{
    QMutexLocker l(&g_paneMutex);
    return pane >= 0 && pane <= 3 ? g_panes[pane] : QString();
}
