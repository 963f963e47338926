#pragma once
// One way out for every message box of the programs. Screens call the
// helpers in namespace msg; the programs install the real message-box sink
// at start, tests install a RecordingSink that keeps every message and
// answers questions from a queue. Texts and titles are shown exactly as
// given (never interpreted as markup).

#include <QMutex>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVector>

enum class MsgIcon { None, Information, Warning, Critical, Question };

enum MsgButton { MsgOk = 1, MsgCancel = 2, MsgYes = 4, MsgNo = 8, MsgAbort = 16, MsgRetry = 32, MsgIgnore = 64 };

struct MessageRecord {
    MsgIcon icon = MsgIcon::None;
    QString title;
    QString text;
    int buttons = MsgOk;
    int answer = MsgOk;
    int defaultButton = MsgOk;
};

class MessageSink
{
public:
    virtual ~MessageSink();
    // Shows one message and returns the button pressed (one MsgButton).
    // defaultButton 0 means the first button of the box (OK, Yes, No,
    // Abort, Retry, Ignore, Cancel, in that order).
    virtual int show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton) = 0;
};

// The process-wide sink; never null (until one is installed, messages go to
// the log and get their default answer). The sink is not owned; passing
// nullptr restores the fallback.
MessageSink *messageSink();
void setMessageSink(MessageSink *sink);

// The button a box answers with when nobody chooses: the default button
// when it is one of the buttons, otherwise the first button.
int effectiveDefaultButton(int buttons, int defaultButton);

namespace msg {
// Information icon, OK.
void info(const QString &text, const QString &title = QStringLiteral("系统信息"));
// Warning icon, OK.
void warn(const QString &text, const QString &title = QStringLiteral("系统提示"));
// Error icon, OK.
void error(const QString &text, const QString &title = QStringLiteral("系统提示"));
// Question icon, Yes and No; true on Yes. No is the default unless said otherwise.
bool ask(const QString &text, const QString &title = QStringLiteral("系统提示"), bool defaultYes = false);
int box(MsgIcon icon, const QString &title, const QString &text, int buttons = MsgOk, int defaultButton = 0);
// A plain box (no icon, OK) titled with the application's title.
void showMessage(const QString &text);

// The title of plain boxes; defaults to the application name.
void setApplicationTitle(const QString &title);
QString applicationTitle();
} // namespace msg

// Keeps every message. Questions (boxes with more than one button) take
// their answers from a queue, in order; with the queue empty they get the
// default button. Thread-safe.
class RecordingSink : public MessageSink
{
public:
    int show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton) override;

    void pushAnswer(int button);
    void pushAnswers(const QVector<int> &buttons);
    int pendingAnswers() const;

    QVector<MessageRecord> records() const;
    int count() const;
    MessageRecord last() const;     // an empty record when there is none
    QStringList texts() const;
    bool containsText(const QString &text) const; // exact text of some message
    void clear();                   // messages and queued answers

private:
    mutable QMutex m_mutex;
    QVector<MessageRecord> m_records;
    QQueue<int> m_answers;
};

// Installs a sink for the lifetime of a scope and restores the previous one.
class ScopedMessageSink
{
public:
    explicit ScopedMessageSink(MessageSink *sink);
    ~ScopedMessageSink();
    ScopedMessageSink(const ScopedMessageSink &) = delete;
    ScopedMessageSink &operator=(const ScopedMessageSink &) = delete;

private:
    MessageSink *m_previous;
};
