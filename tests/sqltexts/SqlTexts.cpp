/*
 * Builds a fixed catalogue of the SQL texts the program is expected to send. Each row carries an
 * id, a target database, a status, a kind, the text, an argument list, an optional prerequisite
 * row and an optional answer. The anonymous-namespace helpers assemble the literals: Table appends
 * rows through a fluent chain, call, Bound, logActivity and quoted shape procedure calls and their
 * arguments, and macroSales, treeView and treeSum compose the longer statements from shared
 * pieces. build fills the table once and sqlTexts caches it in a static. findText looks a row up
 * by id, and findSent matches a traced statement against the rows by kind, text, arguments and
 * database.
 */
#include "SqlTexts.h"

#include "platform/db/StatementTrace.h"

#include <QStringList>

namespace sqltexts {
namespace {

// Every literal in the file passes through here, so the Persian column aliases and captions become
// QStrings decoded as UTF-8.
QString u8(const char* text) { return QString::fromUtf8(text); }

// A procedure called with parameters, or a statement with values bound to "?".
struct Call {
    // Becomes the catalogue row's sql, so findSent compares the procedure name with the traced
    // statement's text.
    QString procedure;
    // Argument texts in call order, either literals or the output marker; compared element by
    // element with what sentArguments produces.
    QStringList arguments;
};
// A statement text with placeholders plus the values bound to them, kept apart so the row is
// marked as a bound statement rather than a batch.
struct Bound {
    QString sql;
    // One entry per placeholder, in the order the placeholders appear in the text.
    QStringList arguments;
};

// Fluent builder for the catalogue. runs and notYet each append one row and return the table, so
// after and answer can be chained onto the row just added. Those two act on rows_.back(), so they
// need at least one row already added; on an empty table back() is undefined behaviour.
class Table {
public:
    // Plain text overload: the row keeps whatever kind SqlText defaults to, and has no arguments.
    Table& runs(const char* id, const char* database, const QString& sql) { return add(id, database, Status::Runs, sql); }
    // Routes a literal through u8 first so it lands in the QString overload.
    Table& runs(const char* id, const char* database, const char* sql) { return runs(id, database, u8(sql)); }
    Table& runs(const char* id, const char* database, const Call& call) { return add(id, database, Status::Runs, call); }
    // Only runs takes a Bound; there is no notYet form for bound statements.
    Table& runs(const char* id, const char* database, const Bound& bound) { return add(id, database, Status::Runs, bound); }
    // Same as runs, but the row's status is Status::NotYet.
    Table& notYet(const char* id, const char* database, const QString& sql) { return add(id, database, Status::NotYet, sql); }
    Table& notYet(const char* id, const char* database, const char* sql) { return notYet(id, database, u8(sql)); }
    Table& notYet(const char* id, const char* database, const Call& call) { return add(id, database, Status::NotYet, call); }
    // Stores the id of another row on the last row added; the rows that use it name the row that
    // creates the temporary table they read.
    Table& after(const char* id)
    {
        rows_.back().after = u8(id);
        return *this;
    }
    // Stores an expected result text on the last row added, for example the identifier 11.1010
    // that the location lookup returns.
    Table& answer(const char* value)
    {
        rows_.back().answer = u8(value);
        return *this;
    }
    // Moves the rows out. Call it once, after the last row, since the table's own vector is left
    // moved-from.
    std::vector<SqlText> take() { return std::move(rows_); }

private:
    // Every other add ends in this overload. It fills id, database, status and text, and leaves
    // kind and arguments at the SqlText defaults.
    Table& add(const char* id, const char* database, Status status, const QString& sql)
    {
        SqlText row;
        row.id = u8(id);
        row.database = u8(database);
        row.status = status;
        row.sql = sql;
        rows_.push_back(std::move(row));
        return *this;
    }
    // Adds the row through the text overload, then marks it as a call and copies the argument
    // list, so the procedure name becomes the row's sql.
    Table& add(const char* id, const char* database, Status status, const Call& call)
    {
        add(id, database, status, call.procedure);
        rows_.back().kind = Kind::Call;
        rows_.back().arguments = call.arguments;
        return *this;
    }
    // Like the call overload, but marks the row Kind::Bound and stores the bound values.
    Table& add(const char* id, const char* database, Status status, const Bound& bound)
    {
        add(id, database, status, bound.sql);
        rows_.back().kind = Kind::Bound;
        rows_.back().arguments = bound.arguments;
        return *this;
    }
    // Rows in the order they were added. findText and findSent scan in this order, so an earlier
    // row wins over a later identical one.
    std::vector<SqlText> rows_;
};

// A call's arguments written out: T-SQL literals, and kOutput for the outputs.
Call call(const char* procedure, std::initializer_list<const char*> arguments)
{
    // Each argument is converted on its own. An empty list gives a call with no arguments, which
    // only matches a traced call with no values.
    Call c{u8(procedure), {}};
    for (const char* argument : arguments)
        c.arguments << u8(argument);
    return c;
}

// Stands for an output parameter in the argument lists built with call. For example,
// _sp_GetAppUserInfo gets six entries, of which the last four are this marker.
constexpr const char* kOut = "OUTPUT";

// The session the samples log in as: user 42 at the Tehran head office.
constexpr const char* kIdentifier = "0.1010";
// Passed through quoted, so it appears in the log call as an N'…' literal.
constexpr const char* kUserName = "علي محمدي";
constexpr const char* kWindowsUser = "user42";
// The leading space is part of the logged value and must stay, since the argument is compared
// exactly.
constexpr const char* kMainCaption = " سيستم گزارشات مديريتي - دفتر مركزي وسلان - تهران - embedded";

// Turns text into a T-SQL Unicode literal: each single quote is doubled and the result is wrapped
// in N'…'. For example, it's becomes N'it''s', and an empty string becomes N''.
QString quoted(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("N'") + escaped + QLatin1Char('\'');
}

// LogActivity's call of _Logs_Insert; every call of the program passes status -1,
// written as code 4.
Call logActivity(const char* kind, const char* key, const char* name, const char* value1 = "",
                 const char* name2 = "", const char* value2 = "")
{
    // Builds the fifteen arguments in call order: the identifier, user 42, the quoted user and
    // Windows names, NULL, the quoted kind and key, status code 4, the quoted name and three
    // values, the fixed 102 (the same id the start-up query reads from CompanyApp) and 0, then the
    // identifier again, unquoted. Omitted optional values still appear, as N''.
    return Call{QStringLiteral("_Logs_Insert"),
                {u8(kIdentifier), QStringLiteral("42"), quoted(u8(kUserName)), quoted(u8(kWindowsUser)),
                 QStringLiteral("NULL"), quoted(u8(kind)), quoted(u8(key)), QStringLiteral("4"), quoted(u8(name)),
                 quoted(u8(value1)), quoted(u8(name2)), quoted(u8(value2)), QStringLiteral("102"), QStringLiteral("0"),
                 u8(kIdentifier)}};
}

// Opening an analytical window from the menu: its name as the kind, key 1000.
Call logOlap(const char* window, const char* menuCaption) { return logActivity(window, "1000", menuCaption); }

// The sales totals of the monitoring window, joined from its pieces as the window
// joins them: grouping list, O columns, F or forecast columns, inner list, tail.
QString macroSales(const char* grouping, const char* tail, bool estimate)
{
    // The grouping list comes first so the grouped columns lead the result; every later piece
    // starts with a comma for that reason.
    QString sql = QStringLiteral("Select ") + u8(grouping);
    // Sums of the typeCode 0 columns built by the inner list below; the O suffix in each alias
    // marks them.
    sql += u8(",sum(OAmount_Last0) as [تعداد-ماه گذشته-O],sum(NetPrice_OAmount_Last0) as [ريال-ماه گذشته-O],"
              "sum(GrassWeight_Last0) as [وزن ناخالص ماه گذشته-O]");
    sql += u8(",sum(NetWeight_Last0) as [وزن خالص ماه گذشته-O],sum(OAmount_Current0) as [تعداد-ماه جاري-O],"
              "sum(NetPrice_OAmount_Current0) as [ريال-ماه جاري-O],sum(GrassWeight_Current0) as [وزن ناخالص-ماه جاري-O],"
              "sum(NetWeight_Current0) as [وزن خالص-ماه جاري-O]");
    // Without estimates, the typeCode 1 sums follow in the same order as the O block. With
    // estimates, that block is replaced by forecast sums, the F sums and realization percentages.
    if (!estimate) {
        sql += u8(",sum(OAmount_Last1) as [تعداد-ماه گذشته-F],sum(NetPrice_OAmount_Last1) as [ريال-ماه گذشته-F],"
                  "sum(GrassWeight_Last1) as [وزن ناخالص ماه گذشته-F]");
        sql += u8(",sum(NetWeight_Last1) as [وزن خالص ماه گذشته-F],sum(OAmount_Current1) as [تعداد-ماه جاري-F],"
                  "sum(NetPrice_OAmount_Current1) as [ريال-ماه جاري-F],sum(GrassWeight_Current1) as [وزن ناخالص-ماه جاري-F],"
                  "sum(NetWeight_Current1) as [وزن خالص-ماه جاري-F]");
    } else {
        // Each percentage divides only when Isnull of the forecast sum is above 0, and is 0
        // otherwise, so a missing or zero forecast never causes a division by zero.
        sql += u8(",SUM(EstNum_Last)As [تعداد-پيش بيني ماه گذشته],Sum(OAmount_Last1) as [تعداد-ماه گذشته-F], "
                  "Case When Isnull(SUM(EstNum_Last),0)>0 Then Sum(OAmount_Last1)/SUM(EstNum_Last)*100 Else 0 End "
                  "As [درصد تحقق-تعداد-ماه گذشته],SUM(EstPrice_Last) As [ريال-پيش بيني ماه گذشته],"
                  "sum(NetPrice_OAmount_Last1) as [ريال-ماه گذشته-F],Case When Isnull(SUM(EstPrice_Last),0)>0 Then "
                  "sum(NetPrice_OAmount_Last1)/SUM(EstPrice_Last)* 100 Else 0 End As [درصد تحقق-ريال-ماه گذشته],"
                  "sum(GrassWeight_Last1) as [وزن ناخالص ماه گذشته-F]");
        sql += u8(",sum(NetWeight_Last1) as [وزن خالص ماه گذشته-F],SUM(EstNum_Current) As [تعداد-پيش بيني ماه جاري],"
                  "sum(OAmount_Current1) as [تعداد-ماه جاري-F],Case When Isnull(SUM(EstNum_Current),0)>0 Then "
                  "Sum(OAmount_Current1)/SUM(EstNum_Current)*100 Else 0 End As [درصد تحقق-تعداد-ماه جاري],"
                  "SUM(EstPrice_Current) As [ريال-پيش بيني ماه جاري],Sum(NetPrice_OAmount_Current1) AS [ريال-ماه جاري-F],"
                  "Case When Isnull(SUM(EstPrice_Current),0)>0 Then  sum(NetPrice_OAmount_Current1)/SUM(EstPrice_Current)*100 "
                  "Else 0 End As [درصد تحقق-ريال-ماه جاري],sum(GrassWeight_Current1) as [وزن ناخالص-ماه جاري-F],"
                  "sum(NetWeight_Current1) as [وزن خالص-ماه جاري-F]");
    }
    // Opens the derived table that the tail closes with its alias. The inner select turns each
    // figure into a pair of columns split by typeCode.
    sql += QStringLiteral(" From ( Select ");
    sql += QStringLiteral("CityName,TypeName,PtypeDesc , CustCatDesc ");
    // The eight figures in the order the outer sums name them. The loop emits all eight for code 0
    // and then all eight for code 1, sixteen columns in all.
    const char* const figures[] = {"OAmount_Last", "NetPrice_OAmount_Last", "GrassWeight_Last", "NetWeight_Last",
                                   "OAmount_Current", "NetPrice_OAmount_Current", "GrassWeight_Current", "NetWeight_Current"};
    // QString::arg fills %1 with the code and %2 with the figure. So code 1 with NetWeight_Current
    // gives ",case when typeCode = 1 then NetWeight_Current Else 0 End as NetWeight_Current1", the
    // name the outer sum reads.
    for (const char* code : {"0", "1"})
        for (const char* figure : figures)
            sql += QStringLiteral(",case when typeCode = %1 then %2 Else 0 End as %2%1").arg(u8(code), u8(figure));
    // The forecast columns pass through unsplit, and only when the outer list sums them.
    if (estimate)
        sql += QStringLiteral(" ,EstNum_Last, EstNum_Current ,EstPrice_Last, EstPrice_Current ");
    // Closes the derived table; the tail supplies the " as T Group By …" that names it.
    sql += QStringLiteral(" from cumulative_SaleFact2 with(Nolock)) ");
    sql += u8(tail);
    return sql;
}

// One grouping option of the monitoring window. The option name goes into the row id, the list
// leads the outer select, and the tail holds the alias, GROUP BY and ORDER BY over the same
// columns in the same order.
struct Grouping {
    const char* option;
    const char* list;
    const char* tail;
};

// Five options; the loop in build crosses them with the estimate flag, giving ten rows.
const Grouping kMacroGroupings[] = {
    {"Opt_JustCity", "CityName As [شركت/شعبه]", " as T Group By CityName order by CityName"},
    {"Opt_CityCustCat", "CityName As [شركت/شعبه],CustCatDesc As [گروه مشتريان]",
     " as T Group By CityName,CustCatDesc order by CityName,CustCatDesc"},
    {"Opt_JustPtype", "PtypeDesc As [گروه كالا]", " as T Group By PtypeDesc order by PtypeDesc"},
    {"Opt_CityPtype", "CityName As [شركت/شعبه],PtypeDesc As [گروه كالا]",
     " as T Group By CityName,PtypeDesc order by CityName,PtypeDesc"},
    {"Opt_PtypeCity", "PtypeDesc As [گروه كالا],CityName As [شركت/شعبه]",
     " as T Group By PtypeDesc,CityName order by PtypeDesc,CityName"},
};

// The data view of the comparison tree: the library's SELECT over vw_Production with
// the fields of the column order, the window's filter and its fixed order.
const char* const kTreeSubjectFields =
    "ProductID, ProductName, Brand, JYear, S0, P1, P2, P3, P4, S1, SaleStock, Desired, StockPercent, F1, F2, F3, F4";
// The same seventeen fields as the subject order, with each F column placed right after its P
// column.
const char* const kTreeTimeFields =
    "ProductID, ProductName, Brand, JYear, S0, P1, F1, P2, F2, P3, F3, P4, F4, S1, SaleStock, Desired, StockPercent";

// Joins fields and filter with fixed spacing. Because the filters carry their own padding, the
// default filter gives "... WHERE  1 = 1  ORDER BY ..." with doubled spaces, which the traced text
// must reproduce exactly.
QString treeView(const char* fields, const char* filter)
{
    return QStringLiteral("SELECT ") + u8(fields) + QStringLiteral(" FROM vw_Production WHERE ") + u8(filter)
           + QStringLiteral(" ORDER BY ProductID, ProductName, Brand, JYear");
}

// Totals per year. The stock percentage converts the sale stock to decimal(18,6) before dividing,
// so fractional digits survive, and then rounds to two places. NULLIF turns a zero desired total
// into NULL, so the percentage comes out NULL rather than failing.
const char* const kTreeSumSubject =
    " SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(P2) AS P2, SUM(P3) AS P3, SUM(P4) AS P4, SUM(S1) AS S1, "
    "SUM(SaleStock) AS SaleStock, "
    " SUM(Desired) AS Desired, convert(decimal(18,2) , ROUND(CONVERT(decimal(18,6), SUM(SaleStock)) / "
    "NULLIF(SUM(Desired), 0) * 100.0, 2)) AS StockPercent, SUM(F1) AS F1, SUM(F2) AS F2, SUM(F3) AS F3, SUM(F4) AS F4 ";
// The time order of the same totals, with each F sum after its P sum. It ends at StockPercent with
// no trailing space; treeSum's own leading space separates it from FROM.
const char* const kTreeSumTime =
    " SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(F1) AS F1, SUM(P2) AS P2, SUM(F2) AS F2, SUM(P3) AS P3, "
    "SUM(F3) AS F3, SUM(P4) AS P4, SUM(F4) AS F4 , SUM(S1) AS S1, SUM(SaleStock) AS SaleStock, "
    " SUM(Desired) AS Desired, convert(decimal(18,2) , ROUND(CONVERT(decimal(18,6), SUM(SaleStock)) / "
    "NULLIF(SUM(Desired), 0) * 100.0, 2)) AS StockPercent";

// The two spaces after vw_Production and around GROUP BY are part of the expected text; altering
// them stops the traced statement from matching.
QString treeSum(const char* selectList, const char* filter)
{
    return u8(selectList) + QStringLiteral(" FROM vw_Production  WHERE ") + u8(filter)
           + QStringLiteral("  GROUP BY JYear  ORDER BY JYear ");
}

// A filter with every part the tree window appends, in its order.
const char* const kTreeFilterAll = " 1 = 1 ";
// Each condition is appended with two leading spaces after the " 1 = 1 " base, and the expected
// text keeps that spacing.
const char* const kTreeFilterRedNosarNow = " 1 = 1  AND StockPercent < 40  AND Brand Like 'پخش نوسار'  AND JYear =  1405";
const char* const kTreeFilterBlueMirtashOld =
    " 1 = 1  AND StockPercent >= 130  AND Brand Like 'ميرتاش پخش'  AND JYear =  1404";
// Only the stock condition, ending in a space like the base filter.
const char* const kTreeFilterRedYellow = " 1 = 1  AND StockPercent < 60 ";

std::vector<SqlText> build()
{
    // Rows are compared with traced statements by exact string equality on the text. Every space,
    // letter case and \r\n in the literals below is therefore significant; only the database name
    // is compared without case.
    Table t;

    // --- Start-up and the main window --------------------------------------------
    t.runs("OpenSecurityConnections.CompanyApp", "VeslanSecurity",
           " SELECT Active From CompanyApp Where CompanyAppID = 102")
        .answer("True");
    // The space after Preferences is part of the text.
    t.runs("LoadPreferences", "Reporting", "SELECT PreferenceKey,PrefSerial,PrefInt1Value,PrefvarcharValue FROM Preferences ");

    // --- Login -------------------------------------------------------------------
    t.runs("LoginUser._sp_GetAppUserInfo", "VeslanSecurity",
           call("_sp_GetAppUserInfo", {"62", "42", kOut, kOut, kOut, kOut}));
    // The only bound statement: its argument list holds the value bound to the single ?.
    t.runs("VerifyUser", "VeslanSecurity", Bound{u8("SELECT PasswordHash FROM AppUser WHERE UserID = ?"), {u8("42")}});
    // Output parameters appear as kOut, because for calls sentArguments writes every non-input
    // value as the output marker instead of its value.
    t.runs("LoginUser._sp_Count_SystemLocation", "Common", call("_sp_Count_SystemLocation", {"62", "42", kOut}));
    t.runs("LoginUser._sp_GetSystemLocationInfo", "Common", call("_sp_GetSystemLocationInfo", {"62", "42", kOut, kOut}));
    // The answer is the identifier that the following rows pass as 11.1010 to _sp_GetIdentifier
    // and the other lookups.
    t.runs("frmUserSystemLocation.Form_Load", "Common",
           "Select * from V_UserSystemLocation WHERE UserId = 42 AND SystemNO = 62 ORDER BY SystemLocationSN ")
        .answer("11.1010");
    // The same query narrowed by CompanyNo = 31, with its own answer.
    t.runs("frmUserSystemLocation.Form_Load.CommandLineCompany", "Common",
           "Select * from V_UserSystemLocation WHERE UserId = 42 AND SystemNO = 62 AND CompanyNo = 31 "
           "ORDER BY SystemLocationSN ")
        .answer("21.1010");
    t.runs("LoginUser._sp_GetIdentifier", "Common", call("_sp_GetIdentifier", {"11.1010", kOut}));
    t.runs("LoginUser._sp_GetCompanyID_A2", "Common", call("_sp_GetCompanyID_A2", {"11.1010", kOut, kOut}));
    t.runs("frmAccess.RefreshAccess", "Common", call("_spv_SystemUserAccess", {"62", "42", "11.1010"}))
        .answer("mnuGozareshha");
    // Nine output parameters follow the identifier and N'Main'. That string argument is written
    // already quoted, not passed through quoted.
    t.runs("MakeConnection._sp_GetConnectionInfo", "Common",
           call("_sp_GetConnectionInfo", {"11.1010", "N'Main'", kOut, kOut, kOut, kOut, kOut, kOut, kOut, kOut, kOut}));

    // --- Batch forms that later windows send, on procedures the servers have now ----
    t.runs("BatchForm.BareProcedureName", "Common", "_sp_Count_SystemLocation 62, 42, NULL");
    // Drops and recreates #Access in one batch. The two rows after it read the same temporary
    // table, so they point back with after.
    t.runs("BatchForm.DropAndCreateTemp", "Reporting",
           "If (Select object_id('Tempdb..#Access')) is not null drop table #Access Create Table #Access "
           "( Name Varchar(100), Sharh NVarchar(200), Enabled Bit, Ins Bit, Upd Bit, Del Bit )");
    // Fills #Access from a procedure reached through a linked server, so it names the
    // table-creating row as its prerequisite.
    t.runs("BatchForm.InsertExecThroughLinkedServer", "Reporting",
           "Insert into #Access Exec HEADOFFICE.Common.dbo._spv_SystemUserAccess 62, 42, 11.1010")
        .after("BatchForm.DropAndCreateTemp");
    // Chained to the insert rather than the create, since it reads the rows the insert adds.
    t.runs("BatchForm.SelectFromTemp", "Reporting", "Select Top 1 Name From #Access with(Nolock) Order By Name")
        .after("BatchForm.InsertExecThroughLinkedServer");

    // --- Main window: activity log and clock watch ------------------------------
    t.runs("mdiMain.After_Login.LogActivity", "Reporting",
           logActivity("Login", "0", "mdiMain", kMainCaption, "Version", "1.0.0"));
    // CONVERT style 20 gives yyyy-mm-dd hh:mi:ss, and char(12) keeps only the first twelve
    // characters, which the answer shows.
    t.runs("ServerJalaliDate", "Reporting", "SELECT CONVERT(char(12), GETDATE(), 20) AS SysDate").answer("2026-07-06 0");
    // Passes two date texts as value1 and name2, leaving value2 empty so it is sent as N''.
    t.runs("mdiMain.tmrCheckDate_Timer.LogActivity.Date", "Reporting",
           logActivity("Date", "0", "SysDate", "1405/04/14", "1405/04/15"));
    // Builds month/day/year without zero padding, so the answer has single-digit parts.
    t.runs("ServerGregorianDate", "Reporting",
           "SELECT cast(month(getdate()) as varchar(2)) + '/' +   cast(day(getdate()) as varChar(2) ) + '/'+  "
           "cast(year(getdate()) as varChar(4)) AS SysDate")
        .answer("7/6/2026");
    // Style 8 gives hh:mi:ss in exactly eight characters.
    t.runs("ServerTime", "Reporting", "SELECT CONVERT(char(8),GETDATE(), 8) AS SysTime").answer("08:03:27");
    t.runs("mdiMain.tmrCheckDate_Timer.LogActivity.Time", "Reporting", logActivity("Time", "0", "Time", "08:01", "08:03"));
    // Logout passes only the caption, so name2 and value2 default to empty and are sent as N''.
    t.runs("mdiMain.Form_Unload.LogActivity", "Reporting", logActivity("Logout", "0", "mdiMain", kMainCaption));

    // --- Saved filters and printed reports, behind every data view ---------------
    t.runs("frmFilter.Form_Load", "Reporting",
             "SELECT FilterNameSN, Name, UserID, DataViewID, FilterClip FROM tFilterName "
             "WHERE tFilterName.UserID = 42 AND tFilterName.DataViewID = 'frmReportTree'");
    // Application 62 and company 23 are fixed in the text; any other values would need a different
    // row.
    t.runs("CReportMan.GetReportInfo", "VeslanSecurity",
             " SELECT TOP 1 RepPar.Title, RepPar.Sign, RepPar.Copies, RepPar.ISONo  FROM AppRep INNER JOIN RepPar ON "
             "AppRep.AppRepID = RepPar.AppRepID  WHERE (AppRep.ApplicationID = 62 )  AND (AppRep.ReportName = "
             "'rptPublic')  AND (RepPar.ExecDate <= dbo.JToday(GETDATE(), ''))  AND (RepPar.CompanyID = 23 )  ORDER BY "
             "RepPar.ExecDate DESC ");

    // --- گزارشات عمومي: production and sales comparison tree ----------------------
    t.runs("frmReportTree.cmdOk", "Reporting", treeView(kTreeSubjectFields, kTreeFilterAll));
    // The only tree-view row using the time field order, paired with the filter on stock below 40
    // for one brand and year.
    t.runs("frmReportTree.cmdOk.RedNosarThisYear", "Reporting", treeView(kTreeTimeFields, kTreeFilterRedNosarNow));
    t.runs("frmReportTree.cmdOk.BlueMirtashLastYear", "Reporting", treeView(kTreeSubjectFields, kTreeFilterBlueMirtashOld));
    t.runs("frmReportTree.cmdOk.RedYellow", "Reporting", treeView(kTreeSubjectFields, kTreeFilterRedYellow));
    // N'Production' is written already quoted, followed by one output.
    t.runs("frmReportTree.cmdOk._sp_GetLastExec", "Reporting", call("_sp_GetLastExec", {"N'Production'", kOut}));
    // The logged caption, including its double space and the data's date and time, is compared as
    // written.
    t.runs("mnuStartReportTree_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "frmReportTree",
                       "گزارش مقايسه  توليد و فروش - بر حسب اطلاعات بدست آمده در تاريخ: 1405/04/15 ساعت: 06:30:00"));
    t.runs("frmReportTree_Sum.ShowGrid", "Reporting", treeSum(kTreeSumSubject, kTreeFilterAll));
    // Totals with the time select list and the same filter as the time-ordered view.
    t.runs("frmReportTree_Sum.ShowGrid.RedNosarThisYear", "Reporting", treeSum(kTreeSumTime, kTreeFilterRedNosarNow));
    // The totals' year of پخش نوسار whose desired stock sums to 0: no percentage.
    t.runs("frmReportTree_Sum.ShowGrid.NosarLastYear", "Reporting",
           treeSum(kTreeSumSubject, " 1 = 1  AND Brand Like 'پخش نوسار'  AND JYear =  1404"))
        .answer("1404");

    // --- Forecast against actual sales graph ---------------------------------------
    t.notYet("frmGraphPS.Form_Load.Years", "Reporting", "SELECT Years , Years From Years ORDER BY Years");
    t.notYet("frmGraphPS.Form_Load.Months", "Reporting", "SELECT ID , Caption From Months ORDER BY ID");
    // Drop and create are separated by \r\n inside one batch, so the line breaks belong to the
    // expected text.
    t.notYet("frmGraphPS.cmdTaeed.CreateTable", "Reporting",
             "if (select object_id('tempdb.dbo.#tmp_SP_SaleByProduct'))  is not null \r\n"
             "drop table dbo.#tmp_SP_SaleByProduct \r\n"
             " CREATE TABLE dbo.#tmp_SP_SaleByProduct ( \r\n"
             " tRow INT Primary Key Identity(1,1) , tKalaName Varchar(200) , tKalaCode Varchar(15) , \r\n"
             " tSaleMeghdar Decimal(18,0) , tPBSaleMeghdar Decimal(18,0) )");
    // Fills the temporary table created by the row it points at; the two month bounds are N''
    // literals.
    t.notYet("frmGraphPS.cmdTaeed._SP_SaleByProduct", "Reporting", call("_SP_SaleByProduct", {"N'0501'", "N'0504'"}))
        .after("frmGraphPS.cmdTaeed.CreateTable");
    // Reads the whole table in tRow order; the paging rows read ten-row slices of it by tRow.
    t.notYet("frmGraphPS.cmdTaeed.RecordCount", "Reporting",
             "SELECT tKalaCode , tSaleMeghdar , tPBSaleMeghdar  FROM dbo.#tmp_SP_SaleByProduct  ORDER BY tRow ")
        .after("frmGraphPS.cmdTaeed.CreateTable");
    // Second page of ten: tRow Between 11 AND 20, bounds inclusive.
    t.notYet("frmGraphPS.MakeRst", "Reporting",
             "SELECT tKalaCode , tSaleMeghdar , tPBSaleMeghdar  FROM dbo.#tmp_SP_SaleByProduct  "
             "Where tRow Between 11 AND 20 ORDER BY tRow ")
        .after("frmGraphPS.cmdTaeed.CreateTable");
    // The second argument is 0 here and 1 in the production graph's lookup.
    t.notYet("frmGraphPS.GetKalaName", "Reporting", call("_sp_GetKalaName", {"N'100101'", "0", kOut}));
    t.runs("mnuGraphPish_Foroosh_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "frmGraphPS", "نمودار مقايسه اي پيش بيني فروش و فروش واقعي"));
    // Differs from the graph's create-table batch only in spacing: a single space before is not
    // null, and no leading space before CREATE. It therefore needs its own row.
    t.notYet("frmFilterGraphSP.cmdTaeed.CreateTable", "Reporting",
             "if (select object_id('tempdb.dbo.#tmp_SP_SaleByProduct')) is not null \r\n"
             "drop table dbo.#tmp_SP_SaleByProduct \r\n"
             "CREATE TABLE dbo.#tmp_SP_SaleByProduct ( \r\n"
             "tRow INT Primary Key Identity(1,1) , tKalaName Varchar(200) , tKalaCode Varchar(15) , \r\n"
             "tSaleMeghdar Decimal(18,0) , tPBSaleMeghdar Decimal(18,0) )");
    // A single space before FROM where the graph's row has two; a separate row for the same
    // reason.
    t.notYet("frmFilterGraphSP.cmdTaeed.RecordCount", "Reporting",
             "SELECT tKalaCode , tSaleMeghdar , tPBSaleMeghdar FROM dbo.#tmp_SP_SaleByProduct  ORDER BY tRow ")
        .after("frmFilterGraphSP.cmdTaeed.CreateTable");
    // First page: tRow 1 to 10.
    t.notYet("frmFilterGraphSP.cmdTaeed.MakeRst", "Reporting",
             "SELECT tKalaCode , tSaleMeghdar , tPBSaleMeghdar FROM dbo.#tmp_SP_SaleByProduct  "
             "Where tRow Between 1 AND 10 ORDER BY tRow ")
        .after("frmFilterGraphSP.cmdTaeed.CreateTable");

    // --- Forecast, production and sales graph ------------------------------------
    t.notYet("frmGraphPB_Tolid_Sale.Form_Load.Products", "Reporting", "SELECT * From vw_Products ORDER BY ProductID");
    // Like the other create-table batches, it drops first, so a second run in the same session
    // does not fail on an existing temporary table.
    t.notYet("frmGraphPB_Tolid_Sale.cmdTaeed.CreateTable", "Reporting",
             "if (select object_id('tempdb.dbo.#tmp_SP_PishBini_Tolid_Sale')) is not null \r\n"
             "drop table dbo.#tmp_SP_PishBini_Tolid_Sale \r\n"
             "CREATE TABLE dbo.#tmp_SP_PishBini_Tolid_Sale ( \r\n"
             "tRow INT Primary Key Identity(1,1) , YearMonth Varchar(10) , \r\n"
             "PBSale Decimal(18,0) , PTolid Decimal(18,0) , PSale Decimal(18,0) )");
    // The product code is unquoted; the two month bounds are N'' literals.
    t.notYet("frmGraphPB_Tolid_Sale.cmdTaeed._SP_PishBini_Tolid_Sale", "Reporting",
             call("_SP_PishBini_Tolid_Sale", {"100101", "N'0501'", "N'0504'"}))
        .after("frmGraphPB_Tolid_Sale.cmdTaeed.CreateTable");
    t.notYet("frmGraphPB_Tolid_Sale.MakeRst", "Reporting",
             " SELECT YearMonth , PBSale , PTolid , PSale  FROM dbo.#tmp_SP_PishBini_Tolid_Sale  ORDER BY tRow ")
        .after("frmGraphPB_Tolid_Sale.cmdTaeed.CreateTable");
    t.runs("mnuGraphPB_Tolid_Sale_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "frmGraphPB_Tolid_Sale", "نمودار مقايسه اي پيش بيني فروش ، توليد و  فروش واقعي"));

    // --- Plan discrepancy and the production plan graph --------------------------
    t.notYet("frmFMoghaierat.Form_Load.dbcFactory", "Reporting",
             "Select FactorySN , Name  From ProductPlanning.dbo.pFactory where AnbarSN is not null Order By Name");
    // ORDER BY 2 sorts by the formatted date column, descending.
    t.notYet("frmFMoghaierat.dbcFromDate", "Reporting",
             "SELECT DISTINCT fDate , dbo.fnc_ShowDate(fDate) As fDate1 FROM ProductPlanning.dbo.pTolidTitle pTolidTitle "
             "WHERE pTolidTitle.FactorySN = 1 ORDER BY 2 DESC");
    t.notYet("frmFMoghaierat.dbcTaDate", "Reporting",
             "SELECT DISTINCT tDate, dbo.fnc_ShowDate(tDate) As tDate1 FROM ProductPlanning.dbo.pTolidTitle pTolidTitle "
             "WHERE pTolidTitle.FactorySN = 1 ORDER BY 2 DESC");
    // The ISNULL defaults keep the concatenation from turning NULL when a number, date or
    // description is missing. The date parts are cut from the six-character date texts with LEFT,
    // SUBSTRING and RIGHT.
    t.notYet("frmFMoghaierat.dbcBarname", "Reporting",
             "SELECT 'برنامه شماره ' + ISNULL(Convert(Varchar(10),pTolidTitle.Shomare), '?') + ' - ' +  "
             "' نسخه ' + Convert(Varchar(10),pTolidTitle.Version) +  ' - ' + ISNULL(pFactory.Name, ' ') + ' _ ' + 'از ' + "
             "LEFT(ISNULL(pTolidTitle.fDate,'000000'),2) + '/' +  SUBSTRING(ISNULL(pTolidTitle.fDate,'000000'),3,2) + "
             "'/' + RIGHT(ISNULL(pTolidTitle.fDate,'00'),2) + ' تا ' + LEFT(ISNULL(pTolidTitle.tDate,'000000'),2) + '/' +  "
             "SUBSTRING(ISNULL(pTolidTitle.tDate,'000000'),3,2) + '/' + RIGHT(ISNULL(pTolidTitle.tDate,'00'),2) + ' _ ' + "
             "ISNULL(pTolidTitle.Description, '') AS Name , pTolidTitle.TolidTitleID FROM productplanning..pTolidTitle "
             "pTolidTitle INNER JOIN productplanning..pFactory  pFactory  ON pTolidTitle.FactorySN =  pFactory.FactorySN "
             "WHERE pTolidTitle.FactorySN = 1  And Status = 1 ORDER BY pTolidTitle.Shomare Desc");
    // Identity without seed and step here, unlike the other temporary tables.
    t.notYet("frmFMoghaierat.cmdTaeed.CreateTable", "Reporting",
             "if (select object_id('tempdb.dbo.#tmp_Nemoodar_Barname_Tolid_PishBini')) is not null \r\n"
             "drop table dbo.#tmp_Nemoodar_Barname_Tolid_PishBini \r\n"
             "CREATE TABLE dbo.#tmp_Nemoodar_Barname_Tolid_PishBini ( \r\n"
             "tRow INT Primary Key Identity , tKalaName Varchar(200) , tKalaCode Varchar(15) , \r\n"
             "tBarnameMeghdar Decimal(18,0) , tTolidMeghdar Decimal(18,0) , PishBini Decimal(18,0) )");
    // A batch that starts with a procedure name.
    t.notYet("frmFMoghaierat.cmdTaeed.ByPlan", "Reporting", "productplanning.dbo._sp_Nemoodar_Barname_Tolid_PishBini 12,1,-1,-1")
        .after("frmFMoghaierat.cmdTaeed.CreateTable");
    // Passes 0 in place of the plan number and two date values in place of the -1s that ByPlan
    // sends.
    t.notYet("frmFMoghaierat.cmdTaeed.ByDate", "Reporting",
             "productplanning.dbo._sp_Nemoodar_Barname_Tolid_PishBini 0,1,050101,050131")
        .after("frmFMoghaierat.cmdTaeed.CreateTable");
    // Reads the first ten rows with no ORDER BY.
    t.notYet("frmFMoghaierat.cmdTaeed.Chart", "Reporting",
             "SELECT TOP 10 tKalaCode , tBarnameMeghdar , tTolidMeghdar , PishBini FROM "
             "dbo.#tmp_Nemoodar_Barname_Tolid_PishBini ")
        .after("frmFMoghaierat.cmdTaeed.CreateTable");
    t.notYet("dsrTolidGraph.Detail_Format", "Reporting",
             "select Top 10 *  FROM dbo.#tmp_Nemoodar_Barname_Tolid_PishBini  order by TkalaCode")
        .after("frmFMoghaierat.cmdTaeed.CreateTable");
    t.runs("mnuGraphPB_BT_Tolid_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "frmFMoghaierat", "گزارش مغايرت توليد و برنامه توليد"));
    // Paging rows read tRow ranges with inclusive BETWEEN bounds.
    t.notYet("frmTolidGraph.cmdPage.Next", "Reporting",
             "SELECT tKalaCode , tBarnameMeghdar , tTolidMeghdar , PishBini FROM dbo.#tmp_Nemoodar_Barname_Tolid_PishBini "
             "WHERE tRow BETWEEN 10 And 20 Order by tKalaCode")
        .after("frmFMoghaierat.cmdTaeed.CreateTable");
    t.notYet("frmTolidGraph.cmdPage.Back", "Reporting",
             "SELECT tKalaCode , tBarnameMeghdar , tTolidMeghdar , PishBini FROM dbo.#tmp_Nemoodar_Barname_Tolid_PishBini "
             "WHERE tRow BETWEEN -10 And 0 Order by tKalaCode")
        .after("frmFMoghaierat.cmdTaeed.CreateTable");
    t.notYet("dsrTolidGraph.Detail_Format.Page", "Reporting",
             "SELECT * FROM dbo.#tmp_Nemoodar_Barname_Tolid_PishBini WHERE tRow BETWEEN 10 And 20")
        .after("frmFMoghaierat.cmdTaeed.CreateTable");
    t.notYet("frmTolidGraph.GetKalaName", "Reporting", call("_sp_GetKalaName", {"N'100101'", "1", kOut}));

    // --- Sales and shipping plans against actuals --------------------------------
    t.runs("Frm_Rpt_EstimateuntilHaml.FillBrandList", "Reporting",
             "select NoemahsoolSn,Dsc from anbar..aNoeMahsool ORDER BY dsc");
    // in (50) compares the first two characters of the group code with the number 50.
    t.runs("Frm_Rpt_EstimateuntilHaml.FillCombo.Groups", "Reporting",
             "SELECT GorooheKalaCode, GorooheKalaCode + ' - ' + dsc Name  From anbar..aGorooheKala where  "
             "Left(GorooheKalaCode,2)  in (50)  order by Left(GorooheKalaCode,2)  ");
    t.runs("Frm_Rpt_EstimateuntilHaml.FillCombo.Products", "Reporting",
             "SELECT KalaCode,Convert(Varchar,KalaCode) + ' - ' + dsc as Name  From anbar..aKala where  Forooshcode is not null");
    // Twelve arguments. The branch list is one quoted text with spaces inside, ' 12 , 15', and
    // must match character for character.
    t.runs("Frm_Rpt_EstimateuntilHaml.CmdTaj2", "Reporting",
             "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,4,050431,0,0,0,' 12 , 15','0','0','0','0',0");
    // The Ranges variant fills in the product and group code ranges and the flags that the first
    // row leaves at 0.
    t.runs("Frm_Rpt_EstimateuntilHaml.CmdTaj2.Ranges", "Reporting",
             "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 05,12,051229,1,1,2,' 3','5001001','5009002','5001','5009',1");
    t.runs("Mnu_RptEstimateToHaml_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "Frm_Rpt_EstimateuntilHaml", "گزارش مقايسه اي برنامه هاي فروش و حمل با عملكرد واقعي"));

    // --- Purchase prices of two periods ------------------------------------------
    t.notYet("frmRGheymatDiff.Form_Load.lstAnbar", "Reporting",
             "SELECT  TarakoneshID, Dsc  From vw_aTarakonesh   Where [Input] = 1 AND TarakoneshID NOT IN (80 , 81) AND "
             "TarakoneshID IN (1 , 2, 3 , 5 , 7 , 8 , 10 , 11 , 18 )  ORDER BY TarakoneshID ");
    // The runs of spaces between columns are part of the expected text.
    t.notYet("frmRGheymatDiff.cmdOk.CreateTable", "Reporting",
             "if (select object_id('tempdb.dbo.#tmp_sp_GheymatDiff')) is not null \r\n"
             "drop table dbo.#tmp_sp_GheymatDiff \r\n"
             "CREATE TABLE dbo.#tmp_sp_GheymatDiff ( \r\n"
             " KalaSN    decimal(18,3) ,  KalaCode  varchar(20) ,  kalaDsc   varchar (1000) ,  SumTedad1 decimal(18,3) ,  "
             "SumRial1  decimal(18,3) ,  Nerkh1    decimal(18,3) ,  SumTedad2 decimal(18,3) ,  SumRial2  decimal(18,3) ,  "
             "Nerkh2    decimal(18,3) ,  Khardi2BaNerkh1 decimal(18,3) ,  SarfeJooie      decimal(18,3) )");
    // Five N'' literals: two bounds for each period, then the transaction list as one
    // comma-separated string holding the same ids as the IN list of the load query.
    t.notYet("frmRGheymatDiff.cmdOk._sp_GheymatDiff", "Reporting",
             call("_sp_GheymatDiff",
                  {"N'030101'", "N'031230'", "N'040101'", "N'041229'", "N'1 , 2 , 3 , 5 , 7 , 8 , 10 , 11 , 18 '"}))
        .after("frmRGheymatDiff.cmdOk.CreateTable");
    t.notYet("frmRGheymatDiff.cmdOk.View", "Reporting", "Select * From #tmp_sp_GheymatDiff")
        .after("frmRGheymatDiff.cmdOk.CreateTable");
    t.runs("mnuRGheymatDiff_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "frmRGheymatDiff", "گزارش مقايسه قيمت هاي دو دوره - تعيين صرفه جويي/افزايش قيمت"));

    // --- Distributors' sales comparison ------------------------------------------
    // Several statements without separators.
    t.runs("Frm_RptSaleCompare.CreateTable", "Reporting",
           "If (Select object_id('Tempdb..#T_SaleCompare')) is not null drop table #T_SaleCompare Create Table "
           "#T_SaleCompare( ProductType   Varchar(200),GoroohekalaDsc Varchar(200),ProductId Varchar(200),KalaName "
           "Varchar(200),OldTotalBox  Decimal(18,3),OldTotalRial Decimal(18,3),TotalBox   Decimal(18,3),TotalRial "
           "Decimal(18,3),PPestimate  Decimal(18,3),EstimateRial  Decimal(18,3),DarsadSale  Decimal(18,3),DarsadSaleRial "
           "Decimal(18,3),DarsadEstimate Decimal(18,3) ,DarsadEstimateRial Decimal(18,3))");
    // where 1<>1 returns no rows, only the table's columns.
    t.notYet("Frm_RptSaleCompare.Form_Load.View", "Reporting", "Select * from #T_SaleCompare where 1<>1")
        .after("Frm_RptSaleCompare.CreateTable");
    // INSERT … EXEC of a procedure named through the head office's linked server.
    t.notYet("Frm_RptSaleCompare.CmdOk", "Reporting",
             "Insert into #T_SaleCompare Exec HEADOFFICE.Alerts.dbo.Sp_SaleCompare 050101,050415,1,1,1,1,1,1")
        .after("Frm_RptSaleCompare.CreateTable");
    t.notYet("Frm_RptSaleCompare.CmdOk.View", "Reporting", "Select * from #T_SaleCompare")
        .after("Frm_RptSaleCompare.CreateTable");
    // The caption keeps its trailing space.
    t.runs("Mnu_RptSaleCompare_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "Frm_RptSaleCompare", "گزارش مقايسه فروش محصولات شركتهاي پخش "));

    // --- Inventory value ---------------------------------------------------------
    t.notYet("Frm_ArzeshMjd.Form_Load.lstAnbar", "Reporting",
             "SELECT anbarsn,Dsc AS انبار From anbar..vw_aAnbar WHERE  anbarsn IN(SELECT anbarid FROM anbar..auseranbar "
             "WHERE userid = 42 And Enabled = 1)");
    t.notYet("Frm_ArzeshMjd.Form_Load.Groups", "Reporting",
             "SELECT     GorooheKalaCode + ' - ' + Dsc as Dsc, GorooheKalaCode FROM    Anbar..aGorooheKala ");
    // The procedure name carries its schema, and the branch list ends with -1 after the two
    // branches.
    t.notYet("Frm_ArzeshMjd.CmdOk", "Reporting",
             call("dbo.GetArzeshMjd", {"N'050415'", "N'12,15,-1'", "0", "10", "N'5001'", "N'5009'", "3"}));
    t.runs("MNuRptArzeshMjd_Click.LogActivity", "Reporting",
           logActivity("Form", "0", "Frm_ArzeshMjd", "گزارش ارزش موجودي"));

    // --- گزارشات تحليلي: the analytical windows' cube lists ----------------------
    t.runs("FrmOlapSale.LoadCubes", "OlapSale",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where (RptType like 'sale%') "
           "And IsActive = 1 And userid = 42")
        .answer("1");
    // Each database that serves a cube window has its own ChartTypes row, since rows match on
    // database too.
    t.runs("FrmOlapSale.LoadCubes.ChartTypes", "OlapSale", "Select * from ChartTypes")
        .answer("1");
    // logOlap sends the window name as kind and 1000 as key.
    t.runs("Mnu_OlapSale_Click.LogActivity", "Reporting", logOlap("FrmOlapSale", "گزارش تحليلي فروش"));
    t.runs("FrmOlapKharid.LoadCubes", "OlapSale",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where (RptType like 'Buy%' ) "
           "And IsActive = 1 And userid = 42")
        .answer("3");
    t.runs("Mnu_OlapWarehouse_Click.LogActivity", "Reporting", logOlap("FrmOlapKharid", "گزارش تحليلي خريد"));
    // Payroll and personnel use the same query text on the same database, told apart only by
    // Rpttype 2 and 1.
    t.runs("FrmOlap_Personnel_Payroll.LoadCubes.Payroll", "OlapPersonnel",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where IsActive = 1 AND "
           "Rpttype = 2 And userid = 42")
        .answer("2");
    t.runs("FrmOlap_Personnel_Payroll.LoadCubes.ChartTypes", "OlapPersonnel", "Select * from ChartTypes")
        .answer("1");
    t.runs("Mnu_OlapPayroll_Click.LogActivity", "Reporting", logOlap("FrmOlap_Personnel_Payroll", "گزارش تحليلي حقوق"));
    t.runs("FrmOlap_Personnel_Payroll.LoadCubes.Personnel", "OlapPersonnel",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where IsActive = 1 AND "
           "Rpttype = 1 And userid = 42")
        .answer("1");
    t.runs("Mnu_olapPersonnel_Click.LogActivity", "Reporting", logOlap("FrmOlap_Personnel_Payroll", "گزارش تحليلي پرسنل"));
    t.runs("frmOlap_Vosoul.LoadCubes", "OlapVosoul",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where RptType like 'Vosoul%' "
           "And IsActive = 1 And userid = 42")
        .answer("1");
    t.runs("frmOlap_Vosoul.LoadCubes.ChartTypes", "OlapVosoul", "Select * from ChartTypes")
        .answer("1");
    t.runs("mnuOlap_Vosoul_Click.LogActivity", "Reporting", logOlap("frmOlap_Vosoul", "گزارش تحليلي دوره وصول"));
    t.runs("FrmOlapPayment.LoadCubes", "OlapSale",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where RptType = 'Payment' "
           "And IsActive = 1 And userid = 42")
        .answer("4");
    t.runs("Mnu_OlapPayment_Click.LogActivity", "Reporting", logOlap("FrmOlapPayment", "گزارش تحليلي وصول"));
    t.runs("frmOlapAnbar.LoadCubes", "OlapSale",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where RptType like 'Anbar%' "
           "And IsActive = 1 And userid = 42")
        .answer("5");
    t.runs("mnu_OlapAnbar_Click.LogActivity", "Reporting", logOlap("frmOlapAnbar", "گزارش تحليلي موجودي انبارها"));
    t.runs("frmOlapTolid.LoadCubes", "OlapSale",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where RptType like 'Tolid%' "
           "And IsActive = 1 And userid = 42")
        .answer("6");
    // Opened by no menu command.
    t.runs("FrmOlapWarehouse.LoadCubes", "OlapWarehouse",
           "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where RptType = 'Warehouse' "
           "And IsActive = 1 And userid = 42")
        .answer("1");
    t.runs("FrmOlapWarehouse.LoadCubes.ChartTypes", "OlapWarehouse", "Select * from ChartTypes")
        .answer("1");

    // --- Sales by product group (and the company selector of the sales windows) --
    t.runs("FillCompanySelector", "Reporting",
           "SELECT Distinct CompanyAccess.CompanyAccessID AS CompanyAccessID , CompanyAccess.CompanyDesc AS CompanyDesc "
           "FROM  CompanyAccessUser INNER JOIN CompanyAccess ON CompanyAccessUser.CompanyAccessID = "
           "CompanyAccess.CompanyAccessID Where UserId = 42 Order by 1 ");
    // Top 1 under the same ordering as the full list, so it returns the first entry of that list.
    t.runs("FillCompanySelector.First", "Reporting",
           "SELECT Top 1  CompanyAccess.CompanyAccessID AS CompanyAccessID  FROM  CompanyAccessUser INNER JOIN "
           "CompanyAccess ON CompanyAccessUser.CompanyAccessID = CompanyAccess.CompanyAccessID Where UserId = 42 "
           "Order by 1 ");
    // The same CompanyAccessId 1.101 appears in the monitoring and supply-chain rows.
    t.runs("ConnectCompany", "Reporting", "SELECT ServerIP, DBName FROM  CompanyAccess Where CompanyAccessId = 1.101");
    t.notYet("frmRptSaleOnCategory.ConnectCompany.pTypes", "MirtashPakhsh",
             "Select Cast(0 as Bit) As Enabled , PtypeId , PTypeDesc  from pTypes Order by ptypeDesc ");
    // Reads pTypes through the Base_Branches database by a three-part name.
    t.notYet("frmRptSaleOnCategory.ConnectCompany.BaseBranchesPTypes", "NosarPakhsh",
             "Select Cast(0 as Bit) As Enabled , PtypeId , PTypeDesc  from Base_Branches.dbo.pTypes Order by ptypeDesc ");
    // The group and product lists are single quoted strings of comma-separated codes.
    t.notYet("frmRptSaleOnCategory.cmdRefresh", "MirtashPakhsh",
             "Exec Sp_GetSellerOperationByProduct '050401', '050415','12,15','1001,1002,1003'");
    // The all-groups form passes null for groups and an empty string for products.
    t.notYet("frmRptSaleOnCategory.cmdRefresh.AllGroups", "MirtashPakhsh",
             "Exec Sp_GetSellerOperationByProduct '050401', '050415',null,''");

    // --- Sellers' strategic performance ------------------------------------------
    t.notYet("frmsellerOperation.cmdRefresh", "MirtashPakhsh", "Exec Sp_GetSellerOperation '050401', '050415'");

    // --- Customer coverage -------------------------------------------------------
    t.notYet("frmRank.cmdRefresh.Final", "MirtashPakhsh",
             "Exec Sp_GetCustomerRankingsAllFinalStatistics 0 ,'050401', '050415',null,''");
    // The order-statistics form passes 3 and a group list where the final form passes 0 and null.
    t.notYet("frmRank.cmdRefresh.Order", "MirtashPakhsh",
             "Exec Sp_GetCustomerRankingsAllOrderStatistics 3 ,'050401', '050415','12,15',''");

    // --- Real-time sales monitoring ----------------------------------------------
    t.runs("Frm_SalesMonitoring.RunInfo", "MirtashPakhsh",
           "Select * from cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'");
    // object_id returns NULL for a missing table, so the two columns tell whether each cultural
    // table exists.
    t.runs("Frm_SalesMonitoring.CulturalTables", "MirtashPakhsh",
           "Select object_id('CumulativeCofee') , object_id('CumulativeCofee2')");
    // COUNT(*) of the user's grant on company 1.101.
    t.runs("Frm_SalesMonitoring.CompanyGranted", "Reporting",
           "SELECT COUNT(*) FROM CompanyAccessUser Where CompanyAccessID = 1.101 And UserId = 42");
    // The table name differs from the RunInfo row only in the case of its first letter, so it
    // needs its own row.
    t.runs("Frm_SalesMonitoring.ShowSpecialProducts.RunInfo", "MirtashPakhsh",
           "Select * from Cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'");
    // Non-estimate rows come first for all five groupings, then the estimate rows.
    for (const bool estimate : {false, true}) {
        for (const Grouping& g : kMacroGroupings) {
            // The estimate variant appends .chk_Estimate, for example
            // Frm_SalesMonitoring.ShowMacroSales.Opt_JustCity.chk_Estimate.
            const QString id = QStringLiteral("Frm_SalesMonitoring.ShowMacroSales.") + u8(g.option)
                               + (estimate ? QStringLiteral(".chk_Estimate") : QString());
            // The QByteArray from toUtf8 lives until the end of this statement, and add copies the
            // id into a QString, so the pointer is only needed during the call.
            t.runs(id.toUtf8().constData(), "MirtashPakhsh", macroSales(g.list, g.tail, estimate));
        }
    }
    t.runs("Frm_SalesMonitoring.ShowInvoiceStats.Opt_Year_City", "MirtashPakhsh",
           "Select OrderDate [سال-ماه],CityName [شركت/شعبه],ProvName [استان],CName [شهر],Saledoctypedesc [كانال],"
           "Area [منطقه],SellerName [فروشنده],InvoiceCount [تعداد فاكتور],Avg_Of_InvoiceRow [ميانگين تعداد رديف "
           "فاكتورها],Avg_Of_Ptype_InvoiceRow as [ميانگين گروه كالا در رديف فاكتور] from cumulative_InvoiceInfo2 "
           "with(Nolock) Order by OrderDate,CityName,ProvName,Cname,Saledoctypedesc,Area,SellerName");
    t.runs("Frm_SalesMonitoring.ShowInvoiceStats.Opt_Year_City_Seller", "MirtashPakhsh",
           "Select OrderDate [سال-ماه],CityName [شركت/شعبه],ProvName [استان],CName [شهر],SellerName [فروشنده],"
           "Area [منطقه],Saledoctypedesc [كانال],InvoiceCount [تعداد فاكتور],Avg_Of_InvoiceRow [ميانگين تعداد رديف "
           "فاكتورها],Avg_Of_Ptype_InvoiceRow as [ميانگين گروه كالا در رديف فاكتور] from cumulative_InvoiceInfo2 "
           "with(Nolock) Order by OrderDate,CityName,ProvName,Cname,SellerName,Area,Saledoctypedesc");
    // Product codes sort as bigint, so 100 follows 99 rather than 1.
    t.runs("Frm_SalesMonitoring.ShowStock.Opt_City_Product", "MirtashPakhsh",
           "Select CityName [شركت/شعبه],ProductCode [كد كالا],ProductName [نام كالا],Mjd [موجودي],OpenInv "
           "[درخواست هاي باز],MJD - OPenInv as [موجودي نهايي] from cumulative_ProductMjd with(Nolock)  Order by "
           "CityName,convert(bigint,ProductCode)");
    t.runs("Frm_SalesMonitoring.ShowStock.Opt_Product_city", "MirtashPakhsh",
           "Select  ProductCode  [كد كالا],ProductName [نام كالا],CityName [شركت/شعبه],Mjd [موجودي],OpenInv "
           "[درخواست هاي باز],MJD - OPenInv as [موجودي نهايي] from cumulative_ProductMjd with(Nolock)  Order by "
           "convert(bigint,ProductCode),CityName");
    // Sums per product, so the city column is dropped from both the list and the grouping.
    t.runs("Frm_SalesMonitoring.ShowStock.opt_JustProduct", "MirtashPakhsh",
           "Select  ProductCode  [كد كالا],ProductName [نام كالا],sum(Mjd) [موجودي],sum(OpenInv) [درخواست هاي باز],"
           "sum(MJD - OPenInv) as [مانده موجودي] from cumulative_ProductMjd with(Nolock)  Group by "
           "ProductCode,ProductName  Order by   convert(bigint,ProductCode)");
    t.runs("Frm_SalesMonitoring.ShowSpecialProducts", "MirtashPakhsh",
           "Select Finaldate [سال-ماه], CompanyName [شركت],CityName [شهر] , BrandName As [نام تجاري],ProductCode as "
           "[كد كالا],ProductName as [نام كالا],Customer_InvoiceCount as [تعداد مشتريان],InvoiceCount [تعداد فاكتور],"
           "SellerCount [تعداد فروشنده],Famount as [كارتن],netPrice as [ريال] From cumulative_SpeProductInfo2 "
           "with(Nolock) Order by Finaldate desc,CompanyName , CityName ,ProductCode desc");
    // isnull(IsBaseData,0) = 1 keeps only rows marked as base data, treating NULL as 0.
    t.runs("Frm_SalesMonitoring.ShowSpecialProductsII", "MirtashPakhsh",
           "Select Finaldate [سال-ماه],ProductCode as [كد كالا],ProductName as [نام كالا],CityName [شركت/شعبه],"
           "Customer_InvoiceCount as [تعداد مشتريان],InvoiceCount [تعداد فاكتور],SellerCount [تعداد فروشنده],Famount "
           "as [كارتن],netPrice as [ريال] from cumulative_SpeProductInfo2 with(Nolock) where isnull(IsBaseData,0) = 1 "
           "Order by Finaldate desc,ProductCode desc,CityName");
    t.runs("Frm_SalesMonitoring.ShowCulturalSales", "MirtashPakhsh",
           "Select ProductCode + ' - '+ProductName as [كالا],BankName [شعبه],SellerCode + ' - ' +SellerName [فروشنده], "
           "dbo.FormatDate(FactorDate)  [تاريخ فاكتور], QuantityO [تعداد درخواست], NetPriceO [مبلغ درخواست], "
           "QuantityF [تعداد قطعي], NetPriceF [مبلغ قطعي]  from CumulativeCofee with(Nolock)  Order by ProductCode "
           "desc,BankName");
    t.runs("Frm_SalesMonitoring.ShowCulturalStats", "MirtashPakhsh",
           "Select ProductCode +' - '+ ProductName [كالا], CityName [شركت],  SUMCustomerO [تعداد مشتري/درخواست], "
           "SumFactorO [تعداد فاكتور/درخواست], SUMCustomerF [تعداد مشتري/قطعي], SumFactorF [تعداد فاكتور/قطعي]  "
           "from CumulativeCofee2 with(Nolock)  Order by ProductCode desc, CityName");

    // --- Supply chain performance ------------------------------------------------
    t.notYet("frm_supplychain.cmdServer", "Reporting",
             "SELECT ServerIP1, DBName1 FROM  CompanyAccess Where CompanyAccessId = 1.101");
    t.notYet("frm_supplychain.cmdServer.Suppliers", "MirtashPakhsh",
             "Select Cast(0 as Bit) As Enabled , SupplierId , SuppName  from Suppliers Order by SuppName ");
    // The two temporary tables are created in separate batches; the second row points at the
    // first.
    t.notYet("frm_supplychain.PreInitialize.Mjd", "MirtashPakhsh",
             "if (Select object_id('Tempdb..#Mjd')) is not null drop table #Mjd     Create Table #Mjd (   BranchName "
             "VarChar(100)    ,ProductCode    varchar(100) ,MJD decimal(18,3)) ");
    t.notYet("frm_supplychain.PreInitialize.MjdSupplier", "MirtashPakhsh",
             "if (Select object_id('Tempdb..#MjdSupplier')) is not null drop table #MjdSupplier  Create Table "
             "#MjdSupplier (   AnbarName VarChar(100)   ,ProductCode    varchar(100)   ,MJD decimal(18,3)  )")
        .after("frm_supplychain.PreInitialize.Mjd");
    // Points at the second create-table row, the later of the two tables it fills.
    t.notYet("frm_supplychain.cmdRefresh", "MirtashPakhsh", "Exec sp_SupplyChain  5 ,4, 050415,'12,15',null ")
        .after("frm_supplychain.PreInitialize.MjdSupplier");
    // Each select points at the batch that created the table it reads.
    t.notYet("frm_supplychain.cmdRefresh.Mjd", "MirtashPakhsh", "select * from Tempdb..#Mjd ")
        .after("frm_supplychain.PreInitialize.Mjd");
    t.notYet("frm_supplychain.cmdRefresh.MjdSupplier", "MirtashPakhsh", "select * from Tempdb..#MjdSupplier")
        .after("frm_supplychain.PreInitialize.MjdSupplier");
    // The product code is unquoted, with two spaces after the equals sign.
    t.notYet("frm_supplychain.DataView_FillDetailsWithData.Mjd", "MirtashPakhsh",
             "select * from Tempdb..#Mjd where productcode=  100101")
        .after("frm_supplychain.PreInitialize.Mjd");
    t.notYet("frm_supplychain.DataView_FillDetailsWithData.MjdSupplier", "MirtashPakhsh",
             "select * from Tempdb..#MjdSupplier where productcode=  100101")
        .after("frm_supplychain.PreInitialize.MjdSupplier");

    // Hands the rows out in insertion order.
    return t.take();
}

}  // namespace

// Builds the catalogue on the first call and keeps it in a function-local static. C++11 guarantees
// that initialisation runs once even with concurrent callers, and the returned reference stays
// valid for the rest of the program.
const std::vector<SqlText>& sqlTexts()
{
    static const std::vector<SqlText> rows = build();
    return rows;
}

// Scans linearly in insertion order and returns the first row with an exactly equal id, or nullptr
// when none matches. The pointers stay valid because the vector is never changed after it is
// built.
const SqlText* findText(const QString& id)
{
    for (const SqlText& row : sqlTexts())
        if (row.id == id)
            return &row;
    return nullptr;
}

// Renders a traced statement's values as catalogue argument texts, in the order the statement
// holds them.
QStringList sentArguments(const db::TracedStatement& statement)
{
    QStringList arguments;
    for (const db::TracedValue& value : statement.values) {
        // For calls, any value whose direction is not In is written as kOutput without its value,
        // so output parameters compare by position only. In batches and bound statements, every
        // value is rendered.
        if (statement.kind == db::TracedStatement::Kind::Call && value.direction != db::Direction::In)
            arguments << kOutput;
        else
            arguments << (value.masked ? QStringLiteral("****") : db::SqlValueText(value.value));
    }
    return arguments;
}

// Finds the catalogue row for a traced statement. Kind, text, argument list and database must all
// agree; the database is compared without case, so a trace on reporting matches a row for
// Reporting.
const SqlText* findSent(const db::TracedStatement& statement)
{
    // Starts as Batch; every case below assigns a kind, and a kind not listed in the switch keeps
    // Batch.
    Kind kind = Kind::Batch;
    switch (statement.kind) {
    // Connection opens have no catalogue row.
    case db::TracedStatement::Kind::Open: return nullptr;
    case db::TracedStatement::Kind::Batch: kind = Kind::Batch; break;
    case db::TracedStatement::Kind::Bound: kind = Kind::Bound; break;
    case db::TracedStatement::Kind::Call: kind = Kind::Call; break;
    }
    // Rendered once before the scan rather than once per row.
    const QStringList arguments = sentArguments(statement);
    for (const SqlText& row : sqlTexts())
        if (row.kind == kind && row.sql == statement.text && row.arguments == arguments &&
            row.database.compare(statement.database, Qt::CaseInsensitive) == 0)
            return &row;
    return nullptr;
}

}  // namespace sqltexts
