#pragma once
// The studio's chat-service followers, for binding a member to a chat
// account. The followers come from a source that the server's settings
// choose (section [wechat] of "Pranaserver.ini"):
//   source = none        no chat account configured: searches are refused
//   source = simulated   followers read from a text file (key `users_file`,
//                        default "wx_users.txt" beside the settings), one
//                        a line: OpenID, nickname and address separated by
//                        tabs; blank lines and lines starting with "#"
//                        are skipped
// A real provider goes behind the same interface. The list is fetched
// again whenever a search session starts (search counter 0) and kept for
// the searches that follow; it is only a cache, so several server
// instances never need to share it.

#include <QString>
#include <QVector>
#include <memory>

namespace wxusers {

struct Account {
    QString openId;
    QString nickName;
    QString address;
};

class AccountSource {
public:
    virtual ~AccountSource() = default;
    virtual bool fetch(QVector<Account> *accounts, QString *error) = 0;
};

// The source the settings file at `iniPath` chooses, or null with *error
// when none is configured.
std::unique_ptr<AccountSource> openSource(const QString &iniPath, QString *error);

// Followers whose nickname contains `text` (case-insensitive) or whose
// OpenID is `text`. `session` is the caller's search counter: 0 fetches
// the list afresh. False with *error when the source cannot be read.
bool search(const QString &iniPath, const QString &text, int session, QVector<Account> *found, QString *error);

// The settings file of the running server: "Pranaserver.ini" in its
// settings folder (beside the program when none is given).
QString serverIniPath(const QString &configDir);

} // namespace wxusers
