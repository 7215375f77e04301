/*
 * Drop zones, field list and busy overlay of the pivot table. A drag carries a private MIME
 * payload of a kind ("T" for a total, "F" for a field set), a newline and the item's name; the
 * field list starts such drags from its "T:"/"F:" item codes, and the zones start them from their
 * buttons. A zone accepts only the kind its axis takes and turns a drop into a PivotTable layout
 * call, which queues the cube query. A button dropped where no zone takes it, or back on the field
 * list, removes its item from the layout. The zones paint from the table's current layout and
 * styles and keep no item list of their own.
 */
#include "platform/pivot/table/PivotParts.h"
#include "platform/pivot/table/PivotTable.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace platform::pivot::table {

namespace {

// The format the zones and the field tree read and write; other applications' drags lack it and
// are refused.
const char* const kMime = "application/x-reports-pivot-item";
// Width of the filter arrow at a field set button's end; total buttons have none.
constexpr int kArrow = 14;
constexpr int kGap = 3;

QMimeData* itemMime(const QString& kind, const QString& name)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMime), (kind + u'\n' + name).toUtf8());
    return data;
}

// Splits the payload at its first newline into kind and name, so a name may itself contain
// newlines. False when the format is absent or has no newline, and the outputs are then left
// untouched.
bool readMime(const QMimeData* data, QString* kind, QString* name)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kMime)))
        return false;
    const QString text = QString::fromUtf8(data->data(QString::fromLatin1(kMime)));
    const int cut = int(text.indexOf(u'\n'));
    if (cut < 0)
        return false;
    *kind = text.left(cut);
    *name = text.mid(cut + 1);
    return true;
}

}  // namespace

// Search normalisation: each listed letter variant folds to one form and the two joining marks are
// dropped, so a query typed with either variant, with or without those marks, matches the same
// captions. Every other character is case-folded.
QString searchKey(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case 0x064A:  // Arabic yeh
        case 0x0649:  // alef maksura
            out += QChar(0x06CC);
            break;
        case 0x0643:  // Arabic kaf
            out += QChar(0x06A9);
            break;
        case 0x200C:  // ZWNJ
        case 0x0640:  // tatweel
            break;
        default: out += c.toCaseFolded();
        }
    }
    return out;
}

// The zones ---------------------------------------------------------------------------

PivotZone::PivotZone(PivotTable& table, Axis axis) : QWidget(&table), table_(table), axis_(axis)
{
    // The zone is a drop target for drags from the field list and from other zones.
    setAcceptDrops(true);
    setAutoFillBackground(false);
    captionFont_ = QFont(QStringLiteral("Zar"), 10);
    captionFont_.setBold(true);
    setObjectName(axis == Axis::Rows          ? QStringLiteral("RowZone")
                      : axis == Axis::Columns ? QStringLiteral("ColumnZone")
                      : axis == Axis::Filters ? QStringLiteral("FilterZone")
                                              : QStringLiteral("DataZone"));
    // Fixed height: sizeHint fits one line of the taller of the button font and the caption font.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QStringList PivotZone::items() const
{
    return table_.layout().fieldSets(axis_);
}

void PivotZone::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void PivotZone::setCaptionFont(const QFont& font)
{
    captionFont_ = font;
    updateGeometry();
    update();
}

QString PivotZone::label(const QString& item) const
{
    return axis_ == Axis::Data ? table_.totalCaption(item) : table_.fieldSetCaption(item);
}

QSize PivotZone::sizeHint() const
{
    const QFontMetrics m(table_.fieldButtonStyle().font), c(captionFont_);
    return {200, std::max(m.height(), c.height()) + 10};
}

QSize PivotZone::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

// Button rectangles in item order. Each is as wide as its label plus 12 pixels of padding, plus
// kArrow off the data axis, with kGap between buttons. They are laid out from x = kGap and
// mirrored in a right-to-left zone: in a 200-pixel zone a first button at x 3 and width 60 becomes
// x 137 to 196.
std::vector<QRect> PivotZone::layoutButtons() const
{
    std::vector<QRect> out;
    const QFontMetrics m(table_.fieldButtonStyle().font);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = kGap;
    for (const QString& item : items()) {
        const int w = m.horizontalAdvance(label(item)) + 12 + (axis_ == Axis::Data ? 0 : kArrow);
        const QRect logical(x, 3, w, height() - 6);
        out.push_back(
            rtl ? QRect(width() - logical.x() - logical.width(), logical.y(), logical.width(), logical.height())
                : logical);
        x += w + kGap;
    }
    return out;
}

// An empty rectangle for an index outside the buttons.
QRect PivotZone::buttonRect(int index) const
{
    const auto buttons = layoutButtons();
    return index >= 0 && index < int(buttons.size()) ? buttons[size_t(index)] : QRect();
}

QRect PivotZone::arrowRect(int index) const
{
    if (axis_ == Axis::Data)
        return {};
    const QRect b = buttonRect(index);
    // The arrow stands at the button's end edge (left in a right-to-left zone).
    return layoutDirection() == Qt::RightToLeft ? QRect(b.left(), b.top(), kArrow, b.height())
                                                : QRect(b.right() - kArrow + 1, b.top(), kArrow, b.height());
}

// Index where a dropped item would be inserted: the first button whose centre lies after the point
// in reading order, or the end. With left-to-right buttons centred at 30 and 100, a point at x 60
// gives 1 and x 120 gives 2.
int PivotZone::insertionIndex(const QPoint& point) const
{
    const auto buttons = layoutButtons();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int middle = buttons[i].center().x();
        if (rtl ? point.x() > middle : point.x() < middle)
            return int(i);
    }
    return int(buttons.size());
}

// Totals go only to the data zone and field sets only to the other three.
bool PivotZone::accepts(const QString& kind) const
{
    return (kind == QLatin1String("T")) == (axis_ == Axis::Data);
}

bool PivotZone::dropAt(const QString& kind, const QString& name, int index)
{
    // The marker is cleared first, so it disappears even when the drop is refused.
    marker_ = -1;
    update();
    if (!accepts(kind))
        return false;
    // Totals are placed here rather than through addTotal, because a total already in the data
    // area must move to the drop index. A name that is neither in the layout nor in the cube is
    // refused.
    if (axis_ == Axis::Data) {
        PivotLayout next = table_.layout();
        if (next.totals.contains(name))
            next.moveTotal(name, index);
        else if (table_.cube() && table_.cube()->total(name))
            next.addTotal(name, index);
        else
            return false;
        table_.change(next);
        return true;
    }
    // Field sets go through addFieldSet with the drop index, which returns false for a name the
    // cube lacks.
    return table_.addFieldSet(axis_, name, index);
}

void PivotZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const auto& style = table_.fieldButtonStyle();
    p.fillRect(rect(), style.background.lighter(104));
    p.setPen(QColor(0xB0, 0xC4, 0xDE));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QStringList list = items();
    // An empty zone shows its caption, which setDropZoneCaption sets, in grey.
    if (list.isEmpty()) {
        p.setFont(captionFont_);
        p.setPen(Qt::gray);
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, caption_);
    }
    const auto buttons = layoutButtons();
    for (int i = 0; i < list.size(); ++i) {
        const QRect b = buttons[size_t(i)];
        p.setPen(Qt::gray);
        p.setBrush(style.background);
        p.drawRoundedRect(b.adjusted(0, 0, -1, -1), 3, 3);
        p.setBrush(Qt::NoBrush);
        p.setFont(style.font);
        p.setPen(style.text);
        QRect textRect = b;
        if (axis_ != Axis::Data) {
            const QRect a = arrowRect(i);
            textRect =
                layoutDirection() == Qt::RightToLeft ? b.adjusted(kArrow, 0, 0, 0) : b.adjusted(0, 0, -kArrow, 0);
            // A filtered field set shows a filled, coloured arrow.
            const bool filtered = table_.layout().filterOf(list[i]) != nullptr;
            QPolygon tri;
            const QPoint c = a.center();
            tri << QPoint(c.x() - 4, c.y() - 2) << QPoint(c.x() + 4, c.y() - 2) << QPoint(c.x(), c.y() + 3);
            p.setPen(filtered ? QColor(0xC0, 0, 0) : Qt::black);
            p.setBrush(filtered ? QColor(0xC0, 0, 0) : Qt::black);
            p.drawPolygon(tri);
            if (filtered) {
                QFont f = style.font;
                f.setItalic(true);
                p.setFont(f);
                p.setPen(QColor(0xC0, 0, 0));
            } else {
                p.setPen(style.text);
            }
            p.setBrush(Qt::NoBrush);
        }
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, label(list[i]));
    }
    if (marker_ >= 0) {
        // The insertion marker: a bar where the dragged item would go.
        int x;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The marker bar stands 2 pixels outside the leading edge of the button at marker_. Past
        // the last button it stands after that button's trailing edge; in an empty zone it stands
        // at the start edge.
        if (marker_ < int(buttons.size()))
            x = rtl ? buttons[size_t(marker_)].right() + 2 : buttons[size_t(marker_)].left() - 2;
        else if (!buttons.empty())
            x = rtl ? buttons.back().left() - 2 : buttons.back().right() + 2;
        else
            x = rtl ? width() - 3 : 3;
        p.fillRect(QRect(x - 1, 1, 3, height() - 2), QColor(0xC0, 0, 0));
    }
}

void PivotZone::mousePressEvent(QMouseEvent* event)
{
    pressed_ = -1;
    const auto buttons = layoutButtons();
    // When no button holds the point, pressed_ stays -1 and no drag can start.
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(event->pos()))
            pressed_ = int(i);
    pressPoint_ = event->pos();
    // A left click on the arrow opens the filter popup. Resetting pressed_ keeps the same press
    // from also starting a drag.
    if (pressed_ >= 0 && event->button() == Qt::LeftButton && arrowRect(pressed_).contains(event->pos())) {
        table_.showFilterPopup(items()[pressed_]);
        pressed_ = -1;
    }
}

void PivotZone::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only once the left button has moved the platform's drag distance from the
    // press point.
    if (pressed_ < 0 || !(event->buttons() & Qt::LeftButton) ||
        (event->pos() - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    const QString name = items().value(pressed_);
    const QString kind = axis_ == Axis::Data ? QStringLiteral("T") : QStringLiteral("F");
    // Cleared before exec, so one press gives at most one drag.
    pressed_ = -1;
    auto* drag = new QDrag(this);
    drag->setMimeData(itemMime(kind, name));
    const QRect b = buttonRect(int(items().indexOf(name)));
    // The button's own image follows the pointer during the drag.
    drag->setPixmap(grab(b));
    // Dropped outside every zone: the item leaves the pivot.
    if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction) {
        if (axis_ == Axis::Data)
            table_.removeTotal(name);
        else
            table_.removeFieldSet(name);
    }
}

void PivotZone::contextMenuEvent(QContextMenuEvent* event)
{
    const auto buttons = layoutButtons();
    int index = -1;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].contains(event->pos()))
            index = int(i);
    if (index < 0)
        return;
    // The actions capture the name and the index the item had when the menu opened.
    const QString name = items()[index];
    QMenu menu(this);
    if (axis_ == Axis::Data) {
        menu.addAction(QStringLiteral("انتقال به چپ"), this, [this, name, index] {
            PivotLayout next = table_.layout();
            // moveTotal receives index + 2 here and max(0, index - 1) in the other move action,
            // which keeps the first button at 0.
            next.moveTotal(name, index + 2);
            table_.change(next);
        });
        menu.addAction(QStringLiteral("انتقال به راست"), this, [this, name, index] {
            PivotLayout next = table_.layout();
            next.moveTotal(name, std::max(0, index - 1));
            table_.change(next);
        });
        menu.addAction(QStringLiteral("حذف"), this, [this, name] { table_.removeTotal(name); });
    } else {
        menu.addAction(QStringLiteral("انتقال به سطرها"), this, [this, name] { table_.addFieldSet(Axis::Rows, name); });
        menu.addAction(QStringLiteral("انتقال به ستونها"), this,
                       [this, name] { table_.addFieldSet(Axis::Columns, name); });
        menu.addAction(QStringLiteral("انتقال به فيلتر"), this,
                       [this, name] { table_.addFieldSet(Axis::Filters, name); });
        menu.addSeparator();
        menu.addAction(QStringLiteral("فيلتر اعضا…"), this, [this, name] { table_.showFilterPopup(name); });
        // Opening, closing and sorting are offered only on the row and column axes. Sorting by a
        // total is always descending, one action per total in the data area; sorting by caption
        // clears the axis sort.
        if (axis_ != Axis::Filters) {
            menu.addAction(QStringLiteral("باز كردن همه"), this, [this, name] { table_.expandAll(name); });
            menu.addAction(QStringLiteral("بستن همه"), this, [this, name] { table_.collapseAll(name); });
            menu.addAction(QStringLiteral("مرتب سازي بر اساس عنوان"), this,
                           [this] { table_.setSort(axis_, std::nullopt); });
            for (const QString& total : table_.totals()) {
                menu.addAction(QStringLiteral("مرتب سازي نزولي بر اساس ") + table_.totalCaption(total), this,
                               [this, total] {
                                   table_.setSort(axis_, AxisSort{total, true});
                               });
            }
        }
        menu.addSeparator();
        menu.addAction(QStringLiteral("حذف"), this, [this, name] { table_.removeFieldSet(name); });
    }
    menu.exec(event->globalPos());
}

void PivotZone::dragEnterEvent(QDragEnterEvent* event)
{
    QString kind, name;
    // An accepted drag shows the insertion marker at once; a drag the zone refuses shows nothing.
    if (readMime(event->mimeData(), &kind, &name) && accepts(kind)) {
        event->acceptProposedAction();
        marker_ = insertionIndex(event->position().toPoint());
        update();
    }
}

void PivotZone::dragMoveEvent(QDragMoveEvent* event)
{
    QString kind, name;
    if (readMime(event->mimeData(), &kind, &name) && accepts(kind)) {
        event->acceptProposedAction();
        const int at = insertionIndex(event->position().toPoint());
        // Repaints only when the insertion point moves to another index.
        if (at != marker_) {
            marker_ = at;
            update();
        }
    }
}

void PivotZone::dragLeaveEvent(QDragLeaveEvent*)
{
    marker_ = -1;
    update();
}

void PivotZone::dropEvent(QDropEvent* event)
{
    QString kind, name;
    if (!readMime(event->mimeData(), &kind, &name))
        return;
    // A refused drop is left unaccepted. If the drag came from a zone, its exec then returns
    // IgnoreAction and the item is removed.
    if (dropAt(kind, name, insertionIndex(event->position().toPoint())))
        event->acceptProposedAction();
}

bool PivotZone::event(QEvent* event)
{
    // A tooltip event is always consumed. Over a button it shows the label, plus a note when the
    // field set is filtered; elsewhere it hides any tooltip.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto buttons = layoutButtons();
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (!buttons[i].contains(help->pos()))
                continue;
            const QString name = items()[int(i)];
            QString tip = label(name);
            if (axis_ != Axis::Data && table_.layout().filterOf(name))
                tip += QStringLiteral("\n(فيلتر شده)");
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// The field list ------------------------------------------------------------------------

void PivotFieldTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem* item = currentItem();
    // Only items with a code can be dragged: the totals group and the field rows under a field set
    // have none.
    if (!item || item->data(0, Qt::UserRole).toString().isEmpty())
        return;
    // Codes are "T:" or "F:" followed by the name, so the first character is the kind and the name
    // begins at position 2.
    const QString code = item->data(0, Qt::UserRole).toString();
    auto* drag = new QDrag(this);
    drag->setMimeData(itemMime(code.left(1), code.mid(2)));
    drag->exec(Qt::MoveAction | Qt::CopyAction);
}

void PivotFieldTree::dragEnterEvent(QDragEnterEvent* event)
{
    QString kind, name;
    // Accepts drags only when they come from outside the tree, such as a zone's button, so
    // dragging within the list drops nothing.
    if (event->source() != this && readMime(event->mimeData(), &kind, &name))
        event->acceptProposedAction();
}

void PivotFieldTree::dragMoveEvent(QDragMoveEvent* event)
{
    QString kind, name;
    if (event->source() != this && readMime(event->mimeData(), &kind, &name))
        event->acceptProposedAction();
}

void PivotFieldTree::dropEvent(QDropEvent* event)
{
    // Dropped back on the list: the item leaves the pivot.
    QString kind, name;
    if (!table || !readMime(event->mimeData(), &kind, &name))
        return;
    // Any payload that is not a total is treated as a field set, because a zone drag carries only
    // "T" or "F".
    if (kind == QLatin1String("T"))
        table->removeTotal(name);
    else
        table->removeFieldSet(name);
    event->acceptProposedAction();
}

PivotFieldList::PivotFieldList(PivotTable& table) : QFrame(&table), table_(table)
{
    setObjectName(QStringLiteral("FieldList"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* title = new QLabel(QStringLiteral("فهرست فيلدها"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("FieldSearch"));
    search_->setPlaceholderText(QStringLiteral("جستجو"));
    search_->setClearButtonEnabled(true);
    tree_ = new PivotFieldTree(this);
    tree_->table = &table;
    tree_->setHeaderHidden(true);
    tree_->setDragEnabled(true);
    tree_->setAcceptDrops(true);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    layout->addWidget(title);
    layout->addWidget(search_);
    layout->addWidget(tree_, 1);
    setMinimumWidth(180);
    setMaximumWidth(260);
    connect(search_, &QLineEdit::textChanged, this, &PivotFieldList::setSearch);
    // A double-click adds a total (one already placed stays where it is) or puts a field set on
    // the rows, but only when it is on no axis yet. Other rows do nothing.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const QString code = item->data(0, Qt::UserRole).toString();
        if (code.startsWith(QLatin1String("T:")))
            table_.addTotal(code.mid(2));
        else if (code.startsWith(QLatin1String("F:")) && !table_.layout().axisOf(code.mid(2)))
            table_.addFieldSet(Axis::Rows, code.mid(2));
    });
}

QTreeWidget* PivotFieldList::tree() const
{
    return tree_;
}

// Rebuilds the tree from the open cube: first a group of totals, then one item per field set with
// its fields beneath. Items already in the layout are bold. The current search is applied again so
// the new items follow the filter.
void PivotFieldList::reload()
{
    tree_->clear();
    const CubeDef* cube = table_.cube();
    if (!cube)
        return;
    auto* totals = new QTreeWidgetItem(tree_, {QStringLiteral("مقادير")});
    QFont bold = tree_->font();
    bold.setBold(true);
    for (const CubeTotal& t : cube->totals) {
        auto* item = new QTreeWidgetItem(totals, {table_.totalCaption(t.name)});
        item->setData(0, Qt::UserRole, QStringLiteral("T:") + t.name);
        if (table_.layout().totals.contains(t.name))
            item->setFont(0, bold);
    }
    for (const CubeFieldSet& s : cube->fieldSets) {
        auto* item = new QTreeWidgetItem(tree_, {table_.fieldSetCaption(s.name)});
        item->setData(0, Qt::UserRole, QStringLiteral("F:") + s.name);
        if (table_.layout().axisOf(s.name))
            item->setFont(0, bold);
        for (const CubeField& f : s.fields)
            new QTreeWidgetItem(item, {f.name});
    }
    tree_->expandItem(totals);
    setSearch(search_->text());
}

void PivotFieldList::setSearch(const QString& text)
{
    // Called directly, this syncs the search box. setText raises textChanged, which calls back
    // here with equal text, so the guard stops the loop after one round.
    if (search_->text() != text)
        search_->setText(text);
    const QString key = searchKey(text.trimmed());
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree_->topLevelItem(i);
        bool any = false;
        const bool group = top->data(0, Qt::UserRole).toString().isEmpty();
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* child = top->child(c);
            // A child matches on its own text or, under a field set, on the field set's caption. A
            // search for a field set therefore keeps all of its fields visible.
            const bool match = key.isEmpty() || searchKey(child->text(0)).contains(key) ||
                (!group && searchKey(top->text(0)).contains(key));
            child->setHidden(!match);
            any = any || match;
        }
        // The totals group has no code, so it shows only while one of its totals matches. A field
        // set item shows when it or one of its fields matches.
        const bool self = !group && (key.isEmpty() || searchKey(top->text(0)).contains(key));
        top->setHidden(!(any || self));
        // Groups with a match are opened while searching; clearing the search leaves them as they
        // are.
        if (!key.isEmpty() && any)
            top->setExpanded(true);
    }
}

// Codes of the draggable items still visible, in tree order.
QStringList PivotFieldList::visibleItems() const
{
    QStringList out;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree_->topLevelItem(i);
        if (top->isHidden())
            continue;
        if (!top->data(0, Qt::UserRole).toString().isEmpty())
            out << top->data(0, Qt::UserRole).toString();
        for (int c = 0; c < top->childCount(); ++c)
            if (!top->child(c)->isHidden() && !top->child(c)->data(0, Qt::UserRole).toString().isEmpty())
                out << top->child(c)->data(0, Qt::UserRole).toString();
    }
    return out;
}

// The busy overlay -----------------------------------------------------------------------

PivotBusyOverlay::PivotBusyOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BusyOverlay"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("در حال محاسبه…"), this);
    label->setAlignment(Qt::AlignCenter);
    cancel_ = new QPushButton(QStringLiteral("انصراف"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    layout->addStretch();
    layout->addWidget(label, 0, Qt::AlignCenter);
    layout->addWidget(cancel_, 0, Qt::AlignCenter);
    layout->addStretch();
    // The overlay only reports the cancel click; stopping the query is left to whoever listens to
    // cancelled.
    connect(cancel_, &QPushButton::clicked, this, &PivotBusyOverlay::cancelled);
}

void PivotBusyOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A translucent fill that dims the table beneath while a query runs.
    p.fillRect(rect(), QColor(255, 255, 255, 170));
}

}  // namespace platform::pivot::table
