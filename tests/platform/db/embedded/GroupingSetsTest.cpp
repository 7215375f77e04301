// GROUP BY ROLLUP, CUBE and GROUPING SETS with GROUPING and GROUPING_ID: written as one
// part per grouping set joined by UNION ALL, the keys a set leaves out read as NULL.

#include "Fixture.h"

using namespace embedded_test;

namespace {

class GroupingSets : public EmbeddedFixture {
protected:
    void SetUp() override
    {
        // Region totals are North 10.5 + 4 = 14.5 over branches 1 and 2, South 7 + 1 = 8 in branch
        // 3, and 22.5 overall. Cube is a table with the keyword's name.
        makeDatabase(QStringLiteral("Olap"),
                     QStringLiteral("CREATE TABLE Sale (Region nvarchar(20), Branch int, Amount decimal(18,2));"
                                    "INSERT INTO Sale VALUES ('North', 1, 10.5), ('North', 2, 4), ('South', 3, 7), ('South', 3, 1);"
                                    "CREATE TABLE Cube (CubeID int, CubeName nvarchar(20));"
                                    "INSERT INTO Cube VALUES (1, 'Sales'), (2, 'Stock');"));
        session_ = open(QStringLiteral("Olap"));
    }
    QString run(const QString& sql, const std::vector<db::Value>& values = {})
    {
        try {
            return rows(only(session_->executeBound(sql, values)));
        } catch (const db::Error& e) {
            // Errors become text with their native code, so an expected failure compares like a
            // result.
            return QStringLiteral("error %1: %2").arg(e.nativeCode()).arg(e.message());
        }
    }
    std::unique_ptr<db::Session> session_;
};

TEST_F(GroupingSets, RollupGivesEveryLevelWithItsGroupingId)
{
    // GROUPING_ID sets one bit per left-out key, with Region as the higher bit. Leaving out Branch
    // gives 1 and leaving out both gives 3, so ordering by Level lists details, then region
    // subtotals, then the grand total.
    EXPECT_EQ(run(QStringLiteral("SELECT Region, Branch, SUM(Amount) AS Total, GROUPING_ID(Region, Branch) AS Level "
                                 "FROM Sale GROUP BY ROLLUP (Region, Branch) ORDER BY Level, Region, Branch")),
              QStringLiteral("North|1|10.50|0\n"
                             "North|2|4.00|0\n"
                             "South|3|8.00|0\n"
                             "North|NULL|14.50|1\n"
                             "South|NULL|8.00|1\n"
                             "NULL|NULL|22.50|3"));
    // The old form says the same.
    EXPECT_EQ(run(QStringLiteral("SELECT Region, SUM(Amount) FROM Sale GROUP BY Region WITH ROLLUP ORDER BY 2")),
              QStringLiteral("South|8.00\nNorth|14.50\nNULL|22.50"));
}

TEST_F(GroupingSets, CubeAndExplicitSetsReadTheBoundValuesInEveryPart)
{
    // Amount > 2 drops South's 1 and keeps 10.5, 4 and 7. Full keys give three rows of 1; Region
    // alone gives North 2 and South 1; Branch alone gives three rows of 1; the empty set gives 3.
    // The bound 2 must hold in every UNION ALL part.
    EXPECT_EQ(run(QStringLiteral("SELECT GROUPING(Region) AS g1, GROUPING(Branch) AS g2, COUNT(*) FROM Sale "
                                 "WHERE Amount > ? GROUP BY CUBE (Region, Branch) ORDER BY g1, g2, 3"),
                  {db::Value::integer(2)}),
              QStringLiteral("0|0|1\n0|0|1\n0|0|1\n0|1|1\n0|1|2\n1|0|1\n1|0|1\n1|0|1\n1|1|3"));
    // Branch IN (1, 3) keeps North 10.5 and South 8, both above 5, with 18.5 overall. The
    // lower-case region in the set still matches the bracketed [Region] that is selected.
    EXPECT_EQ(run(QStringLiteral("SELECT [Region], SUM(Amount) AS s, GROUPING_ID(Region) AS g FROM Sale "
                                 "WHERE Branch IN (?, ?) GROUP BY GROUPING SETS ((region), ()) HAVING SUM(Amount) > ? "
                                 "ORDER BY g, s"),
                  {db::Value::integer(1), db::Value::integer(3), db::Value::integer(5)}),
              QStringLiteral("South|8.00|0\nNorth|10.50|0\nNULL|18.50|1"));
    // A set of nothing over no rows is still one row, as a plain aggregate is.
    EXPECT_EQ(run(QStringLiteral("SELECT Region, COUNT(*) FROM Sale WHERE Amount < 0 GROUP BY GROUPING SETS ((Region), ())")),
              QStringLiteral("NULL|0"));
}

TEST_F(GroupingSets, IsWrittenAsUnionAllForSqlite)
{
    // translate shows the SQLite text: one statement, with a grouped part carrying GROUPING_ID 0
    // and an ungrouped part carrying 1. In the second part, the left-out Region is min of a CASE
    // that is never true, so it reads NULL.
    const QStringList sqlite = embedded(*session_).translate(
        QStringLiteral("SELECT Region, SUM(Amount), GROUPING_ID(Region) FROM Sale GROUP BY ROLLUP (Region)"));
    ASSERT_EQ(sqlite.size(), 1);
    EXPECT_EQ(sqlite.front(),
              QStringLiteral("SELECT \"Sale\".\"Region\" COLLATE TSQL AS \"Region\", tsql_sum(\"Sale\".\"Amount\"), 0 "
                             "FROM \"main\".\"Sale\" AS \"Sale\" GROUP BY \"Sale\".\"Region\" COLLATE TSQL "
                             "UNION ALL SELECT min(CASE WHEN 1 = 0 THEN \"Sale\".\"Region\" END COLLATE TSQL) COLLATE TSQL, "
                             "tsql_sum(\"Sale\".\"Amount\"), 1 FROM \"main\".\"Sale\" AS \"Sale\""));
}

TEST_F(GroupingSets, ATableNamedCubeStillReads)
{
    // Cube is read as a name here, both in FROM and as a qualifier, not as the grouping keyword.
    EXPECT_EQ(run(QStringLiteral("Select * from Cube Where Cube.CubeID = 2")), QStringLiteral("2|Stock"));
    EXPECT_EQ(run(QStringLiteral("SELECT Cube.CubeName, COUNT(*) FROM Cube GROUP BY Cube.CubeName ORDER BY 1")),
              QStringLiteral("Sales|1\nStock|1"));
}

TEST_F(GroupingSets, RefusesWhatItCannotMean)
{
    // Amount is not a grouping key, so GROUPING on it is refused.
    EXPECT_EQ(run(QStringLiteral("SELECT GROUPING(Amount) FROM Sale GROUP BY ROLLUP (Region)")),
              QStringLiteral("error 102: Argument 1 of the GROUPING function does not match any of the expressions in "
                             "the GROUP BY clause."));
    // Grouping sets inside a UNION are refused with native code 156 at the UNION keyword.
    EXPECT_EQ(run(QStringLiteral("SELECT Region FROM Sale GROUP BY ROLLUP (Region) UNION SELECT 'x'")),
              QStringLiteral("error 156: Incorrect syntax near the keyword 'UNION'. The embedded server does not support "
                             "GROUPING SETS, ROLLUP or CUBE in a UNION."));
    // ROLLUP in both the new and the old form at once is a syntax error at the second ROLLUP.
    EXPECT_EQ(run(QStringLiteral("SELECT Region FROM Sale GROUP BY ROLLUP (Region) WITH ROLLUP")),
              QStringLiteral("error 102: Incorrect syntax near 'ROLLUP'."));
}

}  // namespace
