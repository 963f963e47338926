#include "server/methods/ServerSession.h"

#include "contract/packets/FieldBounds.h"
#include "contract/packets/PacketLayouts.h"
#include "server/methods/MethodContext.h"
#include "server/methods/RequestRecord.h"
#include "server/methods/SignedIn.h"

#include <QElapsedTimer>
#include <QUuid>

#include <utility>

ServerSession::ServerSession(std::unique_ptr<Database> db, QString appId, QString peer,
                             std::function<QDateTime()> now, std::function<void(const QString &)> log, QString configDir,
                             std::function<void(const QString &, const QString &)> endSignIn)
    : m_db(std::move(db)), m_appId(std::move(appId)), m_peer(std::move(peer)), m_now(std::move(now)), m_log(std::move(log)),
      m_configDir(std::move(configDir)), m_sessionKey(QUuid::createUuid().toString(QUuid::Id128)),
      m_endSignIn(std::move(endSignIn))
{
}

ServerSession::~ServerSession()
{
    if (m_db)
        clearSignIn(*m_db, m_appId, m_sessionKey);
    else if (m_endSignIn)
        m_endSignIn(m_appId, m_sessionKey);
}

bool ServerSession::clearSignIn(Database &db, const QString &appId, const QString &sessionKey)
{
    // Only this session's own row: a client that reconnected under the same
    // identity may have signed in anew on another session meanwhile.
    return db.exec(QStringLiteral("DELETE FROM Srv_Session WHERE AppID = ? AND Session_Key = ?"), {appId, sessionKey});
}

void ServerSession::release()
{
    if (m_endSignIn)
        m_db.reset();
}

void ServerSession::prepareWrite(const QString &method, const QVector<WireValue> &params)
{
    QString error;
    const MethodSpec *spec = checkedSpec(method, params, &error);
    if (!spec)
        return;
    for (int i = 0; i < params.size(); ++i)
        if (params[i].type == WireType::Text && qstrcmp(spec->params[i].name, "SqlStr") == 0)
            return m_db->translateAhead(params[i].text);
}

const MethodSpec *ServerSession::checkedSpec(const QString &method, const QVector<WireValue> &params, QString *error)
{
    const MethodSpec *spec = method.startsWith(methods::kClassPrefix) ? methods::find(method) : nullptr;
    if (!spec) {
        *error = QStringLiteral("未知的服务器方法：%1").arg(method.left(80));
        return nullptr;
    }
    if (params.size() != spec->params.size()) {
        *error = QStringLiteral("%1: 参数个数不符").arg(QLatin1String(spec->name));
        return nullptr;
    }
    for (int i = 0; i < params.size(); ++i) {
        if (params[i].type != spec->params[i].type) {
            *error = QStringLiteral("%1: 参数 %2 的类型不符").arg(QLatin1String(spec->name), QLatin1String(spec->params[i].name));
            return nullptr;
        }
    }
    return spec;
}

bool ServerSession::writes(const QString &method) const
{
    const MethodSpec *spec = method.startsWith(methods::kClassPrefix) ? methods::find(method) : nullptr;
    return spec && spec->writes && methods::callFor(*spec);
}

bool ServerSession::callOnWorker(const QString &method, QVector<WireValue> &params, QString *error, bool *needsWriter)
{
    // A reading call that meets a statement that writes (client SQL may
    // hold one) is carried out again where writes wait their turn: what it
    // did so far only read, and its parameters go back as they came.
    const QVector<WireValue> sent = params;
    m_db->allowWrites(false);
    const bool ok = call(method, params, error);
    *needsWriter = m_db->wantedToWrite();
    m_db->allowWrites(true);
    if (*needsWriter)
        params = sent;
    // A query that writes saves as a saving call does: only for a
    // connection that signed an operator in.
    if (*needsWriter && m_operator.trimmed().isEmpty()) {
        *needsWriter = false;
        return refuse(method, params, signedin::notSignedInText(), error);
    }
    return ok && !*needsWriter;
}

bool ServerSession::refuse(const QString &method, QVector<WireValue> &params, const QString &message, QString *error)
{
    const MethodSpec *spec = checkedSpec(method, params, error);
    if (!spec)
        return false;
    if (!spec->hasStatus) {
        *error = message;
        return false;
    }
    params[0].text = message;
    params.append(WireValue::ofInt(1));
    return true;
}

bool ServerSession::call(const QString &method, QVector<WireValue> &params, QString *error)
{
    QElapsedTimer took;
    took.start();
    const bool ok = carryOut(method, params, error);
    m_db->afterCall(took.nsecsElapsed() / 1000);
    return ok;
}

bool ServerSession::carryOut(const QString &method, QVector<WireValue> &params, QString *error)
{
    const quint64 requestId = std::exchange(m_requestId, 0);
    const MethodSpec *spec = checkedSpec(method, params, error);
    if (!spec)
        return false;
    const MethodCall handler = methods::callFor(*spec);
    if (!spec->hasStatus) {
        params.append(WireValue::ofText(QString()));
        if (!handler) {
            *error = QStringLiteral("%1: 未实现").arg(QLatin1String(spec->name));
            return false;
        }
    }
    MethodContext ctx{*m_db, m_appId, m_peer, m_operator, m_now, m_log, m_configDir, m_sessionKey, &m_settleMarks};
    int status = 0;
    if (!handler) {
        status = 1;
        params[0].text = QStringLiteral("服务器暂不支持该功能（%1）").arg(QLatin1String(spec->name));
    } else {
        status = methods::runCall(*spec, handler, ctx, params, methods::isSaving(*spec) ? requestId : 0);
    }
    if (spec->hasStatus)
        params.append(WireValue::ofInt(status));
    return true;
}

QString methods::boundsRefusal(const MethodSpec &spec, const QVector<WireValue> &params)
{
    const QString method = QLatin1String(spec.name);
    for (int i = 0; i < params.size() && i < spec.params.size(); ++i) {
        const QString name = QLatin1String(spec.params[i].name);
        QString refusal;
        switch (spec.params[i].type) {
        case WireType::Packet:
            refusal = packets::oversizeRefusal(params[i].packet, packets::declaredFields(method, name));
            if (refusal.isEmpty())
                refusal = packets::packetCountRefusal(method, name, params[i].packet);
            break;
        case WireType::Text:
            if (const packets::TextParamSize *t = packets::textParamSize(method, name); t && params[i].text.size() > t->size)
                refusal = packets::textSizeRefusal(QString::fromUtf8(t->caption), params[i].text.size(), t->size);
            break;
        case WireType::Integer:
            if (const packets::CountBound *b = packets::countBound(method, name);
                b && (params[i].integer < b->least || params[i].integer > b->most))
                refusal = packets::countBoundRefusal(*b, params[i].integer);
            break;
        default:
            break;
        }
        if (!refusal.isEmpty())
            return refusal;
    }
    return QString();
}

int methods::runCall(const MethodSpec &spec, MethodCall handler, MethodContext &ctx, QVector<WireValue> &params,
                     quint64 requestId)
{
    const auto refuse = [&](const QString &message) {
        params[0].text = message;
        return 1;
    };
    Database &db = ctx.db;
    // Only a connection that signed an operator in (czydl) saves: what it
    // saves is booked to that operator, never to a name the call carries.
    if (methods::needsSignIn(spec) && signedin::operatorOf(ctx).isEmpty())
        return refuse(signedin::notSignedInText());
    // A text longer than its field or a count beyond its bound is refused
    // before anything is read or written: the columns are no longer than
    // the fields, and no sum of counts leaves its range.
    if (spec.writes) {
        const QString outOfBounds = boundsRefusal(spec, params);
        if (!outOfBounds.isEmpty())
            return refuse(outOfBounds);
    }
    // A writing method runs in one transaction opened here, so that no
    // handler can forget it: a refusal or a failure writes nothing. The
    // write lock is taken before the handler's first read.
    QString error;
    const QByteArray asked = requestId ? requests::digest(params) : QByteArray();
    if (spec.writes && !db.begin(&error)) {
        ctx.log(QStringLiteral("%1: cannot begin: %2").arg(QLatin1String(spec.name), maskErrorText(error)));
        return refuse(QStringLiteral("数据库忙，请稍后再试：") + error);
    }
    // A repeat of a call carried out before: looked up under the write
    // lock, so that a repeat that overtakes the first on another
    // connection (or another server) still finds it booked or not at all.
    if (requestId) {
        int answered = 0;
        const requests::Seen seen = requests::replay(db, ctx.appId, requestId, spec, asked, params, &answered, &error);
        if (seen != requests::Seen::New)
            db.rollback();
        switch (seen) {
        case requests::Seen::New:
            break;
        case requests::Seen::Answered:
            ctx.log(QStringLiteral("%1: request %2 was carried out before; answered from its record")
                        .arg(QLatin1String(spec.name)).arg(requestId));
            return answered;
        case requests::Seen::Other:
            return refuse(QStringLiteral("请求编号已用于另一项操作，本次未保存"));
        case requests::Seen::Changed:
            return refuse(QStringLiteral("本次内容与上一次未确认的保存不同，未保存：请先查看记录核对上一次是否已经保存，再重新保存。"));
        case requests::Seen::Failed:
            ctx.log(QStringLiteral("%1: request %2: %3").arg(QLatin1String(spec.name)).arg(requestId).arg(maskErrorText(error)));
            return refuse(QStringLiteral("保存失败：") + error);
        }
    }
    int status = 0;
    bool refused = false;
    try {
        status = handler(ctx, params, &refused);
    } catch (const std::exception &e) {
        ctx.log(QStringLiteral("%1 failed: %2").arg(QLatin1String(spec.name), maskErrorText(QString::fromUtf8(e.what()))));
        status = refuse(QStringLiteral("服务器内部错误：%1").arg(QString::fromUtf8(e.what())));
        refused = true;
    }
    // A status other than success that the handler did not send through
    // fail() is a refusal all the same: what it wrote does not stay.
    if (spec.writes && !refused && !methods::isSuccessStatus(spec, status)) {
        ctx.log(QStringLiteral("%1: status %2 without a refusal; rolled back").arg(QLatin1String(spec.name)).arg(status));
        refused = true;
    }
    if (spec.writes) {
        if (refused) {
            db.rollback();
        } else if (requestId && !requests::record(db, ctx.appId, requestId, spec, asked, params, status,
                                                  ctx.now().toSecsSinceEpoch(), &error)) {
            ctx.log(QStringLiteral("%1: cannot record request %2: %3").arg(QLatin1String(spec.name)).arg(requestId).arg(maskErrorText(error)));
            db.rollback();
            status = refuse(QStringLiteral("保存失败：") + error);
        } else if (!db.commit(&error)) {
            ctx.log(QStringLiteral("%1: commit failed: %2").arg(QLatin1String(spec.name), maskErrorText(error)));
            status = refuse(QStringLiteral("保存失败：") + error);
        }
    }
    // A method must never leave a transaction open behind it.
    while (db.inTransaction())
        db.rollback();
    return status;
}
