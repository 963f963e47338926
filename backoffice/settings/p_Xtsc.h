#pragma once
// The settings frame of the main window, built from its table in
// core/deskshell/FrameKit.cpp: each button behind its item of the settings
// permission string Qx_Xtsz opens its page as a docked tab by form name or
// runs its modal dialog by its registered name. A screen not in this build
// leaves its button disabled.

#include "core/deskshell/FrameKit.h"

class TF_Xtsc : public shell::TableFrame
{
    Q_OBJECT
public:
    explicit TF_Xtsc(QWidget *parent = nullptr);
};

void registerSettingsScreens();
