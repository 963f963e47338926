// Pranadesk: the front-desk and back-office client.

#include "backoffice/backoffice.h"
#include "core/net/TCM.h"
#include "core/shell/AppLook.h"
#include "core/deskshell/CoreWiring.h"
#include "core/shell/ErrorFilter.h"
#include "core/deskshell/MainWindow.h"
#include "core/shell/SingleInstance.h"
#include "members/members.h"
#include "platform/ui/MessageBoxSink.h"

#include <QLocale>
#include <QScreen>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pranadesk"));
    QLocale::setDefault(QLocale::system());
    shell::setUpApplication(); // Qt's own dialogs in Chinese, "*" in password boxes
    static MessageBoxSink boxes;
    setMessageSink(&boxes);

    if (!AcquireSingleInstance(QStringLiteral("Pranasuite")))
        return 0;

    // The screens this program shows, then the core's fillers of the
    // shell's hooks.
    registerMemberScreens();
    registerBackofficeScreens();
    wireCoreHooks();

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
