// Batch updates: what was inserted, deleted and reloaded is checked against the data source's new
// counts, then the cells move to their new rows, leave and arrive with the row animations.
#include <algorithm>
#include <map>
#include <set>

#include "platform/Foundation/NSException.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UIViewAnimationState.h"

namespace {

using RowKey = std::pair<NSInteger, NSInteger>;

// Where a row stands before it arrives or after it leaves, for an animation of rows.
CGRect displacedFrame(CGRect frame, UITableViewRowAnimation animation) {
    // A row at y 88 and 44 high goes to y 44 for Top, 132 for Bottom, and for Middle to a line of
    // no height at y 110. Animations without a case keep the frame, so they can only show as a
    // change of alpha.
    switch (animation) {
    case UITableViewRowAnimationRight: frame.origin.x += frame.size.width; break;
    case UITableViewRowAnimationLeft: frame.origin.x -= frame.size.width; break;
    case UITableViewRowAnimationTop: frame.origin.y -= frame.size.height; break;
    case UITableViewRowAnimationBottom: frame.origin.y += frame.size.height; break;
    case UITableViewRowAnimationMiddle:
        frame.origin.y += frame.size.height / 2;
        frame.size.height = 0;
        break;
    default: break;
    }
    return frame;
}

// Whether a row fades as it goes (the sliding ones fade too, behind the rows that stay).
bool fades(UITableViewRowAnimation animation) {
    // Middle needs no fade because the row shrinks to no height.
    return animation != UITableViewRowAnimationNone && animation != UITableViewRowAnimationMiddle;
}

// The keys sort by section and then row, so a section's rows lie together and come out ascending.
// newRowOf and the height callback in applyUpdates both rely on that order.
std::vector<NSInteger> rowsOf(const std::map<RowKey, UITableViewRowAnimation>& rows, NSInteger section) {
    std::vector<NSInteger> found;
    for (auto it = rows.lower_bound({section, 0}); it != rows.end() && it->first.first == section; ++it)
        found.push_back(it->first.second);
    return found;
}

}  // namespace

// Recording.

namespace {
// A null set adds nothing, and an index given twice keeps one entry with the later animation.
void addSections(std::map<NSInteger, UITableViewRowAnimation>* to, NSIndexSet* sections, UITableViewRowAnimation animation) {
    if (!sections)
        return;
    for (const NSRange& range : sections->ranges())
        for (NSUInteger index = range.location; index < range.location + range.length; ++index)
            (*to)[NSInteger(index)] = animation;
}
}  // namespace

void UITableView::recordUpdate(const std::function<void(PendingUpdate&)>& record) {
    // A table that has not loaded yet loads what the data source holds now, which already
    // includes the change.
    if (!_loaded) {
        reloadData();
        // Inside a batch the fresh load already covers the calls still to come, so the flag makes
        // them do nothing until endUpdates clears it. Outside a batch there is nothing to skip and
        // it stays false.
        _pendingLoadedAfresh = _updateDepth > 0;
        return;
    }
    if (_pendingLoadedAfresh)
        return;
    // Within a batch, changes are only collected; the data source is not asked until the outermost
    // endUpdates.
    if (_updateDepth > 0) {
        if (!_pending)
            _pending = std::make_unique<PendingUpdate>();
        record(*_pending);
        return;
    }
    // A call outside a batch is a batch of one, checked and applied before it returns, so the data
    // source must hold the change beforehand.
    auto single = std::make_unique<PendingUpdate>();
    record(*single);
    applyUpdates(std::move(single));
}

void UITableView::beginUpdates() {
    // Only the outermost call makes the record. It is made even if nothing follows, so an empty
    // batch still reaches applyUpdates and has the heights asked again.
    if (_updateDepth++ == 0 && !_pending)
        _pending = std::make_unique<PendingUpdate>();
}

void UITableView::endUpdates() {
    // An end without a begin is ignored, and an inner end only lowers the depth.
    if (_updateDepth == 0 || --_updateDepth > 0)
        return;
    // The batch is taken out of the member before it is applied, so a refused update leaves
    // nothing pending and an update begun from a callback starts with its own record.
    std::unique_ptr<PendingUpdate> updates = std::move(_pending);
    const bool loadedAfresh = _pendingLoadedAfresh;
    _pendingLoadedAfresh = false;
    if (updates && !loadedAfresh)
        applyUpdates(std::move(updates));
}

void UITableView::insertSections_withRowAnimation(NSIndexSet* sections, UITableViewRowAnimation animation) {
    // The lambda runs before recordUpdate returns or not at all, so it can hold the arguments by
    // reference.
    recordUpdate([&](PendingUpdate& update) { addSections(&update.insertedSections, sections, animation); });
}

// Deletions and reloads are numbered as the table stood before the batch, insertions as it stands
// after it. The order of the calls within a batch therefore makes no difference to what an index
// means.
void UITableView::deleteSections_withRowAnimation(NSIndexSet* sections, UITableViewRowAnimation animation) {
    recordUpdate([&](PendingUpdate& update) { addSections(&update.deletedSections, sections, animation); });
}

void UITableView::reloadSections_withRowAnimation(NSIndexSet* sections, UITableViewRowAnimation animation) {
    recordUpdate([&](PendingUpdate& update) { addSections(&update.reloadedSections, sections, animation); });
}

namespace {
template <class F>
void forEachIndexPath(NSArray* indexPaths, F f) {
    if (!indexPaths)
        return;
    // Objects that are not index paths, and paths with fewer than two indexes, are passed over.
    for (NSObject* object : *indexPaths)
        if (auto* path = cast<NSIndexPath>(object); path && path->length() >= 2)
            f(RowKey{section(path), row(path)});
}
}  // namespace

void UITableView::insertRowsAtIndexPaths_withRowAnimation(NSArray* indexPaths, UITableViewRowAnimation animation) {
    recordUpdate([&](PendingUpdate& update) {
        // A row listed twice is one key, so it counts once in the row check and keeps the later
        // animation.
        forEachIndexPath(indexPaths, [&](RowKey key) { update.insertedRows[key] = animation; });
    });
}

void UITableView::deleteRowsAtIndexPaths_withRowAnimation(NSArray* indexPaths, UITableViewRowAnimation animation) {
    recordUpdate([&](PendingUpdate& update) {
        forEachIndexPath(indexPaths, [&](RowKey key) { update.deletedRows[key] = animation; });
    });
}

void UITableView::reloadRowsAtIndexPaths_withRowAnimation(NSArray* indexPaths, UITableViewRowAnimation animation) {
    recordUpdate([&](PendingUpdate& update) {
        forEachIndexPath(indexPaths, [&](RowKey key) { update.reloadedRows[key] = animation; });
    });
}

// Applying.

void UITableView::applyUpdates(std::unique_ptr<PendingUpdate> updates) {
    // Keeps the table alive to the end of the method, as the data source called below could
    // release it.
    Ref<UITableView> hold = this;
    const PendingUpdate& u = *updates;
    // The old count is what the table last laid out and the new one is what the data source says
    // now; with no data source the table has no sections.
    const NSInteger oldSections = _layout.numberOfSections();
    const NSInteger newSections = _dataSource ? std::max<NSInteger>(0, _dataSource->numberOfSectionsInTableView(this)) : 0;
    auto refuse = [](NSString* format, auto... values) {
        NSException::raise_format(NSInternalInconsistencyException, format, values...);
    };

    // The check, before anything changes: a table that refuses an update stays as it was.
    for (const auto& [section, animation] : u.deletedSections)
        if (section < 0 || section >= oldSections)
            refuse(NS("Invalid update: cannot delete section %d, the table has %d sections"), section, oldSections);
    for (const auto& [section, animation] : u.reloadedSections)
        if (section < 0 || section >= oldSections)
            refuse(NS("Invalid update: cannot reload section %d, the table has %d sections"), section, oldSections);
    for (const auto& [section, animation] : u.insertedSections)
        if (section < 0 || section >= newSections)
            refuse(NS("Invalid update: cannot insert section %d, the table will have %d sections"), section, newSections);
    const NSInteger inserted = NSInteger(u.insertedSections.size()), deleted = NSInteger(u.deletedSections.size());
    // With 3 sections, 1 deleted and 2 inserted, the data source must report 4. Reloaded sections
    // do not enter the sum.
    if (newSections != oldSections - deleted + inserted)
        refuse(NS("Invalid update: invalid number of sections. The number of sections contained in the table view "
                  "after the update (%d) must be equal to the number of sections contained in the table view before "
                  "the update (%d), plus or minus the number of sections inserted or deleted (%d inserted, %d deleted)."),
               newSections, oldSections, inserted, deleted);
    // Old sections that stay, and where they go.
    std::vector<NSInteger> sectionTo(size_t(oldSections), -1);
    // The sections that stay take, in order, the new places no insert claims. With 4 sections, 1
    // deleted and a new one inserted at 0, the result is 1, -1, 2, 3, where -1 marks a section
    // that goes.
    for (NSInteger o = 0, n = 0; o < oldSections; ++o) {
        if (u.deletedSections.count(o))
            continue;
        while (u.insertedSections.count(n))
            ++n;
        sectionTo[size_t(o)] = n++;
    }
    // deletedIn is keyed by the old section and insertedIn by the new one, each with its rows
    // ascending.
    std::map<NSInteger, std::vector<NSInteger>> deletedIn, insertedIn;
    for (NSInteger o = 0; o < oldSections; ++o) {
        const NSInteger n = sectionTo[size_t(o)];
        const NSInteger oldRows = _layout.numberOfRows(o);
        for (NSInteger r : rowsOf(u.deletedRows, o))
            if (r < 0 || r >= oldRows)
                refuse(NS("Invalid update: cannot delete row %d of section %d, which has %d rows"), r, o, oldRows);
        for (NSInteger r : rowsOf(u.reloadedRows, o))
            if (r < 0 || r >= oldRows)
                refuse(NS("Invalid update: cannot reload row %d of section %d, which has %d rows"), r, o, oldRows);
        // A deleted or reloaded section has no rows that stay, so its row count may change freely.
        // Its lists are not filled, and later lookups find them empty.
        if (n < 0 || u.reloadedSections.count(o))
            continue;
        const NSInteger newRows = std::max<NSInteger>(0, _dataSource->tableView_numberOfRowsInSection(this, n));
        deletedIn[o] = rowsOf(u.deletedRows, o);
        insertedIn[n] = rowsOf(u.insertedRows, n);
        for (NSInteger r : insertedIn[n])
            if (r < 0 || r >= newRows)
                refuse(NS("Invalid update: cannot insert row %d of section %d, which will have %d rows"), r, n, newRows);
        // With 5 rows, 2 deleted and 1 inserted, the data source must report 4. Reloaded rows keep
        // the count as it was.
        const NSInteger ins = NSInteger(insertedIn[n].size()), del = NSInteger(deletedIn[o].size());
        if (newRows != oldRows - del + ins)
            refuse(NS("Invalid update: invalid number of rows in section %d. The number of rows contained in an "
                      "existing section after the update (%d) must be equal to the number of rows contained in that "
                      "section before the update (%d), plus or minus the number of rows inserted or deleted from that "
                      "section (%d inserted, %d deleted)."),
                   n, newRows, oldRows, ins, del);
    }

    // Where an old row goes, if it stays (a reloaded row is replaced).
    auto newRowOf = [&](RowKey old) -> std::optional<RowKey> {
        const NSInteger n = old.first < oldSections ? sectionTo[size_t(old.first)] : -1;
        // A reloaded row counts as not staying, so its old cell leaves and a new one is made in
        // its place.
        if (n < 0 || u.reloadedSections.count(old.first) || u.deletedRows.count(old) || u.reloadedRows.count(old))
            return std::nullopt;
        const auto& dels = deletedIn[old.first];
        // Deletes above the row are taken off first, then each insert at or before the place
        // reached so far pushes it down. With row 1 deleted and inserts at 0 and 3, old row 3
        // becomes 2, then 3, then 4. The inserts must be ascending, as each is compared with a row
        // already moved by those before it.
        NSInteger r = old.second - NSInteger(std::lower_bound(dels.begin(), dels.end(), old.second) - dels.begin());
        for (NSInteger added : insertedIn[n])
            if (added <= r)
                ++r;
        return RowKey{n, r};
    };
    // How an old row leaves, and how a new one arrives.
    auto leaving = [&](RowKey old) {
        // The section is looked up before the row, so a row deleted together with its section
        // leaves with the section's animation.
        if (auto it = u.deletedSections.find(old.first); it != u.deletedSections.end())
            return it->second;
        if (auto it = u.reloadedSections.find(old.first); it != u.reloadedSections.end())
            return it->second;
        if (auto it = u.deletedRows.find(old); it != u.deletedRows.end())
            return it->second;
        if (auto it = u.reloadedRows.find(old); it != u.reloadedRows.end())
            return it->second;
        return UITableViewRowAnimationNone;
    };
    std::map<RowKey, UITableViewRowAnimation> arriving;
    for (const auto& [row, animation] : u.insertedRows)
        arriving[row] = animation;
    for (const auto& [reloaded, animation] : u.reloadedRows) {
        const RowKey old = reloaded;
        const NSInteger n = sectionTo[size_t(old.first)];
        // A row reloaded in a section that is being deleted has no new place to arrive at.
        if (n < 0)
            continue;
        const auto& dels = deletedIn[old.first];
        arriving[{n, old.second - NSInteger(std::count_if(dels.begin(), dels.end(), [old](NSInteger d) { return d < old.second; }))}] =
            animation;
    }
    // Takes a row in the new numbering. No value means the row was neither inserted nor reloaded
    // and only came into view because others moved, so it appears without an animation.
    auto arrivingAnimation = [&](RowKey row) -> std::optional<UITableViewRowAnimation> {
        if (auto it = u.insertedSections.find(row.first); it != u.insertedSections.end())
            return it->second;
        for (const auto& [old, animation] : u.reloadedSections)
            if (sectionTo[size_t(old)] == row.first)
                return animation;
        if (auto it = arriving.find(row); it != arriving.end())
            return it->second;
        return std::nullopt;
    };

    // The selection follows its row.
    if (RowKey selected; _selected && validRow(_selected.get(), &selected)) {
        // The key holds the section first while the index path call takes the row first, hence the
        // swap. If the selected row was deleted or reloaded, the selection is cleared.
        auto moved = newRowOf(selected);
        _selected = moved ? indexPathForRow_inSection(moved->second, moved->first) : nullptr;
    }
    // The moved keys go into a new set so that old and new numbers never mix: with an insert at 0,
    // rows 1 and 2 become 2 and 3, and 2 stands for a different row in each.
    std::set<RowKey> selectedRows;
    for (const RowKey& selected : _selectedRows)
        if (auto moved = newRowOf(selected))
            selectedRows.insert(*moved);
    _selectedRows = std::move(selectedRows);
    if (_swipedRow)
        hideDeleteConfirmation();
    _pressedRow.reset();

    // Rows that stay keep the heights the table knows; the delegate is asked only for the rows
    // that arrive and the ones reloaded. A batch that changes nothing asks for every height again,
    // which is how a caller animates rows to new heights.
    const bool changesRows = !u.deletedSections.empty() || !u.insertedSections.empty() || !u.reloadedSections.empty() ||
                             !u.deletedRows.empty() || !u.insertedRows.empty() || !u.reloadedRows.empty();
    if (!changesRows) {
        rebuildLayout();
    } else {
        // The way back from sectionTo. Inserted and reloaded sections keep -1, so the callback
        // below returns every one of their heights as unknown.
        std::vector<NSInteger> sectionFrom(size_t(newSections), -1);
        for (NSInteger o = 0; o < oldSections; ++o)
            if (const NSInteger n = sectionTo[size_t(o)]; n >= 0 && !u.reloadedSections.count(o))
                sectionFrom[size_t(n)] = o;
        // The old layout is moved aside rather than dropped because the callback reads the heights
        // of the staying rows from it.
        const vorn_uikit::TableLayout before = std::move(_layout);
        rebuildLayout([&](NSInteger n, NSInteger rows) {
            std::vector<CGFloat> heights(size_t(rows), UnknownRowHeight);
            const NSInteger o = n < newSections ? sectionFrom[size_t(n)] : -1;
            if (o < 0)
                return heights;
            const std::vector<NSInteger>& dels = deletedIn[o];
            const std::vector<NSInteger>& ins = insertedIn[n];
            const std::vector<NSInteger> reloads = rowsOf(u.reloadedRows, o);
            auto del = dels.begin(), in = ins.begin(), reload = reloads.begin();
            // The rows that stay fill the places no insert takes, in their old order.
            for (NSInteger r = 0, k = 0; r < rows; ++r) {
                // r walks the new rows and k the old ones. An inserted row has no old row, so k
                // stays put and the height remains unknown.
                if (in != ins.end() && *in == r) {
                    ++in;
                    continue;
                }
                // Steps k over deleted rows, several in a run if need be: with 1 and 2 deleted, k
                // goes from 1 to 2 and then to 3.
                for (; del != dels.end() && *del <= k; ++del)
                    if (*del == k)
                        ++k;
                while (reload != reloads.end() && *reload < k)
                    ++reload;
                // A reloaded row still uses up its place in k, but its height stays unknown. With
                // 4 rows, 1 deleted, 3 reloaded and an insert at 0, the new heights are unknown,
                // old 0, old 2, unknown.
                if (reload == reloads.end() || *reload != k)
                    heights[size_t(r)] = before.row(o, k).height;
                ++k;
            }
            return heights;
        });
    }
    // The cells are still keyed by old rows. They are set aside so that the member can be filled
    // again under new keys without the two numberings meeting in one map.
    auto oldCells = std::move(_visibleCells);
    _visibleCells.clear();
    auto oldHeaders = std::move(_headerViews), oldFooters = std::move(_footerViews);
    _headerViews.clear();
    _footerViews.clear();

    // Has to be read before beginAnimations, which opens a block of its own. Within a caller's
    // block the duration is not set here.
    const bool nested = vorn_uikit::ViewAnimationState::current().openBlock() != nullptr;
    UIView::beginAnimations_context(nullptr, nullptr);
    if (!nested)
        UIView::setAnimationDuration(UpdateDuration);
    // Holds a reference to each leaving view until the completion below has removed it.
    std::vector<Ref<UIView>> gone;
    for (auto& [old, cell] : oldCells) {
        if (auto moved = newRowOf(old)) {
            _visibleCells[*moved] = cell;
            // Set inside the animation block, so the cell slides from its old place to the new
            // one.
            cell->setFrame(cellFrame(*moved));
            continue;
        }
        const UITableViewRowAnimation animation = leaving(old);
        // Without an animation there is nothing to wait for, so the cell goes back at once and not
        // through the completion.
        if (animation == UITableViewRowAnimationNone) {
            recycleCell(cell);
            continue;
        }
        _leavingCells.push_back(cell);
        gone.push_back(cell);
        // Put behind its siblings so that the rows that stay pass over it while they close the
        // gap.
        sendSubviewToBack(cell.get());
        const CGRect frame = displacedFrame(cell->frame(), animation);
        cell->setFrame(frame);
        if (fades(animation))
            cell->setAlpha(0);
    }
    for (auto [views, olds] : {std::make_pair(&_headerViews, &oldHeaders), std::make_pair(&_footerViews, &oldFooters)}) {
        for (auto& [section, view] : *olds) {
            // A header or footer whose section stays is filed under the section's new index and
            // keeps its view; the others fade out where they stand.
            const NSInteger n = section < oldSections ? sectionTo[size_t(section)] : -1;
            if (n >= 0 && !u.reloadedSections.count(section)) {
                (*views)[n] = view;
                continue;
            }
            gone.push_back(view);
            view->setAlpha(0);
        }
    }
    const CGRect visible = bounds();
    for (const RowKey& row : _layout.rowsBetween(CGRectGetMinY(visible), CGRectGetMaxY(visible))) {
        // Cells that moved are already filed under their new rows, so only the rows in view
        // without a cell get a new one.
        if (_visibleCells.count(row))
            continue;
        Ref<UITableViewCell> cell = makeCell(row);
        _visibleCells[row] = cell;
        auto animation = arrivingAnimation(row);
        if (!animation || *animation == UITableViewRowAnimationNone)
            continue;
        const CGRect frame = cell->frame();
        // The starting place must be set without animation, so that only the step from there to
        // the final frame, set after it, is animated.
        withoutAnimation([&] {
            cell->setFrame(displacedFrame(frame, *animation));
            if (fades(*animation))
                cell->setAlpha(0);
        });
        cell->setFrame(frame);
        cell->setAlpha(1);
    }
    layoutSectionViews(visible);
    layoutTableHeaderAndFooter();
    if (vorn_uikit::ViewAnimationSettings* block = vorn_uikit::ViewAnimationState::current().openBlock()) {
        // The animation can outlast the table. The completion checks this pointer before it
        // touches the table, yet removes the leaving views from their superview either way.
        std::weak_ptr<UITableView*> alive = _alive;
        block->completion = [alive, gone](bool) {
            auto table = alive.lock();
            for (const Ref<UIView>& view : gone) {
                view->removeFromSuperview();
                // Undoes the fade; a view handed out again would otherwise be invisible.
                view->setAlpha(1);
                if (!table || !*table)
                    continue;
                if (auto* cell = cast<UITableViewCell>(view.get())) {
                    // The cell stops counting as leaving before it is recycled; the reference in
                    // gone keeps it alive meanwhile.
                    std::erase_if((*table)->_leavingCells, [cell](const Ref<UITableViewCell>& c) { return c == cell; });
                    (*table)->recycleCell(cell);
                } else {
                    (*table)->recycleSectionView(view);
                }
            }
            // Rows that moved out of view go back to the pool now.
            if (table && *table)
                (*table)->layoutVisibleViews();
        };
    }
    // Closes the block opened above, so every frame and alpha meant to animate, and the
    // completion, must be set before this.
    UIView::commitAnimations();
}
