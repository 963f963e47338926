#pragma once
// The widget-free half of the card-type dialog: what the form holds, a
// stored type put onto it, the checks of "保存" and the card-type packet
// of Update_Hylx. The dialog reads its controls into a CardTypeForm and
// renders one, so the rules can be tested without a window. The list
// page's query and its delete are here too.

#include "platform/base/data/DataSet.h"

#include <QString>
#include <QTime>

namespace cardtypes {

// The dialog's values, texts as typed.
struct CardTypeForm {
    QString id, name;                    // AdvEdit_ID, AdvEdit_Mc
    bool unlimitedVisits = false;        // CheckBox_Cs; the visits box then disabled
    QString visits = QStringLiteral("1");
    bool unlimitedDays = false;          // CheckBox_Ts
    QString days = QStringLiteral("1");
    QString price = QStringLiteral("0.00");
    QString discount = QStringLiteral("1.000");
    bool window = false;                 // CheckBox_Sd 使用时段
    int windowKind = 1;                  // 1 按天, 2 按星期, 0 neither (a stored type of neither kind)
    QTime from{0, 0, 1}, to{0, 0, 1};    // Hylx_Sd_Rq1, Hylx_Sd_Rq2
    QString dayCount = QStringLiteral("0");
    QString weekDays = QStringLiteral("0000000"); // CheckBox_z1 (星期一) .. CheckBox_z7 (星期天)
    QString weekCount = QStringLiteral("0");
    QString dailyFirst = QStringLiteral("0");        // AdvEdit_Mrdjhy
    QString dailyFirstPoints = QStringLiteral("0");  // AdvEdit_Mrdjhy_jf
    QString joinPoints = QStringLiteral("0");        // AdvEdit_Hybk_jf
    QString renewalAmount = QStringLiteral("0");     // AdvEdit_Hyxf_je
    bool enabled = true;                 // AdvComboBox_lxzt 可用 / 禁用
    QString remark;
};

// A stored type (the current row of a Hylx list) as the dialog shows it
// for a change. The window's times and counts are read only for its kind.
CardTypeForm formFromRow(const DataSet &hylx);

enum class Focus { None, Id, Name, Discount };
struct Refusal {
    Focus focus = Focus::None;
    QString message;
    bool ok() const { return focus == Focus::None; }
};
// The checks of "保存", in order; the first failure wins. An empty or
// unreadable discount would be stored as 0 (everything free): it is
// refused like one above the bound.
Refusal checkForm(const CardTypeForm &f);

// Fills the one-row card-type packet (packets::cardTypeFields(), created
// when it is not); isNew: a new type (zt true), else a change.
void fillPacket(DataSet &cds, const CardTypeForm &f, bool isNew);

// The page's list: the types in use, or all of them.
QString listQuery(bool showDisabled);
// How many members hold the type (a count "n").
QString holdersQuery(const QString &id);
// Deletes the type only while no member holds it, so that a member added
// since the count is never left without one; typeCountQuery tells after
// whether it is gone.
QString deleteStatement(const QString &id);
QString typeCountQuery(const QString &id);

} // namespace cardtypes
