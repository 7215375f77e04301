// The T-SQL front end without a database: tokens, the shape of parsed batches, syntax
// errors with their positions, and the program's own texts, which must all parse.

#include "Printers.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/Parser.h"
#include "platform/db/embedded/Tokenizer.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

using namespace db::embedded;

namespace {

// Turns the UTF-8 literals the tests are written in into QString, so non-Latin names reach the
// tokenizer unchanged.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Renders each token as a kind prefix plus its text, joined by spaces, so a case compares a whole
// token stream as one string.
QString tokens(const QString& sql)
{
    QStringList out;
    for (const Token& t : tokenize(sql)) {
        switch (t.kind) {
        // Only identifier tokens carry reserved, which splits keywords (kw:) from plain names
        // (id:) within one kind.
        case TokenKind::Identifier: out << (t.reserved ? QStringLiteral("kw:") : QStringLiteral("id:")) + t.text; break;
        case TokenKind::QuotedIdentifier: out << QStringLiteral("qid:") + t.text; break;
        // unicode marks a string literal written with the N prefix.
        case TokenKind::String: out << (t.unicode ? QStringLiteral("nstr:") : QStringLiteral("str:")) + t.text; break;
        case TokenKind::Integer: out << QStringLiteral("int:") + t.text; break;
        case TokenKind::Decimal: out << QStringLiteral("dec:") + t.text; break;
        case TokenKind::Float: out << QStringLiteral("float:") + t.text; break;
        case TokenKind::Binary: out << QStringLiteral("bin:") + t.text; break;
        case TokenKind::Variable: out << QStringLiteral("var:") + t.text; break;
        case TokenKind::Placeholder: out << QStringLiteral("?"); break;
        case TokenKind::Symbol: out << t.text; break;
        // The End token adds nothing, so expected strings leave it out.
        case TokenKind::End: break;
        }
    }
    return out.join(QLatin1Char(' '));
}

struct TokenCase {
    const char* sql;
    const char* tokens;
};

TEST(EmbeddedTokenizer, TokensOfTheDialect)
{
    // Token text is the value after unquoting: a doubled quote inside a string or double-quoted
    // name is one quote, and ]] inside brackets is one ]. A point anywhere in a number, even
    // leading or trailing, makes it dec:, an exponent makes it float:, and 0x starts binary.
    const TokenCase cases[] = {
        {"SELECT N'سلام', 'it''s'", "kw:SELECT nstr:سلام , str:it's"},
        {"[شركت/شعبه] \"a \"\"b\"\"\" [x]]y]", "qid:شركت/شعبه qid:a \"b\" qid:x]y"},
        {"Dsc انبار, سه‌شنبه", "id:Dsc id:انبار , id:سه‌شنبه"},
        {"12 1.5 .5 2. 1e3 1.5E-2 0x1F", "int:12 dec:1.5 dec:.5 dec:2. float:1e3 float:1.5E-2 bin:0x1F"},
        {"@UserID ? #Mjd ##g tempdb..#T", "var:@UserID ? id:#Mjd id:##g id:tempdb . . id:#T"},
        {"a<>b!=c<=d>=e!<f!>g", "id:a <> id:b != id:c <= id:d >= id:e !< id:f !> id:g"},
        {"select -- a comment\n 1 /* one /* nested */ more */ + 2", "kw:select int:1 + int:2"},
        {"with(Nolock)", "kw:with ( id:Nolock )"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(u(c.sql)), u(c.tokens)) << c.sql;
}

struct ErrorCase {
    const char* sql;
    // The native error number. In these cases 156 comes with a keyword and 102 with any other
    // token.
    int code;
    const char* message;
    // The 1-based character position of the token the error names. At the end of input this is the
    // last token read, 25 for the '=' ending "SELECT a FROM t WHERE a = ".
    int position;
    // The text of the failing statement from its start through that token, without trailing space.
    const char* statement;
};

TEST(EmbeddedParser, SyntaxErrorsNameTheTokenItsPositionAndStatement)
{
    // "SELECT * FROM" names FROM at 10, after nine characters. In "SELECT 1\nSELECT 'abc" the open
    // quote is at 17, with the newline counting as one, and the reported text keeps both lines.
    // Unsupported constructs fail at their keyword with a sentence naming what the embedded server
    // lacks. ELSE, DECLARE, WITH and WHILE begin a statement of their own, so only the keyword is
    // reported (DECLARE at 46). After a named argument, the unnamed 3 at 18 is refused with code
    // 119.
    const ErrorCase cases[] = {
        {"SELECT * FROM", 156, "Incorrect syntax near the keyword 'FROM'.", 10, "SELECT * FROM"},
        {"SELECT a FROM t WHERE a = ", 102, "Incorrect syntax near '='.", 25, "SELECT a FROM t WHERE a ="},
        {"SELECT 1\nSELECT 'abc", 105, "Unclosed quotation mark after the character string 'abc'.", 17, "SELECT 1\nSELECT 'abc"},
        {"SELECT 1 /* open", 113, "Missing end comment mark '*/'.", 10, "SELECT 1 /* open"},
        {"SELECT a FROM t GROUP a", 102, "Incorrect syntax near 'a'.", 23, "SELECT a FROM t GROUP a"},
        {"SELECT (1 + 2", 102, "Incorrect syntax near '2'.", 13, "SELECT (1 + 2"},
        {"SELECT 1 ELSE SELECT 2", 156,
         "Incorrect syntax near the keyword 'ELSE'. The embedded server does not support ELSE without IF.", 10, "ELSE"},
        {"SELECT @x", 137, "Must declare the scalar variable \"@x\".", 8, "SELECT @x"},
        {"CREATE TABLE #T (a int) INSERT #T VALUES (1) DECLARE @n int", 156,
         "Incorrect syntax near the keyword 'DECLARE'. The embedded server does not support DECLARE (variables).", 46, "DECLARE"},
        {"SELECT a.x FROM a FULL OUTER JOIN b ON a.x = b.x", 156,
         "Incorrect syntax near the keyword 'FULL'. The embedded server does not support FULL OUTER JOIN.", 19,
         "SELECT a.x FROM a FULL"},
        {"SELECT a INTO #T FROM b", 156,
         "Incorrect syntax near the keyword 'INTO'. The embedded server does not support SELECT ... INTO.", 10, "SELECT a INTO"},
        {"WITH c AS (SELECT 1 AS x) SELECT x FROM c", 156,
         "Incorrect syntax near the keyword 'WITH'. The embedded server does not support common table expressions (WITH).", 1, "WITH"},
        {"UPDATE t SET a = 1 FROM t JOIN u ON 1 = 1", 156,
         "Incorrect syntax near the keyword 'FROM'. The embedded server does not support UPDATE ... FROM.", 20,
         "UPDATE t SET a = 1 FROM"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY a) FROM t", 156,
         "Incorrect syntax near the keyword 'OVER'. The embedded server does not support window functions (OVER).", 21,
         "SELECT ROW_NUMBER() OVER"},
        {"EXEC @rc = _sp_X", 102, "Incorrect syntax near '@rc'. The embedded server does not support EXEC @status = procedure.", 6,
         "EXEC @rc"},
        {"SELECT TOP 10 PERCENT a FROM t", 156,
         "Incorrect syntax near the keyword 'PERCENT'. The embedded server does not support TOP ... PERCENT.", 15,
         "SELECT TOP 10 PERCENT"},
        {"WHILE 1 = 1 SELECT 1", 156, "Incorrect syntax near the keyword 'WHILE'. The embedded server does not support WHILE.", 1, "WHILE"},
        {"_sp_X 1, @a = 2, 3", 119,
         "Must pass parameter number 3 and subsequent parameters as '@name = value'. After the form '@name = value' has been used, "
         "all subsequent parameters must be passed in the form '@name = value'.",
         18, "_sp_X 1, @a = 2,"},
    };
    // Every case must throw db::Error with each detail matching, and sqlState is 42000 throughout.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            parseBatch(u(c.sql));
            ADD_FAILURE() << "parsed";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.nativeCode(), c.code);
            EXPECT_EQ(e.message(), u(c.message));
            EXPECT_EQ(e.position(), c.position);
            EXPECT_EQ(e.statement(), u(c.statement));
            EXPECT_EQ(e.sqlState(), QStringLiteral("42000"));
        }
    }
}

TEST(EmbeddedParser, BatchesWithoutSeparators)
{
    // Statements follow each other with nothing between them. The DROP after the IF condition is
    // its THEN branch, and Create and Insert begin statements two and three.
    const Batch b = parseBatch(u("IF (object_id('Tempdb..#T')) is not null drop table #T Create Table #T (a int, b varchar(20))"
                                 " Insert into #T Exec HEADOFFICE.Alerts.dbo.Sp_SaleCompare 920101,920615"));
    ASSERT_EQ(b.statements.size(), 3u);
    const Statement& ifs = *b.statements[0];
    EXPECT_EQ(ifs.kind, StatementKind::If);
    // The bracketed object_id call followed by IS NOT NULL becomes one IsNull expression marked
    // negated.
    EXPECT_EQ(ifs.where->kind, ExprKind::IsNull);
    EXPECT_TRUE(ifs.where->negated);
    EXPECT_EQ(ifs.thenBranch->kind, StatementKind::DropTable);
    // The object name keeps its # prefix.
    EXPECT_EQ(ifs.thenBranch->names.front().object, QStringLiteral("#T"));
    EXPECT_EQ(b.statements[1]->kind, StatementKind::CreateTable);
    EXPECT_EQ(b.statements[1]->columnDefs.size(), 2u);
    const Statement& ins = *b.statements[2];
    EXPECT_EQ(ins.kind, StatementKind::Insert);
    ASSERT_TRUE(ins.exec);
    // A four-part procedure name fills server, database, schema and object, and the two numbers
    // after it are its arguments.
    EXPECT_EQ(ins.exec->procedure.server, QStringLiteral("HEADOFFICE"));
    EXPECT_EQ(ins.exec->procedure.database, QStringLiteral("Alerts"));
    EXPECT_EQ(ins.exec->procedure.schema, QStringLiteral("dbo"));
    EXPECT_EQ(ins.exec->procedure.object, QStringLiteral("Sp_SaleCompare"));
    EXPECT_EQ(ins.exec->arguments.size(), 2u);
}

TEST(EmbeddedParser, ABatchThatStartsWithAProcedureName)
{
    // A batch whose first word is no keyword is read as EXEC of that procedure.
    const Batch b = parseBatch(u("_sp_GetIdentifier 11.1010, @Out = NULL OUTPUT"));
    ASSERT_EQ(b.statements.size(), 1u);
    const Statement& s = *b.statements[0];
    EXPECT_EQ(s.kind, StatementKind::Exec);
    EXPECT_EQ(s.exec->procedure.object, QStringLiteral("_sp_GetIdentifier"));
    ASSERT_EQ(s.exec->arguments.size(), 2u);
    // An argument literal keeps its written text, including the trailing zero of 11.1010.
    EXPECT_EQ(s.exec->arguments[0].value->op, QStringLiteral("11.1010"));
    EXPECT_EQ(s.exec->arguments[1].name, QStringLiteral("@Out"));
    EXPECT_TRUE(s.exec->arguments[1].output);
    // Only the first statement may omit EXEC.
    EXPECT_THROW(parseBatch(u("SELECT 1 _sp_X 1")), db::Error);
}

TEST(EmbeddedParser, NamesAliasesAndHints)
{
    // This exercises four alias forms: a bare name after the expression, AS with a bracketed name,
    // a string literal, and name = expression.
    const Batch b = parseBatch(u("SELECT Dsc انبار, x AS [شركت/شعبه], y 'z', w = 1 FROM anbar..aKala k with(Nolock) "
                                 "JOIN productplanning.dbo.pFactory f (NOLOCK) ON k.a = f.a"));
    const QuerySpec& q = b.statements[0]->select->parts[0];
    ASSERT_EQ(q.items.size(), 4u);
    EXPECT_EQ(q.items[0].alias, u("انبار"));
    EXPECT_EQ(q.items[1].alias, u("شركت/شعبه"));
    EXPECT_EQ(q.items[2].alias, u("z"));
    EXPECT_EQ(q.items[3].alias, u("w"));
    // The JOIN makes from a single Join entry. with(Nolock) and (NOLOCK) are table hints, not
    // aliases, so k and f stay the aliases.
    const TableRef& join = *q.from[0];
    ASSERT_EQ(join.kind, TableRef::Kind::Join);
    EXPECT_EQ(join.left->name.database, u("anbar"));
    // anbar..aKala leaves the schema empty rather than filling in a default.
    EXPECT_EQ(join.left->name.schema, QString());
    EXPECT_EQ(join.left->name.object, u("aKala"));
    EXPECT_EQ(join.left->alias, u("k"));
    EXPECT_EQ(join.right->name.database, u("productplanning"));
    EXPECT_EQ(join.right->alias, u("f"));
}

// Builds the deep inputs, so that repeated("(", 3) is "(((".
QString repeated(const char* piece, int times)
{
    return QString::fromLatin1(piece).repeated(times);
}

// Nesting deep enough to exhaust the stack of a recursive parser is refused, as SQL
// Server refuses it, before it is followed.
TEST(EmbeddedParser, DeepNestingIsRefusedWithSqlServersError)
{
    // Each case drives a different construct thousands deep, so every form of nesting meets the
    // limit.
    const struct {
        const char* what;
        QString sql;
    } cases[] = {
        {"10,000 brackets", u("SELECT ") + repeated("(", 10000) + u("1") + repeated(")", 10000)},
        {"subqueries", u("SELECT ") + repeated("(SELECT ", 3000) + u("1") + repeated(")", 3000)},
        {"CASE", u("SELECT ") + repeated("CASE WHEN 1 = 1 THEN ", 3000) + u("1") + repeated(" END", 3000)},
        {"NOT", u("SELECT 1 WHERE ") + repeated("NOT ", 10000) + u("1 = 1")},
        {"unary minus", u("SELECT ") + repeated("- ", 10000) + u("x")},
        {"functions", u("SELECT ") + repeated("abs(", 5000) + u("1") + repeated(")", 5000)},
        {"IF", repeated("IF 1 = 1 ", 5000) + u("SELECT 1")},
        {"BEGIN", repeated("BEGIN ", 5000) + u("SELECT 1") + repeated(" END", 5000)},
        {"derived tables", u("SELECT * FROM ") + repeated("(SELECT * FROM ", 3000) + u("t") + repeated(") AS d", 3000)},
        {"bracketed joins", u("SELECT * FROM ") + repeated("(", 5000) + u("a JOIN b ON 1 = 1") + repeated(")", 5000)},
        {"a long chain of +", u("SELECT 1") + repeated(" + 1", 5000)},
        {"a long chain of OR", u("SELECT 1 WHERE 1 = 1") + repeated(" OR 1 = 1", 5000)},
        {"chains in brackets", [] {
             // Each chain alone is 900 long, like the accepted + chain below, yet five of them
             // nested in brackets are refused. Depth therefore adds up across brackets and chains.
             QString e = u("1");
             for (int i = 0; i < 5; ++i)
                 e = u("(") + e + repeated(" + 1", 900) + u(")");
             return u("SELECT ") + e;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parseBatch(c.sql);
            ADD_FAILURE() << "parsed";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.nativeCode(), 191);
            EXPECT_EQ(e.message(), u("Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into "
                                     "smaller queries."));
            EXPECT_EQ(e.sqlState(), u("42000"));
            // position() counts characters from 1, so the text's size is the highest valid value.
            EXPECT_GT(e.position(), 1);
            EXPECT_LE(e.position(), c.sql.size());
        }
    }
    // A join of more tables than SQL Server reads in one query is its error 106.
    try {
        // 5,000 joins are refused with 106, the table limit, rather than with 191.
        parseBatch(u("SELECT * FROM a") + repeated(" JOIN a ON 1 = 1", 5000));
        ADD_FAILURE() << "parsed";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.nativeCode(), 106);
        EXPECT_EQ(e.message(), u("Too many table names in the query. The maximum allowable is 256."));
    }
    // What SQLite can run parses: brackets and chains as deep as it takes them.
    EXPECT_NO_THROW(parseBatch(u("SELECT ") + repeated("(", 90) + u("1") + repeated(")", 90)));
    EXPECT_NO_THROW(parseBatch(u("SELECT 1") + repeated(" + 1", 900)));
    EXPECT_NO_THROW(parseBatch(u("SELECT 1 WHERE 1 = 1") + repeated(" OR 1 = 1", 900)));
}

// Texts the program sends, character for character (values chosen where the program
// splices them in). Each must parse.
TEST(EmbeddedParser, TheProgramsTextsParse)
{
    // The texts mix \r\n line ends, temp tables dropped and made again in one batch, three-part
    // and database..object names, non-Latin bracketed aliases, EXEC with unbracketed arguments,
    // and a bare procedure name as a whole batch.
    const char* const texts[] = {
        "SELECT CONVERT(char(12), GETDATE(), 20) AS SysDate",
        "SELECT cast(month(getdate()) as varchar(2)) + '/' +   cast(day(getdate()) as varChar(2) ) + '/'+  cast(year(getdate()) as varChar(4)) AS SysDate",
        "SELECT CONVERT(char(8),GETDATE(), 8) AS SysTime",
        " SELECT Active From CompanyApp Where CompanyAppID = 102",
        "SELECT PreferenceKey,PrefSerial,PrefInt1Value,PrefvarcharValue FROM Preferences ",
        " SELECT TOP 1 RepPar.Title, RepPar.Sign, RepPar.Copies, RepPar.ISONo  FROM AppRep INNER JOIN RepPar ON AppRep.AppRepID = RepPar.AppRepID "
        "  WHERE (AppRep.ApplicationID = 62 )  AND (AppRep.ReportName = 'rptPublic')  AND (RepPar.ExecDate <= dbo.JToday(GETDATE(), '')) "
        "  AND (RepPar.CompanyID = 23 )  ORDER BY RepPar.ExecDate DESC ",
        " SELECT JYear, SUM(S0) AS S0, SUM(P1) AS P1, SUM(P2) AS P2, SUM(P3) AS P3, SUM(P4) AS P4, SUM(S1) AS S1, SUM(SaleStock) AS SaleStock, "
        " SUM(Desired) AS Desired, convert(decimal(18,2) , ROUND(CONVERT(decimal(18,6), SUM(SaleStock)) / SUM(Desired) * 100.0, 2)) AS StockPercent, "
        "SUM(F1) AS F1, SUM(F2) AS F2, SUM(F3) AS F3, SUM(F4) AS F4  FROM vw_Production  WHERE  1 = 1  AND StockPercent >= 130  AND Brand Like 'پخش نوسار' "
        " GROUP BY JYear  ORDER BY JYear ",
        "select NoemahsoolSn,Dsc from anbar..aNoeMahsool ORDER BY dsc",
        "SELECT GorooheKalaCode, GorooheKalaCode + ' - ' + dsc Name  From anbar..aGorooheKala where  Left(GorooheKalaCode,2)  in (50)  order by Left(GorooheKalaCode,2)  ",
        "SELECT KalaCode,Convert(Varchar,KalaCode) + ' - ' + dsc as Name  From anbar..aKala where  Forooshcode is not null",
        "exec productplanning.dbo.Sp_EstimateToHaml_Tarvenix3 92,6,920615,1,0,2,' 12 , 15','0','0','0','0',1",
        "SELECT  TarakoneshID, Dsc  From vw_aTarakonesh   Where [Input] = 1 AND TarakoneshID NOT IN (80 , 81) AND TarakoneshID IN (1 , 2, 3 , 5 , 7 , 8 , 10 , 11 , 18 )  ORDER BY TarakoneshID ",
        "if (select object_id('tempdb.dbo.#tmp_sp_GheymatDiff')) is not null \r\ndrop table dbo.#tmp_sp_GheymatDiff \r\nCREATE TABLE dbo.#tmp_sp_GheymatDiff ( \r\n"
        " KalaSN    decimal(18,3) ,  KalaCode  varchar(20) ,  kalaDsc   varchar (1000) ,  SumTedad1 decimal(18,3) ,  SumRial1  decimal(18,3) , "
        " Nerkh1    decimal(18,3) ,  SumTedad2 decimal(18,3) ,  SumRial2  decimal(18,3) ,  Nerkh2    decimal(18,3) ,  Khardi2BaNerkh1 decimal(18,3) , "
        " SarfeJooie      decimal(18,3) )",
        "Select * From #tmp_sp_GheymatDiff",
        "If (Select object_id('Tempdb..#T_SaleCompare')) is not null drop table #T_SaleCompare Create Table #T_SaleCompare( ProductType   Varchar(200)"
        ",GoroohekalaDsc Varchar(200),ProductId Varchar(200),KalaName Varchar(200),OldTotalBox  Decimal(18,3),OldTotalRial Decimal(18,3)"
        ",TotalBox   Decimal(18,3),TotalRial Decimal(18,3),PPestimate  Decimal(18,3),EstimateRial  Decimal(18,3),DarsadSale  Decimal(18,3)"
        ",DarsadSaleRial Decimal(18,3),DarsadEstimate Decimal(18,3) ,DarsadEstimateRial Decimal(18,3))",
        "Select * from #T_SaleCompare where 1<>1",
        "Insert into #T_SaleCompare Exec HEADOFFICE.Alerts.dbo.Sp_SaleCompare 920101,920615,1,1,0,0,1,1",
        "SELECT anbarsn,Dsc AS انبار From anbar..vw_aAnbar WHERE  anbarsn IN(SELECT anbarid FROM anbar..auseranbar WHERE userid = 42 And Enabled = 1)",
        "SELECT     GorooheKalaCode + ' - ' + Dsc as Dsc, GorooheKalaCode FROM    Anbar..aGorooheKala ",
        "Select FactorySN , Name  From ProductPlanning.dbo.pFactory where AnbarSN is not null Order By Name",
        "SELECT DISTINCT fDate , dbo.fnc_ShowDate(fDate) As fDate1 FROM ProductPlanning.dbo.pTolidTitle pTolidTitle WHERE pTolidTitle.FactorySN = 3 ORDER BY 2 DESC",
        "SELECT 'برنامه شماره ' + ISNULL(Convert(Varchar(10),pTolidTitle.Shomare), '?') + ' - ' +  ' نسخه ' + Convert(Varchar(10),pTolidTitle.Version) + "
        " ' - ' + ISNULL(pFactory.Name, ' ') + ' _ ' + 'از ' + LEFT(ISNULL(pTolidTitle.fDate,'000000'),2) + '/' +  SUBSTRING(ISNULL(pTolidTitle.fDate,'000000'),3,2) + "
        "'/' + RIGHT(ISNULL(pTolidTitle.fDate,'00'),2) + ' تا ' + LEFT(ISNULL(pTolidTitle.tDate,'000000'),2) + '/' +  SUBSTRING(ISNULL(pTolidTitle.tDate,'000000'),3,2) + "
        "'/' + RIGHT(ISNULL(pTolidTitle.tDate,'00'),2) + ' _ ' + ISNULL(pTolidTitle.Description, '') AS Name , pTolidTitle.TolidTitleID "
        "FROM productplanning..pTolidTitle pTolidTitle INNER JOIN productplanning..pFactory  pFactory  ON pTolidTitle.FactorySN =  pFactory.FactorySN "
        "WHERE pTolidTitle.FactorySN = 3  And Status = 1 ORDER BY pTolidTitle.Shomare Desc",
        "if (select object_id('tempdb.dbo.#tmp_Nemoodar_Barname_Tolid_PishBini')) is not null \r\ndrop table dbo.#tmp_Nemoodar_Barname_Tolid_PishBini \r\n"
        "CREATE TABLE dbo.#tmp_Nemoodar_Barname_Tolid_PishBini ( \r\ntRow INT Primary Key Identity , tKalaName Varchar(200) , tKalaCode Varchar(15) , \r\n"
        "tBarnameMeghdar Decimal(18,0) , tTolidMeghdar Decimal(18,0) , PishBini Decimal(18,0) )",
        "SELECT TOP 10 tKalaCode , tBarnameMeghdar , tTolidMeghdar , PishBini FROM dbo.#tmp_Nemoodar_Barname_Tolid_PishBini ",
        "select Top 10 *  FROM dbo.#tmp_Nemoodar_Barname_Tolid_PishBini  order by TkalaCode",
        "SELECT tKalaCode , tBarnameMeghdar , tTolidMeghdar , PishBini FROM dbo.#tmp_Nemoodar_Barname_Tolid_PishBini WHERE tRow BETWEEN 11 And 20 Order by tKalaCode",
        "SELECT Distinct CompanyAccess.CompanyAccessID AS CompanyAccessID , CompanyAccess.CompanyDesc AS CompanyDesc FROM  CompanyAccessUser INNER JOIN "
        "CompanyAccess ON CompanyAccessUser.CompanyAccessID = CompanyAccess.CompanyAccessID Where UserId = 42 Order by 1 ",
        "SELECT Top 1  CompanyAccess.CompanyAccessID AS CompanyAccessID  FROM  CompanyAccessUser INNER JOIN CompanyAccess ON "
        "CompanyAccessUser.CompanyAccessID = CompanyAccess.CompanyAccessID Where UserId = 42 Order by 1 ",
        "Select * from cumulative_SaleFact_RunInfo with(Nolock) Where Code = 'cumulative_SaleFact'",
        "Select Cast(0 as Bit) As Enabled , PtypeId , PTypeDesc  from Base_Branches.dbo.pTypes Order by ptypeDesc ",
        "Exec Sp_GetCustomerRankingsAllFinalStatistics 5 ,'920101', '920615','1,2',''",
        "if (Select object_id('Tempdb..#Mjd')) is not null drop table #Mjd     Create Table #Mjd (   BranchName VarChar(100)    ,ProductCode    varchar(100) ,MJD decimal(18,3)) ",
        "Exec sp_SupplyChain  92 ,6, 920615,'1,2',null ",
        "select * from Tempdb..#Mjd where productcode=  1234",
        "Select CityName As [شركت/شعبه],SUM(EstNum_Last)As [تعداد-پيش بيني ماه گذشته],Sum(OAmount_Last1) as [تعداد-ماه گذشته-F], Case When Isnull(SUM(EstNum_Last),0)>0 "
        "Then Sum(OAmount_Last1)/SUM(EstNum_Last)*100 Else 0 End As [درصد تحقق-تعداد-ماه گذشته] From ( Select CityName,TypeName,PtypeDesc , CustCatDesc "
        ",case when typeCode = 1 then OAmount_Last Else 0 End as OAmount_Last1 ,EstNum_Last, EstNum_Current ,EstPrice_Last, EstPrice_Current  "
        "from cumulative_SaleFact2 with(Nolock))  as T Group By CityName order by CityName",
        "Select OrderDate [سال-ماه],CityName [شركت/شعبه],ProvName [استان],CName [شهر],SellerName [فروشنده],Area [منطقه],Saledoctypedesc [كانال],InvoiceCount "
        "[تعداد فاكتور],Avg_Of_InvoiceRow [ميانگين تعداد رديف فاكتورها],Avg_Of_Ptype_InvoiceRow as [ميانگين گروه كالا در رديف فاكتور] from cumulative_InvoiceInfo2 "
        "with(Nolock) Order by OrderDate,CityName,ProvName,Cname,SellerName,Area,Saledoctypedesc",
        "Select  ProductCode  [كد كالا],ProductName [نام كالا],sum(Mjd) [موجودي],sum(OpenInv) [درخواست هاي باز],sum(MJD - OPenInv) as [مانده موجودي] from "
        "cumulative_ProductMjd with(Nolock)  Group by ProductCode,ProductName  Order by   convert(bigint,ProductCode)",
        "Select ProductCode + ' - '+ProductName as [كالا],BankName [شعبه],SellerCode + ' - ' +SellerName [فروشنده], dbo.FormatDate(FactorDate)  [تاريخ فاكتور], "
        "QuantityO [تعداد درخواست], NetPriceO [مبلغ درخواست], QuantityF [تعداد قطعي], NetPriceF [مبلغ قطعي]  from CumulativeCofee with(Nolock)  Order by "
        "ProductCode desc,BankName",
        "Select Finaldate [سال-ماه],ProductCode as [كد كالا],ProductName as [نام كالا],CityName [شركت/شعبه],Customer_InvoiceCount as [تعداد مشتريان],"
        "InvoiceCount [تعداد فاكتور],SellerCount [تعداد فروشنده],Famount as [كارتن],netPrice as [ريال] from cumulative_SpeProductInfo2 with(Nolock) where "
        "isnull(IsBaseData,0) = 1 Order by Finaldate desc,ProductCode desc,CityName",
        "if (select object_id('tempdb.dbo.#tmp_SP_SaleByProduct')) \r\n is not null \r\ndrop table dbo.#tmp_SP_SaleByProduct \r\n CREATE TABLE "
        "dbo.#tmp_SP_SaleByProduct ( \r\n tRow INT Primary Key Identity(1,1) , tKalaName Varchar(200) , tKalaCode Varchar(15) , \r\n tSaleMeghdar "
        "Decimal(18,0) , tPBSaleMeghdar Decimal(18,0) )",
        "SELECT tKalaCode , tSaleMeghdar , tPBSaleMeghdar  FROM dbo.#tmp_SP_SaleByProduct  ORDER BY tRow ",
        "SELECT Years , Years From Years ORDER BY Years",
        "SELECT ID , Caption From Months ORDER BY ID",
        "Select * from Cube Inner join CubeDetail on Cube.CubeID = CubeDetail.CubeID Where (RptType like 'sale%') And IsActive = 1 And userid = 42",
        "Select * from ChartTypes",
        "Exec Sp_GetSellerOperation '920101', '920615'",
        "Exec Sp_GetSellerOperationByProduct '920101', '920615',null,''",
        "select 1,1",
        "_sp_GetLastExec 'Production'",
    };
    // Each text must parse and yield at least one statement. A failure prints the parser's message
    // and position so the spot can be found.
    for (const char* text : texts) {
        try {
            const Batch b = parseBatch(u(text));
            EXPECT_FALSE(b.statements.empty()) << text;
        } catch (const db::Error& e) {
            ADD_FAILURE() << text << "\n  " << e.message().toStdString() << " at " << e.position();
        }
    }
}

}  // namespace
