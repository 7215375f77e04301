/*
 * Checks the Recordset cursor over a fixed set of rows: walking from the first row to past the
 * last and back, finding fields by name, an empty set, and a forward-only cursor that refuses to
 * move backward.
 */
#include "platform/db/Error.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

namespace {

using db::Recordset;
using db::Value;

// The first and third columns differ only in case ("Name" and "name"), so the tests can show that
// name lookup ignores case and stops at the first match. The third row's Enabled is a null Value.
Recordset threeRows(Recordset::Cursor cursor = Recordset::Cursor::Static)
{
    QList<db::Field> fields = {{QStringLiteral("Name"), db::Type::Text},
                               {QStringLiteral("Enabled"), db::Type::Bit},
                               {QStringLiteral("name"), db::Type::Integer}};
    std::vector<db::Row> rows = {
        {Value::text(QStringLiteral("mnuExit")), Value::bit(true), Value::integer(1)},
        {Value::text(QStringLiteral("mnuWindows")), Value::bit(false), Value::integer(2)},
        {Value::text(QStringLiteral("Mnu_OlapSale")), Value(), Value::integer(3)},
    };
    return Recordset(fields, rows, cursor);
}

TEST(Recordset, WalksFromBofToEof)
{
    Recordset rs = threeRows();
    // A static cursor reports its row count up front; the forward-only test below expects -1
    // instead.
    EXPECT_EQ(rs.RecordCount(), 3);
    // A set with rows starts on its first row, not before it.
    EXPECT_FALSE(rs.atBOF());
    QStringList names;
    while (!rs.atEOF()) {
        // "NAME" matches column 0 because lookup ignores case.
        names << rs.value(QStringLiteral("NAME")).toString();
        rs.MoveNext();
    }
    EXPECT_EQ(names, QStringList({"mnuExit", "mnuWindows", "Mnu_OlapSale"}));
    // Once past the last row, both moving further and reading a value throw.
    EXPECT_THROW(rs.MoveNext(), db::Error);
    EXPECT_THROW(rs.value(0), db::Error);
    rs.MoveFirst();
    // Column 2 holds 1, 2, 3, so its value shows which row the cursor is on.
    EXPECT_EQ(rs.value(2).toInt64(), 1);
    rs.MoveLast();
    EXPECT_EQ(rs.value(2).toInt64(), 3);
    rs.MovePrevious();
    EXPECT_EQ(rs.value(2).toInt64(), 2);
}

TEST(Recordset, RepeatedNamesFindTheFirstAndUnknownNamesFail)
{
    Recordset rs = threeRows();
    // 0 and not 2, because the case-insensitive lookup returns the first match.
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("name")), 0);
    // fieldIndex reports an unknown name as -1, while value() by that name throws.
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("Missing")), -1);
    EXPECT_THROW(rs.value(QStringLiteral("Missing")), db::Error);
    EXPECT_TRUE(rs.value(QStringLiteral("Enabled")).toBool());
}

TEST(Recordset, EmptySetIsAtBothEnds)
{
    Recordset empty({{QStringLiteral("X"), db::Type::Integer}}, {});
    EXPECT_TRUE(empty.atBOF());
    EXPECT_TRUE(empty.atEOF());
    EXPECT_EQ(empty.RecordCount(), 0);
    // GetRows on an empty set returns nothing and does not throw.
    EXPECT_TRUE(empty.GetRows().empty());
}

TEST(Recordset, ForwardOnlyMovesOnlyForward)
{
    Recordset rs = threeRows(Recordset::Cursor::ForwardOnly);
    EXPECT_EQ(rs.RecordCount(), -1);
    // MoveFirst is allowed here only because the cursor has not moved yet.
    rs.MoveFirst();  // allowed before any move
    rs.MoveNext();
    EXPECT_THROW(rs.MoveFirst(), db::Error);
    EXPECT_THROW(rs.MovePrevious(), db::Error);
    // GetRows returns the rows from the current one to the end. After one MoveNext that is rows 2
    // and 3, and the cursor ends at EOF.
    const std::vector<db::Row> rest = rs.GetRows();
    ASSERT_EQ(rest.size(), 2u);
    EXPECT_EQ(rest[0][0].toString(), QStringLiteral("mnuWindows"));
    EXPECT_TRUE(rs.atEOF());
    // rows() still holds all three, so GetRows reads the rows without removing them.
    EXPECT_EQ(rs.rows().size(), 3u);
}

}  // namespace
