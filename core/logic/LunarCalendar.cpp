#include "core/logic/LunarCalendar.h"

// Month table: one word per lunar year. A set bit is a month of 30 days, a
// clear bit one of 29. Without a leap month, month m is bit 16 - m. With a
// leap month after month L, months 1..L use bit 16 - m, the leap month bit
// 15 - L and months L+1..12 bit 15 - m. Content: the published calendar
// (the tests compare every day of the range with an independent converter).
namespace {

constexpr int FirstYear = 1901;
constexpr int LastYear = 2050;

// Month lengths of the lunar years 1901 to 2050, one word per year (see the
// bit layout above). Ten years a line; the first line starts at 1901.
const quint16 LunarMonthTable[150] = {
    0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8, 0x56A0, 0x9AD0, 0x4AE8, 0x4AE0, // 1901
    0xA4D8, 0xA4D0, 0xD250, 0xD528, 0xB540, 0xD6A0, 0x96D0, 0x95B0, 0x49B8, 0x4970, // 1911
    0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA8, 0x2B60, 0x9570, 0x4978, 0x4970, 0x64B0, // 1921
    0xD4A0, 0xEA50, 0x6B48, 0x5AD0, 0x2B60, 0x9370, 0x92E0, 0xC968, 0xC950, 0xD4A0, // 1931
    0xDA50, 0xB550, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, 0xB4A8, 0x6CA0, // 1941
    0xB550, 0x55A8, 0x4DA0, 0xA5D0, 0x52B8, 0x52D0, 0xA950, 0xE950, 0x6AA0, 0xAD50, // 1951
    0xAB50, 0x4B60, 0xA570, 0xA570, 0x5260, 0xE930, 0xD950, 0x5AA8, 0x56A0, 0x96D0, // 1961
    0x4AE8, 0x4AD0, 0xA4D0, 0xD268, 0xD250, 0xD528, 0xB540, 0xB5A0, 0x96D0, 0x95B0, // 1971
    0x49B0, 0xA4B8, 0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA0, 0xAB60, 0x9570, 0x4978, // 1981
    0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6B28, 0x5AC0, 0xAB60, 0x9368, 0x92E0, 0xC960, // 1991
    0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, // 2001
    0xB4A0, 0xB550, 0xAD50, 0x55A8, 0x4BA0, 0xA5B0, 0x52B8, 0x52B0, 0xA930, 0x74A8, // 2011
    0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0xA4E0, 0xD260, 0xE930, 0xD530, 0x5AA0, // 2021
    0x6B50, 0x96D0, 0x4AE8, 0x4AD0, 0xA4D0, 0xD258, 0xD250, 0xD520, 0xDAA0, 0xB5A0, // 2031
    0x56D0, 0x4AD8, 0x49B0, 0xA4B8, 0xA4B0, 0xAA50, 0xB528, 0x6D20, 0xADA0, 0x55B0, // 2041
};

// Leap months, two years a byte: high nibble for the year 1901 + 2i, low
// nibble for the year after it; 0 means no leap month that year.
const quint8 LunarLeapTable[75] = {
    0x00, 0x50, 0x04, 0x00, 0x20, 0x60, 0x05, 0x00, 0x20, 0x70, 0x05, 0x00, 0x40, 0x02, 0x06, // 1901
    0x00, 0x50, 0x03, 0x07, 0x00, 0x60, 0x04, 0x00, 0x20, 0x70, 0x05, 0x00, 0x30, 0x80, 0x06, // 1931
    0x00, 0x40, 0x03, 0x07, 0x00, 0x50, 0x04, 0x08, 0x00, 0x60, 0x04, 0x0A, 0x00, 0x60, 0x05, // 1961
    0x00, 0x30, 0x80, 0x05, 0x00, 0x40, 0x02, 0x07, 0x00, 0x50, 0x04, 0x09, 0x00, 0x60, 0x04, // 1991
    0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0xB0, 0x06, 0x00, 0x50, 0x02, 0x07, 0x00, 0x50, 0x03, // 2021
};

bool inTable(int year) { return year >= FirstYear && year <= LastYear; }

int monthBit(int year, int bit) { return (LunarMonthTable[year - FirstYear] >> bit) & 1; }

// 1901-01-01, day 0 of the conversion: lunar 1900, month 11, day 11.
QDate epoch() { return QDate(1901, 1, 1); }
// Lunar 1900 month 11 runs to day 29 (19 days after the epoch), month 12
// has 30 days, so lunar 1901-01-01 is 49 days after the epoch.
constexpr int DaysToLunar1901 = 49;

} // namespace

int GetLeapMonth(int iLunarYear)
{
    if (!inTable(iLunarYear))
        return 0;
    const int offset = iLunarYear - FirstYear;
    const quint8 pair = LunarLeapTable[offset / 2];
    return offset % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

quint32 LunarMonthDays(int iLunarYear, int iLunarMonth)
{
    if (iLunarYear < FirstYear)
        return 30;
    if (iLunarYear > LastYear || iLunarMonth < 1 || iLunarMonth > 12)
        return 0;
    const int leap = GetLeapMonth(iLunarYear);
    quint32 low;
    quint32 high = 0;
    if (leap == 0 || iLunarMonth <= leap)
        low = 29 + monthBit(iLunarYear, 16 - iLunarMonth);
    else
        low = 29 + monthBit(iLunarYear, 15 - iLunarMonth);
    if (leap != 0 && iLunarMonth == leap)
        high = 29 + monthBit(iLunarYear, 15 - leap);
    return (high << 16) | low;
}

int LunarYearDays(int iLunarYear)
{
    if (!inTable(iLunarYear))
        return 0;
    int days = 0;
    for (int m = 1; m <= 12; ++m) {
        const quint32 v = LunarMonthDays(iLunarYear, m);
        days += int(v & 0xFFFF) + int(v >> 16);
    }
    return days;
}

int CalcDateDiff(const QDateTime &StartDate, const QDateTime &EndDate)
{
    // Wall-clock difference: whole days between the dates plus the
    // difference of the times of day, so a daylight-saving change in
    // between does not shift the result.
    const qint64 ms = qint64(StartDate.date().daysTo(EndDate.date())) * 86400000
        + StartDate.time().msecsTo(EndDate.time());
    return int(ms / 86400000); // C++ division truncates toward zero
}

int CalcDateDiff(const QDate &StartDate, const QDate &EndDate)
{
    return int(StartDate.daysTo(EndDate));
}

bool GetLunarDate(int &iYear, int &iMonth, int &iDay, const QDate &InDate)
{
    iYear = iMonth = iDay = 0;
    if (!InDate.isValid())
        return false;
    qint64 n = epoch().daysTo(InDate);
    if (n < 0)
        return false;
    if (n <= 18) {
        iYear = 1900, iMonth = 11, iDay = int(n) + 11;
        return true;
    }
    if (n < DaysToLunar1901) {
        iYear = 1900, iMonth = 12, iDay = int(n) - 18;
        return true;
    }
    n -= DaysToLunar1901;
    int year = FirstYear;
    while (year <= LastYear && n >= LunarYearDays(year)) {
        n -= LunarYearDays(year);
        ++year;
    }
    if (year > LastYear)
        return false;
    for (int month = 1; month <= 12; ++month) {
        const quint32 v = LunarMonthDays(year, month);
        const int days = int(v & 0xFFFF);
        const int leapDays = int(v >> 16);
        if (n < days) {
            iYear = year, iMonth = month, iDay = int(n) + 1;
            return true;
        }
        n -= days;
        if (leapDays != 0) {
            if (n < leapDays) {
                iYear = year, iMonth = month, iDay = int(n) + 1;
                return true;
            }
            n -= leapDays;
        }
    }
    return false; // not reached: the year's days were checked above
}

namespace {

QString withDigits(const QString &text, const QString &digits)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += (c >= u'0' && c <= u'9') ? digits.at(c.unicode() - u'0') : c;
    return out;
}

QString chineseForm(const QDate &d)
{
    return QStringLiteral("%1年%2月%3日")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day());
}

} // namespace

QString FormatDate(int Format, const QDate &Date)
{
    if (!Date.isValid())
        return QString();
    switch (Format) {
    case 1: {
        int y, m, d;
        if (!GetLunarDate(y, m, d, Date))
            return QString();
        return QStringLiteral("%1-%2").arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
    }
    case 2:
    case 3: {
        const QChar sep = Format == 2 ? u'-' : u'/';
        return QStringLiteral("%1%2%3%2%4")
            .arg(Date.year(), 4, 10, QLatin1Char('0'))
            .arg(sep)
            .arg(Date.month(), 2, 10, QLatin1Char('0'))
            .arg(Date.day());
    }
    case 4:
        return chineseForm(Date);
    case 5:
        return withDigits(chineseForm(Date), QStringLiteral("○一二三四五六七八九"));
    case 6:
        return withDigits(chineseForm(Date), QStringLiteral("零壹贰叁肆伍陆柒捌玖"));
    default:
        return QString();
    }
}
