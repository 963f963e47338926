// Connects the member screens with each other where one library part
// serves another: the front desk's look-up with several rows opens the
// member picker below its "添加会员" button.

#include "core/lists/ListKit.h"
#include "core/net/TCM.h"
#include "core/shell/ShellRegistry.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/members.h"
#include "core/shared/p_SelectHy.h"

void registerMemberWiring()
{
    frontdesk::setMemberPicker([](QWidget *anchor, DataSet &ds) {
        // The picker lists what the look-up found: the shared look-up result.
        if (CM && &ds != &CM->CDS_SelectHy)
            CM->CDS_SelectHy.cloneFrom(ds);
        TF_SelectHy dlg({QString(), anchor}, anchor ? anchor->window() : nullptr);
        if (lists::execDialog(&dlg) != QDialog::Accepted)
            return false;
        if (CM && &ds != &CM->CDS_SelectHy) {
            const QString card = CM->CDS_SelectHy.asString(QStringLiteral("M_Hykh"));
            ds.cloneFrom(CM->CDS_SelectHy);
            ds.locate(QStringLiteral("M_Hykh"), QVariant(card));
        }
        return true;
    });
}
