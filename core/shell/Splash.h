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
// later and closes.
class TF_Welcome : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Welcome(QWidget *parent = nullptr);
    QLabel *Label1;
    QTimer *Timer1;
    bool connected() const { return m_connected; }

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void Timer1Timer();
    bool m_connected = false;
};
