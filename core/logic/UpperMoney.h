#pragma once
// Amounts written in Chinese capitals, as printed on receipts and payment
// slips: every digit with its unit, zeros included, then "整".

#include <QString>

// 1205.5 gives "壹仟贰佰零拾伍元伍角零分整"; 0 gives "零元零角零分整";
// a negative amount gets "负" in front. The amount is rounded to the fen.
// Places beyond 仟亿 (one trillion and more) carry no unit; a value that
// is not a finite number gives an empty text.
QString UpperMoney(double small);
