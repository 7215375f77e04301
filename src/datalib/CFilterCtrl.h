#pragma once
// The library's filter controller (SystemObject's FilterCtrl): it paints a criteria
// panel for the data view being filtered into the program's filter window, keeps the
// criteria as a versioned text (FilterClip) that round-trips, and applies them to the
// data view: as bound parameters on a view that builds its own statement, in the
// client on a view filled from a recordset. docs/filters.md has the text form.

#include "datalib/CDataView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;

namespace datalib {

// What a column holds, for the criteria panel.
enum class FilterKind { Text, Number, Date, JalaliText, Boolean };

// One line of criteria.
struct Criterion {
    QString column;  // the grid column's key
    QString op;      // "contains", "starts", "eq", "ne", "gt", "ge", "lt", "le", "between", "empty"
    QString value;
    QString value2;  // the upper end of "between"
    friend bool operator==(const Criterion&, const Criterion&) = default;
};

// The FilterClip text: {"format":"reports-filter","version":1,"criteria":[…]}.
QString EncodeFilterClip(const std::vector<Criterion>& criteria);
// nullopt for a text that is not a clip of this version (a reason in *error).
std::optional<std::vector<Criterion>> DecodeFilterClip(const QString& clip, QString* error = nullptr);

// The criteria of one grid column's kind, as the panel offers them.
QStringList OperatorsOf(FilterKind kind);
QString OperatorCaption(const QString& op);

// Turns criteria into what a data view applies. Columns are looked up by key in the
// grid; a criterion naming an unknown column or operator, or a value that does not
// read as its column's kind, makes the whole set invalid (nullopt, reason in *error):
// criteria are never applied in part.
std::optional<FilterCriteria> BuildFilter(const platform::grid::GridData& grid, const std::vector<Criterion>& criteria,
                                          QString* error = nullptr);
FilterKind KindOfColumn(const platform::grid::GridData& grid, int col);

// The panel painted into the filter window's picture box.
class FilterPanel : public QWidget {
    Q_OBJECT
public:
    explicit FilterPanel(const platform::grid::GridData& grid, QWidget* parent = nullptr);
    std::vector<Criterion> criteria() const;
    // Shows the criteria; false (and nothing changed) when one names no column here.
    bool setCriteria(const std::vector<Criterion>& criteria);
    void clear();
    void setNotice(const QString& text);

private:
    struct Line {
        QString column;
        FilterKind kind;
        QComboBox* op;
        QWidget* value;
        QWidget* value2;
    };
    static QString textOf(const QWidget* editor);
    static void setTextOf(QWidget* editor, const QString& text);
    std::vector<Line> lines_;
    QLabel* notice_ = nullptr;
};

class CFilterCtrl : public QObject {
    Q_OBJECT
public:
    CFilterCtrl();
    ~CFilterCtrl() override;

    // The program's filter window and the picture box the panel goes into.
    QWidget* FilterForm() const { return form_; }
    void SetFilterForm(QWidget* form) { form_ = form; }
    QWidget* FilterPictureBox() const { return pictureBox_; }
    void SetFilterPictureBox(QWidget* box) { pictureBox_ = box; }

    // The data view being filtered; nullptr outside a filtering.
    CDataView* DataView() const { return dataView_; }

    // The criteria on the panel as text, empty when there are none. Setting a clip
    // shows its criteria; a clip
    // that is corrupt, of another version or for other columns changes nothing on the
    // panel and is refused by the next DoFilter with a message.
    QString FilterClip() const;
    void SetFilterClip(const QString& clip);

    // Applies the panel's criteria to the data view; false (with a message) when they
    // cannot be applied.
    bool DoFilter();
    // Removes the data view's filter.
    void UnFilter();

    // Shows the filter window for a data view (the data views' Filter command).
    void Show(CDataView* view);
    FilterPanel* Panel() const { return panel_; }

private:
    void paintPanel();

    QPointer<QWidget> form_;
    QPointer<QWidget> pictureBox_;
    QPointer<CDataView> dataView_;
    QPointer<FilterPanel> panel_;
    QString refusedClip_;
    QString refusedReason_;
};

}  // namespace datalib
