/*
 * Parses date texts, splits multi-line settings and words the absence and discount texts.
 * ChangeDateTime reports bad input by throwing; LftxNotice calls it and turns that exception into
 * an empty text.
 */
#include "core/logic/PublicText.h"

#include "contract/NumberText.h"

#include <QRegularExpression>

EConvertError::EConvertError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QDateTime ChangeDateTime(const QString &sTime)
{
    // The pattern checks only the digit counts: 2024-02-30 matches and is refused by isValid()
    // further down.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: +(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch m = form.match(sTime.trimmed());
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QTime time(0, 0, 0);
        if (m.hasCaptured(4))
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.hasCaptured(6) ? m.captured(6).toInt() : 0);
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(sTime));
}

QStringList TextLines(const QString &text)
{
    QString s = text;
    // CR LF has to be replaced first, or each one would become two line feeds and add an empty
    // line.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (s.isEmpty())
        return {};
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s.split(QLatin1Char('\n'));
}

QString LftxNotice(const QString &lastVisit, int thresholdDays, const QDate &today)
{
    if (lastVisit.trimmed().isEmpty())
        return QString();
    QDate visit;
    try {
        // Ten characters of "2024-1-5 10:30" are "2024-1-5 1", which would not parse; section()
        // keeps the part before the blank.
        visit = ChangeDateTime(lastVisit.left(10).trimmed().section(QLatin1Char(' '), 0, 0)).date();
    } catch (const EConvertError &) {
        return QString();
    }
    const qint64 days = visit.daysTo(today);
    if (days < thresholdDays)
        return QString();
    return QStringLiteral("离上次来访已经超过") + QString::number(days) + QStringLiteral("天！");
}

QString DiscountText(double rate)
{
    // In tenths of a whole price, to the thousandth: 0.8850 -> 8.85.
    const qint64 thousandths = qRound64(rate * 10000.0);
    if (thousandths >= 10000)
        return QStringLiteral("无折扣");
    // A rate of 0.805 gives 8050, split into 8 and 50; without the padding to three digits it
    // would read 8.50 instead of 8.05.
    return numbertext::trimmed(QString::number(thousandths / 1000) + QLatin1Char('.')
                               + QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0')))
        + QStringLiteral("折");
}
