#include "server/db/Schema.h"

#include "contract/ColumnSizes.h"
#include "contract/packets/FieldBounds.h"

#include <QHash>

#include <vector>

namespace schema {

namespace {

// ---------------------------------------------------------------------------
// Table descriptions. The DDL, the bit triggers and the one-row guards are
// generated from these, so a column is declared in one place only.

enum Kind {
    Id,    // integer primary key autoincrement
    Str,   // varchar(size) COLLATE NOCASE
    Memo,  // text COLLATE NOCASE
    Int,   // int
    Money, // money
    Float, // float
    Bit,   // bit (0/1; triggers fold any other non-zero value to 1)
    Image, // image (bytes; NULL = none)
};

enum Flags {
    None = 0,
    Key = 1,      // NOT NULL PRIMARY KEY
    NotNull = 2,  // NOT NULL, no default: a row without it is refused
    Nullable = 4, // no default: NULL means "none" (templates, year marks)
    Added = 8,    // came after the table's first form: older databases get it on start
};

struct Col {
    const char *name;
    Kind kind;
    int size = 0;
    int flags = None;
    const char *def = nullptr; // default other than '' / 0
};

struct Table {
    const char *name;
    std::vector<Col> cols;
    bool oneRow = false; // settings table updated without WHERE
};

struct Index {
    const char *table;
    const char *cols; // comma separated
    bool unique = false;
    const char *where = nullptr; // partial index: only the rows it admits
};

const std::vector<Table> &tables()
{
    static const std::vector<Table> t = {
        // ---- master and reference tables --------------------------------
        {"Member",
         {
             {"M_Hykh", Str, 20, Key},
             {"M_Hymc", Str, 50},
             {"M_Mcjm", Str, 50},
             {"M_Hylx", Str, 20},
             {"M_Cs", Int},
             {"M_Ts", Int},
             {"M_Jrrq", Str, 10},
             {"M_Fkfs", Str, 20},
             {"M_Lxdh", Str, 20},
             // Room for a salted hash text, whatever form the writer uses.
             {"M_Mm", Str, 128},
             {"M_Jf", Int},
             {"M_Zjhm", Str, 50},
             {"M_Xb", Str, 20},
             {"M_Lxdz", Str, 50},
             {"M_Money", Money},
             {"M_Jsjl", Str, 50},
             {"M_Hjgw", Str, 50},
             {"M_Jsxq", Str, 50},
             {"M_Ygbh", Str, 20},
             {"M_JsrID", Str, 20},
             {"M_JsrMc", Str, 50},
             {"M_Xxly", Str, 50},
             {"M_Bz", Str, 500},
             {"M_Kkrq", Str, 10},
             {"M_Dqrq", Str, 10},
             {"M_Idkh", Str, 50},
             {"M_zt", Int},
             {"M_Srzt", Int},
             {"M_Csrq", Str, 10},
             {"M_Xfje", Float},
             {"M_Skcs", Int},
             {"Chain_ID", Str, 20},
             {"M_Ssje", Money},
             {"OpenID", Str, 50},
             {"NickName", Str, 50},
             {"M_Image", Image},
             {"FingerPrint1", Memo, 0, Nullable},
             {"FingerPrint2", Memo, 0, Nullable},
             // Year of the last birthday greeting; NULL = never greeted.
             {"SrSMS_ZT", Str, 4, Nullable},
         }},
        {"Hylx",
         {
             {"Hylx_ID", Str, 20, Key},
             {"Hylx_Mc", Str, 100},
             {"Hylx_Cs", Int},
             {"Hylx_Ts", Int},
             {"Hylx_Sj", Money},
             {"Hylx_Dzl", Float, 0, None, "1"},
             {"Hylx_Sd", Bit},
             {"Hylx_Sdzt", Int},
             {"Hylx_Sd_Rq1", Str, 20},
             {"Hylx_Sd_Rq2", Str, 20},
             {"Hylx_Sd_Rq3", Str, 20},
             {"Hylx_Sd_Cs", Int},
             {"Hylx_Mtdjhy", Int},
             {"Hylx_Mtdjhy_jf", Int},
             {"Hylx_Hybk_jf", Int},
             {"Hylx_Hyxf_je", Money},
             {"Hylx_zt", Bit, 0, None, "1"},
             {"Hylx_bz", Str, 100},
         }},
        {"Chain",
         {
             {"Chain_ID", Str, 50, Key},
             {"Chain_Name", Str, 50},
             {"Chain_Tel", Str, 50},
             {"Chain_Address", Str, 250},
             {"Chain_bz", Str, 250},
             {"Chain_Stop", Bit},
         }},
        {"Users",
         {
             {"ID", Str, 20, Key},
             {"U_Name", Str, columns::size("Users", "U_Name"), NotNull},
             {"Chain_ID", Str, 20},
             {"Chain_Name", Str, 50},
             {"U_Mm", Str, 128},
             {"Qx_Name", Str, 50},
         }},
        {"U_Qx",
         {
             {"ID", Id},
             {"Qx_Name", Str, columns::size("U_Qx", "Qx_Name")},
             {"Qx_Hyxf", Str, 65},
             {"Qx_Hygl", Str, 65},
             {"Qx_Spgl", Str, 65},
             {"Qx_Ygkq", Str, 65},
             {"Qx_Tjbb", Str, 65},
             {"Qx_Xtsz", Str, 65},
             {"Qx_Mobile", Str, 65},
         }},
        {"Personnel",
         {
             {"Personnel_ID", Id},
             {"Personnel_Mc", Str, 50},
             {"Personnel_Mcjm", Str, 50},
             {"Personnel_Zw", Str, 50},
             {"Personnel_Lxdh", Str, 50},
             {"Personnel_Lxdz", Str, 100},
             {"Personnel_Zt", Int},
             {"Personnel_Bz", Str, 100},
             {"Chain_Name", Str, 100},
             {"Personnel_Image", Image},
             {"FingerPrint1", Memo, 0, Nullable},
             {"FingerPrint2", Memo, 0, Nullable},
         }},
        {"Goods",
         {
             {"Goods_ID", Str, 20, Key},
             {"Goods_Mc", Str, 50},
             {"Goods_Mcjm", Str, 50},
             {"Goods_Tm", Str, 20},
             {"Goods_dw", Str, 20},
             {"Goods_Lx", Str, 20},
             {"Goods_zt", Bit, 0, None, "1"},
             {"Goods_Kcsp", Int},
             {"Goods_Jhje", Money},
             {"Goods_Xsje", Money},
             {"Goods_Rgfw", Bit},
             {"Goods_Dhjfzt", Bit},
             {"Goods_Dhjf", Int},
             {"Goods_bz", Str, 100},
         }},
        {"Goods_Class",
         {
             {"ID", Id},
             {"Father_Num", Str, 8},
             {"Child_Num", Str, 8},
             {"NoteName", Str, columns::size("Goods_Class", "NoteName")},
             {"Folder", Int},
             {"FileType", Int},
         }},
        {"Stock",
         {
             {"Goods_ID", Str, 20, NotNull},
             {"Chain_ID", Str, 20, NotNull},
             {"Chain_Name", Str, 100},
             {"Stock_Sl", Float},
         }},
        {"Ygxx",
         {
             {"Ygxx_ID", Str, 20, NotNull},
             {"Ygxx_Mc", Str, 50},
             {"Ygxx_Yj", Money},
             {"Ygxx_zt", Int},
             {"Ygxx_bz", Str, 100},
             {"Chain_ID", Str, 20},
             {"Ygxx_Hykh", Str, 20},
             {"Ygxx_Dqrq", Str, 20},
         }},
        {"Sjxm",
         {
             {"ID", Id},
             {"Sjxm_Mc", Str, columns::size("Sjxm", "Sjxm_Mc")},
             {"Sjxm_Je", Money},
         }},
        {"Kq_Sbsd",
         {
             {"ID", Id},
             {"Sbsd_Mc", Str, columns::size("Kq_Sbsd", "Sbsd_Mc")},
             {"Sbsd_Sbsj", Str, 8},
             {"Sbsd_Xbsj", Str, 8},
             {"Sbsd_Ksqd", Str, 8},
             {"Sbsd_Jsqd", Str, 8},
             {"Sbsd_Ksqt", Str, 8},
             {"Sbsd_Jsqt", Str, 8},
             {"Sbsd_Gzr", Float},
         }},
        // The item and leave-type lists travel back to the server as loaded
        // by "select *", so they carry no column of their own.
        {"Kq_Xm",
         {
             {"Xm_Mc", Str, 20},
             {"Xm_Bz", Str, 10},
         }},
        {"Kq_Qjlx",
         {
             {"Qjlx", Str, 20},
             {"Qjlx_Bz", Str, 10},
         }},

        // ---- journals -----------------------------------------------------
        {"Hyjfjl",
         {
             {"ID", Id},
             {"Hyjfjl_M_Hykh", Str, 20},
             {"Hyjfjl_Rq", Str, 19},
             {"Hyjfjl_zt", Int},
             {"Hyjfjl_Jfje", Money},
             {"Hyjfjl_Yhje", Money},
             {"Hyjfjl_Fkfs", Str, 50},
             {"Hyjfjl_Bz", Str, 200},
             {"Hyjfjl_djid", Str, 50},
             {"Hyjfjl_bcjf", Int},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
             // The scanned-code payment's order number, booked once. Last, so
             // that a table given it later has the same column order.
             {"Hyjfjl_Fkdh", Str, 50, Added},
             // A bill left on account ("挂账") gets the id of the bill that
             // settled it; empty while it is open.
             {"Hyjfjl_Jzid", Str, 50, Added},
         }},
        {"Hylxjfjl",
         {
             {"ID", Id},
             {"Hylxjfjl_M_Hykh", Str, 20},
             {"Hylxjfjl_rq", Str, 19},
             {"Hylxjfjl_Hylx", Str, 100},
             {"Hylxjfjl_Ysje", Money},
             {"Hylxjfjl_Ssje", Money},
             {"Hylxjfjl_Yhje", Money},
             {"Hylxjfjl_Fkfs", Str, 50},
             {"Hylxjfjl_Bz", Str, 200},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        // Stored-value top-ups and refunds, one row per movement.
        {"Hyczjl",
         {
             {"ID", Id},
             {"Hyczjl_Hykh", Str, 20},
             {"Hyczjl_Rq", Str, 19},
             {"Hyczjl_Crje", Money},
             {"Hyczjl_Jfje", Money},
             {"Hyczjl_Fkfs", Str, 50},
             {"Hyczjl_Bz", Str, 200},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        {"Consumption",
         {
             {"ID", Id},
             {"Consumption_id", Str, 50},
             {"Consumption_Hykh", Str, 20},
             {"Consumption_Spid", Str, 20},
             {"Consumption_dj", Money},
             {"Consumption_sl", Float},
             {"Consumption_dzl", Float, 0, None, "1"},
             {"Consumption_yg", Str, 50},
         }},
        {"StockChange",
         {
             {"ID", Id},
             {"Goods_ID", Str, 20},
             {"Chain_ID", Str, 20},
             {"zt", Int},
             {"ztsm", Str, 20},
             {"sl", Float},
             {"dj", Money},
             {"dzl", Float, 0, None, "1"},
             {"bz", Str, 200},
             {"Date_Time", Str, 19},
             {"U_Name", Str, 50},
         }},
        {"Exchange",
         {
             {"ID", Id},
             {"Exchange_Hykh", Str, 20},
             {"Exchange_Spid", Str, 20},
             {"Exchange_Spmc", Str, 50},
             {"Exchange_Rq", Str, 19},
             {"Exchange_Sl", Int},
             {"Exchange_Jf", Int},
             {"Exchange_Bz", Str, 100},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        {"Member_Sk",
         {
             {"ID", Id},
             {"M_Hykh", Str, 20},
             {"Sk_Rq", Str, 19},
             {"Tc_Rq", Str, 19},
             {"Sk_Zt", Int},
             {"Tc_Zt", Int},
             {"Chain_Name", Str, 100},
             {"Chain_ID", Str, 20},
             {"U_Name", Str, 50},
             {"Sk_Jsjl", Str, 50},
             {"Sk_Bz", Str, 50},
         }},
        {"Member_Hk",
         {
             {"ID", Id},
             {"Ykh", Str, 20},
             {"Xkh", Str, 20},
             {"bz", Str, 100},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
             {"Date_Time", Str, 19},
         }},
        {"Member_jfjl",
         {
             {"ID", Id},
             {"Member_jfjl_Hykh", Str, 20},
             {"Member_jfjl_Rq", Str, 16},
             {"Member_jfjl_Add", Int},
             {"Member_jfjl_Mod", Int},
             {"Member_jfjl_Bz", Str, 200},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        {"Sjgl",
         {
             {"ID", Id},
             {"Sjgl_ID", Str, 50},
             {"Sjgl_jrrq", Str, 19},
             {"Sjgl_Gmrq", Str, 20},
             {"Sjgl_Dqrq", Str, 20},
             {"Sjgl_Hykh", Str, 20},
             {"Sjgl_Ygmc", Str, 50},
             {"Sjgl_Xmmc", Str, 100},
             {"Sjgl_Dj", Money},
             {"Sjgl_Sl", Int},
             {"Sjgl_Sysl", Int},
             {"Sjgl_Fkfs", Str, 50},
             {"Sjgl_Ssje", Money},
             {"Sjgl_Bz", Str, 100},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
             {"Sjgl_Zt", Str, 20},
         }},
        {"Sjxf",
         {
             {"ID", Id},
             {"Sjxf_rq", Str, 20},
             {"Sjxf_Hykh", Str, 20},
             {"Sjxf_Xmmc", Str, 100},
             {"Sjxf_Sl", Int},
             {"Sjxf_Jsjl", Str, 50},
             {"Sjxf_Sysl", Int},
             {"Sjxf_Bz", Str, 100},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        {"Yhjfjl",
         {
             {"ID", Id},
             {"Yhjfjl_Ygbh", Str, 20},
             {"Yhjfjl_Hykh", Str, 20},
             {"Yhjfjl_rq", Str, 19},
             {"Yhjfjl_ksrq", Str, 20},
             {"Yhjfjl_jsrq", Str, 20},
             {"Yhjfjl_zj", Money},
             {"Yhjfjl_yj", Money},
             {"Yhjfjl_Znj", Money},
             {"Yhjfjl_bz", Str, 100},
             {"Yhjfjl_Fkfs", Str, 50},
             {"Yhjfjl_zt", Int},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        {"Hyqj",
         {
             {"ID", Id},
             {"Hyqj_Hykh", Str, 20},
             {"Hyqj_rq", Str, 16},
             {"Hyqj_Begin", Str, 10},
             {"Hyqj_End", Str, 10},
             {"Hyqj_Ts", Int},
             {"U_Name", Str, 50},
             {"Hyqj_Bz", Memo},
             {"Chain_ID", Str, 20},
         }},
        {"Sjtx",
         {
             {"ID", Id},
             {"Sjtx_Zt", Int},
             {"Sjtx_rq", Str, 16},
             {"Sjtx_rqsm", Str, 50},
             {"Sjtx_Bz", Memo},
             {"Sjtx_Hykh", Str, 20},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        {"Temp_Hyxx",
         {
             {"id", Id},
             {"Temp_Mc", Str, columns::size("Temp_Hyxx", "Temp_Mc")},
             {"Temp_Mcjm", Str, 50},
             {"Temp_Lxdh", Str, columns::size("Temp_Hyxx", "Temp_Lxdh")},
             {"Temp_Lxdz", Str, columns::size("Temp_Hyxx", "Temp_Lxdz")},
             {"Temp_Yg", Str, 50},
             {"Temp_Bz", Str, columns::size("Temp_Hyxx", "Temp_Bz")},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
             {"Date_Time", Str, 16},
         }},
        // Personnel_ID holds the staff member's NAME here (as the commission
        // packet sends it), not Personnel.Personnel_ID.
        {"Personnel_Tc",
         {
             {"ID", Id},
             {"Personnel_ID", Str, 20},
             {"Personnel_Mc", Str, 50},
             {"Tc_Rq", Str, 19},
             {"Tc_Je", Money},
             {"Tc_Bz", Str, 200},
             {"U_Name", Str, 50},
             {"Hylx_Mc", Str, 100},
             {"Tc_Hykh", Str, 20},
             {"Chain_ID", Str, 20},
         }},
        {"Kq_Ygqj",
         {
             {"ID", Id},
             {"Ygqj_Ygmc", Str, 50},
             {"Ygqj_Lxdh", Str, 50},
             {"Ygqj_rq", Str, 19},
             {"Ygqj_ksrq", Str, 19},
             {"Ygqj_jsrq", Str, 19},
             {"Ygqj_Ts", Float},
             {"Ygqj_lx", Str, 20},
             {"Ygqj_yy", Memo},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
         }},
        {"Kq_Ygqkjl",
         {
             {"ID", Id},
             {"Personnel_Mc", Str, 50},
             {"Ygqkjl_zt", Str, 10},
             {"Ygqkjl_rq", Str, 19},
             {"Ygqkjl_Sd", Str, 50},
             {"Ygqkjl_Sbsj", Str, 8},
             {"Ygqkjl_Xbsj", Str, 8},
             {"Ygqkjl_CdZdsj", Int},
             {"U_Name", Str, 50},
             {"Chain_ID", Str, 20},
             {"Ygqkjl_QdQt", Str, 4},
         }},
        {"UseLog",
         {
             {"ID", Id},
             {"Date_Time", Str, 19},
             {"U_Name", Str, 50},
             {"Content", Memo},
         }},
        {"SMS_Record",
         {
             {"ID", Id},
             {"Date_Time", Str, 19},
             {"Tel", Memo},
             {"nr", Memo},
             {"M_Name", Str, 50},
             {"zt", Str, 100},
             {"U_Name", Str, 50},
             {"sl", Int},
             {"bz", Str, 50},
         }},

        // ---- one-row settings tables --------------------------------------
        {"Xtcs",
         {
             {"Xtcs_UseID", Bit},
             {"Xtcs_UseIDcx", Bit},
             {"Xtcs_Hyskmhcx", Bit},
             {"Xtcs_Cxlxdh", Bit},
             {"Xtcs_Hyznsk", Bit},
             {"Xtcs_Hytcsk", Bit},
             {"Xtcs_Hyxfzdqc", Bit},
             {"Xtcs_Lkcxs", Bit},
             {"Xtcs_Hyjsmm", Bit},
             {"Xtcs_ShowHyxx", Bit},
             {"Xtcs_Hyxfjf", Money},
             {"Xtcs_Jsrjf", Money},
             {"Xtcs_Dhjf", Int},
             {"Xtcs_Dhhj", Int},
             {"Xtcs_Hydqtx", Int},
             {"Xtcs_Ygdqtx", Int},
             {"Xtcs_Hysrtx", Int},
             {"Xtcs_Lftx", Int},
             {"Xtcs_Qzkk", Int},
             {"Xtcs_Sksj", Int},
             {"Xtcs_Sjtx", Bit},
             {"Xtcs_Ygdqzt", Int},
             {"Xtcs_Ygdqje", Money},
             {"Fkfs", Memo},
             {"Goods_Dw", Memo},
             {"Personnel_Zw", Memo},
             {"Jsxq", Memo},
             {"Xxly", Memo},
             {"jfbz_add", Memo},
             {"jfbz_dec", Memo},
         },
         true},
        {"SMS_SYS",
         {
             {"SMS_Name", Str, columns::size("SMS_SYS", "SMS_Name")},
             // Holds the gateway password protected at rest, which is longer
             // than the clear text.
             {"SMS_Pass", Str, 256},
             {"net", Int},
             {"Auto_dl", Bit},
             {"hysr", Bit},
             {"hyjf", Bit},
             {"hyxf", Bit},
             {"hjjf", Bit},
             {"jsdj", Bit},
             {"hysr_nr", Str, columns::size("SMS_SYS", "hysr_nr")},
             {"hyjf_nr", Str, columns::size("SMS_SYS", "hyjf_nr")},
             {"hyxf_nr", Str, columns::size("SMS_SYS", "hyxf_nr")},
             {"hjjf_nr", Str, columns::size("SMS_SYS", "hjjf_nr")},
             {"jsdj_nr", Str, columns::size("SMS_SYS", "jsdj_nr")},
         },
         true},
        {"Kq_Setup",
         {
             {"Sbcd", Int},
             {"Xbzt", Int},
             {"SbcdSj", Int},
             {"XbztSj", Int},
             {"Sbwqd", Bit},
             {"Sbwqd_Zt", Int},
             {"Sbwqd_Sj", Int},
             {"Xbwqt", Bit},
             {"Xbwqt_Zt", Int},
             {"Xbwqt_Sj", Int},
             {"Zmsj", Str, 7},
             {"Zmbz", Str, columns::size("Kq_Setup", "Zmbz")},
             {"NetSj", Bit},
             {"Gzr", Int},
         },
         true},

        // One sequence of bill numbers for sales and private-lesson
        // purchases: a row per number handed out.
        {"Bill_No",
         {
             {"ID", Id},
             {"Bill_Rq", Str, 19},
         }},

        {"Schema_Version", {{"Version", Int}}, true},
    };
    return t;
}

// Card numbers, the dates that lists and reports select by, and the keys the
// business methods look rows up by.
const std::vector<Index> &indexes()
{
    static const std::vector<Index> ix = {
        {"Member", "M_Hylx"},
        {"Member", "Chain_ID"},
        {"Member", "M_Idkh"},
        {"Member", "M_Lxdh"},
        {"Member", "M_Jrrq"},
        {"Member", "M_Dqrq"},
        {"Member", "M_JsrID"},
        {"Member", "M_Hjgw"},
        {"Users", "Qx_Name"},
        {"U_Qx", "Qx_Name"},
        {"Personnel", "Personnel_Mc"},
        {"Goods", "Goods_Tm"},
        {"Goods", "Goods_Lx"},
        // Two desks numbering a new category from the same identity: the
        // second insert is refused instead of sharing the number.
        {"Goods_Class", "Child_Num", true},
        {"Goods_Class", "Father_Num"},
        {"Stock", "Goods_ID,Chain_ID", true},
        {"Stock", "Chain_ID"},
        {"Ygxx", "Chain_ID,Ygxx_ID", true},
        {"Ygxx", "Ygxx_Hykh"},
        {"Kq_Xm", "Xm_Mc"},
        {"Hyjfjl", "Hyjfjl_M_Hykh"},
        {"Hyjfjl", "Hyjfjl_Rq"},
        {"Hyjfjl", "Hyjfjl_djid"},
        {"Hyjfjl", "Hyjfjl_Fkdh", true, "Hyjfjl_Fkdh <> ''"},
        {"Hylxjfjl", "Hylxjfjl_M_Hykh"},
        {"Hylxjfjl", "Hylxjfjl_rq"},
        {"Hyczjl", "Hyczjl_Hykh"},
        {"Hyczjl", "Hyczjl_Rq"},
        {"Consumption", "Consumption_id"},
        {"Consumption", "Consumption_Hykh"},
        {"Consumption", "Consumption_Spid"},
        {"StockChange", "Goods_ID"},
        {"StockChange", "Date_Time"},
        {"Exchange", "Exchange_Hykh"},
        {"Exchange", "Exchange_Rq"},
        {"Member_Sk", "M_Hykh"},
        {"Member_Sk", "Sk_Rq"},
        // A member's visits and their latest one (the long-absence lists).
        {"Member_Sk", "M_Hykh,Sk_Zt,Sk_Rq"},
        {"Member_Hk", "Ykh"},
        {"Member_Hk", "Xkh"},
        {"Member_jfjl", "Member_jfjl_Hykh"},
        {"Member_jfjl", "Member_jfjl_Rq"},
        {"Sjgl", "Sjgl_Hykh"},
        // A purchase's number names one purchase (the payment row finds it by it).
        {"Sjgl", "Sjgl_ID", true, "Sjgl_ID <> ''"},
        {"Sjgl", "Sjgl_Gmrq"},
        {"Sjgl", "Sjgl_jrrq"},
        {"Sjxf", "Sjxf_Hykh"},
        {"Sjxf", "Sjxf_rq"},
        {"Yhjfjl", "Yhjfjl_Hykh"},
        {"Yhjfjl", "Yhjfjl_Ygbh"},
        {"Yhjfjl", "Yhjfjl_rq"},
        {"Hyqj", "Hyqj_Hykh"},
        {"Hyqj", "Hyqj_Begin"},
        {"Sjtx", "Sjtx_Hykh"},
        {"Temp_Hyxx", "Date_Time"},
        {"Personnel_Tc", "Tc_Rq"},
        {"Personnel_Tc", "Tc_Hykh"},
        {"Kq_Ygqj", "Ygqj_Ygmc"},
        {"Kq_Ygqj", "Ygqj_ksrq"},
        {"Kq_Ygqkjl", "Personnel_Mc"},
        {"Kq_Ygqkjl", "Ygqkjl_rq"},
        {"UseLog", "Date_Time"},
        {"SMS_Record", "Date_Time"},
    };
    return ix;
}

// The trigger that keeps operator names unique (see ddl()).
constexpr const char *kUserNameTrigger = "trg_Users_name_ins";

QString indexName(const Index &ix)
{
    return QStringLiteral("idx_%1_%2").arg(QString::fromLatin1(ix.table), QString::fromLatin1(ix.cols).replace(QLatin1Char(','), QLatin1Char('_')));
}

QString columnDdl(const Col &c)
{
    QString s = QString::fromLatin1(c.name) + QLatin1Char(' ');
    switch (c.kind) {
    case Id: return s + QStringLiteral("integer primary key autoincrement");
    case Str: s += QStringLiteral("varchar(%1) COLLATE NOCASE").arg(c.size); break;
    case Memo: s += QStringLiteral("text COLLATE NOCASE"); break;
    case Int: s += QStringLiteral("int"); break;
    // "real" gives the column REAL affinity, so whole amounts stay decimal
    // (100.0/3 is 33.33, as with SQL Server money); the type still reads as money.
    case Money: s += QStringLiteral("money real"); break;
    case Float: s += QStringLiteral("float"); break;
    case Bit: s += QStringLiteral("bit"); break;
    case Image: return s + QStringLiteral("image");
    }
    if (c.flags & Key)
        return s + QStringLiteral(" NOT NULL PRIMARY KEY");
    if (c.flags & NotNull)
        return s + QStringLiteral(" NOT NULL");
    if (c.flags & Nullable)
        return s;
    if (c.def)
        return s + QStringLiteral(" DEFAULT ") + QString::fromLatin1(c.def);
    const bool text = c.kind == Str || c.kind == Memo;
    return s + (text ? QStringLiteral(" DEFAULT ''") : QStringLiteral(" DEFAULT 0"));
}

// Single-quoted SQL literal with embedded quotes doubled.
QString lit(const QString &v)
{
    QString s = v;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString ones(int n)
{
    return QString(n, QLatin1Char('1'));
}

// Value lists are stored one entry a line, as the list editor writes them.
QString lines(const QStringList &entries)
{
    return entries.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------
// Indexes for the reports over a chain's year: each serves a report's
// condition on the dates (and kinds) it selects by, so that a month reads
// the month's rows, not the journal. Kept apart from the indexes above;
// CREATE INDEX IF NOT EXISTS adds them to an older database at start.
const std::vector<Index> &reportIndexes()
{
    static const std::vector<Index> ix = {
        // The visits of a period, counted by day, coach or member without
        // reading the visit rows.
        {"Member_Sk", "Sk_Rq,Sk_Zt,M_Hykh,Sk_Jsjl"},
        // One branch's visits of a period (the visit details and counts, who
        // is in the studio): a month of one branch, not of the chain.
        {"Member_Sk", "Chain_Name,Sk_Zt,Sk_Rq"},
        // A coach's visits of a period, in coach order (the coach ranking
        // and details read the coaches of the list one after the other).
        {"Member_Sk", "Sk_Jsjl,Sk_Zt,Sk_Rq"},
        // What the reports read of a member per row (card type, consultant,
        // branch, name, phone), without reading the member row.
        {"Member", "M_Hykh,M_Hylx,M_Hjgw,Chain_ID,M_Hymc,M_Lxdh"},
        // A period's membership payments with their amounts (consultant ranking).
        {"Hylxjfjl", "Hylxjfjl_rq,Hylxjfjl_M_Hykh,Hylxjfjl_Ysje,Hylxjfjl_Ssje,Hylxjfjl_Yhje"},
        // The sale lines a staff member served (service ranking).
        {"Consumption", "Consumption_yg,Consumption_id"},
    };
    return ix;
}

std::vector<Index> allIndexes()
{
    std::vector<Index> all = indexes();
    all.insert(all.end(), reportIndexes().begin(), reportIndexes().end());
    return all;
}

} // namespace

ColumnType columnType(const QString &name)
{
    static const QHash<QString, ColumnType> types = [] {
        QHash<QString, ColumnType> m;
        for (const Table &t : tables()) {
            for (const Col &c : t.cols) {
                // A bit also takes 'true' and 'false': left to SQLite's affinity.
                const ColumnType type = c.kind == Str || c.kind == Memo    ? ColumnType::Text
                                        : c.kind == Image || c.kind == Bit ? ColumnType::Unknown
                                                                           : ColumnType::Number;
                const QString key = QString::fromLatin1(c.name).toLower();
                const auto it = m.constFind(key);
                m.insert(key, it == m.constEnd() || it.value() == type ? type : ColumnType::Unknown);
            }
        }
        return m;
    }();
    return types.value(name.toLower(), ColumnType::Unknown);
}

int version()
{
    return 1;
}

QStringList triggers(const std::function<QString(const QString &)> &storeOf)
{
    const auto storedIn = [&](const QString &table) { return storeOf ? storeOf(table) : table; };
    QStringList out;
    // The clients write -1 for true (SQL Server converts it to 1 on store);
    // fold every non-zero value to 1 so that it reads back as 1 and compares
    // equal to 1. The WHEN clause keeps the inner UPDATE from firing again.
    for (const Table &t : tables()) {
        const QString table = storedIn(QString::fromLatin1(t.name));
        for (const Col &c : t.cols) {
            if (c.kind != Bit)
                continue;
            const QString col = QString::fromLatin1(c.name);
            const QString when = QStringLiteral("NEW.%1 <> 0 AND NEW.%1 <> 1").arg(col);
            const QString body = QStringLiteral("BEGIN UPDATE %1 SET %2 = 1 WHERE rowid = NEW.rowid; END").arg(table, col);
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_%2_ins AFTER INSERT ON %5 WHEN %3 %4")
                       .arg(QLatin1String(t.name), col, when, body, table);
            out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_%2_upd AFTER UPDATE OF %2 ON %5 WHEN %3 %4")
                       .arg(QLatin1String(t.name), col, when, body, table);
        }
    }

    // The settings tables are read as "their first row" and written without
    // WHERE; a second row would make every reader see arbitrary values, and
    // without the row every later write would change nothing and succeed.
    for (const Table &t : tables()) {
        if (!t.oneRow)
            continue;
        const QString table = storedIn(QString::fromLatin1(t.name));
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_one_row BEFORE INSERT ON %2 "
                              "WHEN (SELECT count(*) FROM %2) > 0 "
                              "BEGIN SELECT RAISE(ABORT, '%1 holds exactly one row'); END")
                   .arg(QLatin1String(t.name), table);
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_keeps_row BEFORE DELETE ON %2 "
                              "WHEN (SELECT count(*) FROM %2) <= 1 "
                              "BEGIN SELECT RAISE(ABORT, '%1 holds exactly one row'); END")
                   .arg(QLatin1String(t.name), table);
    }

    // The texts the screens write with their own statements, held to the
    // sizes the desk holds them to, whichever client sends them, and
    // refused by the caption of their box. A stored value that an update
    // leaves as it was stays. One trigger a table and a statement kind, so
    // that each connection's schema stays small. (A plain RAISE: any
    // connection to the file can prepare it, with the dialect's functions
    // or without.)
    QStringList boundedTables;
    for (const columns::ColumnSize &c : columns::kColumnSizes)
        if (!boundedTables.contains(QLatin1String(c.table)))
            boundedTables << QString::fromLatin1(c.table);
    for (const QString &name : std::as_const(boundedTables)) {
        QString onInsert, onUpdate;
        for (const columns::ColumnSize &c : columns::kColumnSizes) {
            if (name != QLatin1String(c.table))
                continue;
            const QString col = QString::fromLatin1(c.column);
            const QString refuse = QStringLiteral("SELECT RAISE(ABORT, '%1') WHERE length(NEW.%2) > %3")
                                       .arg(packets::textSizeRefusal(QString::fromUtf8(c.caption), c.size)
                                                .replace(QLatin1Char('\''), QStringLiteral("''")),
                                            col)
                                       .arg(c.size);
            onInsert += refuse + QStringLiteral("; ");
            onUpdate += refuse + QStringLiteral(" AND NEW.%1 IS NOT OLD.%1; ").arg(col);
        }
        const QString table = storedIn(name);
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_sizes_ins BEFORE INSERT ON %2 BEGIN %3END").arg(name, table, onInsert);
        out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_sizes_upd BEFORE UPDATE ON %2 BEGIN %3END").arg(name, table, onUpdate);
    }

    // Lockers are addressed by number within their branch. The triggers
    // give the operator's text where a client statement would break that
    // or remove a locker a member rents (the unique index stays the net);
    // clearing the members first, as the system initialisation does,
    // leaves the lockers free to go.
    const QString lockerNumberTaken = QStringLiteral("SELECT RAISE(ABORT, '%1')").arg(QStringLiteral("衣柜编号已经存在，请重新输入！"));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_Ygxx_number_ins BEFORE INSERT ON Ygxx "
                          "WHEN EXISTS (SELECT 1 FROM Ygxx WHERE Chain_ID = NEW.Chain_ID AND Ygxx_ID = NEW.Ygxx_ID) "
                          "BEGIN %1; END")
               .arg(lockerNumberTaken);
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_Ygxx_number_upd BEFORE UPDATE OF Ygxx_ID, Chain_ID ON Ygxx "
                          "WHEN EXISTS (SELECT 1 FROM Ygxx WHERE Chain_ID = NEW.Chain_ID AND Ygxx_ID = NEW.Ygxx_ID "
                          "AND rowid <> NEW.rowid) BEGIN %1; END")
               .arg(lockerNumberTaken);
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_Ygxx_rented_del BEFORE DELETE ON Ygxx "
                          "WHEN coalesce(OLD.Ygxx_Hykh, '') <> '' AND EXISTS (SELECT 1 FROM Member WHERE M_Hykh = OLD.Ygxx_Hykh) "
                          "BEGIN SELECT RAISE(ABORT, '%1'); END")
               .arg(QStringLiteral("该衣柜正在租用，不能删除！"));

    // Operators find their group by name (letter case ignored, as the
    // login's join compares): a second group of a name would give them
    // either group's rights at random.
    const QString groupTaken = QStringLiteral("SELECT RAISE(ABORT, '%1')").arg(QStringLiteral("该权限组名称已经存在，请重新输入！"));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_U_Qx_name_ins BEFORE INSERT ON U_Qx "
                          "WHEN EXISTS (SELECT 1 FROM U_Qx WHERE Qx_Name = NEW.Qx_Name COLLATE NOCASE) BEGIN %1; END")
               .arg(groupTaken);
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_U_Qx_name_upd BEFORE UPDATE OF Qx_Name ON U_Qx "
                          "WHEN EXISTS (SELECT 1 FROM U_Qx WHERE Qx_Name = NEW.Qx_Name COLLATE NOCASE AND ID <> NEW.ID) "
                          "BEGIN %1; END")
               .arg(groupTaken);

    // A group without a name could not be found again, and a group in use
    // renamed to none would leave its operators without their rights.
    const QString noName = QStringLiteral("SELECT RAISE(ABORT, '%1')").arg(QStringLiteral("权限组名称不能为空！"));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_U_Qx_name_empty_ins BEFORE INSERT ON U_Qx "
                          "WHEN NEW.Qx_Name IS NULL OR trim(NEW.Qx_Name) = '' BEGIN %1; END")
               .arg(noName);
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_U_Qx_name_empty_upd BEFORE UPDATE OF Qx_Name ON U_Qx "
                          "WHEN NEW.Qx_Name IS NULL OR trim(NEW.Qx_Name) = '' BEGIN %1; END")
               .arg(noName);

    // Operators name their group, and find their rights through that name:
    // a group's rename carries into its operators, a group in use stays,
    // and an operator names a group that exists (or none).
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_U_Qx_rename AFTER UPDATE OF Qx_Name ON U_Qx "
                          "WHEN OLD.Qx_Name IS NOT NEW.Qx_Name COLLATE BINARY "
                          "BEGIN UPDATE Users SET Qx_Name = NEW.Qx_Name WHERE Qx_Name = OLD.Qx_Name; END");
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_U_Qx_in_use_del BEFORE DELETE ON U_Qx "
                          "WHEN EXISTS (SELECT 1 FROM Users WHERE Qx_Name = OLD.Qx_Name) "
                          "BEGIN SELECT RAISE(ABORT, '%1'); END")
               .arg(QStringLiteral("该权限组已经操作员在使用，不能删除！"));
    const QString noGroup = QStringLiteral("SELECT RAISE(ABORT, '%1')").arg(QStringLiteral("操作员的权限组不存在，请重新选择！"));
    const QString missingGroup = QStringLiteral("coalesce(NEW.Qx_Name, '') <> '' AND NOT EXISTS (SELECT 1 FROM U_Qx WHERE Qx_Name = NEW.Qx_Name)");
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_Users_group_ins BEFORE INSERT ON Users WHEN %1 BEGIN %2; END")
               .arg(missingGroup, noGroup);
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_Users_group_upd BEFORE UPDATE OF Qx_Name ON Users WHEN %1 BEGIN %2; END")
               .arg(missingGroup, noGroup);

    // Operators sign in by name: one name, one operator. Names that differ
    // in letter case only are different operators ("Admin" is not the
    // built-in "admin"). Triggers, not an index, so that the operator
    // lists keep the table's order.
    const QString nameTaken = QStringLiteral("SELECT RAISE(ABORT, '%1')").arg(QStringLiteral("操作员名称已经存在，请重新输入！"));
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON Users "
                          "WHEN EXISTS (SELECT 1 FROM Users WHERE U_Name = NEW.U_Name COLLATE BINARY) BEGIN %2; END")
               .arg(QLatin1String(kUserNameTrigger), nameTaken);
    out << QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_Users_name_upd BEFORE UPDATE OF U_Name ON Users "
                          "WHEN EXISTS (SELECT 1 FROM Users WHERE U_Name = NEW.U_Name COLLATE BINARY AND rowid <> NEW.rowid) "
                          "BEGIN %1; END")
               .arg(nameTaken);
    return out;
}

QStringList ddl()
{
    QStringList out;
    for (const Table &t : tables()) {
        QStringList cols;
        for (const Col &c : t.cols)
            cols << columnDdl(c);
        out << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                   .arg(QString::fromLatin1(t.name), cols.join(QStringLiteral(", ")));
    }

    for (const Index &ix : allIndexes()) {
        const QString cols = QString::fromLatin1(ix.cols);
        QString sql = QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                          .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), indexName(ix), QString::fromLatin1(ix.table), cols);
        if (ix.where)
            sql += QStringLiteral(" WHERE ") + QString::fromLatin1(ix.where);
        out << sql;
    }

    out << triggers();
    return out;
}

QList<UniqueRule> uniqueRules()
{
    // What settles the duplicates an older table may hold, so that the
    // unique index can be made.
    static const struct {
        const char *table, *cols;
        QStringList settle;
    } settles[] = {
        // A second category of a number gets the number of its own identity,
        // as the client numbers a new one (or, taken, one past every
        // identity). Goods and subcategories filed under the number cannot
        // tell which category they meant: they stay with the first.
        {"Goods_Class", "Child_Num",
         {QStringLiteral("UPDATE Goods_Class SET Child_Num = printf('%08d', ID) WHERE EXISTS (SELECT 1 FROM Goods_Class g "
                         "WHERE g.Child_Num = Goods_Class.Child_Num AND g.ID < Goods_Class.ID) AND NOT EXISTS "
                         "(SELECT 1 FROM Goods_Class g WHERE g.Child_Num = printf('%08d', Goods_Class.ID))"),
          QStringLiteral("UPDATE Goods_Class SET Child_Num = printf('%08d', ID + (SELECT max(ID) FROM Goods_Class)) "
                         "WHERE EXISTS (SELECT 1 FROM Goods_Class g WHERE g.Child_Num = Goods_Class.Child_Num "
                         "AND g.ID < Goods_Class.ID)")}},
    };
    QList<UniqueRule> out;
    for (const Index &ix : indexes()) {
        if (!ix.unique)
            continue;
        for (const auto &s : settles) {
            if (qstrcmp(s.table, ix.table) == 0 && qstrcmp(s.cols, ix.cols) == 0)
                out << UniqueRule{QString::fromLatin1(ix.table), indexName(ix), s.settle};
        }
    }
    // A second operator of a name keeps its row, password and group under
    // the name followed by its id, which the administrator can then
    // change; the first keeps the name.
    out << UniqueRule{QStringLiteral("Users"), QLatin1String(kUserNameTrigger),
                      {QStringLiteral("UPDATE Users SET U_Name = U_Name || '_' || ID WHERE EXISTS (SELECT 1 FROM Users u "
                                      "WHERE u.U_Name = Users.U_Name COLLATE BINARY AND u.rowid < Users.rowid)")}};
    return out;
}

QList<AddedColumn> addedColumns()
{
    // What an older table held in place of a column it gains.
    static const struct {
        const char *table, *column, *fill;
    } fills[] = {
        // Membership and locker payments kept the order number in the bill
        // column; a number booked on two rows of one save stays on the first.
        {"Hyjfjl", "Hyjfjl_Fkdh",
         "UPDATE Hyjfjl SET Hyjfjl_Fkdh = Hyjfjl_djid WHERE Hyjfjl_zt IN (1, 2) AND Hyjfjl_djid <> '' "
         "AND ID = (SELECT min(h.ID) FROM Hyjfjl h WHERE h.Hyjfjl_djid = Hyjfjl.Hyjfjl_djid AND h.Hyjfjl_zt IN (1, 2))"},
    };
    QList<AddedColumn> out;
    for (const Table &t : tables()) {
        for (const Col &c : t.cols) {
            if (!(c.flags & Added))
                continue;
            AddedColumn a;
            a.table = QString::fromLatin1(t.name);
            a.column = QString::fromLatin1(c.name);
            a.add << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(a.table, columnDdl(c));
            for (const auto &f : fills)
                if (a.table == QLatin1String(f.table) && a.column == QLatin1String(f.column))
                    a.add << QString::fromLatin1(f.fill);
            out << a;
        }
    }
    return out;
}

QStringList seed()
{
    return seed(QString());
}

QStringList seed(const QString &adminStoredPassword)
{
    const QString headOffice = QStringLiteral("总店");
    const QString adminGroup = QStringLiteral("系统管理员");

    QStringList out;
    out << QStringLiteral("INSERT INTO Schema_Version (Version) VALUES (%1)").arg(version());

    out << QStringLiteral("INSERT INTO Chain (Chain_ID, Chain_Name, Chain_Tel, Chain_Address, Chain_bz, Chain_Stop) "
                          "VALUES ('01', %1, '', '', '', 0)")
               .arg(lit(headOffice));

    // Every right: each string is as long as its module's item list.
    out << QStringLiteral("INSERT INTO U_Qx (Qx_Name, Qx_Hyxf, Qx_Hygl, Qx_Spgl, Qx_Ygkq, Qx_Tjbb, Qx_Xtsz, Qx_Mobile) "
                          "VALUES (%1, '%2', '%3', '%4', '%5', '%6', '%7', '%8')")
               .arg(lit(adminGroup), ones(23), ones(23), ones(6), ones(7), ones(7), ones(12), ones(22));

    out << QStringLiteral("INSERT INTO Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) "
                          "VALUES ('01', 'admin', '01', %1, %2, %3)")
               .arg(lit(headOffice), lit(adminStoredPassword), lit(adminGroup));

    // The root of the goods tree takes identity 1, so that the next category
    // the client numbers from the table's identity gets "00000002".
    out << QStringLiteral("INSERT INTO Goods_Class (ID, Father_Num, Child_Num, NoteName, Folder, FileType) "
                          "VALUES (1, '0', '00000001', %1, 0, 0)")
               .arg(lit(QStringLiteral("全部商品")));

    const struct {
        const char *name;
        const char *symbol;
    } items[] = {{"正常", "√"}, {"迟到", "迟"}, {"早退", "早"}, {"旷工", "旷"}};
    for (const auto &it : items)
        out << QStringLiteral("INSERT INTO Kq_Xm (Xm_Mc, Xm_Bz) VALUES (%1, %2)")
                   .arg(lit(QString::fromUtf8(it.name)), lit(QString::fromUtf8(it.symbol)));

    const struct {
        const char *name;
        const char *symbol;
    } leave[] = {{"事假", "事"}, {"病假", "病"}};
    for (const auto &it : leave)
        out << QStringLiteral("INSERT INTO Kq_Qjlx (Qjlx, Qjlx_Bz) VALUES (%1, %2)")
                   .arg(lit(QString::fromUtf8(it.name)), lit(QString::fromUtf8(it.symbol)));

    // System parameters: switches off, one point per yuan, common reminder
    // lead times, lockers freed automatically without a late fee.
    out << QStringLiteral(
               "INSERT INTO Xtcs (Xtcs_UseID, Xtcs_UseIDcx, Xtcs_Hyskmhcx, Xtcs_Cxlxdh, Xtcs_Hyznsk, Xtcs_Hytcsk, "
               "Xtcs_Hyxfzdqc, Xtcs_Lkcxs, Xtcs_Hyjsmm, Xtcs_ShowHyxx, Xtcs_Hyxfjf, Xtcs_Jsrjf, Xtcs_Dhjf, Xtcs_Dhhj, "
               "Xtcs_Hydqtx, Xtcs_Ygdqtx, Xtcs_Hysrtx, Xtcs_Lftx, Xtcs_Qzkk, Xtcs_Sksj, Xtcs_Sjtx, Xtcs_Ygdqzt, "
               "Xtcs_Ygdqje, Fkfs, Goods_Dw, Personnel_Zw, Jsxq, Xxly, jfbz_add, jfbz_dec) "
               "VALUES (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 3, 3, 30, 0, 0, 1, 0, 0, "
               "%1, %2, %3, %4, %5, %6, %7)")
               .arg(lit(lines({QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("微信"), QStringLiteral("支付宝")})),
                    lit(lines({QStringLiteral("个"), QStringLiteral("瓶"), QStringLiteral("件"), QStringLiteral("次"), QStringLiteral("盒")})),
                    lit(lines({QStringLiteral("前台"), QStringLiteral("店长")})),
                    lit(lines({QStringLiteral("减脂塑形"), QStringLiteral("增强体质"), QStringLiteral("舒缓减压"), QStringLiteral("康复调理")})),
                    lit(lines({QStringLiteral("朋友介绍"), QStringLiteral("网络"), QStringLiteral("路过"), QStringLiteral("传单")})),
                    lit(lines({QStringLiteral("活动奖励"), QStringLiteral("积分补录")})),
                    lit(lines({QStringLiteral("积分兑换"), QStringLiteral("积分扣除")})));

    out << QStringLiteral(
               "INSERT INTO SMS_SYS (SMS_Name, SMS_Pass, net, Auto_dl, hysr, hyjf, hyxf, hjjf, jsdj, "
               "hysr_nr, hyjf_nr, hyxf_nr, hjjf_nr, jsdj_nr) "
               "VALUES ('', '', 0, 0, 0, 0, 0, 0, 0, %1, %2, %3, %4, %5)")
               .arg(lit(QStringLiteral("尊敬的<会员姓名>，祝您生日快乐！")),
                    lit(QStringLiteral("尊敬的<会员姓名>，您本次储值<交费金额>元，卡内余额<卡内余额>元。")),
                    lit(QStringLiteral("尊敬的<会员姓名>，您本次消费<消费金额>元，卡内余额<卡内余额>元，当前积分<当前积分>分。")),
                    lit(QStringLiteral("尊敬的<会员姓名>，您已办理<会员类型>，到期日期<到期日期>。")),
                    lit(QStringLiteral("尊敬的<会员姓名>，您于<当前日期> <当前时间>健身登记成功，剩余次数<可用次数>。")));

    // The rules dialog's own starting values; no weekly rest day.
    out << QStringLiteral(
               "INSERT INTO Kq_Setup (Sbcd, Xbzt, SbcdSj, XbztSj, Sbwqd, Sbwqd_Zt, Sbwqd_Sj, Xbwqt, Xbwqt_Zt, "
               "Xbwqt_Sj, Zmsj, Zmbz, NetSj, Gzr) "
               "VALUES (0, 0, 30, 10, 1, 0, 30, 1, 0, 30, '0000000', %1, 0, 480)")
               .arg(lit(QStringLiteral("休")));
    return out;
}

} // namespace schema
