// Saved filters, the filter controller and column visibility.
#include "datalib/CConnection.h"
#include "datalib/CFilterCtrl.h"
#include "datalib/CSystem.h"
#include "grids/Context.h"
#include "grids/DataViewWrappers.h"
#include "grids/frmAlert.h"
#include "grids/frmFilter.h"
#include "grids/frmShowHideCols.h"
#include "platform/db/Connection.h"
#include "platform/db/Session.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/FlexGrid.h"
#include "security/Session.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/Printers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::grid;
using datalib::Criterion;

namespace {

// ---------------------------------------------------------------- the clip and the criteria

TEST(FilterClip, RoundTripsAndRefusesOtherTexts)
{
    // Each criterion holds a column, an operator, a value and a second value used by between. The
    // quoted text in the first criterion must come back unchanged.
    const std::vector<Criterion> criteria{{"Name", "contains", "شير' OR 1=1 --", ""},
                                          {"Amount", "between", "10", "20.5"},
                                          {"RegDate", "ge", "050901", ""}};
    // The clip is JSON tagged with format reports-filter and version 1.
    const QString clip = datalib::EncodeFilterClip(criteria);
    EXPECT_TRUE(clip.contains(QStringLiteral("\"format\":\"reports-filter\"")));
    EXPECT_TRUE(clip.contains(QStringLiteral("\"version\":1")));
    const auto back = datalib::DecodeFilterClip(clip);
    ASSERT_TRUE(back.has_value());
    // Decoding returns the same criteria in the same order, with the quote and the comment marker
    // intact.
    EXPECT_EQ(*back, criteria);

    // Refused in turn: an empty text, non-JSON, version 2, another format, an unknown operator, a
    // criterion without a column, and a clip without criteria.
    const char* refused[] = {
        "",
        "not json",
        R"({"format":"reports-filter","version":2,"criteria":[]})",
        R"({"format":"other","version":1,"criteria":[]})",
        R"({"format":"reports-filter","version":1,"criteria":[{"column":"Name","op":"drop","value":""}]})",
        R"({"format":"reports-filter","version":1,"criteria":[{"op":"eq","value":"1"}]})",
        R"({"format":"reports-filter","version":1})",
    };
    for (const char* text : refused) {
        QString reason;
        // Each refusal returns no value and fills reason.
        EXPECT_FALSE(datalib::DecodeFilterClip(QString::fromUtf8(text), &reason).has_value()) << text;
        EXPECT_FALSE(reason.isEmpty()) << text;
    }
}

// The fixture grid has one header row, one selector column and five keyed, captioned columns,
// followed by three data rows added as tab-separated text.
class CriteriaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.SetCols(6);
        grid.SetRows(1);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        const char* keys[] = {"", "Name", "Amount", "RegDate", "Active", "Code"};
        const char* captions[] = {"", "نام", "مبلغ", "تاريخ ثبت", "فعال", "كد"};
        for (int c = 0; c < 6; ++c) {
            grid.SetColKey(c, QString::fromLatin1(keys[c]));
            grid.SetTextMatrix(0, c, QString::fromUtf8(captions[c]));
        }
        grid.SetColDataType(1, kTypeString);
        grid.SetColDataType(2, kTypeDecimal);
        // RegDate and Code are both string columns, yet only RegDate comes out as JalaliText, so
        // the kind depends on the column and not only on its type.
        grid.SetColDataType(3, kTypeString);
        grid.SetColDataType(4, kTypeBoolean);
        grid.SetColDataType(5, kTypeString);
        // Each row starts with a tab for the selector column. The third row leaves Amount and
        // RegDate empty, which the empty case relies on.
        for (const char* row : {"\tشير 100%\t12.5\t050901\t1\t10", "\tماست\t20\t041230\t0\t11", "\tنان\t\t\t1\t12"})
            grid.AddItem(QString::fromUtf8(row));
    }
    // passing runs the filter's client test over the data rows and returns their column 1 names in
    // grid order.
    QStringList passing(const datalib::FilterCriteria& f)
    {
        QStringList names;
        for (int r = 1; r < grid.Rows(); ++r)
            if (f.accepts(grid, r))
                names << grid.TextMatrix(r, 1);
        return names;
    }
    GridData grid;
};

TEST_F(CriteriaTest, KindsFollowTypesAndNames)
{
    EXPECT_EQ(datalib::KindOfColumn(grid, 1), datalib::FilterKind::Text);
    EXPECT_EQ(datalib::KindOfColumn(grid, 2), datalib::FilterKind::Number);
    EXPECT_EQ(datalib::KindOfColumn(grid, 3), datalib::FilterKind::JalaliText);
    EXPECT_EQ(datalib::KindOfColumn(grid, 4), datalib::FilterKind::Boolean);
    EXPECT_EQ(datalib::KindOfColumn(grid, 5), datalib::FilterKind::Text);
}

TEST_F(CriteriaTest, BecomeParametersAndRowTests)
{
    // Each case gives the criteria, the expected WHERE text with ? placeholders, the values bound
    // to them in order, and the names of the rows the client test accepts.
    struct Case {
        std::vector<Criterion> criteria;
        const char* where;
        std::vector<db::Value> values;
        QStringList rows;
    };
    // contains 100% escapes the percent sign and wraps the value, giving %100\%%. 1,000 is read as
    // 1000, beyond both 12.5 and 20. 1405/01/01 becomes 14050101, and RegDate 050901 gets century
    // 14 because 05 is below 50, so 14050901 passes while 14041230 fails. A quoted eq value stays
    // one bound text.
    const Case cases[] = {
        {{{"Name", "contains", "100%", ""}}, "[Name] LIKE ? ESCAPE '\\'", {db::Value::text("%100\\%%")}, {"شير 100%"}},
        {{{"Name", "starts", "ما", ""}}, "[Name] LIKE ? ESCAPE '\\'", {db::Value::text("ما%")}, {"ماست"}},
        {{{"Name", "eq", "x' OR '1'='1", ""}}, "[Name] = ?", {db::Value::text("x' OR '1'='1")}, {}},
        {{{"Amount", "between", "10", "15"}},
         "[Amount] BETWEEN ? AND ?",
         {db::Value::decimal(db::Decimal(10, 0)), db::Value::decimal(db::Decimal(15, 0))},
         {"شير 100%"}},
        {{{"Amount", "gt", "1,000", ""}}, "[Amount] > ?", {db::Value::decimal(db::Decimal(1000, 0))}, {}},
        {{{"RegDate", "ge", "1405/01/01", ""}},
         "(CASE WHEN LEFT(REPLACE([RegDate], '/', ''), 2) < '50' THEN '14' ELSE '13' END + REPLACE([RegDate], '/', '')) >= ?",
         {db::Value::text("14050101")},
         {"شير 100%"}},
        {{{"RegDate", "between", "041201", "050101", }},
         "(CASE WHEN LEFT(REPLACE([RegDate], '/', ''), 2) < '50' THEN '14' ELSE '13' END + REPLACE([RegDate], '/', '')) "
         "BETWEEN ? AND ?",
         {db::Value::text("14041201"), db::Value::text("14050101")},
         {"ماست"}},
        {{{"Active", "eq", "0", ""}}, "[Active] = ?", {db::Value::bit(false)}, {"ماست"}},
        {{{"Amount", "empty", "", ""}}, "[Amount] IS NULL", {}, {"نان"}},
        {{{"Name", "contains", "ا", ""}, {"Active", "eq", "1", ""}},
         "[Name] LIKE ? ESCAPE '\\' AND [Active] = ?",
         {db::Value::text("%ا%"), db::Value::bit(true)},
         {"نان"}},
    };
    // For each case, the server form and the client test must agree: the same criteria give the
    // WHERE text, the bound values and the accepted rows.
    for (const Case& c : cases) {
        QString error;
        const auto f = datalib::BuildFilter(grid, c.criteria, &error);
        ASSERT_TRUE(f.has_value()) << c.where << " " << error.toStdString();
        EXPECT_EQ(f->where, QString::fromUtf8(c.where));
        EXPECT_EQ(f->values, c.values) << c.where;
        EXPECT_EQ(passing(*f), c.rows) << c.where;
    }
}

// Six-digit Jalali texts across 1399 → 1400: "990112" is earlier than "000115" although
// it is the greater text. The rows pass by their dates, in the grid and on the server.
TEST(JalaliCriteria, KeepTheOrderOfDatesAcrossTheCentury)
{
    // The grid has a header row, a selector column, Name and InvDate. The last date carries
    // slashes.
    GridData g;
    g.SetCols(3);
    g.SetRows(1);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetColKey(1, QStringLiteral("Name"));
    g.SetColKey(2, QStringLiteral("InvDate"));
    g.SetTextMatrix(0, 2, QStringLiteral("تاريخ فاكتور"));
    // Expanded by the century rule, the dates are 13981220, 13990112, 13991225, 14000115 and
    // 14050922.
    for (const char* row : {"\tاسفند 98\t981220", "\tفروردين 99\t990112", "\tاسفند 99\t991225",
                            "\tفروردين 1400\t000115", "\tآذر 1405\t05/09/22"})
        g.AddItem(QString::fromUtf8(row));
    auto passing = [&](const std::vector<Criterion>& criteria) {
        const auto f = datalib::BuildFilter(g, criteria);
        EXPECT_TRUE(f.has_value());
        QStringList names;
        for (int r = 1; r < g.Rows(); ++r)
            if (f && f->accepts(g, r))
                names << g.TextMatrix(r, 1);
        return names;
    };
    // 1399/12/01 becomes 13991201, so the three dates from 13991225 onward pass.
    EXPECT_EQ(passing({{"InvDate", "ge", "1399/12/01", ""}}),
              (QStringList{QStringLiteral("اسفند 99"), QStringLiteral("فروردين 1400"), QStringLiteral("آذر 1405")}));
    // 991230 becomes 13991230, so the 1398 date and the two 1399 dates pass, while 000115 does
    // not.
    EXPECT_EQ(passing({{"InvDate", "le", "991230", ""}}),
              (QStringList{QStringLiteral("اسفند 98"), QStringLiteral("فروردين 99"), QStringLiteral("اسفند 99")}));
    // An eight-digit bound is used as given. The range 13990101 to 14000131 takes 13990112,
    // 13991225 and 14000115.
    EXPECT_EQ(passing({{"InvDate", "between", "990101", "14000131"}}),
              (QStringList{QStringLiteral("فروردين 99"), QStringLiteral("اسفند 99"), QStringLiteral("فروردين 1400")}));

    // The server compares the same way.
    testing_support::InstallDemoServer(testing_support::GeneratedDemoServers());
    db::Connection connection;
    connection.Open(QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString());
    connection.Execute(QStringLiteral("CREATE TABLE #Inv (Name nvarchar(20), InvDate varchar(8))"));
    connection.Execute(QString::fromUtf8("INSERT INTO #Inv VALUES (N'اسفند 98', '981220'), (N'فروردين 99', '990112'), "
                                         "(N'اسفند 99', '991225'), (N'فروردين 1400', '000115'), (N'آذر 1405', '05/09/22')"));
    const auto f = datalib::BuildFilter(g, {{"InvDate", "ge", "1399/12/01", ""}});
    ASSERT_TRUE(f.has_value());
    // The WHERE text and its values go to the server as a bound statement. ORDER BY Name sorts
    // differently from the grid, but the same three rows come back as in the first client check.
    const std::vector<db::Recordset> sets = connection.session()->executeBound(
        QStringLiteral("SELECT Name FROM #Inv WHERE ") + f->where + QStringLiteral(" ORDER BY Name"), f->values);
    ASSERT_EQ(sets.size(), 1u);
    QStringList names;
    for (const db::Row& row : sets.front().rows())
        names << row[0].toString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("آذر 1405"), QStringLiteral("اسفند 99"), QStringLiteral("فروردين 1400")}));
    // This test installed the servers itself, so it clears their factory here.
    db::setEmbeddedSessionFactory(nullptr);
}

TEST_F(CriteriaTest, ABadCriterionRefusesTheWholeSet)
{
    // Each set is refused as a whole: an unknown column, a non-number amount, the date 041340 with
    // month 13, a between without its second value, 2 for a boolean, and gt on a text column.
    const std::vector<std::vector<Criterion>> refused{
        {{"Name", "contains", "شير", ""}, {"Missing", "eq", "1", ""}},
        {{"Name", "contains", "شير", ""}, {"Amount", "gt", "بيست", ""}},
        {{"RegDate", "ge", "041340", ""}},
        {{"Amount", "between", "10", ""}},
        {{"Active", "eq", "2", ""}},
        {{"Name", "gt", "a", ""}},
    };
    for (const auto& criteria : refused) {
        QString error;
        // The streamed column names the set's last criterion.
        EXPECT_FALSE(datalib::BuildFilter(grid, criteria, &error).has_value()) << criteria.back().column.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    // Lines left without a value are no condition.
    const auto none = datalib::BuildFilter(grid, {{"Name", "contains", "  ", ""}});
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->where.isEmpty());
    EXPECT_FALSE(static_cast<bool>(none->accepts));
}

TEST_F(CriteriaTest, PanelShowsAndReadsCriteria)
{
    // The panel is built from the grid's columns.
    datalib::FilterPanel panel(grid);
    const std::vector<Criterion> criteria{{"Name", "contains", "شير", ""}, {"Amount", "between", "1", "9"}};
    ASSERT_TRUE(panel.setCriteria(criteria));
    EXPECT_EQ(panel.criteria(), criteria);
    // A set naming an unknown column returns false and leaves the shown criteria as they were.
    EXPECT_FALSE(panel.setCriteria({{"Nope", "eq", "1", ""}}));
    EXPECT_EQ(panel.criteria(), criteria) << "a set naming other columns changes nothing";
    // Each column's operator box is named cboOp_ followed by its key. The boolean Active column
    // offers two entries.
    auto* op = panel.findChild<QComboBox*>(QStringLiteral("cboOp_Active"));
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->count(), 2) << "no condition, and equals";
}

// ---------------------------------------------------------------- on the demo servers

class SavedFiltersTest : public ::testing::Test {
protected:
    // Each test works on its own copy of the servers as user 42 with identifier Decimal(111010,
    // 4), on a Products view of three fields whose unfiltered count is kept in all.
    SavedFiltersTest()
    {
        // A private copy of the servers: the tests write saved filters.
        testing_support::InstallDemoServer(testing_support::CopyDemoServers(dir.path()));
        datalib::CreateSystemObject();
        datalib::SystemObject()->SetUserID(42);
        // The destructor resets these context values to a default SessionValues.
        grids::context().session().CurrentUserID = 42;
        grids::context().session().CurrentIdentifier = db::Decimal(111010, 4);
        company.OpenConnection();
        reporting.OpenConnection();

        // The window name is the view's id, which becomes the DataViewID of the saved filters.
        window.setObjectName(QStringLiteral("frmProducts"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(picGrid);
        view = grids::CreateDataView(&company);
        view->Init(picGrid, nullptr, nullptr, nullptr, 127);
        view->SetTableName(QStringLiteral("Products"));
        view->Fields().Add(QStringLiteral("ProductCode"));
        view->Fields().Add(QStringLiteral("ProductName"));
        view->Fields().Add(QStringLiteral("PtypeId"));
        view->SetSQLOrderBy(QStringLiteral("ProductCode"));
        view->Refresh();
        all = view->DataRows();

        ctrl().SetFilterForm(nullptr);  // shown by the test itself
        // The panel is placed in the filter form's picFilter, and Show then binds the controller
        // to this view's library object.
        ctrl().SetFilterPictureBox(form.picFilter);
        ctrl().Show(view->DataView());
    }
    ~SavedFiltersTest() override
    {
        view.reset();
        company.Done();
        reporting.Done();
        // The context owns the reporting connection, and it is dropped after that connection is
        // done.
        grids::context().reportConnection().reset();
        datalib::ReleaseSystemObject();
        db::setEmbeddedSessionFactory(nullptr);
        // The session values go back to the defaults, so user 42 does not stay in the shared
        // context.
        grids::context().session() = security::SessionValues();
    }
    // The controller belongs to the system object.
    static datalib::CFilterCtrl& ctrl() { return datalib::SystemObject()->FilterCtrl(); }
    // Reads tFilterName on the reporting database directly, one "key|name|user|view" line per row,
    // in key order.
    QStringList savedNames()
    {
        QStringList names;
        db::Recordset rs = reporting.Connection().Execute(
            QStringLiteral("SELECT FilterNameSN, Name, UserID, DataViewID FROM tFilterName ORDER BY FilterNameSN"));
        for (const db::Row& row : rs.rows())
            names << row[0].toString() + u'|' + row[1].toString() + u'|' + row[2].toString() + u'|' + row[3].toString();
        return names;
    }
    void setCriteria(const std::vector<Criterion>& criteria) { ASSERT_TRUE(ctrl().Panel()->setCriteria(criteria)); }

    QTemporaryDir dir;
    testing_support::ServiceDoubles services;
    datalib::CConnection company{QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(), QString()};
    // The session's reporting connection, as the login leaves it in the context.
    datalib::CConnection& reporting = *(grids::context().reportConnection() = std::make_unique<datalib::CConnection>(
                                            QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString()));
    QWidget window;
    QWidget* picGrid = new QWidget;
    // The test's own filter form, whose panel and buttons the tests drive directly.
    grids::frmFilter form;
    std::unique_ptr<grids::CXDataView> view;
    int all = 0;
};

TEST_F(SavedFiltersTest, FilterOnAViewThatBuildsItsStatementUsesParameters)
{
    // At least three rows are needed to filter on the second row's name and still see fewer rows.
    ASSERT_GT(all, 2);
    // Column 2 holds ProductName.
    const QString name = view->Grid()->TextMatrix(2, 2);
    setCriteria({{"ProductName", "eq", name, ""}});
    ASSERT_TRUE(ctrl().DoFilter());
    EXPECT_EQ(view->DataRows(), 1);
    EXPECT_EQ(view->Grid()->TextMatrix(1, 2), name);
    EXPECT_EQ(view->Sql(), QStringLiteral("SELECT ProductCode, ProductName, PtypeId FROM Products ORDER BY ProductCode"))
        << "the criteria are not spliced into the statement";

    // The quoted text is bound as a value, matches no name, and leaves 0 rows.
    setCriteria({{"ProductName", "eq", QStringLiteral("x' OR '1'='1"), ""}});
    ASSERT_TRUE(ctrl().DoFilter());
    EXPECT_EQ(view->DataRows(), 0) << "quotes are a value, not SQL";
    // UnFilter brings back all rows.
    ctrl().UnFilter();
    EXPECT_EQ(view->DataRows(), all);
}

TEST_F(SavedFiltersTest, AWindowsOwnStatementIsFilteredFromOutsideWithItsOrderOutside)
{
    // Each case gives the window's select, its separate order text, and the statement expected to
    // be sent.
    struct Case {
        QString select, orderBy, sent;
    };
    const QString where = QStringLiteral("[ProductName] = ?");
    // A trailing ORDER BY moves outside the FilterSource wrapper, with table qualifiers dropped
    // from its columns. An ORDER BY within parentheses stays where it is. A Top select keeps its
    // order inside and repeats it outside. "order by" inside a quoted string is left alone.
    const std::vector<Case> cases = {
        {QStringLiteral("Select p.ProductCode, p.ProductName From Products p Order By p.ProductName Desc, [p].[ProductCode]"),
         QString(),
         QStringLiteral("SELECT * FROM (Select p.ProductCode, p.ProductName From Products p) AS FilterSource "
                        "WHERE [ProductName] = ? ORDER BY ProductName Desc, [ProductCode]")},
        {QStringLiteral("Select ProductCode, ProductName, (Select Count(*) From Products x Where x.PtypeId = Products.PtypeId "
                        "Order By 1 Offset 0 Rows) As N From Products"),
         QStringLiteral("ProductCode"),
         QStringLiteral("SELECT * FROM (Select ProductCode, ProductName, (Select Count(*) From Products x Where x.PtypeId = "
                        "Products.PtypeId Order By 1 Offset 0 Rows) As N From Products) AS FilterSource "
                        "WHERE [ProductName] = ? ORDER BY ProductCode")},
        // A TOP picks its rows by the order: it stays inside as well.
        {QStringLiteral("Select Top 5 ProductCode, ProductName From Products Order By ProductCode"), QString(),
         QStringLiteral("SELECT * FROM (Select Top 5 ProductCode, ProductName From Products Order By ProductCode) AS "
                        "FilterSource WHERE [ProductName] = ? ORDER BY ProductCode")},
        {QStringLiteral("Select ProductCode, ProductName From Products Where Comment = 'order by x'"), QString(),
         QStringLiteral("SELECT * FROM (Select ProductCode, ProductName From Products Where Comment = 'order by x') AS "
                        "FilterSource WHERE [ProductName] = ?")},
    };
    const QString name = view->Grid()->TextMatrix(2, 2);
    for (const Case& c : cases) {
        view->SetSQLSelect(c.select);
        view->SetSQLOrderBy(c.orderBy);
        // The recorder sees the statements sent while it lives, and the last one is the filter's.
        db::StatementRecorder sent;
        setCriteria({{"ProductName", "eq", name, ""}});
        // Only the statement text is checked here, not the result.
        ctrl().DoFilter();
        ASSERT_FALSE(sent.statements().empty()) << c.select.toStdString();
        EXPECT_EQ(sent.statements().back().text, c.sent);
    }
    // The first form runs, and orders, on the server.
    view->SetSQLSelect(cases[0].select);
    view->SetSQLOrderBy(QString());
    ASSERT_TRUE(ctrl().DoFilter());
    EXPECT_EQ(view->DataRows(), 1);
    EXPECT_EQ(view->Grid()->TextMatrix(1, 2), name);
}

TEST_F(SavedFiltersTest, EachUserSeesOnlyHisFiltersForTheView)
{
    form.show();
    ASSERT_NE(form.SavedFilters(), nullptr);
    // The list statement takes the user id and the view id, so each user sees only his own filters
    // for this view.
    EXPECT_EQ(form.SavedFilters()->Sql(),
              QStringLiteral("SELECT FilterNameSN, Name, UserID, DataViewID, FilterClip FROM tFilterName "
                             "WHERE tFilterName.UserID = 42 AND tFilterName.DataViewID = 'frmProducts'"));
    EXPECT_EQ(form.SavedFilters()->DataRows(), 0);

    // A name before any criteria exist saves nothing.
    form.txtFilterName->setText(QStringLiteral("گروه يك"));
    form.cmdAddFilter->click();
    EXPECT_TRUE(savedNames().isEmpty());

    // The name typed earlier is still in the box, so this save is named with it.
    setCriteria({{"PtypeId", "eq", "1", ""}});
    form.cmdAddFilter->click();
    // The quote and semicolon are stored as typed.
    form.txtFilterName->setText(QStringLiteral("نام با 'نقل قول' و ; DROP"));
    setCriteria({{"PtypeId", "eq", "2", ""}});
    form.cmdAddFilter->click();
    form.txtFilterName->setText(QStringLiteral("گروه يك"));
    // The three keys come out as 12.1010, 13.1010 and 14.1010, and the same name twice gives two
    // rows.
    form.cmdAddFilter->click();  // the same name again: allowed
    EXPECT_EQ(savedNames(), (QStringList{"12.1010|گروه يك|42|frmProducts",
                                         "13.1010|نام با 'نقل قول' و ; DROP|42|frmProducts",
                                         "14.1010|گروه يك|42|frmProducts"}))
        << "keys formed on the server from the identifier";
    EXPECT_EQ(form.SavedFilters()->DataRows(), 3);
    // The saved filter becomes the list's current row.
    EXPECT_EQ(form.SavedFilters()->Grid()->Row(), 3) << "the new filter is the current row";
    form.close();

    // Another user, and the same user on another view, see none of them.
    datalib::SystemObject()->SetUserID(69);
    form.show();
    EXPECT_EQ(form.SavedFilters()->DataRows(), 0);
    form.close();
    datalib::SystemObject()->SetUserID(42);
    // The setting id replaces the window name as the DataViewID in the list statement.
    view->SetSettingID(QStringLiteral("frmOther"));
    form.show();
    EXPECT_EQ(form.SavedFilters()->DataRows(), 0);
    form.close();
}

// A user at a location without an identifier works view only: his filters cannot be
// saved, and he is told so instead of the button doing nothing.
TEST_F(SavedFiltersTest, AViewOnlyUserIsToldHeCannotSaveFilters)
{
    // The reporting connection is made view-only before the form opens.
    reporting.SetAccessRight(datalib::kAccessViewOnly);
    form.show();
    ASSERT_NE(form.SavedFilters(), nullptr);
    setCriteria({{"PtypeId", "eq", "1", ""}});
    form.txtFilterName->setText(QStringLiteral("گروه يك"));
    // Earlier messages are cleared so that only the two buttons' messages are counted.
    services.messages.calls.clear();
    form.cmdAddFilter->click();
    form.cmdUpdateFilter->click();
    // Add and Update each give one message with the same prompt and title, and nothing is written.
    ASSERT_EQ(services.messages.calls.size(), 2);
    for (const auto& call : services.messages.calls) {
        EXPECT_EQ(call.prompt, QStringLiteral("اجازه ذخيره فيلتر را نداريد"));
        EXPECT_EQ(call.title, QStringLiteral("توجه"));
    }
    EXPECT_TRUE(savedNames().isEmpty());
}

TEST_F(SavedFiltersTest, PickingAFilterShowsItAndFilterAppliesIt)
{
    // Two filters are saved, one for PtypeId = 1 and one for PtypeId = 2.
    setCriteria({{"PtypeId", "eq", "1", ""}});
    form.show();
    form.txtFilterName->setText(QStringLiteral("يك"));
    form.cmdAddFilter->click();
    setCriteria({{"PtypeId", "eq", "2", ""}});
    form.txtFilterName->setText(QStringLiteral("دو"));
    form.cmdAddFilter->click();

    FlexGrid* list = form.SavedFilters()->Grid();
    // Picking a row loads its name into the box and its criteria into the panel.
    list->SetRow(1);
    EXPECT_EQ(form.txtFilterName->text(), QStringLiteral("يك"));
    EXPECT_EQ(ctrl().Panel()->criteria(), (std::vector<Criterion>{{"PtypeId", "eq", "1", ""}}));
    form.txtFilterName->setText(QStringLiteral("يك اصلاح شده"));
    setCriteria({{"PtypeId", "ge", "1", ""}});
    // Update rewrites the current row under its key 12.1010 with the new name and criteria.
    form.cmdUpdateFilter->click();
    EXPECT_EQ(savedNames().front(), QStringLiteral("12.1010|يك اصلاح شده|42|frmProducts"));

    list->SetRow(2);
    // Filter applies the picked row's criteria and closes the form. The view's row count matches
    // the server's count for PtypeId = 2, and no message is shown.
    form.cmdFilter->click();
    EXPECT_FALSE(form.isVisible());
    db::Recordset expected = company.Connection().Execute(QStringLiteral("SELECT COUNT(*) FROM Products WHERE PtypeId = 2"));
    EXPECT_EQ(view->DataRows(), expected.rows().front()[0].toInt64());
    EXPECT_TRUE(services.messages.calls.isEmpty());
}

TEST_F(SavedFiltersTest, ACorruptSavedFilterIsRefusedWithAMessage)
{
    // A clip of version 9, which DecodeFilterClip refuses, is written straight into the table.
    reporting.Connection().Execute(QStringLiteral(
        "INSERT INTO tFilterName (FilterNameSN, Name, UserID, DataViewID, FilterClip) "
        "VALUES (20.1010, 'خراب', 42, 'frmProducts', '{\"format\":\"reports-filter\",\"version\":9,\"criteria\":[]}')"));
    setCriteria({{"PtypeId", "eq", "1", ""}});
    form.show();
    ASSERT_EQ(form.SavedFilters()->DataRows(), 1);
    // As the only row, it is the current one. Filter shows one message starting with the refusal
    // prompt and applies nothing, not even the panel's own criteria.
    form.cmdFilter->click();
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_TRUE(services.messages.calls.front().prompt.startsWith(QStringLiteral("فيلتر اعمال نشد")));
    EXPECT_EQ(view->DataRows(), all) << "nothing of it applied";
}

TEST_F(SavedFiltersTest, ViewsFilledFromARecordsetAreFilteredInTheClient)
{
    // A view filled from a set is filtered by hiding rows in the client. Show binds the controller
    // again to the view, which now holds that set.
    view->SetDataSource(company.Connection().Execute(
        QStringLiteral("SELECT ProductCode, ProductName, PtypeId FROM Products ORDER BY ProductCode")));
    ctrl().Show(view->DataView());
    setCriteria({{"PtypeId", "eq", "1", ""}});
    ASSERT_TRUE(ctrl().DoFilter());
    FlexGrid* g = view->Grid();
    ASSERT_FALSE(g->VisibleRows().empty());
    EXPECT_LT(int(g->VisibleRows().size()), all);
    // Every visible row has PtypeId 1, and UnFilter makes all rows visible again.
    for (int r : g->VisibleRows())
        EXPECT_EQ(g->TextMatrix(r, 3), QStringLiteral("1"));
    ctrl().UnFilter();
    EXPECT_EQ(int(g->VisibleRows().size()), all);
}

// ---------------------------------------------------------------- column visibility

class ColumnsTest : public ::testing::Test {
protected:
    // User 42 and the exe name reports key the settings. Of the seven columns, column 6 has no
    // key, and columns 4 and 5 are TimeStamp and a Hidden_ caption.
    void SetUp() override
    {
        grids::context().session().CurrentUserID = 42;
        grids::context().setExeName(QStringLiteral("reports"));
        grid.SetCols(7);
        grid.SetRows(2);
        const char* keys[] = {"", "KalaCode", "KalaName", "Amount", "TimeStamp", "KalaSN", ""};
        const char* captions[] = {"", "كد كالا", "نام كالا", "مبلغ", "TimeStamp", "Hidden_KalaSN", "بدون كليد"};
        for (int c = 0; c < 7; ++c) {
            grid.SetColKey(c, QString::fromLatin1(keys[c]));
            grid.SetTextMatrix(0, c, QString::fromUtf8(captions[c]));
        }
    }
    void TearDown() override { grids::context().session() = security::SessionValues(); }
    // shown joins the keys of the visible columns from column 1 onward. The keyless column 6 adds
    // an empty key, hence the trailing comma while it is visible.
    QString shown() const
    {
        QStringList keys;
        for (int c = 1; c < grid.Cols(); ++c)
            if (!grid.ColHidden(c))
                keys << grid.ColKey(c);
        return keys.join(u',');
    }
    testing_support::ServiceDoubles services;
    FlexGrid grid;
};

TEST_F(ColumnsTest, OnlySelectableColumnsAreListedAndTheKeyOnlyForPrivilegedUsers)
{
    // A caption starting with _h_i_d_d_e_n_ drops Amount from the list as well.
    grid.SetTextMatrix(0, 3, QStringLiteral("_h_i_d_d_e_n_مبلغ"));
    grids::frmShowHideCols window;
    window.ShowCols(&grid);
    // Only KalaCode and KalaName are listed, giving a header plus two rows. TimeStamp, the Hidden_
    // column, the keyless column and the marked Amount are left out.
    EXPECT_EQ(window.FGrid->Rows(), 3);
    EXPECT_EQ(window.FGrid->TextMatrix(0, 0), QStringLiteral("كد ستون"));
    EXPECT_EQ(window.FGrid->TextMatrix(0, 1), QStringLiteral("عنوان ستون"));
    EXPECT_EQ(window.FGrid->TextMatrix(0, 2), QStringLiteral("نمايش"));
    EXPECT_EQ(window.FGrid->TextMatrix(1, 0), QStringLiteral("KalaCode"));
    EXPECT_EQ(window.FGrid->TextMatrix(2, 1), QStringLiteral("نام كالا"));
    // "-1" in the tick column means the column is shown.
    EXPECT_EQ(window.FGrid->TextMatrix(2, 2), QStringLiteral("-1"));
    // The key column is hidden for ordinary users; a privileged user sees it on the next ShowCols.
    EXPECT_TRUE(window.FGrid->ColHidden(0));
    grids::context().session().PrivilegedUser = true;
    window.ShowCols(&grid);
    EXPECT_FALSE(window.FGrid->ColHidden(0));
}

TEST_F(ColumnsTest, ConfirmHidesTheUntickedAndCancelChangesNothing)
{
    grids::frmShowHideCols window;
    window.ShowCols(&grid);
    // Unticking KalaName and leaving with cmdExit changes no column.
    window.FGrid->SetTextMatrix(2, 2, QStringLiteral("False"));
    window.cmdExit->click();
    EXPECT_EQ(shown(), QStringLiteral("KalaCode,KalaName,Amount,TimeStamp,KalaSN,"));

    window.ShowCols(&grid);
    // After deselecting all, ticking KalaCode and confirming, KalaName and Amount are hidden,
    // while the unlisted columns keep their state.
    window.cmdDeselectAll->click();
    window.FGrid->SetTextMatrix(1, 2, QStringLiteral("True"));
    window.cmdTaeed->click();
    EXPECT_EQ(shown(), QStringLiteral("KalaCode,TimeStamp,KalaSN,"));
    window.ShowCols(&grid);
    // Selecting all and confirming shows every listed column again.
    window.cmdSelectAll->click();
    window.cmdTaeed->click();
    EXPECT_EQ(shown(), QStringLiteral("KalaCode,KalaName,Amount,TimeStamp,KalaSN,"));
}

TEST_F(ColumnsTest, SettingsArePerUserAndOptionAndLoadHidesWhatIsNotSelectable)
{
    grid.SetColHidden(2, true);
    grids::frmShowHideCols::SaveColsSetting(&grid, QStringLiteral("_3Frm_SalesMonitoring"));
    EXPECT_EQ(services.settings.value(QStringLiteral("reports"), QStringLiteral("ViewerSettings\\42\\_3Frm_SalesMonitoring"),
                                      QStringLiteral("KalaName")),
              QStringLiteral("False"));
    EXPECT_EQ(services.settings.value(QStringLiteral("reports"), QStringLiteral("ViewerSettings\\42\\_3Frm_SalesMonitoring"),
                                      QStringLiteral("KalaCode")),
              QStringLiteral("True"));

    grid.SetColHidden(2, false);
    // Loading hides KalaName as saved and also hides the TimeStamp, Hidden_ and keyless columns,
    // leaving KalaCode and Amount.
    grids::frmShowHideCols::LoadColsSetting(&grid, QStringLiteral("_3Frm_SalesMonitoring"));
    EXPECT_EQ(shown(), QStringLiteral("KalaCode,Amount")) << "TimeStamp, Hidden_ and keyless columns are hidden";
    // An option with nothing stored shows every selectable column, and so does another user.
    grids::frmShowHideCols::LoadColsSetting(&grid, QStringLiteral("_1Frm_SalesMonitoring"));
    EXPECT_EQ(shown(), QStringLiteral("KalaCode,KalaName,Amount")) << "another option keeps its own choice";
    grids::context().session().CurrentUserID = 69;
    grids::frmShowHideCols::LoadColsSetting(&grid, QStringLiteral("_3Frm_SalesMonitoring"));
    EXPECT_EQ(shown(), QStringLiteral("KalaCode,KalaName,Amount")) << "another user sees every column";

    // A stored text that is not a Boolean counts as nothing stored.
    services.settings.setValue(QStringLiteral("reports"), QStringLiteral("ViewerSettings\\69\\x"), QStringLiteral("KalaCode"),
                               QStringLiteral("شايد"));
    // A non-Boolean text counts as nothing stored, so all selectable columns show.
    grids::frmShowHideCols::LoadColsSetting(&grid, QStringLiteral("x"));
    EXPECT_EQ(shown(), QStringLiteral("KalaCode,KalaName,Amount"));
}

TEST_F(ColumnsTest, AGridsChoiceIsReadOnceAndAFailedWriteIsToldToTheUser)
{
    // The counter is reset so that the load's single section read is counted.
    services.settings.sectionReads = 0;
    grids::frmShowHideCols::LoadColsSetting(&grid, QStringLiteral("_3Frm_SalesMonitoring"));
    EXPECT_EQ(services.settings.sectionReads, 1);

    // When the write fails, Save returns false and shows one message under its title: the prompt,
    // a newline, then the error text.
    services.settings.writeError = QStringLiteral("The file /home/u/.config/reports.ini cannot be written.");
    grid.SetColHidden(2, true);
    EXPECT_FALSE(grids::frmShowHideCols::SaveColsSetting(&grid, QStringLiteral("_3Frm_SalesMonitoring")));
    ASSERT_EQ(services.messages.calls.size(), 1);
    EXPECT_EQ(services.messages.calls[0].prompt,
              QStringLiteral("تنظيمات ستونها ذخيره نشد.\nThe file /home/u/.config/reports.ini cannot be written."));
    EXPECT_EQ(services.messages.calls[0].title, QStringLiteral("توجه"));
}

TEST(AlertWindow, ShowsTheTextAtItsPlace)
{
    // ShowAlert shows the window with the text in a read-only box, its title, and a window colour
    // of 192, 0, 0.
    testing_support::ServiceDoubles services;
    grids::frmAlert alert;
    alert.ShowAlert(QStringLiteral("موجودي انبار كم است"));
    EXPECT_TRUE(alert.isVisible());
    EXPECT_EQ(alert.txtAlertMSG->toPlainText(), QStringLiteral("موجودي انبار كم است"));
    EXPECT_TRUE(alert.txtAlertMSG->isReadOnly());
    EXPECT_EQ(alert.windowTitle(), QStringLiteral("هشدار"));
    EXPECT_EQ(alert.palette().color(QPalette::Window), QColor(192, 0, 0));
}

}  // namespace
