// GridData: widths and heights in pixels, and fitting them to the contents with the
// grid's font, so that a grid filled without a window has the window's widths.

#include "platform/grid/GridData.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

namespace platform::grid {

namespace {

// Text measures of a font; without a GUI application (a command-line run that made
// none) an estimate by characters, so that widths are still sensible.
class Measure {
public:
    explicit Measure(const QFont& font)
    {
        // Font metrics need a GUI application; otherwise every measure below falls back to fixed
        // estimates.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            metrics_.emplace(font);
    }
    int width(const QString& text) const
    {
        // The estimate is 7 pixels per character, so a 12-character text is 84 pixels.
        return metrics_ ? metrics_->horizontalAdvance(text) : int(text.size()) * 7;
    }
    int height() const { return metrics_ ? metrics_->height() : 16; }
    int averageCharWidth() const { return metrics_ ? metrics_->averageCharWidth() : 7; }
    int wrappedHeight(int width, const QString& text) const
    {
        // The 10000-pixel box leaves the height effectively unbounded.
        if (metrics_)
            return metrics_->boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height();
        // The estimate wraps by character count, rounding lines up: width 70 gives 10 characters a
        // line, 25 characters take 3 lines, 48 pixels.
        const int perLine = std::max(1, width / 7);
        return height() * std::max<int>(1, int((text.size() + perLine - 1) / perLine));
    }

private:
    std::optional<QFontMetrics> metrics_;
};

}  // namespace

int GridData::ColumnPixels(int col) const
{
    const int twips = ColWidth(col);
    // A negative width means no width was set, so the default for the column's zone is used.
    if (twips >= 0)
        return TwipsToPixels(twips);
    return col < FixedCols() ? kDefaultFixedColPixels : kDefaultColPixels;
}

int GridData::RowPixels(int row) const
{
    // A height is never reported below 1 pixel, even for a row of zero height.
    return std::max(1, TwipsToPixels(RowHeight(row)));
}

QFont GridData::Font() const
{
    if (font_)
        return *font_;
    // An explicitly set font wins; then the application font when there is a GUI, else a default
    // QFont.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::font() : QFont();
}

void GridData::SetFont(const QFont& font)
{
    font_ = font;
}

void GridData::SetWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    changed(Change::Layout);
}

void GridData::AutoSize(int col1, int col2)
{
    // A negative col2 sizes col1 alone; the range is ordered and clamped to existing columns.
    if (col2 < 0)
        col2 = col1;
    if (col1 > col2)
        std::swap(col1, col2);
    col1 = std::max(col1, 0);
    col2 = std::min(col2, Cols() - 1);
    const QFont font = Font();
    QFont bold = font;
    bold.setBold(true);
    const Measure plain(font);
    const Measure heavy(bold);
    // In row-height mode only the fixed rows are sized, each to its tallest wrapped caption plus 4
    // pixels of padding, with text wrapped at the column width minus 6, at least 8.
    if (autoSizeMode_ == kAutoSizeRowHeight) {
        for (int r = 0; r < FixedRows(); ++r) {
            int h = plain.height() + 4;
            for (int c = col1; c <= col2; ++c)
                h = std::max(h, plain.wrappedHeight(std::max(8, ColumnPixels(c) - 6), DisplayText(r, c)) + 4);
            SetRowHeight(r, PixelsToTwips(h));
        }
        return;
    }
    // maxDepth counts the parents above each subtotal plus the row itself, giving the deepest
    // outline nesting.
    int maxDepth = 0;
    if (OutlineBar() != kOutlineNone)
        for (int r = FixedRows(); r < Rows(); ++r)
            if (IsSubtotal(r)) {
                int depth = 0;
                for (int p = ParentNode(r); p >= 0; p = ParentNode(p))
                    ++depth;
                maxDepth = std::max(maxDepth, depth + 1);
            }
    for (int c = col1; c <= col2; ++c) {
        int w = 0;
        // Data candidates are measured in bold so a bold cell among them still fits.
        for (const QString& t : WidestTexts(c))
            w = std::max(w, heavy.width(t));
        for (int r = 0; r < FixedRows(); ++r) {
            const QString caption = DisplayText(r, c);
            int cw = plain.width(caption);
            // How many text lines the header row's height holds.
            const int lines = RowPixels(r) / std::max(1, plain.height());
            // A wrapping header only needs its longest word or its text spread over the lines plus
            // two average characters: 300 pixels over 3 lines with 7-pixel characters gives 114.
            if (wordWrap_ && lines >= 2) {
                int word = 0;
                for (const QString& part : caption.split(u' ', Qt::SkipEmptyParts))
                    word = std::max(word, plain.width(part));
                cw = std::max(word, cw / lines + plain.averageCharWidth() * 2);
            }
            w = std::max(w, cw);
        }
        // A boolean column stays at least 16 pixels wide before padding.
        if (ColDataType(c) == kTypeBoolean)
            w = std::max(w, 16);
        // The outline column adds an indent per nesting level plus the button width and 6 pixels.
        if (OutlineBar() != kOutlineNone && c == OutlineCol())
            w += 6 + maxDepth * kOutlineIndentPixels + kOutlineButtonPixels;
        // 10 pixels of padding are added before converting to twips.
        w += 10;
        SetColWidth(c, PixelsToTwips(w));
    }
}

}  // namespace platform::grid
