#include "platform/os/CommandLine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

using platform::SplitCommandLineWords;

namespace {

QList<QString> slotsOf(int n)
{
    return QList<QString>(n);
}

TEST(CommandLineWords, SplitsAtRunsOfSpacesAndTabs)
{
    const QString line = QStringLiteral("  a\tb   c ");
    QList<QString> words = slotsOf(5);
    EXPECT_EQ(SplitCommandLineWords(line, words), 3);
    EXPECT_EQ(words, (QList<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString(), QString()}));

    QList<QString> two = slotsOf(2);
    EXPECT_EQ(SplitCommandLineWords(line, two), 3);
    EXPECT_EQ(two, (QList<QString>{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(CommandLineWords, QuotesAndOtherCharactersBelongToWords)
{
    QList<QString> words = slotsOf(4);
    EXPECT_EQ(SplitCommandLineWords(QStringLiteral("42 \"pass word\" ۱۲\u00a0x"), words), 4);
    EXPECT_EQ(words, (QList<QString>{QStringLiteral("42"), QStringLiteral("\"pass"), QStringLiteral("word\""),
                                      QStringLiteral("۱۲\u00a0x")}));
}

TEST(CommandLineWords, EmptyLinesAndNoSlots)
{
    QList<QString> words = {QStringLiteral("stale"), QStringLiteral("stale")};
    EXPECT_EQ(SplitCommandLineWords(QString(), words), 0);
    EXPECT_EQ(words, (QList<QString>{QString(), QString()}));
    QList<QString> none;
    EXPECT_EQ(SplitCommandLineWords(QStringLiteral(" \t \t"), none), 0);
    EXPECT_EQ(SplitCommandLineWords(QStringLiteral("x y"), none), 2);
}

TEST(CommandLineWords, ThousandsOfWords)
{
    QStringList many;
    for (int i = 0; i < 5000; ++i)
        many << QString::number(i);
    QList<QString> words = slotsOf(3);
    EXPECT_EQ(SplitCommandLineWords(many.join(QStringLiteral(" \t ")), words), 5000);
    EXPECT_EQ(words.last(), QStringLiteral("2"));
}

TEST(ProcessCommandLine, ErasedArgumentIsGoneFromMemoryButNotFromTheText)
{
    char program[] = "reports";
    char user[] = "42";
    char secret[] = "s3cret-credential";
    char* argv[] = {program, user, secret, nullptr};
    platform::ProcessCommandLine commandLine(3, argv);
    commandLine.eraseArgument(2);
    commandLine.eraseArgument(7);  // out of range: ignored

    EXPECT_EQ(std::strlen(argv[2]), 0u);
    for (char c : secret)
        EXPECT_EQ(c, '\0');
    EXPECT_STREQ(argv[1], "42");
    EXPECT_EQ(commandLine.text(), QStringLiteral("42 s3cret-credential"));
}

}  // namespace
