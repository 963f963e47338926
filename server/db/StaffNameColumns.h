#pragma once
// Every column outside Personnel that refers to a staff member by name,
// kept beside the schema: a rename in Update_Personnel moves each of them
// from the old name to the new one. A table that gains such a column adds
// it here.

#include <array>

namespace schema {

struct StaffColumn {
    const char *table;
    const char *column;
};

inline constexpr std::array<StaffColumn, 11> kStaffNameColumns{{
    {"Kq_Ygqkjl", "Personnel_Mc"},
    {"Kq_Ygqj", "Ygqj_Ygmc"},
    {"Sjgl", "Sjgl_Ygmc"},
    {"Sjxf", "Sjxf_Jsjl"},
    {"Member", "M_Jsjl"},
    {"Member", "M_Hjgw"},
    {"Member_Sk", "Sk_Jsjl"},
    {"Consumption", "Consumption_yg"},
    {"Temp_Hyxx", "Temp_Yg"},
    // The commission journal keeps the name in both columns.
    {"Personnel_Tc", "Personnel_ID"},
    {"Personnel_Tc", "Personnel_Mc"},
}};

} // namespace schema
