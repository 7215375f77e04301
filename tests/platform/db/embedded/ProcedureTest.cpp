// Procedures and functions registered on the server, called through the session and
// from batches: binding, OUTPUT values, return status, result sets, temp tables of the
// caller, INSERT ... EXEC, linked-server names.

#include "Fixture.h"

using namespace embedded_test;
using db::embedded::FunctionDefinition;
using db::embedded::ProcedureContext;
using db::embedded::ProcedureDefinition;
using db::embedded::ProcedureParameter;

namespace {

// Converts UTF-8 literals so the Persian, quoted and mixed-case names in these tests reach Qt
// intact.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds one declared parameter of a registered procedure; a size of 0 leaves text unsized, and a
// defaultValue lets callers omit the argument, as _sp_Sum does with @y.
ProcedureParameter param(const char* name, db::Type type, bool output = false, std::optional<db::Value> def = std::nullopt,
                         int size = 0, int scale = 0)
{
    ProcedureParameter p;
    p.name = u(name);
    p.type = type;
    p.output = output;
    p.defaultValue = std::move(def);
    p.size = size;
    p.scale = scale;
    return p;
}

// Each test starts from three databases, one linked-server name and the procedures and function
// registered here, so the tests below can rely on this exact set.
class Procedures : public EmbeddedFixture {
protected:
    void SetUp() override
    {
        makeDatabase("Common", u("CREATE TABLE Users (UserID int, Name nvarchar(50), Status smallint);"
                                 "INSERT INTO Users VALUES (42, 'علي محمدي', 1), (106, 'امير صادقي', 0);"));
        makeDatabase("Reporting", u("CREATE TABLE Logs (LogSN decimal(18,4), Kind varchar(20));"));
        makeDatabase("Alerts", u("CREATE TABLE Sales (Product varchar(20), Qty decimal(18,3), Day int);"
                                 "INSERT INTO Sales VALUES ('p1', 2.5, 920101), ('p2', 4, 920301), ('p3', 1, 930101);"));
        // Only HEADOFFICE is known as a linked server, so a four-part name with any other server
        // fails with 7202.
        server_->setLinkedServers({u("HEADOFFICE")});

        ProcedureDefinition info;
        info.database = u("Common");
        info.name = u("_sp_GetAppUserInfo");
        info.parameters = {param("@SystemNO", db::Type::Integer), param("@UserID", db::Type::Integer),
                           param("@Out1", db::Type::Integer, true), param("@UserName", db::Type::Text, true, std::nullopt, 50),
                           param("@Out3", db::Type::Text, true), param("@Status", db::Type::Integer, true)};
        // Returns 1 when no user matches and 0 otherwise; @Out1 and @Out3 are never set, so
        // callers get NULL for them.
        info.body = [](ProcedureContext& ctx) {
            // The argument is looked up as @userid although it is declared @UserID, so names match
            // whatever their case.
            const auto rs = ctx.execute(u("SELECT Name, Status FROM Users WHERE UserID = ?"), {ctx.argument(u("@userid"))});
            if (rs.front().rows().empty())
                return 1;
            ctx.setOutput(u("@UserName"), rs.front().rows()[0][0]);
            ctx.setOutput(u("Status"), rs.front().rows()[0][1]);
            return 0;
        };
        server_->addProcedure(info);

        ProcedureDefinition sum;
        sum.database = u("Common");
        sum.name = u("_sp_Sum");
        sum.parameters = {param("@x", db::Type::Integer), param("@y", db::Type::Integer, false, db::Value::integer(7))};
        // Echoes its arguments as one result set and returns their sum as the status; with only @x
        // = 1 given, @y defaults to 7, giving row 1|7 and status 8.
        sum.body = [](ProcedureContext& ctx) {
            ctx.addResultSet(ctx.execute(u("SELECT ? AS x, ? AS y"), {ctx.argument(u("@x")), ctx.argument(u("@y"))}).front());
            return static_cast<int>(ctx.argument(u("@x")).toInt64() + ctx.argument(u("@y")).toInt64());
        };
        server_->addProcedure(sum);

        // Reads its own database's table by an unqualified name, whoever calls it.
        ProcedureDefinition compare;
        compare.database = u("Alerts");
        compare.name = u("Sp_SaleCompare");
        compare.parameters = {param("@From", db::Type::Integer), param("@To", db::Type::Integer)};
        // Sales is read unqualified while the calling session may be on another database; both
        // bounds are inclusive.
        compare.body = [](ProcedureContext& ctx) {
            ctx.addResultSet(ctx.execute(u("SELECT Product, Qty, CAST(Day AS varchar(6)) FROM Sales WHERE Day BETWEEN ? AND ? ORDER BY Product"),
                                         {ctx.argument(u("@From")), ctx.argument(u("@To"))})
                                 .front());
            return 0;
        };
        server_->addProcedure(compare);

        // Fills the caller's temp table.
        ProcedureDefinition fill;
        fill.database = u("Reporting");
        fill.name = u("_SP_Fill");
        fill.parameters = {param("@n", db::Type::Integer)};
        // Inserts 1 through @n into #tmp, a table the procedure never creates; with @n = 3 the
        // caller sees count 3 and sum 6.
        fill.body = [](ProcedureContext& ctx) {
            for (qint64 i = 1; i <= ctx.argument(u("@n")).toInt64(); ++i)
                ctx.execute(u("INSERT INTO #tmp (v) VALUES (?)"), {db::Value::integer(i)});
            return 0;
        };
        server_->addProcedure(fill);

        ProcedureDefinition fail;
        fail.database = u("Reporting");
        fail.name = u("_sp_Fail");
        // Adds a result set before throwing, so the tests can check that a failure discards output
        // already produced; 50001 becomes the caller's native code.
        fail.body = [](ProcedureContext& ctx) -> int {
            ctx.addResultSet(ctx.execute(u("SELECT 'x', 1.5")).front());
            throw db::Error(u("The figures are not ready."), 50001);
        };
        server_->addProcedure(fail);

        FunctionDefinition today;
        today.database = u("Common");
        today.name = u("JToday");
        today.resultType = db::Type::Text;
        today.argumentCount = 2;
        // Formats the first argument as yyyyMMdd, then appends the second argument, then appends
        // "?" when the first was not a DateTime value; '2013-01-02' with 'x' gives 20130102x?.
        today.body = [](const std::vector<db::Value>& args) {
            return db::Value::text(args[0].toDateTime().toString(u("yyyyMMdd")) + args[1].toString()
                                   + (args[0].type() == db::Type::DateTime ? u("") : u("?")));
        };
        server_->addFunction(today);
    }

    // Runs a batch that must yield exactly one result set and renders it with columns joined by |
    // and rows by newlines.
    static QString value(db::Session& s, const QString& sql) { return rows(only(s.executeBatch(sql))); }
};

// An argument with a value and no type or direction set; an empty name makes it positional.
db::Parameter in(const char* name, db::Value value)
{
    db::Parameter p;
    p.name = u(name);
    p.value = std::move(value);
    return p;
}

// An output argument with no value; a nonzero size cuts text returned into it to that many
// characters.
db::Parameter out(const char* name, db::Type type, int size = 0)
{
    db::Parameter p;
    p.name = u(name);
    p.type = type;
    p.direction = db::Direction::Out;
    p.size = size;
    return p;
}

TEST_F(Procedures, CallWithPositionalValuesAndReadTheOutputs)
{
    auto s = open(u("Common"));
    // Passed by position in declared order; the second value is text "42" and is converted to the
    // int @UserID.
    std::vector<db::Parameter> params = {in("", db::Value::integer(62)), in("", db::Value::text(u("42"))),
                                         out("", db::Type::Integer), out("", db::Type::Text, 4), out("", db::Type::Text),
                                         out("", db::Type::Integer)};
    const db::ProcedureResult r = s->callProcedure(u("_sp_GetAppUserInfo"), params);
    EXPECT_EQ(r.returnStatus, 0);
    EXPECT_TRUE(r.resultSets.empty());
    EXPECT_TRUE(params[2].value.isNull());
    // The caller's size of 4 cuts the name to its first four characters.
    EXPECT_EQ(params[3].value.toString(), u("علي "));  // cut to the caller's size
    EXPECT_TRUE(params[4].value.isNull());
    EXPECT_EQ(params[5].value, db::Value::integer(1));

    // User 7 does not exist, so the procedure returns 1; the size is cleared so the earlier cut is
    // not applied again.
    params[1].value = db::Value::integer(7);
    params[3].size = 0;
    EXPECT_EQ(s->callProcedure(u("Common.dbo._sp_GetAppUserInfo"), params).returnStatus, 1);
}

TEST_F(Procedures, CallWithNamedValuesInAnyCase)
{
    auto s = open(u("Reporting"));
    // Named arguments in a different order and case from the declaration, called from a session on
    // another database through a Common.. name.
    std::vector<db::Parameter> params = {in("@userid", db::Value::integer(106)), in("@SYSTEMNO", db::Value::integer(62)),
                                         out("@username", db::Type::Text), out("@status", db::Type::Integer),
                                         out("@OUT3", db::Type::Text), out("@out1", db::Type::Integer)};
    EXPECT_EQ(s->callProcedure(u("Common.._sp_GetAppUserInfo"), params).returnStatus, 0);
    EXPECT_EQ(params[2].value.toString(), u("امير صادقي"));
    EXPECT_EQ(params[3].value, db::Value::integer(0));
    // Output parameters are parameters too: leaving one out is SQL Server's error 201.
    params.resize(4);
    try {
        s->callProcedure(u("Common.._sp_GetAppUserInfo"), params);
        ADD_FAILURE() << "called";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.nativeCode(), 201);
    }
}

TEST_F(Procedures, ReturnStatusResultSetsAndDefaults)
{
    auto s = open(u("Common"));
    std::vector<db::Parameter> params = {in("", db::Value::integer(1))};
    const db::ProcedureResult r = s->callProcedure(u("_sp_Sum"), params);
    EXPECT_EQ(r.returnStatus, 8);
    ASSERT_EQ(r.resultSets.size(), 1u);
    EXPECT_EQ(rows(r.resultSets[0]), u("1|7"));
}

// One failing call: the procedure name, the arguments passed, and the native code and exact
// message expected.
struct CallError {
    const char* name;
    std::vector<db::Parameter> params;
    int code;
    const char* message;
};

TEST_F(Procedures, BindingErrorsAreSqlServers)
{
    auto s = open(u("Common"));
    // Cases in order: a missing required argument, one argument too many, an unknown name, OUTPUT
    // on an input, an unconvertible text, a positional argument after a named one, an unknown
    // procedure, an unknown linked server, and an error thrown by the body.
    const CallError cases[] = {
        {"_sp_GetAppUserInfo", {in("", db::Value::integer(62))}, 201,
         "Procedure or function '_sp_GetAppUserInfo' expects parameter '@UserID', which was not supplied."},
        {"_sp_Sum", {in("", db::Value::integer(1)), in("", db::Value::integer(2)), in("", db::Value::integer(3))}, 8144,
         "Procedure or function _sp_Sum has too many arguments specified."},
        {"_sp_Sum", {in("@z", db::Value::integer(1))}, 8145, "'@z' is not a parameter for procedure '_sp_Sum'."},
        {"_sp_Sum", {out("@x", db::Type::Integer)}, 8162,
         "The formal parameter \"@x\" was not declared as an OUTPUT parameter, but the actual parameter passed in requested output."},
        {"_sp_Sum", {in("", db::Value::text(u("abc")))}, 8114, "Error converting data type varchar to int."},
        {"_sp_Sum", {in("@y", db::Value::integer(1)), in("", db::Value::integer(2))}, 119,
         "Must pass parameter number 2 and subsequent parameters as '@name = value'. After the form '@name = value' has been used, "
         "all subsequent parameters must be passed in the form '@name = value'."},
        {"_sp_Nope", {}, 2812, "Could not find stored procedure '_sp_Nope'."},
        {"OTHER.Alerts.dbo.Sp_SaleCompare", {}, 7202,
         "Could not find server 'OTHER' in sys.servers. Verify that the correct server name was specified."},
        {"_sp_Fail", {}, 50001, "The figures are not ready."},
    };
    for (const CallError& c : cases) {
        SCOPED_TRACE(c.message);
        // Copied because callProcedure writes output values back into the vector it gets, and
        // cases is const.
        std::vector<db::Parameter> params = c.params;
        try {
            s->callProcedure(u(c.name), params);
            ADD_FAILURE() << "called";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.nativeCode(), c.code);
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }
}

TEST_F(Procedures, ExecInABatch)
{
    auto s = open(u("Common"));
    EXPECT_EQ(value(*s, u("EXEC _sp_Sum 1")), u("1|7"));
    // A batch's first statement may call a procedure without EXEC; 2 replaces @y's default.
    EXPECT_EQ(value(*s, u("_sp_Sum 1, 2")), u("1|2"));
    EXPECT_EQ(value(*s, u("EXECUTE Common.dbo._sp_Sum @y = 5, @x = 1")), u("1|5"));
    // Text '3' is converted for @x, and DEFAULT takes @y's default of 7.
    EXPECT_EQ(value(*s, u("exec Common.._sp_Sum '3', DEFAULT")), u("3|7"));
    // The call produces no result set, so value() sees only the SELECT that follows it in the same
    // batch.
    EXPECT_EQ(value(*s, u("EXEC _sp_GetAppUserInfo 62, 42, NULL, NULL OUTPUT, NULL, NULL OUT SELECT 'after'")), u("after"));
    // The ? markers bind in order to the second call only; the three sets are SELECT 0, 1|7 and
    // 4|5.
    const auto sets = s->executeBound(u("SELECT 0 EXEC _sp_Sum 1 EXEC _sp_Sum ?, ?"), {db::Value::integer(4), db::Value::integer(5)});
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(rows(sets[2]), u("4|5"));
    EXPECT_EQ(errorOf(*s, u("EXEC _sp_Nope 1")).message(), u("Could not find stored procedure '_sp_Nope'."));
}

TEST_F(Procedures, AProcedureRunsOnTheCallersSessionAndItsOwnDatabase)
{
    auto s = open(u("Reporting"));
    // The caller's temp table, filled by the procedure, read by the caller's next statement.
    const auto sets = s->executeBatch(u("CREATE TABLE #tmp (v int) EXEC _SP_Fill 3 SELECT count(*), sum(v) FROM #tmp"));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(rows(sets[0]), u("3|6"));
    // Sales is Alerts' table: the procedure finds it although the session is on Reporting.
    EXPECT_EQ(value(*s, u("EXEC Sp_SaleCompare 920101, 929999")), u("p1|2.500|920101\np2|4.000|920301"));

    // A procedure of a database without a file works in the caller's database.
    ProcedureDefinition count;
    count.database = u("HeadOffice");
    count.name = u("_sp_CountLogs");
    count.body = [](ProcedureContext& ctx) { return static_cast<int>(ctx.execute(u("SELECT count(*) FROM Logs")).front().rows()[0][0].toInt64()); };
    server_->addProcedure(count);
    s->executeBatch(u("INSERT INTO Logs VALUES (1.5, 'Login'), (2.5, 'Logout')"));
    std::vector<db::Parameter> none;
    EXPECT_EQ(s->callProcedure(u("_sp_CountLogs"), none).returnStatus, 2);
}

TEST_F(Procedures, InsertExecFillsATempTableThroughALinkedServerName)
{
    auto s = open(u("Reporting"));
    s->executeBatch(u("If (Select object_id('Tempdb..#T_SaleCompare')) is not null drop table #T_SaleCompare "
                      "Create Table #T_SaleCompare( ProductId Varchar(200),TotalBox   Decimal(18,1),Day int)"));
    // The four-part name goes through the linked server HEADOFFICE to Alerts; the text Day column
    // goes into an int column and Qty is rounded to decimal(18,1).
    s->executeBatch(u("Insert into #T_SaleCompare Exec HEADOFFICE.Alerts.dbo.Sp_SaleCompare 920101,929999"));
    const auto rs = only(s->executeBatch(u("Select * from #T_SaleCompare")));
    EXPECT_EQ(fields(rs), u("ProductId:text(200), TotalBox:decimal(18,1), Day:int"));
    EXPECT_EQ(rows(rs), u("p1|2.5|920101\np2|4.0|920301"));  // rounded to the column, text made a number

    // A failing procedure inserts nothing.
    s->executeBatch(u("CREATE TABLE #F (a varchar(5), b decimal(9,2))"));
    const db::Error e = errorOf(*s, u("INSERT INTO #F EXEC _sp_Fail"));
    EXPECT_EQ(e.nativeCode(), 50001);
    EXPECT_EQ(value(*s, u("SELECT count(*) FROM #F")), u("0"));
    // A result set of another shape is refused whole.
    const db::Error shape = errorOf(*s, u("INSERT INTO #F EXEC Sp_SaleCompare 0, 999999"));
    EXPECT_EQ(shape.nativeCode(), 213);
    EXPECT_EQ(value(*s, u("SELECT count(*) FROM #F")), u("0"));
    // A missing target table fails with 208 even though the procedure itself would succeed.
    EXPECT_EQ(errorOf(*s, u("INSERT INTO #Missing EXEC _sp_Sum 1")).nativeCode(), 208);
    // The linked server's tables by four-part names.
    EXPECT_EQ(value(*s, u("SELECT count(*) FROM HEADOFFICE.Alerts.dbo.Sales s WHERE s.Qty > 1")), u("2"));
}

TEST_F(Procedures, DescribeGivesTheDeclaredParameters)
{
    auto s = open(u("Common"));
    const auto params = s->describeProcedure(u("_sp_GetAppUserInfo"));
    QStringList text;
    for (const db::Parameter& p : params)
        text << QStringLiteral("%1 %2 %3 %4").arg(p.name, db::typeName(p.type)).arg(p.direction == db::Direction::In ? u("in") : u("inout")).arg(p.size);
    EXPECT_EQ(text.join(u(", ")), u("@SystemNO int in 0, @UserID int in 0, @Out1 int inout 0, @UserName varchar inout 50, "
                                    "@Out3 varchar inout 0, @Status int inout 0"));
}

TEST_F(Procedures, ScalarFunctionsOfTheServer)
{
    auto s = open(u("Common"));
    // The function is reached by a two-part and a three-part name; the first result gets no "?"
    // because GETDATE() yields a DateTime.
    EXPECT_EQ(value(*s, u("SELECT dbo.JToday(GETDATE(), '') + '.', Common.dbo.JToday('2013-01-02', 'x')")),
              u("20130901.|20130102x?"));
    const db::Error e = errorOf(*s, u("SELECT dbo.Nope(1)"));
    EXPECT_EQ(e.nativeCode(), 4121);
    EXPECT_EQ(e.message(), u("Cannot find either column \"dbo\" or the user-defined function or aggregate \"dbo.Nope\", or the name is ambiguous."));
    // JToday takes two arguments, so calling it with one fails with 313.
    EXPECT_EQ(errorOf(*s, u("SELECT dbo.JToday(1)")).nativeCode(), 313);
}

}  // namespace
