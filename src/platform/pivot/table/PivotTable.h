#pragma once
// The pivot table widget on the cube engine. It keeps a PivotLayout of the open cube,
// asks the cube server for its cells off the user-interface thread (changes made in
// one turn of the event loop batch into one query) and paints the answer: a title
// bar, drop zones for the filter, row, column and data axes with their field
// buttons, tabular row headers on the right, column headers above, "جمع …" subtotals
// and "جمع كل", values through their totals' number formats. Users drag field sets
// and totals from the field list into the zones, between them and out of them,
// filter members from a field button, open and close members (± or double-click),
// sort, copy (Ctrl+C) and undo layout changes (Ctrl+Z).
//
// Names: the operations the analytical windows perform on their pivot are camelCase
// members of our own (addFieldSet, setTotalNumberFormat, …); ToSheet, TitleRowCount and
// TitleColumnCount keep the names the printing code knows them by.
//
// viewChange(reason) tells the window that the view was rebuilt: LayoutRebuilt once
// per change of the axes or totals (one per drag), DataReloaded when new cells
// arrive. Styling (fonts, colours, captions, number formats) never raises it, so a
// window may restyle from its handler.

#include "platform/pivot/CubeConnection.h"
#include "platform/pivot/CubeServer.h"
#include "platform/pivot/table/PivotGrid.h"
#include "platform/pivot/table/PivotLayout.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace platform::sheet {
class Sheet;
}

namespace platform::pivot {
class CubeQueryRunner;
}

namespace platform::pivot::table {

class PivotBody;
class PivotZone;
class PivotFieldList;
class PivotBusyOverlay;

class PivotTable : public QWidget {
    Q_OBJECT

public:
    // Reason numbers of viewChange. The analytical windows restyle on both.
    enum ViewChangeReason { LayoutRebuilt = 0, DataReloaded = 2 };

    // The server must outlive the widget.
    explicit PivotTable(CubeServer& server, QWidget* parent = nullptr);
    ~PivotTable() override;

    // Opens a cube: the axes are emptied. False with the user's message in error
    // when the connection text or the cube cannot be used (the pivot is then empty).
    bool open(const QString& connectionText, const QString& cubeName, const CubeCredentials& credentials = {},
              QString* error = nullptr);
    bool open(const CubeConnection& connection, const QString& cubeName, QString* error = nullptr);
    void close();
    const CubeDef* cube() const { return cube_ ? &*cube_ : nullptr; }
    QString cubeName() const { return cube_ ? cube_->name : QString(); }

    // The cube's field sets and totals (the field list), by name.
    QStringList fieldSetNames() const;
    QStringList totalNames() const;
    QString fieldSetCaption(const QString& fieldSet) const;

    // Layout. Each step stands alone: a name the cube does not have does nothing and
    // returns false.
    bool addFieldSet(Axis axis, const QString& fieldSet, int position = -1);
    bool removeFieldSet(const QString& fieldSet);
    QStringList fieldSets(Axis axis) const { return layout_.fieldSets(axis); }
    // Placing a total that is already in the data area leaves it where it is.
    bool addTotal(const QString& total, int position = -1);
    bool removeTotal(const QString& total);
    QStringList totals() const { return layout_.totals; }
    // Empties every axis and the data area (filters, openings and sorts go too).
    void clearLayout();
    // Opens or closes a member of a field set's last shown level; every member of a
    // field set one level further (expandAll) or back to its top level (collapseAll).
    bool setExpanded(const QString& fieldSet, const QString& memberKey, bool expanded);
    void expandAll(const QString& fieldSet);
    void collapseAll(const QString& fieldSet);
    void expandAll();
    void collapseAll();
    void setMemberFilter(const MemberFilter& filter);
    void clearMemberFilter(const QString& fieldSet);
    // Siblings of an axis by a total's value (nullopt: by the members' order).
    void setSort(Axis axis, const std::optional<AxisSort>& sort);
    const PivotLayout& layout() const { return layout_; }
    void setLayout(const PivotLayout& layout);

    ViewState viewState() const { return viewStateOf(layout_); }
    // Applies the state; returns what the cube no longer has (field sets, totals,
    // "<field set>: <member key>").
    QStringList restoreViewState(const ViewState& state);

    // Asks the server again for the cells of the current layout.
    void refresh();
    // Runs the event loop until no query is waiting or running (tests, printing).
    // False when the time ran out.
    bool waitForIdle(int timeoutMs = 30000);
    bool isBusy() const;
    // The message of the last failed query; empty after one that succeeded.
    QString lastError() const { return lastError_; }

    // Undo of layout changes (Ctrl+Z).
    bool canUndo() const { return !undo_.empty(); }
    void undo();

    // Style: never raises viewChange.
    void setTotalCaption(const QString& total, const QString& caption);
    QString totalCaption(const QString& total) const;
    void setTotalNumberFormat(const QString& total, const QString& format);
    QString totalNumberFormat(const QString& total) const;
    void setDropZoneCaption(Axis axis, const QString& caption);
    QString dropZoneCaption(Axis axis) const;
    void setDropZoneFont(Axis axis, const QFont& font);
    void setDropZoneVisible(Axis axis, bool visible);
    bool dropZoneVisible(Axis axis) const;
    void setTitleBarCaption(const QString& caption);
    QString titleBarCaption() const;
    void setTitleBarVisible(bool visible);
    bool titleBarVisible() const;
    void setTitleBarFont(const QFont& font);
    void setTitleBarColors(const QColor& text, const QColor& background);
    // Data cells; member headers (row and column members); subtotal and grand total
    // rows; the header cells (captions of fields and totals); field buttons.
    void setDataStyle(const QFont& font, const QColor& text, const QColor& background);
    void setMemberStyle(const QFont& font, const QColor& text, const QColor& background);
    void setSubtotalStyle(const QFont& font, const QColor& text, const QColor& background);
    void setHeaderStyle(const QFont& font, const QColor& text, const QColor& background);
    void setFieldButtonStyle(const QFont& font, const QColor& text, const QColor& background);
    void setFieldListVisible(bool visible);
    bool fieldListVisible() const;
    void setFieldButtonsVisible(bool visible);
    bool fieldButtonsVisible() const { return fieldButtonsVisible_; }

    // What is shown now (empty before the first answer).
    const PivotGrid& grid() const { return grid_; }
    std::shared_ptr<const CellSet> cells() const { return cells_; }

    // Shows cells that did not come from a query of this pivot (a test's or a
    // benchmark's CellSet); the layout is left as it is.
    void showCells(std::shared_ptr<const CellSet> cells);

    // The view as tab-separated text and as an HTML table; copy() puts both on the
    // clipboard.
    QString copyText() const { return grid_.tabText(); }
    QString copyHtml() const { return grid_.html(); }
    void copy() const;

    // The view on a sheet: the title, the filter rows, the column header rows, then
    // the rows; TitleRowCount and TitleColumnCount count its header rows and columns.
    void ToSheet(platform::sheet::Sheet& sheet) const;
    int TitleRowCount() const;
    int TitleColumnCount() const;

    // Members of a field set's level as the cube has them (key, caption), for the
    // filter popup and restoring a view state. Asked of the server at once and kept
    // until the cube is opened again or refreshed.
    struct Member {
        QString key;
        QString caption;
        int parent = -1;  // index in the level above's list
    };
    std::vector<std::vector<Member>> members(const QString& fieldSet, QString* error = nullptr);

    // Part of the widget for tests and snapshots.
    PivotBody* body() const { return body_; }
    PivotZone* zone(Axis axis) const;
    PivotFieldList* fieldList() const { return fieldList_; }

    // The filter popup of a field set's button (shown under the button).
    void showFilterPopup(const QString& fieldSet);

    // Style as the parts paint it.
    struct CellStyle {
        QFont font;
        QColor text;
        QColor background;
    };
    const CellStyle& dataStyle() const { return data_; }
    const CellStyle& memberStyle() const { return member_; }
    const CellStyle& subtotalStyle() const { return subtotal_; }
    const CellStyle& headerStyle() const { return header_; }
    const CellStyle& fieldButtonStyle() const { return button_; }

signals:
    void viewChange(int reason);
    // The shown cells changed (new answer); the chart listens.
    void cellsChanged();
    void queryFailed(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PivotZone;
    friend class PivotBody;
    friend class PivotFieldList;

    // Every user or caller change of the layout goes through here: kept for undo,
    // one query at the next turn of the event loop.
    void change(const PivotLayout& next, bool undoable = true);
    void schedule();
    void runPending();
    void onFinished(quint64 query);
    void onFailed(quint64 query, const QString& message);
    void cancelQuery();
    void rebuildGrid();
    void restyle();
    QStringList rowFieldCaptions() const;

    CubeServer& server_;
    std::unique_ptr<CubeQueryRunner> runner_;
    std::optional<CubeConnection> connection_;
    std::optional<CubeDef> cube_;
    PivotLayout layout_;
    PivotLayout shownLayout_;  // the layout of the cells shown
    PivotLayout askedLayout_;  // the layout of the query running
    std::vector<PivotLayout> undo_;
    bool pending_ = false;
    bool layoutChanged_ = false;
    quint64 running_ = 0;  // 0: none
    std::shared_ptr<const CellSet> cells_;
    PivotGrid grid_;
    QString lastError_;
    QHash<QString, QString> totalCaptions_;
    QHash<QString, QString> totalFormats_;
    std::map<QString, std::vector<std::vector<Member>>> memberCache_;

    CellStyle data_, member_, subtotal_, header_, button_;
    bool fieldButtonsVisible_ = true;

    QLabel* title_ = nullptr;
    PivotZone* filterZone_ = nullptr;
    PivotZone* rowZone_ = nullptr;
    PivotZone* columnZone_ = nullptr;
    PivotZone* dataZone_ = nullptr;
    PivotBody* body_ = nullptr;
    PivotFieldList* fieldList_ = nullptr;
    PivotBusyOverlay* busy_ = nullptr;
};

}  // namespace platform::pivot::table
