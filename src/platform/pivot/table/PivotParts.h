#pragma once
// The parts the pivot table is made of: the body that paints headers and cells
// virtually (only what is in view, so a hundred thousand rows scroll as ten), the
// drop zones with their field buttons, the field list, the busy overlay with its
// cancel button and the member filter popup. They are public for the tests, the
// snapshots and the benchmark; windows use PivotTable alone.

#include "platform/pivot/table/PivotLayout.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QTreeWidget>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform::pivot::table {

class PivotTable;

// Folds the letters a Persian user types in two ways into one (Arabic ي/ى and ك into
// Persian ی and ک), drops ZWNJ and tatweel and ignores case, so that a search for
// "كيك" finds "کیک".
QString searchKey(const QString& text);

class PivotBody : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PivotBody(PivotTable& table);

    // Measures the columns of the cells now shown (autofit) and resets the scroll range.
    void reload();
    int rowHeight() const { return rowHeight_; }
    int headerWidth() const;  // of the row header columns together
    int dataColumnWidth(int dataColumn) const { return dataLeft_[size_t(dataColumn) + 1] - dataLeft_[size_t(dataColumn)]; }
    // The first row in view and the number of rows painted by the last paint.
    int firstVisibleRow() const;
    int paintedRows() const { return paintedRows_; }
    void scrollToRow(int row);

    // Where a point of the viewport falls.
    struct Hit {
        enum Area { None, Corner, RowHeader, ColumnHeader, Data } area = None;
        int row = -1;     // data row (row header, data)
        int column = -1;  // row header column, or data column
        int headerRow = -1;
        bool onToggle = false;  // the ± box of a member
    };
    Hit hitTest(const QPoint& viewportPoint) const;
    // The ± of the member at (row, row header column): 0 none, 1 can open, -1 open.
    int toggleState(int row, int level) const;
    void toggle(int row, int level);
    // The same for a column member at (header row, data column).
    int columnToggleState(int headerRow, int dataColumn) const;
    void toggleColumn(int headerRow, int dataColumn);
    QString toolTipAt(const QPoint& viewportPoint) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    QRect toScreen(int x, int y, int w, int h) const;
    int toLogicalX(int screenX) const;
    int columnHeaderHeight() const;
    int dataColumnAt(int logicalX) const;  // logical x inside the data area
    const AxisFieldSet* rowItem(int level) const;

    PivotTable& table_;
    std::vector<int> headerWidths_;
    std::vector<int> dataLeft_{0};  // left edge of each data column, and the end
    int rowHeight_ = 20;
    int paintedRows_ = 0;
};

class PivotZone : public QWidget {
    Q_OBJECT

public:
    PivotZone(PivotTable& table, Axis axis);

    Axis axis() const { return axis_; }
    QStringList items() const;
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    void setCaptionFont(const QFont& font);
    // The place a drop at the point would insert at.
    int insertionIndex(const QPoint& point) const;
    // Drops a field set ("F") or a total ("T") at index: what a drag ends with.
    bool dropAt(const QString& kind, const QString& name, int index);
    int marker() const { return marker_; }
    // The button of an item, in widget coordinates.
    QRect buttonRect(int index) const;
    QRect arrowRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString label(const QString& item) const;
    bool accepts(const QString& kind) const;
    std::vector<QRect> layoutButtons() const;

    PivotTable& table_;
    Axis axis_;
    QString caption_;
    QFont captionFont_;
    int marker_ = -1;
    int pressed_ = -1;
    QPoint pressPoint_;
};

class PivotFieldTree : public QTreeWidget {
    Q_OBJECT

public:
    using QTreeWidget::QTreeWidget;

protected:
    void startDrag(Qt::DropActions actions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public:
    PivotTable* table = nullptr;
};

class PivotFieldList : public QFrame {
    Q_OBJECT

public:
    explicit PivotFieldList(PivotTable& table);

    void reload();
    void setSearch(const QString& text);
    QTreeWidget* tree() const;
    // Items shown now (those the search leaves), as "F:<name>" and "T:<name>".
    QStringList visibleItems() const;

private:
    PivotTable& table_;
    QLineEdit* search_ = nullptr;
    PivotFieldTree* tree_ = nullptr;
};

class PivotBusyOverlay : public QWidget {
    Q_OBJECT

public:
    explicit PivotBusyOverlay(QWidget* parent);
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* cancel_ = nullptr;
};

// The member filter of a field set: its levels as a tree of check boxes (a parent is
// partly checked when some of its members are), a search, "همه" and "هيچ كدام".
class PivotFilterPopup : public QFrame {
    Q_OBJECT

public:
    PivotFilterPopup(PivotTable& table, const QString& fieldSet, QWidget* parent = nullptr);

    void setSearch(const QString& text);
    QTreeWidget* tree() const { return tree_; }
    void checkAll(bool checked);
    // The filter the check boxes make (nullopt: every member, no filter).
    std::optional<MemberFilter> filter() const;
    // Applies the filter to the pivot and closes.
    void accept();
    // Texts of the members the search leaves visible.
    QStringList visibleMembers() const;

private:
    PivotTable& table_;
    QString fieldSet_;
    int leafLevel_ = 1;
    QLineEdit* search_ = nullptr;
    QTreeWidget* tree_ = nullptr;
};

}  // namespace platform::pivot::table
