#include "core/devices/TemplateDownloadDialog.h"

#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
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
    QLabel *intro = ui::label(this, texts.intro);
    RadioButton1 = ui::radioButton(this, "RadioButton1", texts.all);
    RadioButton2 = ui::radioButton(this, "RadioButton2", texts.one);
    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    AdvEdit1->setText(preset);
    QLabel *oneLabel = ui::label(this, texts.oneLabel);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("下载指纹信息"), true);
    CheckBox2 = ui::checkBox(this, "CheckBox2", QStringLiteral("下载照片信息"), true);
    ProgressBar1 = screen::named(new QProgressBar(this), "ProgressBar1");
    Label2 = ui::label(this, QString(), "Label2");
    BitBtn1 = ui::button(this, "BitBtn1", QStringLiteral("开始下载"), [this] { BitBtn1Click(); });
    QPushButton *exit = ui::button(this, "BitBtn2", QStringLiteral("退出(Esc)"), [this] { reject(); });
    setLayout(ui::column({intro, RadioButton1, ui::row({RadioButton2, oneLabel, AdvEdit1}), CheckBox1, CheckBox2,
                          ProgressBar1, Label2, ui::row({ui::stretch(), BitBtn1, exit})}));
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

TemplateDownloadDialog::Stored TemplateDownloadDialog::store(const QString &key, const QVariant &fp1, const QVariant &fp2,
                                                              const QVariant &image)
{
    if (apppaths::safeFileName(key).isEmpty())
        return Stored::Refused;
    int files = 0;
    if (CheckBox1->isChecked() && m_engine) {
        const QVariant fp[2] = {fp1, fp2};
        for (int finger = 1; finger <= 2; ++finger) {
            const QString text = fp[finger - 1].toString();
            // A template the server lacks leaves its file alone.
            if (text.isEmpty())
                continue;
            const QString file = m_source.templateFile(key, finger);
            if (!file.isEmpty() && m_engine->SaveTemplate(file, m_engine->DecodeTemplate1(text))) {
                ++m_templates;
                ++files;
            } else {
                m_failed << (file.isEmpty() ? key : QDir::toNativeSeparators(file));
            }
        }
    }
    if (CheckBox2->isChecked() && image.isValid()) {
        const QByteArray bytes = image.toByteArray();
        QImage picture;
        if (!bytes.isEmpty() && picture.loadFromData(bytes)) {
            const QString file = m_source.photoFile(key);
            if (!file.isEmpty() && picture.save(file, "JPG")) {
                ++m_photos;
                ++files;
            } else {
                m_failed << (file.isEmpty() ? key : QDir::toNativeSeparators(file));
            }
        }
    }
    return files > 0 ? Stored::Written : Stored::Nothing;
}

namespace {

// At most ten names, then how many more: a chain's "everyone" can be long.
QString nameList(const QStringList &names)
{
    const int shown = 10;
    QString out = names.mid(0, shown).join(QStringLiteral("、"));
    if (names.size() > shown)
        out += QStringLiteral(" 等%1个").arg(names.size());
    return out;
}

} // namespace

QString TemplateDownloadDialog::summary() const
{
    const bool any = m_templates + m_photos > 0;
    QStringList lines;
    lines << (any ? QStringLiteral("下载完成！") : QStringLiteral("没有写入任何文件！"));
    QStringList what;
    if (CheckBox1->isChecked())
        what << QStringLiteral("指纹模板%1个").arg(m_templates);
    if (CheckBox2->isChecked())
        what << QStringLiteral("照片%1张").arg(m_photos);
    lines << QStringLiteral("已写入") + what.join(QStringLiteral("，")) + QStringLiteral("。");
    if (!m_empty.isEmpty())
        lines << m_texts.emptyLead + nameList(m_empty);
    if (!m_failed.isEmpty())
        lines << QStringLiteral("以下文件写入失败：") + nameList(m_failed);
    if (!m_refused.isEmpty())
        lines << m_texts.refusedLead + nameList(m_refused);
    return lines.join(QLatin1Char('\n'));
}

void TemplateDownloadDialog::BitBtn1Click()
{
    if (!CheckBox1->isChecked() && !CheckBox2->isChecked()) {
        prompt(QStringLiteral("请选择要下载的指纹信息或照片！"));
        return;
    }
    m_written = m_templates = m_photos = 0;
    m_refused.clear();
    m_empty.clear();
    m_failed.clear();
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
                switch (store(keys[i], row.value(QStringLiteral("FingerPrint1")),
                              row.value(QStringLiteral("FingerPrint2")), row.value(m_source.imageField))) {
                case Stored::Written:
                    ++m_written;
                    break;
                case Stored::Nothing:
                    m_empty << keys[i];
                    break;
                case Stored::Refused:
                    m_refused << keys[i];
                    break;
                }
            }
        }
        ProgressBar1->setValue(i + 1);
        Label2->setText(QStringLiteral("%1/%2").arg(i + 1).arg(keys.size()));
        QApplication::processEvents();
    }
    msg::info(summary());
}
