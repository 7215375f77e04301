#pragma once
// A banded report: report, page and group headers and footers around a detail band,
// each band holding controls by name; data from a recordset, from SQL run on a
// session, or row by row through FetchData. Run lays out the pages in slices on the
// event loop (the first page shows at once, Stop ends the run keeping the pages made)
// or all at once without a window; page counts ("صفحه n از m") are filled in a second
// pass over the laid-out pages. Needs a GUI application (the offscreen platform will
// do) for its fonts. Positions are physical from the left, in twips.

#include "platform/db/Recordset.h"
#include "platform/report/ReportDocument.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Session;
}

namespace platform::report {

class Report;

enum class ControlKind { Label, TextBox, Line, Picture, SubReport, PageNumber, PageCount, Custom };
enum class SummaryFunc { None, Sum, Count, Average, Min, Max };
// Where a summary starts again: at its group's header, at each page, or never.
enum class SummaryScope { Group, Page, Report };

class Control {
public:
    Control(QString name, ControlKind kind) : name_(std::move(name)), kind_(kind) {}
    const QString& Name() const { return name_; }
    ControlKind Kind() const { return kind_; }

    int left = 0, top = 0, width = 0, height = 0;  // twips within the band
    QString text;          // a label's caption, a text box's text; page numbers: "{n}", "{m}" are replaced
    QString dataField;     // a text box's field
    QString outputFormat;  // a number format of the grid ("#,#"), or the mask "##/##/##"
    QString fontFamily = QStringLiteral("Tahoma");
    double fontSize = 8;
    bool bold = false;
    bool italic = false;
    QColor foreColor = Qt::black;
    QColor backColor;      // invalid: transparent
    int alignment = Qt::AlignRight | Qt::AlignVCenter;  // physical sides
    bool visible = true;
    bool canGrow = false;  // the text wraps and the control grows down
    bool wordWrap = false; // the text wraps within the box (and is clipped there)
    bool border = false;
    bool rightToLeft = true;
    int lineWidth = 15;
    // Line: from (left, top) to (left + width, top + height).
    QImage picture;
    // Summaries over the detail rows: the function, where it starts again and, for a
    // group, the group header's name (empty: the band's own group).
    SummaryFunc summary = SummaryFunc::None;
    SummaryScope summaryScope = SummaryScope::Report;
    QString summaryGroup;
    bool summaryRunning = false;  // never starts again: a running figure
    // SubReport: the report run inside, its pages' items placed in the band.
    Report* subReport = nullptr;
    // Custom: draws into the control's box (twips).
    std::function<void(QPainter&, const QRectF&)> paint;

    void setFont(const QFont& font);

private:
    QString name_;
    ControlKind kind_;
};

enum class BandKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

class Band {
public:
    Band(QString name, BandKind kind, int height) : height(height), name_(std::move(name)), kind_(kind) {}
    const QString& Name() const { return name_; }
    BandKind Kind() const { return kind_; }

    int height;                // twips
    bool canGrow = true;
    bool keepTogether = false; // a group header keeps its first detail row on its page
    bool visible = true;
    QString dataField;         // a group header's field; empty: once for the whole report
    bool repeat = false;       // a group header printed again at the top of every page
    QColor backColor;
    // Run at every printing of the band: Format before measuring, BeforePrint after.
    std::function<void()> Format;
    std::function<void()> BeforePrint;

    Control& Add(ControlKind kind, const QString& name, int left, int top, int width, int height);
    Control* control(const QString& name) const;
    const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
    void Clear() { controls_.clear(); }

private:
    QString name_;
    BandKind kind_;
    std::vector<std::unique_ptr<Control>> controls_;
};

// Paper and margins, in twips. A4 portrait with 1 cm margins by default.
struct PageSettings {
    int paperWidth = 11906;
    int paperHeight = 16838;
    bool landscape = false;
    int leftMargin = 567, rightMargin = 567, topMargin = 567, bottomMargin = 567;
    int pageWidth() const { return landscape ? paperHeight : paperWidth; }
    int pageHeight() const { return landscape ? paperWidth : paperHeight; }
    int printWidth() const { return pageWidth() - leftMargin - rightMargin; }
};

// The report's data source.
class DataControl {
public:
    // Rows of a recordset, read from its first row.
    void SetRecordset(db::Recordset recordset);
    // A statement run on a connection's own session when the report starts (so that
    // its temporary tables are seen).
    void SetSource(db::Session* session, const QString& sql);
    db::Session* Session() const { return session_; }
    const QString& Source() const { return sql_; }
    bool HasRows() const { return hasRecordset_ || (session_ && !sql_.isEmpty()); }

private:
    friend class Report;
    db::Recordset recordset_;
    bool hasRecordset_ = false;
    db::Session* session_ = nullptr;
    QString sql_;
};

class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    // ---- design
    PageSettings page;
    int PrintWidth = 0;  // the design width; 0: the page's print width
    QString Caption;
    QString Tag;
    QString name;
    Band& ReportHeader() { return *reportHeader_; }
    Band& PageHeader() { return *pageHeader_; }
    Band& Detail() { return *detail_; }
    Band& PageFooter() { return *pageFooter_; }
    Band& ReportFooter() { return *reportFooter_; }
    // Group levels from the outermost; header N is "GroupHeader<N>".
    Band& AddGroup(const QString& dataField, int headerHeight = 360, int footerHeight = 360);
    int GroupCount() const { return int(groups_.size()); }
    Band& GroupHeader(int level) { return *groups_.at(std::size_t(level)).first; }
    Band& GroupFooter(int level) { return *groups_.at(std::size_t(level)).second; }
    // Every band, in printing order of the design (report header … report footer).
    std::vector<Band*> Bands() const;
    Band* band(const QString& name) const;
    // A control by name in any band; nullptr when none.
    Control* control(const QString& name) const;

    // ---- data and events
    DataControl DataControl1;
    // The current row's values by field name; FetchData fills them when rows come
    // that way.
    std::map<QString, db::Value> Fields;
    std::function<void()> ReportStart;     // initialisation, before anything is laid out
    std::function<void()> DataInitialize;  // before the first row
    std::function<void(bool& eof)> FetchData;
    std::function<void()> ReportEnd;
    // Every tool of the preview, by its caption and index.
    std::function<void(const QString& caption, int index)> ToolbarClick;
    // The page being laid out, from 1.
    int PageNumber() const { return int(document_.pages.size()); }
    // A contents entry for the page being laid out; a path ("a\b") is entered once.
    void AddContents(const QString& path);

    // ---- running
    // Lays out the pages. Sliced: in slices on the event loop; returns at once and
    // emits pageAdded and finished. Otherwise all before returning (no window needed).
    void Run(bool sliced = false);
    // Ends a run at the next slice, keeping the pages laid out.
    void Stop();
    bool IsRunning() const { return running_; }
    bool Stopped() const { return stopped_; }
    const Document& Pages() const { return document_; }
    // Replaces the pages (a document loaded from a file).
    void SetPages(Document document);
    // How many rows one slice lays out (tests make it small).
    int rowsPerSlice = 400;
    // Messages the run met (server errors of the data control or of a subreport).
    QStringList errors;

signals:
    void pageAdded(int pageCount);
    void finished();

private:
    struct Layout;
    friend struct Layout;
    void slice();
    void finish();

    std::unique_ptr<Band> reportHeader_, pageHeader_, detail_, pageFooter_, reportFooter_;
    std::vector<std::pair<std::unique_ptr<Band>, std::unique_ptr<Band>>> groups_;
    Document document_;
    std::unique_ptr<Layout> layout_;
    bool running_ = false;
    bool stopped_ = false;
    bool sliced_ = false;
    int generation_ = 0;  // a new run leaves the slices of an older one without effect
};

// A value as a control shows it with its output format: numbers by the grid's number
// formats, the mask "##/##/##" on digits ("050415" → "05/04/15"); an unknown format
// leaves the text as it stands.
QString FormatValue(const db::Value& value, const QString& outputFormat);

// Breaks a text into the lines a box of that width (twips) holds with the font;
// one line when wrap is off.
QStringList BreakLines(const QString& text, const QFont& twipFont, int width, bool wrap);

}  // namespace platform::report
