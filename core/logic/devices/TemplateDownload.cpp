/*
 * Words the progress counter and the closing summary of a download from the figures and name lists
 * of a Tally.
 */
#include "core/logic/devices/TemplateDownload.h"

namespace download {

QString counterText(int done, int total)
{
    return done > 0 ? QStringLiteral("%1/%2").arg(done).arg(total) : QString();
}

QString nameList(const QStringList &names)
{
    const int shown = 10;
    QString out = names.mid(0, shown).join(QStringLiteral("、"));
    // The number is that of all names, not of those left out: twelve names show ten and then "
    // 等12个".
    if (names.size() > shown)
        out += QStringLiteral(" 等%1个").arg(names.size());
    return out;
}

QString summary(const Tally &tally, bool templates, bool photos, const QString &emptyLead,
                const QString &refusedLead)
{
    const bool any = tally.templates + tally.photos > 0;
    QStringList lines;
    lines << (any ? QStringLiteral("下载完成！") : QStringLiteral("没有写入任何文件！"));
    // A kind that was asked for is named even when its count is 0. At least one of the two flags
    // should be set, or the sentence names nothing.
    QStringList what;
    if (templates)
        what << QStringLiteral("指纹模板%1个").arg(tally.templates);
    if (photos)
        what << QStringLiteral("照片%1张").arg(tally.photos);
    lines << QStringLiteral("已写入") + what.join(QStringLiteral("，")) + QStringLiteral("。");
    if (!tally.empty.isEmpty())
        lines << emptyLead + nameList(tally.empty);
    if (!tally.failed.isEmpty())
        lines << QStringLiteral("以下文件写入失败：") + nameList(tally.failed);
    if (!tally.refused.isEmpty())
        lines << refusedLead + nameList(tally.refused);
    return lines.join(QLatin1Char('\n'));
}

} // namespace download
