#pragma once
// Rules that the clients and the server apply alike, so that what the
// desk shows and what the server decides cannot drift apart.

#include <QString>
#include <QStringList>

namespace rules {

// The weekdays set in a card type's seven-flag text ("1010100", Monday
// first) as the short names "一" ... "日".
QStringList weekdayNames(const QString &flags);

// The text, trimmed, when it can name a file inside its folder (a card
// number names the member's photo and fingerprint files): not empty, no
// separators, no "..", no control characters. Empty otherwise.
QString safeFileStem(const QString &text);

} // namespace rules
