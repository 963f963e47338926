/*
 * Sends a member's person record and photo to each listed terminal over HTTP and logs the replies
 * in the settings file. UpdateFace is the entry: updateTerminals checks its input, takes addresses
 * and password from GetIPList, then runs the person and face requests terminal by terminal. Those
 * that change something go through logged(), which joins request() and logReply(). Two kinds of
 * failure travel separately: a false result means the reply was no JSON object, while
 * face::FaceHttpError rises through all layers and is turned into a result in UpdateFace.
 */
#include "core/devices/U_Face.h"

#include "core/public/AppPaths.h"
#include "platform/base/devices/face/ProtectedText.h"
#include "platform/base/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

const QString FaceSection = QStringLiteral("Face");

IniFile ini() { return IniFile(apppaths::sysSetupIni()); }

QString jsonString(const QString &s)
{
    // A one-element array gives Qt's JSON string escaping; the brackets go.
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    // The text's own quotes stay: a"b becomes ["a\"b"] and leaves here as "a\"b", so callers add
    // no quotes around it.
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString asText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Fifteen significant digits keep 200 as "200" and 0.1 as "0.1", without the binary
        // rounding tail that 17 digits would show.
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Null, and a field absent from the reply, come out as empty text.
    default:
        return QString();
    }
}

bool asBool(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    // Of strings only "true" counts, in any case and with blanks around it. The string "1" is
    // false, although the number 1 is true above.
    if (v.isString())
        return v.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return false;
}

std::optional<QJsonObject> request(const QString &IP, const QString &path, const face::FormFields &fields)
{
    face::FaceHttp http;
    const QByteArray body = http.post(IP, path, fields);
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    // A body such as [] parses without error, so the object test is needed as well. HTTP errors do
    // not arrive here; post() throws them.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

void logReply(const QString &prefix, const QString &id, const QJsonObject &reply, bool withMsg)
{
    IniFile f = ini();
    // The section holds the request kind and the id but not the terminal, so with several
    // terminals the log keeps the reply of the last one.
    const QString sec = FaceLogSection(prefix, id);
    f.writeString(sec, QStringLiteral("result"), asText(reply.value(QStringLiteral("result"))));
    if (withMsg)
        f.writeString(sec, QStringLiteral("msg"), asText(reply.value(QStringLiteral("msg"))));
    f.writeString(sec, QStringLiteral("success"), asText(reply.value(QStringLiteral("success"))));
}

bool logged(const QString &IP, const QString &path, const face::FormFields &fields, const QString &prefix,
            const QString &id, bool withMsg)
{
    const auto reply = request(IP, path, fields);
    if (!reply)
        return false;
    // Reached whatever the reply's success field says, so callers get true for a refusal too and
    // go on.
    logReply(prefix, id, *reply, withMsg);
    return true;
}

// Address list in the manner of a delimited list: ";" and blanks separate,
// a double-quoted entry stays whole ("" inside is one quote).
QStringList splitAddresses(const QString &text)
{
    // For example, a;"b c" d gives three entries: a, b c and d.
    QStringList out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    // The closing quote ends the entry even without a separator after it, so "a"b
                    // gives a and b. A quote that is never closed takes the rest of the text.
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            // Here a quote is an ordinary character, because only one at the start of an entry
            // opens quoting.
            while (i < n && text[i] != u';' && !text[i].isSpace())
                item += text[i++];
        }
        // Quoted entries are trimmed too, and an entry of "" or of quoted blanks is dropped.
        item = item.trimmed();
        if (!item.isEmpty())
            out.append(item);
    }
    return out;
}

} // namespace

QString PersonJson(const QString &id, const QString &name)
{
    // The id fills both number fields. Both values go into one arg() call, which replaces in a
    // single pass; with two chained calls, a "%2" inside the id would be taken for the name's
    // place.
    return QStringLiteral("{\"id\":%1,\"idcardNum\":%1,\"name\":%2}").arg(jsonString(id), jsonString(name));
}

QString FaceLogSection(const QString &prefix, const QString &id)
{
    QString out = prefix;
    const int n = int(id.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = id.at(i);
        const bool edgeBlank = c.isSpace() && (i == 0 || i == n - 1);
        // "%" is escaped along with the rest so that different ids keep different sections: "a["
        // becomes "a%5B", while an id that already reads "a%5B" becomes "a%255B".
        const bool bad = c == u'[' || c == u']' || c == u'%' || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || edgeBlank;
        if (!bad) {
            out += c;
            continue;
        }
        // Works on UTF-8 bytes, so one character can give several groups: the line separator
        // U+2028 becomes %E2%80%A8.
        for (const char b : QString(c).toUtf8())
            out += QStringLiteral("%%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString FaceKeyFile() { return apppaths::file(QStringLiteral("face.key")); }

QString ReadFacePassword(bool *ok)
{
    const QString stored = ini().readString(FaceSection, QStringLiteral("AdvEdit_FaceMm"));
    bool wasProtected = false;
    bool readable = true;
    const QString clear = face::unprotectText(stored, FaceKeyFile(), &wasProtected, &readable);
    if (!wasProtected && !stored.isEmpty())
        WriteFacePassword(clear); // a value left in clear is protected at once
    if (ok)
        *ok = readable;
    return clear;
}

bool WriteFacePassword(const QString &clear)
{
    // Clearing the password skips protectText, because an empty result from it counts as failure
    // below.
    if (clear.isEmpty())
        return ini().writeString(FaceSection, QStringLiteral("AdvEdit_FaceMm"), QString());
    const QString p = face::protectText(clear, FaceKeyFile());
    if (p.isEmpty())
        return false; // never fall back to clear text
    return ini().writeString(FaceSection, QStringLiteral("AdvEdit_FaceMm"), p);
}

bool GetIPList(QStringList &IPList, QString &Pass)
{
    // Emptied before the switch is read, so a caller that gets false holds no old addresses. Pass
    // is left as it was in that case.
    IPList.clear();
    IniFile f = ini();
    if (!f.readBool(FaceSection, QStringLiteral("CheckBox_Face"), false))
        return false;
    IPList = splitAddresses(f.readString(FaceSection, QStringLiteral("AdvEdit_Face")));
    bool readable = true;
    Pass = ReadFacePassword(&readable);
    // An empty password sent in place of the stored one would be refused by
    // every terminal while the desk believes the update went through.
    if (!readable)
        throw face::FaceHttpError(FacePasswordUnreadable);
    return true;
}

QString BaseImage(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // An empty file gives the same empty text as one that cannot be opened.
    return QString::fromLatin1(f.readAll().toBase64());
}

bool Find_Hyxx(const QString &id, const QString &IP, const QString &Pass, bool *known)
{
    // Reset first, so an empty id, a reply that is no object or an exception leaves it false.
    if (known)
        *known = false;
    if (id.isEmpty())
        return true;
    const auto reply = request(IP, QStringLiteral("person/findByPage"),
                               {{QStringLiteral("pass"), Pass}, {QStringLiteral("personId"), id}});
    if (!reply)
        return false;
    // Any reply without a true success field reads as "not known", which sends updateTerminals
    // down the create path.
    if (known)
        *known = asBool(reply->value(QStringLiteral("success")));
    return true;
}

// The order here is Pass, then IP, while the other requests take IP, then Pass. All are QString,
// so a swapped pair still compiles. The first argument is not used.
bool Face_InsertHyxx(const QString &, const QString &id, const QString &name, const QString &Pass, const QString &IP)
{
    if (id.isEmpty() || name.isEmpty())
        return true;
    return logged(IP, QStringLiteral("person/create"),
                  {{QStringLiteral("pass"), Pass}, {QStringLiteral("person"), PersonJson(id, name)}},
                  QStringLiteral("personcreate_"), id, true);
}

bool Face_UpdateHyxx(const QString &id, const QString &name, const QString &IP, const QString &Pass)
{
    if (id.isEmpty() || name.isEmpty())
        return true;
    return logged(IP, QStringLiteral("person/update"),
                  {{QStringLiteral("pass"), Pass}, {QStringLiteral("person"), PersonJson(id, name)}},
                  QStringLiteral("personupdate_"), id, true);
}

bool Face_DeleteHyxx(const QString &id, const QString &IP, const QString &Pass)
{
    if (id.isEmpty())
        return true;
    // The field names differ by request: the id travels as "id" here, as "personId" in the search
    // and as "faceId" when a face is deleted.
    return logged(IP, QStringLiteral("person/delete"), {{QStringLiteral("pass"), Pass}, {QStringLiteral("id"), id}},
                  QStringLiteral("persondelete_"), id, true);
}

static bool sendImage(const QString &path, const QString &prefix, const QString &id, const QString &img,
                      const QString &IP, const QString &Pass)
{
    if (id.isEmpty())
        return true;
    // The face carries the person's own id, so each person has one face entry and Face_DeleteImage
    // can name it without a lookup. The reply's msg is not logged for face requests.
    return logged(IP, path,
                  {{QStringLiteral("pass"), Pass},
                   {QStringLiteral("personId"), id},
                   {QStringLiteral("faceId"), id},
                   {QStringLiteral("imgBase64"), img}},
                  prefix, id, false);
}

bool Face_InsertImage(const QString &id, const QString &imgBase64, const QString &IP, const QString &Pass)
{
    return sendImage(QStringLiteral("face/create"), QStringLiteral("facecreate_"), id, imgBase64, IP, Pass);
}

bool Face_UpdateImage(const QString &id, const QString &imgBase64, const QString &IP, const QString &Pass)
{
    return sendImage(QStringLiteral("face/update"), QStringLiteral("faceupdate_"), id, imgBase64, IP, Pass);
}

bool Face_DeleteImage(const QString &id, const QString &IP, const QString &Pass)
{
    if (id.isEmpty())
        return true;
    return logged(IP, QStringLiteral("face/delete"), {{QStringLiteral("pass"), Pass}, {QStringLiteral("faceId"), id}},
                  QStringLiteral("facedelete_"), id, false);
}

namespace {

// One update on every terminal; face::FaceHttpError stops it.
void updateTerminals(const QString &hykh, const QString &id, const QString &name, int zt)
{
    if (id.isEmpty() || zt < 0 || zt > 2)
        return;
    // A deletion needs only the id: a PC without the member's photo still
    // removes the member from the terminals.
    QString photo;
    if (zt != 2) {
        const QString file = apppaths::fileIn(QStringLiteral("Picture"), hykh.trimmed(), QStringLiteral(".jpg"));
        // Without a photo file a new or changed member is not sent at all, and UpdateFace still
        // returns true. The file is found by hykh, whereas the terminals know the member by id.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        photo = file;
    }
    QStringList addresses;
    QString pass;
    if (!GetIPList(addresses, pass))
        return;
    // Encoded once for all terminals; a deletion has no photo and leaves it empty.
    const QString img = photo.isEmpty() ? QString() : BaseImage(photo);

    // A false result returns instead of moving on: with three terminals and a bad reply from the
    // second, the first stays updated and the third is not contacted.
    for (const QString &ip : addresses) {
        switch (zt) {
        case 0:
            // The person goes first because the face request refers to it by personId; if the
            // person request gives false, the face is not sent.
            if (!Face_InsertHyxx(hykh, id, name, pass, ip) || !Face_InsertImage(id, img, ip, pass))
                return;
            break;
        case 1: {
            bool known = false;
            // Asked at each terminal, since one may lack a member that another has; there the
            // change becomes a create.
            if (!Find_Hyxx(id, ip, pass, &known))
                return;
            if (known) {
                if (!Face_UpdateHyxx(id, name, ip, pass) || !Face_UpdateImage(id, img, ip, pass))
                    return;
            } else {
                if (!Face_InsertHyxx(hykh, id, name, pass, ip) || !Face_InsertImage(id, img, ip, pass))
                    return;
            }
            break;
        }
        case 2:
            // The reverse of creation: the face goes before the person it belongs to.
            if (!Face_DeleteImage(id, ip, pass) || !Face_DeleteHyxx(id, ip, pass))
                return;
            break;
        }
    }
}

} // namespace

bool UpdateFace(const QString &hykh, const QString &id, const QString &name, int zt, QString *why)
{
    try {
        updateTerminals(hykh, id, name, zt);
        // True means that no HTTP or password error was raised, not that the terminals took the
        // change. In that case why is left untouched.
        return true;
    } catch (const face::FaceHttpError &e) {
        if (why)
            *why = e.text();
        return false;
    }
}
