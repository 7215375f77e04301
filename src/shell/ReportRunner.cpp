/*
 * Runs one report from the command line without its window. It parses the words after --run and
 * finds the report's row in the menu table. It checks the inputs, logs the user in without windows
 * and checks the right of the row's menu item. It then writes an activity row, fills a grid with
 * the row's Run and saves the grid by the file's extension. Every failure returns a RunResult
 * code, after a message through say except for a refused login. A SessionEnd made before the login
 * releases the rights window and the report manager on every later return.
 */
#include "shell/ReportRunner.h"

#include "calendar/DateModule.h"
#include "platform/db/Error.h"
#include "platform/grid/GridData.h"
#include "printing/rptPublic/rptPublic.h"
#include "platform/gridfile/GridWorkbook.h"
#include "platform/os/Interaction.h"
#include "printing/CReportMan.h"
#include "security/login/ActivityLog.h"
#include "security/login/Login.h"
#include "security/login/frmAccess.h"

#include <QFileInfo>

#include <cstdio>

namespace shell {

namespace {

const QString kTitle = QStringLiteral("reports --run");
const QString kUsage = QStringLiteral(
    "usage: reports --run <window> --out <file.xlsx|file.txt|file.pdf> <user code> <credential> "
    "[location=<serial>] [name=value ...]\n       reports --run --list");

// Shows the message and hands back the code, so every error path can end in one return statement.
int say(const QString& message, int result)
{
    platform::MsgBox(message, platform::mb::OkOnly, kTitle);
    return result;
}

// Rows without a run are skipped, so a window that cannot run headless reads as unknown. Names
// match case-insensitively, and the first matching row wins.
const ReportMenuEntry* findReport(const std::vector<ReportMenuEntry>& table, const QString& window)
{
    for (const ReportMenuEntry& entry : table)
        if (entry.run && entry.windowName.compare(window, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// What a run leaves behind in the process: the rights window and the report manager.
struct SessionEnd {
    // Runs on every return after the login. The rights window is released first, then the report
    // manager is finished and dropped.
    ~SessionEnd()
    {
        security::login::ReleaseSessionWindows();
        // The holder is reset after Done, so no manager is left once the run returns.
        if (auto& manager = printing::ReportManager()) {
            manager->Done();
            manager.reset();
        }
    }
};

}  // namespace

// Gives, for example, "frmReportTree  caption" on one line, then one indented "name=default
// meaning" line per input. Rows without a run are left out.
QString RunnableReportsText(const std::vector<ReportMenuEntry>& table)
{
    QString text;
    for (const ReportMenuEntry& entry : table) {
        if (!entry.run)
            continue;
        text += entry.windowName + QStringLiteral("  ") + entry.run->caption + u'\n';
        for (const grids::ReportInput& input : entry.run->inputs) {
            text += QStringLiteral("    ") + input.name + u'=' + input.defaultValue + QStringLiteral("  ") +
                    input.meaning + u'\n';
        }
    }
    return text;
}

int RunReportCommand(const QStringList& words)
{
    return RunReportCommand(words, ReportMenu());
}

int RunReportCommand(const QStringList& words, const std::vector<ReportMenuEntry>& table)
{
    // --list counts only as the sole word; with other words it is taken as a window name and then
    // rejected as unknown.
    if (words.size() == 1 && words[0] == QLatin1String("--list")) {
        std::fputs(qUtf8Printable(RunnableReportsText(table)), stdout);
        std::fflush(stdout);
        return kRunWritten;
    }

    // <window> --out <file> <user code> <credential> [name=value …], the inputs in any order.
    QString window;
    QString out;
    QStringList positional;
    grids::ReportInputs inputs;
    std::optional<db::Decimal> location;
    // Parsing works by position. The first word with no '=' (other than --out and its value) is
    // the window; later words with no '=' are positional. For example, "frmReportTree --out a.xlsx
    // 12 pw from=1 location=21.1010" gives window frmReportTree, out a.xlsx, positional [12, pw],
    // inputs {from: 1} and a location.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word == QLatin1String("--out")) {
            // --out as the last word has no file after it, so the call is a usage error.
            if (i + 1 >= words.size())
                return say(kUsage, kRunWrongCall);
            out = words[++i];
        } else if (window.isEmpty() && !word.contains(u'=')) {
            window = word;
        } else if (const qsizetype equals = word.indexOf(u'='); equals > 0) {
            const QString name = word.left(equals).trimmed();
            const QString value = word.mid(equals + 1);
            if (name.compare(QLatin1String("location"), Qt::CaseInsensitive) == 0) {
                const auto serial = db::Decimal::fromString(value.trimmed());
                if (!serial)
                    return say(QStringLiteral("location=%1: a location serial such as 21.1010 is expected").arg(value),
                               kRunWrongCall);
                // The serial is asked for at scale 4, and the parsed value is kept when rescaled
                // gives none.
                location = serial->rescaled(4).value_or(*serial);
            } else {
                // A name given twice keeps its last value. The name is trimmed but the value is
                // kept as typed.
                inputs[name] = value;
            }
        } else {
            positional << word;
        }
    }
    // Exactly two positional words are needed: the user code and the credential, in that order.
    if (window.isEmpty() || out.isEmpty() || positional.size() != 2)
        return say(kUsage, kRunWrongCall);
    // The suffix is lower-cased, so "OUT.XLSX" is accepted and written as a workbook.
    const QString extension = QFileInfo(out).suffix().toLower();
    if (extension != QLatin1String("xlsx") && extension != QLatin1String("txt") && extension != QLatin1String("pdf"))
        return say(QStringLiteral("%1: the file is written by its extension, .xlsx, .txt or .pdf").arg(out),
                   kRunWrongCall);
    const ReportMenuEntry* entry = findReport(table, window);
    if (!entry)
        return say(QStringLiteral("%1 is not a report that runs without its window; reports --run --list lists them")
                       .arg(window),
                   kRunWrongCall);
    // Inputs are checked against the row's declared inputs before any login, so a wrong call
    // leaves no session or log row behind.
    try {
        grids::CheckInputs(inputs, entry->run->inputs);
    } catch (const grids::ReportInputError& error) {
        return say(error.message(), kRunWrongCall);
    }

    // Made before the login, so the login's windows and any report manager are released even on
    // the refused paths below.
    SessionEnd end;
    security::login::LoginOptions login;
    login.headless = true;
    login.location = location;
    if (!security::login::LoginUser(security::login::kSystemNO, positional[0], positional[1], login))
        return kRunRefused;
    // The right is looked up by the row's menu item name; zero flags means no right at all.
    if (security::login::GetAccessFlags(entry->menuName) == 0)
        return say(QStringLiteral("The user has no right to %1 (%2)").arg(entry->windowName, entry->menuName),
                   kRunRefused);
    // The log keeps only the output file's name, not its folder.
    security::login::LogActivity(QStringLiteral("Form"), db::Decimal(0, 0), -1, entry->windowName,
                                 entry->run->caption, QStringLiteral("Run"), QFileInfo(out).fileName());

    platform::grid::GridData grid;
    try {
        // Run may still reject an input (wrong call) or fail in the database (failed). Any other
        // exception is not caught here.
        entry->run->run(inputs, grid);
    } catch (const grids::ReportInputError& error) {
        return say(error.message(), kRunWrongCall);
    } catch (const db::Error& error) {
        return say(QStringLiteral("خطا در اتصال") + u'\n' + error.message(), kRunFailed);
    }

    QString error;
    bool written = false;
    // The extension was limited to these three above, so the final else always means pdf.
    if (extension == QLatin1String("xlsx"))
        written = platform::gridfile::SaveGridAsWorkbook(grid, out, entry->run->caption, &error);
    else if (extension == QLatin1String("txt"))
        written = grid.SaveGrid(out, platform::grid::kSaveTabText, true, &error);
    else
        // As the window's Print command prints its grid (rptPublic), titled by the report.
        written = printing::SaveGridReportAsPdf(grid, entry->run->caption, out, &error);
    if (!written)
        return say(QStringLiteral("ذخيره فايل ممكن نيست") + u'\n' + error, kRunFailed);
    return kRunWritten;
}

}  // namespace shell
