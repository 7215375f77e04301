// Forward-only cursors of the embedded server: a single SELECT is stepped as its rows
// are fetched, in batches; other batches run whole and hand out their first set.

#include "Fixture.h"

using namespace embedded_test;

namespace {

// The fixture holds ten rows with Id 1 to 10. Amount is Id plus .5, and Other, declared with no
// type, is NULL in row 1 and 'x' in every other row.
class Cursors : public EmbeddedFixture {
protected:
    void SetUp() override
    {
        QString sql = QStringLiteral("CREATE TABLE Sales (Id bigint, Name nvarchar(20), Amount decimal(18,2), Other);");
        for (int i = 1; i <= 10; ++i)
            sql += QStringLiteral("INSERT INTO Sales VALUES (%1, 'کالا %1', %1.5, %2);").arg(i).arg(i == 1 ? QStringLiteral("NULL") : QStringLiteral("'x'"));
        makeDatabase(QStringLiteral("Shop"), sql);
    }

    // Every batch's size and the rows, "|" between values and ";" between rows.
    static std::pair<QList<int>, QStringList> readAll(db::RowCursor& cursor, int batch)
    {
        QList<int> sizes;
        QStringList lines;
        std::vector<db::Row> rows;
        for (;;) {
            // fetch puts the next batch in place of the previous one, at most batch rows. An empty
            // batch means the end, and its 0 is recorded as well, so sizes end in 0.
            cursor.fetch(rows, batch);
            sizes << int(rows.size());
            if (rows.empty())
                break;
            for (const db::Row& row : rows) {
                QStringList values;
                for (const db::Value& v : row)
                    values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
                lines << values.join(u'|');
            }
        }
        return {sizes, lines};
    }
};

TEST_F(Cursors, ASelectComesInBatchesWithItsFieldsTyped)
{
    auto session = open(QStringLiteral("Shop"));
    auto cursor = session->openCursor(QStringLiteral("SELECT Id, Name, Amount, Other FROM Sales WHERE Id > ? ORDER BY Id"),
                                      {db::Value::integer(2)});
    ASSERT_EQ(cursor->fields().size(), 4);
    EXPECT_EQ(cursor->fields()[0].type, db::Type::Integer);
    EXPECT_EQ(cursor->fields()[1].type, db::Type::Text);
    EXPECT_EQ(cursor->fields()[2].type, db::Type::Decimal);
    // Id > 2 leaves rows 3 to 10, eight rows, so batches of 3 come as 3, 3, 2 and the closing 0.
    const auto [sizes, lines] = readAll(*cursor, 3);
    EXPECT_EQ(sizes, (QList<int>{3, 3, 2, 0}));
    ASSERT_EQ(lines.size(), 8);
    // Amount is decimal(18,2), so 3.5 prints as 3.50.
    EXPECT_EQ(lines.front(), QStringLiteral("3|کالا 3|3.50|x"));
    EXPECT_EQ(lines.back(), QStringLiteral("10|کالا 10|10.50|x"));
    // This is checked only after the reads. The first value the cursor met here was row 3's 'x',
    // because row 1's NULL lies outside Id > 2.
    EXPECT_EQ(cursor->fields()[3].type, db::Type::Text) << "a column of no declared type takes its first value's";

    // The session goes on once the cursor is gone.
    cursor.reset();
    EXPECT_EQ(rows(only(session->executeBatch(QStringLiteral("SELECT COUNT(*) FROM Sales")))), QStringLiteral("10"));
}

TEST_F(Cursors, OtherBatchesRunWholeAndGiveTheirFirstSetAndErrorsNameTheStatement)
{
    auto session = open(QStringLiteral("Shop"));
    // Three statements come without separators, and only the last yields rows: Ids 1 and 2, copied
    // into #Top. One batch of 2 arrives, then the closing 0.
    auto cursor = session->openCursor(QStringLiteral(
        "CREATE TABLE #Top (Id bigint) INSERT INTO #Top SELECT Id FROM Sales WHERE Id <= 2 SELECT Id FROM #Top ORDER BY Id"));
    const auto [sizes, lines] = readAll(*cursor, 5);
    EXPECT_EQ(sizes, (QList<int>{2, 0}));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    try {
        // The error is thrown while the cursor opens, before any fetch, and it carries the failing
        // statement's text.
        session->openCursor(QStringLiteral("SELECT Id FROM NoSuchTable"));
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid object name 'NoSuchTable'."));
        EXPECT_EQ(e.statement(), QStringLiteral("SELECT Id FROM NoSuchTable"));
    }
}

}  // namespace
