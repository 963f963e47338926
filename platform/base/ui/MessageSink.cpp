/*
 * Sends message boxes through one replaceable, process-wide sink. The helpers in msg call show on
 * whatever messageSink returns: the installed sink, or a static one that logs the text and gives
 * the default answer. RecordingSink stores messages and serves queued answers under its own mutex,
 * and ScopedMessageSink swaps the global pointer for a while.
 */
#include "platform/base/ui/MessageSink.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>

namespace {

const char *iconName(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return "information";
    case MsgIcon::Warning: return "warning";
    case MsgIcon::Critical: return "error";
    case MsgIcon::Question: return "question";
    case MsgIcon::None: break;
    }
    return "message";
}

// Used while no sink is installed: the message goes to the log, so that it
// is not lost, and the box answers with its default.
class LogSink : public MessageSink
{
public:
    int show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton) override
    {
        qWarning().noquote() << QStringLiteral("[%1] %2: %3").arg(QLatin1String(iconName(icon)), title, text);
        return effectiveDefaultButton(buttons, defaultButton);
    }
};

LogSink g_logSink;
// Null means none is installed. The atomic covers only the pointer: a sink must stay alive until
// it has been replaced and calls already inside it have returned.
std::atomic<MessageSink *> g_sink{nullptr};

QMutex g_titleMutex;
QString g_title;

} // namespace

MessageSink::~MessageSink() = default;

MessageSink *messageSink()
{
    MessageSink *s = g_sink.load();
    return s ? s : &g_logSink;
}

void setMessageSink(MessageSink *sink)
{
    g_sink.store(sink);
}

int effectiveDefaultButton(int buttons, int defaultButton)
{
    if (buttons == 0)
        buttons = MsgOk;
    // For Yes and No (4 | 8 = 12) a default of No passes, as 12 & 8 is 8; Cancel gives 12 & 2 = 0
    // and falls through to the first button, Yes.
    if (defaultButton != 0 && (buttons & defaultButton) == defaultButton)
        return defaultButton;
    // In the order the buttons stand in a box: OK or Yes first, Cancel last.
    for (int b : {MsgOk, MsgYes, MsgNo, MsgAbort, MsgRetry, MsgIgnore, MsgCancel})
        if (buttons & b)
            return b;
    return MsgOk;
}

namespace msg {

void info(const QString &text, const QString &title)
{
    messageSink()->show(MsgIcon::Information, title, text, MsgOk, MsgOk);
}

void warn(const QString &text, const QString &title)
{
    messageSink()->show(MsgIcon::Warning, title, text, MsgOk, MsgOk);
}

void error(const QString &text, const QString &title)
{
    messageSink()->show(MsgIcon::Critical, title, text, MsgOk, MsgOk);
}

bool ask(const QString &text, const QString &title, bool defaultYes)
{
    // Any answer other than MsgYes, a queued MsgCancel for instance, counts as no.
    return messageSink()->show(MsgIcon::Question, title, text, MsgYes | MsgNo, defaultYes ? MsgYes : MsgNo) == MsgYes;
}

int box(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton)
{
    // Zero is resolved here, so the sink receives a real button set and a default that belongs to
    // it.
    if (buttons == 0)
        buttons = MsgOk;
    return messageSink()->show(icon, title, text, buttons, effectiveDefaultButton(buttons, defaultButton));
}

void showMessage(const QString &text)
{
    messageSink()->show(MsgIcon::None, applicationTitle(), text, MsgOk, MsgOk);
}

void setApplicationTitle(const QString &title)
{
    QMutexLocker lock(&g_titleMutex);
    g_title = title;
}

// An empty stored title counts as unset. The inner block ends the lock before Qt is asked for the
// application name.
QString applicationTitle()
{
    {
        QMutexLocker lock(&g_titleMutex);
        if (!g_title.isEmpty())
            return g_title;
    }
    return QCoreApplication::applicationName();
}

} // namespace msg

int RecordingSink::show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton)
{
    // One lock covers both taking the answer and storing the record, so with several threads the
    // records stand in the order in which answers were taken.
    QMutexLocker lock(&m_mutex);
    if (buttons == 0)
        buttons = MsgOk;
    MessageRecord r;
    r.icon = icon;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    r.defaultButton = effectiveDefaultButton(buttons, defaultButton);
    // Clearing the lowest set bit leaves something only when there are several: 12 & 11 is 8,
    // while 1 & 0 is 0. A plain OK box therefore uses up no queued answer.
    const bool question = (buttons & (buttons - 1)) != 0; // more than one button
    r.answer = question && !m_answers.isEmpty() ? m_answers.dequeue() : r.defaultButton;
    m_records.append(r);
    return r.answer;
}

void RecordingSink::pushAnswer(int button)
{
    QMutexLocker lock(&m_mutex);
    m_answers.enqueue(button);
}

void RecordingSink::pushAnswers(const QVector<int> &buttons)
{
    QMutexLocker lock(&m_mutex);
    for (int b : buttons)
        m_answers.enqueue(b);
}

int RecordingSink::pendingAnswers() const
{
    QMutexLocker lock(&m_mutex);
    return m_answers.size();
}

QVector<MessageRecord> RecordingSink::records() const
{
    QMutexLocker lock(&m_mutex);
    return m_records;
}

int RecordingSink::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_records.size();
}

MessageRecord RecordingSink::last() const
{
    QMutexLocker lock(&m_mutex);
    return m_records.isEmpty() ? MessageRecord() : m_records.last();
}

QStringList RecordingSink::texts() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const MessageRecord &r : m_records)
        out << r.text;
    return out;
}

bool RecordingSink::containsText(const QString &text) const
{
    // No lock here: texts() takes m_mutex itself, and locking this non-recursive mutex twice in
    // one thread would deadlock.
    return texts().contains(text);
}

void RecordingSink::clear()
{
    QMutexLocker lock(&m_mutex);
    m_records.clear();
    m_answers.clear();
}

// Reads g_sink rather than messageSink(), so that "none installed" is remembered as null. Nested
// scopes must end in reverse order, or the wrong sink is put back.
ScopedMessageSink::ScopedMessageSink(MessageSink *sink) : m_previous(g_sink.load())
{
    setMessageSink(sink);
}

ScopedMessageSink::~ScopedMessageSink()
{
    setMessageSink(m_previous);
}
