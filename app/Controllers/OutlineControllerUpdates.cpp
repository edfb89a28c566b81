// Bringing the table in step with rebuilt sections: the animated update that inserts and deletes
// only the rows and sections that came and went, the plain reload that stands in for it when the
// change is large or the table cannot be trusted, the refresh of the header and footer views, and
// expanding and collapsing nodes from their headers.
#include "app/Controllers/OutlineController.h"

#include "app/Controllers/FlattenedSection.h"
#include "app/Controllers/FlattenedSectionFooterRow.h"
#include "app/Controllers/FooterCell.h"
#include "app/Controllers/FooterView.h"
#include "app/Controllers/OutlineRowCells.h"
#include "app/Controllers/SectionHeaderView.h"
#include "app/Controllers/SectionIdentifierChanges.h"
#include "app/Controllers/TableViewOperation.h"
#include "app/Controllers/ActionCell.h"
#include "model/TQMTask.h"
#include "platform/Foundation/NSDictionary.h"
#include "platform/Foundation/NSException.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/Foundation/NSObject+NSDelayedPerforming.h"
#include "platform/QuartzCore/CATransaction.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"

// Rebuilds the flattened sections and takes the table from the old ones to the new, by inserts and
// deletes in an animation block or by a plain reload. updateOutlineWithAnimation is the gate: it
// holds updates back while a just completed row is on show, then chooses the way. The animated way
// checks that the table still matches the old sections before it applies differences. Views of
// deleted sections wait under this key in a dictionary held by _updateAnimationContexts, until the
// animation's stop callback removes them. Expanding and collapsing change the nodes first and then
// go through the same updates.
inline constexpr NSString* OutlineAnimationDeletedSectionViewsKey = NS("OutlineAnimationDeletedSectionViews");

namespace {

// More changed identifiers than this reload the table rather than animate every change.
constexpr size_t MostAnimatedIdentifierChanges = 50;
constexpr NSTimeInterval UpdateAnimationDuration = 0.3;

}  // namespace

// Starts the time for which a completed row stays visible. Until _completedRowShown runs,
// updateOutlineWithAnimation only notes that an update was asked for, so the row does not vanish
// under the finger.
void OutlineController::_actionCheckedByView(NSObject* sender) {
    auto* cell = cast<ActionCell>(sender);
    TQMTask* action = cell ? cell->action() : nullptr;
    if (!action || !action->completed())
        return;
    // A later completion starts the time again.
    const Selector shown = VORN_SELECTOR(OutlineController, _completedRowShown);
    NSObject_NSDelayedPerforming::cancelPreviousPerformRequestsWithTarget_selector_object(this, shown, nullptr);
    _showingCompletedRow = true;
    performSelector_withObject_afterDelay(this, shown, nullptr, CompletedRowDisplayDuration);
}

void OutlineController::_completedRowShown() {
    // This has to be cleared before the held update runs, or updateOutlineWithAnimation would hold
    // it again and no timer would be left to release it.
    _showingCompletedRow = false;
    if (!_updateHeldForCompletedRow)
        return;
    _updateHeldForCompletedRow = false;
    // The held state is copied and reset first, so a request made during the update below starts
    // from a clean state.
    const bool animated = _heldUpdateAnimated;
    _heldUpdateAnimated = false;
    updateOutlineWithAnimation(animated);
}

void OutlineController::updateOutlineWithAnimation(bool animated) {
    if (_showingCompletedRow) {
        // Held requests merge into one, which is animated if any of them was. Requests with false,
        // true and false end as a single animated update.
        _updateHeldForCompletedRow = true;
        _heldUpdateAnimated = _heldUpdateAnimated || animated;
        return;
    }
    // The destructor lowers the flag on every way out, including the early return for a view that
    // is not loaded and an exception.
    struct Clear {
        OutlineController* owner;
        ~Clear() { owner->_outlineControllerFlags.inUpdateOutlineWithAnimation = false; }
    } clear{this};
    _outlineControllerFlags.inUpdateOutlineWithAnimation = true;
    if (!isViewLoaded())
        return;
    // A table in editing mode is reloaded rather than animated, even when animation was asked for.
    if (animated && _tableView && !_tableView->isEditing()) {
        updateOutlineWithOutAnimation_inAnimation(UITableViewRowAnimationMiddle, UITableViewRowAnimationMiddle);
    } else {
        _updateFlattenedSections();
        _reloadDataForTableView();
    }
    if (isSearchActive())
        _refilterSearchResults();
}

void OutlineController::updateOutlineWithOutAnimation_inAnimation(UITableViewRowAnimation out,
                                                                  UITableViewRowAnimation in) {
    updateOutlineWithOutAnimation_inAnimation_savingScrollPositionOfNode(out, in, nullptr);
}

// Works in a fixed order: measure the kept node, rebuild the sections, compare old with new,
// change the table, and scroll the kept node back to where it was. A null node leaves out the
// scrolling.
void OutlineController::updateOutlineWithOutAnimation_inAnimation_savingScrollPositionOfNode(
    UITableViewRowAnimation out, UITableViewRowAnimation in, OutlineNode* node) {
    if (!_tableView)
        return;
    const bool debug = TableViewOperation::debugLoggingEnabled();
    if (debug)
        NSLog(NS("DebugTableViewOperations: Update outline with outAnimation=%u inAnimation=%u"),
              static_cast<unsigned>(out), static_cast<unsigned>(in));
    Ref<OutlineNode> keptNode = node;
    // The rebuild can put a new node object in place of this one, so the row is found again by its
    // identifier rather than by pointer.
    Ref<NSString> keptIdentifier = node ? node->persistentIdentifier() : nullptr;
    // Measured before the rebuild, while the sections still describe what is on screen.
    const CGFloat keptY = yPositionForPersistentIdentifier(keptIdentifier.get());

    // This reference keeps the old sections alive after the rebuild replaces the member. They are
    // needed for the comparison and for finding the views of deleted sections.
    Ref<NSArray> previous = _flattenedSections;
    _updateFlattenedSections();
    Ref<NSArray> current = _flattenedSections;
    UITableView* table = _tableView;
    const NSInteger currentCount = numberOfSectionsInTableView(table);

    const size_t changes = countChangedSectionIdentifiers(previous, current, MostAnimatedIdentifierChanges);

    // The table must show what the previous sections describe, or operations computed against
    // them would be applied to some other state.
    _flattenedSections = previous;
    // The data source method answers from _flattenedSections, which is why the old sections are
    // put back for this one call. The new ones must be in place again before the table is changed,
    // because the table asks for its final counts then.
    const NSInteger previousCount = numberOfSectionsInTableView(table);
    const NSInteger shownCount = table->numberOfSections();
    _flattenedSections = current;

    // Exactly 50 changes are still animated and 51 reload the table. If the old sections number 4
    // but the table shows 6, it reloads whatever the number of changes.
    if (previousCount != shownCount || changes > MostAnimatedIdentifierChanges) {
        _reloadDataForTableView();
    } else {
        _animateTableFromSections_toSections(previous, current, previousCount, currentCount, out, in);
    }
    if (keptIdentifier)
        _scrollIdentifier_toYPosition_animated(keptIdentifier, keptY, false);
}

// Expects _flattenedSections to hold the current sections already and the table to show the
// previous ones. The operations carry the difference, and endUpdates checks the outcome against
// the data source.
void OutlineController::_animateTableFromSections_toSections(NSArray* previous, NSArray* current,
                                                             NSInteger previousCount, NSInteger currentCount,
                                                             UITableViewRowAnimation out, UITableViewRowAnimation in) {
    const bool debug = TableViewOperation::debugLoggingEnabled();
    Ref<NSMutableDictionary> context = NSMutableDictionary::dictionary();
    // UIKit gets the context as a bare pointer, so this list is what keeps the dictionary alive
    // until the stop callback. It is a list because a second update can begin before the first has
    // finished animating.
    _updateAnimationContexts.push_back(context);
    UIView::beginAnimations_context(NS("UpdateOutline"), context.get());
    UIView::setAnimationDuration(UpdateAnimationDuration);
    UIView::setAnimationDelegate(this);
    UIView::setAnimationDidStopSelector("updateOutlineAnimationDidStop:finished:context:");
    _tableView->beginUpdates();

    Ref<NSArray> operations =
        TableViewOperation::tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
            previous, current, NS("persistentIdentifier"), static_cast<NSUInteger>(previousCount),
            static_cast<NSUInteger>(currentCount), out, in);
    if (debug)
        NSLog(NS("DebugTableViewOperations: OutlineController: begin inserts and deletes in %@"), _tableView.get());
    // These indexes count in the previous sections, not the current ones, and are looked up in
    // that array below.
    Ref<NSMutableIndexSet> deletedSections = make<NSMutableIndexSet>();
    for (const id& object : operations->objects()) {
        auto* operation = cast<TableViewOperation>(object.get());
        if (debug)
            NSLog(NS("DebugTableViewOperations: OutlineController: operation=%@"), operation);
        operation->insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
            _tableView, NS("children"), NS("persistentIdentifier"));
        operation->addDeletedIndexesToSet(deletedSections);
    }
    if (debug)
        NSLog(NS("DebugTableViewOperations: OutlineController: end inserts and deletes"));

    // The header and footer views of sections that go stay until their sections have animated out.
    Ref<NSMutableArray> viewsToRemove = NSMutableArray::array();
    context->setObject_forKey(viewsToRemove, OutlineAnimationDeletedSectionViewsKey);
    // A range at location 2 with length 2 visits sections 2 and 3. Indexes beyond the previous
    // sections are passed over.
    for (const NSRange& range : deletedSections->ranges()) {
        for (NSUInteger index = range.location; index < range.location + range.length; ++index) {
            if (index >= previous->count())
                continue;
            OutlineNode* deletedNode = cast<FlattenedSection>(previous->objectAtIndex(index))->outlineNode();
            if (UIView* header = _cachedHeaderViewForOutlineNode(deletedNode)) {
                viewsToRemove->addObject(header);
                // Taken out of the cache now, so that a section returning during the animation
                // does not pick up a view that is about to be removed. A later section with the
                // same node finds nothing cached, so the view is not listed twice.
                _cacheHeaderView_forOutlineNode(nullptr, deletedNode);
            }
            if (FooterView* footer = _cachedFooterViewForOutlineNode(deletedNode)) {
                viewsToRemove->addObject(footer);
                _cacheFooterView_forOutlineNode(nullptr, deletedNode);
            }
        }
    }
    if (debug)
        NSLog(NS("DebugTableViewOperations: OutlineController: Calculated views to remove after animation: %@"),
              viewsToRemove.get());

    YJIWithoutAnimating([&] {
        // A nudge of the offset makes the table lay out the rows that come into view.
        const CGPoint offset = _tableView->contentOffset();
        _tableView->setContentOffset(CGPointMake(offset.x, offset.y - 1));
        _tableView->setContentOffset(offset);
    });
    // UITableView throws when the inserts and deletes do not add up to the data source's new
    // counts. The table cannot be carried on with after that, so a new one takes its place.
    try {
        _tableView->endUpdates();
    } catch (const NSException& exception) {
        NSLog(NS("OutlineController: the table refused its updates (%@); building it again"), exception.reason());
        _replaceTableView();
    }

    // The animation must have something to animate, or it would end before the rows do.
    Ref<UIView> marker = make<UIView>(CGRectZero);
    _tableView->addSubview(marker.get());
    // The move from the origin to (0, 1) is the change that gets animated. The view has no size,
    // so nothing is seen of it.
    marker->setCenter(CGPointMake(0, 1));
    // The context already holds this same array, so the marker is removed by the stop callback
    // along with the section views.
    viewsToRemove->addObject(marker);
    UIView::commitAnimations();
}

void OutlineController::_replaceTableView() {
    YJIWithoutAnimating([&] {
        // Read from the old table before it goes. It is set on the new one only after reloadData,
        // when there is content to scroll over.
        const CGPoint offset = _tableView->contentOffset();
        _tableView->removeFromSuperview();
        // The old table may outlive this call through other references, so it is cut off from the
        // controller and can no longer ask it for rows.
        _tableView->setDelegate(nullptr);
        _tableView->setDataSource(nullptr);
        setTableView(nullptr);
        _addTableViewToContentView(view());
        _tableView->reloadData();
        _tableView->setContentOffset(offset);
    });
}

void OutlineController::updateOutlineAnimationDidStop_finished_context(NSString*, NSNumber*, const void* context) {
    for (auto it = _updateAnimationContexts.begin(); it != _updateAnimationContexts.end(); ++it) {
        // The pointer is only compared, never followed, until it matches a dictionary that is
        // still held here.
        if (it->get() != context)
            continue;
        // Erasing the entry drops the list's hold on the dictionary, so this reference has to be
        // taken first.
        Ref<NSMutableDictionary> finished = *it;
        _updateAnimationContexts.erase(it);
        if (auto* views = cast<NSArray>(finished->objectForKey(OutlineAnimationDeletedSectionViewsKey)))
            for (const id& view : views->objects())
                cast<UIView>(view.get())->removeFromSuperview();
        break;
    }
    // Runs whether or not a context matched, so the headers, footers and rows on screen are drawn
    // again from the current sections.
    _updateVisibleSectionViewsWithRedisplay(true);
}

void OutlineController::_reloadDataForTableView() {
    if (!_tableView)
        return;
    YJIWithoutAnimating([&] {
        _tableView->reloadData();
        // Lays the rows out at once rather than in the next pass, so the section views are brought
        // up to date against the new layout.
        _tableView->layoutIfNeeded();
        _updateVisibleSectionViewsWithRedisplay(false);
    });
}

void OutlineController::_updateVisibleSectionViewsWithRedisplay(bool redisplay) {
    YJIWithoutAnimating([&] {
        // Sections can share a node and so a cached view. The set makes sure that each view is
        // redisplayed once.
        std::unordered_set<UIView*> seen;
        for (const id& object : _flattenedSections->objects()) {
            OutlineNode* node = cast<FlattenedSection>(object.get())->outlineNode();
            UIView* header = _cachedHeaderViewForOutlineNode(node);
            // The table asks again only for headers it makes; a kept header learns the rebuilt node here.
            if (header)
                OutlineRowCells::setSectionHeaderViewNode(header, node);
            UIView* views[] = {header, _cachedFooterViewForOutlineNode(node)};
            for (UIView* view : views) {
                // Without redisplay the loop does no drawing, and the pass only hands kept headers
                // their rebuilt nodes.
                if (!view || !seen.insert(view).second || !redisplay)
                    continue;
                if (auto* header = cast<SectionHeaderView>(view))
                    header->redisplay();
                else if (auto* footer = cast<FooterView>(view))
                    footer->redisplay();
            }
        }
        if (redisplay && _tableView)
            if (Ref<NSArray> visible = _tableView->indexPathsForVisibleRows(); visible && visible->count() > 0)
                _tableView->reloadRowsAtIndexPaths_withRowAnimation(visible, UITableViewRowAnimationNone);
    });
    // Sends the pending layer changes to the screen now. During viewWillAppear they are left for
    // the transaction already under way.
    if (!_outlineControllerFlags.inViewWillAppear)
        CATransaction::flush();
}

// Expanding and collapsing.

void OutlineController::disclosureTouchedInSectionHeaderView(SectionHeaderView* headerView) {
    UIView::beginAnimations_context(NS("OutlineDisclosure"), nullptr);
    UIView::setAnimationDuration(UpdateAnimationDuration);
    UIView::setAnimationDelegate(this);
    // Held by reference because the rebuild below may drop the node that the header points to.
    Ref<OutlineNode> node = headerView->outlineNode();
    if (node) {
        const bool expand = !node->expanded();
        node->setExpanded(expand);
        headerView->outlineExpansionStateChange(false);
        Ref<NSString> footerIdentifier =
            FlattenedSectionFooterRow::footerRowIdentifierForParentIdentifier(node->persistentIdentifier());
        // Done before the rebuild, while the identifier still leads to the row that the table is
        // showing.
        _updateDisclosureFooterWithRowIdentifier_shouldExpand(footerIdentifier, expand);
        // The touched node is the kept one, so its header stays in place while rows open or close
        // beneath it.
        updateOutlineWithOutAnimation_inAnimation_savingScrollPositionOfNode(UITableViewRowAnimationMiddle,
                                                                             UITableViewRowAnimationMiddle, node);
    }
    // Stands outside the condition so that the block begun above is closed even when the header
    // has no node.
    UIView::commitAnimations();
    CATransaction::flush();
}

// Changes the footer cell in place, without animation. Nothing happens when the row is not found,
// when the identifier names a whole section and so has no row, or when the cell is off screen.
void OutlineController::_updateDisclosureFooterWithRowIdentifier_shouldExpand(NSString* identifier, bool expand) {
    Ref<NSIndexPath> path = _indexPathForRowIdentifier(identifier);
    if (!path || row(path) == NSNotFound || !_tableView)
        return;
    auto* cell = cast<FooterCell>(_tableView->cellForRowAtIndexPath(path));
    if (!cell)
        return;
    YJIWithoutAnimating([&] {
        cell->setExpanded(expand);
        cell->redisplay();
        cell->layoutIfNeeded();
    });
}

// Looks at the section nodes and at rows that are nodes themselves, and passes over other rows.
// True asks for an expanded node and false for a collapsed one. An empty list answers false to
// both.
bool OutlineController::_areAnyVisbleNodesExpanded(bool state) {
    for (const id& object : _flattenedSections->objects()) {
        auto* section = cast<FlattenedSection>(object.get());
        if (section->outlineNode() && section->outlineNode()->expanded() == state)
            return true;
        if (NSArray* rows = section->children())
            for (const id& row : rows->objects())
                if (auto* node = cast<OutlineNode>(row.get()); node && node->expanded() == state)
                    return true;
    }
    return false;
}

// Sets the state on every node in the present sections and then updates once, rather than once per
// node. Nodes that are not in those sections keep their state.
void OutlineController::_setAllVisibleNodesToExpanded_savingScrollPositionOfNode(bool state, OutlineNode* keep) {
    Ref<NSString> keptIdentifier = keep ? keep->persistentIdentifier() : nullptr;
    const CGFloat keptY = yPositionForPersistentIdentifier(keptIdentifier.get());
    for (const id& object : _flattenedSections->objects()) {
        auto* section = cast<FlattenedSection>(object.get());
        if (NSArray* rows = section->children())
            for (const id& row : rows->objects())
                if (auto* node = cast<OutlineNode>(row.get()))
                    node->setExpanded(state);
        if (section->outlineNode())
            section->outlineNode()->setExpanded(state);
    }
    updateOutlineWithAnimation(false);
    if (!_tableView)
        return;
    // The new rows need their positions before the kept identifier can be scrolled back to its old
    // height.
    _tableView->layoutIfNeeded();
    _scrollIdentifier_toYPosition_animated(keptIdentifier, keptY, false);
    _tableView->flashScrollIndicators();
}
