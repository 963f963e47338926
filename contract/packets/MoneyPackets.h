#pragma once
// The one-row packets of the member money dialogs: the membership refund
// (Update_Hyxf_HjTf), the stored-value top-up and refund (Update_Hyxf_Hycz,
// Update_Hyxf_HyczTf, one layout), the debt repayment (Update_Hyxf_Hyhk) and
// the card change (Update_Hyhk). The dialogs fill them, the server reads
// them by field name.

#include "platform/base/data/Packet.h"

namespace packets {

// The refund's current terms (M_Hylx, M_Kkrq, M_Dqrq) are what the dialog
// was opened with: the server refuses the refund when the member's row has
// changed since.
inline QVector<FieldDef> membershipRefundFields()
{
    return {
        {QStringLiteral("M_Hylx"), FieldType::String, 20},
        {QStringLiteral("M_Kkrq"), FieldType::String, 10},
        {QStringLiteral("M_Dqrq"), FieldType::String, 10},
        {QStringLiteral("M_Hykh"), FieldType::String, 20},
        {QStringLiteral("M_Hylxmc"), FieldType::String, 50},
        {QStringLiteral("stje"), FieldType::Currency, 0},
        {QStringLiteral("U_Name"), FieldType::String, 20},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("M_Fkfs"), FieldType::String, 50},
        {QStringLiteral("bz"), FieldType::String, 200},
        {QStringLiteral("tfzt"), FieldType::Integer, 0},
        {QStringLiteral("tfts"), FieldType::Integer, 0},
        {QStringLiteral("tfcs"), FieldType::Integer, 0},
    };
}
inline QString membershipRefundRemarkPrefix() { return QStringLiteral("会籍退费;"); }

// Top-up: Crje credited, Jfje paid. Refund: Crje deducted, Jfje paid out.
// Then `fkbz`, the order number of a scanned-code payment (top-up only).
inline QVector<FieldDef> storedValueFields()
{
    return {
        {QStringLiteral("M_Hykh"), FieldType::String, 20},
        {QStringLiteral("Crje"), FieldType::Currency, 0},
        {QStringLiteral("Jfje"), FieldType::Currency, 0},
        {QStringLiteral("U_Name"), FieldType::String, 20},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("Fkfs"), FieldType::String, 50},
        {QStringLiteral("bz"), FieldType::String, 200},
        {QStringLiteral("fkbz"), FieldType::String, 50},
    };
}

// hkje repaid, yhje forgiven; then `fkbz` as above.
inline QVector<FieldDef> repaymentFields()
{
    return {
        {QStringLiteral("Hykh"), FieldType::String, 20},
        {QStringLiteral("hkje"), FieldType::Currency, 0},
        {QStringLiteral("yhje"), FieldType::Currency, 0},
        {QStringLiteral("U_Name"), FieldType::String, 20},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
        {QStringLiteral("Fkfs"), FieldType::String, 50},
        {QStringLiteral("bz"), FieldType::String, 200},
        {QStringLiteral("fkbz"), FieldType::String, 50},
    };
}

inline QVector<FieldDef> cardChangeFields()
{
    return {
        {QStringLiteral("Ykh"), FieldType::String, 20},
        {QStringLiteral("Xkh"), FieldType::String, 20},
        {QStringLiteral("bz"), FieldType::String, 100},
        {QStringLiteral("U_Name"), FieldType::String, 20},
        {QStringLiteral("Chain_ID"), FieldType::String, 20},
    };
}

// Refusals the dialog and the server give in the same words.
inline QString refundOverBalanceText() { return QStringLiteral("卡内扣除金额不能大于卡内余额，请重新输入！"); }
inline QString repaymentOverDebtText() { return QStringLiteral("还款金额加优惠金额大于欠款金额！"); }
inline QString refundDaysOverText() { return QStringLiteral("扣除天数不能大于会员可用的天数！"); }
inline QString refundVisitsOverText() { return QStringLiteral("扣除次数不能大于会员剩余的次数！"); }
inline QString emptyCardNumberText() { return QStringLiteral("会员卡号不能为空，请重新输入！"); }

} // namespace packets
