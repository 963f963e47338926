#pragma once
// Rules that the clients and the server apply alike, so that what the
// desk shows and what the server decides cannot drift apart.

#include "contract/Money.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace rules {

// The weekdays set in a card type's seven-flag text ("1010100", Monday
// first) as the short names "一" ... "日".
QStringList weekdayNames(const QString &flags);

// The text, trimmed, when it can name a file inside its folder (a card
// number names the member's photo and fingerprint files): not empty, no
// separators, no "..", no control characters. Empty otherwise.
QString safeFileStem(const QString &text);

// The largest amount a money box takes and a membership save books:
// 99,999,999.99, more than a studio takes in one payment, and small
// enough that every sum and difference of such amounts stays exact.
Money maxAmount();
// -maxAmount() <= amount <= maxAmount().
bool amountInRange(Money amount);
// The refusal of an amount outside that range.
QString amountRefusal();
// The refusal of a total composed of amounts (rent plus deposit, a price
// times a count) beyond maxAmount(), naming the total (`what`, "金额合计"),
// its figure and the limit; empty when it fits. A total too large to be
// worked out at all is passed as std::nullopt.
QString totalRefusal(const QString &what, std::optional<Money> total);

// The most visits, days, lessons or pieces one save books: more than any
// studio sells at once, and few enough that a price times a count stays an
// amount and today plus a count of days stays a date.
inline constexpr int kMaxCount = 100000;
// 0 <= n <= kMaxCount.
inline bool countInRange(qint64 n) { return n >= 0 && n <= kMaxCount; }
// The refusal of a count beyond kMaxCount; `what` names it ("购买数量").
QString countRefusal(const QString &what);

// How a membership payment settles its difference, due - paid: when less
// is paid, the difference is a discount, the member's debt, or partly
// each (0 <= discount <= difference); when more is paid, the whole payment
// is kept and the surplus is booked as a negative discount (discount ==
// difference), never as a negative debt that would cancel other debts;
// when they agree there is no discount. Joining and renewing share it.
bool discountFits(Money due, Money paid, Money discount);
// The refusal when discountFits() is false.
QString discountRefusal();

// The refusal of a save from a desk too old to say what it read: without
// the member's terms as its screen showed them, a change cannot be booked
// relative to the stored row, and reopening the screen would not help.
// `what` names the save ("会籍续费").
QString outdatedDeskRefusal(const QString &what);

} // namespace rules
