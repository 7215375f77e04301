/*
 * Builds a right-to-left popup that lets the user pick which members of one field set pass the
 * pivot's member filter, shown as a checkable tree of the field set's levels. The constructor
 * fills the tree from the table's member levels and checks the leaves that the layout's current
 * filter lets through. The tree's auto-tristate state then derives each parent's check from its
 * children. The search box hides non-matching branches, and the two bulk buttons check or clear
 * everything. On confirm, the checked leaves are turned into the shorter include or exclude list
 * and handed back to the table before the popup closes.
 */
#include "platform/pivot/table/PivotParts.h"
#include "platform/pivot/table/PivotTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace platform::pivot::table {

PivotFilterPopup::PivotFilterPopup(PivotTable& table, const QString& fieldSet, QWidget* parent)
        : QFrame(parent, Qt::Popup), table_(table), fieldSet_(fieldSet)
{
    setObjectName(QStringLiteral("FilterPopup"));
    setLayoutDirection(Qt::RightToLeft);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(table.fieldSetCaption(fieldSet), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("MemberSearch"));
    search_->setPlaceholderText(QStringLiteral("جستجو"));
    search_->setClearButtonEnabled(true);
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    auto* all = new QPushButton(QStringLiteral("همه"), this);
    auto* none = new QPushButton(QStringLiteral("هيچ كدام"), this);
    auto* ok = new QPushButton(QStringLiteral("تاييد"), this);
    auto* cancel = new QPushButton(QStringLiteral("انصراف"), this);
    all->setObjectName(QStringLiteral("All"));
    none->setObjectName(QStringLiteral("None"));
    ok->setObjectName(QStringLiteral("Ok"));
    auto* choose = new QHBoxLayout;
    choose->addWidget(all);
    choose->addWidget(none);
    choose->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(title);
    layout->addWidget(search_);
    layout->addLayout(choose);
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);
    resize(280, 360);

    // The field set's levels as a tree; the filter as it stands checks its boxes.
    const auto levels = table.members(fieldSet);
    // The filter is always stated at the deepest level, so this is the level of the leaves; it is
    // kept at least 1 when the field set has no levels.
    leafLevel_ = std::max(1, int(levels.size()));
    const MemberFilter* current = table.layout().filterOf(fieldSet);
    std::vector<std::vector<QTreeWidgetItem*>> items(levels.size());
    for (size_t l = 0; l < levels.size(); ++l) {
        for (size_t m = 0; m < levels[l].size(); ++m) {
            const auto& member = levels[l][m];
            QTreeWidgetItem* item;
            // Parent indices point into the previous level's items, so levels must be built
            // outermost first; a member with a negative parent becomes a top-level item even on a
            // deeper level.
            if (l == 0 || member.parent < 0)
                item = new QTreeWidgetItem(tree_, {member.caption});
            else
                item = new QTreeWidgetItem(items[l - 1][size_t(member.parent)], {member.caption});
            // The key and the 1-based level are stored on the item; filter() reads the key and the
            // ancestor walk below compares the level against the filter's.
            item->setData(0, Qt::UserRole, member.key);
            item->setData(0, Qt::UserRole + 1, int(l) + 1);
            // With auto-tristate, Qt derives a parent's check state from its children, so only
            // leaves ever need an explicit state.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            items[l].push_back(item);
        }
    }
    // Leaves first: a parent's state follows its children.
    for (size_t l = levels.size(); l-- > 0;) {
        for (QTreeWidgetItem* item : items[l]) {
            if (item->childCount() > 0)
                continue;
            bool pass = true;
            if (current) {
                // The member passes when its ancestor at the filter's level does.
                QTreeWidgetItem* at = item;
                // Example: for an include filter at level 1 listing "A", a level-2 leaf under A
                // climbs to A, finds it listed and is checked. A leaf no deeper than the filter's
                // level is tested by its own key.
                while (at && at->data(0, Qt::UserRole + 1).toInt() > current->level)
                    at = at->parent();
                const bool listed = at && current->members.contains(at->data(0, Qt::UserRole).toString());
                pass = current->exclude ? !listed : listed;
            }
            item->setCheckState(0, pass ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (levels.size() == 1)
        tree_->setRootIsDecorated(false);

    connect(search_, &QLineEdit::textChanged, this, &PivotFilterPopup::setSearch);
    connect(all, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(ok, &QPushButton::clicked, this, &PivotFilterPopup::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void PivotFilterPopup::setSearch(const QString& text)
{
    // Keeps the line edit in step when this is called directly; the textChanged this triggers
    // re-enters with equal text and does not set it again.
    if (search_->text() != text)
        search_->setText(text);
    const QString key = searchKey(text.trimmed());
    // An item shows when it or one of its descendants matches; a match shows its subtree.
    std::function<bool(QTreeWidgetItem*, bool)> walk = [&](QTreeWidgetItem* item, bool ancestorMatches) {
        // Both sides go through searchKey before comparing. An empty key shows everything, and a
        // match makes its whole subtree visible through ancestorMatches.
        const bool self = key.isEmpty() || ancestorMatches || searchKey(item->text(0)).contains(key);
        bool any = false;
        for (int c = 0; c < item->childCount(); ++c)
            any = walk(item->child(c), self) || any;
        const bool shown = self || any;
        item->setHidden(!shown);
        // Expands only ancestors of matches while searching; clearing the search leaves the
        // expansion as it was.
        if (any && !key.isEmpty())
            item->setExpanded(true);
        return shown;
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        walk(tree_->topLevelItem(i), false);
}

void PivotFilterPopup::checkAll(bool checked)
{
    // Only top-level items are set; auto-tristate carries the state down to every descendant,
    // including items the search has hidden.
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        tree_->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

std::optional<MemberFilter> PivotFilterPopup::filter() const
{
    QStringList in, out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        // Only leaves carry a state of their own; parents are walked through, not recorded.
        if (item->childCount() == 0) {
            (item->checkState(0) == Qt::Checked ? in : out) << item->data(0, Qt::UserRole).toString();
            return;
        }
        for (int c = 0; c < item->childCount(); ++c)
            walk(item->child(c));
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        walk(tree_->topLevelItem(i));
    // Nothing is unchecked, so every member passes and no filter is needed.
    if (out.isEmpty())
        return std::nullopt;
    // The shorter list; excluding keeps members that arrive later in the view.
    MemberFilter f{fieldSet_, leafLevel_, {}, false};
    // Example: 3 checked and 7 unchecked leaves give an include list of 3. A tie goes to an
    // exclude list. If nothing is checked, an empty include list results, which passes no member.
    if (in.size() < out.size() || in.isEmpty()) {
        f.members = in;
    } else {
        f.members = out;
        f.exclude = true;
    }
    return f;
}

void PivotFilterPopup::accept()
{
    const auto f = filter();
    // An absent filter clears any filter the table already has on this field set rather than
    // leaving it in place.
    if (f)
        table_.setMemberFilter(*f);
    else
        table_.clearMemberFilter(fieldSet_);
    close();
}

QStringList PivotFilterPopup::visibleMembers() const
{
    QStringList out;
    // Pre-order, so each parent's caption precedes its children's; a hidden item hides its whole
    // subtree from the list.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        if (item->isHidden())
            return;
        out << item->text(0);
        for (int c = 0; c < item->childCount(); ++c)
            walk(item->child(c));
    };
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        walk(tree_->topLevelItem(i));
    return out;
}

}  // namespace platform::pivot::table
