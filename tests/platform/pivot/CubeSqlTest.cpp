// The catalog's expression grammar, its rendering per dialect, the literal writers and
// the cube's connection texts.

#include "platform/pivot/CubeConnection.h"
#include "platform/pivot/CubeExpression.h"
#include "platform/pivot/CubeSql.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace platform::pivot;

namespace {

// Each case parses one source and renders it in both dialects. Names are bracketed in T-SQL and
// backticked in ClickHouse. Every operation is wrapped in parentheses, so precedence never depends
// on the target. Concatenation is + over nvarchar(400) casts in T-SQL and concat of toString in
// ClickHouse.
TEST(CubeExpressionTest, RendersEachDialect)
{
    struct Case {
        const char* source;
        const char* tsql;
        const char* clickHouse;
    };
    const Case cases[] = {
        {"Amount", "[Amount]", "`Amount`"},
        {"[Net Amount] - Cost * 2", "([Net Amount] - ([Cost] * 2))", "(`Net Amount` - (`Cost` * 2))"},
        {"-(a + 1.5) / b", "((-([a] + 1.5)) / [b])", "((-(`a` + 1.5)) / `b`)"},
        {"concat('سال ', YearText)", "(CAST(N'سال ' AS nvarchar(400)) + CAST([YearText] AS nvarchar(400)))",
         "concat(toString('سال '), toString(`YearText`))"},
        {"left(Code, 2)", "LEFT([Code], 2)", "substring(`Code`, 1, 2)"},
        {"isnull(Qty, 0)", "ISNULL([Qty], 0)", "ifNull(`Qty`, 0)"},
        {"text('it''s')", "CAST(N'it''s' AS nvarchar(400))", "toString('it\\'s')"},
    };
    for (const Case& c : cases) {
        QString why;
        const auto e = CubeExpression::parse(QString::fromUtf8(c.source), &why);
        ASSERT_TRUE(e) << c.source << ": " << why.toStdString();
        EXPECT_EQ(e->render(Dialect::TSql), QString::fromUtf8(c.tsql)) << c.source;
        EXPECT_EQ(e->render(Dialect::ClickHouse), QString::fromUtf8(c.clickHouse)) << c.source;
    }
}

// Parsing must fail on statement separators, comment markers, an unknown function, a dangling
// operator, an unclosed bracket or quote, a malformed number, a missing argument, an empty name,
// and two adjacent names.
TEST(CubeExpressionTest, RefusesWhatIsNotOfTheGrammar)
{
    const char* bad[] = {
        "Qty; DROP TABLE FactSale", "Qty --", "Qty /* x */", "exec(Qty)", "a +", "(a", "'open", "1.2.3",
        "left(a)", "[]", "a b",
    };
    for (const char* source : bad)
        EXPECT_FALSE(CubeExpression::parse(QString::fromUtf8(source))) << source;
}

// Values are exact decimals given as digits and scale, so 250 with scale 2 is 2.50. sales exceeds
// a double's exact range, so 9300000000000003 - 2.50 must give exactly 9300000000000000.50.
TEST(CubeExpressionTest, CalculatesExactlyUntilItDivides)
{
    const auto valueOf = [](const QString& name) {
        if (name == u"sales")
            return CellValue::exact(9300000000000003, 0);
        if (name == u"cost")
            return CellValue::exact(250, 2);  // 2.50
        if (name == u"zero")
            return CellValue::exact(0, 0);
        // Any other name yields an empty CellValue, which is why [missing] + 1 is empty and isnull
        // replaces it with 7.
        return CellValue();
    };
    auto calc = [&](const char* source) { return CubeExpression::parse(QString::fromUtf8(source))->evaluate(valueOf).toString(); };
    EXPECT_EQ(calc("[sales] - [cost]"), QStringLiteral("9300000000000000.50"));
    EXPECT_EQ(calc("[cost] * 3"), QStringLiteral("7.50"));
    EXPECT_EQ(calc("[cost] / 2"), QStringLiteral("1.25"));
    EXPECT_EQ(calc("[cost] / [zero]"), QString()) << "a ratio over nothing is empty, not 0";
    EXPECT_EQ(calc("[missing] + 1"), QString());
    EXPECT_EQ(calc("isnull([missing], 7)"), QStringLiteral("7"));
}

// T-SQL brackets each part of database..table and database.schema.table. ClickHouse has no schema
// part, so dbo is dropped and only database and table remain.
TEST(CubeSqlTest, QuotesOnlyPlainNames)
{
    EXPECT_EQ(*quotedTableName(QStringLiteral("Sales..FactSale"), Dialect::TSql), QStringLiteral("[Sales]..[FactSale]"));
    EXPECT_EQ(*quotedTableName(QStringLiteral("Sales.dbo.[Fact Sale]"), Dialect::TSql),
              QStringLiteral("[Sales].[dbo].[Fact Sale]"));
    EXPECT_EQ(*quotedTableName(QStringLiteral("Sales.dbo.FactSale"), Dialect::ClickHouse),
              QStringLiteral("`Sales`.`FactSale`"));
    // Closing brackets, backticks, more than three parts, empty text, an unbalanced bracket, an
    // empty leading part and a line break all give no result.
    for (const char* bad : {"Fact]; DROP TABLE x --", "a.b.c.d", "", "[x", "Fact`x", "..Fact", "Fact\nSale"})
        EXPECT_FALSE(quotedTableName(QString::fromUtf8(bad), Dialect::TSql)) << bad;
}

TEST(CubeSqlTest, WritesClickHouseLiterals)
{
    // In a ClickHouse literal, each backslash is doubled and a quote becomes backslash-quote. The
    // input a, backslash, quote, b is written as a, three backslashes, quote, b inside the quotes.
    EXPECT_EQ(textLiteral(QStringLiteral("a\\'b"), Dialect::ClickHouse), QStringLiteral("'a\\\\\\'b'"));
    EXPECT_EQ(textLiteral(QStringLiteral("tail\\"), Dialect::ClickHouse), QStringLiteral("'tail\\\\'"));
    // A NUL character is written as backslash followed by 0, so it cannot end the text early.
    EXPECT_EQ(textLiteral(QString(QChar(0)) + u'x', Dialect::ClickHouse), QStringLiteral("'\\0x'"));
    // T-SQL instead doubles each quote and prefixes the literal with N, so Unicode text is kept.
    EXPECT_EQ(textLiteral(QStringLiteral("شعبه 'الف'"), Dialect::TSql), QStringLiteral("N'شعبه ''الف'''"));
}

// The first text carries no login, so the program's user and password fill in the catalog's. Its
// Data Source, embedded after trimming, marks the embedded server.
TEST(CubeConnectionTest, ReadsTheWindowsTextsAndTakesTheProgramsLogin)
{
    const CubeCredentials program{QStringLiteral("olap"), QStringLiteral("secret"), {}, {}};
    QString why;
    auto c = CubeConnection::parse(QStringLiteral("Provider=MSOLAP.2;Persist Security Info=False;Data Source= embedded"
                                                  ";Initial Catalog=Sale_buy;Client Cache Size=50;Auto Synch Period=0"),
                                   program, &why);
    ASSERT_TRUE(c) << why.toStdString();
    EXPECT_TRUE(c->isEmbedded());
    EXPECT_EQ(c->catalog().database, QStringLiteral("Sale_buy"));
    EXPECT_EQ(c->catalog().user, QStringLiteral("olap"));
    EXPECT_EQ(c->catalog().password, QStringLiteral("secret"));

    // Spaces around values and around = are trimmed, and a login in the text wins over the
    // program's.
    c = CubeConnection::parse(QStringLiteral("Provider=MSOLAP.2;Data Source= 10.1.1.5;Initial Catalog=Warehouses;"
                                             "User ID= reports;Password = 1234 "),
                              program);
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->isEmbedded());
    EXPECT_EQ(c->catalog().user, QStringLiteral("reports"));
    EXPECT_EQ(c->catalog().password, QStringLiteral("1234"));

    // A text with no Data Source is refused, and the reason goes into why.
    EXPECT_FALSE(CubeConnection::parse(QStringLiteral("Provider=MSOLAP.2;Initial Catalog=Sale"), program, &why));
    EXPECT_EQ(why, QStringLiteral("سرور مكعب مشخص نيست"));
}

// Host, port and database are read from the URL, and a URL with no database gets default.
TEST(CubeConnectionTest, ReadsClickHouseFactServers)
{
    const auto s = ClickHouseServer::parse(QStringLiteral("clickhouse://127.0.0.1:18123/olap"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s->port, 18123);
    EXPECT_EQ(s->database, QStringLiteral("olap"));
    EXPECT_EQ(ClickHouseServer::parse(QStringLiteral("clickhouse://localhost"))->database, QStringLiteral("default"));
    // A different scheme, credentials in the URL, a semicolon in the database, and an empty host
    // are all refused.
    for (const char* bad : {"http://localhost:8123/db", "clickhouse://u:p@localhost/db", "clickhouse://localhost/a;b",
                            "clickhouse:///db"})
        EXPECT_FALSE(ClickHouseServer::parse(QString::fromUtf8(bad))) << bad;
}

}  // namespace
