#pragma once
// The goods frame of the main window, built from its table in
// core/deskshell/FrameKit.cpp: each button behind its item of the goods
// permission string Qx_Spgl, opening its page as a docked tab.
// A page not in this build leaves its button disabled.

#include "core/deskshell/FrameKit.h"

class TF_Spgl : public shell::TableFrame
{
    Q_OBJECT
public:
    explicit TF_Spgl(QWidget *parent = nullptr);
};
