#pragma once
// The kinds of the payment journal Hyjfjl (its column Hyjfjl_zt), one list
// for the server that writes the rows and the programs that read them. The
// value is what the column stores; the text is the kind as the screens
// name it (the query column jfsm).

#include <QString>
#include <QStringList>

#include <initializer_list>

enum class JournalKind : int {
    Membership = 1,        // "购买会籍": a new member's or a renewal's payment
    LockerRental = 2,      // "出租衣柜": rent, deposit and late fee of a locker
    MembershipRefund = 3,  // "会籍退费"
    TopUp = 4,             // "储值卡充值"
    StoredValueRefund = 5, // "储值卡退费"
    Repayment = 6,         // "会员还款": a member pays back a debt
    Lesson = 7,            // "购买私教": a private-lesson package
    LockerReturn = 8,      // "衣柜退柜": the deposit paid back
    Sale = 9,              // "会员消费": a goods sale (or return) bill
    // Listed with the sales wherever a bill's lines are read; no program
    // of the suite writes it, and it has no text of its own.
    SaleOther = 10,
};

// The value of Hyjfjl_zt.
constexpr int journalKindValue(JournalKind k)
{
    return static_cast<int>(k);
}

// The kinds with a text, in the order of their values: Membership first.
inline constexpr JournalKind kNamedJournalKinds[] = {
    JournalKind::Membership, JournalKind::LockerRental, JournalKind::MembershipRefund,
    JournalKind::TopUp,      JournalKind::StoredValueRefund, JournalKind::Repayment,
    JournalKind::Lesson,     JournalKind::LockerReturn, JournalKind::Sale};

// The kind's text ("购买会籍" ...); empty for a kind without one.
inline QString journalKindText(JournalKind k)
{
    switch (k) {
    case JournalKind::Membership: return QStringLiteral("购买会籍");
    case JournalKind::LockerRental: return QStringLiteral("出租衣柜");
    case JournalKind::MembershipRefund: return QStringLiteral("会籍退费");
    case JournalKind::TopUp: return QStringLiteral("储值卡充值");
    case JournalKind::StoredValueRefund: return QStringLiteral("储值卡退费");
    case JournalKind::Repayment: return QStringLiteral("会员还款");
    case JournalKind::Lesson: return QStringLiteral("购买私教");
    case JournalKind::LockerReturn: return QStringLiteral("衣柜退柜");
    case JournalKind::Sale: return QStringLiteral("会员消费");
    case JournalKind::SaleOther: break;
    }
    return QString();
}

// The texts of kNamedJournalKinds, kind 1 first (the kind pickers list
// them so; item k is kind k + 1).
inline QStringList journalKindTexts()
{
    QStringList texts;
    for (JournalKind k : kNamedJournalKinds)
        texts << journalKindText(k);
    return texts;
}

// The values for an SQL list: journalKindValues({Sale, SaleOther}) == "9, 10".
inline QString journalKindValues(std::initializer_list<JournalKind> kinds)
{
    QStringList values;
    for (JournalKind k : kinds)
        values << QString::number(journalKindValue(k));
    return values.join(QStringLiteral(", "));
}
