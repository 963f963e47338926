/*
 * Builds the captioned group of six empty value labels and hands each one back through the
 * caller's pointers, so the dialog can fill them later.
 */
#include "members/member/MemberInfoBox.h"

#include "core/lists/UiBuilder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

QGroupBox *memberInfoBox(QWidget *parent, const MemberInfoLabels &labels, bool debt)
{
    QGroupBox *box = ui::groupBox(parent, QStringLiteral("会员信息"));
    QGridLayout *grid = ui::on(box, ui::grid({}));
    const std::pair<QString, QLabel **> rows[] = {
        {QStringLiteral("会员卡号："), labels.hykh},
        {QStringLiteral("会员姓名："), labels.hymc},
        {QStringLiteral("会员类型："), labels.hylx},
        {QStringLiteral("卡内余额："), labels.knje},
        {debt ? QStringLiteral("欠款金额：") : QStringLiteral("剩余次数："), labels.cs},
        {QStringLiteral("到期日期："), labels.dqrq}};
    const char *names[] = {"Label_Hykh", "Label_Hymc", "Label_Hylx", "Label_Knje", debt ? "Label_qkje" : "Label_Cs",
                           "Label_Dqrq"};
    for (int i = 0; i < 6; ++i) {
        QLabel *value = ui::label(box, QString(), names[i]);
        *rows[i].second = value;
        grid->addWidget(ui::label(box, rows[i].first), i / 2, (i % 2) * 2);
        grid->addWidget(value, i / 2, (i % 2) * 2 + 1);
    }
    return box;
}
