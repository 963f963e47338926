#pragma once
// The statements of private lessons as the client sends them (SQL Server
// dialect): the use dialog's packages, the front desk's lesson lists, the
// private-lesson page's queries, delete, change of coach and expiry.
// Typed values always go in through QuotedStr / LikeStr.

#include <QString>
#include <QStringList>

namespace lessons {

// The use dialog's packages (CDS_Sjmx): the card's packages with lessons
// left, newest first.
QString usablePackagesSql(const QString &card);
// The front desk's package list (CDS_Sjjl): by coach, item and expiry.
QString deskPackagesSql(const QString &card);
// The front desk's lesson-use list (CDS_Sjxf), newest first.
QString deskUsesSql(const QString &card);

// The purchases page's query bar; an empty coach or item is "all".
struct PageFilter {
    QString from, to;    // "yyyy-MM-dd", both ends included
    QString text;        // 查询条件, blank for none
    QString coach, item;
};
QString summarySql(const PageFilter &f);
// The summary row's purchases: that card in the date range, no other filter.
QString cardPurchasesSql(const QString &card, const QString &from, const QString &to);
QString detailSql(const PageFilter &f);

// The member page "私教综合查询": usable members of the operator's branch
// (memberSql: the base member query, ending in "where 1=1 "), a non-blank
// text in card, name, remark, initials or phone, and by the list choice.
enum class MemberList { Bought = 0, NeverBought = 1, BoughtNeverUsed = 2 };
QString memberPageSql(const QString &memberSql, const QString &chainId, const QString &text, MemberList list);

// The purchase the page deletes, from its detail row.
struct DeletedPurchase {
    int id = 0;          // Sjgl.ID
};
// One Exe_SQL batch: a stored-value purchase's amount back onto the
// balance, its kind-7 payment rows, the package. Only a purchase no
// lesson was taken from (Sjgl_Sysl not below Sjgl_Sl, as stored) is
// deleted: deleting a used one would pay back lessons the member had.
QStringList deletePurchaseStatements(const DeletedPurchase &p);
// Whether the purchase is still there after that batch (a count "n"): the
// batch leaves one that was used since the page read it.
QString purchaseLeftSql(int id);
// The refusal for a purchase lessons were taken from.
QString usedPurchaseRefusal();
QString deletePurchaseLog(const QString &card, const QString &coach);

// A change of coach for one member (card) or for all (empty card).
QString coachChangeSql(const QString &card, const QString &oldCoach, const QString &newCoach);
QString coachChangeLog(const QString &oldCoach, const QString &newCoach);
// A new expiry for one purchase.
QString expirySql(int id, const QString &date);
QString expiryLog(const QString &oldExpiry, const QString &newExpiry);

// The item editor's save: a new item (id 0) or the item's new name and
// price (a "0.00" text).
QString itemSaveSql(int id, const QString &name, const QString &price);
// The item list "私教项目" in the order the items were made, and the delete of one.
QString itemListSql();
QString itemDeleteSql(int id);

} // namespace lessons
