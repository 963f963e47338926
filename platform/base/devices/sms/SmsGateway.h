#pragma once
// The text-message gateway: the six calls of the outside gateway library
// with their result codes, behind one interface, so that the programs can
// run against a simulated gateway (tests, installations without an
// account) or a real one.
//
// Text crosses this interface the way the library takes it: narrow bytes in
// the Chinese ANSI code page (GBK). The caller converts.
//
// The library keeps one login per process and its calls are not reentrant.
// Every call goes through gatewayLock(); a caller that needs several calls
// as one step (log in, check a text, send it) holds the lock across them.

#include <QByteArray>

#include <memory>
#include <mutex>

namespace sms {

// Result codes the programs act on.
enum : int {
    kOk = 0,
    kNetworkError = -1,        // network failure or the library failed
    kEmptyNumberOrText = -2,
    kBadFormat = -3,
    kSendNotLoggedIn = -10054, // a send without a login
    kCheckNotLoggedIn = 10054, // a content check (or balance query) without a login
    kNoSuchUser = 7010,
    kWrongPassword = 7011,
    kDataCheckError = 7001,
    kBalanceTooLow = 7020,
    kInvalidContent = 7035,
    kNumbersRejected = 7061,
};

// Content type of an ordinary text message.
inline constexpr int kContentTypeText = 101;
// Size of the error buffer of a content check.
inline constexpr int kCheckErrorBufferSize = 200;

class SmsGateway
{
public:
    virtual ~SmsGateway();

    // Log in with the gateway address list ("host:port;host:port"), account
    // name and password. 0 logged in, 7010 no such user, 7011 wrong
    // password, anything else a network failure.
    virtual int skInit(const QByteArray &hostList, const QByteArray &user, const QByteArray &password) = 0;
    virtual int skLogout() = 0;
    // Lets the gateway judge a text. Writes a zero-terminated explanation
    // into errorBuffer (never more than its size). 0 acceptable, 10054 not
    // logged in.
    virtual int skCheckContent(const QByteArray &text, QByteArray &errorBuffer) = 0;
    // Sends one text to the numbers of the list (separated by line breaks,
    // "," or ";"). The two buffers come zero-filled; successLength and
    // failureLength come in as the usable sizes and go out as the bytes
    // written (the accepted and the refused numbers, separated by ",").
    virtual int skMultiSend(int contentType, const QByteArray &sendTime, const QByteArray &extensionNumber,
                            const QByteArray &numberList, const QByteArray &text, QByteArray &successBuffer,
                            QByteArray &failureBuffer, int &successLength, int &failureLength) = 0;
    // The account balance in points (ten points are one message).
    virtual int skQueryAccu(int &points) = 0;
    virtual int skModifyPwd(const QByteArray &newPassword) = 0;
};

// The lock every call into the gateway is made under. Recursive, so that a
// caller holding it for a whole sequence can use the single-call helpers.
std::recursive_mutex &gatewayLock();

// The process-wide gateway; null until one is installed.
std::shared_ptr<SmsGateway> gateway();
void setGateway(std::shared_ptr<SmsGateway> gw);

// A gateway that is not there: every call is a network failure.
class UnavailableSmsGateway : public SmsGateway
{
public:
    int skInit(const QByteArray &, const QByteArray &, const QByteArray &) override { return kNetworkError; }
    int skLogout() override { return kOk; }
    int skCheckContent(const QByteArray &, QByteArray &) override { return kCheckNotLoggedIn; }
    int skMultiSend(int, const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &, QByteArray &,
                    QByteArray &, int &s, int &f) override
    {
        s = f = 0;
        return kNetworkError;
    }
    int skQueryAccu(int &points) override
    {
        points = 0;
        return kCheckNotLoggedIn;
    }
    int skModifyPwd(const QByteArray &) override { return kNetworkError; }
};

} // namespace sms
