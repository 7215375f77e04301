// SQL Server's semantics on SQLite: each case states what SQL Server answers; most of
// them would answer otherwise on plain SQLite (noted where it is not obvious).

#include "Fixture.h"

using namespace embedded_test;

namespace {

// Every literal in this file is UTF-8, including the Persian names and data. All SQL and expected
// texts pass through here, so both sides of each comparison are decoded the same way.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A database made by a plain SQLite tool: SQL Server's declared types, no collation,
// numbers stored with SQLite's own affinity (10.00 becomes the integer 10).
const char* const kReports = R"(
CREATE TABLE Goods (Code varchar(10), Dsc nvarchar(50), Price decimal(18,2), Qty decimal(18,3), Units int,
                    Kind char(4), Made datetime, Active bit);
INSERT INTO Goods VALUES
  ('5012', 'Reports',   10,   4,   7,  'ab', '2013-08-30 08:00:00.000', 1),
  ('5013', 'reports  ', 10.5, 3,   2,  'AB', '2013-09-01 00:00:00.000', 0),
  ('6001', 'پسته',      0.1,  0.2, -7, 'x',  NULL,                      1),
  ('6002', 'بادام',     0.2,  0.1, 3,  NULL, '2012-02-29 23:59:59.000', 1),
  ('6003', 'ترش',       1,    1,   1,  'y',  '2013-01-01 00:00:00.000', 0),
  ('A7',   'Zebra',     NULL, 1,   0,  'z',  '2013-01-01 00:00:00.000', 0);
CREATE TABLE Groups (GorooheKalaCode varchar(10), Dsc nvarchar(30));
INSERT INTO Groups VALUES ('5001', 'پودر'), ('5002', 'مايع'), ('6001', 'شوينده');
CREATE TABLE Money (Amount decimal(18,2));
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
  INSERT INTO Money SELECT 12345678901.23 FROM n;
)";

// aKala is reached from the Reports session only by three-part names. Its KalaCode is joined to
// Goods.Units. Row 2 has a NULL Forooshcode, which the EXISTS and IN (… IS NULL) cases depend on.
const char* const kAnbar = R"(
CREATE TABLE aKala (KalaCode int, Dsc nvarchar(50), Forooshcode int);
INSERT INTO aKala VALUES (1, 'الف', 10), (2, 'ب', NULL), (3, 'پ', 30), (4, 'ت', 40);
)";

// Each test gets fresh copies of both databases and one session opened on Reports. Anbar is
// reached from that session only by qualified names such as anbar..aKala or Anbar.dbo.aKala.
class Semantics : public EmbeddedFixture {
protected:
    // Both databases must exist before the session is opened, so makeDatabase comes first. The
    // names differ in case from how the queries write them (anbar..aKala), which the join cases
    // rely on.
    void SetUp() override
    {
        makeDatabase("Reports", u(kReports));
        makeDatabase("Anbar", u(kAnbar));
        session_ = open("Reports");
    }

    // Shorthand for a batch whose result is wanted as one recordset. The SQL is decoded by u, and
    // the batch's result sets are handed to only.
    db::Recordset run(const char* sql) { return only(session_->executeBatch(u(sql))); }

    // The session lives for the whole test. Temporary tables made through it (#D, #Id, #N, #S) are
    // read back by later statements of the same test, so those statements must go through this
    // same session.
    std::unique_ptr<db::Session> session_;
};

struct Case {
    const char* sql;
    // When the field list is checked, it is the text EmbeddedFixture::fields gives: "name:type"
    // entries joined by ", ", with an empty name for unnamed columns.
    const char* fields;  // nullptr: not checked
    // Rows are joined by newlines and values by '|'. A NULL is written NULL, and an empty result
    // set is the empty string.
    const char* rows;
};

// Runs one case and compares its single result set with the expected text. Because a db::Error is
// caught and turned into a failure, a failing case does not stop the loop of the calling test. The
// later cases still run, and SCOPED_TRACE labels each failure with its SQL.
void check(Semantics* self, db::Session& session, const Case& c)
{
    SCOPED_TRACE(c.sql);
    try {
        const auto sets = session.executeBatch(u(c.sql));
        // ASSERT_EQ only leaves check, not the calling test. A batch that gives zero or several
        // sets fails this case alone.
        ASSERT_EQ(sets.size(), 1u);
        if (c.fields) {
            EXPECT_EQ(EmbeddedFixture::fields(sets[0]).toStdString(), c.fields);
        }
        EXPECT_EQ(EmbeddedFixture::rows(sets[0]).toStdString(), c.rows);
    } catch (const db::Error& e) {
        ADD_FAILURE() << e.message().toStdString() << " at " << e.position();
    }
    // self is not read. Only the session and the case decide the outcome.
    Q_UNUSED(self);
}

TEST_F(Semantics, TextComparesWithoutCaseAndTrailingBlanks)
{
    // Trailing blanks and letter case are ignored. 'Reports' and 'reports  ' count as one, so
    // DISTINCT gives 5. 'ab' and 'AB' form one Kind group of 2, and 'x' matches 'x  '. The UNION
    // of '5012', 'x' and '5012  ' keeps 2 rows. The max of 'Zebra' and 'reports  ' is Zebra, with
    // the stored trailing blanks kept in min's output.
    const Case cases[] = {
        {"SELECT Code FROM Goods WHERE Dsc = 'REPORTS' ORDER BY Code", nullptr, "5012\n5013"},
        {"SELECT count(DISTINCT Dsc) FROM Goods", ":int", "5"},
        {"SELECT count(*) FROM Goods WHERE Kind IN ('AB', 'x  ') GROUP BY Kind ORDER BY 1 DESC", nullptr, "2\n1"},
        {"SELECT Code FROM Goods WHERE Dsc BETWEEN 'REPORTS' AND 'ZEBRA' ORDER BY Code", nullptr, "5012\n5013\nA7"},
        // Persian alphabetical order (پ after ب, before ت) and Latin letters without case.
        {"SELECT Dsc FROM Goods WHERE Code <> '5013' ORDER BY Dsc", nullptr, "Reports\nZebra\nبادام\nپسته\nترش"},
        {"SELECT Code FROM Goods WHERE Dsc LIKE '[q-s]EP%' ORDER BY Code", nullptr, "5012\n5013"},
        {"SELECT Code FROM Goods WHERE Dsc LIKE 'reports' AND Code LIKE '50_3'", nullptr, "5013"},
        {"SELECT CASE WHEN 'a%b' LIKE 'a!%b' ESCAPE '!' THEN 1 ELSE 0 END, CASE WHEN 'axb' LIKE 'a!%b' ESCAPE '!' THEN 1 ELSE 0 END",
         nullptr, "1|0"},
        {"SELECT CASE Kind WHEN 'AB' THEN 'yes' ELSE 'no' END FROM Goods WHERE Code IN ('5012', '5013', '6001') ORDER BY Code", nullptr,
         "yes\nyes\nno"},
        {"SELECT count(*) FROM (SELECT Code FROM Goods WHERE Code = '5012' UNION SELECT 'x' UNION SELECT '5012  ') AS u", nullptr, "2"},
        {"SELECT max(Dsc), min(Dsc) FROM Goods WHERE Code IN ('5013', 'A7')", nullptr, "Zebra|reports  "},
    };
    for (const Case& c : cases)
        check(this, *session_, c);
}

TEST_F(Semantics, NumbersFollowSqlServer)
{
    // Worked values for row 5012. 10 / 4 = 2.5, and 7 / 2 = 3. -7 / 2 = -3, truncated toward zero.
    // 7 * 1.5 = 10.5. SUM(Units) = 7+2-7+3+1+0 = 6, and AVG stays int: 6/6 = 1. In the percent
    // case, SUM(Price) skips A7's NULL: 21.8 / 9.3 = 2.3440…, × 100 is 234.41 after rounding.
    // ROUND(…, 2, 1) truncates 2.675 to 2.670.
    const Case cases[] = {
        // Both decimals hold whole numbers, which SQLite stores as integers: SQLite alone divides 10 / 4 = 2.
        {"SELECT Price / Qty FROM Goods WHERE Code = '5012'", ":decimal(38,18)", "2.500000000000000000"},
        {"SELECT Units / 2, -7 / 2, 7 / 2.0, 7 % 3, Units * 1.5 FROM Goods WHERE Code = '5012'",
         ":int, :int, :decimal(17,6), :int, :decimal(13,1)", "3|-3|3.500000|1|10.5"},
        // A naive double sum of these rows is 12345678901230.29.
        {"SELECT SUM(Amount), AVG(Amount), COUNT(Amount) FROM Money", ":decimal(38,2), :decimal(38,6), :int",
         "12345678901230.00|12345678901.230000|1000"},
        {"SELECT SUM(Units), AVG(Units) FROM Goods", ":int, :int", "6|1"},
        {"SELECT Price FROM Goods WHERE Code = '5012'", "Price:decimal(18,2)", "10.00"},
        {"SELECT ROUND(2.675, 2), ROUND(-2.5, 0), ROUND(1234, -2), FLOOR(-1.5), CEILING(1.2), ABS(-3), ROUND(2.675, 2, 1)",
         ":decimal(5,3), :decimal(3,1), :int, :decimal(2,0), :decimal(2,0), :int, :decimal(5,3)", "2.680|-3.0|1200|-2|2|3|2.670"},
        {"SELECT convert(decimal(18,2), ROUND(CONVERT(decimal(18,6), SUM(Price)) / SUM(Qty) * 100.0, 2)) FROM Goods",
         ":decimal(18,2)", "234.41"},
        {"SELECT CASE WHEN Isnull(SUM(Qty), 0) > 0 THEN SUM(Price) / SUM(Qty) * 100 ELSE 0 END FROM Goods WHERE Code = 'none'",
         ":decimal(38,6)", "0.000000"},
    };
    for (const Case& c : cases)
        check(this, *session_, c);
}

TEST_F(Semantics, TextMeetsNumbersAsSqlServerConvertsIt)
{
    // '50' from Left() is compared as the int 50, and '2' joins Units as 2, giving 7 + 2 = 9. Text
    // widths add up: 10 + 1 + 50 = 61, 10 + 3 + 30 = 43, and Convert(Varchar, …) is width 30, so
    // 30 + 3 + 10 = 43. Only 5013's Made is later than the text date.
    const Case cases[] = {
        // SQLite alone compares the text '50' with the integer 50 as unequal.
        {"SELECT GorooheKalaCode, GorooheKalaCode + ' - ' + Dsc Name From Groups where Left(GorooheKalaCode,2) in (50) "
         "order by Left(GorooheKalaCode,2)",
         "GorooheKalaCode:text(10), Name:text(43)", "5001|5001 - پودر\n5002|5002 - مايع"},
        {"SELECT Dsc FROM Groups WHERE GorooheKalaCode = 6001", nullptr, "شوينده"},
        {"SELECT Code + '-' + Dsc, Units + '2', Convert(Varchar, Units) + ' - ' + Code FROM Goods WHERE Code = '5012'",
         ":text(61), :int, :text(43)", "5012-Reports|9|7 - 5012"},
        {"SELECT Units FROM Goods WHERE Units = '7'", nullptr, "7"},
        {"SELECT Code FROM Goods WHERE Made > '2013-08-31' ORDER BY Code", nullptr, "5013"},
    };
    for (const Case& c : cases)
        check(this, *session_, c);
}

TEST_F(Semantics, ResultColumnsAreTypedFromTheStatement)
{
    // One row of 6002 through GROUP BY, so count(*) is 1. Every column's declared type is checked
    // here, including the bracketed Persian alias, a NULL literal typed int, and a float literal.
    const auto rs = run("SELECT Cast(0 as Bit) As Enabled, Code, Dsc AS [نام], count(*) AS n, Made, GETDATE() AS Now, "
                        "Qty, Active, NULL AS Nothing, 1.5E0 AS F FROM Goods WHERE Code = '6002' GROUP BY Code, Dsc, Made, Qty, Active");
    EXPECT_EQ(fields(rs), u("Enabled:bit, Code:text(10), نام:text(50), n:int, Made:datetime, Now:datetime, Qty:decimal(18,3), "
                            "Active:bit, Nothing:int, F:float"));
    // GETDATE() gives the same instant here as in the other tests, so these expectations assume
    // the session's clock does not move. A bit is shown as False/True.
    EXPECT_EQ(rows(rs), u("False|6002|بادام|1|2012-02-29 23:59:59.000|2013-09-01 14:05:33.000|0.100|True|NULL|1.5"));
    // Values carry their own types: the bit stays Bit, not an integer. Qty keeps scale 3 even
    // though SQLite stored 0.1 as a plain number.
    EXPECT_EQ(rs.rows()[0][0].type(), db::Type::Bit);
    EXPECT_EQ(rs.rows()[0][6].type(), db::Type::Decimal);
    EXPECT_EQ(rs.rows()[0][6].toDecimal()->scale(), 3);
}

TEST_F(Semantics, DatesAndTheClock)
{
    // Expectations assume the same fixed clock as above. CONVERT style 20 cut to char(12) keeps
    // the date, a blank and the first hour digit. DATEDIFF(day) counts midnights crossed, so
    // 23:59:59 to the next midnight gives 1. A month added to a 31st lands on the last day of the
    // shorter month. The char(12) of a 10-character date pads two blanks.
    const Case cases[] = {
        {"SELECT CONVERT(char(12), GETDATE(), 20) AS SysDate", "SysDate:text(12)", "2013-09-01 1"},
        {"SELECT cast(month(getdate()) as varchar(2)) + '/' +   cast(day(getdate()) as varChar(2) ) + '/'+  cast(year(getdate()) as varChar(4)) AS SysDate",
         "SysDate:text(10)", "9/1/2013"},
        {"SELECT CONVERT(char(8),GETDATE(), 8) AS SysTime", "SysTime:text(8)", "14:05:33"},
        {"SELECT CONVERT(varchar(10), Made, 111), CONVERT(varchar(10), Made, 101), CONVERT(varchar(8), Made, 112), "
         "CONVERT(varchar(10), Made, 103), CONVERT(varchar(19), Made, 120), CONVERT(varchar(30), Made) FROM Goods WHERE Code = '6002'",
         nullptr, "2012/02/29|02/29/2012|20120229|29/02/2012|2012-02-29 23:59:59|Feb 29 2012 11:59PM"},
        {"SELECT YEAR(Made), MONTH(Made), DAY(Made), DATEADD(day, 1, Made), DATEDIFF(day, Made, '2012-03-01'), "
         "DATEDIFF(month, Made, GETDATE()), DATEADD(month, 1, '2013-01-31') FROM Goods WHERE Code = '6002'",
         nullptr, "2012|2|29|2012-03-01 23:59:59.000|1|19|2013-02-28 00:00:00.000"},
        {"SELECT CONVERT(datetime, '29/02/2012', 103), CAST('20130901' AS datetime), CONVERT(char(12), CAST('2013-09-01' AS date))",
         nullptr, "2012-02-29 00:00:00.000|2013-09-01 00:00:00.000|2013-09-01  "},
    };
    for (const Case& c : cases)
        check(this, *session_, c);
}

TEST_F(Semantics, TextFunctions)
{
    // LEN drops trailing blanks: 'ab  ' gives 2. SUBSTRING from 0 for 3 covers positions 0..2,
    // giving 'ab'. CHARINDEX and REPLACE ignore case, so 'C' found from position 4 is at 6.
    // NULLIF('a', 'A ') is NULL because the two compare equal. ISNULL takes Kind's char(4), so '?'
    // is padded to four. CAST(12.5 AS int) truncates to 12.
    const Case cases[] = {
        {"SELECT LEN('ab  '), LEFT('abc', 2), RIGHT('abc', 5), SUBSTRING('abcdef', 0, 3), CHARINDEX('C', 'abcabc', 4), "
         "REPLACE('aBc', 'b', 'x'), UPPER('abc'), LTRIM('  a'), RTRIM('a  ') + '.', ISNULL(NULL, 'z'), COALESCE(NULL, NULL, 3), "
         "NULLIF('a', 'A ')",
         nullptr, "2|ab|abc|ab|6|axc|ABC|a|a.|z|3|NULL"},
        {"SELECT ISNULL(Kind, '?') + '.', CAST(Kind AS varchar(2)) FROM Goods WHERE Code IN ('6002', '6001') ORDER BY Code", nullptr,
         "x.|x\n?   .|NULL"},
        {"SELECT CAST(12.5 AS int), CAST('  42 ' AS int), CAST(7 AS varchar(1)) + CAST(3.14159 AS varchar(10)), STR(3.14159, 6, 2)",
         nullptr, "12|42|73.14159|  3.14"},
    };
    for (const Case& c : cases)
        check(this, *session_, c);
}

TEST_F(Semantics, QueriesJoinsAndSubqueries)
{
    // LEFT JOIN on Units: 7 and 0 find no aKala row, and -7 is filtered out. In HAVING, the 'A7'
    // group sums 1 and is dropped, while 60 sums 0.2 + 0.1 + 1 = 1.3. EXISTS keeps Units 1 and 3,
    // whose Forooshcode is set. The IN subquery yields only KalaCode 2. A WHERE that is never true
    // still reports typed fields.
    const Case cases[] = {
        {"SELECT TOP 2 Code FROM Goods ORDER BY Code DESC", nullptr, "A7\n6003"},
        {"SELECT g.Code, k.Dsc FROM Goods g LEFT JOIN anbar..aKala k with(Nolock) ON k.KalaCode = g.Units WHERE g.Units >= 0 "
         "ORDER BY g.Code",
         nullptr, "5012|NULL\n5013|ب\n6002|پ\n6003|الف\nA7|NULL"},
        {"SELECT k.KalaCode, g.Code FROM Goods g RIGHT JOIN Anbar.dbo.aKala k ON k.KalaCode = g.Units ORDER BY k.KalaCode", nullptr,
         "1|6003\n2|5013\n3|6002\n4|NULL"},
        {"Select [کد], sum(q) [جمع] From (Select Left(Code, 2) As [کد], Qty q From Goods) as T Group By [کد] Having sum(q) > 1 "
         "Order by [کد]",
         "کد:text(2), جمع:decimal(38,3)", "50|7.000\n60|1.300"},
        {"SELECT Code FROM Goods g WHERE EXISTS (SELECT 1 FROM Anbar..aKala k WHERE k.KalaCode = g.Units AND k.Forooshcode IS NOT NULL) "
         "ORDER BY Code",
         nullptr, "6002\n6003"},
        {"SELECT Code, (SELECT Dsc FROM Groups WHERE GorooheKalaCode = Goods.Code) FROM Goods WHERE Code IN (SELECT GorooheKalaCode FROM Groups)",
         nullptr, "6001|شوينده"},
        {"SELECT Units FROM Goods WHERE Units IN (SELECT KalaCode FROM Anbar..aKala WHERE Forooshcode IS NULL)", nullptr, "2"},
        {"SELECT * FROM Groups WHERE 1<>1", "GorooheKalaCode:text(10), Dsc:text(30)", ""},
        {"SELECT Code, Units FROM Goods WHERE Units BETWEEN 1 AND 3 ORDER BY Units DESC, Code", nullptr, "6002|3\n5013|2\n6003|1"},
    };
    for (const Case& c : cases)
        check(this, *session_, c);
}

// A failure that a statement must raise. The expected SQL Server error number, message and
// reported position are given.
struct ErrorCase {
    const char* sql;
    int code;
    const char* message;
    // A 1-based character position in the whole batch. Binding errors point at the offending name,
    // as 'Nope' starts at 8. Runtime errors point at the first character of their statement, as
    // the second statement after "SELECT 1\n" starts at 10.
    int position;
};

TEST_F(Semantics, RuntimeErrorsAreSqlServersAndNameTheStatement)
{
    // The 245 case fails only on row A7, whose Left is 'A7'. The numeric codes of the other rows
    // convert. The 8120 cases refuse columns outside GROUP BY that SQLite would accept.
    const ErrorCase cases[] = {
        {"SELECT 1\nSELECT Units / 0 FROM Goods", 8134, "Divide by zero error encountered.", 10},
        {"SELECT Price / (Qty - Qty) FROM Goods", 8134, "Divide by zero error encountered.", 1},
        {"SELECT Units % 0 FROM Goods", 8134, "Divide by zero error encountered.", 1},
        {"SELECT Code FROM Goods WHERE Left(Code, 2) in (50)", 245,
         "Conversion failed when converting the varchar value 'A7' to data type int.", 1},
        {"SELECT (SELECT Code FROM Goods) AS x", 512,
         "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, <, <= , >, >= or when the "
         "subquery is used as an expression.",
         1},
        {"SELECT Nope FROM Goods", 207, "Invalid column name 'Nope'.", 8},
        {"SELECT x FROM Nowhere", 208, "Invalid object name 'Nowhere'.", 15},
        {"SELECT Code FROM Goods, Groups WHERE Dsc = ''", 209, "Ambiguous column name 'Dsc'.", 38},
        {"SELECT * FROM nodb..t", 911, "Database 'nodb' does not exist. Make sure that the name is entered correctly.", 15},
        {"SELECT * FROM OTHER.Anbar.dbo.aKala", 7202,
         "Could not find server 'OTHER' in sys.servers. Verify that the correct server name was specified.", 15},
        {"SELECT SUM(Dsc) FROM Goods", 8117, "Operand data type nvarchar is invalid for sum operator.", 8},
        {"SELECT Code FROM Goods WHERE Units", 4145,
         "An expression of non-boolean type specified in a context where a condition is expected, near 'Units'.", 30},
        {"SELECT NoSuch(1)", 195, "'NoSuch' is not a recognized built-in function name.", 8},
        // SQLite alone would answer these with a value of any row of each group.
        {"SELECT Code, count(*) FROM Goods", 8120,
         "Column 'Goods.Code' is invalid in the select list because it is not contained in either an aggregate function or the "
         "GROUP BY clause.",
         8},
        {"SELECT Kind, Left(Code, 1) + 'x' FROM Goods GROUP BY Kind", 8120,
         "Column 'Goods.Code' is invalid in the select list because it is not contained in either an aggregate function or the "
         "GROUP BY clause.",
         19},
        {"SELECT Kind FROM Goods GROUP BY Kind HAVING Units > 1", 8120,
         "Column 'Goods.Units' is invalid in the HAVING clause because it is not contained in either an aggregate function or the "
         "GROUP BY clause.",
         45},
        {"SELECT CONVERT(varchar(10), Made, 7777) FROM Goods", 281,
         "7777 is not a valid style number when converting from datetime to a character string.", 35},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const db::Error e = errorOf(*session_, u(c.sql));
        EXPECT_EQ(e.nativeCode(), c.code);
        EXPECT_EQ(e.message().toStdString(), c.message);
        EXPECT_EQ(e.position(), c.position);
        // Every error names the statement it came from, not only the batch.
        EXPECT_FALSE(e.statement().isEmpty());
    }
    // In a two-statement batch, the statement reported is the second one alone, not the batch
    // text. Divide by zero carries SQLSTATE 22012.
    const db::Error e = errorOf(*session_, u("SELECT 1\nSELECT Units / 0 FROM Goods"));
    EXPECT_EQ(e.statement(), u("SELECT Units / 0 FROM Goods"));
    EXPECT_EQ(e.sqlState(), u("22012"));
}

// Built-in functions are found by name in any letter case; a wrong number of arguments
// is SQL Server's error 174 with its count.
TEST_F(Semantics, BuiltInFunctionsAndTheirArgumentCounts)
{
    // The cases mix letter cases in function names. CharIndex from position 3 finds the second 'b'
    // at 4. Str(2.5, 4, 1) right-aligns to width 4, giving ' 2.5'. object_id of the same name
    // twice differs by 0.
    check(this, *session_,
          {"SELECT lEn('ab '), Left('abc', 1), coalesce(NULL, NULL, NULL, 'd'), CharIndex('b', 'abcb', 3), getdate(), "
           "object_id('Goods') - object_id('Goods'), Str(2.5, 4, 1)",
           nullptr, "2|a|d|4|2013-09-01 14:05:33.000|0| 2.5"});
    // Error 174's message gives the allowed count in three forms: a fixed count, a range "2 to 3",
    // or "2 or more". A misspelled name is error 195, not 174.
    const ErrorCase cases[] = {
        {"SELECT Left('abc')", 174, "The left function requires 2 argument(s).", 8},
        {"SELECT GETDATE(1)", 174, "The getdate function requires 0 argument(s).", 8},
        {"SELECT x = CHARINDEX('a')", 174, "The charindex function requires 2 to 3 argument(s).", 12},
        {"SELECT substring('abc', 1, 2, 3)", 174, "The substring function requires 3 argument(s).", 8},
        {"SELECT COALESCE(1)", 174, "The coalesce function requires 2 or more arguments.", 8},
        {"SELECT object_id()", 174, "The object_id function requires 1 to 2 argument(s).", 8},
        {"SELECT sum(1, 2)", 174, "The sum function requires 1 argument(s).", 8},
        {"SELECT Lenn('a')", 195, "'Lenn' is not a recognized built-in function name.", 8},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const db::Error e = errorOf(*session_, u(c.sql));
        EXPECT_EQ(e.nativeCode(), c.code);
        EXPECT_EQ(e.message().toStdString(), c.message);
        EXPECT_EQ(e.position(), c.position);
    }
}

TEST_F(Semantics, WritesConvertToTheColumnType)
{
    // Values convert on write. 12.3456 rounds to 12.35, and 10.5 × 1.005 = 10.5525 rounds to
    // 10.55. '42' becomes 42, and 'x' is padded to char(4). Columns not named in the second INSERT
    // stay NULL.
    session_->executeBatch(u("CREATE TABLE #D (p decimal(18,2), n int, t varchar(3), c char(4), d datetime)"
                             " INSERT INTO #D VALUES (12.3456, '42', 'abc', 'x', '2013-09-01')"
                             " INSERT INTO #D (p, n) SELECT Price * 1.005, Units FROM Goods WHERE Code = '5013'"));
    const auto rs = run("SELECT p, n, t, c + '.', d FROM #D ORDER BY n DESC");
    // ORDER BY n DESC puts 42 before 2, which fixes the row order.
    EXPECT_EQ(rows(rs), u("12.35|42|abc|x   .|2013-09-01 00:00:00.000\n10.55|2|NULL|NULL|NULL"));
    // 'abcd' is four characters for varchar(3). The write is refused rather than cut.
    const db::Error tooLong = errorOf(*session_, u("INSERT INTO #D (t) VALUES ('abcd')"));
    EXPECT_EQ(tooLong.nativeCode(), 8152);
    EXPECT_EQ(tooLong.message(), u("String or binary data would be truncated."));
    // #D has no Code column, so this is a binding error (207), not a conversion.
    const db::Error notNumber = errorOf(*session_, u("UPDATE #D SET n = Code"));
    EXPECT_EQ(notNumber.nativeCode(), 207);
    const db::Error badNumber = errorOf(*session_, u("UPDATE #D SET n = 'x1'"));
    EXPECT_EQ(badNumber.message(), u("Conversion failed when converting the varchar value 'x1' to data type int."));
    EXPECT_EQ(rows(run("SELECT count(*) FROM #D WHERE n = 42")), u("1"));  // the failed update changed nothing
}

// A whole text of the sales monitoring window: a derived table of CASE columns, sums
// under Persian names, and achievement percentages divided as SQL Server divides.
TEST_F(Semantics, TheMacroSalesTextWithForecast)
{
    // Tehran has typeCode 1 with 30 and estimate 40, and typeCode 0 with 5 and estimate 10.
    // Isfahan has two typeCode 1 rows, 7 and 2, with estimates 0 and NULL.
    session_->executeBatch(u("CREATE TABLE cumulative_SaleFact2 (CityName nvarchar(50), TypeName nvarchar(50), PtypeDesc nvarchar(50), "
                             "CustCatDesc nvarchar(50), typeCode int, OAmount_Last decimal(18,3), EstNum_Last decimal(18,3)) "
                             "INSERT INTO cumulative_SaleFact2 VALUES (N'تهران', 't', 'p', 'c', 1, 30, 40), (N'تهران', 't', 'p', 'c', 0, 5, 10), "
                             "(N'اصفهان', 't', 'p', 'c', 1, 7, 0), (N'اصفهان', 't', 'p', 'c', 1, 2, NULL)"));
    const auto rs = run("Select CityName As [شركت/شعبه],sum(OAmount_Last0) as [تعداد-ماه گذشته-O],SUM(EstNum_Last)As [تعداد-پيش بيني ماه گذشته],"
                        "Sum(OAmount_Last1) as [تعداد-ماه گذشته-F], Case When Isnull(SUM(EstNum_Last),0)>0 Then Sum(OAmount_Last1)/SUM(EstNum_Last)*100 "
                        "Else 0 End As [درصد تحقق-تعداد-ماه گذشته] From ( Select CityName,TypeName,PtypeDesc , CustCatDesc "
                        ",case when typeCode = 0 then OAmount_Last Else 0 End as OAmount_Last0,case when typeCode = 1 then OAmount_Last Else 0 End "
                        "as OAmount_Last1 ,EstNum_Last from cumulative_SaleFact2 with(Nolock))  as T Group By CityName order by CityName");
    EXPECT_EQ(fields(rs), u("شركت/شعبه:text(50), تعداد-ماه گذشته-O:decimal(38,3), تعداد-پيش بيني ماه گذشته:decimal(38,3), "
                            "تعداد-ماه گذشته-F:decimal(38,3), درصد تحقق-تعداد-ماه گذشته:decimal(38,6)"));
    // Tehran: O = 5, F = 30, estimates 40 + 10 = 50, so 30 / 50 × 100 = 60. Isfahan: F = 7 + 2 =
    // 9, but the estimate sum 0 + NULL = 0 takes the ELSE branch, giving 0.
    EXPECT_EQ(rows(rs), u("اصفهان|0.000|0.000|9.000|0.000000\nتهران|5.000|50.000|30.000|60.000000"));
}

// The SQLite text of a few statements, as the translator writes it.
TEST_F(Semantics, TranslatedText)
{
    QStringList trace;
    // The trace hook collects each SQLite text the session sends. It is cleared before every case,
    // so exactly one text per statement is expected.
    embedded(*session_).setTrace([&](const QString& sql) { trace << sql; });
    // What is checked: N'x' loses its N and gains COLLATE TSQL. anbar.. maps to the "Anbar" schema
    // and with(Nolock) is dropped. TOP becomes LIMIT, and ORDER BY and GROUP BY on text also gain
    // COLLATE TSQL. Division and SUM go through the tsql_ functions.
    const struct {
        const char* tsql;
        const char* sqlite;
    } cases[] = {
        {"SELECT Code FROM Goods WHERE Dsc = N'x'",
         R"(SELECT "Goods"."Code" AS "Code" FROM "main"."Goods" AS "Goods" WHERE "Goods"."Dsc" = 'x' COLLATE TSQL)"},
        {"SELECT GorooheKalaCode FROM Groups where Left(GorooheKalaCode,2) in (50)",
         R"(SELECT "Groups"."GorooheKalaCode" AS "GorooheKalaCode" FROM "main"."Groups" AS "Groups" WHERE tsql_cast(tsql_left("Groups"."GorooheKalaCode", 2), 2, 4, 0, -1, 0, 5, 0) IN (50))"},
        {"SELECT Price / Qty, Units / 2 FROM Goods",
         R"(SELECT tsql_div("Goods"."Price", "Goods"."Qty"), tsql_idiv("Goods"."Units", 2) FROM "main"."Goods" AS "Goods")"},
        {"SELECT TOP 3 Dsc FROM anbar..aKala with(Nolock) ORDER BY Dsc",
         R"(SELECT "aKala"."Dsc" AS "Dsc" FROM "Anbar"."aKala" AS "aKala" ORDER BY 1 COLLATE TSQL LIMIT 3)"},
        {"SELECT SUM(Qty) FROM Goods GROUP BY Kind", R"(SELECT tsql_sum("Goods"."Qty") FROM "main"."Goods" AS "Goods" GROUP BY "Goods"."Kind" COLLATE TSQL)"},
        // An int chain is checked for overflow once, at its top.
        {"SELECT Units + 1 - Units * 2 FROM Goods",
         R"(SELECT tsql_checkint("Goods"."Units" + 1 - "Goods"."Units" * 2, 4) FROM "main"."Goods" AS "Goods")"},
    };
    for (const auto& c : cases) {
        trace.clear();
        session_->executeBatch(u(c.tsql));
        ASSERT_EQ(trace.size(), 1) << c.tsql;
        EXPECT_EQ(trace.front(), u(c.sqlite)) << c.tsql;
    }
}


// Forms that SQLite would run and SQL Server refuses: the embedded server refuses them
// with SQL Server's error. Each is beside a form that SQL Server accepts.
TEST_F(Semantics, WhatSqlServerRefusesIsRefused)
{
    // One row exists before any case runs. The accepted INSERT later adds Units 7 and 3, bringing
    // the count to 3.
    session_->executeBatch(u("CREATE TABLE #Id (n int IDENTITY(1,1), v int) INSERT INTO #Id (v) VALUES (1)"));
    // Positions point at the refused part. For example, 'c' in WHERE at 35 is an alias that WHERE
    // cannot see, and GROUP BY 1 at 43 is an ordinal that SQL Server reads as a constant. TOP
    // (1.5) and TOP (-1) point at 13, inside the parentheses.
    const ErrorCase refused[] = {
        {"SELECT * FROM (SELECT Code FROM Goods ORDER BY Code) AS t", 1033,
         "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and common table expressions, "
         "unless TOP, OFFSET or FOR XML is also specified.",
         39},
        {"CREATE VIEW vGoods AS SELECT Code FROM Goods ORDER BY Code", 1033,
         "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and common table expressions, "
         "unless TOP, OFFSET or FOR XML is also specified.",
         46},
        {"SELECT Code FROM Goods WHERE Code IN (SELECT GorooheKalaCode FROM Groups ORDER BY 1)", 1033,
         "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and common table expressions, "
         "unless TOP, OFFSET or FOR XML is also specified.",
         74},
        {"SELECT Code, (SELECT Dsc FROM Groups ORDER BY Dsc) FROM Goods", 1033,
         "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and common table expressions, "
         "unless TOP, OFFSET or FOR XML is also specified.",
         38},
        {"IF EXISTS (SELECT * FROM Goods ORDER BY Code) SELECT 1", 1033,
         "The ORDER BY clause is invalid in views, inline functions, derived tables, subqueries, and common table expressions, "
         "unless TOP, OFFSET or FOR XML is also specified.",
         32},
        {"SELECT Code AS c FROM Goods WHERE c = '5012'", 207, "Invalid column name 'c'.", 35},
        {"SELECT Left(Code, 2) AS k, count(*) FROM Goods GROUP BY k", 207, "Invalid column name 'k'.", 57},
        {"SELECT Code FROM Goods ORDER BY count(*)", 8120,
         "Column 'Goods.Code' is invalid in the select list because it is not contained in either an aggregate function or the "
         "GROUP BY clause.",
         8},
        {"SELECT count(*) FROM Goods ORDER BY Code", 8127,
         "Column \"Goods.Code\" is invalid in the ORDER BY clause because it is not contained in either an aggregate function or the "
         "GROUP BY clause.",
         37},
        {"SELECT Kind, count(*) FROM Goods GROUP BY Kind ORDER BY Len(Code)", 8127,
         "Column \"Goods.Code\" is invalid in the ORDER BY clause because it is not contained in either an aggregate function or the "
         "GROUP BY clause.",
         61},
        {"SELECT DISTINCT Kind FROM Goods ORDER BY Code", 145,
         "ORDER BY items must appear in the select list if SELECT DISTINCT is specified.", 42},
        {"SELECT Kind, count(*) FROM Goods GROUP BY 1", 164,
         "Each GROUP BY expression must contain at least one column that is not an outer reference.", 43},
        {"SELECT Code FROM Goods ORDER BY 'Code'", 408, "A constant expression was encountered in the ORDER BY list, position 1.", 33},
        {"SELECT g.Code FROM Groups r, Goods g JOIN Anbar..aKala k ON k.KalaCode = r.GorooheKalaCode", 4104,
         "The multi-part identifier \"r.GorooheKalaCode\" could not be bound.", 74},
        {"SELECT SUM((SELECT count(*) FROM Groups)) FROM Goods", 130,
         "Cannot perform an aggregate function on an expression containing an aggregate or a subquery.", 8},
        {"SELECT count(*) FROM Goods GROUP BY (SELECT 1)", 144,
         "Cannot use an aggregate or a subquery in an expression used for the group by list of a GROUP BY clause.", 37},
        {"UPDATE #Id SET n = 5", 8102, "Cannot update identity column 'n'.", 16},
        {"SELECT TOP 99999999999999999999 Code FROM Goods", 8115, "Arithmetic overflow error converting expression to data type bigint.", 12},
        {"SELECT TOP (1.5) Code FROM Goods", 1060,
         "The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer.", 13},
        {"SELECT TOP (-1) Code FROM Goods", 1014, "A TOP or FETCH clause contains an invalid value.", 13},
    };
    for (const ErrorCase& c : refused) {
        SCOPED_TRACE(c.sql);
        const db::Error e = errorOf(*session_, u(c.sql));
        EXPECT_EQ(e.nativeCode(), c.code);
        EXPECT_EQ(e.message().toStdString(), c.message);
        EXPECT_EQ(e.position(), c.position);
        // SQLSTATE follows the error number: 207 gives 42S22, 8115 gives 22003, and every other
        // refusal here gives 42000.
        EXPECT_EQ(e.sqlState(), c.code == 207 ? u("42S22") : c.code == 8115 ? u("22003") : u("42000"));
    }

    // Each accepted form pairs with a refused one above, for example ORDER BY kept when TOP is
    // present. 'ab' and 'AB' group to 2. Among the groups of 1, NULL sorts first.
    const Case accepted[] = {
        {"SELECT * FROM (SELECT TOP 2 Code FROM Goods ORDER BY Code DESC) AS t ORDER BY Code", nullptr, "6003\nA7"},
        {"SELECT Code FROM Goods WHERE Code IN (SELECT TOP 1 GorooheKalaCode FROM Groups ORDER BY 1 DESC)", nullptr, "6001"},
        {"INSERT INTO #Id (v) SELECT Units FROM Goods WHERE Units > 2 ORDER BY Units SELECT count(*) FROM #Id", nullptr, "3"},
        {"SELECT Kind, count(*) FROM Goods GROUP BY Kind ORDER BY count(*) DESC, Kind", nullptr, "ab|2\nNULL|1\nx|1\ny|1\nz|1"},
        {"SELECT Left(Code, 1) AS c FROM Goods GROUP BY Left(Code, 1) ORDER BY Left(Code, 1) DESC", nullptr, "A\n6\n5"},
        {"SELECT DISTINCT Goods.Kind AS k FROM Goods WHERE Kind > 'x' ORDER BY Goods.Kind", nullptr, "y\nz"},
        {"SELECT g.Code FROM Groups r, Goods g JOIN Anbar..aKala k ON k.KalaCode = g.Units WHERE r.GorooheKalaCode = '6001' "
         "AND g.Code LIKE '60%'",
         nullptr, "6002\n6003"},
        {"SELECT TOP (1) Code FROM Goods ORDER BY Code", nullptr, "5012"},
    };
    for (const Case& c : accepted)
        check(this, *session_, c);

    // CASE inside CASE: ten levels, as SQL Server takes them, not eleven; a subquery's
    // CASE expressions count from one again.
    auto nestedCase = [](int levels, const QString& inner) {
        // Each level adds "CASE WHEN Units > 0 THEN " (25 characters) in front and " END" behind.
        // Row 5012 has Units 7, so every level yields 7.
        return u("SELECT ") + u("CASE WHEN Units > 0 THEN ").repeated(levels) + inner + u(" END").repeated(levels)
               + u(" FROM Goods WHERE Code = '5012'");
    };
    EXPECT_EQ(rows(only(session_->executeBatch(nestedCase(10, u("Units"))))), u("7"));
    // mid(7) drops the inner text's leading "SELECT ", so the inner CASE chain becomes a subquery.
    // Six plus six levels pass because the subquery counts its own depth from one.
    EXPECT_EQ(rows(only(session_->executeBatch(nestedCase(6, u("(SELECT ") + nestedCase(6, u("Units")).mid(7) + u(")"))))), u("7"));
    const db::Error deepCase = errorOf(*session_, nestedCase(11, u("Units")));
    EXPECT_EQ(deepCase.nativeCode(), 125);
    EXPECT_EQ(deepCase.message(), u("Case expressions may only be nested to level 10."));
    EXPECT_EQ(deepCase.sqlState(), u("42000"));
    // 7 characters of "SELECT " plus 10 × 25 = 257 characters come before the eleventh CASE, which
    // therefore starts at 258.
    EXPECT_EQ(deepCase.position(), 258);  // the eleventh CASE

    // A refusal at parse time runs nothing of its batch.
    errorOf(*session_, u("DELETE FROM #Id SELECT * FROM (SELECT v FROM #Id ORDER BY v) AS t"));
    // The DELETE was not run: the refusal of the derived ORDER BY came before any statement of the
    // batch executed.
    EXPECT_EQ(rows(run("SELECT count(*) FROM #Id")), u("3"));
}

TEST_F(Semantics, TopTakesABoundCountAsABigint)
{
    // The bound value fills TOP (?). Text ' 1 ' and the real 1.0 are accepted as 1. A fractional
    // real, text that is not a number, a negative value or NULL is refused. Text is converted to
    // bigint, as error 245 states.
    auto top = [&](const db::Value& n) { return rows(only(session_->executeBound(u("SELECT TOP (?) Code FROM Goods ORDER BY Code"), {n}))); };
    EXPECT_EQ(top(db::Value::integer(2)), u("5012\n5013"));
    EXPECT_EQ(top(db::Value::text(u(" 1 "))), u("5012"));
    EXPECT_EQ(top(db::Value::real(1.0)), u("5012"));
    const struct {
        db::Value n;
        int code;
        const char* message;
    } cases[] = {
        {db::Value::integer(-2), 1014, "A TOP or FETCH clause contains an invalid value."},
        {db::Value::real(1.5), 1060, "The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer."},
        {db::Value::text(u("two")), 245, "Conversion failed when converting the varchar value 'two' to data type bigint."},
        {db::Value(), 1014, "A TOP or FETCH clause contains an invalid value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            session_->executeBound(u("SELECT TOP (?) Code FROM Goods"), {c.n});
            ADD_FAILURE() << "no error";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.nativeCode(), c.code);
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }
}

// int arithmetic overflows as SQL Server's does, where SQLite alone would answer with a
// wider integer or a float.
TEST_F(Semantics, IntegerArithmeticOverflows)
{
    // Row 1 holds int's and bigint's largest values, and row 2 holds 1, so any + 1 or SUM over
    // both rows overflows.
    session_->executeBatch(u("CREATE TABLE #N (i int, b bigint) INSERT INTO #N VALUES (2147483647, 9223372036854775807), (1, 1)"));
    // A text that is not a number in int arithmetic is error 245, whether it is a varchar literal
    // or an nvarchar column.
    const ErrorCase overflows[] = {
        {"SELECT 2147483647 + 1", 8115, "Arithmetic overflow error converting expression to data type int.", 1},
        {"SELECT Units * 1000000000 FROM Goods", 8115, "Arithmetic overflow error converting expression to data type int.", 1},
        {"SELECT -(-2147483647 - 1)", 8115, "Arithmetic overflow error converting expression to data type int.", 1},
        {"SELECT b + 1 FROM #N", 8115, "Arithmetic overflow error converting expression to data type bigint.", 1},
        {"SELECT b * 2 FROM #N", 8115, "Arithmetic overflow error converting expression to data type bigint.", 1},
        {"SELECT SUM(i) FROM #N", 8115, "Arithmetic overflow error converting expression to data type int.", 1},
        {"SELECT SUM(b) FROM #N", 8115, "Arithmetic overflow error converting expression to data type bigint.", 1},
        {"SELECT Units + 'x2' FROM Goods", 245, "Conversion failed when converting the varchar value 'x2' to data type int.", 1},
        {"SELECT Dsc + 1 FROM Goods WHERE Code = '5012'", 245,
         "Conversion failed when converting the nvarchar value 'Reports' to data type int.", 1},
    };
    for (const ErrorCase& c : overflows) {
        SCOPED_TRACE(c.sql);
        const db::Error e = errorOf(*session_, u(c.sql));
        EXPECT_EQ(e.nativeCode(), c.code);
        EXPECT_EQ(e.message().toStdString(), c.message);
        EXPECT_EQ(e.position(), c.position);
    }
    // i - 1 + 1 stays in range because a chain is checked once, at its top. Widening to bigint or
    // decimal first lets + 1 pass. Units + Units - 3 × Units = 7 + 7 - 21 = -7, and '5012' + 1 =
    // 5013. -2147483647 - 1 is exactly int's smallest value.
    const Case fits[] = {
        {"SELECT i - 1 + 1, CAST(i AS bigint) + 1, i + 1.0, SUM(CAST(i AS bigint)) FROM #N WHERE i > 1 GROUP BY i",
         ":int, :int, :decimal(12,1), :int", "2147483647|2147483648|2147483648.0|2147483647"},
        {"SELECT Units + Units - 3 * Units, Code + 1, Units + '2', -2147483647 - 1 FROM Goods WHERE Code = '5012'", nullptr,
         "-7|5013|9|-2147483648"},
    };
    for (const Case& c : fits)
        check(this, *session_, c);
}

// SQLite reads a statement only up to a NUL; a text literal may hold one all the same.
TEST_F(Semantics, ATextLiteralMayHoldANul)
{
    // A single NUL character placed inside literals and names.
    const QString nul(QChar(0));
    // DATALENGTH('a', NUL, 'b') is 3, the NUL survives concatenation, and LEN of a lone NUL is 1.
    const auto sets = session_->executeBatch(u("SELECT DATALENGTH('a") + nul + u("b'), 'x") + nul + u("' + 'y', LEN(N'") + nul + u("')"));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(rows(sets[0]), u("3|x") + nul + u("y|1"));
    // The same NUL in a bracketed or quoted alias is refused as syntax error 102 near 'a'.
    for (const QString& alias : {u("[a") + nul + u("b]"), u("'a") + nul + u("b'")}) {
        const db::Error e = errorOf(*session_, u("SELECT 1 AS ") + alias);
        EXPECT_EQ(e.nativeCode(), 102);
        EXPECT_EQ(e.message(), u("Incorrect syntax near 'a'."));
    }
}

// Texts and names are values of the statement, never part of how its SQLite text is
// put together: a "%2" in them is text, and a sign before a negative number no comment.
TEST_F(Semantics, TextsAndNamesDoNotChangeTheTranslatedStatement)
{
    // '%1%2%3' cut to varchar(2) is '%1', and 'a%2b' padded to char(5) is 'a%2b '. The date text
    // with '%' matches no row, so count(*) is 0.
    check(this, *session_,
          {"SELECT CAST('%1%2%3' AS varchar(2)), CAST('a%2b' AS char(5)) + '.', count(*) FROM Goods "
           "WHERE Code = 'none' AND Made > '2013-01%01'",
           nullptr, "%1|a%2b .|0"});
    // "- -1" must stay two minus signs and not become a "--" comment. Made - -1 adds one day to
    // 6002's 23:59:59, landing on day 1.
    check(this, *session_, {"SELECT - - 1, - -1, DAY(Made - -1) FROM Goods WHERE Code = '6002'", nullptr, "1|1|1"});
    // The IDENTITY seeds and steps run through names that hold '%': a seed of 5 with step 1 gives
    // 5 and 6, and a seed of 1 with step 2 gives 1 and 3.
    session_->executeBatch(u("CREATE TABLE [t%3] (id int IDENTITY(5, 1) PRIMARY KEY, v int) INSERT INTO [t%3] (v) VALUES (1), (2) "
                             "CREATE TABLE [u%6] ([c%7] int IDENTITY(1, 2), v int) INSERT INTO [u%6] (v) VALUES (1), (2)"));
    EXPECT_EQ(rows(run("SELECT id FROM [t%3] ORDER BY id")), u("5\n6"));
    EXPECT_EQ(rows(run("SELECT [c%7] FROM [u%6] ORDER BY 1")), u("1\n3"));
    // SQLite keeps names that begin with sqlite_ for itself.
    const db::Error e = errorOf(*session_, u("CREATE TABLE sqlite_x (a int)"));
    EXPECT_EQ(e.nativeCode(), 102);
    EXPECT_EQ(e.message(), u("Incorrect syntax near 'sqlite_x'. The embedded server does not support names that begin with sqlite_."));
}

// Numbers at the ends of their ranges in the engine's functions: SQL Server's errors,
// and sums that stay exact past 64 bits.
TEST_F(Semantics, FunctionsAtTheEndsOfTheirRanges)
{
    // The running total of the first two rows, 1.8e19, is larger than any 64-bit integer. The
    // final sum of 9e18 is still expected exactly.
    session_->executeBatch(u("CREATE TABLE #S (d decimal(38,0)) "
                             "INSERT INTO #S VALUES (9000000000000000000), (9000000000000000000), (-9000000000000000000)"));
    // SUBSTRING with 64-bit extremes gives the empty string, not an error. STR(1, 9000) is
    // expected as 8000 characters: 7999 blanks, then 1.
    check(this, *session_,
          {"SELECT SUM(d), SUBSTRING('abc', 9223372036854775807, 9223372036854775807) + '.', "
           "SUBSTRING('abc', -9223372036854775807, 9223372036854775807) + '.', STR(1, 9000) FROM #S",
           nullptr, QStringLiteral("9000000000000000000|.|.|%1").arg(QString(7999, QLatin1Char(' ')) + u("1")).toUtf8().constData()});
    // DATEADD's count is an int, so 3000000000 fails as int overflow before any date math. Too
    // large a year or quarter fails as a datetime overflow (517) instead.
    const ErrorCase errors[] = {
        {"SELECT DATEADD(day, 3000000000, Made) FROM Goods WHERE Code = '6002'", 8115,
         "Arithmetic overflow error converting expression to data type int.", 1},
        {"SELECT DATEADD(year, 9000, Made) FROM Goods WHERE Code = '6002'", 517,
         "Adding a value to a 'datetime' column caused an overflow.", 1},
        {"SELECT DATEADD(quarter, 2000000000, Made) FROM Goods WHERE Code = '6002'", 517,
         "Adding a value to a 'datetime' column caused an overflow.", 1},
        {"SELECT ROUND(CAST(9223372036854775807 AS bigint), -1)", 8115,
         "Arithmetic overflow error converting expression to data type bigint.", 1},
        {"SELECT CAST(1e300 AS datetime)", 8115, "Arithmetic overflow error converting expression to data type datetime.", 1},
    };
    for (const ErrorCase& c : errors) {
        SCOPED_TRACE(c.sql);
        const db::Error e = errorOf(*session_, u(c.sql));
        EXPECT_EQ(e.nativeCode(), c.code);
        EXPECT_EQ(e.message().toStdString(), c.message);
    }
}

TEST_F(Semantics, DataLengthCountsTheBytesSqlServerStores)
{
    // Bytes stored for row 6002: nvarchar counts two per character (5 characters give 10). varchar
    // counts one each, int 4, decimal(18,2) 9, datetime 8, bit 1, date 3. NULL stays NULL.
    check(this, *session_,
          {"SELECT DATALENGTH(N'abc'), DATALENGTH('abc'), DATALENGTH(Dsc), DATALENGTH(Code), DATALENGTH(Units), DATALENGTH(Price), "
           "DATALENGTH(Made), DATALENGTH(Active), DATALENGTH(0x0A1B), DATALENGTH(NULL), DATALENGTH(CAST(Made AS date)) "
           "FROM Goods WHERE Code = '6002'",
           nullptr, "6|3|10|4|4|9|8|1|2|NULL|3"});
}

// SQLite's own errors reach the caller as SQL Server's errors for the same fault.
TEST_F(Semantics, SqliteErrorsBecomeSqlServers)
{
    // The script drops Gone after the view Orphan is made on it, so Orphan reads a table that no
    // longer exists.
    makeDatabase("Foreign", u("CREATE TABLE Checked (x int CHECK (x > 0)); CREATE TABLE Gone (x int);"
                              "CREATE VIEW Orphan AS SELECT x FROM Gone; DROP TABLE Gone;"));
    auto foreign = open(u("Foreign"));
    // The CHECK failure comes from SQLite itself. The message carries the constraint's own text, x
    // > 0.
    const db::Error check = errorOf(*foreign, u("INSERT INTO Checked VALUES (-1)"));
    EXPECT_EQ(check.nativeCode(), 547);
    EXPECT_EQ(check.message(), u("The statement conflicted with a constraint of the table (\"x > 0\")."));
    // A view of another tool that reads a table dropped since.
    const db::Error orphan = errorOf(*foreign, u("SELECT * FROM Orphan"));
    EXPECT_EQ(orphan.nativeCode(), 4413);
    EXPECT_EQ(orphan.message(), u("Could not use view or function 'Orphan' because of binding errors."));
    // Dropping the view shows the database still takes statements after the binding error.
    foreign->executeBatch(u("DROP VIEW Orphan"));
}

}  // namespace
