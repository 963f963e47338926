#include "backoffice/staff/p_Ygxx_Xzzw.h"

#include "backoffice/staff/StaffLogic.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_Ygxx_Xzzw::TF_Ygxx_Xzzw(const Input &in, QWidget *parent) : QDialog(parent), m_engine(in.engine)
{
    setObjectName(QStringLiteral("F_Ygxx_Xzzw"));
    setWindowTitle(QStringLiteral("下载员工指纹和照片"));
    setModal(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("该功能可以把所有本店的员工或指定员工的指纹信息和照片下载到本地。"), this));
    RadioButton1 = new QRadioButton(QStringLiteral("下载所有本店员工"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("下载指定员工"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    auto *one = new QHBoxLayout;
    one->addWidget(RadioButton2);
    one->addWidget(new QLabel(QStringLiteral("员工姓名："), this));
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
    RadioButton1->setChecked(true);
    AdvEdit1->setEnabled(false);
    connect(RadioButton2, &QRadioButton::toggled, AdvEdit1, &QWidget::setEnabled);
}

bool TF_Ygxx_Xzzw::store(const QString &name, const QVariant &fp1, const QVariant &fp2, const QVariant &image)
{
    if (apppaths::safeFileName(name).isEmpty())
        return false;
    if (CheckBox1->isChecked() && m_engine) {
        const QVariant fp[2] = {fp1, fp2};
        for (int finger = 1; finger <= 2; ++finger) {
            const QString text = fp[finger - 1].toString();
            const QString file = staff::templateFile(name, finger);
            // A template the server lacks leaves its file alone.
            if (!text.isEmpty() && !file.isEmpty())
                m_engine->SaveTemplate(file, m_engine->DecodeTemplate1(text));
        }
    }
    if (CheckBox2->isChecked() && image.isValid()) {
        const QByteArray bytes = image.toByteArray();
        QImage picture;
        const QString file = photo::photoPath(name, QStringLiteral("yg"));
        if (!bytes.isEmpty() && picture.loadFromData(bytes) && !file.isEmpty())
            picture.save(file, "JPG");
    }
    return true;
}

void TF_Ygxx_Xzzw::BitBtn1Click()
{
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        msg::info(QStringLiteral("请选择要下载的指纹信息或照片！"));
        return;
    }
    m_result = Result();
    QStringList names;
    const bool one = RadioButton2->isChecked();
    if (one) {
        const QString n = AdvEdit1->text().trimmed();
        if (n.isEmpty()) {
            msg::info(QStringLiteral("请输入要下载的员工姓名！"));
            AdvEdit1->setFocus();
            return;
        }
        names << n;
    } else {
        DataSet all;
        if (!Select_SQL(staff::downloadAllSql(Chain_Name), all))
            return;
        if (all.isEmpty()) {
            msg::info(QStringLiteral("没有相应的员工信息下载！"));
            return;
        }
        for (all.first(); !all.eof(); all.next())
            names << all.asString(QStringLiteral("Personnel_Mc"));
    }
    ProgressBar1->setMaximum(int(names.size()));
    ProgressBar1->setValue(0);
    for (int i = 0; i < names.size(); ++i) {
        DataSet row;
        if (Select_SQL(staff::downloadOneSql(names[i], Chain_Name), row)) {
            if (row.isEmpty() && one) {
                msg::info(QStringLiteral("没有该员工信息！"));
                return;
            }
            if (!row.isEmpty()) {
                if (store(names[i], row.value(QStringLiteral("FingerPrint1")), row.value(QStringLiteral("FingerPrint2")),
                          row.value(QStringLiteral("Personnel_Image"))))
                    ++m_result.staff;
                else
                    m_result.refused << names[i];
            }
        }
        ProgressBar1->setValue(i + 1);
        Label2->setText(QStringLiteral("%1/%2").arg(i + 1).arg(names.size()));
        QApplication::processEvents();
    }
    QString done = QStringLiteral("下载完成！");
    if (!m_result.refused.isEmpty())
        done += QStringLiteral("\n以下员工姓名不能作为文件名，没有下载：") + m_result.refused.join(QStringLiteral("、"));
    msg::info(done);
}
