/*
 * Turns an HTML template into a document and sends it to a PDF file, a preview dialog or a
 * printer. The template's text is kept as loaded and read anew for each output: renderHtml() fills
 * its {{name}} fields from the variables and repeats the detail band per record, while
 * pageLayout() takes paper, orientation and margins from its meta tags. The three outputs share
 * paint(). run() chooses between preview and direct printing, unless a process-wide hook, guarded
 * by a mutex, takes the report instead.
 */
#include "platform/ui/report/Report.h"

#include "platform/base/data/DataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QMutex>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

QMutex g_hookMutex;
Report::OutputHook g_hook;

// The markers are found by exact text, so one written with extra spaces does not count as a band.
const QString kBandBegin = QStringLiteral("<!--detail-->");
const QString kBandEnd = QStringLiteral("<!--/detail-->");

const QRegularExpression &fieldPattern()
{
    // The blanks around a name stay out of the capture: "{{ total }}" gives "total".
    static const QRegularExpression re(QStringLiteral("\\{\\{\\s*([^{}]+?)\\s*\\}\\}"));
    return re;
}

QString escaped(const QString &value)
{
    // Escaping comes first, or the <br> tags added below would be escaped too. "\r\n" goes before
    // "\n" so that no stray "\r" is left.
    QString s = value.toHtmlEscaped();
    s.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    s.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return s;
}

QString metaContent(const QString &source, const QString &name)
{
    // The tag matches only with name written before content; a missing tag gives an empty string,
    // which callers take as "use the default".
    const QRegularExpression re(
        QStringLiteral("<meta\\s+name\\s*=\\s*[\"']%1[\"']\\s+content\\s*=\\s*[\"']([^\"']*)[\"']")
            .arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(source);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Replaces every {{name}} through lookup.
QString fill(const QString &text, const std::function<QString(const QString &)> &lookup)
{
    // Matches are sought in the original text only, so braces inside an inserted value are not
    // expanded. For "A{{x}}B" with x = 1, the match covers 1 to 6: "A", "1" and then the rest from
    // 6 give "A1B".
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0;
    auto it = fieldPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos);
        out += lookup(m.captured(1));
        pos = m.capturedEnd();
    }
    out += text.mid(pos);
    return out;
}

} // namespace

Report::Report() = default;
Report::~Report() = default;

void Report::loadFromFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("无法打开报表文件 %1：%2").arg(fileName, f.errorString()).toStdString());
    const QByteArray bytes = f.readAll();
    // readAll() returns what it got even on an error, so the error state is checked separately.
    // Both throws come before loadFromText(), so a failed load keeps the previous template.
    if (f.error() != QFile::NoError)
        throw ReportError(QStringLiteral("无法读取报表文件 %1：%2").arg(fileName, f.errorString()).toStdString());
    loadFromText(QString::fromUtf8(bytes), fileName);
}

void Report::loadFromText(const QString &source, const QString &fileName)
{
    m_source = source;
    m_fileName = fileName;
}

void Report::setVariable(const QString &name, const QString &value)
{
    // Values are stored as given; escaping happens when they are rendered.
    m_vars.insert(name, value);
}

QStringList Report::templateFields() const
{
    // The detail band is cut out with both markers, so names used only inside it are not reported.
    // The others come once each, in order of first appearance.
    QString outside = m_source;
    const qsizetype b = outside.indexOf(kBandBegin);
    const qsizetype e = b < 0 ? -1 : outside.indexOf(kBandEnd, b);
    if (b >= 0 && e > b)
        outside.remove(b, e + kBandEnd.size() - b);
    QStringList names;
    auto it = fieldPattern().globalMatch(outside);
    while (it.hasNext()) {
        const QString n = it.next().captured(1);
        if (!names.contains(n))
            names.append(n);
    }
    return names;
}

QString Report::renderHtml() const
{
    const auto varLookup = [this](const QString &name) { return escaped(m_vars.value(name)); };
    const qsizetype b = m_source.indexOf(kBandBegin);
    const qsizetype e = b < 0 ? -1 : m_source.indexOf(kBandEnd, b + kBandBegin.size());
    // Without a complete pair of markers the whole template is filled once from the variables.
    if (b < 0 || e < 0)
        return fill(m_source, varLookup);

    const QString head = m_source.left(b);
    const QString band = m_source.mid(b + kBandBegin.size(), e - b - kBandBegin.size());
    const QString tail = m_source.mid(e + kBandEnd.size());
    QString rows;
    // With no active data set the band disappears, while the text around it is still filled.
    if (m_detail && m_detail->active()) {
        const int n = m_detail->recordCount();
        for (int r = 0; r < n; ++r) {
            rows += fill(band, [&](const QString &name) {
                // "#" is the record's number from 1 and is tested first, so it hides a field of
                // that name. Other names look in the data set, then in the variables.
                if (name == QLatin1String("#"))
                    return QString::number(r + 1);
                const int f = m_detail->fieldIndex(name);
                if (f < 0)
                    return escaped(m_vars.value(name));
                const QVariant v = m_detail->valueAt(r, f);
                QString text;
                // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, not
                // 0.30000000000000004.
                if (v.typeId() == QMetaType::Double)
                    text = QString::number(v.toDouble(), 'g', 15);
                else
                    text = v.toString();
                return escaped(text);
            });
        }
    }
    return fill(head, varLookup) + rows + fill(tail, varLookup);
}

QPageLayout Report::pageLayout() const
{
    QPageSize size(QPageSize::A4);
    // Upper case lets "a5" find its entry and "80 x 200" match the pattern below, which expects X
    // and reads width by height in millimetres. Other text leaves A4.
    const QString sizeText = metaContent(m_source, QStringLiteral("page-size")).toUpper();
    static const QHash<QString, QPageSize::PageSizeId> named = {
        {QStringLiteral("A3"), QPageSize::A3}, {QStringLiteral("A4"), QPageSize::A4},
        {QStringLiteral("A5"), QPageSize::A5}, {QStringLiteral("A6"), QPageSize::A6},
        {QStringLiteral("B5"), QPageSize::B5}, {QStringLiteral("LETTER"), QPageSize::Letter},
    };
    if (named.contains(sizeText)) {
        size = QPageSize(named.value(sizeText));
    } else {
        const auto m = QRegularExpression(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*X\\s*(\\d+(?:\\.\\d+)?)$")).match(sizeText);
        if (m.hasMatch())
            size = QPageSize(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), QPageSize::Millimeter);
    }
    const bool landscape = metaContent(m_source, QStringLiteral("orientation")).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
    QMarginsF margins(15, 15, 15, 15);
    const QStringList parts = metaContent(m_source, QStringLiteral("margins")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = true;
    QVector<double> mm;
    for (const QString &p : parts) {
        mm.append(p.toDouble(&ok));
        if (!ok || mm.last() < 0)
            break;
    }
    // One number sets all sides; four are read as top, right, bottom, left, while QMarginsF takes
    // left, top, right, bottom. So "10 20 30 40" gives top 10 and left 40. Other counts keep 15
    // mm.
    if (ok && mm.size() == 1)
        margins = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
    else if (ok && mm.size() == 4)
        margins = QMarginsF(mm[3], mm[0], mm[1], mm[2]);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins, QPageLayout::Millimeter);
}

std::unique_ptr<QTextDocument> Report::createDocument() const
{
    auto doc = std::make_unique<QTextDocument>();
    // The printer's layout already holds the page margins; the document's default margin would add
    // to them.
    doc->setDocumentMargin(0);
    doc->setHtml(renderHtml());
    return doc;
}

void Report::paint(QPrinter *printer) const
{
    auto doc = createDocument();
    // With its page size set the document is laid out on the printer's
    // page as it stands (no page numbers added by QTextDocument).
    doc->setPageSize(printer->pageRect(QPrinter::Point).size());
    doc->print(printer);
}

bool Report::exportPdf(const QString &path, QString *error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(pageLayout());
    // The job is named after the template file without its last suffix: "a.b.html" gives "a.b".
    printer.setDocName(QFileInfo(m_fileName).completeBaseName());
    paint(&printer);
    // Printing a QTextDocument returns no status, so a missing or empty file is taken as the
    // failure.
    if (!QFileInfo::exists(path) || QFileInfo(path).size() == 0) {
        if (error)
            *error = QStringLiteral("无法写入 %1").arg(path);
        return false;
    }
    return true;
}

void Report::showPreview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setWindowTitle(QStringLiteral("打印预览"));
    // The dialog asks for the pages whenever it needs them, each time with a fresh render.
    // Capturing this is valid because exec() blocks until the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter *p) { paint(p); });
    dlg.exec();
}

bool Report::printDirect(const QString &printerName, QString *error) const
{
    // An empty name means the system's default printer; the null check covers both an unknown name
    // and no default.
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("没有可用的打印机");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    printer.setDocName(QFileInfo(m_fileName).completeBaseName());
    paint(&printer);
    return true;
}

bool Report::run(bool showPrint, QWidget *parent, QString *error) const
{
    OutputHook hook;
    {
        QMutexLocker lock(&g_hookMutex);
        // The hook is copied and then called unlocked, so it may call setOutputHook() itself;
        // QMutex is not recursive.
        hook = g_hook;
    }
    if (hook) {
        hook(*this, showPrint);
        return true;
    }
    if (showPrint) {
        showPreview(parent);
        return true;
    }
    // Only this path can fail and fill error; the hook and the preview report true.
    return printDirect(QString(), error);
}

void Report::setOutputHook(OutputHook hook)
{
    QMutexLocker lock(&g_hookMutex);
    g_hook = std::move(hook);
}
