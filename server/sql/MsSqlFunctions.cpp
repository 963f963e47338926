// The SQL functions that give translated statements SQL Server's meaning on
// SQLite. Every one returns NULL for a NULL argument, as SQL Server does, and
// reports SQL Server's conversion errors instead of guessing.

#include "server/sql/MsSqlDialect.h"
#include "contract/NumberText.h"
#include "server/sql/MsSqlDates.h"

#include <QDateTime>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace mssql {

namespace {

using Now = std::function<QDateTime()>;

// Callers test for NULL before converting: asNumber() and asDate() have no NULL case and would
// take it for empty text, giving 0 or the base date.
bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// Tells whether one NULL argument settles the answer. The functions that use it return NULL before
// any conversion runs, so a NULL beside an unconvertible text gives NULL and not a conversion
// error.
bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return true;
    return false;
}

QString rawText(sqlite3_value *v)
{
    // The text is fetched before the byte count, because sqlite3_value_text() may convert the
    // value and sqlite3_value_bytes() then reports the length of the converted UTF-8. A null
    // pointer becomes a null QString, which the callers treat as empty.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

// A float as SQL Server shows it in text: no exponent for ordinary amounts,
// no trailing zeros, at most 15 significant digits.
QString realText(double d)
{
    // Zero leaves early because the digit count below takes a logarithm; this also turns a
    // negative zero into a plain "0".
    if (d == 0)
        return QStringLiteral("0");
    if (std::fabs(d) >= 1e15 || std::fabs(d) < 1e-6)
        return QString::number(d, 'g', 15);
    // Decimals are what the integer digits leave of 15. For 1234.5 the logarithm is about 3.09, so
    // there are 4 integer digits and 11 decimals before trimming; for 0.5 there are none and all
    // 15 go to decimals.
    const int intDigits = std::fabs(d) >= 1 ? int(std::floor(std::log10(std::fabs(d)))) + 1 : 0;
    return numbertext::trimmed(QString::number(d, 'f', std::max(0, 15 - intDigits)));
}

// Implicit conversion to varchar.
QString asText(sqlite3_value *v)
{
    // Integers keep every digit, while floats go through realText() so that joined or cut text
    // shows no binary noise. Blobs are read as UTF-8 text. The string functions use this, so
    // left(12345, 2) works on '12345' and gives '12'.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return realText(sqlite3_value_double(v));
    default:
        return rawText(v);
    }
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    // The UTF-8 buffer dies when this function returns, so SQLITE_TRANSIENT makes SQLite take its
    // own copy. resultError() needs no such flag, since sqlite3_result_error() copies the message
    // by itself.
    const QByteArray utf8 = s.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// A converted number that remembers whether it was whole. isInt decides which of i and d holds the
// value, so read d directly only when isInt is false and otherwise use real().
struct Number {
    bool isInt = false;
    qint64 i = 0;
    double d = 0;
    double real() const { return isInt ? double(i) : d; }
};

bool textToNumber(const QString &raw, Number *n)
{
    const QString t = raw.trimmed();
    if (t.isEmpty()) { // SQL Server converts '' to 0
        n->isInt = true;
        n->i = 0;
        return true;
    }
    // Whole numbers are tried first so that they keep all 64 bits. '12' becomes an integer and
    // '12.0' a float; a run of digits too long for 64 bits fails here, passes the pattern below
    // and also becomes a float.
    bool ok = false;
    const qint64 i = t.toLongLong(&ok);
    if (ok) {
        n->isInt = true;
        n->i = i;
        return true;
    }
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!decimal.match(t).hasMatch())
        return false;
    n->isInt = false;
    n->d = t.toDouble(&ok);
    return ok;
}

// Implicit conversion to a number; false (with the SQL Server message set
// on ctx) when the text is not a number.
bool asNumber(sqlite3_context *ctx, sqlite3_value *v, Number *n, const char *typeName = "int")
{
    // Only text and blobs need parsing. When this returns false the error is already set on ctx,
    // so the caller must return at once without setting another result. typeName only fills in the
    // message and does not change the conversion.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n->isInt = true;
        n->i = sqlite3_value_int64(v);
        return true;
    case SQLITE_FLOAT:
        n->isInt = false;
        n->d = sqlite3_value_double(v);
        return true;
    default: {
        const QString t = rawText(v);
        if (textToNumber(t, n))
            return true;
        resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data type %2.")
                             .arg(t, QString::fromLatin1(typeName)));
        return false;
    }
    }
}

bool asInt(sqlite3_context *ctx, sqlite3_value *v, qint64 *out)
{
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. As with asNumber(), false
    // means the error is already on ctx.
    Number n;
    if (!asNumber(ctx, v, &n))
        return false;
    if (n.isInt) {
        *out = n.i;
        return true;
    }
    // The bound lies just below 2^63 (about 9.22e18). Casting a larger, infinite or NaN double to
    // qint64 would be undefined behaviour.
    if (!std::isfinite(n.d) || std::fabs(n.d) > 9.2e18) {
        resultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type int."));
        return false;
    }
    *out = qint64(std::trunc(n.d));
    return true;
}

// A date value: date-like text, or a number of days from 1900-01-01.
bool asDate(sqlite3_value *v, dates::Parsed *out)
{
    // hasDate and hasTime record which halves the value really had; callers use them to choose
    // between the date-only and the full text form. A number counts as having both, even when it
    // is whole.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out->value = dates::fromDayNumber(sqlite3_value_double(v));
        out->hasDate = true;
        out->hasTime = true;
        return out->value.isValid();
    default: {
        const QString text = rawText(v);
        if (text.trimmed().isEmpty()) {
            // SQL Server reads '' as its base date; our "no date" is ''.
            out->value = dates::fromDayNumber(0);
            out->hasDate = true;
            out->hasTime = false;
            return true;
        }
        return dates::parse(text, out);
    }
    }
}

bool asDateOrError(sqlite3_context *ctx, sqlite3_value *v, dates::Parsed *out)
{
    // Puts the conversion error on ctx itself, so a caller that gets false only has to return.
    if (asDate(v, out))
        return true;
    resultError(ctx, QStringLiteral("Conversion failed when converting date and/or time from character string."));
    return false;
}

bool isTextual(sqlite3_value *v)
{
    // Blobs count as text here, in line with asNumber() and asText(), which both read them as
    // characters.
    const int t = sqlite3_value_type(v);
    return t == SQLITE_TEXT || t == SQLITE_BLOB;
}

double roundHalfAway(double x, int decimals)
{
    // Scales, rounds and scales back. For 0.125 with 2 decimals, 12.5 rounds to 13 and gives 0.13;
    // std::round takes halves away from zero, so -0.125 gives -0.13.
    const double p = std::pow(10.0, decimals);
    const double scaled = x * p;
    // Near 9e15 a double has no room left for a fraction, so rounding could change nothing and
    // scaling could only add error. Such values, and those whose scaling overflows, come back as
    // they were.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9e15)
        return x;
    return std::round(scaled) / p;
}

// ---- the functions ----

void fnGetdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The clock is the std::function that registerFunctions() attached to this SQL function as its
    // user data; SQLite owns it and keeps it alive for as long as the function is registered.
    const Now *now = static_cast<const Now *>(sqlite3_user_data(ctx));
    resultText(ctx, dates::toText((*now)(), true));
}

void fnLeft(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    // The count is checked for a negative value because QString::left() would not report one. A
    // count beyond the text's length returns the whole text, and the cap at the int maximum keeps
    // huge counts in range.
    qint64 n = 0;
    if (!asInt(ctx, argv[1], &n))
        return;
    if (n < 0)
        return resultError(ctx, QStringLiteral("Invalid length parameter passed to the left function."));
    resultText(ctx, asText(argv[0]).left(qsizetype(std::min<qint64>(n, std::numeric_limits<int>::max()))));
}

void fnRight(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!asInt(ctx, argv[1], &n))
        return;
    if (n < 0)
        return resultError(ctx, QStringLiteral("Invalid length parameter passed to the right function."));
    resultText(ctx, asText(argv[0]).right(qsizetype(std::min<qint64>(n, std::numeric_limits<int>::max()))));
}

void fnSubstring(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 start = 0, len = 0;
    if (!asInt(ctx, argv[1], &start) || !asInt(ctx, argv[2], &len))
        return;
    if (len < 0)
        return resultError(ctx, QStringLiteral("Invalid length parameter passed to the substring function."));
    const QString s = asText(argv[0]);
    // Positions before 1 count towards the length, as in SQL Server.
    qint64 end = start + len; // one past the last position
    // Reading starts at 1 at the earliest, while end still counts from the requested start. For
    // substring('abcdef', 0, 3), end is 3 and from is 1, so two characters remain: 'ab'.
    qint64 from = std::max<qint64>(start, 1);
    // A range that ends before the text or starts after it gives an empty text, not NULL.
    if (end <= from || from > s.size())
        return resultText(ctx, QString());
    resultText(ctx, s.mid(qsizetype(from - 1), qsizetype(std::min<qint64>(end - from, s.size()))));
}

void fnLen(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QString s = asText(argv[0]);
    // Trailing blanks do not count, so 'ab  ' has length 2 and a text of blanks only has length 0.
    // Leading blanks do count.
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int64(ctx, n);
}

void fnCharindex(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString needle = asText(argv[0]);
    const QString hay = asText(argv[1]);
    qint64 start = 1;
    if (argc > 2 && !asInt(ctx, argv[2], &start))
        return;
    if (start < 1)
        start = 1;
    // An empty search text has to be caught here, since indexOf() would report it as found at the
    // start position.
    if (needle.isEmpty() || start > hay.size())
        return sqlite3_result_int64(ctx, 0);
    // indexOf() counts from 0 and gives -1 when nothing is found, so adding 1 yields both the
    // 1-based position and 0 for "not found". charindex('B', 'abc') gives 2.
    sqlite3_result_int64(ctx, hay.indexOf(needle, qsizetype(start - 1), Qt::CaseInsensitive) + 1);
}

void fnReplace(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    QString s = asText(argv[0]);
    const QString from = asText(argv[1]);
    // QString::replace() with an empty search text would insert the replacement around every
    // character, so the text is returned unchanged instead.
    if (from.isEmpty())
        return resultText(ctx, s);
    // The database compares text case-insensitively, and so does replace.
    resultText(ctx, s.replace(from, asText(argv[2]), Qt::CaseInsensitive));
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!asInt(ctx, argv[0], &n))
        return;
    // A count outside 0 to 8000 gives NULL rather than an error; 0 gives an empty text.
    if (n < 0 || n > 8000)
        return sqlite3_result_null(ctx);
    resultText(ctx, QString(qsizetype(n), QLatin1Char(' ')));
}

void fnReplicate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    if (!asInt(ctx, argv[1], &n))
        return;
    // The result may have at most 1000000 characters, so 'ab' can be repeated 500000 times and
    // beyond that the answer is NULL. The test for an empty text also keeps the division below
    // from dividing by zero.
    const QString s = asText(argv[0]);
    // Compared by division: a huge count times the length would overflow.
    if (n < 0 || (!s.isEmpty() && n > 1000000 / s.size()))
        return sqlite3_result_null(ctx);
    resultText(ctx, s.repeated(qsizetype(n)));
}

void fnReverse(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    QString s = asText(argv[0]);
    std::reverse(s.begin(), s.end());
    resultText(ctx, s);
}

void fnIsnumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULL is answered with 0 here, so the result is a plain yes or no for every input.
    if (isNull(argv[0]))
        return sqlite3_result_int(ctx, 0);
    if (!isTextual(argv[0]))
        return sqlite3_result_int(ctx, 1);
    const QString t = rawText(argv[0]).trimmed();
    Number n;
    // textToNumber() reads an empty text as 0, so emptiness is tested apart; otherwise '' and
    // blanks would count as numeric.
    sqlite3_result_int(ctx, !t.isEmpty() && textToNumber(t, &n) ? 1 : 0);
}

// str(float[, length[, decimals]]): right-justified in length characters
// (10), rounded to decimals (0); "*" * length when the number does not fit.
void fnStr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    Number n;
    if (!asNumber(ctx, argv[0], &n, "float"))
        return;
    qint64 length = 10, decimals = 0;
    if (argc > 1 && !asInt(ctx, argv[1], &length))
        return;
    if (argc > 2 && !asInt(ctx, argv[2], &decimals))
        return;
    if (length <= 0 || length > 8000 || decimals < 0)
        return sqlite3_result_null(ctx);
    decimals = std::min<qint64>(decimals, 16);
    const double x = n.real();
    // Drops one decimal at a time until the text fits. str(123.456, 5, 2) first makes '123.46',
    // six characters, then '123.5', which fits. Each pass rounds x afresh, not the previous
    // result, so roundings do not pile up.
    for (qint64 dec = decimals;; --dec) {
        // Fewer decimals are shown when the full form does not fit.
        QString s = QString::number(roundHalfAway(x, int(dec)), 'f', int(dec));
        // A small negative number can round to minus zero, such as -0.004 to '-0.00'. If every
        // character but the sign and the point is a zero, the sign goes; this comes before the
        // length test because the sign takes up a place.
        if (s == QLatin1String("-0") || (s.startsWith(QLatin1String("-0.")) && s.count(QLatin1Char('0')) == s.size() - 2))
            s.remove(0, 1);
        if (s.size() <= length)
            return resultText(ctx, s.rightJustified(qsizetype(length), QLatin1Char(' ')));
        // Even without decimals the number is too long, so only the row of asterisks remains:
        // str(12345, 3) gives '***'.
        if (dec == 0)
            break;
    }
    resultText(ctx, QString(qsizetype(length), QLatin1Char('*')));
}

void fnRound(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    Number n;
    qint64 places = 0, truncate = 0;
    if (!asNumber(ctx, argv[0], &n, "float") || !asInt(ctx, argv[1], &places))
        return;
    if (argc > 2 && !asInt(ctx, argv[2], &truncate))
        return;
    // Limits the power of ten to 10^18, which still fits a qint64, and with it the length of the
    // loop that builds it.
    places = std::clamp<qint64>(places, -18, 18);
    if (n.isInt) {
        if (places >= 0)
            return sqlite3_result_int64(ctx, n.i);
        qint64 p = 1;
        for (qint64 k = 0; k < -places; ++k)
            p *= 10;
        // Whole numbers are rounded in integer arithmetic to keep all their digits. For
        // round(1250, -2), p is 100, q is 12 and r is 50; twice 50 reaches 100, so q becomes 13
        // and the result 1300. With truncate set it stays 1200.
        qint64 q = n.i / p, r = n.i % p;
        // The remainder has the sign of n.i, so its absolute value is compared and q moves away
        // from zero: -1250 to hundreds gives -1300.
        if (!truncate && std::llabs(r) * 2 >= p)
            q += n.i < 0 ? -1 : 1;
        return sqlite3_result_int64(ctx, q * p);
    }
    const double pw = std::pow(10.0, double(places));
    const double scaled = n.d * pw;
    // Same limit as in roundHalfAway(): beyond it a double has no fraction left to round, so the
    // value is returned untouched.
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9e15)
        return sqlite3_result_double(ctx, n.d);
    sqlite3_result_double(ctx, (truncate ? std::trunc(scaled) : std::round(scaled)) / pw);
}

void fnCeilingFloor(sqlite3_context *ctx, int, sqlite3_value **argv, bool ceiling)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    Number n;
    if (!asNumber(ctx, argv[0], &n, "float"))
        return;
    // A whole number is its own ceiling and floor; returning it as an integer keeps its type and
    // the digits a double would lose.
    if (n.isInt)
        return sqlite3_result_int64(ctx, n.i);
    sqlite3_result_double(ctx, ceiling ? std::ceil(n.d) : std::floor(n.d));
}

void fnCeiling(sqlite3_context *ctx, int argc, sqlite3_value **argv) { fnCeilingFloor(ctx, argc, argv, true); }
void fnFloor(sqlite3_context *ctx, int argc, sqlite3_value **argv) { fnCeilingFloor(ctx, argc, argv, false); }

// ~ on a bit gives 0 or 1; on other integers it is the bitwise complement.
void fnBitnot(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    qint64 v = 0;
    if (!asInt(ctx, argv[0], &v))
        return;
    // 0 and 1 are taken as bits whatever column they came from, since SQLite has no bit type to
    // tell them apart from integers. Other values take the complement below, so 5 gives -6.
    if (v == 0)
        return sqlite3_result_int(ctx, 1);
    if (v == 1 || v == -1) // -1 is how the clients write a true bit
        return sqlite3_result_int(ctx, 0);
    sqlite3_result_int64(ctx, ~v);
}

void fnBitxor(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 a = 0, b = 0;
    if (!asInt(ctx, argv[0], &a) || !asInt(ctx, argv[1], &b))
        return;
    sqlite3_result_int64(ctx, a ^ b);
}

// date text + days; the result keeps the date-only form when it can.
// A date moved by a number of days, as its text; false with *error when
// it leaves SQL Server's calendar.
bool shiftedDate(const dates::Parsed &date, const Number &days, QString *out, QString *error)
{
    QDateTime r;
    // A value without a date part is always written in full; otherwise the time is shown only if
    // the input had one.
    bool withTime = date.hasTime || !date.hasDate;
    const QString overflow = QStringLiteral("Adding a value to a 'datetime' column caused an overflow.");
    if (days.isInt) {
        r = date.value.addDays(days.i);
    } else {
        // A fractional count is turned into milliseconds, so 0.5 day is 43200000 ms or twelve
        // hours. The limit of 3.2e14 ms is about 3.7 million days, more than the whole calendar
        // accepted below, and keeps the conversion to an integer in range.
        const double ms = days.d * 86400000.0;
        if (!std::isfinite(ms) || std::fabs(ms) > 3.2e14) {
            *error = overflow;
            return false;
        }
        r = date.value.addMSecs(qint64(std::llround(ms)));
        // Only a real fraction forces the time to show: adding 1.0 to a date-only text leaves it
        // date-only, adding 1.5 does not.
        if (std::fmod(days.d, 1.0) != 0)
            withTime = true;
    }
    if (!r.isValid() || r.date().year() < 1753 || r.date().year() > 9999) {
        *error = overflow;
        return false;
    }
    *out = dates::toText(r, withTime);
    return true;
}

// One operand of SQL Server's + and -, held apart from SQLite: in a chain
// what the links so far made is the left operand of the next.
struct Operand {
    // type says which of the other members holds the value; the rest are left at their defaults. A
    // default Operand is therefore NULL, which applyLink() and fnFold() rely on.
    int type = SQLITE_NULL; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB
    qint64 i = 0;
    double d = 0;
    QByteArray bytes; // a text in UTF-8, or a blob
    bool textual() const { return type == SQLITE_TEXT || type == SQLITE_BLOB; }
};

Operand operandOf(sqlite3_value *v)
{
    // Takes a full copy, so the operand stays valid after SQLite reuses the argument. The type is
    // read first, because fetching a value in another form may change what sqlite3_value_type()
    // reports.
    Operand o;
    o.type = sqlite3_value_type(v);
    switch (o.type) {
    case SQLITE_INTEGER: o.i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: o.d = sqlite3_value_double(v); break;
    case SQLITE_TEXT: o.bytes = QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v)); break;
    case SQLITE_BLOB: o.bytes = QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)); break;
    default: o.type = SQLITE_NULL; break;
    }
    return o;
}

void resultOperand(sqlite3_context *ctx, const Operand &o)
{
    // The operand is usually a local of the calling function, so text and blobs are handed over
    // with SQLITE_TRANSIENT to be copied.
    switch (o.type) {
    case SQLITE_INTEGER: return sqlite3_result_int64(ctx, o.i);
    case SQLITE_FLOAT: return sqlite3_result_double(ctx, o.d);
    case SQLITE_TEXT: return sqlite3_result_text64(ctx, o.bytes.constData(), sqlite3_uint64(o.bytes.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    case SQLITE_BLOB: return sqlite3_result_blob64(ctx, o.bytes.constData(), sqlite3_uint64(o.bytes.size()), SQLITE_TRANSIENT);
    default: return sqlite3_result_null(ctx);
    }
}

bool numberOf(const Operand &o, Number *n, QString *error)
{
    // The counterpart of asNumber() for an Operand, with the message returned in *error because no
    // ctx is at hand. A NULL operand would be read as empty text and so as 0; applyLink() sorts
    // NULL out beforehand.
    if (o.type == SQLITE_INTEGER) {
        *n = Number{true, o.i, 0};
        return true;
    }
    if (o.type == SQLITE_FLOAT) {
        *n = Number{false, 0, o.d};
        return true;
    }
    const QString t = QString::fromUtf8(o.bytes);
    if (textToNumber(t, n))
        return true;
    *error = QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.").arg(t);
    return false;
}

// A date text beside a number of days moves by them (back for -).
bool shiftIfDate(const Operand &text, const Operand &number, bool subtract, Operand *out, bool *shifted, QString *error)
{
    *shifted = false;
    // t is a copy taken before anything is written, which matters because applyLink() passes the
    // same Operand as both text and out.
    const QString t = QString::fromUtf8(text.bytes);
    // The text must contain a date or time separator before it is parsed, so that digits such as
    // '20' stay plain numbers whatever dates::parse() would make of them. If it is no date, the
    // function returns true with *shifted false and the caller goes on with arithmetic; false is
    // kept for errors.
    const bool looksLikeDate = t.contains(QLatin1Char('-')) || t.contains(QLatin1Char('/')) || (!subtract && t.contains(QLatin1Char(':')));
    dates::Parsed date;
    if (!looksLikeDate || !dates::parse(t, &date) || !date.hasDate)
        return true;
    Number days;
    numberOf(number, &days, error); // a number, not a text: always one
    // Both members are negated because only one is in use and the other is 0.
    if (subtract) {
        days.i = -days.i;
        days.d = -days.d;
    }
    QString moved;
    if (!shiftedDate(date, days, &moved, error))
        return false;
    out->type = SQLITE_TEXT;
    out->bytes = moved.toUtf8();
    *shifted = true;
    return true;
}

// SQL Server's acc + b (acc - b when `subtract`), into acc: two texts are
// joined, two numbers added, a text beside a number is converted to a
// number - except a date text, which moves by days.
bool applyLink(Operand *acc, const Operand &b, bool subtract, QString *error)
{
    // Once a NULL is met, the accumulated value stays NULL through every later link, and no later
    // operand is converted or can raise an error.
    if (acc->type == SQLITE_NULL || b.type == SQLITE_NULL) {
        *acc = Operand();
        return true;
    }
    // Two texts are joined even if both look like numbers: '1' + '2' is '12'. With minus they fall
    // through to the numeric part, so '5' - '2' is 3. Only two blobs give a blob; any mixture
    // becomes text.
    if (!subtract && acc->textual() && b.textual()) {
        if (!(acc->type == SQLITE_BLOB && b.type == SQLITE_BLOB))
            acc->type = SQLITE_TEXT;
        acc->bytes += b.bytes;
        return true;
    }
    bool shifted = false;
    // A date text may stand on either side of a plus but only on the left of a minus: '2024-01-31'
    // + 1 and 1 + '2024-01-31' both move the date, while 1 - '2024-01-31' goes on to numberOf()
    // and fails to convert.
    if (acc->textual() && !b.textual()) {
        if (!shiftIfDate(*acc, b, subtract, acc, &shifted, error))
            return false;
    } else if (!subtract && !acc->textual() && b.textual()) {
        // acc is about to be the output, so the number in it is copied first.
        const Operand number = *acc;
        if (!shiftIfDate(b, number, false, acc, &shifted, error))
            return false;
    }
    if (shifted)
        return true;
    Number x, y;
    if (!numberOf(*acc, &x, error) || !numberOf(b, &y, error))
        return false;
    qint64 r = 0;
    // Two whole numbers stay whole as long as the result fits 64 bits. The builtin reports an
    // overflow, and then the sum or difference is worked out again in doubles below. A single
    // float operand also leads there: 5 + '2.5' gives 7.5.
    if (x.isInt && y.isInt && !(subtract ? __builtin_sub_overflow(x.i, y.i, &r) : __builtin_add_overflow(x.i, y.i, &r))) {
        *acc = Operand{SQLITE_INTEGER, r, 0, {}};
        return true;
    }
    *acc = Operand{SQLITE_FLOAT, 0, subtract ? x.real() - y.real() : x.real() + y.real(), {}};
    return true;
}

// a + b + c ...: folded from the left.
void fnAdd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 2)
        return resultError(ctx, QStringLiteral("ms_add needs two operands or more."));
    // The order of folding decides the result, because each link depends on the type made so far.
    // '1' + '2' + 3 is '12' + 3, which is 15; grouped from the right it would be '1' + 5, which is
    // 6.
    Operand acc = operandOf(argv[0]);
    QString error;
    for (int i = 1; i < argc; ++i)
        if (!applyLink(&acc, operandOf(argv[i]), false, &error))
            return resultError(ctx, error);
    resultOperand(ctx, acc);
}

void fnSub(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Operand acc = operandOf(argv[0]);
    QString error;
    if (!applyLink(&acc, operandOf(argv[1]), true, &error))
        return resultError(ctx, error);
    resultOperand(ctx, acc);
}

// A long chain of + and - travels as lists of (sign, operand), joined in a
// shallow tree of calls and folded from the left at the end. A list is a
// blob: per entry its sign, its type and its value.
void appendEntry(QByteArray *list, bool subtract, const Operand &o)
{
    // An integer or float entry takes 10 bytes, a NULL only the 2 of its sign and type, and a text
    // or blob adds a 4-byte length before its bytes, so 'ab' takes 8. Values are in the machine's
    // own byte order. fnFold() reads exactly this layout, so change the two together.
    list->append(char(subtract ? 1 : 0));
    list->append(char(o.type));
    if (o.type == SQLITE_INTEGER) {
        list->append(reinterpret_cast<const char *>(&o.i), sizeof o.i);
    } else if (o.type == SQLITE_FLOAT) {
        list->append(reinterpret_cast<const char *>(&o.d), sizeof o.d);
    } else if (o.textual()) {
        const quint32 n = quint32(o.bytes.size());
        list->append(reinterpret_cast<const char *>(&n), sizeof n);
        list->append(o.bytes);
    }
}

void fnList(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray list;
    // Arguments come in pairs of sign and operand, where a sign other than 0 means subtract. The
    // operand is stored with its own type, so text and numbers remain distinct until the fold.
    for (int i = 0; i + 1 < argc; i += 2)
        appendEntry(&list, sqlite3_value_int(argv[i]) != 0, operandOf(argv[i + 1]));
    sqlite3_result_blob64(ctx, list.constData(), sqlite3_uint64(list.size()), SQLITE_TRANSIENT);
}

void fnLists(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray joined;
    // Every entry carries its own length, so lists can be joined by placing them end to end. The
    // argument order becomes the order of the links and must follow the original expression.
    for (int i = 0; i < argc; ++i)
        joined.append(static_cast<const char *>(sqlite3_value_blob(argv[i])), sqlite3_value_bytes(argv[i]));
    sqlite3_result_blob64(ctx, joined.constData(), sqlite3_uint64(joined.size()), SQLITE_TRANSIENT);
}

void fnFold(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *p = static_cast<const char *>(sqlite3_value_blob(argv[0]));
    const qsizetype size = sqlite3_value_bytes(argv[0]);
    // Starts as NULL, which is also the answer for an empty list.
    Operand acc;
    QString error;
    bool first = true;
    for (qsizetype at = 0; at + 2 <= size;) {
        // Each round reads one entry: the sign and type bytes, then a value whose size depends on
        // the type. For 10 - 3 + 2 the entries are (0, 10), (1, 3) and (0, 2), and the accumulator
        // goes 10, 7, 9.
        const bool subtract = p[at] != 0;
        Operand o;
        o.type = p[at + 1];
        at += 2;
        // Copies n bytes and moves on, but refuses to read past the end of the blob. memcpy is
        // used because values lie at arbitrary offsets, where reading them through a cast pointer
        // would be misaligned.
        const auto take = [&](void *into, qsizetype n) {
            if (at + n > size)
                return false;
            std::memcpy(into, p + at, size_t(n));
            at += n;
            return true;
        };
        bool whole = true;
        if (o.type == SQLITE_INTEGER) {
            whole = take(&o.i, sizeof o.i);
        } else if (o.type == SQLITE_FLOAT) {
            whole = take(&o.d, sizeof o.d);
        } else if (o.textual()) {
            quint32 n = 0;
            // The length is read first and then checked against what is left, before any of the
            // text bytes are touched.
            whole = take(&n, sizeof n) && at + qsizetype(n) <= size;
            if (whole) {
                o.bytes = QByteArray(p + at, qsizetype(n));
                at += n;
            }
        } else {
            o.type = SQLITE_NULL;
        }
        if (!whole)
            return resultError(ctx, QStringLiteral("ms_fold: a list that no ms_list made."));
        // The first entry is the starting value and its sign is ignored, so a leading minus has to
        // be part of the operand itself.
        if (first)
            acc = std::move(o);
        else if (!applyLink(&acc, o, subtract, &error))
            return resultError(ctx, error);
        first = false;
    }
    resultOperand(ctx, acc);
}

// / and %: SQL Server stops on a zero divisor where SQLite gives NULL.
void divide(sqlite3_context *ctx, sqlite3_value **argv, bool modulo)
{
    if (isNull(argv[0]) || isNull(argv[1]))
        return sqlite3_result_null(ctx);
    Number a, b;
    if (!asNumber(ctx, argv[0], &a) || !asNumber(ctx, argv[1], &b))
        return;
    // Tested on the real value, so one check covers integers, floats and texts, and the integer
    // branch never divides by zero. An empty text converts to 0 and ends here too.
    if (b.real() == 0)
        return resultError(ctx, QStringLiteral("Divide by zero error encountered."));
    // Two whole numbers divide without a fraction, towards zero: 7 / 2 is 3, -7 / 2 is -3 and -7 %
    // 2 is -1. If either side is a float the division is real, so 7 / 2.0 is 3.5.
    if (a.isInt && b.isInt) {
        if (b.i == -1) // avoids the one overflowing case, INT64_MIN / -1
            return sqlite3_result_int64(ctx, modulo ? 0 : -a.i);
        return sqlite3_result_int64(ctx, modulo ? a.i % b.i : a.i / b.i);
    }
    sqlite3_result_double(ctx, modulo ? std::fmod(a.real(), b.real()) : a.real() / b.real());
}

void fnDiv(sqlite3_context *ctx, int, sqlite3_value **argv) { divide(ctx, argv, false); }
void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv) { divide(ctx, argv, true); }

// avg of integers is an integer in SQL Server (the quotient truncated).
struct AvgState {
    // This memory comes from sqlite3_aggregate_context(), which zeroes it and runs no constructor,
    // so the struct must stay plain data for which all zeros is a valid start.
    double realSum;
    qint64 intSum;
    qint64 count;
    bool allInt;
    bool intOverflow;
};

void avgStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // NULLs are left out of both the sum and the count. Returning before the state is allocated
    // means a group of NULLs alone ends in avgFinal() with no state.
    if (isNull(argv[0]))
        return;
    auto *st = static_cast<AvgState *>(sqlite3_aggregate_context(ctx, sizeof(AvgState)));
    if (!st)
        return sqlite3_result_error_nomem(ctx);
    // The zeroed state has allInt false, so it is raised before the first value is counted; from
    // then on a single float clears it for good.
    if (st->count == 0)
        st->allInt = true;
    Number n;
    if (!asNumber(ctx, argv[0], &n, "float"))
        return;
    // Both sums run side by side, because a later float or an integer overflow can still decide
    // that the real one is needed. After an overflow the integer sum is no longer touched.
    st->realSum += n.real();
    if (n.isInt && !st->intOverflow)
        st->intOverflow = __builtin_add_overflow(st->intSum, n.i, &st->intSum);
    st->allInt = st->allInt && n.isInt;
    ++st->count;
}

void avgFinal(sqlite3_context *ctx)
{
    // A size of 0 asks for the existing state without creating one, so null means that no value
    // was ever added.
    auto *st = static_cast<AvgState *>(sqlite3_aggregate_context(ctx, 0));
    if (!st || st->count == 0)
        return sqlite3_result_null(ctx);
    // The average of 1 and 2 is 3 / 2 = 1, while that of 1 and 2.0 is 1.5. If the integer sum
    // overflowed, even whole numbers get the real average.
    if (st->allInt && !st->intOverflow)
        return sqlite3_result_int64(ctx, st->intSum / st->count);
    sqlite3_result_double(ctx, st->realSum / double(st->count));
}

QString partArg(sqlite3_value *v)
{
    // Part names are passed on in lower case, so the comparisons in fnDateadd() can use lower-case
    // literals.
    return rawText(v).toLower();
}

void fnDatediff(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    dates::Parsed a, b;
    // Arguments are the part, the start and the end, in that order. The first date that does not
    // convert sets the error and the second is then not looked at.
    if (!asDateOrError(ctx, argv[1], &a) || !asDateOrError(ctx, argv[2], &b))
        return;
    qint64 r = 0;
    if (!dates::diff(partArg(argv[0]), a.value, b.value, &r))
        return resultError(ctx, QStringLiteral("Invalid parameter 1 specified for datediff."));
    sqlite3_result_int64(ctx, r);
}

void fnDateadd(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    qint64 n = 0;
    dates::Parsed d;
    if (!asInt(ctx, argv[1], &n) || !asDateOrError(ctx, argv[2], &d))
        return;
    const QString part = partArg(argv[0]);
    QDateTime r;
    if (!dates::add(part, n, d.value, &r))
        return resultError(ctx, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
    // Adding hours or smaller units to a date-only value has to show the time, or the change would
    // vanish from the text. Larger parts such as days keep the date-only form.
    const bool timePart = part == QLatin1String("hour") || part == QLatin1String("minute")
                          || part == QLatin1String("second") || part == QLatin1String("millisecond");
    resultText(ctx, dates::toText(r, d.hasTime || !d.hasDate || timePart));
}

void fnDatepart(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    dates::Parsed d;
    if (!asDateOrError(ctx, argv[1], &d))
        return;
    qint64 r = 0;
    if (!dates::part(partArg(argv[0]), d.value, &r))
        return resultError(ctx, QStringLiteral("Invalid parameter 1 specified for datepart."));
    sqlite3_result_int64(ctx, r);
}

void fnDatename(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    dates::Parsed d;
    if (!asDateOrError(ctx, argv[1], &d))
        return;
    QString r;
    if (!dates::name(partArg(argv[0]), d.value, &r))
        return resultError(ctx, QStringLiteral("Invalid parameter 1 specified for datename."));
    resultText(ctx, r);
}

// convert(type, value[, style]) and cast(value as type).
void fnConvert(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The type is expected in lower case and without blanks, as the pattern below demands. Only a
    // NULL value makes the result NULL; a NULL style counts as no style given.
    const QString typeText = rawText(argv[0]);
    if (isNull(argv[1]))
        return sqlite3_result_null(ctx);
    // 'decimal(10,2)' is split into 'decimal', '10' and '2', and 'varchar(max)' into 'varchar' and
    // 'max'. The match alone does not accept a type: an unknown name passes every branch and
    // reaches the error at the end.
    static const QRegularExpression typeRe(QStringLiteral("^([a-z0-9]+)(?:\\(([0-9]+|max)(?:,([0-9]+))?\\))?$"));
    const auto m = typeRe.match(typeText);
    if (!m.hasMatch())
        return resultError(ctx, QStringLiteral("Type %1 is not a defined system type.").arg(typeText));
    const QString type = m.captured(1);
    const QString lengthText = m.captured(2);
    const QString scaleText = m.captured(3);
    sqlite3_value *v = argv[1];
    qint64 style = -1;
    if (argc > 2 && !isNull(argv[2]) && !asInt(ctx, argv[2], &style))
        return;

    if (type == QLatin1String("varchar") || type == QLatin1String("nvarchar") || type == QLatin1String("char")
        || type == QLatin1String("nchar") || type == QLatin1String("text") || type == QLatin1String("ntext")) {
        QString s;
        dates::Parsed d;
        // A style matters only for a text that reads as a date. Numbers and other texts are
        // converted as if no style had been given.
        if (style >= 0 && isTextual(v) && dates::parse(rawText(v), &d)) {
            // Our dates are texts; a style asks for the date form it names.
            if (!dates::format(d.value, int(style), &s))
                return resultError(ctx, QStringLiteral("%1 is not a valid style number when converting from datetime "
                                                       "to a character string.")
                                            .arg(style));
        } else {
            s = asText(v);
        }
        const bool fixed = type == QLatin1String("char") || type == QLatin1String("nchar");
        qint64 length = 30; // SQL Server's length when none is given
        // A length of -1 means unlimited and switches off both the cutting and the padding below.
        // Otherwise varchar(5) cuts 'abcdefg' to 'abcde', and char(5) fills 'ab' up with three
        // blanks.
        if (lengthText == QLatin1String("max") || type == QLatin1String("text") || type == QLatin1String("ntext"))
            length = -1;
        else if (!lengthText.isEmpty())
            length = lengthText.toLongLong();
        if (length >= 0 && s.size() > length)
            s.truncate(qsizetype(length));
        if (fixed && length >= 0 && s.size() < length)
            s = s.leftJustified(qsizetype(length), QLatin1Char(' '));
        return resultText(ctx, s);
    }
    if (type == QLatin1String("int") || type == QLatin1String("integer") || type == QLatin1String("bigint")
        || type == QLatin1String("smallint") || type == QLatin1String("tinyint")) {
        Number n;
        if (!asNumber(ctx, v, &n, type.toLatin1().constData()))
            return;
        // A number with a fraction is cut, so 12.5 becomes 12, but the text '12.5' is refused.
        // Digits too many for 64 bits also arrive here as a float and get the same message.
        if (!n.isInt && isTextual(v))
            return resultError(ctx, QStringLiteral("Conversion failed when converting the varchar value '%1' to data "
                                                   "type %2.")
                                        .arg(rawText(v), type));
        qint64 r = n.i;
        if (!n.isInt) {
            if (!std::isfinite(n.d) || std::fabs(n.d) > 9.2e18)
                return resultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type));
            r = qint64(std::trunc(n.d));
        }
        // The lower limit follows from the upper one: 32767 gives -32768, and the bigint maximum
        // gives the qint64 minimum without overflowing. tinyint is the exception, running from 0
        // to 255.
        const qint64 limit = type == QLatin1String("bigint")     ? std::numeric_limits<qint64>::max()
                             : type == QLatin1String("smallint") ? 32767
                             : type == QLatin1String("tinyint")  ? 255
                                                                 : 2147483647;
        const qint64 low = type == QLatin1String("tinyint") ? 0 : -limit - 1;
        if (r > limit || r < low)
            return resultError(ctx, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(type));
        return sqlite3_result_int64(ctx, r);
    }
    if (type == QLatin1String("bit")) {
        // The words true and false must be tried before the numeric conversion, which would reject
        // them. Every number other than 0 then becomes 1, so both -1 and 0.5 are a true bit.
        if (isTextual(v)) {
            const QString t = rawText(v).trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                return sqlite3_result_int(ctx, 1);
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                return sqlite3_result_int(ctx, 0);
        }
        Number n;
        if (!asNumber(ctx, v, &n, "bit"))
            return;
        return sqlite3_result_int(ctx, n.real() != 0 ? 1 : 0);
    }
    if (type == QLatin1String("money") || type == QLatin1String("smallmoney") || type == QLatin1String("decimal")
        || type == QLatin1String("numeric") || type == QLatin1String("float") || type == QLatin1String("real")) {
        Number n;
        if (!asNumber(ctx, v, &n, type.toLatin1().constData()))
            return;
        // float and real keep the value unrounded. The other types are rounded to their scale: 4
        // for the money types, the given one for decimal and numeric, or 0 without one, so a plain
        // decimal turns 2.5 into 3.
        if (type == QLatin1String("float") || type == QLatin1String("real"))
            return sqlite3_result_double(ctx, n.real());
        int scale = 4;
        if (type == QLatin1String("decimal") || type == QLatin1String("numeric"))
            scale = scaleText.isEmpty() ? 0 : scaleText.toInt();
        // A whole number needs no rounding at any scale, but is still returned as a float so that
        // later divisions are not done as integers.
        if (n.isInt)
            return sqlite3_result_double(ctx, double(n.i));
        return sqlite3_result_double(ctx, roundHalfAway(n.d, std::min(scale, 15)));
    }
    if (type == QLatin1String("datetime") || type == QLatin1String("smalldatetime") || type == QLatin1String("datetime2")
        || type == QLatin1String("date") || type == QLatin1String("time")) {
        dates::Parsed d;
        if (!asDateOrError(ctx, v, &d))
            return;
        if (type == QLatin1String("date"))
            return resultText(ctx, dates::toText(d.value, false));
        if (type == QLatin1String("time"))
            return resultText(ctx, d.value.time().toString(QStringLiteral("HH:mm:ss")));
        QDateTime value = d.value;
        // Moves to the nearest full minute: 12:00:45 gains 15 seconds and becomes 12:01:00,
        // 12:00:20 loses 20 and becomes 12:00:00. Going through addSecs() carries over into the
        // next hour or day where needed.
        if (type == QLatin1String("smalldatetime"))
            value = value.addSecs(value.time().second() >= 30 ? 60 - value.time().second() : -value.time().second());
        return resultText(ctx, dates::toText(value, true));
    }
    if (type == QLatin1String("uniqueidentifier"))
        return resultText(ctx, asText(v));
    resultError(ctx, QStringLiteral("Type %1 is not a defined system type.").arg(type));
}

// ident_current('Table'): the last identity value handed out for the table,
// 0 when it has none yet, NULL when there is no such table.
void fnIdentCurrent(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    QString table = rawText(argv[0]).trimmed();
    // Reduces the argument to the bare table name: both '[Orders]' and 'dbo.Orders' become
    // 'Orders'.
    if (table.startsWith(QLatin1Char('[')) && table.endsWith(QLatin1Char(']')))
        table = table.mid(1, table.size() - 2);
    if (table.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        table = table.mid(4);
    const QByteArray name = table.toUtf8();

    // Runs a query for a single integer. *found stays false when the statement cannot be prepared,
    // gives no row or gives NULL. That covers a database without sqlite_sequence, which SQLite
    // creates only along with the first AUTOINCREMENT table.
    auto queryInt = [&](const char *sql, bool bindName, bool *found) -> qint64 {
        *found = false;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return 0;
        }
        if (bindName)
            sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        qint64 value = 0;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
            *found = true;
            value = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return value;
    };

    bool found = false;
    sqlite3_stmt *stmt = nullptr;
    QByteArray realName;
    // Confirms that the table exists and fetches its name as stored. The stored name matters
    // below, where it is built into SQL text because a table name cannot be a bound parameter.
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE", -1,
                           &stmt, nullptr)
        == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // The name is copied out before sqlite3_finalize(), which invalidates the column's text.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            realName = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    }
    sqlite3_finalize(stmt);
    if (realName.isEmpty())
        return sqlite3_result_null(ctx);

    // The sequence is asked first because it remembers the highest value handed out even after
    // those rows are deleted, which max(rowid) would not.
    const qint64 seq = queryInt("SELECT seq FROM sqlite_sequence WHERE name = ?1 COLLATE NOCASE", true, &found);
    if (found)
        return sqlite3_result_int64(ctx, seq);
    // A table without AUTOINCREMENT: its rowid is the identity.
    const QByteArray maxSql = "SELECT max(rowid) FROM \"" + QByteArray(realName).replace("\"", "\"\"") + "\"";
    // max() over an empty table returns one row holding NULL, which queryInt() reports as not
    // found, so the answer is 0.
    const qint64 maxId = queryInt(maxSql.constData(), false, &found);
    sqlite3_result_int64(ctx, found ? maxId : 0);
}

// A text compared with a number becomes the number (SQL Server's
// precedence): '01' = 1, and a text that is no number is a conversion error.
void fnNum(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(ctx);
    Number n;
    if (!asNumber(ctx, argv[0], &n))
        return;
    // The result keeps the kind of number the text held: '01' gives the integer 1 and '1.50' the
    // float 1.5.
    if (n.isInt)
        sqlite3_result_int64(ctx, n.i);
    else
        sqlite3_result_double(ctx, n.d);
}

// SQL Server's LIKE: % and _, the classes [abc], [a-f], [^x] (a [ with no
// closing ] is itself), the escape character, letter case ignored.
class LikeMatcher
{
public:
    // Pattern, escape character and, in matches(), the value are all case-folded the same way, so
    // match() can compare characters directly. m_escape has a meaning only while m_hasEscape is
    // true.
    LikeMatcher(const QString &pattern, QChar escape, bool hasEscape)
        : m_p(pattern.toCaseFolded()), m_escape(escape.toCaseFolded()), m_hasEscape(hasEscape)
    {
    }
    bool matches(const QString &value) const { return match(0, value.toCaseFolded(), 0); }

private:
    QString m_p;
    QChar m_escape;
    bool m_hasEscape;

    // The class at m_p[i] ('['): its end (past ']') and whether c is in it;
    // -1 when there is no closing bracket.
    qsizetype classAt(qsizetype i, QChar c, bool *in) const
    {
        // Scans from behind the bracket. *in is set only when the closing bracket is found, so the
        // caller must look at the returned position first.
        qsizetype j = i + 1;
        bool negate = false;
        if (j < m_p.size() && m_p.at(j) == QLatin1Char('^')) {
            negate = true;
            ++j;
        }
        bool found = false;
        bool first = true;
        for (; j < m_p.size(); ++j) {
            const QChar x = m_p.at(j);
            // A ] directly after [ or [^ is a member of the class and does not close it, so '[]a]'
            // matches either ']' or 'a'. Comparing found with negate reverses the answer for
            // [^...].
            if (x == QLatin1Char(']') && !first) {
                *in = found != negate;
                return j + 1;
            }
            first = false;
            // Takes three characters as a range: in '[a-f]' it tests a to f, skips to the f, and
            // the loop then reaches the bracket. A - just before the closing bracket is no range,
            // so '[a-]' matches 'a' or '-'.
            if (j + 2 < m_p.size() && m_p.at(j + 1) == QLatin1Char('-') && m_p.at(j + 2) != QLatin1Char(']')) {
                found = found || (c >= x && c <= m_p.at(j + 2));
                j += 2;
            } else {
                found = found || c == x;
            }
        }
        return -1;
    }

    // Walks the pattern from pi and the value from vi in step, and calls itself only after a %,
    // where several continuations are possible. True means the rest of the pattern uses up the
    // whole rest of the value.
    bool match(qsizetype pi, const QString &v, qsizetype vi) const
    {
        while (pi < m_p.size()) {
            const QChar x = m_p.at(pi);
            // Tested before the wildcards, so that an escaped one is compared literally: with '!'
            // as escape, '50!%' matches only '50%'. An escape at the very end of the pattern has
            // nothing to protect and stands for itself.
            if (m_hasEscape && x == m_escape && pi + 1 < m_p.size()) {
                if (vi >= v.size() || v.at(vi) != m_p.at(pi + 1))
                    return false;
                pi += 2;
                ++vi;
                continue;
            }
            if (x == QLatin1Char('%')) {
                // Several % in a row mean the same as one. If nothing follows them, the rest of
                // the value matches without further search.
                while (pi < m_p.size() && m_p.at(pi) == QLatin1Char('%'))
                    ++pi;
                if (pi == m_p.size())
                    return true;
                // Tries every length for the %, from none up to the whole rest. k may equal
                // v.size(), so that what follows can still match an empty remainder.
                for (qsizetype k = vi; k <= v.size(); ++k)
                    if (match(pi, v, k))
                        return true;
                return false;
            }
            // Everything from here on uses up one character. The test has to come after the %
            // branch, which may also match at the end of the value.
            if (vi >= v.size())
                return false;
            if (x == QLatin1Char('_')) {
                ++pi;
                ++vi;
                continue;
            }
            if (x == QLatin1Char('[')) {
                bool in = false;
                // A negative end means an unclosed bracket; control then falls through to the
                // literal comparison below, where '[' matches itself.
                const qsizetype end = classAt(pi, v.at(vi), &in);
                if (end >= 0) {
                    if (!in)
                        return false;
                    pi = end;
                    ++vi;
                    continue;
                }
            }
            if (v.at(vi) != x)
                return false;
            ++pi;
            ++vi;
        }
        // The pattern is used up, so the value must be too: 'ab' does not match 'abc'.
        return vi == v.size();
    }
};

void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    const QString escape = argc > 2 ? rawText(argv[2]) : QString();
    // A given escape must be exactly one character; an empty one is an error, not a missing
    // escape.
    if (argc > 2 && escape.size() != 1)
        return resultError(ctx, QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.").arg(escape));
    // The compiled matcher is attached to the pattern argument. SQLite keeps it from row to row
    // while that argument is a constant, so the pattern is folded once and not for each row.
    auto *m = static_cast<LikeMatcher *>(sqlite3_get_auxdata(ctx, 1));
    if (!m) {
        m = new LikeMatcher(rawText(argv[1]), escape.isEmpty() ? QChar() : escape.at(0), !escape.isEmpty());
        // From this call on SQLite owns the matcher and may delete it at once, for instance when
        // memory runs out. The pointer is therefore fetched again and tested before use.
        sqlite3_set_auxdata(ctx, 1, m, [](void *p) { delete static_cast<LikeMatcher *>(p); });
        m = static_cast<LikeMatcher *>(sqlite3_get_auxdata(ctx, 1));
        if (!m)
            return sqlite3_result_error_nomem(ctx);
    }
    sqlite3_result_int(ctx, m->matches(rawText(argv[0])) ? 1 : 0);
}

// Text order of SQL Server's default collation, replacing SQLite's NOCASE
// on every connection: ASCII letters without case, as NOCASE, and trailing
// blanks ignored, so that 'A01 ' = 'a01'. Beyond equality it orders as
// NOCASE does on the texts without their trailing blanks, so that every
// text beginning with a prefix sorts from the prefix on, as the range
// SQLite reads a LIKE 'prefix%' through expects.
int compareText(void *, int na, const void *a, int nb, const void *b)
{
    // The bytes are compared as unsigned, so the UTF-8 bytes of non-ASCII letters sort after all
    // ASCII ones.
    const auto *x = static_cast<const unsigned char *>(a);
    const auto *y = static_cast<const unsigned char *>(b);
    while (na > 0 && x[na - 1] == ' ')
        --na;
    while (nb > 0 && y[nb - 1] == ' ')
        --nb;
    // 'A01 ' shrinks to 3 bytes, as long as 'a01', and the folded bytes agree, so the result is 0.
    // When one text is the beginning of the other, the difference in length puts the shorter
    // first.
    const int n = std::min(na, nb);
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
    for (int i = 0; i < n; ++i) {
        const int d = fold(x[i]) - fold(y[i]);
        if (d)
            return d;
    }
    return na - nb;
}

// One row per name and number of arguments. A function with an optional argument therefore has
// several rows sharing one fn, which looks at argc, and SQLite itself rejects calls with any other
// count.
struct FunctionDef {
    const char *name;
    int args; // -1: variable
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

} // namespace

bool registerFunctions(sqlite3 *db, std::function<QDateTime()> now)
{
    if (!db)
        return false;
    // A double-quoted name that matches no column must be an error, never a
    // string literal: the emitter quotes names that way.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);

    // Without a clock from the caller, the machine's local time is used.
    if (!now)
        now = [] { return QDateTime::currentDateTime(); };
    // Ownership passes to SQLite, which calls the deleter when the function is replaced or the
    // connection closes, and also when the registration itself fails. For that reason the error
    // path below does not delete it.
    auto *nowCopy = new Now(std::move(now));
    if (sqlite3_create_function_v2(db, "ms_getdate", 0, SQLITE_UTF8, nowCopy, fnGetdate, nullptr, nullptr,
                                   [](void *p) { delete static_cast<Now *>(p); })
        != SQLITE_OK)
        return false;

    // Deterministic functions give the same result for the same arguments, which lets SQLite
    // compute a constant call once. ms_ident_current reads tables, and ms_getdate above reads the
    // clock, so neither is marked.
    static const FunctionDef defs[] = {
        {"ms_left", 2, fnLeft, true},
        {"ms_right", 2, fnRight, true},
        {"ms_substring", 3, fnSubstring, true},
        {"ms_len", 1, fnLen, true},
        {"ms_charindex", 2, fnCharindex, true},
        {"ms_charindex", 3, fnCharindex, true},
        {"ms_replace", 3, fnReplace, true},
        {"ms_space", 1, fnSpace, true},
        {"ms_replicate", 2, fnReplicate, true},
        {"ms_reverse", 1, fnReverse, true},
        {"ms_isnumeric", 1, fnIsnumeric, true},
        {"ms_str", 1, fnStr, true},
        {"ms_str", 2, fnStr, true},
        {"ms_str", 3, fnStr, true},
        {"ms_round", 2, fnRound, true},
        {"ms_round", 3, fnRound, true},
        {"ms_ceiling", 1, fnCeiling, true},
        {"ms_floor", 1, fnFloor, true},
        {"ms_bitnot", 1, fnBitnot, true},
        {"ms_bitxor", 2, fnBitxor, true},
        {"ms_add", -1, fnAdd, true},
        {"ms_sub", 2, fnSub, true},
        {"ms_list", -1, fnList, true},
        {"ms_lists", -1, fnLists, true},
        {"ms_fold", 1, fnFold, true},
        {"ms_datediff", 3, fnDatediff, true},
        {"ms_dateadd", 3, fnDateadd, true},
        {"ms_datepart", 2, fnDatepart, true},
        {"ms_datename", 2, fnDatename, true},
        {"ms_convert", 2, fnConvert, true},
        {"ms_convert", 3, fnConvert, true},
        {"ms_ident_current", 1, fnIdentCurrent, false},
        {"ms_div", 2, fnDiv, true},
        {"ms_mod", 2, fnMod, true},
        {"ms_num", 1, fnNum, true},
        {"ms_like", 2, fnLike, true},
        {"ms_like", 3, fnLike, true},
    };
    // Stops at the first failure. What was registered up to then stays on the connection, so false
    // means a partly prepared connection and not an unchanged one.
    for (const FunctionDef &def : defs) {
        const int flags = SQLITE_UTF8 | (def.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, def.name, def.args, flags, nullptr, def.fn, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return false;
    }
    // Taking the built-in name makes every existing NOCASE column and index use this order.
    // Indexes are stored sorted by it, so each connection that writes to them needs the same
    // registration.
    if (sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, compareText, nullptr) != SQLITE_OK)
        return false;
    // SQLite's Bloom filter in front of a join hashes a text that reads as
    // a number by its value: '1001' and '1001 ', equal by the collation,
    // would miss each other. The join looks them up without the filter.
    constexpr int kBloomFilter = 0x00080000, kBloomPulldown = 0x00100000; // SQLite's optimisation bits
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter | kBloomPulldown);
    // An aggregate has no plain function, only a step called per row and a final call per group;
    // the two share their AvgState through the aggregate context.
    if (sqlite3_create_function_v2(db, "ms_avg", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, avgStep,
                                   avgFinal, nullptr)
        != SQLITE_OK)
        return false;
    return true;
}

} // namespace mssql
