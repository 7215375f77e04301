// The chain "SQL text → data view → dressed grid" on the embedded demo servers, through
// the program's wrappers, as the report windows drive it.
#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "datalib/SarCommand.h"
#include "grids/DataViewWrappers.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/EmbeddedServer.h"
#include "platform/grid/FlexGrid.h"
#include "support/DemoServers.h"
#include "support/Doubles.h"
#include "support/FakeSession.h"
#include "support/griddemo/frmGridDemo.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::grid;

namespace {

// Each test gets a fresh system object, an opened connection whose dictionary holds two captions,
// and a 700 by 400 form that stacks the grid, command and navigation panels. The demo servers are
// installed once for the whole suite, and their session factory is cleared when the suite ends.
class DataViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::InstallDemoServer(testing_support::GeneratedDemoServers()); }
    static void TearDownTestSuite() { db::setEmbeddedSessionFactory(nullptr); }

    // The system object is created before the connection opens and is released after the
    // connection is done, so the destructor undoes the steps in mirror order.
    DataViewTest()
    {
        datalib::CreateSystemObject();
        connection.OpenConnection();
        // Only ProductCode and ProductName get dictionary captions. Any other field, such as Vazn,
        // shows its own name in the header unless the field brings a caption of its own.
        connection.DefineField(QStringLiteral("ProductCode"), QStringLiteral("كد كالا"));
        connection.DefineField(QStringLiteral("ProductName"), QStringLiteral("نام كالا"));
        // The view's id defaults to this object name, which
        // IdIsTheWindowNameUnlessASettingIdIsGiven checks.
        form.setObjectName(QStringLiteral("frmTest"));
        form.resize(700, 400);
        auto* layout = new QVBoxLayout(&form);
        // The panels are created without a parent. Adding them to the layout makes them children
        // of the form, which then deletes them.
        for (QWidget* box : {picGrid, picCommands, picNavigation})
            layout->addWidget(box);
        picGrid->setMinimumHeight(250);
        // The tests look up command buttons such as cmdNew, cmdPrint and cmdLast inside these two
        // panels with findChild.
        picCommands->setObjectName(QStringLiteral("PicC"));
        picNavigation->setObjectName(QStringLiteral("PicN"));
    }
    ~DataViewTest() override
    {
        // The view is destroyed first, while the connection it was built on is still open. Then
        // the connection is closed and the system object released.
        view.reset();
        connection.Done();
        datalib::ReleaseSystemObject();
    }

    // Every data cell of the grid, one line per row.
    QString rows(int fromCol, int toCol) const
    {
        // Rows run from FixedRows to Rows minus one, and columns from fromCol to toCol inclusive,
        // using DisplayText, the formatted text. For example, two data rows over columns 1 to 3
        // give "1|a|10.5\n2|b|7".
        QStringList lines;
        FlexGrid* g = view->Grid();
        for (int r = g->FixedRows(); r < g->Rows(); ++r) {
            QStringList cells;
            for (int c = fromCol; c <= toCol; ++c)
                cells << g->DisplayText(r, c);
            lines << cells.join(u'|');
        }
        return lines.join(u'\n');
    }

    // Message boxes and settings go to these doubles. The tests read messages.calls and preset
    // messages.answers.
    testing_support::ServiceDoubles services;
    // Embedded server, with empty user and password strings.
    datalib::CConnection connection{QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(), QString()};
    QWidget form;
    QWidget* picGrid = new QWidget;
    QWidget* picCommands = new QWidget;
    QWidget* picNavigation = new QWidget;
    // Each test assigns the view, and the destructor resets it before the connection closes.
    std::unique_ptr<grids::CXDataView> view;
};

TEST_F(DataViewTest, BuildsItsStatementAndFillsTheGridWithASelectorColumn)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, picCommands, picNavigation, 208);
    view->SetTableName(QStringLiteral("Products"));
    view->Fields().Add(QStringLiteral("ProductCode"));
    view->Fields().Add(QStringLiteral("ProductName"));
    view->Fields().Add(QStringLiteral("Vazn"));
    view->SetSQLWhere(QStringLiteral("PtypeId > 0"));
    view->SetSQLOrderBy(QStringLiteral("ProductCode"));
    view->SetSQLRows(QStringLiteral("Top 3"));
    // The statement is put together as SELECT, then the rows clause, the fields joined by ", " in
    // the order added, FROM, WHERE and ORDER BY.
    EXPECT_EQ(view->Sql(), QStringLiteral("SELECT Top 3 ProductCode, ProductName, Vazn FROM Products WHERE PtypeId > 0 "
                                          "ORDER BY ProductCode"));
    // One Refresh raises GetGridProperties exactly once.
    QSignalSpy properties(view.get(), &grids::CXDataView::GetGridProperties);
    view->Refresh();
    EXPECT_TRUE(view->Refreshed());
    EXPECT_EQ(properties.count(), 1);

    FlexGrid* g = view->FlexGrid().Grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g, view->Grid());
    // Column 0 is the selector, so the three fields take columns 1 to 3 for 4 columns in all. The
    // header row plus the Top 3 rows gives 4 rows, of which DataRows counts 3.
    EXPECT_EQ(g->FixedCols(), 1);
    EXPECT_EQ(g->Cols(), 4);
    EXPECT_EQ(g->Rows(), 4);
    EXPECT_EQ(view->DataRows(), 3);
    EXPECT_EQ(g->ColKey(1), QStringLiteral("ProductCode"));
    EXPECT_EQ(g->ColIndex(QStringLiteral("Vazn")), 3);
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("كد كالا")) << "caption from the dictionary";
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("Vazn")) << "no caption registered: the name";
    // The column type follows the server's column, here decimal for Vazn.
    EXPECT_EQ(g->ColDataType(3), kTypeDecimal);
    EXPECT_FALSE(g->TextMatrix(1, 2).isEmpty());
    // The same rows straight from the server, for comparison.
    db::Recordset direct = connection.Connection().Execute(QStringLiteral(
        "SELECT Top 3 ProductCode, ProductName FROM Products WHERE PtypeId > 0 ORDER BY ProductCode"));
    // The direct rows, in server order and joined the way rows(1, 2) joins them, must match the
    // grid cell for cell, which also shows that the grid kept the ORDER BY.
    QStringList expected;
    for (const db::Row& row : direct.rows())
        expected << row[0].toString() + u'|' + row[1].toString();
    EXPECT_EQ(rows(1, 2), expected.join(u'\n'));
}

// A caption given with the field wins over the dictionary, on a refresh and on a
// recordset handed over; fields without one keep the dictionary's or their name.
TEST_F(DataViewTest, AFieldsOwnCaptionWinsOverTheDictionary)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, picCommands, picNavigation, 208);
    view->SetTableName(QStringLiteral("Products"));
    // The fourth argument is the field's own caption, and the header uses it instead of the
    // dictionary's.
    view->Fields().Add(QStringLiteral("ProductCode"), nullptr, 0, QStringLiteral("كد محصول"));
    view->Fields().Add(QStringLiteral("ProductName"));
    view->Fields().Add(QStringLiteral("Vazn"), nullptr, 0, QStringLiteral("وزن"));
    view->SetSQLRows(QStringLiteral("Top 2"));
    view->Refresh();
    FlexGrid* g = view->Grid();
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("كد محصول"));
    // Without a caption of its own, ProductName falls back to the dictionary.
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("نام كالا"));
    EXPECT_EQ(g->TextMatrix(0, 3), QStringLiteral("وزن"));

    // The handed-over set has only ProductCode and Vazn, so Vazn moves to column 2 and still
    // carries its field caption: captions follow the field name, not the position.
    view->SetDataSource(connection.Connection().Execute(QStringLiteral("SELECT Top 1 ProductCode, Vazn FROM Products")));
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("كد محصول"));
    EXPECT_EQ(g->TextMatrix(0, 2), QStringLiteral("وزن"));
    // Clear drops the field objects together with their captions. The re-added ProductCode has
    // none, so the dictionary caption returns.
    view->Fields().Clear();
    view->Fields().Add(QStringLiteral("ProductCode"));
    view->Refresh();
    EXPECT_EQ(g->TextMatrix(0, 1), QStringLiteral("كد كالا")) << "the new field has no caption of its own";
}

TEST_F(DataViewTest, EveryMoveToAnotherRowFillsTheDetails)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, nullptr, nullptr, 127);
    view->SetSQLSelect(QStringLiteral("Select ProductCode, ProductName From Products"));
    view->SetSQLOrderBy(QStringLiteral("ProductCode"));
    // Each FillDetailsWithData emission is recorded with its fetched flag and the column 1 text of
    // the grid's current row at that moment.
    QList<QPair<bool, QString>> fills;
    QObject::connect(view.get(), &grids::CXDataView::FillDetailsWithData, view.get(),
                     [&](datalib::CFields* clip, bool fetched) {
                         Q_UNUSED(clip);
                         fills << qMakePair(fetched, view->Grid()->TextMatrix(view->Grid()->Row(), 1));
                     });
    // None of the calls before Refresh moves to a row, so nothing is recorded until then.
    view->Fields().Add(QStringLiteral("ProductName"));
    view->SetSQLSelect(QStringLiteral("Select ProductCode, ProductName From Products"));
    view->Fields().Clear();
    view->Refresh();
    // Refresh lands on the first data row and raises the event once, with fetched set to true.
    ASSERT_EQ(fills.size(), 1);
    EXPECT_TRUE(fills[0].first);
    EXPECT_EQ(fills[0].second, view->Grid()->TextMatrix(1, 1));
    // Moving to row 3 raises the event again, with that row current.
    view->Grid()->SetRow(3);
    ASSERT_EQ(fills.size(), 2);
    EXPECT_EQ(fills[1].second, view->Grid()->TextMatrix(3, 1));
    view->Grid()->SetCol(2);
    EXPECT_EQ(fills.size(), 2) << "another column of the same row is no move";
}

TEST_F(DataViewTest, DataSourceTakesAForwardOnlySetFromAnotherConnection)
{
    db::Connection other;
    other.Open(QStringLiteral("embedded"), QStringLiteral("Reporting"), QString(), QString());
    db::Recordset rs = other.Execute(QStringLiteral("SELECT CompanyAccessID, CompanyDesc FROM CompanyAccess ORDER BY 1"),
                                     db::Recordset::Cursor::ForwardOnly);
    // The expected count comes from a second query, so rs is still unread when the view gets it.
    const int expected = int(other.Execute(QStringLiteral("SELECT CompanyAccessID FROM CompanyAccess")).rows().size());
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, nullptr, nullptr, 127);
    view->SetDataSource(rs);
    // The view reads the forward-only set to its end while filling the grid.
    EXPECT_TRUE(rs.atEOF());
    EXPECT_EQ(view->DataRows(), expected);
    // With the selector in column 0, CompanyAccessID takes column 1 and CompanyDesc takes column
    // 2.
    EXPECT_EQ(view->Grid()->ColKey(2), QStringLiteral("CompanyDesc"));
    // A nonzero count keeps the row comparison from passing on two empty sets.
    EXPECT_GT(expected, 0);
}

TEST_F(DataViewTest, TempTablesOfTheConnectionAreVisibleAndRowsAreWrittenThroughIt)
{
    // Temporary tables belong to the session that made them. The view sees #Kala only because it
    // runs its statements on this same connection.
    connection.Connection().Execute(QStringLiteral(
        "Create Table #Kala (KalaSN int, Name nvarchar(50), Amount decimal(18,2)) "
        "Insert into #Kala (KalaSN, Name, Amount) values (1, 'شير', 10.5) "
        "Insert into #Kala (KalaSN, Name, Amount) values (2, 'ماست', 7)"));
    auto* txtName = new QLineEdit(&form);
    txtName->setObjectName(QStringLiteral("txtName"));
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, txtName, picCommands, picNavigation, 15);
    view->SetTableName(QStringLiteral("#Kala"));
    view->SetSQLOrderBy(QStringLiteral("KalaSN"));
    // The defaults fill new rows only. The row saved below gets KalaSN 3 and Amount 0 from them.
    view->Fields().Add(QStringLiteral("KalaSN")).SetDefaultValue(db::Value::integer(3));
    // Binding Name to txtName makes the box show the current row's Name, and makes its text the
    // value a save writes.
    view->Fields().Add(QStringLiteral("Name"), txtName);
    view->Fields().Add(QStringLiteral("Amount")).SetDefaultValue(db::Value::integer(0));
    view->Refresh();
    EXPECT_EQ(rows(1, 3), QStringLiteral("1|شير|10.5\n2|ماست|7"));
    EXPECT_EQ(txtName->text(), QStringLiteral("شير")) << "the bound control shows the current row";

    // A name with quotes and SQL goes in as typed.
    view->AddNew();
    EXPECT_EQ(view->State(), datalib::kStateNew);
    // The text holds a quote, a semicolon and a comment marker. The rows read back show it stored
    // verbatim, with #Kala still present.
    txtName->setText(QStringLiteral("x'); DROP TABLE #Kala; --"));
    ASSERT_TRUE(view->Save());
    // The third data row carries KalaSN 3 and Amount 0 from the defaults, and the name exactly as
    // typed.
    EXPECT_EQ(rows(1, 3), QStringLiteral("1|شير|10.5\n2|ماست|7\n3|x'); DROP TABLE #Kala; --|0"));
    EXPECT_EQ(view->Grid()->Row(), 3) << "the saved row is the current one";

    // Moving to the second data row updates the bound box, so the edit and save change only that
    // row's Name.
    view->Grid()->SetRow(2);
    view->Edit();
    txtName->setText(QStringLiteral("ماست كم چرب"));
    ASSERT_TRUE(view->Save());
    EXPECT_EQ(view->Grid()->TextMatrix(2, 2), QStringLiteral("ماست كم چرب"));

    // The message double answers the next prompt with 6. Delete raises exactly one prompt and,
    // with that answer, removes the current row, KalaSN 1.
    services.messages.answers = {6};
    view->Grid()->SetRow(1);
    view->Delete();
    EXPECT_EQ(rows(1, 1), QStringLiteral("2\n3"));
    ASSERT_EQ(services.messages.calls.size(), 1);

    // View only: nothing that edits works.
    view->SetAccessRight(datalib::kAccessViewOnly);
    // Under view-only access, AddNew leaves the state at browse, DeleteRecord returns false
    // without removing a row, and the New button is disabled.
    view->AddNew();
    EXPECT_EQ(view->State(), datalib::kStateBrowse);
    EXPECT_FALSE(view->CommandEnabled(datalib::kCmdNew));
    EXPECT_FALSE(view->DeleteRecord());
    EXPECT_EQ(view->DataRows(), 2);
    auto* newButton = picCommands->findChild<datalib::SarCommand*>(QStringLiteral("cmdNew"));
    ASSERT_NE(newButton, nullptr);
    EXPECT_FALSE(newButton->isEnabled());
}

TEST_F(DataViewTest, KeysAndAmountsBeyondADoublesDigitsComeBackExactlyAndAnEditOfAVanishedRowFails)
{
    // 2^53 + 1 is the first whole number a double cannot hold.
    connection.Connection().Execute(QStringLiteral(
        "Create Table #Big (Id bigint, Name nvarchar(50), Amount decimal(38,4), Note nvarchar(20)) "
        "Insert into #Big values (9007199254740993, N'الف', 1234567890.1234, N'يادداشت') "
        "Insert into #Big values (9007199254740992, N'ب', 1.5, NULL)"));
    auto* txtName = new QLineEdit(&form);
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, txtName, picCommands, picNavigation, 15);
    view->SetTableName(QStringLiteral("#Big"));
    // Ordered by Name, the row with Id 9007199254740993 comes first, as the checks below expect.
    view->SetSQLOrderBy(QStringLiteral("Name"));
    view->Fields().Add(QStringLiteral("Id"));
    view->Fields().Add(QStringLiteral("Name"), txtName);
    view->Fields().Add(QStringLiteral("Amount"));
    view->Fields().Add(QStringLiteral("Note")).SetDefaultValue(db::Value::text(QStringLiteral("پيش فرض")));
    view->Refresh();
    FlexGrid* g = view->Grid();
    // The exact text of the key shows it never passed through a double, which would have turned it
    // into 9007199254740992.
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("9007199254740993"));
    // All four decimals of the decimal(38,4) amount survive.
    EXPECT_EQ(g->TextMatrix(1, 3), QStringLiteral("1234567890.1234"));
    EXPECT_EQ(g->TextMatrix(2, 1), QStringLiteral("9007199254740992"));

    // Sorting by the key compares the numbers, not their texts; the user sorts by a
    // header click, and the fields follow the row now under the cursor.
    g->SetExplorerBar(kExplorerSort);
    // This is the header of the grid's inner QTableView. Emitting its sectionClicked stands in for
    // the user's click.
    auto* header = g->findChild<QTableView*>()->horizontalHeader();
    header->sectionClicked(0);  // the selector column is the row header, so Id is the first
    ASSERT_EQ(g->SortCol(), 1);
    // Sorted ascending by Id, the row 9007199254740992 now leads, and the bound box follows to its
    // Name.
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("9007199254740992"));
    EXPECT_EQ(txtName->text(), QStringLiteral("ب"));

    // An edit finds its row by the exact key and writes the null it holds, not the
    // field's default (defaults are for new rows).
    g->SetRow(1);
    view->Edit();
    txtName->setText(QStringLiteral("ب دوم"));
    ASSERT_TRUE(view->Save());
    auto set = connection.Connection().Execute(QStringLiteral(
        "Select Id, Name, Note From #Big Where Name = N'ب دوم'"));
    // Exactly one row was updated, found by its full key. It still has Id 9007199254740992, and
    // its Note is still NULL rather than the field's default.
    ASSERT_EQ(set.RecordCount(), 1);
    EXPECT_EQ(set.value(0).toString(), QStringLiteral("9007199254740992"));
    EXPECT_TRUE(set.value(2).isNull());
    // The other row's amount is unchanged, because the update touched only the row its key
    // matched.
    auto kept = connection.Connection().Execute(QStringLiteral("Select Amount From #Big Where Id = 9007199254740993"));
    ASSERT_EQ(kept.RecordCount(), 1);
    EXPECT_EQ(kept.value(0).toString(), QStringLiteral("1234567890.1234"));

    // The row goes away behind the grid's back: its edit is reported, not a success.
    connection.Connection().Execute(QStringLiteral("Delete From #Big Where Id = 9007199254740993"));
    // The sort may have moved the row, so it is found by its key text.
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        if (g->TextMatrix(r, 1) == QStringLiteral("9007199254740993"))
            g->SetRow(r);
    view->Edit();
    txtName->setText(QStringLiteral("گم شده"));
    // Save returns false and leaves a message whose prompt holds the driver's row-not-found text.
    EXPECT_FALSE(view->Save());
    ASSERT_FALSE(services.messages.calls.isEmpty());
    EXPECT_TRUE(services.messages.calls.back().prompt.contains(
        QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.")))
        << services.messages.calls.back().prompt.toStdString();
}

TEST_F(DataViewTest, AFailingStatementReachesTheCallerAndTheGridKeepsItsRows)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, nullptr, nullptr, 127);
    view->SetTableName(QStringLiteral("Products"));
    // With only a table name set, Refresh still fills rows.
    view->Refresh();
    const int shown = view->DataRows();
    ASSERT_GT(shown, 0);
    view->SetTableName(QStringLiteral("NoSuchTable"));
    // The db::Error reaches the caller, and the grid keeps the rows of the last good refresh.
    EXPECT_THROW(view->Refresh(), db::Error);
    EXPECT_EQ(view->DataRows(), shown);
}

TEST_F(DataViewTest, CommandsRaiseEventsAndACancelledCommandDoesNothing)
{
    int printed = 0;
    // The print handler is static and shared by all data views, so it is reset to null at the end
    // of the test.
    datalib::CDataView::SetPrintHandler([&](datalib::CDataView*) { ++printed; });
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, picCommands, picNavigation, 208);
    // Print stays offered to a view-only view.
    view->SetAccessRight(datalib::kAccessViewOnly);
    view->SetTableName(QStringLiteral("Products"));
    view->SetSQLOrderBy(QStringLiteral("ProductCode"));
    view->Refresh();
    QList<int> clicked;
    // CommandClick passes the command and a cancel flag. Setting the flag for print keeps the
    // print handler from running.
    QObject::connect(view.get(), &grids::CXDataView::CommandClick, view.get(), [&](int command, bool* cancel) {
        clicked << command;
        if (command == datalib::kCmdPrint)
            *cancel = true;
    });
    QSignalSpy after(view.get(), &grids::CXDataView::AfterCommandClick);
    auto* print = picCommands->findChild<datalib::SarCommand*>(QStringLiteral("cmdPrint"));
    ASSERT_NE(print, nullptr);
    print->click();
    EXPECT_EQ(printed, 0);
    // The print button reports the number 8 as its command.
    EXPECT_EQ(clicked, QList<int>{8});
    // AfterCommandClick still fires once for the cancelled command.
    EXPECT_EQ(after.count(), 1);

    auto* last = picNavigation->findChild<datalib::SarCommand*>(QStringLiteral("cmdLast"));
    ASSERT_NE(last, nullptr);
    // cmdLast makes the last grid row, Rows minus one, the current row.
    last->click();
    EXPECT_EQ(view->Grid()->Row(), view->Grid()->Rows() - 1);
    auto* position = picNavigation->findChild<QLabel*>(QStringLiteral("lblPosition"));
    ASSERT_NE(position, nullptr);
    // At the last row, the label shows the position and the count, both equal to DataRows. With 5
    // rows it reads "5 از 5".
    EXPECT_EQ(position->text(), QStringLiteral("%1 از %1").arg(view->DataRows()));
    datalib::CDataView::SetPrintHandler(nullptr);
}

TEST_F(DataViewTest, ClientFilterHidesRowsOfADataSource)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, nullptr, nullptr, 127);
    view->SetDataSource(connection.Connection().Execute(
        QStringLiteral("SELECT ProductCode, ProductName, PtypeId FROM Products ORDER BY ProductCode")));
    const int all = view->DataRows();
    datalib::FilterCriteria criteria;
    // Column 3 holds PtypeId, and the test keeps the rows whose value there is 1.
    criteria.accepts = [](const GridData& g, int row) { return g.ValueMatrix(row, 3) == 1; };
    view->DataView()->SetFilter(criteria);
    // The filter hides rows, so VisibleRows shrinks, and its count must land strictly between 0
    // and all.
    const int shown = int(view->Grid()->VisibleRows().size());
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, all);
    for (int r : view->Grid()->VisibleRows())
        EXPECT_EQ(view->Grid()->TextMatrix(r, 3), QStringLiteral("1"));
    // FilterRows with an empty text returns the full count, all.
    EXPECT_EQ(view->FilterRows(QString(), QStringLiteral("ProductName")), all);
}

TEST_F(DataViewTest, IdIsTheWindowNameUnlessASettingIdIsGiven)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, nullptr, nullptr, 127);
    EXPECT_EQ(view->id(), QStringLiteral("frmTest"));
    // Once a setting id is given, it replaces the window name as the id.
    view->SetSettingID(QStringLiteral("Products"));
    EXPECT_EQ(view->id(), QStringLiteral("Products"));
}

TEST_F(DataViewTest, DoneReleasesTheLibraryObjectOnce)
{
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, nullptr, nullptr, 127);
    EXPECT_NE(view->DataView(), nullptr);
    // Done releases the library object, so DataView returns null afterwards.
    view->Done();
    EXPECT_EQ(view->DataView(), nullptr);
    view->Done();  // nothing left to end
}

TEST_F(DataViewTest, ViewerShowsAStatementAndReportsItsEvents)
{
    auto viewer = grids::CreateViewer(&connection);
    viewer->Init(picGrid, nullptr);
    viewer->SetSQLSelect(QStringLiteral("Select * from CompanyBranch"));
    viewer->SetSQLWhere(QStringLiteral("IsCenter = 1"));
    viewer->SetSQLOrderBy(QStringLiteral("BranchID "));
    // The viewer joins the select, " WHERE ", the where text, " ORDER BY " and the order text as
    // given, trailing space included.
    EXPECT_EQ(viewer->Sql(), QStringLiteral("Select * from CompanyBranch WHERE IsCenter = 1 ORDER BY BranchID "));
    QSignalSpy properties(viewer.get(), &grids::CXViewer::GetGridProperties);
    viewer->Refresh();
    EXPECT_EQ(properties.count(), 1);
    EXPECT_GT(viewer->Grid()->Rows(), 1);
    // The bit column IsCenter becomes a boolean column. Since the WHERE keeps only IsCenter = 1,
    // row 1 shows it as "-1".
    EXPECT_EQ(viewer->Grid()->ColDataType(viewer->Grid()->ColIndex(QStringLiteral("IsCenter"))), kTypeBoolean);
    EXPECT_EQ(viewer->Grid()->TextMatrix(1, viewer->Grid()->ColIndex(QStringLiteral("IsCenter"))), QStringLiteral("-1"));
    viewer->Done();
    // Done releases the viewer's library object as well.
    EXPECT_EQ(viewer->Viewer(), nullptr);
}

}  // namespace

namespace {

// The whole chain in one window: the statement's rows, the totals the grid adds on
// three levels, the outline it opens with, and the frozen and merged key columns.
TEST_F(DataViewTest, DemoWindowShowsTheStatementDressedWithTotals)
{
    // Run fills the window's grid before the checks read it.
    testing_support::GridDemoWindow window(&connection);
    window.show();
    window.Run();
    FlexGrid* g = window.view()->Grid();
    g->Refresh();
    // Column 4 of the grand total must equal the number of customer rows that join a seller.
    db::Recordset totals = connection.Connection().Execute(
        QStringLiteral("SELECT COUNT(*) AS N FROM Customers c INNER JOIN Sellers s ON c.SellerID = s.SellerID"));
    // The grand total is the first row under the header.
    const int grand = g->FixedRows();
    EXPECT_TRUE(g->IsSubtotal(grand)) << "the grand total stands first, under the header";
    EXPECT_EQ(g->TextMatrix(grand, 1), QStringLiteral("سرجمع"));
    EXPECT_EQ(g->TextMatrix(grand, 4), totals.rows().front()[0].toString());
    // The grand total's count is drawn in red.
    EXPECT_EQ(g->CellForeColor(grand, 4), QColor(255, 0, 0));

    // Every branch total is the sum of its data rows.
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
        if (!g->IsSubtotal(r) || g->RowOutlineLevel(r) != 1)
            continue;
        double sum = 0;
        // The inner loop adds data rows until the next subtotal at level 0 or 1, stepping over the
        // sellers' level-2 subtotals. For example, two sellers with 3 and 4 customers make the
        // branch total 7.
        for (int d = r + 1; d < g->Rows() && !(g->IsSubtotal(d) && g->RowOutlineLevel(d) <= 1); ++d)
            if (!g->IsSubtotal(d))
                sum += g->ValueMatrix(d, 4);
        EXPECT_EQ(g->ValueMatrix(r, 4), sum) << g->TextMatrix(r, 1).toStdString();
    }
    // Opened at level 2: the grand total, the branches and their sellers' totals.
    for (int r : g->VisibleRows())
        EXPECT_TRUE(g->IsSubtotal(r));
    EXPECT_EQ(g->FrozenCols(), 2);
    EXPECT_TRUE(g->view()->isColumnHidden(0)) << "the branch column stays in the row header";
    // VisibleRows()[0] is the grand total and [1] the first branch. [2] is the next visible row,
    // which must merge with the branch row in column 1.
    const int branchRow = g->VisibleRows()[1];
    EXPECT_TRUE(g->MergesWithRow(g->VisibleRows()[2], branchRow, 1)) << "a branch's name spans its rows";
    // The percentage column's text carries exactly one decimal point.
    EXPECT_EQ(g->DisplayText(grand, 6).count(u'.'), 1) << "the percentage shows its decimals";
}

}  // namespace

namespace {

TEST_F(DataViewTest, AViewOnlyConnectionMakesViewOnlyViews)
{
    // Views created after the connection's access right is set take that right.
    connection.SetAccessRight(datalib::kAccessViewOnly);
    view = grids::CreateDataView(&connection);
    view->Init(picGrid, nullptr, picCommands, nullptr, 15);
    EXPECT_EQ(view->AccessRight(), datalib::kAccessViewOnly);
    EXPECT_FALSE(view->CommandEnabled(datalib::kCmdNew));
}

}  // namespace

namespace {

// Rows that come in batches until the server goes away after the second.
class FailingCursor : public db::RowCursor {
public:
    // The cursor offers two columns: KalaSN as an integer and Name as text.
    FailingCursor() { fields_ << db::Field{QStringLiteral("KalaSN"), db::Type::Integer} << db::Field{QStringLiteral("Name"), db::Type::Text}; }
    const QList<db::Field>& fields() const override { return fields_; }
    // Every call first empties rows. Calls one and two each add up to three rows numbered on from
    // next_, giving 1 to 3 and then 4 to 6. Call three throws a db::Error with state 08S01.
    void fetch(std::vector<db::Row>& rows, int maxRows) override
    {
        rows.clear();
        if (batches_ == 2)
            throw db::Error(QStringLiteral("Communication link failure"), 0, QStringLiteral("08S01"));
        for (int i = 0; i < std::min(maxRows, 3); ++i, ++next_)
            rows.push_back({db::Value::integer(next_), db::Value::text(QStringLiteral("كالا %1").arg(next_))});
        ++batches_;
    }

private:
    QList<db::Field> fields_;
    // batches_ counts completed fetches, and next_ is the number given to the next row.
    int batches_ = 0;
    int next_ = 1;
};

// This test runs without the fixture. Fake sessions replace the demo servers, and the script hands
// a FailingCursor to every cursor it is asked for.
TEST(DataViewOnAFailingServer, AServerLostWhileRowsComeIsReportedAndTheRowsReadStay)
{
    testing_support::ServiceDoubles services;
    testing_support::FakeSessionScript script;
    testing_support::InstallFakeSessions fake(script);
    datalib::CreateSystemObject();
    {
        datalib::CConnection connection{QStringLiteral("embedded"), QStringLiteral("MirtashPakhsh"), QString(), QString()};
        connection.OpenConnection();
        // The script is changed after the connection has opened, so the failing cursor serves only
        // the statements that follow.
        script.onCursor = [](const QString&) { return std::make_unique<FailingCursor>(); };
        QWidget form;
        auto* picGrid = new QWidget(&form);
        auto* picCommands = new QWidget(&form);
        picCommands->setObjectName(QStringLiteral("PicC"));
        auto view = grids::CreateDataView(&connection);
        view->Init(picGrid, nullptr, picCommands, nullptr, 15);
        view->SetTableName(QStringLiteral("Kala"));
        view->Fields().Add(QStringLiteral("KalaSN"));
        view->Fields().Add(QStringLiteral("Name"));

        // The data view's own Refresh command, as the user presses it.
        auto* refresh = picCommands->findChild<datalib::SarCommand*>(QStringLiteral("cmdRefresh"));
        ASSERT_NE(refresh, nullptr);
        // The button's handler catches the error and reports it as one message, and the click
        // returns normally.
        refresh->click();
        ASSERT_EQ(services.messages.calls.size(), 1);
        EXPECT_TRUE(services.messages.calls[0].prompt.endsWith(QStringLiteral("Communication link failure")))
            << services.messages.calls[0].prompt.toStdString();
        // The six rows read in the two batches before the failure stay in the grid, the last one
        // showing its name in row 6. The view is back in browse state.
        EXPECT_EQ(view->DataRows(), 6) << "the rows read before the failure stay";
        EXPECT_EQ(view->Grid()->TextMatrix(6, 2), QStringLiteral("كالا 6"));
        EXPECT_EQ(view->State(), datalib::kStateBrowse);
        // The view goes before the connection closes.
        view.reset();
        connection.Done();
    }
    datalib::ReleaseSystemObject();
}

}  // namespace
