// Pranagate: the door terminal. A member swipes a card or lays a finger on
// the reader; the window shows the member and records the visit at once.

#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shell/AppLook.h"
#include "core/shell/ErrorFilter.h"
#include "core/shell/Login.h"
#include "core/shell/SingleInstance.h"
#include "core/state/AppState.h"
#include "gate/GateStartup.h"
#include "gate/GateWindow.h"
#include "gate/gate.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/ui/MessageBoxSink.h"

#include <QLocale>
#include <QScreen>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pranagate"));
    // No display name: the window manager would append it to every title
    // ("系统信息 — …"), and the door's titles are read as they are set.
    QLocale::setDefault(QLocale::system());
    shell::setUpApplication(); // Qt's own dialogs in Chinese, "*" in password boxes
    static MessageBoxSink boxes;
    setMessageSink(&boxes);

    if (!AcquireSingleInstance(QStringLiteral("Pranagate")))
        return 0;
    registerGateScreens();

    TCM cm;
    CM = &cm;
    gate::TForm1 form;
    const QString kind =
        IniFile(apppaths::sysSetupIni()).readString(QStringLiteral("Fingerprint"), QStringLiteral("Engine"));
    std::unique_ptr<FingerprintEngine> engine = createFingerprintEngine(kind);
    form.setEngine(engine.get());
    appState().run().devices.fingerprint = engine.get();
    if (!gate::ShowDoorSplash() || !U_Login(0))
        return 0;
    form.Button2Click();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    form.FormShow();
    const int rc = app.exec();
    appState().run().devices.fingerprint = nullptr;
    CM = nullptr;
    return rc;
}
