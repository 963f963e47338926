#pragma once
// The goods frame of the main window: six buttons, each behind one item of
// the goods permission string Qx_Spgl, opening its page as a docked tab.
// A page not in this build leaves its button disabled.

#include "core/shell/ShellRegistry.h"

#include <QWidget>

class QToolButton;

class TF_Spgl : public QWidget, public shell::ShellFrame
{
    Q_OBJECT
public:
    explicit TF_Spgl(QWidget *parent = nullptr);
    void clickFrameButton(int n) override;
    bool frameButtonBuilt(int n) const override;
    QWidget *buttonPanel() override { return m_panel; }

private:
    QWidget *m_panel;
    QToolButton *m_buttons[6];
};
