#pragma once
// The settings frame of the main window: eight buttons, each behind one
// item of the settings permission string Qx_Xtsz. Buttons 1 to 3 open their
// page as a docked tab by form name; 4 to 8 run their modal dialog by its
// registered name. A screen not in this build leaves its button disabled.

#include "core/shell/ShellRegistry.h"

#include <QWidget>

class QToolButton;

class TF_Xtsc : public QWidget, public shell::ShellFrame
{
    Q_OBJECT
public:
    explicit TF_Xtsc(QWidget *parent = nullptr);
    // AdvShapeButton1Click .. AdvShapeButton8Click.
    void clickFrameButton(int n) override;
    bool frameButtonBuilt(int n) const override;
    QWidget *buttonPanel() override { return m_panel; }

private:
    QWidget *m_panel;
    QToolButton *m_buttons[8];
};

void registerSettingsScreens();
