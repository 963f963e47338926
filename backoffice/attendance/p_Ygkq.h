#pragma once
// The attendance frame of the main window (slot Ygkq), built from its table
// in core/deskshell/FrameKit.cpp: each button behind its item of the attendance
// permission string Qx_Ygkq; the menu's attendance items click them.
// Button1, hidden, opens the staff list.

#include "core/deskshell/FrameKit.h"

class QPushButton;

class TF_Ygkq : public shell::TableFrame
{
    Q_OBJECT
public:
    explicit TF_Ygkq(QWidget *parent = nullptr);
    void Button1Click(); // 员工设置

private:
    QPushButton *Button1;
};

void registerAttendanceScreens();
