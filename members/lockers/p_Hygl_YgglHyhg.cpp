#include "members/lockers/p_Hygl_YgglHyhg.h"

#include "contract/packets/LockerPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/public/Login.h"
#include "members/lockers/p_Xzyg.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lockerscreens;

TF_Hygl_YgglHyhg::TF_Hygl_YgglHyhg(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_YgglHyhg"));
    setWindowTitle(QStringLiteral("会员换柜"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(heldLockerSection(this, in));
    auto *box = new QGroupBox(QStringLiteral("换柜信息"), this);
    auto *f = new QFormLayout(box);
    Label_Yygbh = new QLabel(in.lockerId, box);
    Label_Yygbh->setObjectName(QStringLiteral("Label_Yygbh"));
    AdvEdit_Xygbh = new QLineEdit(box);
    AdvEdit_Xygbh->setObjectName(QStringLiteral("AdvEdit_Xygbh"));
    AdvEdit_Xygbh->setReadOnly(true);
    SpeedButton1 = new QPushButton(QStringLiteral("选择"), box);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    auto *pick = new QHBoxLayout;
    pick->addWidget(AdvEdit_Xygbh, 1);
    pick->addWidget(SpeedButton1);
    f->addRow(QStringLiteral("原衣柜编号："), Label_Yygbh);
    f->addRow(QStringLiteral("新衣柜编号："), pick);
    v->addWidget(box);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    onEnter(AdvEdit_Xygbh, [this] { Button1Click(); });
}

void TF_Hygl_YgglHyhg::SpeedButton1Click()
{
    TF_Yggl_Xzyg dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    m_newLocker = dlg.chosenId();
    screen::setText(AdvEdit_Xygbh, m_newLocker);
}

void TF_Hygl_YgglHyhg::Button1Click()
{
    if (m_newLocker.trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择新的衣柜编号！"));
        return;
    }
    CDS.close();
    CDS.createDataSet(packets::lockerChangeFields());
    CDS.appendRecord({m_in.lockerId, m_in.card, m_newLocker.trimmed(), U_Name, m_in.end});
    if (sendLockerPacket(&TServerMethods1Client::Update_Hyhg, CDS))
        accept();
}
