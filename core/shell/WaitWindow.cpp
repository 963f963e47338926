/*
 * Builds a small window with a text and a stop button; showText can be called again and again, and
 * once the window is visible it changes just the text.
 */
#include "core/shell/WaitWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WaitWindow::WaitWindow(std::function<void()> stop)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("F_Wait"));
    setWindowTitle(QStringLiteral("连接服务器"));
    Label_Wait = new QLabel(this);
    Label_Wait->setObjectName(QStringLiteral("Label_Wait"));
    Button_Stop = new QPushButton(QStringLiteral("停止等待"), this);
    Button_Stop->setObjectName(QStringLiteral("Button_Stop"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_Stop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label_Wait);
    layout->addLayout(buttons);
    connect(Button_Stop, &QPushButton::clicked, this, [stop = std::move(stop)] { stop(); });
}

void WaitWindow::showText(const QString &text)
{
    if (Label_Wait->text() != text)
        Label_Wait->setText(text);
    if (isVisible())
        return;
    // Sized to the new text before centring: for a 200 by 100 window rect().center() is (99, 49),
    // which is subtracted from the active window's centre. Later calls return above, so a window
    // the operator moved stays put.
    adjustSize();
    if (QWidget *over = QApplication::activeWindow())
        move(over->geometry().center() - rect().center());
    show();
    raise();
}
