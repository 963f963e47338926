/*
 * Catches exceptions that escape an event handler, turns them into text and hands that to
 * ApplicationException(), which drops or shows it.
 */
#include "core/shell/ErrorFilter.h"

#include "platform/base/ui/MessageSink.h"

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool ShouldDropError(const QString &message)
{
    return message.contains(QLatin1String("Dataset not in edit or insert mode"));
}

void ApplicationException(const QString &message)
{
    if (ShouldDropError(message))
        return;
    msg::box(MsgIcon::Critical, msg::applicationTitle(), message, MsgOk, MsgOk);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ApplicationException(QString::fromUtf8(e.what()));
    } catch (...) {
        ApplicationException(QStringLiteral("未知错误"));
    }
    // After an exception the event counts as not handled, whatever the receiver did before
    // throwing.
    return false;
}
