#pragma once
// The sizes of the text columns the screens write with their own
// statements rather than through a method's packet or parameter. The
// server's table descriptions take these columns' sizes from here, and a
// screen's box for one takes at most as many characters, so that the two
// ends cannot drift apart.

#include <string_view>

namespace columns {

struct ColumnSize {
    const char *table;
    const char *column;
    int size;
};

inline constexpr ColumnSize kColumnSizes[] = {
    {"Users", "U_Name", 50},
    {"U_Qx", "Qx_Name", 50},
    {"Sjxm", "Sjxm_Mc", 100},
    {"Temp_Hyxx", "Temp_Mc", 50},
    {"Temp_Hyxx", "Temp_Lxdh", 20},
    {"Temp_Hyxx", "Temp_Lxdz", 100},
    {"Temp_Hyxx", "Temp_Bz", 200},
    {"SMS_SYS", "SMS_Name", 50},
    {"SMS_SYS", "hysr_nr", 500},
    {"SMS_SYS", "hyjf_nr", 500},
    {"SMS_SYS", "hyxf_nr", 500},
    {"SMS_SYS", "hjjf_nr", 500},
    {"SMS_SYS", "jsdj_nr", 500},
    {"Kq_Setup", "Zmbz", 10},
};

// The size of `table`.`column`; 0 when it is not declared (a column named
// at run time, as a template's is).
constexpr int sizeOf(std::string_view table, std::string_view column)
{
    for (const ColumnSize &c : kColumnSizes)
        if (table == c.table && column == c.column)
            return c.size;
    return 0;
}

// The same at compile time: a column the table above lacks does not compile.
consteval int size(std::string_view table, std::string_view column)
{
    const int s = sizeOf(table, column);
    if (s == 0)
        throw "no column size declared";
    return s;
}

} // namespace columns
