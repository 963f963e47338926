#pragma once
// The front desk's private-lesson actions: "购买私教" (Button17), "私教消费"
// (Button18), the reprint of a lesson-use receipt (N39, the use list's
// "补打小票") and the lists of the page "私教综合管理". registerLessons()
// (members.h) plugs them into the frame.

class TF_Hyxf;

namespace lessons {
void buyAtDesk(TF_Hyxf &f);
void useAtDesk(TF_Hyxf &f);
void reprintUse(TF_Hyxf &f);
// CDS_Sjjl (packages with lessons left) and CDS_Sjxf (uses) of the shown member.
void loadDeskLists(TF_Hyxf &f);
} // namespace lessons
