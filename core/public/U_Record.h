#pragma once
// The values a receipt is printed from. The screens fill them after their
// operation has been saved and hand them to the receipt routines by const
// reference; text fields are printed as they stand (the callers format the
// amounts).

#include <QString>

// The receipt settings of section "xp" of SysSetup.ini.
struct TPrint_Record {
    QString bt1;   // first title line, printed enlarged
    QString bt2;   // second title line
    QString P_Name; // spooler name of the receipt printer
    QString jz1;   // footer lines
    QString jz2;
    int XP_KH = 8; // line feeds after each copy
    int fs = 1;    // copies
    bool XP_Image1 = false; // a logo is printed at the top (path non-empty)
    bool XP_Image2 = false; // a QR picture is printed at the end (path non-empty)
    QString Image_Str1;
    QString Image_Str2;
    bool P_lxdh = false; // print the member's phone number
    bool qx = true;
};

// Check-in.
struct TPrint_Jsdj {
    QString hykh, hymc, hylx, lxdh, sycs, dqrq, rq;
    int P_sl = 1; // copies
    QString u_name;
};

// Private-lesson use.
struct TPrint_Sjxf {
    QString hykh, hymc, hylx, lxdh, jlmc, xmmc, sl, sysl, rq, bz, u_name;
};

// Locker rental, renewal and return.
struct TPrint_Ygcz {
    QString hykh, hymc, hylx, lxdh, ygbh, ygmc, yj, zj, zje, znj, rq_Begin, rq_End, fkfs, rq, bz, zt, u_name;
};

// Private-lesson purchase.
struct TPrint_Gmsj {
    QString hykh, hymc, hylx, lxdh, jlmc, xmmc, dj, sl, zje;
    double ssje = 0; // Currency
    QString fkfs, rq, bz, dqrq, u_name;
};

// Membership fee for a new member or a renewal.
struct TPrint_Hjjf {
    QString hykh, hymc, hylx, lxdh, ts, cs, kkrq, dqrq;
    double ysje = 0, ssje = 0, yhje = 0; // Currency
    QString fkfs, bz, rq, u_name, ID;
};

// Stored-value top-up.
struct TPrint_Czjf {
    QString hykh, hymc, hylx, lxdh;
    double crje = 0, sfje = 0; // Currency
    QString fkfs, jfrq, czy, bz;
};
