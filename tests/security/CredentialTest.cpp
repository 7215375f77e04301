// The credential: a slow, salted derivation of the user code and password (what a
// launcher passes on a command line), and the stored hash it is checked against.
#include "security/Credential.h"
#include "support/Printers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(Credential, IsASaltedSlowDerivationOfCodeAndPassword)
{
    const QString credential = security::MakeCredential(QStringLiteral("101"), QStringLiteral("foroosh101"));
    // Written out once: stored hashes of every user depend on it, so it must not drift.
    EXPECT_EQ(credential, QStringLiteral("4A119B99ED5F8000D42BFA0CF51E76B058EBEC533C5ADD9FBA9A24CE99875FFF"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{64}$")).match(credential).hasMatch());
    EXPECT_EQ(security::MakeCredential(QStringLiteral(" 101 "), QStringLiteral(" foroosh101 ")), credential)
        << "code and password are trimmed";
    // The same joined text for two users: the salt of the user code keeps them apart.
    EXPECT_NE(security::MakeCredential(QStringLiteral("42"), QStringLiteral("1abc")),
              security::MakeCredential(QStringLiteral("421"), QStringLiteral("abc")));
    EXPECT_NE(security::MakeCredential(QStringLiteral("101"), QStringLiteral("foroosh102")), credential);
}

TEST(Credential, TheStoredHashMatchesOnlyItsCredential)
{
    const QString credential = security::MakeCredential(QStringLiteral("42"), QStringLiteral("modir42"));
    const QString hash = security::HashCredential(credential);
    ASSERT_TRUE(hash.startsWith(QStringLiteral("$argon2id$"))) << hash.toStdString();
    EXPECT_NE(security::HashCredential(credential), hash) << "every hash has its own salt";
    EXPECT_TRUE(security::CredentialMatches(credential, hash));
    EXPECT_FALSE(security::CredentialMatches(security::MakeCredential(QStringLiteral("42"), QStringLiteral("modir43")), hash));
    EXPECT_FALSE(security::CredentialMatches(credential, QString()));
    EXPECT_FALSE(security::CredentialMatches(credential, QStringLiteral("not a hash")));
}

}  // namespace
