#pragma once
// The payment journal's kinds in client SQL: the kind text computed by the
// query, with each text quoted as every literal is.

#include "contract/JournalKind.h"
#include "core/logic/sql/SqlQuote.h"

// "case <column> when 1 then '购买会籍' … when 9 then '会员消费' else '' end".
inline QString journalKindCase(const QString &column)
{
    QString s = QStringLiteral("case ") + column;
    for (JournalKind k : kNamedJournalKinds)
        s += QStringLiteral(" when ") + SqlNumber(journalKindValue(k)) + QStringLiteral(" then ") + QuotedStr(journalKindText(k));
    return s + QStringLiteral(" else '' end");
}

// The kind's value in SQL text.
inline QString SqlNumber(JournalKind k)
{
    return SqlNumber(journalKindValue(k));
}
