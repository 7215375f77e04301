#pragma once
// The preview window of a report: the page view with zoom (page width, whole page or
// a percentage), the contents pane, the page box and a toolbar of tools by caption.
// The standard tools "&Print..." (through the print dialog service), "&Back" and
// "F&orward" (previous and next page) act by themselves; every tool, standard or
// added, is reported to the report's ToolbarClick. The viewer owns its report, lays
// it out in slices (page 1 shows at once) and stops the layout when it closes.

#include "platform/report/Report.h"
#include "platform/ui/PrintDialog.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QToolBar;
class QTreeWidget;

namespace platform::report {

class ReportViewer;

// One tool of the toolbar.
class Tool {
public:
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool Visible() const;
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    QAction* action() const { return action_; }

private:
    friend class ToolCollection;
    QAction* action_ = nullptr;
};

class ToolCollection {
public:
    // Adds a tool at the end; its index.
    int Add(const QString& caption);
    int Count() const { return int(tools_.size()); }
    Tool* Item(int index);
    // The first tool with that caption; nullptr when none.
    Tool* ByCaption(const QString& caption);
    QStringList Captions() const;

private:
    friend class ReportViewer;
    explicit ToolCollection(ReportViewer& viewer) : viewer_(viewer) {}
    ReportViewer& viewer_;
    std::vector<std::unique_ptr<Tool>> tools_;
};

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    // Takes the report (it becomes the viewer's child).
    explicit ReportViewer(Report* report, QWidget* parent = nullptr);
    ~ReportViewer() override;

    Report* report() const { return report_; }
    // Lays the report out in slices on the event loop.
    void Start();
    // Shows pages that were laid out elsewhere (a loaded document).
    void ShowDocument(Document document);

    ToolCollection& Tools() { return tools_; }
    QFont ToolbarFont() const;
    void SetToolbarFont(const QFont& font);
    bool ToolbarVisible() const;
    void SetToolbarVisible(bool visible);
    // -1 page width, -2 whole page, else a percentage.
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    // Entries 0 the contents pane's title, 1 "page width", 2 "whole page".
    QString Entry(int index) const;
    void SetEntry(int index, const QString& text);

    int PageCount() const;
    int CurrentPage() const { return current_; }  // from 1
    void SetCurrentPage(int page);
    // Presses a tool as a click would.
    void ClickTool(int index);
    void ClickTool(const QString& caption);
    // Prints the pages through the print dialog service; false when not printed
    // (cancelled, or the printer failed: then a message says why).
    bool PrintPages();

    QTreeWidget* contentsPane() const { return contents_; }
    QToolBar* toolbar() const { return toolbar_; }
    QComboBox* zoomBox() const { return zoomBox_; }
    QSpinBox* pageBox() const { return pageBox_; }
    QLabel* statusLabel() const { return status_; }

signals:
    void toolClicked(const QString& caption, int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ToolCollection;
    class PageView;
    void toolTriggered(int index);
    void pagesChanged();
    void layoutFinished();
    void fillContents();
    void fillZoomBox();
    void updatePageView();

    QPointer<Report> report_;
    ToolCollection tools_;
    QToolBar* toolbar_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QLabel* status_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
    QString entries_[3];
    double zoom_ = 100;
    int current_ = 1;
};

// How previews are opened: the program's window host installs one (a new window
// inside the main window per print request); without one the viewer shows on its own.
using PreviewHost = std::function<void(ReportViewer* viewer)>;
void SetPreviewHost(PreviewHost host);
// A viewer for the report (it takes the report), shown through the host and started.
ReportViewer* ShowPreview(Report* report);

// Paints the pages of a document on a print job's device, from..to (from 1; 0: last).
void PaintDocument(const Document& document, QPaintDevice& device, int fromPage = 1, int toPage = 0,
                   const std::function<void()>& newPage = {});

// Prints a document on the printer the print dialog service gives for the request; a
// printer's failure is told to the user ("چاپ ممكن نيست" and the reason). False when
// nothing was printed.
bool PrintDocument(const Document& document, const platform::ui::PrintRequest& request, QWidget* parent);

}  // namespace platform::report
