// Fuzz target of the filter controller's text (FilterClip): the input is a clip. A clip
// that reads encodes back to a clip that reads as the same criteria, and the criteria
// become a filter whose WHERE text parses with every value left as a bound "?".

#include "datalib/CFilterCtrl.h"
#include "platform/db/Error.h"
#include "platform/db/embedded/Parser.h"
#include "platform/grid/GridData.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fault(const char* what, const QString& detail)
{
    std::fprintf(stderr, "fuzz_filter_clip: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

// The grid of the filter tests: a text, a number, a Jalali date, a bit and a code column.
const platform::grid::GridData& grid()
{
    static const auto g = [] {
        using namespace platform::grid;
        auto grid = std::make_unique<GridData>();
        grid->SetCols(6);
        grid->SetRows(1);
        grid->SetFixedRows(1);
        grid->SetFixedCols(1);
        const char* keys[] = {"", "Name", "Amount", "RegDate", "Active", "Code"};
        const char* captions[] = {"", "نام", "مبلغ", "تاريخ ثبت", "فعال", "كد"};
        for (int c = 0; c < 6; ++c) {
            grid->SetColKey(c, QString::fromLatin1(keys[c]));
            grid->SetTextMatrix(0, c, QString::fromUtf8(captions[c]));
        }
        grid->SetColDataType(1, kTypeString);
        grid->SetColDataType(2, kTypeDecimal);
        grid->SetColDataType(3, kTypeString);
        grid->SetColDataType(4, kTypeBoolean);
        grid->SetColDataType(5, kTypeString);
        for (const char* row : {"\tشير 100%\t12.5\t050901\t1\t10", "\tماست\t20\t041230\t0\t11", "\tنان\t\t\t1\t12"})
            grid->AddItem(QString::fromUtf8(row));
        return grid;
    }();
    return *g;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The grid's cells may hold colours and pictures, which want a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString clip = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const auto criteria = datalib::DecodeFilterClip(clip, &error);
    if (!criteria) {
        if (error.isEmpty())
            fault("a refused clip without a reason", clip);
        return 0;
    }
    // The upper end belongs to "between" only; the text keeps it for no other operator.
    std::vector<datalib::Criterion> meant = *criteria;
    for (datalib::Criterion& c : meant)
        if (c.op != QLatin1String("between"))
            c.value2.clear();
    const QString again = datalib::EncodeFilterClip(*criteria);
    const auto back = datalib::DecodeFilterClip(again);
    if (!back || *back != meant)
        fault("a clip that does not read back as its criteria", again);

    const auto filter = datalib::BuildFilter(grid(), *criteria, &error);
    if (!filter) {
        if (error.isEmpty())
            fault("a refused filter without a reason", clip);
        return 0;
    }
    if (filter->where.isEmpty())
        return 0;
    try {
        const auto batch = db::embedded::parseBatch(QStringLiteral("SELECT * FROM t WHERE ") + filter->where);
        if (batch.placeholders != static_cast<int>(filter->values.size()))
            fault("a WHERE text whose placeholders are not its values", filter->where);
    } catch (const db::Error& e) {
        fault("a WHERE text that does not parse", filter->where + QStringLiteral(": ") + e.message());
    }
    if (filter->accepts)
        for (int row = 1; row < grid().Rows(); ++row)
            filter->accepts(grid(), row);
    return 0;
}
