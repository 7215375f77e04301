/*
 * Lays out a banded report into a Document of pages, each a list of positioned text, box, line and
 * image items. Report owns five fixed bands plus a header and footer Band per group; Run creates a
 * Layout that fires the start events, opens the data, prints the report header, then per fetched
 * row prints the group footers and headers whose value changed and the detail band, and finally
 * closes the groups and prints the report footer. Work runs either to the end at once or in slices
 * chained by zero timers, with a generation counter so a stale timer does nothing. When layout
 * ends, every text holding "{m}" gets the total page count. A subreport control runs its own
 * Report on one tall page and copies that page's items into the host.
 */
#include "platform/report/Report.h"

#include "platform/db/Error.h"
#include "platform/db/Session.h"
#include "platform/format/NumberFormat.h"
#include "platform/os/Interaction.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace platform::report {

namespace {

// Inset of a text from its box's sides; PaintPage draws with the same.
constexpr int kTextInset = 30;

// Prefix of each message recorded in errors and shown when executing the SQL source throws; the
// exception's own text follows on a new line.
const QString kServerFailure = QStringLiteral("خطا در اتصال به سرور");

// A format counts as a character mask rather than a number format only when it holds both '#' and
// '/', e.g. "##/##".
bool isMask(const QString& format)
{
    return format.contains(QLatin1Char('#')) && format.contains(QLatin1Char('/'));
}

// Each '#' takes the next character of the text and any other mask character is copied, stopping
// as soon as the text runs out, so no trailing literal is added. Example: "0123" with "##/##"
// gives "01/23"; "12345" gives "12/34" and the '5' is dropped; "ab" gives "ab".
QString applyMask(QString text, const QString& mask)
{
    const int places = int(mask.count(QLatin1Char('#')));
    // Empty text is never counted as digits, so it is not padded and comes back empty.
    bool digits = !text.isEmpty();
    for (QChar c : text)
        digits = digits && c.isDigit();
    // An all-digit text shorter than the mask is left-padded with zeros: "123" with "##/##"
    // becomes "0123", then "01/23".
    if (digits && text.size() < places)
        text = text.rightJustified(places, QLatin1Char('0'));
    QString out;
    int next = 0;
    for (QChar m : mask) {
        if (m == QLatin1Char('#')) {
            if (next >= text.size())
                break;
            out += text[next++];
        } else {
            if (next >= text.size())
                break;
            out += m;
        }
    }
    return out;
}

}  // namespace

// A null value gives an empty string; no format gives the raw text; a format that parses as
// neither mask nor number, or a value that converts to no number, also falls back to the raw text.
QString FormatValue(const db::Value& value, const QString& outputFormat)
{
    if (value.isNull())
        return QString();
    QString text = value.toString();
    if (outputFormat.isEmpty())
        return text;
    if (isMask(outputFormat))
        return applyMask(text, outputFormat);
    const auto format = platform::format::NumberFormat::parse(outputFormat);
    if (!format)
        return text;
    bool ok = false;
    // The value's own conversion is tried first; only when it fails is the text parsed as a
    // number.
    double number = value.toDouble(&ok);
    if (!ok) {
        const auto parsed = platform::format::ParseNumber(text);
        if (!parsed)
            return text;
        number = *parsed;
    }
    return format->format(number);
}

// Returns display lines. Without wrap every paragraph is joined by spaces into one line; with wrap
// each paragraph is broken by QTextLayout at width, each line trimmed, and an empty paragraph
// keeps its place as an empty line.
QStringList BreakLines(const QString& text, const QFont& twipFont, int width, bool wrap)
{
    QStringList lines;
    // CRLF is turned into LF first so a Windows line end does not leave a stray '\r' in a line.
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    if (!wrap) {
        lines << paragraphs.join(QLatin1Char(' '));
        return lines;
    }
    for (const QString& paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, twipFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Direction comes from each paragraph's own content, so right-to-left and left-to-right
        // paragraphs break by their own rules.
        option.setTextDirection(paragraph.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // A box narrower than twice kTextInset gives a zero or negative width; the floor of 1
            // keeps that from reaching the layout.
            line.setLineWidth(qMax(1, width));
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

// ---- design

void Control::setFont(const QFont& font)
{
    fontFamily = font.family();
    // pointSizeF() is -1 for a font sized in pixels; such a font falls back to 8 points.
    fontSize = font.pointSizeF() > 0 ? font.pointSizeF() : 8;
    bold = font.bold();
    italic = font.italic();
}

// The control is owned by the band through a unique_ptr, so the returned reference stays valid as
// more controls are added. Page number and page count boxes start with the placeholders "{n}" and
// "{m}", which textOf and closeAndResolve fill in.
Control& Band::Add(ControlKind kind, const QString& name, int left, int top, int width, int height)
{
    auto control = std::make_unique<Control>(name, kind);
    control->left = left;
    control->top = top;
    control->width = width;
    control->height = height;
    if (kind == ControlKind::PageNumber)
        control->text = QStringLiteral("{n}");
    if (kind == ControlKind::PageCount)
        control->text = QStringLiteral("{m}");
    controls_.push_back(std::move(control));
    return *controls_.back();
}

// Case-insensitive; the first match wins and nullptr means no control has that name.
Control* Band::control(const QString& name) const
{
    for (const auto& c : controls_)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// Taking a recordset drops any session and SQL, so openData uses the recordset.
void DataControl::SetRecordset(db::Recordset recordset)
{
    recordset_ = std::move(recordset);
    hasRecordset_ = true;
    session_ = nullptr;
    sql_.clear();
}

// Clearing hasRecordset_ makes openData take the SQL path; the held recordset is then ignored.
void DataControl::SetSource(db::Session* session, const QString& sql)
{
    session_ = session;
    sql_ = sql;
    hasRecordset_ = false;
}

// ---- the layout

struct Report::Layout {
    // min and max mean something only when count is above zero; accumulate seeds them from the
    // first counted value.
    struct Accumulator {
        double sum = 0, min = 0, max = 0;
        qint64 count = 0;
    };
    // A laid-out text holding "{m}": page index, item index within that page, and the text before
    // replacement.
    struct Deferred {
        int page;
        std::size_t item;
        QString text;
    };

    Report& r;
    db::Recordset rows;
    bool haveRows = false;
    bool started = false;
    bool ended = false;
    bool pageOpen = false;
    bool pageHasBody = false;
    bool anyRow = false;
    int y = 0;
    int bodyBottom = 0;
    int completedPages = 0;
    int repeatBelow = std::numeric_limits<int>::max();  // headers repeated on a new page: levels below this
    // One value per group level; nullopt until the group is opened, so the first row always counts
    // as a change at level 0.
    std::vector<std::optional<QString>> groupValues;
    // Fields of the last printed row, swapped into Fields while group footers print so they show
    // the group that is ending.
    std::map<QString, db::Value> previous;
    // One accumulator per control that has a summary function.
    std::map<const Control*, Accumulator> sums;
    std::map<const Control*, int> controlLevel;  // the group a summary starts again with; -1 none
    std::set<QString> contentsSeen;
    std::vector<Deferred> deferred;
    int xOffset = 0;

    explicit Layout(Report& report) : r(report) {}

    // Fonts and their line heights, made once per look: making a font and its
    // metrics for every box of every row would cost more than the layout itself.
    struct FontInfo {
        QFont font;
        double lineHeight = 0;
        double widestChar = 0;
    };
    // Keyed by family, size, bold and italic.
    std::map<std::tuple<QString, double, bool, bool>, FontInfo> fonts;

    // std::map nodes never move, so the returned reference stays valid while later fonts are
    // added.
    const FontInfo& fontOf(const Control& c)
    {
        auto key = std::make_tuple(c.fontFamily, c.fontSize, c.bold, c.italic);
        auto it = fonts.find(key);
        if (it == fonts.end()) {
            FontInfo info;
            info.font = TwipFont(c.fontFamily, c.fontSize, c.bold, c.italic);
            const QFontMetricsF metrics(info.font);
            info.lineHeight = metrics.lineSpacing();
            info.widestChar = metrics.maxWidth();
            it = fonts.emplace(std::move(key), std::move(info)).first;
        }
        return it->second;
    }

    // Precondition: at least one page exists; start opens the first before any band prints.
    Page& page() { return r.document_.pages.back(); }

    // Order matters: ReportStart, then the data source, then DataInitialize, then group state and
    // summary levels, and only then the first page and the report header.
    void start()
    {
        started = true;
        if (r.ReportStart)
            r.ReportStart();
        openData();
        if (r.DataInitialize)
            r.DataInitialize();
        // Every control inside group g's header or footer takes level g, so a group summary there
        // restarts with that group.
        groupValues.assign(r.groups_.size(), std::nullopt);
        // Summaries and the group each starts again with.
        for (std::size_t g = 0; g < r.groups_.size(); ++g)
            for (Band* band : {r.groups_[g].first.get(), r.groups_[g].second.get()})
                for (const auto& c : band->Controls())
                    controlLevel[c.get()] = int(g);
        for (Band* band : r.Bands())
            for (const auto& c : band->Controls()) {
                if (c->summary == SummaryFunc::None)
                    continue;
                sums[c.get()] = Accumulator();
                if (!c->summaryGroup.isEmpty()) {
                    controlLevel[c.get()] = -1;
                    // A summaryGroup overrides that level with the group header of that name;
                    // without a match it is -1 and never reset by a group. The loop does not
                    // break, so with duplicate names the last group wins.
                    for (std::size_t g = 0; g < r.groups_.size(); ++g)
                        if (r.groups_[g].first->Name().compare(c->summaryGroup, Qt::CaseInsensitive) == 0)
                            controlLevel[c.get()] = int(g);
                }
            }
        // Positions as designed, from the left margin; a wider design runs off the paper.
        xOffset = r.page.leftMargin;
        openPage();
        printBand(*r.reportHeader_);
    }

    // A recordset is copied and moved to its first row unless forward-only or empty. SQL is run as
    // a batch and the last result set with fields is used, e.g. the final SELECT after setup
    // statements. On failure the message goes to errors and a message box, and haveRows stays
    // false, so rows come only from FetchData.
    void openData()
    {
        DataControl& data = r.DataControl1;
        if (data.hasRecordset_) {
            rows = data.recordset_;
            if (rows.cursor() != db::Recordset::Cursor::ForwardOnly && !rows.rows().empty())
                rows.MoveFirst();
            haveRows = true;
        } else if (data.session_ && !data.sql_.isEmpty()) {
            try {
                std::vector<db::Recordset> sets = data.session_->executeBatch(data.sql_);
                for (auto it = sets.rbegin(); it != sets.rend(); ++it)
                    if (it->fieldCount() > 0) {
                        rows = *it;
                        break;
                    }
                // haveRows is set even when no result set had fields; rows then stays as it was.
                haveRows = true;
            } catch (const db::Error& error) {
                const QString message = kServerFailure + QLatin1Char('\n') + error.message();
                r.errors << message;
                platform::MsgBox(message, platform::mb::Critical | platform::mb::RightAligned | platform::mb::RtlReading,
                                 QStringLiteral("خطا"));
            } catch (const std::exception& error) {
                const QString message = kServerFailure + QLatin1Char('\n') + QString::fromUtf8(error.what());
                r.errors << message;
                platform::MsgBox(message, platform::mb::Critical | platform::mb::RightAligned | platform::mb::RtlReading,
                                 QStringLiteral("خطا"));
            }
        }
    }

    // One row; false at the end of the data.
    bool fetch()
    {
        bool eof = true;
        if (haveRows) {
            eof = rows.atEOF() || rows.rows().empty();
            if (!eof) {
                r.Fields.clear();
                for (int i = 0; i < rows.fieldCount(); ++i)
                    r.Fields[rows.fields()[i].name] = rows.value(i);
                rows.MoveNext();
            }
            // FetchData is not called once the rows are exhausted.
            if (r.FetchData && !eof)
                r.FetchData(eof);
        } else if (r.FetchData) {
            eof = false;
            r.FetchData(eof);
        }
        return !eof;
    }

    // A group without a dataField, or whose field is missing, yields an empty string on every row,
    // so it never changes after the first row and its header prints once for the whole report.
    QString groupValue(int level) const
    {
        const QString& field = r.groups_[std::size_t(level)].first->dataField;
        if (field.isEmpty())
            return QString();
        auto it = r.Fields.find(field);
        return it == r.Fields.end() ? QString() : it->second.toString();
    }

    // changed is the outermost level whose value differs, or levels when none does. Example with
    // groups Region and City: (North, A) to (North, B) gives 1, so only the City footer and header
    // print; a new Region gives 0, printing the City then Region footers and the Region then City
    // headers.
    void row()
    {
        const int levels = int(r.groups_.size());
        int changed = levels;
        for (int g = 0; g < levels; ++g) {
            if (!groupValues[std::size_t(g)] || *groupValues[std::size_t(g)] != groupValue(g)) {
                changed = g;
                break;
            }
        }
        // No footers before the first row, since no group has been opened yet.
        if (anyRow && changed < levels) {
            std::swap(r.Fields, previous);
            for (int g = levels - 1; g >= changed; --g)
                printBand(*r.groups_[std::size_t(g)].second);
            std::swap(r.Fields, previous);
        }
        // Accumulators reset before each reopened header prints; repeatBelow = g means a page
        // break inside this header repeats only outer groups' headers.
        for (int g = changed; g < levels; ++g) {
            groupValues[std::size_t(g)] = groupValue(g);
            resetGroup(g);
            Band& header = *r.groups_[std::size_t(g)].first;
            repeatBelow = g;
            // keepTogether passes the detail height, so the header moves to a new page unless one
            // detail row fits below it.
            printBand(header, header.keepTogether ? r.detail_->height : 0);
            repeatBelow = levels;
        }
        anyRow = true;
        // Accumulating before the detail prints lets a summary in the detail band include the
        // current row.
        accumulate();
        printBand(*r.detail_);
        previous = r.Fields;
    }

    // With rows, every group closes, innermost first, on the last row's fields. Without rows, only
    // groups with no dataField print, headers outermost first and footers innermost first; the
    // report footer prints in both cases.
    void end()
    {
        ended = true;
        const int levels = int(r.groups_.size());
        if (anyRow) {
            std::swap(r.Fields, previous);
            for (int g = levels - 1; g >= 0; --g)
                printBand(*r.groups_[std::size_t(g)].second);
            std::swap(r.Fields, previous);
        } else {
            // No rows: the groups printed once for the whole report still show.
            for (int g = 0; g < levels; ++g)
                if (r.groups_[std::size_t(g)].first->dataField.isEmpty())
                    printBand(*r.groups_[std::size_t(g)].first);
            for (int g = levels - 1; g >= 0; --g)
                if (r.groups_[std::size_t(g)].first->dataField.isEmpty())
                    printBand(*r.groups_[std::size_t(g)].second);
        }
        printBand(*r.reportFooter_);
    }

    // The last page is closed first so the page count is final; items are only ever appended, so
    // the stored indices still point at the right items.
    void closeAndResolve()
    {
        if (pageOpen)
            closePage();
        const QString total = QString::number(r.document_.pages.size());
        for (const Deferred& d : deferred) {
            PageItem& item = r.document_.pages[std::size_t(d.page)].items[d.item];
            item.text = QString(d.text).replace(QLatin1String("{m}"), total);
        }
        deferred.clear();
    }

    // Only group-scoped, non-running summaries of this level restart; running summaries keep
    // adding across groups.
    void resetGroup(int level)
    {
        for (auto& [control, acc] : sums)
            if (control->summaryScope == SummaryScope::Group && !control->summaryRunning &&
                controlLevel.count(control) && controlLevel.at(control) == level)
                acc = Accumulator();
    }

    // A missing or null field is skipped. A value that is not a number is skipped too, except by
    // Count, which counts it as 0: a Count over "abc" adds 1 while a Sum ignores it.
    void accumulate()
    {
        for (auto& [control, acc] : sums) {
            auto it = r.Fields.find(control->dataField);
            if (it == r.Fields.end() || it->second.isNull())
                continue;
            bool ok = false;
            double v = it->second.toDouble(&ok);
            if (!ok) {
                const auto parsed = platform::format::ParseNumber(it->second.toString());
                if (control->summary != SummaryFunc::Count && !parsed)
                    continue;
                v = parsed.value_or(0);
            }
            if (acc.count == 0) {
                acc.min = v;
                acc.max = v;
            }
            acc.sum += v;
            acc.min = std::min(acc.min, v);
            acc.max = std::max(acc.max, v);
            ++acc.count;
        }
    }

    // With nothing counted, Average, Min and Max give an empty text while Sum and Count give 0,
    // formatted with the control's output format.
    QString summaryText(const Control& c) const
    {
        auto it = sums.find(&c);
        if (it == sums.end())
            return QString();
        const Accumulator& acc = it->second;
        double v = 0;
        switch (c.summary) {
        case SummaryFunc::Sum: v = acc.sum; break;
        case SummaryFunc::Count: v = double(acc.count); break;
        case SummaryFunc::Average:
            if (acc.count == 0)
                return QString();
            v = acc.sum / double(acc.count);
            break;
        case SummaryFunc::Min:
        case SummaryFunc::Max:
            if (acc.count == 0)
                return QString();
            v = c.summary == SummaryFunc::Min ? acc.min : acc.max;
            break;
        case SummaryFunc::None: break;
        }
        return FormatValue(db::Value::real(v), c.outputFormat);
    }

    // A text box shows its summary, then its data field (empty if the field is missing), then its
    // literal text. Page number and count boxes replace "{n}" now; "{m}" stays for
    // closeAndResolve.
    QString textOf(const Control& c) const
    {
        switch (c.Kind()) {
        case ControlKind::TextBox:
            if (c.summary != SummaryFunc::None)
                return summaryText(c);
            if (!c.dataField.isEmpty()) {
                auto it = r.Fields.find(c.dataField);
                return it == r.Fields.end() ? QString() : FormatValue(it->second, c.outputFormat);
            }
            return c.text;
        case ControlKind::PageNumber:
        case ControlKind::PageCount:
            return QString(c.text).replace(QLatin1String("{n}"), QString::number(r.PageNumber()));
        default: return c.text;
        }
    }

    // Capacity is guessed from the previous page's item count, 256 for the first. Page-scoped
    // summaries restart, y starts at the top margin and bodyBottom stops above the space reserved
    // for a visible page footer.
    void openPage()
    {
        Page p;
        p.size = QSize(r.page.pageWidth(), r.page.pageHeight());
        p.items.reserve(r.document_.pages.empty() ? 256 : r.document_.pages.back().items.size());
        r.document_.pages.push_back(std::move(p));
        pageOpen = true;
        pageHasBody = false;
        for (auto& [control, acc] : sums)
            if (control->summaryScope == SummaryScope::Page && !control->summaryRunning)
                acc = Accumulator();
        y = r.page.topMargin;
        const int footer = r.pageFooter_->visible ? r.pageFooter_->height : 0;
        bodyBottom = r.page.pageHeight() - r.page.bottomMargin - footer;
        // Headers here are placed with body false, so they never trigger a page break.
        placeBand(*r.pageHeader_, false);
        // Open groups that repeat their header on every page.
        for (std::size_t g = 0; g < r.groups_.size() && int(g) < repeatBelow; ++g)
            if (groupValues.size() > g && groupValues[g] && r.groups_[g].first->repeat)
                placeBand(*r.groups_[g].first, false);
    }

    // The page footer is always placed at the same spot above the bottom margin, however far the
    // body got.
    void closePage()
    {
        y = r.page.pageHeight() - r.page.bottomMargin - (r.pageFooter_->visible ? r.pageFooter_->height : 0);
        bodyBottom = r.page.pageHeight();
        placeBand(*r.pageFooter_, false);
        pageOpen = false;
        ++completedPages;
        // The signal carries the number of pages closed so far.
        emit r.pageAdded(completedPages);
    }

    // A body band: on this page when it fits (with `together` more below it),
    // otherwise on the next; a band that fits on no page is clipped.
    void printBand(Band& band, int together = 0) { placeBand(band, true, together); }

    // A control measured before the band's position is decided: its lines, its grown height and
    // its font's line height.
    struct Prepared {
        const Control* control;
        QStringList lines;
        int height;
        double lineHeight;
    };

    // Format runs before the visibility check, so it can hide the band; BeforePrint runs only for
    // visible bands. The band's height is the largest of its design height and each visible
    // control's top plus measured height.
    void placeBand(Band& band, bool body, int together = 0)
    {
        // Contents entries the band's Format makes belong to the page it lands on.
        const std::size_t entriesBefore = r.document_.contents.size();
        if (band.Format)
            band.Format();
        if (!band.visible)
            return;
        if (band.BeforePrint)
            band.BeforePrint();
        // Measure.
        std::vector<Prepared> prepared;
        int height = band.height;
        for (const auto& c : band.Controls()) {
            if (!c->visible)
                continue;
            Prepared p{c.get(), {}, c->height, 0};
            if (c->Kind() == ControlKind::Label || c->Kind() == ControlKind::TextBox ||
                c->Kind() == ControlKind::PageNumber || c->Kind() == ControlKind::PageCount) {
                const FontInfo& font = fontOf(*c);
                p.lineHeight = font.lineHeight;
                const bool wrap = c->canGrow || c->wordWrap;
                const QString text = textOf(*c);
                // A text that fits on one line needs no line breaking.
                if (wrap && !text.contains(QLatin1Char('\n')) && text.size() * font.widestChar <= c->width - 2 * kTextInset)
                    p.lines = QStringList{text};
                else
                    p.lines = BreakLines(text, font.font, c->width - 2 * kTextInset, wrap);
                // A box grows for lines beyond its first; one line keeps the design height.
                if (c->canGrow && band.canGrow && p.lines.size() > 1)
                    p.height = std::max(c->height, int(std::ceil(p.lines.size() * p.lineHeight)));
            } else if (c->Kind() == ControlKind::SubReport && c->subReport) {
                p.height = std::max(c->height, runSubReport(*c));
            }
            height = std::max(height, c->top + p.height);
            prepared.push_back(std::move(p));
        }
        if (body) {
            // Example: y 14500, height 800, bodyBottom 15000 breaks the page. Without body content
            // yet the band stays, so a band taller than a page is clipped rather than breaking
            // forever; a zero-height band never breaks.
            if (height > 0 && y + height + together > bodyBottom && pageHasBody) {
                closePage();
                openPage();
                // Contents entries made by Format move to the new page, where the band actually
                // lands.
                for (std::size_t i = entriesBefore; i < r.document_.contents.size(); ++i)
                    r.document_.contents[i].page = int(r.document_.pages.size()) - 1;
            }
            if (height > 0)
                pageHasBody = true;
        }
        // What does not fit on the page is clipped.
        const int room = std::max(0, (body ? bodyBottom : r.page.pageHeight()) - y);
        const int shown = std::min(height, room);
        const int left = xOffset;
        if (band.backColor.isValid() && shown > 0) {
            PageItem item;
            item.kind = PageItem::Kind::Box;
            // The band's ground spans PrintWidth when set, otherwise the page's print width.
            item.rect = QRect(left, y, r.PrintWidth > 0 ? r.PrintWidth : r.page.printWidth(), shown);
            item.back = band.backColor;
            page().items.push_back(item);
        }
        for (const Prepared& p : prepared)
            emitControl(*p.control, p, left, y, shown);
        // y advances only by what was shown, so a clipped band fills the page to its limit.
        y += shown;
    }

    // Places one control at the band's offset, clipped to the band's shown height; any control but
    // a line that starts at or below the clip is dropped.
    void emitControl(const Control& c, const Prepared& p, int left, int top, int clipHeight)
    {
        const int x = left + c.left;
        const int cy = top + c.top;
        const int bottom = std::min(cy + p.height, top + clipHeight);
        if (cy >= top + clipHeight && c.Kind() != ControlKind::Line)
            return;
        Page& pg = page();
        switch (c.Kind()) {
        case ControlKind::Line: {
            PageItem item;
            item.kind = PageItem::Kind::Line;
            item.rect = QRect(QPoint(x, cy), QPoint(x + c.width, std::min(cy + c.height, top + clipHeight)));
            item.fore = c.foreColor;
            item.lineWidth = c.lineWidth;
            item.control = c.Name();
            pg.items.push_back(std::move(item));
            return;
        }
        case ControlKind::Picture:
        case ControlKind::Custom: {
            PageItem item;
            item.kind = PageItem::Kind::Image;
            item.rect = QRect(x, cy, c.width, bottom - cy);
            item.border = c.border;
            item.control = c.Name();
            item.back = c.backColor;
            if (c.Kind() == ControlKind::Picture) {
                item.image = c.picture;
            } else if (c.paint) {
                // Drawn once at 192 dpi; the document keeps the picture.
                const double scale = 192.0 / kTwipsPerInch;
                QImage image(qMax(1, qRound(c.width * scale)), qMax(1, qRound(c.height * scale)),
                             QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(scale, scale);
                c.paint(painter, QRectF(0, 0, c.width, c.height));
                painter.end();
                item.image = image.copy(0, 0, image.width(), qMax(1, qRound((bottom - cy) * scale)));
            }
            pg.items.push_back(std::move(item));
            return;
        }
        // The subreport's first page is copied, shifted to the control's corner; items starting
        // below the clip are dropped whole rather than cut.
        case ControlKind::SubReport: {
            if (!c.subReport || c.subReport->document_.pages.empty())
                return;
            for (PageItem item : c.subReport->document_.pages.front().items) {
                item.rect.translate(x, cy);
                if (item.rect.top() >= top + clipHeight)
                    continue;
                pg.items.push_back(std::move(item));
            }
            return;
        }
        default: break;
        }
        // Texts: a frame and ground for the box, a line item per line.
        if (c.backColor.isValid() || c.border) {
            PageItem box;
            box.kind = PageItem::Kind::Box;
            box.rect = QRect(x, cy, c.width, bottom - cy);
            box.back = c.backColor;
            box.border = c.border;
            box.lineWidth = c.lineWidth;
            box.control = c.Name();
            pg.items.push_back(std::move(box));
        }
        // Line height is rounded up and at least 1, so line positions are whole and always
        // advance.
        const int lineHeight = std::max(1, int(std::ceil(p.lineHeight)));
        const int count = int(p.lines.size());
        // One line is placed by the box's vertical alignment; several run from the top.
        int first = cy;
        if (count == 1) {
            if (c.alignment & Qt::AlignVCenter)
                first = cy + (p.height - lineHeight) / 2;
            else if (c.alignment & Qt::AlignBottom)
                first = cy + p.height - lineHeight;
            first = std::max(first, cy);
        }
        for (int i = 0; i < count; ++i) {
            const int ly = first + i * lineHeight;
            // Example: top 0, bottom 500, line height 240: lines at 0 and 240 fit, the one at 480
            // stops since it would end at 720. The first line may show cut; later lines must fit
            // whole.
            if (ly >= bottom || (i > 0 && ly + lineHeight > bottom))
                break;
            const QString& text = p.lines[i];
            // An empty line makes no item but still takes its space.
            if (text.isEmpty())
                continue;
            PageItem item;
            item.kind = PageItem::Kind::Text;
            item.rect = QRect(x, ly, c.width, std::min(lineHeight, bottom - ly));
            item.text = text;
            item.family = c.fontFamily;
            item.pointSize = c.fontSize;
            item.bold = c.bold;
            item.italic = c.italic;
            item.fore = c.foreColor;
            item.align = c.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
            // Only the horizontal alignment is kept; each line item is centered vertically in its
            // own line box.
            item.align |= Qt::AlignVCenter;
            item.rightToLeft = c.rightToLeft;
            item.control = c.Name();
            pg.items.push_back(std::move(item));
            if (text.contains(QLatin1String("{m}")))
                deferred.push_back({int(r.document_.pages.size()) - 1, pg.items.size() - 1, text});
        }
    }

    // Lays out a subreport in the control's width; its height in twips.
    int runSubReport(const Control& c)
    {
        Report& sub = *c.subReport;
        sub.page.landscape = false;
        sub.page.paperWidth = c.width;
        sub.page.paperHeight = 1'000'000;
        sub.page.leftMargin = sub.page.rightMargin = sub.page.topMargin = sub.page.bottomMargin = 0;
        sub.PrintWidth = c.width;
        sub.Run(false);
        r.errors << sub.errors;
        if (sub.document_.pages.empty())
            return 0;
        int bottom = 0;
        for (const PageItem& item : sub.document_.pages.front().items)
            if (item.rect.bottom() + 1 < 1'000'000 - 1000)
                bottom = std::max(bottom, item.rect.bottom() + 1);
        return bottom;
    }
};

// Five fixed bands; only the detail band has a design height, 300.
Report::Report(QObject* parent) : QObject(parent)
{
    reportHeader_ = std::make_unique<Band>(QStringLiteral("ReportHeader"), BandKind::ReportHeader, 0);
    pageHeader_ = std::make_unique<Band>(QStringLiteral("PageHeader"), BandKind::PageHeader, 0);
    detail_ = std::make_unique<Band>(QStringLiteral("Detail"), BandKind::Detail, 300);
    pageFooter_ = std::make_unique<Band>(QStringLiteral("PageFooter"), BandKind::PageFooter, 0);
    reportFooter_ = std::make_unique<Band>(QStringLiteral("ReportFooter"), BandKind::ReportFooter, 0);
}

Report::~Report() = default;

// Groups are numbered from 1 in the order added, the first added being the outermost (level 0);
// the header band is returned.
Band& Report::AddGroup(const QString& dataField, int headerHeight, int footerHeight)
{
    const int n = int(groups_.size()) + 1;
    auto header = std::make_unique<Band>(QStringLiteral("GroupHeader%1").arg(n), BandKind::GroupHeader, headerHeight);
    header->dataField = dataField;
    auto footer = std::make_unique<Band>(QStringLiteral("GroupFooter%1").arg(n), BandKind::GroupFooter, footerHeight);
    groups_.emplace_back(std::move(header), std::move(footer));
    return *groups_.back().first;
}

// Print order: report header, page header, group headers outer to inner, detail, group footers
// inner to outer, page footer, report footer.
std::vector<Band*> Report::Bands() const
{
    std::vector<Band*> bands{reportHeader_.get(), pageHeader_.get()};
    for (const auto& g : groups_)
        bands.push_back(g.first.get());
    bands.push_back(detail_.get());
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        bands.push_back(it->second.get());
    bands.push_back(pageFooter_.get());
    bands.push_back(reportFooter_.get());
    return bands;
}

Band* Report::band(const QString& name) const
{
    for (Band* b : Bands())
        if (b->Name().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

// Searches the bands in Bands order; the first band holding the name wins.
Control* Report::control(const QString& name) const
{
    for (Band* b : Bands())
        if (Control* c = b->control(name))
            return c;
    return nullptr;
}

// Ignored for an empty path, before any page exists, or for a path already listed; the entry
// points to the current last page, and placeBand moves it if the band breaks to a new page.
void Report::AddContents(const QString& path)
{
    if (path.isEmpty() || document_.pages.empty())
        return;
    for (const ContentsEntry& e : document_.contents)
        if (e.path == path)
            return;
    document_.contents.push_back({path, int(document_.pages.size()) - 1});
}

// Any layout in progress is dropped; a slice still queued then finds no layout and returns.
void Report::SetPages(Document document)
{
    Stop();
    layout_.reset();
    running_ = false;
    document_ = std::move(document);
}

// Bumping generation_ makes any timer queued by an earlier run do nothing. Unsliced, slices repeat
// until finish clears running_.
void Report::Run(bool sliced)
{
    document_ = Document();
    errors.clear();
    stopped_ = false;
    running_ = true;
    sliced_ = sliced;
    ++generation_;
    layout_ = std::make_unique<Layout>(*this);
    if (!sliced) {
        while (running_)
            slice();
        return;
    }
    // The first slice at once, so that the first page shows without waiting.
    slice();
}

// Takes effect at the next row check in slice, which then finishes with the pages made so far.
void Report::Stop()
{
    if (running_)
        stopped_ = true;
}

void Report::slice()
{
    if (!running_ || !layout_)
        return;
    Layout& l = *layout_;
    if (!l.started)
        l.start();
    const int pagesBefore = l.completedPages;
    int n = 0;
    while (!stopped_ && !l.ended) {
        if (!l.fetch()) {
            l.end();
            break;
        }
        l.row();
        // A slice ends after its rows, or once the first page is complete so that it
        // shows at once.
        ++n;
        // The first slice runs until the first page is complete, however many rows that takes;
        // later slices stop after rowsPerSlice rows, e.g. 50.
        if (pagesBefore == 0 ? l.completedPages > 0 : n >= rowsPerSlice)
            break;
    }
    if (stopped_ || l.ended) {
        finish();
        return;
    }
    if (sliced_) {
        const int generation = generation_;
        // The generation is captured so a slice queued before a new Run or SetPages is skipped.
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == generation_)
                slice();
        });
    }
}

// Resolves "{m}" and closes the last page before freeing the layout, then clears running_ before
// ReportEnd and finished, so a handler sees the run as over.
void Report::finish()
{
    if (layout_)
        layout_->closeAndResolve();
    layout_.reset();
    running_ = false;
    if (ReportEnd)
        ReportEnd();
    emit finished();
}

}  // namespace platform::report
