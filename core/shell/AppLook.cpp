/*
 * Gives the application Qt's Chinese texts and the star in password boxes, then wires the screen
 * hooks. The application object must exist first: without it the translations return false and the
 * password look does nothing. Both steps check for their own earlier work, so calling them again
 * adds nothing.
 */
#include "core/shell/AppLook.h"

#include "core/shell/ScreenHooks.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>

namespace {

class PasswordStarStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only this hint is answered here; all others come from the wrapped style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

namespace shell {

QString qtTranslationsDir()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool installQtTranslations()
{
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    // The named child of the application marks a catalogue that is already loaded.
    if (app->findChild<QTranslator *>(QStringLiteral("qtChinese")))
        return true;
    auto *translator = new QTranslator(app);
    translator->setObjectName(QStringLiteral("qtChinese"));
    // "qt" is the catalogue that names Qt's module catalogues (qtbase,
    // qtmultimedia...); the translator loads them with it.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"),
                          qtTranslationsDir())) {
        // Removing the failed translator also removes its name, so a later call tries again
        // instead of reporting success.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void installPasswordLook()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // A second call would otherwise wrap the proxy in another proxy.
    if (dynamic_cast<PasswordStarStyle *>(QApplication::style()))
        return;
    // The proxy wraps the style in use; the application owns it.
    QApplication::setStyle(new PasswordStarStyle(QApplication::style()->name()));
}

void setUpApplication()
{
    installQtTranslations();
    installPasswordLook();
    wireScreenHooks();
}

} // namespace shell
