#pragma once
// A decimal number's shortest text, as the desk and the server both write
// it: the digits a fixed-point text carries past what the value needs go.
// Inline: the dialect's sources also build without the contract's library.

#include <QString>

namespace numbertext {

// `fixed` ("12.5000", "-0.0000", "100") without the zeros that end its
// fraction and without a point left bare; "-0" reads "0". A text without a
// point is a whole number and stays as it is.
inline QString trimmed(QString fixed)
{
    if (fixed.contains(QLatin1Char('.'))) {
        while (fixed.endsWith(QLatin1Char('0')))
            fixed.chop(1);
        if (fixed.endsWith(QLatin1Char('.')))
            fixed.chop(1);
    }
    return fixed == QLatin1String("-0") ? QStringLiteral("0") : fixed;
}

} // namespace numbertext
