#pragma once
// The read-only group "会员信息" at the top of the renewal and the money
// dialogs: card, name, type, balance, visits left (or the debt) and
// expiry, two to a line. The dialog fills the six labels.
//
//   top->addWidget(memberInfoBox(this, {&Label_Hykh, &Label_Hymc, &Label_Hylx, &Label_Knje, &Label_Cs, &Label_Dqrq}));

class QGroupBox;
class QLabel;
class QWidget;

// Where the dialog keeps the six value labels the box makes.
struct MemberInfoLabels {
    QLabel **hykh, **hymc, **hylx, **knje, **cs, **dqrq;
};

// debt: the fifth row is "欠款金额：" (label "Label_qkje") instead of
// "剩余次数：" ("Label_Cs").
QGroupBox *memberInfoBox(QWidget *parent, const MemberInfoLabels &labels, bool debt = false);
