#pragma once
// Raw print jobs for the receipt printers: the bytes go to the printer
// exactly as written (ESC/POS commands and GBK text), through the spooler.
//
// A job is: open the printer by its spooler name, begin one document, write
// any number of byte blocks, then end it (the whole document is handed to
// the spooler) or cancel it (nothing reaches the printer). Write results
// are the spooler's concern: a printer that goes offline during the job is
// reported by the spooler, not here.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class RawPrinter
{
public:
    virtual ~RawPrinter();
    // False when the printer cannot be used (no such queue, empty name,
    // spooler not reachable).
    virtual bool open(const QString &printerName) = 0;
    // Starts one document of data type RAW under the given job name.
    virtual bool beginDoc(const QString &docName) = 0;
    virtual void write(const QByteArray &bytes) = 0;
    // Ends the document and closes the printer.
    virtual bool endDoc() = 0;
    // Drops the document and closes the printer; nothing is printed.
    virtual void cancelDoc() = 0;
};

// The printer through CUPS (libcups), on the spooler the user's settings
// name (CUPS_SERVER, client.conf). The document is kept in memory until
// endDoc and then sent as one job of format application/vnd.cups-raw, so
// that a cancelled receipt never leaves half a job in the queue.
class CupsRawPrinter : public RawPrinter
{
public:
    CupsRawPrinter();
    ~CupsRawPrinter() override;
    bool open(const QString &printerName) override;
    bool beginDoc(const QString &docName) override;
    void write(const QByteArray &bytes) override;
    bool endDoc() override;
    void cancelDoc() override;

    int lastJobId() const { return m_jobId; } // 0 until a job was sent
    QString lastError() const { return m_error; }

private:
    QString m_printer;
    QString m_docName;
    QByteArray m_data;
    bool m_open = false;
    bool m_inDoc = false;
    int m_jobId = 0;
    QString m_error;
};

// A printer that keeps every job in memory, for tests.
struct RecordedRawJob {
    QString printer;
    QString docName;
    QByteArray data;
    bool ended = false;
    bool cancelled = false;
};

class RecordingRawPrinter : public RawPrinter
{
public:
    // Queues that open() accepts; empty means every non-empty name.
    explicit RecordingRawPrinter(QStringList knownPrinters = {});
    bool open(const QString &printerName) override;
    bool beginDoc(const QString &docName) override;
    void write(const QByteArray &bytes) override;
    bool endDoc() override;
    void cancelDoc() override;

    const QVector<RecordedRawJob> &jobs() const { return m_jobs; }
    int writeCount() const { return m_writes; } // write() calls over all jobs
    int openCount() const { return m_opens; }   // successful opens
    void clear();

private:
    QStringList m_known;
    QString m_printer;
    bool m_open = false;
    int m_writes = 0;
    int m_opens = 0;
    QVector<RecordedRawJob> m_jobs;
};

namespace rawprint {

// Where receipts print: by default a new CupsRawPrinter per job. Tests
// install a factory that hands out a recording printer; an empty function
// restores the default.
using Factory = std::function<std::unique_ptr<RawPrinter>()>;
void setFactory(Factory factory);
std::unique_ptr<RawPrinter> create();

// Makes receipts print into `printer` (not owned) until reset by
// setFactory({}).
void useRecorder(RecordingRawPrinter *printer);

// The queue names the spooler offers, default queue first; empty when the
// spooler is not reachable.
QStringList printerNames();

} // namespace rawprint
