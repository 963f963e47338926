#pragma once
// The template editor: the HTML source on the left, a live print preview
// of it on the right (refreshed shortly after typing stops). Fields print
// as their own names in brackets so that the layout can be judged; the
// detail band shows sample rows when the editor has a dataset for it.

#include "platform/ui/report/Report.h"

#include <QDialog>

class QPlainTextEdit;
class QPrintPreviewWidget;
class QPrinter;
class QTimer;

class ReportEditor : public QDialog
{
    Q_OBJECT
public:
    explicit ReportEditor(QWidget *parent = nullptr);
    ~ReportEditor() override;

    // Opens the file; a missing file starts an empty template of that name.
    bool openFile(const QString &fileName, QString *error = nullptr);
    // Writes the source (UTF-8, replaced whole); false with a message shown
    // when it could not be written.
    bool save();
    QString fileName() const { return m_fileName; }
    QString sourceText() const;
    void setSourceText(const QString &text);
    bool isModified() const;

    // Rows for the detail band of the preview (not owned).
    void setSampleData(const DataSet *data) { m_sample = data; }
    // Rebuilds the preview at once (tests; normally a timer does it).
    void refreshPreview();
    // The report the preview shows.
    const Report &previewReport() const { return m_report; }

    // Opens the editor on a template file, modal.
    static void editTemplate(const QString &fileName, QWidget *parent = nullptr);

protected:
    void done(int r) override;

private:
    void schedulePreview();
    void paintPreview(QPrinter *printer);

    QString m_fileName;
    QPlainTextEdit *m_source = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QPrinter *m_printer = nullptr;
    QTimer *m_timer = nullptr;
    Report m_report;
    const DataSet *m_sample = nullptr;
};
