#include "core/devices/TemplateDownloadDialog.h"

#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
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

TemplateDownloadDialog::TemplateDownloadDialog(const Texts &texts, const Source &source, FingerprintEngine *engine,
                                               const QString &preset, QWidget *parent)
    : QDialog(parent), m_texts(texts), m_source(source), m_engine(engine)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.title);
    if (texts.modal)
        setModal(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(texts.intro, this));
    RadioButton1 = new QRadioButton(texts.all, this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(texts.one, this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    AdvEdit1 = new QLineEdit(preset, this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    auto *one = new QHBoxLayout;
    one->addWidget(RadioButton2);
    one->addWidget(new QLabel(texts.oneLabel, this));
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
    const bool presetOne = !preset.trimmed().isEmpty();
    (presetOne ? RadioButton2 : RadioButton1)->setChecked(true);
    AdvEdit1->setEnabled(presetOne);
    connect(RadioButton2, &QRadioButton::toggled, AdvEdit1, &QWidget::setEnabled);
}

void TemplateDownloadDialog::prompt(const QString &text) const
{
    if (m_texts.warnPrompts)
        msg::warn(text);
    else
        msg::info(text);
}

bool TemplateDownloadDialog::store(const QString &key, const QVariant &fp1, const QVariant &fp2, const QVariant &image)
{
    if (apppaths::safeFileName(key).isEmpty())
        return false;
    if (CheckBox1->isChecked() && m_engine) {
        const QVariant fp[2] = {fp1, fp2};
        for (int finger = 1; finger <= 2; ++finger) {
            const QString text = fp[finger - 1].toString();
            // A template the server lacks leaves its file alone.
            if (text.isEmpty())
                continue;
            const QString file = m_source.templateFile(key, finger);
            if (!file.isEmpty())
                m_engine->SaveTemplate(file, m_engine->DecodeTemplate1(text));
        }
    }
    if (CheckBox2->isChecked() && image.isValid()) {
        const QByteArray bytes = image.toByteArray();
        QImage picture;
        if (!bytes.isEmpty() && picture.loadFromData(bytes)) {
            const QString file = m_source.photoFile(key);
            if (!file.isEmpty())
                picture.save(file, "JPG");
        }
    }
    return true;
}

void TemplateDownloadDialog::BitBtn1Click()
{
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        prompt(QStringLiteral("请选择要下载的指纹信息或照片！"));
        return;
    }
    m_written = 0;
    m_refused.clear();
    QStringList keys;
    const bool one = RadioButton2->isChecked();
    if (one) {
        const QString key = AdvEdit1->text().trimmed();
        if (key.isEmpty()) {
            prompt(m_texts.enterOne);
            AdvEdit1->setFocus();
            return;
        }
        keys << key;
    } else {
        DataSet all;
        if (!Select_SQL(m_source.allSql(), all))
            return;
        if (all.isEmpty()) {
            prompt(m_texts.noneToDownload);
            return;
        }
        for (all.first(); !all.eof(); all.next())
            keys << all.asString(m_source.keyField);
    }
    ProgressBar1->setMaximum(int(keys.size()));
    ProgressBar1->setValue(0);
    for (int i = 0; i < keys.size(); ++i) {
        DataSet row;
        if (Select_SQL(m_source.oneSql(keys[i]), row)) {
            if (row.isEmpty() && one) {
                prompt(m_texts.notFound);
                return;
            }
            if (!row.isEmpty()) {
                if (store(keys[i], row.value(QStringLiteral("FingerPrint1")), row.value(QStringLiteral("FingerPrint2")),
                          row.value(m_source.imageField)))
                    ++m_written;
                else
                    m_refused << keys[i];
            }
        }
        ProgressBar1->setValue(i + 1);
        Label2->setText(QStringLiteral("%1/%2").arg(i + 1).arg(keys.size()));
        QApplication::processEvents();
    }
    QString done = QStringLiteral("下载完成！");
    if (!m_refused.isEmpty())
        done += QLatin1Char('\n') + m_texts.refusedLead + m_refused.join(QStringLiteral("、"));
    msg::info(done);
}
