#pragma once
// The password component: the credential text that stands for a user code and
// password, and its check against the stored hash.

#include <QString>

namespace security {

// The credential text of a user code and its password: derived from the code
// followed directly by the password (each trimmed) with Argon2id, salted with a fixed
// text of the program and the user code, at the interactive limits; 64 upper-case
// hexadecimal characters. It is slow on purpose: whoever sees one cannot try weak
// passwords against it offline at speed. A launcher passes it on a command line so the
// password itself never shows; it still logs in as that user: treat it as a secret.
// Empty when the derivation fails (out of memory).
QString MakeCredential(const QString& userCode, const QString& password);

// The slow, salted hash (Argon2id) of a credential text, as the security database
// keeps it. Empty when hashing fails (out of memory).
QString HashCredential(const QString& credential);

// Whether the credential matches a stored hash; takes constant time in the
// credential's content.
bool CredentialMatches(const QString& credential, const QString& storedHash);

// Whether the user code and credential text are valid in the security database on the
// given server, reached with the given login and password. A code that is not a
// number, an empty credential, an unknown user or a database error: false. Nothing of
// the credential or the password is logged.
bool VerifyUser(const QString& server, const QString& login, const QString& password, const QString& userCode,
                const QString& credential);

}  // namespace security
