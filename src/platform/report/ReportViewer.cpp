/*
 * Shows a Report's laid-out pages in a window while the report is still producing them, and prints
 * them. The Report's pageAdded signal drives pagesChanged, which updates the page box and shows
 * the first page once one exists, and finished drives layoutFinished, which also builds the
 * contents tree. Every page change passes through SetCurrentPage and updatePageView, which work
 * out the scale and point PageView at a page index. current_ is 1-based while PageView::index is
 * 0-based. ShowPreview builds the viewer, shows it and then calls Start, and PaintDocument and
 * PrintDocument render a Document to any paint device or print job.
 */
#include "platform/report/ReportViewer.h"

#include "platform/os/Interaction.h"
#include "platform/ui/PrintDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace platform::report {

// ---- tools

QString Tool::Caption() const { return action_->text(); }
void Tool::SetCaption(const QString& caption) { action_->setText(caption); }
bool Tool::Visible() const { return action_->isVisible(); }
void Tool::SetVisible(bool visible) { action_->setVisible(visible); }
bool Tool::Enabled() const { return action_->isEnabled(); }
void Tool::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

// The returned index is the tool's position in tools_ and is captured in the triggered handler, so
// the first three tools added in the constructor are the ones toolTriggered handles itself.
int ToolCollection::Add(const QString& caption)
{
    const int index = int(tools_.size());
    auto tool = std::make_unique<Tool>();
    tool->action_ = viewer_.toolbar_->addAction(caption);
    QObject::connect(tool->action_, &QAction::triggered, &viewer_, [this, index] { viewer_.toolTriggered(index); });
    tools_.push_back(std::move(tool));
    return index;
}

Tool* ToolCollection::Item(int index)
{
    return index >= 0 && index < Count() ? tools_[std::size_t(index)].get() : nullptr;
}

// Compares full captions, including any '&' mnemonic, and returns the first match when several
// tools share a caption.
Tool* ToolCollection::ByCaption(const QString& caption)
{
    for (auto& tool : tools_)
        if (tool->Caption() == caption)
            return tool.get();
    return nullptr;
}

QStringList ToolCollection::Captions() const
{
    QStringList captions;
    for (const auto& tool : tools_)
        captions << tool->Caption();
    return captions;
}

// ---- the page view

class ReportViewer::PageView : public QWidget {
public:
    explicit PageView(ReportViewer& viewer) : viewer_(viewer) { setAutoFillBackground(false); }
    // Scale starts at 0.05 pixels per twip; updatePageView sets it before every setPage.
    double scale = 0.05;  // pixels per twip
    // The page shown, by index: the pages move in memory while the layout adds more.
    int index = -1;

    const Page* page() const
    {
        const Report* report = viewer_.report_;
        if (!report || index < 0 || index >= int(report->Pages().pages.size()))
            return nullptr;
        return &report->Pages().pages[std::size_t(index)];
    }

    // The widget is the scaled page plus a 10-pixel grey border on each side, with at least 1
    // pixel of page, so the scroll area scrolls over the whole sheet.
    void setPage(int pageIndex, QSize size)
    {
        index = pageIndex;
        resize(qMax(1, qRound(size.width() * scale)) + 20, qMax(1, qRound(size.height() * scale)) + 20);
        update();
    }

protected:
    // The painter is translated to the paper's corner and scaled, so PaintPage draws in twips, the
    // same units it uses for printing.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        const Page* shown = page();
        if (!shown)
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF paper(10, 10, shown->size.width() * scale, shown->size.height() * scale);
        painter.fillRect(paper, Qt::white);
        painter.translate(paper.topLeft());
        painter.scale(scale, scale);
        PaintPage(painter, *shown);
    }

private:
    ReportViewer& viewer_;
};

// ---- the viewer

ReportViewer::ReportViewer(Report* report, QWidget* parent) : QWidget(parent), report_(report), tools_(*this)
{
    setObjectName(QStringLiteral("ReportViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    // entries_ holds three captions: 0 heads the contents tree, and 1 and 2 label the fit-to-width
    // and whole-page zoom choices; SetEntry rebuilds both when one changes.
    setLayoutDirection(Qt::RightToLeft);
    entries_[0] = QStringLiteral("Table of Contents");
    entries_[1] = QStringLiteral("Page Width");
    entries_[2] = QStringLiteral("Whole Page");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(toolbar_);

    tools_.Add(QStringLiteral("&Print..."));
    tools_.Add(QStringLiteral("&Back"));
    tools_.Add(QStringLiteral("F&orward"));

    // Zoom, page box and progress sit after the tools' actions (added later tools
    // come before them: see Add's insertion below).
    auto* controls = new QWidget(this);
    auto* row = new QHBoxLayout(controls);
    row->setContentsMargins(4, 0, 4, 0);
    zoomBox_ = new QComboBox(controls);
    zoomBox_->setObjectName(QStringLiteral("Zoom"));
    pageBox_ = new QSpinBox(controls);
    pageBox_->setObjectName(QStringLiteral("PageBox"));
    pageBox_->setMinimum(1);
    pageBox_->setMaximum(1);
    pageTotal_ = new QLabel(controls);
    status_ = new QLabel(controls);
    status_->setObjectName(QStringLiteral("Status"));
    row->addWidget(zoomBox_);
    row->addWidget(pageBox_);
    row->addWidget(pageTotal_);
    row->addWidget(status_);
    row->addStretch();
    layout->addWidget(controls);
    fillZoomBox();

    splitter_ = new QSplitter(Qt::Horizontal, this);
    contents_ = new QTreeWidget(splitter_);
    contents_->setObjectName(QStringLiteral("Contents"));
    contents_->setHeaderLabel(entries_[0]);
    contents_->hide();
    scroll_ = new QScrollArea(splitter_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(*this);
    scroll_->setWidget(view_);
    splitter_->addWidget(contents_);
    splitter_->addWidget(scroll_);
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);

    connect(zoomBox_, &QComboBox::activated, this, [this](int index) { SetZoom(zoomBox_->itemData(index).toDouble()); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) { SetCurrentPage(page); });
    // Contents items store 0-based pages, hence the +1. Activation and a single click both
    // navigate.
    connect(contents_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) {
        const QVariant page = item->data(0, Qt::UserRole);
        if (page.isValid())
            SetCurrentPage(page.toInt() + 1);
    });
    connect(contents_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        const QVariant page = item->data(0, Qt::UserRole);
        if (page.isValid())
            SetCurrentPage(page.toInt() + 1);
    });
    if (report_) {
        // The viewer takes the report as a Qt child, so the report is deleted with the window,
        // which deletes itself on close.
        report_->setParent(this);
        connect(report_, &Report::pageAdded, this, &ReportViewer::pagesChanged);
        connect(report_, &Report::finished, this, &ReportViewer::layoutFinished);
    }
    resize(900, 700);
    updatePageView();
}

ReportViewer::~ReportViewer()
{
    if (report_)
        report_->Stop();
}

// pagesChanged runs right away so the counts show before the first pageAdded signal arrives.
void ReportViewer::Start()
{
    if (!report_)
        return;
    status_->setText(QStringLiteral("…"));
    report_->Run(true);
    pagesChanged();
}

void ReportViewer::ShowDocument(Document document)
{
    if (!report_)
        return;
    report_->SetPages(std::move(document));
    // Resetting to page 1 before layoutFinished makes the new document open at its first page,
    // which layoutFinished then clamps.
    current_ = 1;
    layoutFinished();
}

QFont ReportViewer::ToolbarFont() const { return toolbar_->font(); }
void ReportViewer::SetToolbarFont(const QFont& font) { toolbar_->setFont(font); }
bool ReportViewer::ToolbarVisible() const { return !toolbar_->isHidden(); }
void ReportViewer::SetToolbarVisible(bool visible) { toolbar_->setVisible(visible); }

QString ReportViewer::Entry(int index) const { return index >= 0 && index < 3 ? entries_[index] : QString(); }

void ReportViewer::SetEntry(int index, const QString& text)
{
    if (index < 0 || index >= 3)
        return;
    entries_[index] = text;
    contents_->setHeaderLabel(entries_[0]);
    fillZoomBox();
}

// Item data encodes the zoom: -1 fits the width, -2 fits the whole page and positive values are
// percentages. Signals are blocked so that rebuilding does not call SetZoom. If zoom_ is not among
// the items, index 4 is selected, which is the 100% item after the two fit choices, 50% and 75%.
void ReportViewer::fillZoomBox()
{
    const QSignalBlocker block(zoomBox_);
    zoomBox_->clear();
    zoomBox_->addItem(entries_[1], -1.0);
    zoomBox_->addItem(entries_[2], -2.0);
    for (int percent : {50, 75, 100, 150, 200, 300})
        zoomBox_->addItem(QStringLiteral("%1%").arg(percent), double(percent));
    const int index = zoomBox_->findData(zoom_);
    zoomBox_->setCurrentIndex(index >= 0 ? index : 4);
}

void ReportViewer::SetZoom(double zoom)
{
    // zoom_ is stored even when no item carries that value, and the box then keeps its previous
    // selection.
    zoom_ = zoom;
    const QSignalBlocker block(zoomBox_);
    const int index = zoomBox_->findData(zoom);
    if (index >= 0)
        zoomBox_->setCurrentIndex(index);
    updatePageView();
}

// While the report runs, the last page held in memory is left out of the count, so 5 pages in
// memory give 4. Every navigation and printing path goes through this count.
int ReportViewer::PageCount() const { return report_ ? int(report_->Pages().pages.size()) - (report_->IsRunning() ? 1 : 0) : 0; }

void ReportViewer::SetCurrentPage(int page)
{
    const int count = PageCount();
    if (count <= 0)
        return;
    // Clamped to 1 to count, so Back on page 1 stays on page 1. The page box's signal is blocked
    // so that setting its value does not call back into here.
    current_ = std::clamp(page, 1, count);
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(current_);
    updatePageView();
}

void ReportViewer::ClickTool(int index)
{
    if (Tool* tool = tools_.Item(index))
        tool->action()->trigger();
}

void ReportViewer::ClickTool(const QString& caption)
{
    if (Tool* tool = tools_.ByCaption(caption))
        tool->action()->trigger();
}

// The toolClicked signal and the report's ToolbarClick callback run before the built-in action for
// Print, Back and Forward. Tools added later only get the signal and the callback.
void ReportViewer::toolTriggered(int index)
{
    Tool* tool = tools_.Item(index);
    if (!tool)
        return;
    // The report may close this window from its handler.
    QPointer<ReportViewer> self(this);
    const QString caption = tool->Caption();
    emit toolClicked(caption, index);
    if (report_ && report_->ToolbarClick)
        report_->ToolbarClick(caption, index);
    // If a handler closed the window, the viewer may already be deleted, and touching members
    // would use freed memory.
    if (!self)
        return;
    switch (index) {
    case 0: PrintPages(); break;
    case 1: SetCurrentPage(current_ - 1); break;
    case 2: SetCurrentPage(current_ + 1); break;
    default: break;
    }
}

bool ReportViewer::PrintPages()
{
    if (!report_ || PageCount() == 0)
        return false;
    const Document& document = report_->Pages();
    platform::ui::PrintRequest request;
    request.documentName = report_->Caption.isEmpty() ? windowTitle() : report_->Caption;
    const PageSettings& settings = report_->page;
    // Paper sizes in twips are divided by 1440 to get inches and margins by 20 to get points, so a
    // 720-twip margin becomes 36 points.
    request.layout = QPageLayout(
        QPageSize(QSizeF(settings.paperWidth / 1440.0, settings.paperHeight / 1440.0), QPageSize::Inch, QString(),
                  QPageSize::FuzzyMatch),
        settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(settings.leftMargin / 20.0, settings.topMargin / 20.0, settings.rightMargin / 20.0,
                  settings.bottomMargin / 20.0),
        QPageLayout::Point);
    request.pageCount = PageCount();
    return PrintDocument(document, request, this);
}

namespace {
PreviewHost& previewHost()
{
    static PreviewHost host;
    return host;
}
}  // namespace

void SetPreviewHost(PreviewHost host) { previewHost() = std::move(host); }

// report must not be null, because its Caption is read before anything else. A host installed
// through SetPreviewHost takes over placing the window instead of show().
ReportViewer* ShowPreview(Report* report)
{
    auto* viewer = new ReportViewer(report);
    if (!report->Caption.isEmpty())
        viewer->setWindowTitle(report->Caption);
    if (previewHost())
        previewHost()(viewer);
    else
        viewer->show();
    viewer->Start();
    return viewer;
}

bool PrintDocument(const Document& document, const platform::ui::PrintRequest& request, QWidget* parent)
{
    // A null job means the dialog was cancelled, and nothing is painted then.
    std::unique_ptr<platform::ui::PrintJob> job = platform::ui::printDialog().choose(parent, request);
    if (!job)
        return false;
    QPagedPaintDevice* device = job->device();
    PaintDocument(document, *device, job->fromPage, job->toPage, [device] { device->newPage(); });
    QString why;
    if (!job->finish(&why)) {
        platform::MsgBox(QStringLiteral("چاپ ممكن نيست") + QLatin1Char('\n') + why,
                         platform::mb::Critical | platform::mb::RightAligned | platform::mb::RtlReading,
                         QStringLiteral("خطا"));
        return false;
    }
    return true;
}

// Pages are 1-based: a fromPage below 1 starts at page 1, and a toPage of 0 or less or past the
// end stops at the last page. newPage runs between pages, never before the first. Each page gets
// its own save and restore, so the per-axis twip-to-device scale does not build up from page to
// page.
void PaintDocument(const Document& document, QPaintDevice& device, int fromPage, int toPage,
                   const std::function<void()>& newPage)
{
    const int count = int(document.pages.size());
    const int first = std::max(1, fromPage);
    const int last = toPage <= 0 ? count : std::min(toPage, count);
    QPainter painter(&device);
    const double scale = device.logicalDpiX() / double(kTwipsPerInch);
    for (int p = first; p <= last; ++p) {
        if (p > first && newPage)
            newPage();
        painter.save();
        painter.scale(scale, device.logicalDpiY() / double(kTwipsPerInch));
        PaintPage(painter, document.pages[std::size_t(p - 1)]);
        painter.restore();
    }
}

void ReportViewer::pagesChanged()
{
    const int count = PageCount();
    // The maximum stays at least 1 to match the spin box's minimum, even when no pages exist yet.
    pageBox_->setMaximum(std::max(1, count));
    pageTotal_->setText(QStringLiteral("/ %1").arg(count));
    if (report_ && report_->IsRunning())
        status_->setText(QStringLiteral("%1 …").arg(count));
    // PageView::index is still -1 until a page has been shown, so this shows page 1 once the first
    // counted page appears and leaves later navigation alone.
    if (count > 0 && view_->index < 0)
        SetCurrentPage(1);
}

void ReportViewer::layoutFinished()
{
    status_->clear();
    pagesChanged();
    fillContents();
    // Keeps the page the user was on, limited to the final count.
    SetCurrentPage(std::min(std::max(1, current_), std::max(1, PageCount())));
}

// Each entry's path is split on backslashes, and each prefix becomes one tree node shared by all
// entries that start with it. A node keeps the page of the entry that created it. For example,
// "A\B" on page 2 and then "A\C" on page 5 give A (page 2) with children B (page 2) and C (page
// 5).
void ReportViewer::fillContents()
{
    contents_->clear();
    if (!report_ || report_->Pages().contents.empty()) {
        contents_->hide();
        return;
    }
    QHash<QString, QTreeWidgetItem*> made;
    for (const ContentsEntry& entry : report_->Pages().contents) {
        const QStringList parts = entry.path.split(QLatin1Char('\\'));
        QString path;
        QTreeWidgetItem* parent = nullptr;
        for (const QString& part : parts) {
            path = path.isEmpty() ? part : path + QLatin1Char('\\') + part;
            QTreeWidgetItem* item = made.value(path);
            if (!item) {
                item = parent ? new QTreeWidgetItem(parent, QStringList{part}) : new QTreeWidgetItem(contents_, QStringList{part});
                item->setData(0, Qt::UserRole, entry.page);
                made.insert(path, item);
            }
            parent = item;
        }
    }
    contents_->expandAll();
    contents_->show();
}

void ReportViewer::updatePageView()
{
    const Page* page = nullptr;
    if (report_ && current_ >= 1 && current_ <= PageCount())
        page = &report_->Pages().pages[std::size_t(current_ - 1)];
    // Without a page, a default size in twips still gives the view a sheet-shaped area to lay out.
    const QSize size = page ? page->size : QSize(11906, 16838);
    // The 24 pixels allow for the 20-pixel border that PageView adds, plus some slack.
    const QSize room = scroll_->viewport()->size() - QSize(24, 24);
    // Any other zoom value, including 0, falls back to 100% at 96 pixels per inch. Fit to width
    // uses the room's width alone, and whole page takes the smaller of the width and height
    // ratios.
    double scale = 96.0 / kTwipsPerInch;
    if (zoom_ == -1)
        scale = std::max(1, room.width()) / double(size.width());
    else if (zoom_ == -2)
        scale = std::min(std::max(1, room.width()) / double(size.width()), std::max(1, room.height()) / double(size.height()));
    else if (zoom_ > 0)
        scale = zoom_ / 100.0 * 96.0 / kTwipsPerInch;
    view_->scale = scale;
    view_->setPage(page ? current_ - 1 : -1, size);
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the fit modes (negative zoom) depend on the viewport size, so fixed percentages skip
    // the recalculation.
    if (zoom_ < 0)
        updatePageView();
}

void ReportViewer::closeEvent(QCloseEvent* event)
{
    // A layout still running ends here; the pages made so far go with the window.
    if (report_)
        report_->Stop();
    QWidget::closeEvent(event);
}

}  // namespace platform::report
