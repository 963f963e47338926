#include "core/lists/p_SeTtitle.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TF_SeTtitle::TF_SeTtitle(const Input &columns, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SeTtitle"));
    setWindowTitle(QStringLiteral("设置显示列"));

    auto *group = new QGroupBox(QStringLiteral("设置下列要显示的列"), this);
    CheckListBox1 = new QListWidget(group);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(CheckListBox1);
    for (const Column &c : columns) {
        auto *item = new QListWidgetItem(c.title, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }

    auto *hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("Label1"));
    // The hint's line breaks are part of its text.
    hint->setText(QStringLiteral("把要显示的列选\r\n中，系统每次进\r\n入的时候会自动\r\n隐藏掉未选中的\r\n列。").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    SpeedButton1 = new QPushButton(QStringLiteral("保存"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2 = new QPushButton(QStringLiteral("退出"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton2->setAutoDefault(false);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);

    auto *side = new QVBoxLayout;
    side->addWidget(hint);
    side->addStretch();
    side->addWidget(SpeedButton1);
    side->addWidget(SpeedButton2);
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(group, 1);
    lay->addLayout(side);
    resize(360, 380);
    setFixedSize(sizeHint().expandedTo(QSize(360, 380)));
}

TF_SeTtitle::Result TF_SeTtitle::outcome() const
{
    Result r;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        r.visible << (CheckListBox1->item(i)->checkState() == Qt::Checked);
    return r;
}
