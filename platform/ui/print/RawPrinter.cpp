/*
 * Sends raw byte documents to a CUPS queue, or records them in memory, behind one interface. A job
 * runs open, beginDoc, write, then endDoc or cancelDoc, and both endings close the printer, so the
 * next job must open it again. The CUPS printer only buffers until endDoc, which makes the whole
 * exchange with the spooler. Callers get their printer from create(), which asks the installed
 * factory first and falls back to CUPS.
 */
#include "platform/ui/print/RawPrinter.h"

#include <cups/cups.h>

#include <mutex>

RawPrinter::~RawPrinter() = default;

// --- CUPS ----------------------------------------------------------------------

CupsRawPrinter::CupsRawPrinter() = default;

// A printer destroyed in mid-document drops its buffer, so a job that never reached endDoc is not
// sent.
CupsRawPrinter::~CupsRawPrinter()
{
    if (m_inDoc)
        cancelDoc();
}

bool CupsRawPrinter::open(const QString &printerName)
{
    m_open = false;
    m_error.clear();
    if (printerName.trimmed().isEmpty()) {
        m_error = QStringLiteral("no printer name");
        return false;
    }
    const QByteArray name = printerName.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    // Only the queue's existence matters here; endDoc addresses it again by name.
    cupsFreeDests(1, dest);
    m_printer = printerName;
    m_open = true;
    return true;
}

bool CupsRawPrinter::beginDoc(const QString &docName)
{
    if (!m_open)
        return false;
    m_docName = docName;
    m_data.clear();
    m_inDoc = true;
    return true;
}

// Bytes written outside a document are dropped silently.
void CupsRawPrinter::write(const QByteArray &bytes)
{
    if (m_inDoc)
        m_data.append(bytes);
}

bool CupsRawPrinter::endDoc()
{
    if (!m_inDoc)
        return false;
    // Both flags fall before the first CUPS call, so each return below leaves the printer closed.
    m_inDoc = false;
    m_open = false;
    const QByteArray printer = m_printer.toUtf8();
    const QByteArray title = m_docName.toUtf8();
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), 0, nullptr);
    if (job <= 0) {
        m_error = QString::fromUtf8(cupsLastErrorString());
        m_data.clear();
        return false;
    }
    bool ok = cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1)
              == HTTP_STATUS_CONTINUE;
    // An empty document skips the write but is still started and finished.
    if (ok && !m_data.isEmpty())
        ok = cupsWriteRequestData(CUPS_HTTP_DEFAULT, m_data.constData(), size_t(m_data.size())) == HTTP_STATUS_CONTINUE;
    // Finishing runs even after a failed start or write, but its status cannot turn that failure
    // into success.
    const ipp_status_t st = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
    ok = ok && st <= IPP_STATUS_OK_EVENTS_COMPLETE;
    m_data.clear();
    if (!ok) {
        // The error text is read before the cancel, since that is a CUPS request too and would
        // replace it. Without the cancel, the job created above would stay behind in the queue.
        m_error = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        return false;
    }
    m_jobId = job;
    return true;
}

void CupsRawPrinter::cancelDoc()
{
    // Nothing was sent yet: dropping the buffer is the whole cancellation.
    m_data.clear();
    m_inDoc = false;
    m_open = false;
}

// --- recording ------------------------------------------------------------------

RecordingRawPrinter::RecordingRawPrinter(QStringList knownPrinters) : m_known(std::move(knownPrinters)) {}

bool RecordingRawPrinter::open(const QString &printerName)
{
    // The name must match a known queue exactly; a blank name is refused even when the list is
    // empty.
    m_open = !printerName.trimmed().isEmpty() && (m_known.isEmpty() || m_known.contains(printerName));
    if (m_open) {
        m_printer = printerName;
        ++m_opens;
    }
    return m_open;
}

bool RecordingRawPrinter::beginDoc(const QString &docName)
{
    if (!m_open)
        return false;
    m_jobs.append({m_printer, docName, {}, false, false});
    return true;
}

void RecordingRawPrinter::write(const QByteArray &bytes)
{
    // Each call counts, even one whose bytes are dropped because no job is running.
    ++m_writes;
    if (!m_jobs.isEmpty() && !m_jobs.last().ended && !m_jobs.last().cancelled)
        m_jobs.last().data.append(bytes);
}

bool RecordingRawPrinter::endDoc()
{
    m_open = false;
    // A job ends once: a second endDoc, or one after a cancel, returns false.
    if (m_jobs.isEmpty() || m_jobs.last().ended || m_jobs.last().cancelled)
        return false;
    m_jobs.last().ended = true;
    return true;
}

void RecordingRawPrinter::cancelDoc()
{
    m_open = false;
    if (!m_jobs.isEmpty() && !m_jobs.last().ended)
        m_jobs.last().cancelled = true;
}

void RecordingRawPrinter::clear()
{
    // The open state and the known queues survive a clear.
    m_jobs.clear();
    m_writes = 0;
    m_opens = 0;
}

// --- choice of printer ---------------------------------------------------------------

namespace rawprint {
namespace {
std::mutex g_mutex;
Factory g_factory;

// Hands out a borrowed recorder as if it were a fresh printer.
class BorrowedPrinter : public RawPrinter
{
public:
    explicit BorrowedPrinter(RawPrinter *p) : m_p(p) {}
    bool open(const QString &n) override { return m_p->open(n); }
    bool beginDoc(const QString &d) override { return m_p->beginDoc(d); }
    void write(const QByteArray &b) override { m_p->write(b); }
    bool endDoc() override { return m_p->endDoc(); }
    void cancelDoc() override { m_p->cancelDoc(); }

private:
    RawPrinter *m_p;
};
} // namespace

void setFactory(Factory factory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_factory = std::move(factory);
}

std::unique_ptr<RawPrinter> create()
{
    Factory f;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        f = g_factory;
    }
    // The copy is called with the lock released, so a factory may itself call setFactory without
    // deadlock.
    if (f)
        return f();
    return std::make_unique<CupsRawPrinter>();
}

void useRecorder(RecordingRawPrinter *printer)
{
    if (!printer) {
        setFactory({});
        return;
    }
    // The recorder is captured as a plain pointer and must outlive both this factory and the
    // printers it made. Destroying a wrapper leaves the recorder and its jobs intact.
    setFactory([printer] { return std::make_unique<BorrowedPrinter>(printer); });
}

QStringList printerNames()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < n; ++i) {
        // An instance is a saved set of options for a queue, and listing it would repeat the
        // queue's name.
        if (dests[i].instance)
            continue;
        const QString name = QString::fromUtf8(dests[i].name);
        // With queues a, b (default) and c, the result is b, a, c.
        if (dests[i].is_default)
            names.prepend(name);
        else
            names.append(name);
    }
    cupsFreeDests(n, dests);
    return names;
}

} // namespace rawprint
