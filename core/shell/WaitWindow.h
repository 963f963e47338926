#pragma once
// The small window a desk shows while a call waits for the server longer
// than a moment: how long it has waited, and "停止等待". It is the one
// window that takes the operator's input during the wait.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

class WaitWindow : public QWidget {
    Q_OBJECT
public:
    // `stop` runs when the operator presses "停止等待".
    explicit WaitWindow(std::function<void()> stop);
    // Shown (over the active window) with `text`.
    void showText(const QString &text);

private:
    QLabel *Label_Wait = nullptr;
    QPushButton *Button_Stop = nullptr;
};
