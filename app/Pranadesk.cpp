// Pranadesk: the front-desk and back-office client.

#include "core/net/TCM.h"
#include "core/shell/ErrorFilter.h"
#include "core/shell/MainWindow.h"
#include "core/shell/SingleInstance.h"
#include "platform/ui/MessageBoxSink.h"

#include <QLocale>
#include <QScreen>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pranadesk"));
    QLocale::setDefault(QLocale::system());
    static MessageBoxSink boxes;
    setMessageSink(&boxes);

    if (!AcquireSingleInstance(QStringLiteral("Pranasuite")))
        return 0;

    // Screen libraries register their frames, tab screens and dialogs here,
    // before the main window is made.

    TCM cm;
    CM = &cm;
    TForm1 form;
    if (!form.FormCreate())
        return 0;
    // Maximised; without a window manager that honours it, the screen's size.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    const int rc = app.exec();
    CM = nullptr;
    return rc;
}
