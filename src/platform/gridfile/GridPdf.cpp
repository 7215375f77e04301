/*
 * Paints the grid into a PDF through QPainter on a QPdfWriter that writes into a QSaveFile, so the
 * file reaches path only after commit. It first picks the printed columns and the caption and body
 * rows, then fixes the orientation and scale from the table's width. Next it splits the body rows
 * into pages by height, and paints each page: title, caption rows plus that page's body rows, then
 * the footer. The grid's pixel sizes serve directly as page units because the resolution matches
 * them.
 */
#include "platform/gridfile/GridPdf.h"

#include "platform/grid/GridData.h"

#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace platform::gridfile {

using namespace platform::grid;

namespace {

constexpr int kResolution = 96;  // the grid's pixels are the page's
constexpr double kMarginMillimetres = 10;
constexpr int kTitleGap = 10;

Qt::Alignment alignmentOf(int code)
{
    // Each code packs two choices: code / 3 gives the horizontal one and code % 3 the vertical
    // one, so 4 gives centre and middle. Out-of-range codes fall back to right and middle.
    // AlignAbsolute keeps left meaning left under the painter's right-to-left direction.
    if (code < 0 || code > kAlignRightBottom)
        return Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment h = code / 3 == 0 ? Qt::AlignLeft : (code / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    const Qt::Alignment v = code % 3 == 0 ? Qt::AlignTop : (code % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    return Qt::AlignAbsolute | h | v;
}

QString cellText(const GridData& grid, int row, int col)
{
    // Boolean columns show a check mark or nothing, but only in body rows that are not subtotals.
    // Caption rows and totals keep their display text.
    if (row >= grid.FixedRows() && grid.ColDataType(col) == kTypeBoolean && !grid.IsSubtotal(row))
        return grid.BoolValue(row, col) ? QStringLiteral("✓") : QString();
    return grid.DisplayText(row, col);
}

}  // namespace

bool SaveGridAsPdf(const GridData& grid, const QString& path, const QString& title, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Without a QGuiApplication, QPdfWriter and QFontMetrics have no font database to work with.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fail(QStringLiteral("A PDF needs the program's fonts: no GUI application is running"));

    // What is printed: the columns shown, from the right, and the rows shown.
    std::vector<int> cols;
    int tableWidth = 0;
    for (int c = 0; c < grid.Cols(); ++c) {
        if (grid.ColHidden(c))
            continue;
        // A fixed column is printed only if some cell in any row, hidden rows included, is not
        // empty. Every non-hidden column past the fixed ones is printed.
        bool keep = c >= grid.FixedCols();
        for (int r = 0; r < grid.Rows() && !keep; ++r)
            keep = !grid.IsEmptyCell(r, c);
        if (!keep)
            continue;
        cols.push_back(c);
        tableWidth += grid.ColumnPixels(c);
    }
    std::vector<int> header;
    for (int r = 0; r < grid.FixedRows(); ++r)
        if (!grid.RowHidden(r) && grid.RowHeight(r) != 0)
            header.push_back(r);
    std::vector<int> body;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        if (grid.RowHeight(r) != 0 && grid.IsRowVisible(r))
            body.push_back(r);
    int headerHeight = 0;
    for (int r : header)
        headerHeight += grid.RowPixels(r);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    QPdfWriter writer(&file);
    writer.setResolution(kResolution);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("management reports"));
    const QMarginsF margins(kMarginMillimetres, kMarginMillimetres, kMarginMillimetres, kMarginMillimetres);
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, margins, QPageLayout::Millimeter);
    writer.setPageLayout(layout);
    // writer.width() is the printable width in grid pixels at 96 dpi. Only when the table is wider
    // than the portrait width is the page turned to landscape.
    if (tableWidth > writer.width()) {
        layout.setOrientation(QPageLayout::Landscape);
        writer.setPageLayout(layout);
    }
    const int pageWidth = writer.width();
    const int pageHeight = writer.height();
    // Shrinks the table to fit the landscape width. The landscape width is 277 mm, about 1047
    // pixels, so a 1400-pixel table gets a scale of about 0.75.
    const double scale = tableWidth > pageWidth ? double(pageWidth) / tableWidth : 1.0;

    QFont font = grid.Font();
    QFont titleFont = font;
    titleFont.setBold(true);
    // pointSizeF() is not positive when the font was sized in pixels; the title then falls back to
    // 12 points.
    titleFont.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.4 : 12);
    const QFontMetrics titleMetrics(titleFont, &writer);
    const QFontMetrics footMetrics(font, &writer);
    const int titleHeight = title.isEmpty() ? 0 : titleMetrics.height() + kTitleGap;
    const int footHeight = footMetrics.height() + 4;

    // Pages as runs of body rows; the caption rows come again on every page.
    std::vector<std::pair<std::size_t, std::size_t>> pages;
    {
        std::size_t start = 0;
        do {
            // The room is in unscaled grid pixels: the page height minus the footer, and on the
            // first page the title, divided by the scale, minus the caption rows repeated on every
            // page.
            const double room = (pageHeight - footHeight - (pages.empty() ? titleHeight : 0)) / scale - headerHeight;
            double used = 0;
            std::size_t end = start;
            // The end == start test makes every page take at least one row, even a row taller than
            // the room. Without it the loop could stop making progress. When the body is empty,
            // the do-while still yields one page holding only the caption rows.
            while (end < body.size() && (end == start || used + grid.RowPixels(body[end]) <= room))
                used += grid.RowPixels(body[end++]);
            pages.emplace_back(start, end);
            start = end;
        } while (start < body.size());
    }

    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("Cannot start the PDF document"));
    painter.setLayoutDirection(Qt::RightToLeft);
    const QColor gridLine(0xA0, 0xA0, 0xA0);
    const QColor fixedBack(0xEC, 0xEC, 0xEC);

    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        int top = 0;
        if (p == 0 && !title.isEmpty()) {
            painter.setFont(titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, 0, pageWidth, titleMetrics.height()), Qt::AlignAbsolute | Qt::AlignRight, title);
            top = titleHeight;
        }
        painter.save();
        // Pushes the scaled table against the page's right edge. When the table was scaled to fit,
        // this offset is zero.
        painter.translate(pageWidth - tableWidth * scale, top);
        painter.scale(scale, scale);
        std::vector<int> shown = header;
        shown.insert(shown.end(), body.begin() + std::ptrdiff_t(pages[p].first), body.begin() + std::ptrdiff_t(pages[p].second));
        std::vector<int> tops(shown.size() + 1, 0);
        for (std::size_t i = 0; i < shown.size(); ++i)
            tops[i + 1] = tops[i] + grid.RowPixels(shown[i]);
        const bool merging = grid.MergeCells() != kMergeNever;
        // Columns run from the right edge of the table.
        int right = tableWidth;
        for (int c : cols) {
            const int width = grid.ColumnPixels(c);
            const int left = right - width;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const int r = shown[i];
                // A merged run is drawn once, from its first row on this page.
                const bool header_ = i < header.size();
                // A row that merges with the row above is skipped, except at the top of the page
                // and at the first body row. A run split by a page break or by the caption
                // boundary is therefore drawn again where it resumes.
                if (merging && i > 0 && i != header.size() && grid.MergesWithRow(r, shown[i - 1], c))
                    continue;
                std::size_t last = i;
                if (merging)
                    while (last + 1 < shown.size() && last + 1 != header.size() &&
                           grid.MergesWithRow(shown[last + 1], shown[last], c))
                        ++last;
                // The rectangle covers every row of the merged run on this page, from tops[i] to
                // tops[last + 1].
                const QRect rect(left, tops[i], width, tops[last + 1] - tops[i]);
                const bool fixed = header_ || c < grid.FixedCols();
                if (const std::optional<QColor> back = grid.CellBackColor(r, c))
                    painter.fillRect(rect, *back);
                else if (fixed)
                    painter.fillRect(rect, fixedBack);
                painter.setPen(gridLine);
                // Shrinking by one pixel keeps the right and bottom border lines inside the cell's
                // own area.
                painter.drawRect(rect.adjusted(0, 0, -1, -1));
                QFont cellFont = font;
                cellFont.setBold(header_ || grid.CellFontBold(r, c));
                painter.setFont(cellFont);
                painter.setPen(grid.CellForeColor(r, c).value_or(QColor(Qt::black)));
                Qt::Alignment align = header_ ? Qt::Alignment(Qt::AlignCenter) : alignmentOf(grid.CellAlignment(r, c));
                int flags = int(align);
                if (header_ || grid.WordWrap())
                    flags |= Qt::TextWordWrap;
                // Text is inset by 3 pixels at the sides and 1 pixel at the top and bottom so it
                // does not touch the grid lines.
                painter.drawText(rect.adjusted(3, 1, -3, -1), flags, cellText(grid, r, c));
            }
            right = left;
        }
        painter.restore();
        // The footer is painted after restore, so it is unscaled and measured in page units. Its
        // page numbers count from 1.
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QString footer = QStringLiteral("صفحه %1 از %2").arg(p + 1).arg(pages.size());
        painter.drawText(QRect(0, pageHeight - footMetrics.height(), pageWidth, footMetrics.height()), Qt::AlignCenter,
                         footer);
    }
    // If this step or commit fails, the QSaveFile is never committed and its temporary file is
    // discarded.
    if (!painter.end())
        return fail(QStringLiteral("Cannot finish the PDF document"));
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

}  // namespace platform::gridfile
