/*
 * Edits a report template as HTML text beside a print preview of it. A text change starts a
 * one-shot timer; when it fires, the text goes into the Report held here, and the preview widget
 * asks for a repaint, which that Report paints onto the shared printer. The text document's
 * modified flag ties loading, saving and closing together: the first two clear it, and closing
 * without saving asks first if it is set.
 */
#include "platform/ui/report/ReportEditor.h"

#include "platform/base/ui/MessageSink.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

ReportEditor::ReportEditor(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报表模板编辑"));
    resize(1100, 720);
    // QPrinter is not a QObject, so no parent frees it: the destructor must. It has to exist
    // before the preview widget, which is built on it.
    m_printer = new QPrinter(QPrinter::ScreenResolution);

    m_source = new QPlainTextEdit(this);
    m_source->setObjectName(QStringLiteral("Memo_Source"));
    m_source->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_source->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_preview = new QPrintPreviewWidget(m_printer, this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportEditor::paintPreview);

    auto *split = new QSplitter(this);
    split->addWidget(m_source);
    split->addWidget(m_preview);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(QStringLiteral("Btn_Save"));
    QPushButton *closeButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("Btn_Close"));
    // A failed save leaves the dialog open with the text intact.
    connect(saveButton, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // Each change restarts the wait: keys at 0 and 300 ms give one refresh, at 700 ms.
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, &ReportEditor::refreshPreview);
    connect(m_source, &QPlainTextEdit::textChanged, this, &ReportEditor::schedulePreview);
}

ReportEditor::~ReportEditor()
{
    delete m_preview; // it paints on the printer, so it goes first
    m_preview = nullptr;
    delete m_printer;
}

bool ReportEditor::openFile(const QString &fileName, QString *error)
{
    m_fileName = fileName;
    QString text;
    if (QFileInfo::exists(fileName)) {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        text = QString::fromUtf8(f.readAll());
    }
    setWindowTitle(QStringLiteral("报表模板编辑 - %1").arg(QFileInfo(fileName).fileName()));
    setSourceText(text);
    return true;
}

QString ReportEditor::sourceText() const
{
    return m_source->toPlainText();
}

// Setting the text also fires textChanged and starts the timer; the direct refresh stops it again,
// so the preview is built once.
void ReportEditor::setSourceText(const QString &text)
{
    m_source->setPlainText(text);
    m_source->document()->setModified(false);
    refreshPreview();
}

bool ReportEditor::isModified() const
{
    return m_source->document()->isModified();
}

bool ReportEditor::save()
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any step leaves the old template whole.
    QSaveFile f(m_fileName);
    const QByteArray bytes = sourceText().toUtf8();
    if (m_fileName.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        msg::error(QStringLiteral("保存失败：%1").arg(m_fileName.isEmpty() ? QStringLiteral("没有文件名") : f.errorString()));
        return false;
    }
    m_source->document()->setModified(false);
    return true;
}

void ReportEditor::schedulePreview()
{
    m_timer->start();
}

void ReportEditor::refreshPreview()
{
    m_timer->stop();
    // The template goes in first, because the field names and page layout below are read from it.
    // Clearing the variables drops fields since deleted from the text; {{Total}} then prints as
    // [Total].
    m_report.loadFromText(sourceText(), m_fileName);
    m_report.clearVariables();
    for (const QString &name : m_report.templateFields())
        m_report.setVariable(name, QStringLiteral("[%1]").arg(name));
    m_report.setDetailData(m_sample);
    m_printer->setPageLayout(m_report.pageLayout());
    if (m_preview)
        m_preview->updatePreview();
}

void ReportEditor::paintPreview(QPrinter *printer)
{
    m_report.paint(printer);
}

// The close button, Escape and the window's close box all arrive here as Rejected; returning
// without the base call keeps the dialog open.
void ReportEditor::done(int r)
{
    if (r == QDialog::Rejected && isModified()
        && !msg::ask(QStringLiteral("模板已修改，不保存就关闭吗？")))
        return;
    QDialog::done(r);
}

void ReportEditor::editTemplate(const QString &fileName, QWidget *parent)
{
    ReportEditor editor(parent);
    QString error;
    if (!editor.openFile(fileName, &error)) {
        msg::error(QStringLiteral("无法打开报表文件 %1：%2").arg(fileName, error));
        return;
    }
    editor.exec();
}
