#pragma once
// Report templates: HTML files laid out by the operator, with named fields
// and at most one repeated detail band, printed or previewed through
// QTextDocument.
//
// Template form:
//  - {{name}} anywhere is replaced by the variable "name" (HTML-escaped; a
//    line break becomes <br>); a variable that was never set prints empty.
//  - The part between <!--detail--> and <!--/detail--> is the detail band:
//    it is repeated once per row of the bound dataset, and inside it
//    {{Field}} is that row's field (a variable when the dataset has no such
//    field). {{#}} inside the band is the row number from 1. Without a
//    bound dataset the band prints no rows.
//  - The page: <meta name="page-size" content="A5"> (A3, A4, A5, A6, B5,
//    Letter, or "WIDTHxHEIGHT" in millimetres), <meta name="orientation"
//    content="landscape">, <meta name="margins" content="12"> (millimetres,
//    one value or "top right bottom left"). Defaults: A4, portrait, 15 mm.

#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class DataSet;
class QPrinter;
class QTextDocument;
class QWidget;

class ReportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Report
{
public:
    Report();
    ~Report();

    // Reads a template file (UTF-8). Throws ReportError when the file is
    // missing or cannot be read; the previous template stays then.
    void loadFromFile(const QString &fileName);
    void loadFromText(const QString &source, const QString &fileName = QString());
    QString fileName() const { return m_fileName; }
    QString source() const { return m_source; }

    void setVariable(const QString &name, const QString &value);
    QString variable(const QString &name) const { return m_vars.value(name); }
    bool hasVariable(const QString &name) const { return m_vars.contains(name); }
    const QHash<QString, QString> &variables() const { return m_vars; }
    void clearVariables() { m_vars.clear(); }
    // The names the template uses outside the detail band, in order of
    // first use.
    QStringList templateFields() const;

    // The dataset whose visible rows fill the detail band (not owned; may
    // be null). Its current row is not moved.
    void setDetailData(const DataSet *data) { m_detail = data; }
    const DataSet *detailData() const { return m_detail; }

    QString renderHtml() const;
    QPageLayout pageLayout() const;
    std::unique_ptr<QTextDocument> createDocument() const;

    // Prints onto a printer whose page layout is already set.
    void paint(QPrinter *printer) const;
    bool exportPdf(const QString &path, QString *error = nullptr) const;
    // Preview window (modal), from which the operator may print through
    // the printer dialog.
    void showPreview(QWidget *parent = nullptr) const;
    // Prints at once on the named printer (empty: the system's default
    // printer) without any dialog; false with a reason when there is no
    // printer.
    bool printDirect(const QString &printerName = QString(), QString *error = nullptr) const;

    // What a receipt calls: preview when showPrint, else direct print.
    // With an output hook installed the hook gets the report instead.
    bool run(bool showPrint, QWidget *parent = nullptr, QString *error = nullptr) const;

    // Replaces preview and printer, for tests (empty function: the real
    // preview and printer again).
    using OutputHook = std::function<void(const Report &report, bool showPrint)>;
    static void setOutputHook(OutputHook hook);

private:
    QString m_fileName;
    QString m_source;
    QHash<QString, QString> m_vars;
    const DataSet *m_detail = nullptr;
};
