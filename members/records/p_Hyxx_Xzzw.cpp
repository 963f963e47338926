/*
 * Downloads fingerprint templates and photos into the local folders, one member at a time.
 * BitBtn1Click builds a list of card numbers, either the one typed in or those a query returns,
 * fetches each member with a query of its own and hands the fields to Save_ZwImage, which writes
 * the files. m_result starts afresh with each run that gets past the first check and collects the
 * members written and the card numbers refused as file names. The registration at the end lets
 * other screens open the dialog by name.
 */
#include "members/records/p_Hyxx_Xzzw.h"

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/shell/MainWindow.h"
#include "core/shell/ShellRegistry.h"
#include "members/records/RecordsLogic.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The engine is borrowed, not owned, and has to outlive the dialog. With a null engine the
// template part is skipped even when its box is ticked.
TF_Hyxx_Xzzw::TF_Hyxx_Xzzw(const Input &in, QWidget *parent) : QDialog(parent), m_engine(in.engine)
{
    setObjectName(QStringLiteral("F_Hyxx_Xzzw"));
    setWindowTitle(QStringLiteral("下载指纹或照片"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("该功能可以把所有的会员或指定会员的指纹信息和照片下载到本地。"), this));
    // Both radio buttons have the dialog as parent, so they exclude each other although they sit
    // in different layouts.
    RadioButton1 = new QRadioButton(QStringLiteral("下载所有会员"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("下载指定会员"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    AdvEdit1 = new QLineEdit(in.card, this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    auto *one = new QHBoxLayout;
    one->addWidget(RadioButton2);
    one->addWidget(new QLabel(QStringLiteral("会员卡号："), this));
    one->addWidget(AdvEdit1);
    v->addWidget(RadioButton1);
    v->addLayout(one);
    CheckBox1 = new QCheckBox(QStringLiteral("下载指纹信息"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("下载照片信息"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setChecked(true);
    v->addWidget(CheckBox1);
    v->addWidget(CheckBox2);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    v->addWidget(ProgressBar1);
    v->addWidget(Label2);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("开始下载"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto *exit = new QPushButton(QStringLiteral("退出(Esc)"), this);
    exit->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(exit);
    v->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    const bool preset = !in.card.trimmed().isEmpty();
    (preset ? RadioButton2 : RadioButton1)->setChecked(true);
    // Set by hand because the toggled connection is made only afterwards and so misses the first
    // choice. From then on the card box follows RadioButton2.
    AdvEdit1->setEnabled(preset);
    connect(RadioButton2, &QRadioButton::toggled, AdvEdit1, &QWidget::setEnabled);
}

bool TF_Hyxx_Xzzw::Save_ZwImage(const QString &card, const QVariant &fp1, const QVariant &fp2, const QVariant &image)
{
    // The card number becomes part of each file name, so an unusable one is turned away before
    // anything is written.
    if (apppaths::safeFileName(card).isEmpty())
        return false;
    if (CheckBox1->isChecked() && m_engine) {
        const QVariant fp[2] = {fp1, fp2};
        // Finger n comes from fp[n - 1] and goes to card_n.tpl: for card 1001, fp2 ends up in
        // 1001_2.tpl. The member list clears templates by the same names, so both have to change
        // together.
        for (int finger = 1; finger <= 2; ++finger) {
            const QString text = fp[finger - 1].toString();
            // No template on the server leaves a file already in the folder as it is.
            if (text.isEmpty())
                continue;
            const QString file = apppaths::fileIn(QStringLiteral("FingerPrint"), card + QLatin1Char('_') + QString::number(finger),
                                                  QStringLiteral(".tpl"));
            if (!file.isEmpty())
                m_engine->SaveTemplate(file, m_engine->DecodeTemplate1(text));
        }
    }
    if (CheckBox2->isChecked() && image.isValid()) {
        const QByteArray bytes = image.toByteArray();
        QImage picture;
        // Data that does not load as a picture writes no file. What loads is saved again as JPG,
        // whatever format it came in.
        if (!bytes.isEmpty() && picture.loadFromData(bytes)) {
            const QString file = apppaths::fileIn(QStringLiteral("Picture"), card, QStringLiteral(".jpg"));
            if (!file.isEmpty())
                picture.save(file, "JPG");
        }
    }
    // True means the card number was usable, even if the member had neither a template nor a photo
    // to write.
    return true;
}

void TF_Hyxx_Xzzw::BitBtn1Click()
{
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        msg::warn(QStringLiteral("请选择要下载的指纹信息或照片！"));
        return;
    }
    m_result = Result();
    QStringList cards;
    if (RadioButton2->isChecked()) {
        const QString c = AdvEdit1->text().trimmed();
        if (c.isEmpty()) {
            msg::warn(QStringLiteral("请输入要下载的会员卡号！"));
            AdvEdit1->setFocus();
            return;
        }
        cards << c;
    } else {
        DataSet all;
        if (!Select_SQL(records::downloadAllQuery(), all))
            return;
        if (all.isEmpty()) {
            msg::warn(QStringLiteral("没有相应的会员信息下载！"));
            return;
        }
        // Only the card numbers are kept from this result; templates and photos come with the
        // query for each member.
        for (all.first(); !all.eof(); all.next())
            cards << all.asString(QStringLiteral("M_Hykh"));
    }
    // Both branches above leave at least one card here. A maximum of 0 would turn the bar into a
    // busy indicator.
    ProgressBar1->setMaximum(int(cards.size()));
    ProgressBar1->setValue(0);
    for (int i = 0; i < cards.size(); ++i) {
        DataSet one;
        if (Select_SQL(records::downloadMemberQuery(cards[i]), one)) {
            // An unknown card ends the run only when it was typed in. In a run over all members,
            // one that returns no row is passed over, neither counted nor listed as refused.
            if (one.isEmpty() && RadioButton2->isChecked()) {
                msg::warn(QStringLiteral("没有该会员信息！"));
                return;
            }
            if (!one.isEmpty()) {
                if (Save_ZwImage(cards[i], one.value(QStringLiteral("FingerPrint1")), one.value(QStringLiteral("FingerPrint2")),
                                 one.value(QStringLiteral("M_Image"))))
                    ++m_result.members;
                else
                    m_result.refused << cards[i];
            }
        }
        ProgressBar1->setValue(i + 1);
        Label2->setText(QStringLiteral("%1/%2").arg(i + 1).arg(cards.size()));
        // The loop keeps the event loop waiting; this lets the bar and the "2/5" label repaint
        // between members.
        QApplication::processEvents();
    }
    QString done = QStringLiteral("下载完成！");
    // Refused cards do not stop the run; they are collected and named together at the end.
    if (!m_result.refused.isEmpty())
        done += QStringLiteral("\n以下会员卡号不能作为文件名，没有下载：") + m_result.refused.join(QStringLiteral("、"));
    msg::info(done);
}

void registerDownloadDialog()
{
    shell::registerDialog(QStringLiteral("TF_Hyxx_Xzzw"), [] {
        // The engine is looked up each time the dialog opens, not at registration. Without a main
        // window the dialog runs with no engine and no parent.
        TF_Hyxx_Xzzw dlg({Form1 ? Form1->ZKFPEngX1() : nullptr, QString()}, Form1);
        lists::execDialog(&dlg);
    });
}
