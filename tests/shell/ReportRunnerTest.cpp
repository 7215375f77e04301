// Reports run without their window: "reports --run" logs the user in without windows,
// checks the right, writes the activity log's row, runs the report and writes the
// file. Driven with the example report (support/griddemo) as a row of a menu table.
#include "grids/Context.h"
#include "platform/grid/FlexGrid.h"
#include "security/Credential.h"
#include "shell/ReportRunner.h"
#include "support/Doubles.h"
#include "support/Printers.h"
#include "support/StartedProgram.h"
#include "support/XlsxReader.h"
#include "support/griddemo/GridDemoRun.h"
#include "support/griddemo/frmGridDemo.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// Each test gets fresh service doubles and a newly started program, so refusals and log rows from
// one test never reach another.
class ReportRunnerTest : public ::testing::Test {
protected:
    static std::unique_ptr<StartedProgram> startProgram(ServiceDoubles& services)
    {
        // The clock is pinned before the program starts.
        services.clock.setNow(QDateTime(QDate(2026, 12, 13), QTime(10, 30)));
        return std::make_unique<StartedProgram>();
    }

    // The example as the menu table's row of a sales window.
    static std::vector<shell::ReportMenuEntry> table()
    {
        // This row has both a window factory and a runner, so it can run with or without its
        // window.
        shell::ReportMenuEntry entry;
        entry.menuName = QStringLiteral("mnu_SalesMonitoring");
        entry.windowName = QStringLiteral("frmGridDemo");
        entry.make = [] { return new frmGridDemo; };
        entry.run = GridDemoRun::Runner();
        // This row has a window but no runner; AWrongCallSaysWhatIsWrong uses it to get the "not a
        // report that runs without its window" refusal.
        shell::ReportMenuEntry windowOnly;
        windowOnly.menuName = QStringLiteral("mnuranking");
        windowOnly.windowName = QStringLiteral("frmRank");
        return {entry, windowOnly};
    }

    static QString credential(const QString& code, const QString& password)
    {
        return security::MakeCredential(code, password);
    }

    // The menu table is rebuilt on every call, and the result is one of kRunWritten, kRunRefused
    // or kRunWrongCall.
    int run(QStringList words) { return shell::RunReportCommand(words, table()); }

    // Gathers the prompt of every message shown through the message double, in order; an empty
    // list means no message appeared.
    QStringList prompts() const
    {
        QStringList list;
        for (const auto& call : services.messages.calls)
            list << call.prompt;
        return list;
    }

    ServiceDoubles services;
    // services is declared before program, so it is already constructed when startProgram receives
    // it here.
    std::unique_ptr<StartedProgram> program = startProgram(services);
};

TEST_F(ReportRunnerTest, WritesTheWorkbookWithTheTotalsTheWindowShows)
{
    ASSERT_TRUE(program->started());
    const QString out = program->filePath(QStringLiteral("customers.xlsx"));
    // The words are the window, --out and the file, the user code, then the credential. On failure
    // the joined prompts become the assertion message, so the refusal text appears.
    ASSERT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("69"),
                   credential(QStringLiteral("69"), QStringLiteral("fanavari69"))}),
              shell::kRunWritten)
        << prompts().join(u'\n').toStdString();
    // A run that succeeds shows no message at all.
    EXPECT_TRUE(prompts().isEmpty());

    // The window on the same session shows the same totals.
    frmGridDemo window;
    window.show();
    window.Run();
    const platform::grid::FlexGrid* g = window.view()->Grid();
    // The first row after the fixed rows is the grand-total subtotal row.
    const int grand = g->FixedRows();
    ASSERT_TRUE(g->IsSubtotal(grand));

    const Workbook book = readXlsx(out);
    ASSERT_TRUE(book.opened);
    EXPECT_EQ(book.sheetName, QStringLiteral("مشتريان به تفكيك شعبه و فروشنده"));
    // Sheet columns A.. are the grid's columns 1.. (the selector column is empty).
    EXPECT_EQ(book.cells.at(QStringLiteral("A1")), QStringLiteral("شعبه"));
    EXPECT_EQ(book.cells.at(QStringLiteral("D1")), QStringLiteral("تعداد مشتري"));
    EXPECT_EQ(book.cells.at(QStringLiteral("A2")), QStringLiteral("سرجمع"));
    // Sheet column D is grid column 4, because column A is grid column 1.
    EXPECT_EQ(book.cells.at(QStringLiteral("D2")), g->TextMatrix(grand, 4)) << "customers in all";
    EXPECT_EQ(book.cells.at(QStringLiteral("E2")), g->TextMatrix(grand, 5)) << "active customers in all";
    EXPECT_EQ(book.numberFormats.at(QStringLiteral("D2")), QStringLiteral("#,###;#,###"));
    EXPECT_EQ(book.pane, QStringLiteral("2,1")) << "branch and seller frozen beside the captions";
    // Counts the rows that are not subtotals; more than three shows that the report holds real
    // data.
    int data = 0;
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        data += !g->IsSubtotal(r);
    EXPECT_GT(data, 3);
    // For example, a grid of 12 rows should give 10 outlined sheet rows.
    EXPECT_EQ(int(book.rows.size()), g->Rows() - 2) << "every row but the captions and the grand total is outlined";

    // One "Form" row of the activity log names the window, its caption and the run.
    const QStringList rows = program->logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("|69|رضا حسيني|"))) << rows[0].toStdString();
    // The fields of the log row are separated by '|'; the row names the window, its caption, the
    // action and the bare file name without its directory.
    EXPECT_TRUE(rows[0].contains(
        QStringLiteral("|Form|0|4|frmGridDemo|مشتريان به تفكيك شعبه و فروشنده|Run|customers.xlsx|102|")))
        << rows[0].toStdString();
}

TEST_F(ReportRunnerTest, WritesTextAndPdfByTheExtension)
{
    const QString code = QStringLiteral("69");
    const QString key = credential(code, QStringLiteral("fanavari69"));
    const QString text = program->filePath(QStringLiteral("c.txt"));
    // A trailing name=value word sets a report input, here the customer-group filter.
    ASSERT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), text, code, key,
                   QStringLiteral("group=سوپر")}),
              shell::kRunWritten)
        << prompts().join(u'\n').toStdString();
    const QByteArray bytes = readAll(text);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with its byte-order mark";
    // The three byte-order-mark bytes are dropped before decoding.
    const QString content = QString::fromUtf8(bytes.mid(3));
    // The header starts with a tab because the selector column comes first and is empty.
    EXPECT_TRUE(content.startsWith(QStringLiteral("\tشعبه\tفروشنده\tگروه مشتري\tتعداد مشتري\t")))
        << content.left(80).toStdString();
    // Lines end in CRLF and the header is skipped. Field 3 is the group column (selector 0, branch
    // 1, seller 2), and rows whose group field is empty also pass.
    for (const QString& line : content.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1))
        EXPECT_TRUE(line.section(u'\t', 3, 3).isEmpty() || line.section(u'\t', 3, 3).contains(QStringLiteral("سوپر")))
            << "only the groups asked for: " << line.toStdString();

    const QString pdf = program->filePath(QStringLiteral("c.pdf"));
    // The same user and credential write a PDF, chosen only by the .pdf extension.
    ASSERT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), pdf, code, key}), shell::kRunWritten);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
}

TEST_F(ReportRunnerTest, AUserOfSeveralLocationsNamesOne)
{
    const QString out = program->filePath(QStringLiteral("x.xlsx"));
    const QString key = credential(QStringLiteral("42"), QStringLiteral("modir42"));
    // User 42 has several locations, so without location= the run is refused and no file is
    // written.
    EXPECT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("42"), key}),
              shell::kRunRefused);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].startsWith(QStringLiteral("Several locations: name one with location=<serial>: ")))
        << prompts()[0].toStdString();
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("21.1010 ميرتاش پخش - دفتر مركزي")));
    EXPECT_FALSE(QFileInfo::exists(out));

    services.messages.calls.clear();
    // A serial that does not belong to the user is refused with its own message.
    EXPECT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("42"), key,
                   QStringLiteral("location=22.1010")}),
              shell::kRunRefused);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(prompts()[0].startsWith(QStringLiteral("Location 22.1010 is not one of the user's: ")));

    services.messages.calls.clear();
    // Given as 21.101, it matches the listed 21.1010, so serials are compared by value, not as
    // text.
    EXPECT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("42"), key,
                   QStringLiteral("location=21.101")}),
              shell::kRunWritten)
        << prompts().join(u'\n').toStdString();
    EXPECT_EQ(grids::context().session().CurrentLocationSN, db::Decimal(211010, 4));
    EXPECT_TRUE(QFileInfo::exists(out));
}

TEST_F(ReportRunnerTest, RefusesWithoutTheRightOrThePassword)
{
    const QString out = program->filePath(QStringLiteral("x.xlsx"));
    // User 104's password is correct but the right is missing; the refusal comes before anything
    // opens, so no log row is written.
    EXPECT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("104"),
                   credential(QStringLiteral("104"), QStringLiteral("barname104"))}),
              shell::kRunRefused);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("The user has no right to frmGridDemo (mnu_SalesMonitoring)")});
    EXPECT_TRUE(program->logRows().isEmpty()) << "nothing was opened";

    services.messages.calls.clear();
    // The right user with a wrong password gets the password message, and no file appears.
    EXPECT_EQ(run({QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("69"),
                   credential(QStringLiteral("69"), QStringLiteral("wrong"))}),
              shell::kRunRefused);
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("كلمه رمز اشتباه است")});
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(ReportRunnerTest, AWrongCallSaysWhatIsWrong)
{
    const QString key = credential(QStringLiteral("69"), QStringLiteral("fanavari69"));
    const QString out = program->filePath(QStringLiteral("x.xlsx"));
    // Each call here must return kRunWrongCall and show exactly its message. In order they cover a
    // missing credential, an unsupported extension, a window with no runner, an unknown input, a
    // non-numeric value and a malformed location.
    const struct {
        QStringList words;
        const char* message;
    } cases[] = {
        {{QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("69")},
         "usage: reports --run <window> --out <file.xlsx|file.txt|file.pdf> <user code> <credential> "
         "[location=<serial>] [name=value ...]\n       reports --run --list"},
        {{QStringLiteral("frmGridDemo"), QStringLiteral("--out"), program->filePath(QStringLiteral("x.csv")),
          QStringLiteral("69"), key},
         "%1: the file is written by its extension, .xlsx, .txt or .pdf"},
        {{QStringLiteral("frmRank"), QStringLiteral("--out"), out, QStringLiteral("69"), key},
         "frmRank is not a report that runs without its window; reports --run --list lists them"},
        {{QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("69"), key,
          QStringLiteral("city=3")},
         "city is not an input of this report (its inputs: branch group)"},
        {{QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("69"), key,
          QStringLiteral("branch=two")},
         "branch=two: a whole number is expected"},
        {{QStringLiteral("frmGridDemo"), QStringLiteral("--out"), out, QStringLiteral("69"), key,
          QStringLiteral("location=abc")},
         "location=abc: a location serial such as 21.1010 is expected"},
    };
    for (const auto& c : cases) {
        services.messages.calls.clear();
        EXPECT_EQ(run(c.words), shell::kRunWrongCall) << c.message;
        // %1 stands for the .csv path, because that message names the file.
        EXPECT_EQ(prompts(), QStringList{QString::fromUtf8(c.message).replace(
                                 QStringLiteral("%1"), program->filePath(QStringLiteral("x.csv")))});
        // No wrong call may leave the output file behind.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

TEST_F(ReportRunnerTest, ListsTheRunnableReportsWithTheirInputs)
{
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run({QStringLiteral("--list")}), shell::kRunWritten);
    EXPECT_EQ(QString::fromStdString(::testing::internal::GetCapturedStdout()),
              QStringLiteral("frmGridDemo  مشتريان به تفكيك شعبه و فروشنده\n"
                             "    branch=0  only this branch (BranchID); 0 every branch\n"
                             "    group=  only customer groups whose name holds this text\n"));
}

}  // namespace
