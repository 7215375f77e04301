/*
 * Turns runner inputs, or options already parsed, into a filled and dressed grid without opening a
 * window. FromInputs checks the given words against Inputs(), maps the position of each word onto
 * the matching enum, and takes today's Jalali years. Run fills the grid from ReportTreeQuery's
 * statement and hands it to FormatTree; RunSum does the same for the yearly totals and their
 * header. LastBuildText turns the datetime text from _sp_GetLastExec into a Jalali date and time
 * for the caption.
 */
#include "reports/tree/ReportTreeRun.h"

#include "datalib/CConnection.h"
#include "datalib/CSystem.h"
#include "datalib/FillGrid.h"
#include "platform/jalali/JalaliCore.h"
#include "platform/os/Clock.h"

#include <QLocale>

namespace reports {

namespace {

// Reads one named input, trimmed and lowercased, and returns its position in words. That position
// is cast straight to an enum, so words must list the choices in the enum's order: " Previous "
// becomes "previous", then 1, then TreeYears::Previous. A word not in the list throws
// ReportInputError naming the input, the text given and the choices.
int choice(const grids::ReportInputs& given, const QString& name, const QStringList& words)
{
    const QString text = grids::InputText(given, ReportTreeRun::Inputs(), name).trimmed().toLower();
    const int at = static_cast<int>(words.indexOf(text));
    if (at < 0)
        throw grids::ReportInputError(
            QStringLiteral("%1=%2: one of %3 is expected").arg(name, text, words.join(QStringLiteral(", "))));
    return at;
}

// Names each filled column by the caption of the TreeField whose name matches case-insensitively.
// Any other column falls back to the connection's own FieldCaption.
void fillWithCaptions(datalib::CConnection& connection, const QString& sql, const std::vector<TreeField>& fields,
                      platform::grid::GridData& grid)
{
    db::Recordset rows = connection.Connection().Execute(sql);
    grid.SetFont(grids::GridFont());
    datalib::FillGrid(grid, rows, [&](const QString& name) {
        for (const TreeField& field : fields)
            if (field.name.compare(name, Qt::CaseInsensitive) == 0)
                return field.caption;
        return connection.FieldCaption(name);
    });
}

}  // namespace

// Built once as a function-local static. Each entry is a name, its help text and its default word.
// The defaults match the member initialisers of ReportTreeInputs.
const std::vector<grids::ReportInput>& ReportTreeRun::Inputs()
{
    static const std::vector<grids::ReportInput> inputs{
        {QStringLiteral("columns"), QStringLiteral("column order: subject or period"), QStringLiteral("subject")},
        {QStringLiteral("group"), QStringLiteral("a growth row under each product: 1 or 0 (both years only)"),
         QStringLiteral("1")},
        {QStringLiteral("years"), QStringLiteral("both, previous or current"), QStringLiteral("both")},
        {QStringLiteral("alert"), QStringLiteral("stock status: all, red, redyellow or blue"), QStringLiteral("all")},
        {QStringLiteral("brand"), QStringLiteral("distribution company: both, mirtash or nosar"), QStringLiteral("both")},
    };
    return inputs;
}

// The Jalali year begins in March, not January, so the year is taken from the converted date and
// not from today.year().
int ReportTreeRun::CurrentJalaliYear()
{
    const QDate today = platform::clock().today();
    return jalali::fromGregorian(today.year(), today.month(), today.day()).year;
}

// group is still parsed as "0" or "1", where position 1 means on, so a bad group word throws even
// when years is not both. It is then forced off for a single year.
ReportTreeInputs ReportTreeRun::FromInputs(const grids::ReportInputs& given)
{
    grids::CheckInputs(given, Inputs());
    // Starting from ForYear sets the years compared from today's clock. The fields below then
    // overwrite the options.
    ReportTreeInputs inputs = ReportTreeInputs::ForYear(CurrentJalaliYear());
    inputs.columns = static_cast<TreeColumns>(choice(given, QStringLiteral("columns"), {"subject", "period"}));
    inputs.years = static_cast<TreeYears>(choice(given, QStringLiteral("years"), {"both", "previous", "current"}));
    inputs.alert = static_cast<TreeAlert>(choice(given, QStringLiteral("alert"), {"all", "red", "redyellow", "blue"}));
    inputs.brand = static_cast<TreeBrand>(choice(given, QStringLiteral("brand"), {"both", "mirtash", "nosar"}));
    // One year has no growth, as in the window.
    inputs.group = choice(given, QStringLiteral("group"), {"0", "1"}) == 1 && inputs.years == TreeYears::Both;
    return inputs;
}

void ReportTreeRun::Fill(datalib::CConnection& connection, const ReportTreeInputs& inputs,
                         platform::grid::GridData& grid)
{
    fillWithCaptions(connection, ReportTreeQuery::Statement(inputs), ReportTreeQuery::Fields(inputs.columns), grid);
}

TreeCounts ReportTreeRun::Run(datalib::CConnection& connection, const ReportTreeInputs& inputs,
                              platform::grid::GridData& grid)
{
    // The grid must be filled before FormatTree, which dresses it and counts the colours of its
    // rows.
    Fill(connection, inputs, grid);
    return ReportTreeDress::FormatTree(grid, inputs);
}

void ReportTreeRun::RunSum(datalib::CConnection& connection, const ReportTreeInputs& inputs, const QString& filter,
                           platform::grid::GridData& grid)
{
    grids::FillFromStatement(connection, ReportTreeQuery::SumStatement(inputs.columns, filter), grid);
    // The stored header separates captions with "|", and they are turned into tabs for the grid's
    // format string. The header goes on after the fill and before FormatSumGrid.
    grid.SetFormatString(ReportTreeQuery::SumHeader(inputs.columns).replace(u'|', u'\t'));
    ReportTreeDress::FormatSumGrid(grid, inputs);
}

QString ReportTreeRun::LastBuildText(const QString& lastExec, bool called)
{
    const QString unknown = QStringLiteral("نامعلوم");
    const QString text = lastExec.trimmed();
    // A failed call, or a NULL or blank text, gives the unknown text with no parsing.
    if (!called || text.isEmpty())
        return unknown;
    // The server's text of a datetime: "2026-12-13 06:30:00[.000]" (style 120/121) or
    // its default "Dec 13 2026  6:30AM".
    QDateTime when;
    // Formats are tried from the most precise to the least, and the first valid parse wins. A
    // value with milliseconds matches the first format; a date alone matches only the last.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-dd"}) {
        when = QDateTime::fromString(text, QString::fromLatin1(format));
        if (when.isValid())
            break;
    }
    // In the server's default style, a single-digit hour is padded with a second space. Collapsing
    // the double space lets "h:mmAP" match, and the C locale makes the English month abbreviations
    // parse.
    if (!when.isValid())
        when = QLocale::c().toDateTime(QString(text).replace(QStringLiteral("  "), QStringLiteral(" ")),
                                       QStringLiteral("MMM d yyyy h:mmAP"));
    if (!when.isValid())
        return unknown;
    // Only the date is converted to Jalali; the clock time is kept as parsed. Year, month and day
    // are zero-padded to 4, 2 and 2 digits.
    const jalali::Date j = jalali::fromGregorian(when.date().year(), when.date().month(), when.date().day());
    return QStringLiteral("%1/%2/%3")
               .arg(j.year, 4, 10, QLatin1Char('0'))
               .arg(j.month, 2, 10, QLatin1Char('0'))
               .arg(j.day, 2, 10, QLatin1Char('0')) +
           QStringLiteral(" ساعت: ") + when.time().toString(QStringLiteral("HH:mm:ss"));
}

QString ReportTreeRun::LastBuildText(datalib::CConnection& connection)
{
    QString text;
    // CallSP returning 0 counts as success. Only then is the output text parsed.
    const bool called = connection.CallSP(QStringLiteral("_sp_GetLastExec"), {QStringLiteral("Production"), &text}) == 0;
    return LastBuildText(text, called);
}

QString ReportTreeRun::Caption(const QString& lastBuildText)
{
    return QStringLiteral("گزارش مقايسه  توليد و فروش - ") + QStringLiteral("بر حسب اطلاعات بدست آمده در تاريخ: ") +
           lastBuildText;
}

grids::ReportRun ReportTreeRun::Runner()
{
    return grids::RunnerOf<ReportTreeRun>(QStringLiteral("گزارش مقايسه  توليد و فروش"));
}

}  // namespace reports
