#pragma once
// The flex grid control: GridData's rules on screen. Fixed rows are drawn by the
// column header, fixed and frozen columns by the row header (so they never scroll
// sideways), the scrollable cells by a table view over a model of the shown rows.
// The windows call GridData's members directly on the control. What only the screen has
// (user resizing and freezing, the explorer bar, redraw, the frozen colour, selection)
// lives here; what a file or a printout keeps lives on GridData.

#include "platform/grid/GridData.h"

#include <QWidget>

class QTableView;
class QPainter;

namespace platform::grid {

class GridModel;
class GridView;

class FlexGrid : public QWidget, public GridData {
    Q_OBJECT
    Q_PROPERTY(QColor backColor READ backColor WRITE setBackColor)
    Q_PROPERTY(QColor backColorAlternate READ backColorAlternate WRITE setBackColorAlternate)

public:
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // ---- behaviour codes (GridCodes.h)
    int ExplorerBar() const { return explorerBar_; }
    void SetExplorerBar(int bits);
    int AllowUserResizing() const { return allowResizing_; }
    void SetAllowUserResizing(int code);
    int AllowUserFreezing() const { return allowFreezing_; }
    void SetAllowUserFreezing(int code);
    int SelectionMode() const { return selectionMode_; }
    void SetSelectionMode(int mode);
    bool AllowSelection() const { return allowSelection_; }
    void SetAllowSelection(bool allow);
    int FocusRect() const { return focusRect_; }
    void SetFocusRect(int style);
    int Editable() const { return editable_; }
    void SetEditable(int mode);
    int Ellipsis() const { return ellipsis_; }
    void SetEllipsis(int mode);
    int Redraw() const { return redraw_; }
    void SetRedraw(int mode);
    bool ExtendLastCol() const { return extendLastCol_; }
    void SetExtendLastCol(bool extend);
    // GridData's AutoSize, shown at once.
    void AutoSize(int col1, int col2 = -1);

    // Prints the grid as shown straight to a printer (the print dialog service; no
    // preview). docName's tab-separated parts are the left, centre and right header
    // ("\tTitle" is centred) and the job's name; orientation 2 is landscape; margins
    // in twips; "صفحه n از m" below every page. False when not printed.
    bool PrintGrid(const QString& docName = QString(), bool showDialog = true, int orientation = 1,
                   int marginLR = 567, int marginTB = 567);

    // ---- colours (Windows colours; see GridCodes.h). The capitalised setters are the
    // grid's own members that the windows call; the lower-case ones are the Qt
    // properties behind them (QColor), which styles and the form set-up use.
    void SetBackColor(WinColor color) { setBackColor(ToQColor(color)); }
    void SetBackColorAlternate(WinColor color) { setBackColorAlternate(ToQColor(color)); }
    void SetBackColorFixed(WinColor color);
    void SetForeColorFixed(WinColor color);
    void SetBackColorFrozen(WinColor color);
    void SetBackColorSel(WinColor color);
    void SetGridColor(WinColor color);
    QColor backColor() const { return backColor_; }
    void setBackColor(const QColor& color);
    QColor backColorAlternate() const { return backColorAlternate_; }
    void setBackColorAlternate(const QColor& color);
    QColor backColorFrozen() const { return backColorFrozen_; }
    QColor backColorFixed() const { return backColorFixed_; }
    QColor foreColorFixed() const { return foreColorFixed_; }
    QColor gridColor() const { return gridColor_; }
    // The lines between fixed cells.
    QColor gridColorFixed() const { return QColor(0xA0, 0xA0, 0xA0); }

    // ---- the current cell (grid rows and columns); -1 when none
    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int col);
    // The first scrollable row shown at the top.
    int TopRow() const;
    void ShowCell(int row, int col);
    // The grid row shown at a view row, -1 beyond.
    int RowAtView(int viewRow) const;

    // Applies pending changes to the screen now (otherwise done at the next turn of
    // the event loop). Tests and renderers call it before they look.
    void Refresh();
    // Which sort the header shows: column and order (0 none, 1 ascending, 2 descending).
    int SortCol() const { return sortCol_; }
    int SortOrder() const { return sortOrder_; }

    QTableView* view() const;

    // What printing needs: the columns shown in order (widths: GridData's
    // ColumnPixels), and the cell painter.
    std::vector<int> ShownColumns() const;
    struct CellState {
        bool selected = false;
        bool current = false;
        bool alternate = false;
    };
    // Paints one cell into rect, merged runs over the given neighbours (grid rows
    // above and below, -1 for none), as the screen shows it.
    void PaintCell(QPainter* painter, const QRect& rect, int row, int col, const CellState& state,
                   const QRect& runRect = QRect()) const;

signals:
    void RowColChange();
    // state: 0 expanded, 2 collapsed (the state the node is about to take / took).
    void BeforeCollapse(int row, int state, bool* cancel);
    void AfterCollapse(int row, int state);
    void AfterSort(int col, int order);
    void AfterMoveColumn(int col, int position);
    void AfterEdit(int row, int col);
    void Click();
    void DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class GridModel;
    friend class GridView;
    friend class GridDelegate;
    friend class FixedRowsHeader;
    friend class FixedColsHeader;

    void onDataChange(Change change);
    void schedule();
    void applyStructure();
    void applyLayout();
    void headerClicked(int viewCol);
    void headerMoved(int logical, int oldVisual, int newVisual);
    void toggleNode(int row);
    int leftFixedWidth() const;
    int fixedRowsHeight() const;
    int gridCol(int viewCol) const;
    int viewCol(int gridCol) const;
    int viewRowOf(int gridRow) const;
    // x range of a fixed or frozen column inside the row header, in its coordinates.
    QRect headerColumnRect(int col, int height) const;
    int headerColumnAt(int x) const;
    bool outlineButtonHit(int row, int col, const QRect& cellRect, const QPoint& pos) const;
    QRect runRectFor(int viewRow, int col, const QRect& cellRect, int rowTop, int rowBottom) const;
    void paintCorner(QWidget* corner);

    GridView* view_ = nullptr;
    GridModel* model_ = nullptr;
    int explorerBar_ = 0;
    int allowResizing_ = 0;
    int allowFreezing_ = 0;
    int selectionMode_ = 0;
    bool allowSelection_ = true;
    int focusRect_ = 1;
    int editable_ = 0;
    int ellipsis_ = 0;
    int redraw_ = 1;
    bool extendLastCol_ = false;
    QColor backColor_;
    QColor backColorAlternate_;
    QColor backColorFixed_;
    QColor foreColorFixed_;
    QColor backColorFrozen_;
    QColor backColorSel_;
    QColor gridColor_;
    int sortCol_ = -1;
    int sortOrder_ = 0;
    bool pendingStructure_ = false;
    bool pendingLayout_ = false;
    bool pendingCells_ = false;
    bool scheduled_ = false;
    int lastRow_ = -1;
    int lastCol_ = -1;
};

}  // namespace platform::grid
