#pragma once
// The desk's splash window and the start sequence it runs: connect (the
// connection routines of core/shell/Startup.h), load the parameters, the
// goods categories and the text-message log-in, server housekeeping.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QTimer;

// The start sequence (without the splash): connect, load the parameters,
// server housekeeping. `status` receives the splash texts. False when the
// connection step gave up (only when the end of the program is intercepted).
bool RunStartSequence(const std::function<void(const QString &)> &status);

// The splash window: shows itself, runs the start sequence one second
// later and closes. It shows the step the sequence is at.
class TF_Welcome : public QDialog
{
    Q_OBJECT
public:
    struct State {
        QString status = QStringLiteral("正在启动....."); // Label1
        bool connected = false; // the sequence got through its connection step
    };
    explicit TF_Welcome(QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    bool connected() const { return m_state.connected; }
    void Timer1Timer(); // runs the start sequence and closes

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void render(); // m_state.status -> Label1, painted at once (the sequence holds the event loop)

    State m_state;
    QLabel *Label1;
    QTimer *Timer1;
};
