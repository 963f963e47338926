#pragma once
// The message sink of the programs: a modal QMessageBox with exactly the
// given title and text (as plain text). Called from a thread other than the
// UI thread it does not wait: the box is posted to the UI thread and the
// call returns the default button at once.

#include "platform/base/ui/MessageSink.h"

class MessageBoxSink : public MessageSink
{
public:
    int show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton) override;

    // Shows the box on the calling (UI) thread and waits for the answer.
    static int exec(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton);
};
