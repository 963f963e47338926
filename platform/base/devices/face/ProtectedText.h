#pragma once
// A setting that a program needs in clear (a terminal password) but that
// must not stand readable in a settings file: stored as "enc1:" + Base64 of
// nonce, ciphertext and tag, under a random key kept in a file readable by
// the program's account only. Anyone who can read the settings file but
// not the key file learns nothing but the length.

#include <QString>

namespace face {

inline constexpr char ProtectedPrefix[] = "enc1:";

// The protected form of `clear`; empty when the key file cannot be made.
QString protectText(const QString &clear, const QString &keyFile);

// The clear text of a stored value. A value without the prefix is taken as
// clear text written before (`*wasProtected` false). A protected value that
// does not verify under the key gives an empty text and *ok false.
QString unprotectText(const QString &stored, const QString &keyFile, bool *wasProtected = nullptr, bool *ok = nullptr);

} // namespace face
