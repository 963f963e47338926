#pragma once
// The member-management frame of the navigation page: six buttons, each
// behind one item of the member permissions, opening its page as a docked
// tab. A page not in this build leaves its button disabled.

#include "core/shell/ShellRegistry.h"

#include <QWidget>

class QToolButton;

class TF_Hygl : public QWidget, public shell::ShellFrame
{
    Q_OBJECT
public:
    explicit TF_Hygl(QWidget *parent = nullptr);
    void clickFrameButton(int n) override;
    bool frameButtonBuilt(int n) const override { return buttonEnabled(n); }
    QWidget *buttonPanel() override { return m_panel; }
    // Whether button n (1..6) can open its page in this build.
    bool buttonEnabled(int n) const;

private:
    QWidget *m_panel;
    QToolButton *m_buttons[6];
};

// The frame, the member list, the leave page, the prospects and the
// download dialog.
void registerMemberRecords();
