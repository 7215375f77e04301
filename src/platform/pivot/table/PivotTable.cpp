/*
 * The pivot widget: it owns the current PivotLayout, builds the title bar, the four drop zones,
 * the body, the field list and the busy overlay, and turns each layout edit into a cube query run
 * in the background. Every editing method copies layout_, changes the copy and hands it to
 * change(), which records undo, marks shape changes, repaints and calls schedule(). schedule()
 * folds any number of requests into one zero-delay runPending(), which starts the runner;
 * onFinished and onFailed accept only the answer whose id equals running_. Three layouts are kept:
 * layout_ (what the user asked for), askedLayout_ (what the running query asks) and shownLayout_
 * (what the cells show), so a cancel can roll back. Member lists are fetched synchronously per
 * field set and cached until refresh() or close().
 */
#include "platform/pivot/table/PivotTable.h"

#include "platform/pivot/CubeEngine.h"
#include "platform/pivot/CubeQueryRunner.h"
#include "platform/pivot/table/PivotParts.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace platform::pivot::table {

namespace {

// change() pushes first and then drops the front once the size passes this, so at most 100 earlier
// layouts are kept.
constexpr size_t kUndoDepth = 100;

QFont makeFont(const char* family, int points, bool bold)
{
    QFont f(QString::fromLatin1(family), points);
    f.setBold(bold);
    return f;
}

}  // namespace

PivotTable::PivotTable(CubeServer& server, QWidget* parent)
        : QWidget(parent), server_(server), runner_(std::make_unique<CubeQueryRunner>(server))
{
    // With right-to-left direction the box layouts fill from the right, so rowZone_ ends up
    // rightmost and fieldList_ at the left edge.
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    const QColor bar(0xD9, 0xEE, 0xFD);
    // Each style is font, text colour and background; member and header rows share the bar colour.
    data_ = {makeFont("Tahoma", 8, false), Qt::black, Qt::white};
    member_ = {makeFont("Tahoma", 8, false), QColor(0, 0, 255), bar};
    subtotal_ = {makeFont("Tahoma", 8, true), Qt::black, QColor(0xEE, 0xF5, 0xFC)};
    header_ = {makeFont("Zar", 10, true), Qt::black, bar};
    button_ = {makeFont("Zar", 9, true), Qt::black, bar};

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("TitleBar"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setAutoFillBackground(true);
    title_->setFont(makeFont("Zar", 10, true));
    setTitleBarColors(Qt::white, QColor(0x19, 0x19, 0x70));  // midnight blue
    filterZone_ = new PivotZone(*this, Axis::Filters);
    rowZone_ = new PivotZone(*this, Axis::Rows);
    columnZone_ = new PivotZone(*this, Axis::Columns);
    dataZone_ = new PivotZone(*this, Axis::Data);
    body_ = new PivotBody(*this);
    fieldList_ = new PivotFieldList(*this);
    // The overlay is a child of body_, so it is placed in body coordinates; it starts hidden and
    // is shown only by the delayed check in runPending().
    busy_ = new PivotBusyOverlay(body_);
    busy_->hide();
    connect(busy_, &PivotBusyOverlay::cancelled, this, &PivotTable::cancelQuery);

    auto* zones = new QHBoxLayout;
    zones->setContentsMargins(0, 0, 0, 0);
    zones->setSpacing(2);
    zones->addWidget(rowZone_, 1);
    zones->addWidget(dataZone_, 1);
    // Stretch 2 against 1 gives the column zone twice the width of the row and data zones.
    zones->addWidget(columnZone_, 2);
    auto* main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(1);
    main->addWidget(title_);
    main->addWidget(filterZone_);
    main->addLayout(zones);
    main->addWidget(body_, 1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);
    outer->addLayout(main, 1);
    outer->addWidget(fieldList_);

    setDropZoneCaption(Axis::Columns, QStringLiteral("سرفصلهاي ستوني را در اينجا قرار دهيد"));
    setDropZoneCaption(Axis::Rows, QStringLiteral("سرفصلهاي سطري را در اينجا قرار دهيد"));
    setDropZoneCaption(Axis::Filters, QStringLiteral("سرفصلهاي مورد نظر براي فيلتر را در اينجا قرار دهيد"));
    setDropZoneCaption(Axis::Data, QStringLiteral("ستونهاي اطلاعاتي مورد نظر را در اينجا قرار دهيد"));

    // Both signals carry the query id; the handlers compare it with running_.
    connect(runner_.get(), &CubeQueryRunner::finished, this, &PivotTable::onFinished);
    connect(runner_.get(), &CubeQueryRunner::failed, this, &PivotTable::onFailed);
}

PivotTable::~PivotTable() = default;

// A parse failure also closes the cube now open, so a failed open never leaves the old cube on
// screen; error is written only when non-null.
bool PivotTable::open(const QString& connectionText, const QString& cubeName, const CubeCredentials& credentials,
                      QString* error)
{
    QString reason;
    const auto connection = CubeConnection::parse(connectionText, credentials, &reason);
    if (!connection) {
        close();
        if (error)
            *error = reason;
        return false;
    }
    return open(*connection, cubeName, error);
}

// Closes first, then loads; an exception from the server becomes load.error, so either way a
// failure sets lastError_ and repaints the body. On success the layout is empty (close reset it)
// and layoutChanged_ makes the first run emit LayoutRebuilt.
bool PivotTable::open(const CubeConnection& connection, const QString& cubeName, QString* error)
{
    close();
    CubeLoad load;
    try {
        load = server_.open(connection, cubeName);
    } catch (const std::exception& e) {
        load.error = unusableCubeMessage(cubeName, QString::fromUtf8(e.what()));
    }
    if (!load.cube) {
        lastError_ = load.error;
        if (error)
            *error = load.error;
        body_->viewport()->update();
        return false;
    }
    connection_ = connection;
    cube_ = std::move(load.cube);
    fieldList_->reload();
    layoutChanged_ = true;
    schedule();
    return true;
}

void PivotTable::close()
{
    // Setting running_ to 0 makes onFinished/onFailed drop any answer still in flight; clearing
    // pending_ turns an already queued runPending() into a no-op.
    running_ = 0;
    pending_ = false;
    connection_.reset();
    cube_.reset();
    layout_ = shownLayout_ = askedLayout_ = PivotLayout();
    undo_.clear();
    cells_.reset();
    memberCache_.clear();
    totalCaptions_.clear();
    totalFormats_.clear();
    lastError_.clear();
    busy_->hide();
    rebuildGrid();
    fieldList_->reload();
    restyle();
}

QStringList PivotTable::fieldSetNames() const
{
    QStringList out;
    if (cube_)
        for (const auto& s : cube_->fieldSets)
            out << s.name;
    return out;
}

QStringList PivotTable::totalNames() const
{
    QStringList out;
    if (cube_)
        for (const auto& t : cube_->totals)
            out << t.name;
    return out;
}

// Falls back to the name when the cube lacks the set or gives it an empty caption.
QString PivotTable::fieldSetCaption(const QString& fieldSet) const
{
    const CubeFieldSet* set = cube_ ? cube_->fieldSet(fieldSet) : nullptr;
    return set && !set->caption.isEmpty() ? set->caption : fieldSet;
}

bool PivotTable::addFieldSet(Axis axis, const QString& fieldSet, int position)
{
    // Field sets cannot go to the data area; totals reach it through addTotal().
    if (!cube_ || !cube_->fieldSet(fieldSet) || axis == Axis::Data)
        return false;
    PivotLayout next = layout_;
    next.place(axis, fieldSet, position);
    change(next);
    return true;
}

bool PivotTable::removeFieldSet(const QString& fieldSet)
{
    PivotLayout next = layout_;
    if (!next.remove(fieldSet))
        return false;
    change(next);
    return true;
}

bool PivotTable::addTotal(const QString& total, int position)
{
    if (!cube_ || !cube_->total(total))
        return false;
    PivotLayout next = layout_;
    // Counts as success without a layout change, so no undo entry and no query.
    if (next.totals.contains(total))
        return true;  // already placed: stays where it is
    next.addTotal(total, position);
    change(next);
    return true;
}

bool PivotTable::removeTotal(const QString& total)
{
    PivotLayout next = layout_;
    if (!next.removeTotal(total))
        return false;
    change(next);
    return true;
}

void PivotTable::clearLayout()
{
    change(PivotLayout());
}

// Fails when the set is off every axis or already shows all its levels: with 3 fields and levels 3
// there is no deeper level to open a member into. Opening a key already listed adds no duplicate.
bool PivotTable::setExpanded(const QString& fieldSet, const QString& memberKey, bool expanded)
{
    PivotLayout next = layout_;
    AxisFieldSet* item = next.axisItem(fieldSet);
    const CubeFieldSet* set = cube_ ? cube_->fieldSet(fieldSet) : nullptr;
    if (!item || !set || item->levels >= int(set->fields.size()))
        return false;
    if (expanded && !item->expanded.contains(memberKey))
        item->expanded << memberKey;
    else if (!expanded)
        item->expanded.removeAll(memberKey);
    change(next);
    return true;
}

void PivotTable::expandAll(const QString& fieldSet)
{
    PivotLayout next = layout_;
    AxisFieldSet* item = next.axisItem(fieldSet);
    const CubeFieldSet* set = cube_ ? cube_->fieldSet(fieldSet) : nullptr;
    if (!item || !set)
        return;
    // Opens one more level, capped by the field count: with 3 fields, levels go 1, 2, 3 and then
    // stay at 3. The per-member openings are dropped because the whole level is now open.
    item->levels = std::min(int(set->fields.size()), item->levels + 1);
    item->expanded.clear();
    change(next);
}

void PivotTable::collapseAll(const QString& fieldSet)
{
    PivotLayout next = layout_;
    AxisFieldSet* item = next.axisItem(fieldSet);
    if (!item)
        return;
    item->levels = 1;
    item->expanded.clear();
    change(next);
}

// Opens every level of each row and column set the cube still has; sets it lacks keep their
// opening.
void PivotTable::expandAll()
{
    PivotLayout next = layout_;
    for (auto* list : {&next.rows, &next.columns})
        for (auto& item : *list) {
            const CubeFieldSet* set = cube_ ? cube_->fieldSet(item.fieldSet) : nullptr;
            if (set) {
                item.levels = int(set->fields.size());
                item.expanded.clear();
            }
        }
    change(next);
}

// Needs no cube: every row and column set goes back to its first level.
void PivotTable::collapseAll()
{
    PivotLayout next = layout_;
    for (auto* list : {&next.rows, &next.columns})
        for (auto& item : *list) {
            item.levels = 1;
            item.expanded.clear();
        }
    change(next);
}

void PivotTable::setMemberFilter(const MemberFilter& filter)
{
    if (!cube_ || !cube_->fieldSet(filter.fieldSet))
        return;
    PivotLayout next = layout_;
    next.setFilter(filter);
    change(next);
}

void PivotTable::clearMemberFilter(const QString& fieldSet)
{
    PivotLayout next = layout_;
    next.clearFilter(fieldSet);
    change(next);
}

void PivotTable::setSort(Axis axis, const std::optional<AxisSort>& sort)
{
    PivotLayout next = layout_;
    (axis == Axis::Columns ? next.columnSort : next.rowSort) = sort;
    change(next);
}

// Rebuilds the layout from scratch, keeping only field sets and totals the cube has; placing comes
// first so that the copied AxisFieldSet (levels, expanded members) overwrites the default opening
// place() gives. Filters are kept for any known set, on an axis or not; sorts are copied
// unchecked. The result goes through change(), so it is one undo step.
void PivotTable::setLayout(const PivotLayout& layout)
{
    if (!cube_)
        return;
    // Only what the cube has.
    PivotLayout next;
    for (Axis axis : {Axis::Rows, Axis::Columns, Axis::Filters})
        for (const QString& name : layout.fieldSets(axis))
            if (cube_->fieldSet(name))
                next.place(axis, name);
    for (const auto* list : {&layout.rows, &layout.columns})
        for (const auto& item : *list)
            if (AxisFieldSet* mine = next.axisItem(item.fieldSet))
                *mine = item;
    for (const QString& t : layout.totals)
        if (cube_->total(t))
            next.addTotal(t);
    for (const auto& f : layout.filters)
        if (cube_->fieldSet(f.fieldSet))
            next.setFilter(f);
    next.rowSort = layout.rowSort;
    next.columnSort = layout.columnSort;
    change(next);
}

QStringList PivotTable::restoreViewState(const ViewState& state)
{
    if (!cube_)
        return {};
    MemberKeys keys;
    // Fetches the member keys of a set once, only for sets the cube has; level index 0 becomes key
    // 1, matching the 1-based levels MemberKeys expects.
    auto want = [&](const QString& fieldSet) {
        if (!cube_->fieldSet(fieldSet) || keys.count(fieldSet))
            return;
        const auto levels = members(fieldSet);
        for (size_t l = 0; l < levels.size(); ++l)
            for (const Member& m : levels[l])
                keys[fieldSet][int(l) + 1] << m.key;
    };
    for (const auto& f : state.filters)
        want(f.fieldSet);
    // Openings that expand no single member need no member list.
    for (const auto& [name, opening] : state.openings)
        if (!opening.expanded.isEmpty())
            want(name);
    PivotLayout next = layout_;
    // The missing list from the free function is returned as is; the restored layout is applied as
    // one undoable change.
    const QStringList missing = table::restoreViewState(next, state, *cube_, keys);
    change(next);
    return missing;
}

void PivotTable::refresh()
{
    // Members may have come or gone since the filter popups asked.
    memberCache_.clear();
    schedule();
}

// An equal layout does nothing: no undo entry, no query. undo() passes undoable false so undoing
// does not push again. layoutChanged_ stays set until runPending() consumes it, so several quick
// changes emit LayoutRebuilt once.
void PivotTable::change(const PivotLayout& next, bool undoable)
{
    if (next == layout_)
        return;
    if (undoable) {
        undo_.push_back(layout_);
        if (undo_.size() > kUndoDepth)
            undo_.erase(undo_.begin());
    }
    if (!PivotLayout::sameShape(next, layout_))
        layoutChanged_ = true;
    layout_ = next;
    restyle();
    schedule();
}

// The restored layout still goes through change(), so a shape difference triggers LayoutRebuilt.
void PivotTable::undo()
{
    if (undo_.empty())
        return;
    const PivotLayout previous = undo_.back();
    undo_.pop_back();
    change(previous, false);
}

// Coalesces: while a run is queued, later calls add nothing, and runPending() reads layout_ as it
// is then.
void PivotTable::schedule()
{
    if (pending_ || !cube_)
        return;
    pending_ = true;
    QTimer::singleShot(0, this, &PivotTable::runPending);
}

void PivotTable::runPending()
{
    // close() may have cleared pending_ after the timer was queued.
    if (!pending_)
        return;
    pending_ = false;
    if (!cube_ || !connection_)
        return;
    if (layoutChanged_) {
        layoutChanged_ = false;
        emit viewChange(LayoutRebuilt);
    }
    // Snapshot of what this query asks, so onFinished knows which layout the cells belong to even
    // if layout_ changes meanwhile.
    askedLayout_ = layout_;
    // A new start replaces running_, so the answer of any earlier query is dropped when it
    // arrives; 0 means no query, which isBusy() relies on.
    running_ = runner_->start(*connection_, *cube_, layout_.query());
    const quint64 query = running_;
    // The overlay only for a query that takes a while, so quick answers do not flicker.
    QTimer::singleShot(150, this, [this, query] {
        if (running_ == query) {
            busy_->setGeometry(body_->rect());
            busy_->show();
            busy_->raise();
        }
    });
}

void PivotTable::onFinished(quint64 query)
{
    // Answers of replaced, cancelled or closed queries are ignored here.
    if (query != running_)
        return;
    running_ = 0;
    busy_->hide();
    cells_ = runner_->lastResult();
    shownLayout_ = askedLayout_;
    lastError_.clear();
    rebuildGrid();
    emit viewChange(DataReloaded);
    emit cellsChanged();
}

// A failure keeps the old cells and shownLayout_ and, unlike cancelQuery(), leaves layout_ as
// asked.
void PivotTable::onFailed(quint64 query, const QString& message)
{
    if (query != running_)
        return;
    running_ = 0;
    busy_->hide();
    lastError_ = message;
    body_->viewport()->update();
    emit queryFailed(message);
}

void PivotTable::cancelQuery()
{
    if (!running_)
        return;
    // The answer will be dropped; the layout goes back to the one the cells show.
    running_ = 0;
    busy_->hide();
    // Returns to the layout the cells on screen belong to; this rollback is not an undo step.
    layout_ = shownLayout_;
    restyle();
}

bool PivotTable::isBusy() const
{
    return pending_ || running_ != 0;
}

// Spins the event loop so the zero-delay timer and the runner's signals get delivered; false means
// the timeout passed while still busy. The 1 ms sleep keeps the loop from spinning flat out.
bool PivotTable::waitForIdle(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (isBusy()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (isBusy())
            QThread::msleep(1);
    }
    return true;
}

// One caption per row level of the cells: a single-field set shows the set's caption, a
// multi-level set the field name.
QStringList PivotTable::rowFieldCaptions() const
{
    QStringList out;
    if (!cells_ || !cube_)
        return out;
    for (const AxisLevel& level : cells_->rowLevels) {
        const CubeFieldSet* set = cube_->fieldSet(level.fieldSet);
        out << (set && set->fields.size() == 1 ? fieldSetCaption(level.fieldSet) : level.field);
    }
    return out;
}

// Captions and formats are built in the cells' order of totals, so they line up with the grid's
// data columns; it follows cells_, not layout_.
void PivotTable::rebuildGrid()
{
    if (!cells_) {
        grid_ = PivotGrid();
    } else {
        QStringList captions, formats;
        for (const QString& t : cells_->totals) {
            captions << totalCaption(t);
            formats << totalNumberFormat(t);
        }
        grid_ = PivotGrid(cells_, captions, formats, rowFieldCaptions());
    }
    body_->reload();
}

// Shows cells without a query; shownLayout_ and the layouts are left untouched.
void PivotTable::showCells(std::shared_ptr<const CellSet> cells)
{
    cells_ = std::move(cells);
    rebuildGrid();
    emit cellsChanged();
}

void PivotTable::restyle()
{
    for (PivotZone* z : {filterZone_, rowZone_, columnZone_, dataZone_}) {
        z->updateGeometry();
        z->update();
    }
    fieldList_->reload();
    body_->viewport()->update();
}

// The grid is rebuilt because it holds the captions; restyle() repaints zones and the field list.
void PivotTable::setTotalCaption(const QString& total, const QString& caption)
{
    totalCaptions_[total] = caption;
    rebuildGrid();
    restyle();
}

QString PivotTable::totalCaption(const QString& total) const
{
    // An empty caption falls back to the name, so setting "" restores the default.
    const QString c = totalCaptions_.value(total);
    return c.isEmpty() ? total : c;
}

void PivotTable::setTotalNumberFormat(const QString& total, const QString& format)
{
    totalFormats_[total] = format;
    rebuildGrid();
}

// An override wins even when empty, because contains() is checked and not emptiness.
QString PivotTable::totalNumberFormat(const QString& total) const
{
    if (totalFormats_.contains(total))
        return totalFormats_.value(total);
    const CubeTotal* t = cube_ ? cube_->total(total) : nullptr;
    return t ? t->numberFormat : QString();
}

// Every enum value has a zone; the callers below dereference the result.
PivotZone* PivotTable::zone(Axis axis) const
{
    switch (axis) {
    case Axis::Rows: return rowZone_;
    case Axis::Columns: return columnZone_;
    case Axis::Filters: return filterZone_;
    case Axis::Data: return dataZone_;
    }
    return nullptr;
}

void PivotTable::setDropZoneCaption(Axis axis, const QString& caption)
{
    zone(axis)->setCaption(caption);
}

QString PivotTable::dropZoneCaption(Axis axis) const
{
    return zone(axis)->caption();
}

void PivotTable::setDropZoneFont(Axis axis, const QFont& font)
{
    zone(axis)->setCaptionFont(font);
}

void PivotTable::setDropZoneVisible(Axis axis, bool visible)
{
    zone(axis)->setVisible(visible);
}

// isHidden() rather than isVisible(), so the answer holds before the widget is first shown.
bool PivotTable::dropZoneVisible(Axis axis) const
{
    return !zone(axis)->isHidden();
}

void PivotTable::setTitleBarCaption(const QString& caption)
{
    title_->setText(caption);
}

QString PivotTable::titleBarCaption() const
{
    return title_->text();
}

void PivotTable::setTitleBarVisible(bool visible)
{
    title_->setVisible(visible);
}

bool PivotTable::titleBarVisible() const
{
    return !title_->isHidden();
}

void PivotTable::setTitleBarFont(const QFont& font)
{
    title_->setFont(font);
}

void PivotTable::setTitleBarColors(const QColor& text, const QColor& background)
{
    QPalette p = title_->palette();
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Window, background);
    title_->setPalette(p);
}

void PivotTable::setDataStyle(const QFont& font, const QColor& text, const QColor& background)
{
    data_ = {font, text, background};
    body_->reload();
}

void PivotTable::setMemberStyle(const QFont& font, const QColor& text, const QColor& background)
{
    member_ = {font, text, background};
    body_->reload();
}

void PivotTable::setSubtotalStyle(const QFont& font, const QColor& text, const QColor& background)
{
    subtotal_ = {font, text, background};
    body_->reload();
}

void PivotTable::setHeaderStyle(const QFont& font, const QColor& text, const QColor& background)
{
    header_ = {font, text, background};
    body_->reload();
}

void PivotTable::setFieldButtonStyle(const QFont& font, const QColor& text, const QColor& background)
{
    button_ = {font, text, background};
    restyle();
}

void PivotTable::setFieldListVisible(bool visible)
{
    fieldList_->setVisible(visible);
}

bool PivotTable::fieldListVisible() const
{
    return !fieldList_->isHidden();
}

// All four zones follow the flag, the data zone included.
void PivotTable::setFieldButtonsVisible(bool visible)
{
    fieldButtonsVisible_ = visible;
    for (PivotZone* z : {filterZone_, rowZone_, columnZone_, dataZone_})
        z->setVisible(visible);
}

// Both HTML and plain text are offered; the clipboard takes ownership of the mime data.
void PivotTable::copy() const
{
    auto* data = new QMimeData;
    data->setHtml(copyHtml());
    data->setText(copyText());
    QApplication::clipboard()->setMimeData(data);
}

// Cached per field set. Otherwise it runs one synchronous query with all levels of the set on
// rows, blocking the caller, and collects each level's members in first-seen order. Failures and
// unknown sets return empty and are not cached, so a later call retries.
std::vector<std::vector<PivotTable::Member>> PivotTable::members(const QString& fieldSet, QString* error)
{
    const auto cached = memberCache_.find(fieldSet);
    if (cached != memberCache_.end())
        return cached->second;
    const CubeFieldSet* set = cube_ ? cube_->fieldSet(fieldSet) : nullptr;
    if (!set || !connection_)
        return {};
    CubeQuery q;
    q.rows.push_back({fieldSet, int(set->fields.size()), {}});
    std::vector<std::vector<Member>> levels(set->fields.size());
    try {
        const CellSet cells = server_.run(*connection_, *cube_, q);
        // Each level's members in order, with the index of their parent one level up.
        std::vector<std::map<int, int>> indexOf(set->fields.size());
        for (size_t l = 0; l < set->fields.size(); ++l) {
            for (const Header& h : cells.rows) {
                // A header of depth l+1 names a level-l member; one already collected is skipped.
                // Example: headers (depth 1, member 0) then (depth 2, members 0 and 5) give
                // levels[0][0], then a level-2 member with parent 0.
                if (h.depth != int(l) + 1 || indexOf[l].count(h.members[l]))
                    continue;
                const HeaderMember& hm = cells.rowLevels[l].members[size_t(h.members[l])];
                int parent = -1;
                if (l > 0) {
                    const auto up = indexOf[l - 1].find(h.members[l - 1]);
                    // A parent not found one level up gets -1.
                    parent = up == indexOf[l - 1].end() ? -1 : up->second;
                }
                indexOf[l][h.members[l]] = int(levels[l].size());
                levels[l].push_back({hm.key, hm.caption, parent});
            }
        }
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return {};
    }
    memberCache_[fieldSet] = levels;
    return levels;
}

void PivotTable::showFilterPopup(const QString& fieldSet)
{
    // Deleted when closed; it reads members through this table.
    auto* popup = new PivotFilterPopup(*this, fieldSet, this);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    const std::optional<Axis> axis = layout_.axisOf(fieldSet);
    // A set on no axis anchors at the filter zone; if it has no button there, the zone's own rect
    // is used.
    PivotZone* z = axis ? zone(*axis) : filterZone_;
    const int index = int(z->items().indexOf(fieldSet));
    const QRect button = index >= 0 ? z->buttonRect(index) : z->rect();
    popup->move(z->mapToGlobal(button.bottomLeft()));
    popup->show();
}

void PivotTable::keyPressEvent(QKeyEvent* event)
{
    // Copy and Undo shortcuts are handled here; any other key goes to the base class.
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::Undo)) {
        undo();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PivotTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the overlay covering the body while it is shown; runPending() sizes it when it
    // appears.
    if (busy_->isVisible())
        busy_->setGeometry(body_->rect());
}

}  // namespace platform::pivot::table
