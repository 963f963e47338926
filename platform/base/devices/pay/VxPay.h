#pragma once
// The scan-payment library: the four calls through which the programs have
// a payment provider collect an amount from a scanned payment code. The
// programs know nothing of the providers; a backend does. Which backend
// runs is a setting (key `Provider` of section `VxPay` of the settings
// file): "simulated" gives the simulated provider that tests drive; other
// names are looked up among the registered backends. With no usable
// backend every payment is refused with a message, so a missing provider
// never lets a payment pass.
//
// Account data (App IDs, merchant numbers, keys) stay in the settings file
// in the scrambled form of vxpay::scramble(); a backend undoes them with
// the same constant. The calls themselves carry no account data.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vxpay {

// Reversible scrambling of the account values: the result starts as 60
// spaces, character i of the text (UTF-16 unit) is combined by exclusive-or
// with `constant` and stored at position i, and trailing spaces are
// removed. A text longer than 60 characters is scrambled whole. The rule is
// its own inverse.
QString scramble(const QString &text, quint16 constant);

// The built-in constant. It maps printable ASCII, Latin, Greek, Cyrillic,
// kana, CJK ideographs and full-width forms into the private-use area or
// onto other visible characters, never onto a blank, a line break, a
// control, a surrogate, a quote, "=" or ";", so a scrambled value survives
// the settings file unchanged.
inline constexpr quint16 DefaultScrambleConstant = 0xE25A;

struct Config {
    QString iniPath;          // the settings file with section VxPay
    QString keyFilePath;      // the provider's private key ("rsa_private_key.pem")
    quint16 scrambleConstant = DefaultScrambleConstant;
};

class Library
{
public:
    virtual ~Library();
    // Before every payment attempt.
    virtual void initialization_Pay() = 0;
    // Collect `amount` yuan. Non-zero: paid. `message` receives the
    // provider's text (may be null).
    virtual int Zfb_Pay(const QString &code, const QString &orderNo, const QString &operatorName, double amount,
                        QString *message) = 0;
    virtual int Wx_Pay(const QString &code, const QString &orderNo, const QString &operatorName, double amount,
                       QString *message) = 0;
    // Releases the provider's resources after a payment.
    virtual void FreeDll() = 0;
};

using Factory = std::function<std::unique_ptr<Library>(const Config &)>;
// Makes a backend known under a provider name.
void registerProvider(const QString &name, Factory factory);

// The backend that the settings choose, made afresh (the settings are read
// at every call).
std::unique_ptr<Library> open(const Config &config);

// The simulated provider. What it does is a setting of section VxPay, read
// at every payment: `SimOutcome` "pay" (default), "refuse" (the provider
// declines) or "fail" (the provider cannot be reached). Its journal is
// shared by every instance in the process so that tests can follow the
// calls across dialogs.
class SimulatedLibrary : public Library
{
public:
    explicit SimulatedLibrary(const Config &config);

    void initialization_Pay() override;
    int Zfb_Pay(const QString &code, const QString &orderNo, const QString &operatorName, double amount,
                QString *message) override;
    int Wx_Pay(const QString &code, const QString &orderNo, const QString &operatorName, double amount,
               QString *message) override;
    void FreeDll() override;

    struct Charge {
        QString kind;      // "Zfb" or "Wx"
        QString code, orderNo, operatorName;
        double amount = 0;
        QString account;   // the App ID the provider read (unscrambled)
    };
    // Every call in order: "initialization_Pay", "Zfb_Pay", "Wx_Pay", "FreeDll".
    static QStringList calls();
    // The payments that collected money. An order number already paid is
    // answered as paid again without a second charge.
    static QVector<Charge> charges();
    static void resetJournal();

private:
    int pay(const QString &kind, const QString &code, const QString &orderNo, const QString &operatorName,
            double amount, QString *message);
    Config m_config;
    bool m_initialised = false;
};

} // namespace vxpay
