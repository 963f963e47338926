#include "platform/ui/MessageBoxSink.h"

#include "platform/ui/WindowTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QWindow>

namespace {

struct ButtonSpec {
    MsgButton ours;
    QMessageBox::StandardButton qt;
    const char *text; // the captions the operators know from the Chinese system boxes
};

const ButtonSpec kButtons[] = {
    {MsgOk, QMessageBox::Ok, "确定"},
    {MsgYes, QMessageBox::Yes, "是(&Y)"},
    {MsgNo, QMessageBox::No, "否(&N)"},
    {MsgAbort, QMessageBox::Abort, "中止(&A)"},
    {MsgRetry, QMessageBox::Retry, "重试(&R)"},
    {MsgIgnore, QMessageBox::Ignore, "忽略(&I)"},
    {MsgCancel, QMessageBox::Cancel, "取消"},
};

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

int MessageBoxSink::exec(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton)
{
    if (buttons == 0)
        buttons = MsgOk;
    const int def = effectiveDefaultButton(buttons, defaultButton);

    // The box is a window of its own, kept above the window in front: as
    // that window's child it would take the window's style sheet (white
    // labels of a painted dialog, a toolbar's colours) and could not be read.
    // Messages always show in the application's normal colours.
    QMessageBox box;
    box.setWindowModality(Qt::ApplicationModal);
    if (QWidget *front = QApplication::activeWindow()) {
        box.winId();
        if (box.windowHandle() && front->windowHandle())
            box.windowHandle()->setTransientParent(front->windowHandle());
    }
    box.setIcon(qtIcon(icon));
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // A short text ("导出完成！") makes a box narrower than its title and
    // the title bar's buttons: keep room for the whole title.
    wintitle::keepTitleWhole(&box);
    for (const ButtonSpec &b : kButtons) {
        if (!(buttons & b.ours))
            continue;
        QPushButton *button = box.addButton(b.qt);
        button->setText(QString::fromUtf8(b.text));
        if (b.ours == def)
            box.setDefaultButton(button);
    }
    box.exec();

    const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
    for (const ButtonSpec &b : kButtons)
        if (b.qt == clicked)
            return b.ours;
    // Closed without a button (Esc or the close box): the way out the box offers.
    for (MsgButton escape : {MsgCancel, MsgNo, MsgAbort, MsgIgnore, MsgOk})
        if (buttons & escape)
            return escape;
    return def;
}

int MessageBoxSink::show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return exec(icon, title, text, buttons, defaultButton);
    const int def = effectiveDefaultButton(buttons == 0 ? MsgOk : buttons, defaultButton);
    if (app) {
        QMetaObject::invokeMethod(
            app, [=] { exec(icon, title, text, buttons, defaultButton); }, Qt::QueuedConnection);
    } else {
        qWarning().noquote() << title << text;
    }
    return def;
}
