#pragma once
// The password component: the credential text that stands for a user code and
// password, and its check against the stored hash.

#include <QString>

namespace security {

// The credential text of a user code followed directly by a password (the caller
// trims and joins them). It is a one-way digest, 64 upper-case hexadecimal
// characters, so a launcher that passes it on a command line never shows the
// password itself. It still logs in as that user: treat it as a secret.
QString MakeCredential(const QString& codeAndPassword);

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
