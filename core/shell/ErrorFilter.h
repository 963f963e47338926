#pragma once
// The application object of the client: every event goes through notify,
// where an error that escapes a handler is filtered instead of ending the
// program. Errors of dataset use outside an edit ("Dataset not in edit or
// insert mode") are dropped silently; every other one is shown in the
// standard error box and the program goes on. (A memory-access fault is a
// crash that no handler sees; there is nothing to filter.)

#include <QApplication>
#include <QString>

class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// True for the errors that are dropped without a message.
bool ShouldDropError(const QString &message);
// The filter itself: drops or shows the error text.
void ApplicationException(const QString &message);
