#pragma once
// The member-management frame of the navigation page, built from its table
// in core/deskshell/FrameKit.cpp: each button behind its item of the member
// permissions, opening its page as a docked tab. A page not in this build leaves its button disabled.

#include "core/deskshell/FrameKit.h"

class TF_Hygl : public shell::TableFrame
{
    Q_OBJECT
public:
    explicit TF_Hygl(QWidget *parent = nullptr);
};

// The frame, the member list, the leave page, the prospects and the
// download dialog.
void registerMemberRecords();
