/*
 * Answers a client's search for chat followers from a list held in memory per settings file. The
 * handler trims and checks the text, search picks the cached list or fetches a new one through the
 * source the settings choose, and the matches go back as packet rows. The cache is shared by all
 * calls in the process, so it is touched only under its mutex.
 */
#include "server/methods/WxUsers.h"

#include "platform/base/ini/IniFile.h"
#include "server/MethodArgs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace wxusers {

namespace {

const QString kSection = QStringLiteral("wechat");

class FileSource : public AccountSource {
public:
    explicit FileSource(QString path) : m_path(std::move(path)) {}
    // The list is cleared only after the file opens, so a failed open leaves the caller's accounts
    // as they were. The error carries the bare file name, not the server's path.
    bool fetch(QVector<Account> *accounts, QString *error) override
    {
        QFile f(m_path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("读取微信用户失败：无法打开文件[%1]").arg(QFileInfo(m_path).fileName());
            return false;
        }
        accounts->clear();
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (QString line : lines) {
            line.remove(QLatin1Char('\r'));
            if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
                continue;
            // value() yields an empty string for a missing cell, so a line holding just an OpenID
            // still makes an account; one without an OpenID is dropped.
            const QStringList cells = line.split(QLatin1Char('\t'));
            Account a;
            a.openId = cells.value(0).trimmed();
            a.nickName = cells.value(1).trimmed();
            a.address = cells.value(2).trimmed();
            if (!a.openId.isEmpty())
                accounts->append(a);
        }
        return true;
    }

private:
    QString m_path;
};

struct Cache {
    QMutex lock;
    QHash<QString, QVector<Account>> lists; // by settings file
};

Cache &cache()
{
    static Cache c;
    return c;
}

} // namespace

std::unique_ptr<AccountSource> openSource(const QString &iniPath, QString *error)
{
    IniFile ini(iniPath);
    const QString source = ini.readString(kSection, QStringLiteral("source"), QStringLiteral("none")).trimmed().toLower();
    if (source == QLatin1String("simulated")) {
        QString file = ini.readString(kSection, QStringLiteral("users_file"), QStringLiteral("wx_users.txt")).trimmed();
        // A relative name is resolved against the settings file's folder, not the working
        // directory: "wx_users.txt" with conf/Pranaserver.ini gives conf/wx_users.txt.
        if (QFileInfo(file).isRelative())
            file = QFileInfo(iniPath).absoluteDir().filePath(file);
        return std::make_unique<FileSource>(file);
    }
    *error = source == QLatin1String("none") || source.isEmpty()
                 ? QStringLiteral("服务器没有设置微信公众号，不能查询微信用户！")
                 : QStringLiteral("未知的微信用户来源[%1]！").arg(source);
    return nullptr;
}

bool search(const QString &iniPath, const QString &text, int session, QVector<Account> *found, QString *error)
{
    // The list is copied out under the lock, so matching runs without it and a later insert by
    // another call cannot change it midway.
    QVector<Account> all;
    {
        Cache &c = cache();
        QMutexLocker hold(&c.lock);
        const auto it = c.lists.constFind(iniPath);
        if (session > 0 && it != c.lists.constEnd())
            all = *it;
    }
    // Reached for counter 0, for a settings file not cached yet, and for a cached list that is
    // empty. The lock is not held while the source is read, so a slow read does not block other
    // searches; if two fetch at once, the later insert stays.
    if (all.isEmpty()) {
        const std::unique_ptr<AccountSource> source = openSource(iniPath, error);
        if (!source || !source->fetch(&all, error))
            return false;
        Cache &c = cache();
        QMutexLocker hold(&c.lock);
        c.lists.insert(iniPath, all);
    }
    // An empty text would match every nickname, which is why the handler refuses it first. No
    // match is still a success with an empty list.
    found->clear();
    for (const Account &a : std::as_const(all))
        if (a.nickName.contains(text, Qt::CaseInsensitive) || a.openId == text)
            found->append(a);
    return true;
}

QString serverIniPath(const QString &configDir)
{
    const QString dir = configDir.isEmpty() ? QCoreApplication::applicationDirPath() : configDir;
    return QDir(dir).filePath(QStringLiteral("Pranaserver.ini"));
}

} // namespace wxusers

// Select_wxSelectUser(var Result_Str, str, wxSelect, var v0): the matching
// followers as NickName, OpenID and Address.
int handlers::Select_wxSelectUser(MethodContext &c, args::Select_wxSelectUser &a)
{
    const QString text = a.str().trimmed();
    if (text.isEmpty())
        return a.fail(QStringLiteral("查询条件不能为空，请重新输入！"));
    QVector<wxusers::Account> found;
    QString error;
    if (!wxusers::search(wxusers::serverIniPath(c.configDir), text, a.wxSelect(), &found, &error))
        return a.fail(error);
    Packet p;
    p.fields = {
        {QStringLiteral("NickName"), FieldType::String, 50},
        {QStringLiteral("OpenID"), FieldType::String, 50},
        {QStringLiteral("Address"), FieldType::String, 100},
    };
    // Cells go in the order of the fields above, which differs from the order in the users file.
    for (const wxusers::Account &acc : std::as_const(found))
        p.rows.append({acc.nickName, acc.openId, acc.address});
    a.setV0(p);
    return 0;
}

