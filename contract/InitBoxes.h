#pragma once
// The boxes of the data initialisation, by the object names the dialog
// gives them and sends to Update_Xtcsh; the server runs each named box's
// statements in this order.

#include <QStringList>

namespace initboxes {

inline const QStringList &all()
{
    static const QStringList names = {
        QStringLiteral("CheckBox_Hyxx_Hyxx"),   QStringLiteral("CheckBox_Hyxx_Hyczjl"), QStringLiteral("CheckBox_Hyxx_Hydjjl"),
        QStringLiteral("CheckBox_Hyxx_Hysjtx"), QStringLiteral("CheckBox_Hyxx_Hyqj"),   QStringLiteral("CheckBox_Hyxx_Hyxfjl"),
        QStringLiteral("CheckBox_Hyxx_Gmsjjl"), QStringLiteral("CheckBox_Hyxx_Sjxfjl"), QStringLiteral("CheckBox_Hyxx_Dhspjl"),
        QStringLiteral("CheckBox_Hyxx_Ygczjl"), QStringLiteral("CheckBox_Hyxx_Hygz"),   QStringLiteral("CheckBox_Spxx_Spxx"),
        QStringLiteral("CheckBox_Spxx_Spkcql"), QStringLiteral("CheckBox_Spxx_Spjhjl"), QStringLiteral("CheckBox_Spxx_Spthjl"),
        QStringLiteral("CheckBox_Qtxx_Hylx"),   QStringLiteral("CheckBox_Qtxx_Ygxx"),   QStringLiteral("CheckBox_Qtxx_Personel"),
        QStringLiteral("CheckBox_Qtxx_Ygqdjl"), QStringLiteral("CheckBox_All_Syxx"),    QStringLiteral("CheckBox_All_Hyxx"),
        QStringLiteral("CheckBox_All_Jfxx"),    QStringLiteral("CheckBox_All_Kqxx"),
    };
    return names;
}

// How the names travel in Result_Str.
inline QString join(const QStringList &names)
{
    return names.join(QLatin1Char(','));
}
inline QStringList split(const QString &text)
{
    QStringList out;
    for (const QString &s : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.trimmed();
    return out;
}

} // namespace initboxes
