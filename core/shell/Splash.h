#pragma once
// The splash window and the start sequence it runs: connect (the
// connection routines of core/shell/Startup.h), load the parameters (at
// the desk also the goods categories and the text-message log-in), server
// housekeeping. The door runs it with its own loading (gate/GateStartup.h).

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QTimer;

// The start sequence (without the splash): connect, load, server
// housekeeping. `status` receives the splash texts. False when the
// connection step gave up (only when the end of the program is intercepted).
// The program's own steps: loading the parameters and what goes with them,
// then the two housekeeping calls.
struct StartSteps {
    std::function<void()> load;
    std::function<void()> updateMembers;
    std::function<void()> updateLockers;
};
bool RunStartSequence(const std::function<void(const QString &)> &status, const StartSteps &steps);
// The desk's steps: Set_Setup, the goods categories and the message log-in
// (the shell's hooks), and the housekeeping through the hooks or directly.
bool RunStartSequence(const std::function<void(const QString &)> &status);
using StartSequence = std::function<bool(const std::function<void(const QString &)> &status)>;

// The splash window both programs show: shows itself, runs the start
// sequence one second later and closes. It shows the step the sequence is
// at under the program's name.
class TF_Welcome : public QDialog
{
    Q_OBJECT
public:
    struct State {
        QString status = QStringLiteral("正在启动....."); // Label1
        bool connected = false; // the sequence got through its connection step
    };
    struct Input {
        StartSequence sequence; // empty: the desk's
        QString title = QStringLiteral("澜岳瑜伽会所管理系统");
    };
    explicit TF_Welcome(QWidget *parent = nullptr) : TF_Welcome(Input(), parent) {}
    explicit TF_Welcome(Input in, QWidget *parent = nullptr);
    const State &state() const { return m_state; }
    bool connected() const { return m_state.connected; }
    void Timer1Timer(); // runs the start sequence and closes

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void render(); // m_state.status -> Label1, painted at once (the sequence holds the event loop)

    State m_state;
    Input m_in;
    QLabel *Label1;
    QTimer *Timer1;
};
