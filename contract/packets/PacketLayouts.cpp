/*
 * Ties each packet parameter of the writing methods to the layouts it may arrive in, and measures
 * packet texts against the sizes declared there. paramLayouts is the hand-kept table;
 * declaredFields folds it once into a hash by method and parameter, merging alternative layouts
 * into one field list. That list and a packet go to oversizeRefusal, which looks up each column's
 * limit through declaredSize and words the refusal for the first text above it.
 */
#include "contract/packets/PacketLayouts.h"

#include "contract/packets/CardTypePacket.h"
#include "contract/packets/ChainPacket.h"
#include "contract/packets/CheckinPacket.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/FieldBounds.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/RedemptionPacket.h"
#include "contract/packets/RenewalPacket.h"
#include "contract/packets/StaffPacket.h"

#include <QHash>

#include <algorithm>

namespace packets {

const QVector<ParamLayout> &paramLayouts()
{
    // Rows hold function pointers, so a field list is built only when declaredFields calls it. Two
    // layouts in one row mean the parameter may take either shape; a method with several packets
    // has one row for each parameter.
    static const QVector<ParamLayout> all = {
        {"Update_Hylx", "v0", {cardTypeFields}},
        {"Update_Ygxx", "v0", {lockerRangeFields, lockerEditFields}},
        {"Update_Personnel", "v0", {staffFields}},
        {"Update_Chain", "v0", {chainFields}},
        {"Update_Goods", "v0", {goodsFields, goodsImportFields}},
        {"Update_Spxx_lb", "v0", {retypeFields}},
        {"Update_Goods_Jh", "v0", {purchaseLineFields}},
        {"Update_Goods_Th", "v0", {purchaseLineFields}},
        {"Update_Member", "v0", {memberFields}},
        {"Update_Member", "v1", {lockerRentalFields}},
        {"Update_Member", "v2", {commissionFields}},
        {"Update_Hyhk", "v0", {cardChangeFields}},
        {"Update_Hyxf_Hj", "v0", {renewalFields}},
        {"Update_Hyxf_Hj", "v1", {commissionFields}},
        {"Update_Hyxf_HjTf", "v0", {membershipRefundFields}},
        {"Update_Hyxf_Hycz", "v0", {storedValueFields}},
        {"Update_Hyxf_HyczTf", "v0", {storedValueFields}},
        {"Update_Hyxf_Hyhk", "v0", {repaymentFields}},
        {"Update_Sjgl", "v0", {lessonPurchaseFields}},
        {"Update_Ygcz", "v0", {lockerRentalFields}},
        {"Update_Hytg", "v0", {lockerRentalFields}},
        {"Update_Hyhg", "v0", {lockerChangeFields}},
        {"Update_HySk", "v0", {checkinFields}},
        {"Update_Hyxf", "v0", {saleHeaderFields}},
        {"Update_Hyxf", "v1", {saleLineFields}},
        {"Update_Sjxf", "v0", {lessonUseFields}},
        {"Update_Dhsp", "v0", {redemptionHeaderFields}},
        {"Update_Dhsp", "v1", {redemptionLineFields}},
        {"Update_Kq_Xm", "v0", {attendanceItemFields}},
        {"Update_Kq_Qjlx", "v0", {leaveTypeFields}},
    };
    return all;
}

QVector<FieldDef> declaredFields(const QString &method, const QString &param)
{
    // Made once: the server asks on every writing call.
    static const QHash<QString, QVector<FieldDef>> all = [] {
        QHash<QString, QVector<FieldDef>> byParam;
        for (const ParamLayout &p : paramLayouts()) {
            // The key reads like "Update_Member/v1". operator[] creates a missing entry, so two
            // table rows with the same pair would merge instead of the later one replacing the
            // earlier.
            QVector<FieldDef> &out = byParam[QLatin1String(p.method) + QLatin1Char('/') + QLatin1String(p.param)];
            for (const auto layout : p.layouts) {
                for (const FieldDef &f : layout()) {
                    auto known = std::find_if(out.begin(), out.end(), [&](const FieldDef &o) {
                        return sameFieldName(o.name, f.name);
                    });
                    // The first layout to name a field fixes its type and place; a later one can
                    // only raise its size. Ygxx_bz, in both layouts of Update_Ygxx, thus stands
                    // once, at 100.
                    if (known == out.end())
                        out << f;
                    else if (f.size > known->size)
                        known->size = f.size;
                }
            }
        }
        return byParam;
    }();
    // A pair the table does not list yields an empty list, and with that oversizeRefusal has no
    // size to hold a text to.
    return all.value(method + QLatin1Char('/') + param);
}

// Names match in any letter case, and a refusal names the field by the
// caption of its box (packets::fieldCaption).
int declaredSize(const QVector<FieldDef> &fields, const QString &name, qsizetype hint)
{
    // In any letter case: the handlers read fields so.
    const int i = fieldIndexIn(fields, name, hint);
    // 0 means "no limit to check": it covers an unknown name as well as a number or flag, whose
    // length says nothing about its range.
    return i >= 0 && fields[i].type == FieldType::String ? fields[i].size : 0;
}

QString oversizeRefusal(const Packet &p, const QVector<FieldDef> &declared)
{
    // Columns are walked before rows, so a text too long in column 0 of the last row is reported
    // ahead of one in column 1 of the first row.
    for (int i = 0; i < p.fields.size(); ++i) {
        // A packet made from its layout has its fields where the layout
        // declares them.
        const int size = declaredSize(declared, p.fields[i].name, i);
        if (size <= 0)
            continue;
        for (int r = 0; r < p.rows.size(); ++r) {
            // A row may hold fewer values than the packet has fields, so the index test has to
            // come before the value is touched. An unset value has no text to measure.
            if (i >= p.rows[r].size() || !p.rows[r][i].isValid())
                continue;
            const qsizetype length = p.rows[r][i].toString().size();
            // A text of exactly the declared size fits: 20 characters pass in a field of 20, 21
            // are refused. QString counts UTF-16 units, so a common Chinese character counts as
            // one.
            if (length > size)
                return textSizeRefusal(fieldCaption(p.fields[i].name), length, size, rowOfRefusal(p, r));
        }
    }
    return QString();
}

} // namespace packets
