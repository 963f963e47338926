#pragma once
// The attendance frame of the main window (slot Ygkq): seven buttons, each
// behind one item of the attendance permission string Qx_Ygkq. The menu's
// attendance items click AdvShapeButton1..6 (clickFrameButton(1..6));
// Button1, hidden, opens the staff list.

#include "core/shell/ShellRegistry.h"

#include <QWidget>

class QPushButton;
class QToolButton;

class TF_Ygkq : public QWidget, public shell::ShellFrame
{
    Q_OBJECT
public:
    explicit TF_Ygkq(QWidget *parent = nullptr);
    void clickFrameButton(int n) override; // AdvShapeButton<n>Click
    QWidget *buttonPanel() override { return m_panel; }
    void Button1Click();                   // 员工设置

private:
    QWidget *m_panel;
    QPushButton *Button1;
    QToolButton *m_buttons[6];
};

void registerAttendanceScreens();
