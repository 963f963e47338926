/*
 * Selects a payment backend by a setting and supplies two of its own, a simulated one and one that
 * refuses everything. open() tries the simulated name first, then the factories stored by
 * registerProvider(), and otherwise falls back to refusal. Simulated payments of both kinds meet
 * in pay(), which needs initialization_Pay() on the same instance beforehand and records what
 * happened in a process-wide journal. One mutex guards both the factories and that journal.
 */
#include "platform/base/devices/pay/VxPay.h"

#include "platform/base/ini/IniFile.h"

#include <QHash>
#include <QMutex>
#include <QVector>

namespace vxpay {

namespace {

const QString Section = QStringLiteral("VxPay");

// Not recursive: code that holds it must not call registerProvider(), open(), calls(), charges()
// or resetJournal().
QMutex g_mutex;
QHash<QString, Factory> &providers()
{
    // Built on first use, so a backend may register during static initialisation. Use the
    // reference only with the mutex held.
    static QHash<QString, Factory> p;
    return p;
}

// The calls include refused attempts, the charges only payments that succeeded.
struct Journal {
    QStringList calls;
    QVector<SimulatedLibrary::Charge> charges;
};
Journal &journal()
{
    static Journal j;
    return j;
}

// Used when the settings name no backend that exists: nothing is ever paid.
class UnavailableLibrary : public Library
{
public:
    explicit UnavailableLibrary(QString name) : m_name(std::move(name)) {}
    void initialization_Pay() override {}
    int Zfb_Pay(const QString &, const QString &, const QString &, double, QString *message) override
    {
        return refuse(message);
    }
    int Wx_Pay(const QString &, const QString &, const QString &, double, QString *message) override
    {
        return refuse(message);
    }
    void FreeDll() override {}

private:
    int refuse(QString *message) const
    {
        if (message)
            *message = m_name.isEmpty() ? QStringLiteral("no payment provider configured")
                                        : QStringLiteral("payment provider \"%1\" is not available").arg(m_name);
        return 0;
    }
    QString m_name;
};

} // namespace

QString scramble(const QString &text, quint16 constant)
{
    // 60 is a minimum length, and the padding is cut off again below, so the result is never
    // longer than the text. With 0xE25A, "A" (0x0041) becomes 0xE21B, and a second pass gives
    // 0x0041 back.
    QString out(qMax<qsizetype>(60, text.size()), QLatin1Char(' '));
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(char16_t(text.at(i).unicode() ^ constant));
    qsizetype end = out.size();
    while (end > 0 && out.at(end - 1) == QLatin1Char(' '))
        --end;
    out.truncate(end);
    return out;
}

Library::~Library() = default;

void registerProvider(const QString &name, Factory factory)
{
    QMutexLocker l(&g_mutex);
    // The name is normalised just as open() does it, or the lookup would miss. A second
    // registration replaces the first, and one called "simulated" is never reached.
    providers().insert(name.trimmed().toLower(), std::move(factory));
}

std::unique_ptr<Library> open(const Config &config)
{
    const QString name = IniFile(config.iniPath).readString(Section, QStringLiteral("Provider")).trimmed().toLower();
    if (name == QLatin1String("simulated"))
        return std::make_unique<SimulatedLibrary>(config);
    Factory f;
    {
        // The factory is copied under the lock but run after it is released, so it may itself use
        // functions that take the mutex.
        QMutexLocker l(&g_mutex);
        f = providers().value(name);
    }
    // An unknown name yields an empty function, and a factory may return null; both end at the
    // refusing backend.
    if (f) {
        if (auto lib = f(config))
            return lib;
    }
    return std::make_unique<UnavailableLibrary>(name);
}

SimulatedLibrary::SimulatedLibrary(const Config &config) : m_config(config) {}

void SimulatedLibrary::initialization_Pay()
{
    QMutexLocker l(&g_mutex);
    journal().calls.append(QStringLiteral("initialization_Pay"));
    // Readiness belongs to this instance, although the journal is shared: each object that open()
    // returns has to be initialised itself.
    m_initialised = true;
}

int SimulatedLibrary::Zfb_Pay(const QString &code, const QString &orderNo, const QString &operatorName, double amount,
                              QString *message)
{
    return pay(QStringLiteral("Zfb"), code, orderNo, operatorName, amount, message);
}

int SimulatedLibrary::Wx_Pay(const QString &code, const QString &orderNo, const QString &operatorName, double amount,
                             QString *message)
{
    return pay(QStringLiteral("Wx"), code, orderNo, operatorName, amount, message);
}

void SimulatedLibrary::FreeDll()
{
    QMutexLocker l(&g_mutex);
    journal().calls.append(QStringLiteral("FreeDll"));
    m_initialised = false;
}

int SimulatedLibrary::pay(const QString &kind, const QString &code, const QString &orderNo,
                          const QString &operatorName, double amount, QString *message)
{
    // The settings are read before locking, so other threads do not wait for file access, and a
    // changed outcome takes effect at the next payment.
    IniFile ini(m_config.iniPath);
    const QString outcome = ini.readString(Section, QStringLiteral("SimOutcome"), QStringLiteral("pay")).trimmed().toLower();
    // The provider reads its account from the settings, as a real one would.
    const QString account = scramble(
        ini.readString(Section, kind == QLatin1String("Zfb") ? QStringLiteral("Zfb_Appid") : QStringLiteral("Wx_APP_ID")),
        m_config.scrambleConstant);

    QMutexLocker l(&g_mutex);
    Journal &j = journal();
    // Recorded before any check, so refused and failed attempts appear in calls() too.
    j.calls.append(kind + QStringLiteral("_Pay"));
    auto say = [&](const QString &text) {
        if (message)
            *message = text;
    };
    // This comes ahead of the configured outcome, so a missing initialisation shows up even when a
    // failure is being simulated.
    if (!m_initialised) {
        say(QStringLiteral("not initialised"));
        return 0;
    }
    if (outcome == QLatin1String("fail")) {
        say(QStringLiteral("provider unreachable"));
        return 0;
    }
    if (outcome == QLatin1String("refuse")) {
        say(QStringLiteral("payment declined"));
        return 0;
    }
    // A missing account setting is refused like a blank code, and an amount of 0 counts as
    // invalid.
    if (account.trimmed().isEmpty() || code.trimmed().isEmpty() || orderNo.isEmpty() || amount <= 0) {
        say(QStringLiteral("invalid payment request"));
        return 0;
    }
    for (const Charge &c : j.charges) {
        // The kind is part of the identity: order "7" paid twice through Zfb gives one charge,
        // while paying it through Wx as well adds a second. The amount is not compared, so the
        // first charge stands.
        if (c.kind == kind && c.orderNo == orderNo) {
            // Providers treat the order number as the payment's identity.
            say(QStringLiteral("order already paid"));
            return 1;
        }
    }
    j.charges.append({kind, code, orderNo, operatorName, amount, account});
    say(QStringLiteral("paid"));
    return 1;
}

QStringList SimulatedLibrary::calls()
{
    QMutexLocker l(&g_mutex);
    // Returns a copy made under the lock, which later payments do not change.
    return journal().calls;
}

QVector<SimulatedLibrary::Charge> SimulatedLibrary::charges()
{
    QMutexLocker l(&g_mutex);
    return journal().charges;
}

void SimulatedLibrary::resetJournal()
{
    QMutexLocker l(&g_mutex);
    // Empties calls and charges only; registered factories and the readiness of existing instances
    // stay as they are.
    journal() = Journal{};
}

} // namespace vxpay
