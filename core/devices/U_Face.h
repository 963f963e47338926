#pragma once
// Keeps the face-recognition terminals in step with the member records:
// the member's person record and face photo go to every terminal of
// section Face of "SysSetup.ini", and each reply is logged in that file.
//
// Section Face:
//   CheckBox_Face   Boolean  terminals in use
//   AdvEdit_Face    text     terminal addresses, separated by ";" (or blanks; "quoted" entries stay whole)
//   AdvEdit_FaceMm  text     the terminals' password, stored protected (see WriteFacePassword)
//
// A terminal that cannot be reached or answers with an HTTP error stops
// UpdateFace there: it returns false with that error's text in why, for
// the caller to show; the requests below raise face::FaceHttpError, which
// UpdateFace does not let through. A reply that is not a JSON object ends
// the update without a message (true); a terminal's own refusal is only
// logged.

#include "platform/base/devices/face/FaceHttp.h"

#include <QString>
#include <QStringList>

// zt: 0 new member, 1 changed member, 2 deleted member.
bool UpdateFace(const QString &hykh, const QString &id, const QString &name, int zt, QString *why = nullptr);

// False when terminals are off; otherwise the address list and the clear
// password. Throws face::FaceHttpError (FacePasswordUnreadable) when a
// password is stored but cannot be read back (key file missing or another
// key): the terminals would refuse every request.
bool GetIPList(QStringList &IPList, QString &Pass);
inline const QString FacePasswordUnreadable =
    QStringLiteral("人脸终端的密码无法读取（密钥文件缺失或不符），请在“其它设置”中重新输入人脸终端密码！");
// The file as one line of standard Base64.
QString BaseImage(const QString &fileName);

// One request each. The person requests do nothing (true) when id or name
// is empty, the others when id is empty. False: the reply was not a JSON
// object. Throw face::FaceHttpError.
bool Find_Hyxx(const QString &id, const QString &IP, const QString &Pass, bool *known);
bool Face_InsertHyxx(const QString &hykh, const QString &id, const QString &name, const QString &Pass, const QString &IP);
bool Face_UpdateHyxx(const QString &id, const QString &name, const QString &IP, const QString &Pass);
bool Face_DeleteHyxx(const QString &id, const QString &IP, const QString &Pass);
bool Face_InsertImage(const QString &id, const QString &imgBase64, const QString &IP, const QString &Pass);
bool Face_UpdateImage(const QString &id, const QString &imgBase64, const QString &IP, const QString &Pass);
bool Face_DeleteImage(const QString &id, const QString &IP, const QString &Pass);

// {"id":…,"idcardNum":…,"name":…}, no blanks, JSON-escaped.
QString PersonJson(const QString &id, const QString &name);
// The reply-log section: prefix + id, with any character of the id that
// could break the settings file ("[", "]", "%", controls, blanks at either
// end) written as %XX. Ordinary ids stay as they are.
QString FaceLogSection(const QString &prefix, const QString &id);

// The terminals' password: read in clear (a value stored in clear before
// is read as it is, and protected on the spot); written protected, under a
// key file that only the program's account can read. The other-settings
// dialog saves AdvEdit_FaceMm through WriteFacePassword.
// `ok` is false when a protected value cannot be read back (the password
// returned is then empty).
QString ReadFacePassword(bool *ok = nullptr);
bool WriteFacePassword(const QString &clear);
QString FaceKeyFile();
