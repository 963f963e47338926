#pragma once

#include <QList>
#include <QString>

namespace mssql {

enum class TokKind {
    End,         // after the last token
    Ident,       // plain identifier or keyword, as written
    QuotedIdent, // [name] or "name", text holds the name itself
    String,      // '...' or N'...', text holds the body exactly as written ('' kept)
    Number,      // integer or decimal literal, as written
    Variable,    // @name or @@name, as written
    Op           // punctuation and operators: ( ) , . ; + - * / % = <> != < > <= >= !< !> ~ & | ^
};

struct Token {
    TokKind kind = TokKind::End;
    QString text;
    int pos = 0; // offset of the token in the source text

    bool isOp(const char *op) const { return kind == TokKind::Op && text == QLatin1String(op); }
    // Keywords are plain identifiers compared case-insensitively.
    bool isWord(const char *word) const
    {
        return kind == TokKind::Ident && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
};

// Splits SQL text into tokens; comments (-- and nested /* */) are dropped.
// On an unterminated literal, bracket or comment, or a character that has no
// meaning in the dialect, returns false with a readable *error.
bool tokenize(const QString &sql, QList<Token> *tokens, QString *error);

} // namespace mssql
