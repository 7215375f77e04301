/*
 * Checks the three server clock routines against a scripted query put in place of the database.
 * Each routine sends one fixed SQL text and reads one named field from the first row. The Jalali
 * date is converted from the server's date and kept after its first successful query, while the
 * Gregorian date and the time are asked for again on every call. A missing row shows one message
 * and requests exit with code 1, an exception from the query passes to the caller untouched, and
 * with no query installed the routines throw logic_error.
 */
#include "calendar/ServerDate.h"

#include "calendar/DateModule.h"
#include "support/Doubles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <deque>
#include <stdexcept>

// Texts in failure messages as text, not as bytes.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using namespace calendar;

// CONVERT style 20 gives yyyy-mm-dd hh:mi:ss and char(12) keeps its first 12 characters, so the
// scripted answers look like 2013-09-01 1: the date, a space and one hour digit.
const QString kJalaliDateSql = QStringLiteral("SELECT CONVERT(char(12), GETDATE(), 20) AS SysDate");
// Month and day are cast without padding, so answers look like 9/1/2013, which the routine returns
// unchanged.
const QString kGregorianDateSql = QStringLiteral(
    "SELECT cast(month(getdate()) as varchar(2)) + '/' +   cast(day(getdate()) as varChar(2) ) + '/'+  "
    "cast(year(getdate()) as varChar(4)) AS SysDate");
// Style 8 gives hh:mi:ss, eight characters.
const QString kTimeSql = QStringLiteral("SELECT CONVERT(char(8),GETDATE(), 8) AS SysTime");

struct QueryCall {
    QString sql;
    QString field;
};

// Answers each query with the next scripted value; nullopt is a result without rows.
class ScriptedQuery : public ServerDateQuery {
public:
    // The call is recorded before anything can throw, so failed and unexpected queries still count
    // in calls; an empty script throws logic_error, so an extra query fails the test instead of
    // getting a made-up answer.
    std::optional<QString> firstRowField(const QString& sql, const QString& field) override
    {
        calls.push_back({sql, field});
        if (throwOnCall)
            throw std::runtime_error("connection lost");
        if (answers.empty())
            throw std::logic_error("unexpected query");
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<QString>> answers;
    std::vector<QueryCall> calls;
    bool throwOnCall = false;
};

class ServerDateTest : public ::testing::Test {
protected:
    // The cache is cleared before the query is installed, so a Jalali date kept by an earlier test
    // cannot answer without a query; previous_ keeps whatever query was installed so TearDown can
    // put it back.
    void SetUp() override
    {
        InitDateTables();
        ClearServerJalaliDateCacheForTests();
        previous_ = SetServerDateQuery(&query);
    }
    void TearDown() override
    {
        // Restoring comes first, so even a test that installs nullptr leaves the routines as they
        // were.
        SetServerDateQuery(previous_);
        ClearServerJalaliDateCacheForTests();
    }

    // Shared by the no-row tests: exactly one message and exactly one exit call with code 1, so a
    // second report or a missed exit both fail.
    void expectFailureReported(const QString& message)
    {
        ASSERT_EQ(services.messages.calls.size(), 1);
        EXPECT_EQ(services.messages.calls[0].prompt, message);
        EXPECT_EQ(services.messages.calls[0].flags, 16);
        EXPECT_EQ(services.messages.calls[0].title, QStringLiteral("خطا"));
        EXPECT_TRUE(services.exit.exitRequested());
        EXPECT_EQ(services.exit.exitCode(), 1);
        EXPECT_EQ(services.exit.calls, 1);
    }

    testing_support::ServiceDoubles services;
    ScriptedQuery query;

private:
    ServerDateQuery* previous_ = nullptr;
};

TEST_F(ServerDateTest, JalaliDateIsAskedOnceAndGivenInEachKind)
{
    // One answer only: the five calls below would throw unexpected query if the date were asked
    // for twice.
    query.answers = {QStringLiteral("2013-09-01 1")};

    EXPECT_EQ(ServerJalaliDate(QStringLiteral("Full")), QStringLiteral("1392/06/10"));
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("SysYear")), QStringLiteral("1392"));
    // Kinds are matched case-sensitively: full, SYSYEAR, an empty kind and the default all fall
    // back to two-digit year, month and day, 920610 from 1392/06/10.
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("full")), QStringLiteral("920610"));
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("SYSYEAR")), QStringLiteral("920610"));
    EXPECT_EQ(ServerJalaliDate(), QStringLiteral("920610"));

    ASSERT_EQ(query.calls.size(), 1u);
    EXPECT_EQ(query.calls[0].sql, kJalaliDateSql);
    EXPECT_EQ(query.calls[0].field, QStringLiteral("SysDate"));
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_FALSE(services.exit.exitRequested());
}

TEST_F(ServerDateTest, JalaliDateFrom1400OnHasItsOwnCentury)
{
    // From 1400 on, the short form keeps the last two digits of the year, so 1405/09/22 becomes
    // 050922.
    query.answers = {QStringLiteral("2026-12-13 0")};
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("Full")), QStringLiteral("1405/09/22"));
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("SysYear")), QStringLiteral("1405"));
    EXPECT_EQ(ServerJalaliDate(QString()), QStringLiteral("050922"));

    // Without clearing, the kept 1405 date would answer and the new script would go unused.
    ClearServerJalaliDateCacheForTests();
    // This Gregorian date is the first day of 1400, the edge of the new century.
    query.answers = {QStringLiteral("2021-03-21 0")};
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("Full")), QStringLiteral("1400/01/01"));
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("SysYear")), QStringLiteral("1400"));
}

TEST_F(ServerDateTest, JalaliDateWithoutARowTellsTheUserAndEndsTheProgram)
{
    // A result without rows returns an empty string after reporting, instead of throwing.
    query.answers = {std::nullopt};
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("Full")), QString());
    expectFailureReported(QStringLiteral("خطا در تهيه تاريخ سيستم"));

    // Nothing was kept: a later call asks again.
    query.answers = {QStringLiteral("2013-09-01 1")};
    EXPECT_EQ(ServerJalaliDate(), QStringLiteral("920610"));
    // Two calls in all, the failed one and the retry, so the failure was not cached.
    EXPECT_EQ(query.calls.size(), 2u);
}

TEST_F(ServerDateTest, GregorianDateIsAskedOnEveryCall)
{
    query.answers = {QStringLiteral("9/1/2013"), QStringLiteral("9/2/2013")};
    EXPECT_EQ(ServerGregorianDate(), QStringLiteral("9/1/2013"));
    EXPECT_EQ(ServerGregorianDate(), QStringLiteral("9/2/2013"));
    ASSERT_EQ(query.calls.size(), 2u);
    for (const QueryCall& call : query.calls) {
        EXPECT_EQ(call.sql, kGregorianDateSql);
        EXPECT_EQ(call.field, QStringLiteral("SysDate"));
    }
}

TEST_F(ServerDateTest, GregorianDateWithoutARowTellsTheUserAndEndsTheProgram)
{
    query.answers = {std::nullopt};
    EXPECT_EQ(ServerGregorianDate(), QString());
    expectFailureReported(QStringLiteral("خطا در تهيه تاريخ سيستم"));
}

TEST_F(ServerDateTest, TimeIsAskedOnEveryCallAndShortenedForView)
{
    // Three answers for three calls; only the exact kind View cuts the seconds, so 14:05:33
    // becomes 14:05 while an empty kind and view keep hh:mi:ss.
    query.answers = {QStringLiteral("14:05:33"), QStringLiteral("14:05:34"), QStringLiteral("14:05:35")};
    EXPECT_EQ(ServerTime(QStringLiteral("View")), QStringLiteral("14:05"));
    EXPECT_EQ(ServerTime(QString()), QStringLiteral("14:05:34"));
    EXPECT_EQ(ServerTime(QStringLiteral("view")), QStringLiteral("14:05:35"));
    ASSERT_EQ(query.calls.size(), 3u);
    for (const QueryCall& call : query.calls) {
        EXPECT_EQ(call.sql, kTimeSql);
        EXPECT_EQ(call.field, QStringLiteral("SysTime"));
    }
}

TEST_F(ServerDateTest, TimeWithoutARowTellsTheUserAndEndsTheProgram)
{
    query.answers = {std::nullopt};
    EXPECT_EQ(ServerTime(QStringLiteral("View")), QString());
    expectFailureReported(QStringLiteral("خطا در تهيه ساعت سيستم"));
}

TEST_F(ServerDateTest, ConnectionErrorsReachTheCaller)
{
    // The query throws after recording the call, and none of the routines catch it or report it to
    // the user.
    query.throwOnCall = true;
    EXPECT_THROW(ServerJalaliDate(QStringLiteral("Full")), std::runtime_error);
    EXPECT_THROW(ServerGregorianDate(), std::runtime_error);
    EXPECT_THROW(ServerTime(QStringLiteral("View")), std::runtime_error);
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_FALSE(services.exit.exitRequested());

    // The failed date query kept nothing.
    query.throwOnCall = false;
    query.answers = {QStringLiteral("2013-09-01 1")};
    EXPECT_EQ(ServerJalaliDate(QStringLiteral("SysYear")), QStringLiteral("1392"));
}

TEST_F(ServerDateTest, WithoutAQueryTheRoutinesThrow)
{
    // TearDown puts the previous query back afterwards; the logic_error comes from the routines
    // themselves, since the scripted query recorded no call.
    SetServerDateQuery(nullptr);
    EXPECT_THROW(ServerJalaliDate(), std::logic_error);
    EXPECT_THROW(ServerGregorianDate(), std::logic_error);
    EXPECT_THROW(ServerTime(), std::logic_error);
    EXPECT_TRUE(query.calls.empty());
    EXPECT_TRUE(services.messages.calls.isEmpty());
}

TEST_F(ServerDateTest, ServerDateThatIsNoDateIsAConversionError)
{
    // A row that is present but holds no date takes the conversion path and throws DateTextError
    // instead of showing the no-row message.
    query.answers = {QStringLiteral("")};
    EXPECT_THROW(ServerJalaliDate(), DateTextError);
    EXPECT_TRUE(services.messages.calls.isEmpty());
    EXPECT_FALSE(services.exit.exitRequested());
}

}  // namespace
