#pragma once
// What every program of the suite sets on its application before its first
// window: Qt's own texts in Chinese (file, print and colour dialogs, the
// standard buttons, the edit boxes' context menus) and the look of password
// boxes ("*" for each typed character).

#include <QString>

namespace shell {

// The folder Qt's translations were installed in (Debian's
// qt6-translations-l10n puts them there).
QString qtTranslationsDir();
// Loads and installs Qt's Chinese catalogue, once per run. False when it is
// not installed: the program then runs with Qt's English texts.
bool installQtTranslations();
// Password boxes show "*" instead of the platform's dot, in every window.
void installPasswordLook();
// Both, and the windows of the shell's hooks (wireScreenHooks); each
// program's main calls it right after making the application.
void setUpApplication();

} // namespace shell
