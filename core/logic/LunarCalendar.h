#pragma once
// Chinese lunar calendar for the lunar years 1901 to 2050, used to remind and
// greet members whose birthday is kept as a lunar "MM-DD", plus a few Chinese
// date formats.
//
// The conversion works from tables of that range only: solar days from
// 1901-01-01 up to the last day of lunar 2050 (2051-02-10). Outside it,
// GetLunarDate reports false and FormatDate form 1 gives an empty text.

#include <QDate>
#include <QDateTime>
#include <QString>

// The month after which the leap month of the year comes; 0 for none (also
// for years outside the table).
int GetLeapMonth(int iLunarYear);

// Low 16 bits: days of the month (29 or 30); high 16 bits: days of the leap
// month that follows it, 0 when it is not the leap month. Years up to 1900
// give 30; years after 2050 give 0.
quint32 LunarMonthDays(int iLunarYear, int iLunarMonth);

// Days of the lunar year, leap month included; 0 for years outside the table.
int LunarYearDays(int iLunarYear);

// Whole days from start to end, the fraction truncated toward zero. Times
// are taken as wall-clock values, as the calendar sees them.
int CalcDateDiff(const QDateTime &StartDate, const QDateTime &EndDate);
int CalcDateDiff(const QDate &StartDate, const QDate &EndDate);

// The lunar date of InDate. A day in a leap month is reported with the
// month number it repeats, unmarked. False (and zeros) outside the table.
bool GetLunarDate(int &iYear, int &iMonth, int &iDay, const QDate &InDate);

// 1: lunar "MM-DD"; 2: "yyyy-MM-d"; 3: "yyyy/MM/d"; 4: "yyyy年MM月d日";
// 5 and 6: form 4 written in Chinese digits; any other form: empty.
QString FormatDate(int Format, const QDate &Date);
