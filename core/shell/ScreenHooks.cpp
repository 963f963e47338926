/*
 * Fills the shell's hook table with lambdas that open real widgets for callers that have none of
 * their own. The waiting window lives in one file-wide pointer shared by three hooks: showing
 * creates it on demand, closing deletes it, and the watch test compares objects against it. The
 * remaining hooks need no state here.
 */
#include "core/shell/ScreenHooks.h"

#include "core/public/ShellHooks.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/TF_Send_SMS.h"
#include "core/shell/WaitWindow.h"

#include <QApplication>
#include <QWindow>
#include <utility>

namespace shell {

namespace {
// The call path's waiting window, while one is shown (on the UI thread).
WaitWindow *g_waitWindow = nullptr;

bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}
} // namespace

void wireScreenHooks()
{
    Hooks &h = hooks();
    h.showWaitWindow = [](const QString &text, std::function<void()> stop) {
        if (!haveWidgets())
            return;
        // The stop callback is taken only by the call that creates the window; later calls just
        // change the text.
        if (!g_waitWindow)
            g_waitWindow = new WaitWindow(std::move(stop));
        g_waitWindow->showText(text);
    };
    // The pointer is cleared before the delete runs, and deleting null does nothing, so closing
    // twice is harmless.
    h.closeWaitWindow = [] { delete std::exchange(g_waitWindow, nullptr); };
    h.ofWaitWindow = [](QObject *watched) {
        QWidget *window = g_waitWindow;
        if (!window)
            return false;
        if (auto *w = qobject_cast<QWidget *>(watched))
            return w == window || window->isAncestorOf(w);
        // The native handle is a QWindow, not a QWidget, so the cast above misses it.
        return watched == static_cast<QObject *>(window->windowHandle());
    };
    h.activeWindowTitle = [] {
        if (!haveWidgets())
            return QString();
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            w = QApplication::activeWindow();
        return w ? w->windowTitle() : QString();
    };
    h.smsSendDialog = [](const Thyxx_SMS &rec, const QString &text, bool ask) {
        TF_Send_SMS dialog({rec.Sms_lx, rec.hykh, rec.hymc, rec.lxdh, text});
        if (ask)
            dialog.exec();
        else
            dialog.Button1Click();
    };
    h.printCheckinTicket = [](const TPrint_Jsdj &ticket) { PrintJsdj_Xp(ticket, true); };
}

} // namespace shell
