#pragma once
// Every column that holds a member's card number, kept beside the schema:
// a card change moves each of them from the old number to the new one. A
// table that gains such a column adds it here (the schema test walks the
// tables and fails on a card-number column this list lacks).
//
// Member_Hk (the card-change history) keeps the numbers as they were and is
// not listed.

#include <array>
#include <utility>

namespace schema {

struct CardColumn {
    const char *table;
    const char *column;
};

inline constexpr std::array<CardColumn, 16> kCardNumberColumns{{
    {"Member", "M_Hykh"},
    {"Member", "M_JsrID"}, // the introducer's card
    {"Ygxx", "Ygxx_Hykh"},
    {"Hyjfjl", "Hyjfjl_M_Hykh"},
    {"Hylxjfjl", "Hylxjfjl_M_Hykh"},
    {"Hyczjl", "Hyczjl_Hykh"},
    {"Consumption", "Consumption_Hykh"},
    {"Exchange", "Exchange_Hykh"},
    {"Member_Sk", "M_Hykh"},
    {"Member_jfjl", "Member_jfjl_Hykh"},
    {"Sjgl", "Sjgl_Hykh"},
    {"Sjxf", "Sjxf_Hykh"},
    {"Yhjfjl", "Yhjfjl_Hykh"},
    {"Hyqj", "Hyqj_Hykh"},
    {"Sjtx", "Sjtx_Hykh"},
    {"Personnel_Tc", "Tc_Hykh"},
}};

} // namespace schema
