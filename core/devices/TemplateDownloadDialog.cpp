/*
 * Fetches fingerprint templates and photos from the database one person at a time and writes them
 * to local files. m_state sits between the controls and the work: read() takes the controls into
 * it, render() puts it back, and a click on the start button reads before it decides anything.
 * BitBtn1Click then builds a list of keys, queries a row for each, hands the row to store() and
 * sorts the outcome into the tally that the closing summary reports. The loop runs on the GUI
 * thread and processes events between rows.
 */
#include "core/devices/TemplateDownloadDialog.h"

#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/devices/fingerprint/FingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

TemplateDownloadDialog::TemplateDownloadDialog(const Texts &texts, const Source &source, FingerprintEngine *engine,
                                               QWidget *parent)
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
    QLabel *oneLabel = ui::label(this, texts.oneLabel);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("下载指纹信息"), true);
    CheckBox2 = ui::checkBox(this, "CheckBox2", QStringLiteral("下载照片信息"), true);
    ProgressBar1 = screen::named(new QProgressBar(this), "ProgressBar1");
    Label2 = ui::label(this, QString(), "Label2");
    BitBtn1 = ui::button(this, "BitBtn1", QStringLiteral("开始下载"), [this] { BitBtn1Click(); });
    QPushButton *exit = ui::button(this, "BitBtn2", QStringLiteral("退出(Esc)"), [this] { reject(); });
    setLayout(ui::column({intro, RadioButton1, ui::row({RadioButton2, oneLabel, AdvEdit1}), CheckBox1, CheckBox2,
                          ProgressBar1, Label2, ui::row({ui::stretch(), BitBtn1, exit})}));
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        m_state.one = on;
        render();
    });
    // Brings the new controls in line with the State defaults: "everyone" chosen, the box
    // disabled, both ticks on. With total 0 the progress part does nothing.
    render();
}

void TemplateDownloadDialog::presetOne(const QString &key)
{
    m_state.key = key;
    // A key of blanks only leaves "everyone" chosen. The key itself is kept untrimmed here;
    // BitBtn1Click trims it before the query.
    m_state.one = !key.trimmed().isEmpty();
    render();
}

void TemplateDownloadDialog::read()
{
    m_state.one = RadioButton2->isChecked();
    m_state.key = AdvEdit1->text();
    m_state.templates = CheckBox1->isChecked();
    m_state.photos = CheckBox2->isChecked();
}

void TemplateDownloadDialog::render()
{
    screen::setChecked(m_state.one ? RadioButton2 : RadioButton1, true);
    screen::setText(AdvEdit1, m_state.key);
    AdvEdit1->setEnabled(m_state.one);
    screen::setChecked(CheckBox1, m_state.templates);
    screen::setChecked(CheckBox2, m_state.photos);
    renderProgress();
}

void TemplateDownloadDialog::renderProgress()
{
    // Before the first download the bar and the counter stay as made; a
    // new download keeps the last counter until its first row.
    if (m_state.total > 0) {
        // The maximum goes first because QProgressBar ignores a value outside its range: with the
        // default maximum of 100, a value of 150 would be dropped.
        ProgressBar1->setMaximum(m_state.total);
        ProgressBar1->setValue(m_state.done);
    }
    if (m_state.done > 0)
        screen::setText(Label2, download::counterText(m_state.done, m_state.total));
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
    // Tested before anything is written, so a refused key leaves no files and does not count as
    // empty.
    if (apppaths::safeFileName(key).isEmpty())
        return Stored::Refused;
    int files = 0;
    // Without an engine the templates are skipped even when ticked, and only the photo can still
    // be written.
    if (m_state.templates && m_engine) {
        const QVariant fp[2] = {fp1, fp2};
        for (int finger = 1; finger <= 2; ++finger) {
            const QString text = fp[finger - 1].toString();
            // A template the server lacks leaves its file alone.
            if (text.isEmpty())
                continue;
            const QString file = m_source.templateFile(key, finger);
            // The path is tested first, so without one nothing is decoded or saved, and the
            // failure is listed under the key instead of a path.
            if (!file.isEmpty() && m_engine->SaveTemplate(file, m_engine->DecodeTemplate1(text))) {
                ++m_state.tally.templates;
                ++files;
            } else {
                m_state.tally.failed << (file.isEmpty() ? key : QDir::toNativeSeparators(file));
            }
        }
    }
    if (m_state.photos && image.isValid()) {
        const QByteArray bytes = image.toByteArray();
        QImage picture;
        // Bytes that are empty or that Qt cannot load as an image are passed over without an entry
        // in the failed list. Loading comes before photoFile so that a path is asked for only when
        // there is a picture to save.
        if (!bytes.isEmpty() && picture.loadFromData(bytes)) {
            const QString file = m_source.photoFile(key);
            if (!file.isEmpty() && picture.save(file, "JPG")) {
                ++m_state.tally.photos;
                ++files;
            } else {
                m_state.tally.failed << (file.isEmpty() ? key : QDir::toNativeSeparators(file));
            }
        }
    }
    // One file is enough for Written: a saved first template with a failed photo gives files = 1,
    // while the photo's path stands in the failed list.
    return files > 0 ? Stored::Written : Stored::Nothing;
}

void TemplateDownloadDialog::BitBtn1Click()
{
    read();
    if (!m_state.templates && !m_state.photos) {
        prompt(QStringLiteral("请选择要下载的指纹信息或照片！"));
        return;
    }
    download::Tally &tally = m_state.tally;
    // Cleared before the key checks, so a start that ends at an empty box or an empty list also
    // drops the previous tally. A start with no tick returns earlier and keeps it.
    tally = {};
    QStringList keys;
    // A copy, because the RadioButton2 handler can change m_state.one while events are processed
    // below; the run keeps the choice it began with.
    const bool one = m_state.one;
    if (one) {
        const QString key = m_state.key.trimmed();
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
    m_state.total = int(keys.size());
    m_state.done = 0;
    render();
    for (int i = 0; i < keys.size(); ++i) {
        DataSet row;
        if (Select_SQL(m_source.oneSql(keys[i]), row)) {
            // Someone asked for by name ends the run with a prompt and no summary. In a run for
            // everyone, a row that has gone since the list was read just counts as handled.
            if (row.isEmpty() && one) {
                prompt(m_texts.notFound);
                return;
            }
            if (!row.isEmpty()) {
                switch (store(keys[i], row.value(QStringLiteral("FingerPrint1")),
                              row.value(QStringLiteral("FingerPrint2")), row.value(m_source.imageField))) {
                case Stored::Written:
                    ++tally.written;
                    break;
                case Stored::Nothing:
                    tally.empty << keys[i];
                    break;
                case Stored::Refused:
                    tally.refused << keys[i];
                    break;
                }
            }
        }
        m_state.done = i + 1;
        // Only the progress: a tick the operator changes meanwhile stays.
        renderProgress();
        // Lets the bar and the counter repaint between rows, as the loop holds the GUI thread.
        QApplication::processEvents();
    }
    msg::info(download::summary(tally, m_state.templates, m_state.photos, m_texts.emptyLead, m_texts.refusedLead));
}
