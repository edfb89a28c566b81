/*
 * Carries out the delete, insert and refresh steps that a comparison of two lists has produced.
 * Each step can be applied to whole sections or to the rows of one section, and the same index set
 * is read as section numbers or row numbers accordingly. A refresh at section level joins the two:
 * it compares the children of its previous and current items and applies the resulting steps to
 * rows. Deletes are addressed by positions before the change and inserts by positions after it, so
 * both belong in one batch of table updates.
 */
#include "app/Controllers/TableViewOperation.h"

#include <algorithm>

#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/NSLog.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"

VORN_DEFINE_CLASS(TableViewOperation, TQObject)
VORN_DEFINE_CLASS(TableViewIndexSetOperation, TableViewOperation)
VORN_DEFINE_CLASS(TableViewDeleteOperation, TableViewIndexSetOperation)
VORN_DEFINE_CLASS(TableViewInsertOperation, TableViewIndexSetOperation)
VORN_DEFINE_CLASS(TableViewRefreshOperation, TableViewOperation)

Ref<NSArray> TableViewOperation::indexPathsForSectionIndex_indexSet(NSUInteger sectionIndex, NSIndexSet* indexSet) {
    // Each range ends before location + length: for section 2, the ranges (1, length 2) and (5,
    // length 1) give rows 1, 2 and 5 of section 2. A null set gives an empty array, not null.
    Ref<NSMutableArray> paths = NSMutableArray::array();
    if (!indexSet)
        return paths;
    for (const NSRange& range : indexSet->ranges())
        for (NSUInteger row = range.location; row < range.location + range.length; ++row)
            paths->addObject(indexPathForRow_inSection(static_cast<NSInteger>(row), static_cast<NSInteger>(sectionIndex)));
    return paths;
}

void TableViewOperation::insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(UITableView*,
                                                                                                      NSString*,
                                                                                                      NSString*) {
    // TableViewIndexSetOperation does not override this either, so only the delete, insert and
    // refresh classes can be applied to a table.
    KZRaiseAbstract(this, "insertAndDeleteRowsInSectionsInTableView:childKey:childPersistentIdentifierKey:");
}

void TableViewOperation::insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(UITableView*,
                                                                                                NSUInteger, NSUInteger) {
    KZRaiseAbstract(this, "insertAndDeleteRowsInTableView:previousSectionIndex:currentSectionIndex:");
}

// Inserts and refreshes inherit this empty version, so a caller can pass one set through a mixed
// list of operations without checking their classes.
void TableViewOperation::addDeletedIndexesToSet(NSMutableIndexSet*) {}

Ref<NSString> TableViewOperation::descriptionWithLocale_indent(NSObject*, NSUInteger) { return description(); }

void TableViewIndexSetOperation::setIndexSet(NSIndexSet* indexSet) {
    // The copy matters because callers may pass a mutable set, as the comparison does with the
    // deletes it gathers; a later change to that set must not alter the operation.
    _indexSet = indexSet ? cast<NSIndexSet>(indexSet->copy()) : nullptr;
}

Ref<TableViewDeleteOperation> TableViewDeleteOperation::deleteOperationWithIndexSet_animation(
    NSIndexSet* indexSet, UITableViewRowAnimation animation) {
    Ref<TableViewDeleteOperation> operation = make<TableViewDeleteOperation>();
    operation->setIndexSet(indexSet);
    operation->setAnimation(animation);
    return operation;
}

void TableViewDeleteOperation::insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
    UITableView* tableView, NSString*, NSString*) {
    // Whole sections go, so their children need not be read and both keys are ignored.
    tableView->deleteSections_withRowAnimation(_indexSet, _animation);
}

void TableViewDeleteOperation::insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(
    UITableView* tableView, NSUInteger previousSectionIndex, NSUInteger) {
    // Paths use the section's index before the change. If a section moves from 3 to 2, its deleted
    // rows are still addressed in section 3.
    Ref<NSArray> ascending = indexPathsForSectionIndex_indexSet(previousSectionIndex, _indexSet);
    // Reversing the ascending paths turns rows 1, 2, 5 into 5, 2, 1.
    std::vector<id> descending(ascending->objects().rbegin(), ascending->objects().rend());
    Ref<NSArray> paths = make<NSArray>(std::move(descending));
    tableView->deleteRowsAtIndexPaths_withRowAnimation(paths, _animation);
}

// Adds to what the set already holds, so the positions of several deletes accumulate; a null set
// is ignored.
void TableViewDeleteOperation::addDeletedIndexesToSet(NSMutableIndexSet* set) {
    if (set)
        set->addIndexes(_indexSet);
}

Ref<NSString> TableViewDeleteOperation::description() {
    // The integration test compares this text with its Python model: going from ABCD to CADE gives
    // "delete (0-1)", so a change of wording must be made in both.
    return NSString::stringWithFormat(NS("delete %@"), _indexSet.get());
}

Ref<TableViewInsertOperation> TableViewInsertOperation::insertOperationWithIndexSet_animation(
    NSIndexSet* indexSet, UITableViewRowAnimation animation) {
    Ref<TableViewInsertOperation> operation = make<TableViewInsertOperation>();
    operation->setIndexSet(indexSet);
    operation->setAnimation(animation);
    return operation;
}

void TableViewInsertOperation::insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
    UITableView* tableView, NSString*, NSString*) {
    // The indexes are section positions in the current list, after the deletes of the same batch
    // have been taken into account.
    tableView->insertSections_withRowAnimation(_indexSet, _animation);
}

void TableViewInsertOperation::insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(
    UITableView* tableView, NSUInteger, NSUInteger currentSectionIndex) {
    // Rows go in at the section's index after the change, the counterpart of the delete, which
    // uses the index before it.
    tableView->insertRowsAtIndexPaths_withRowAnimation(indexPathsForSectionIndex_indexSet(currentSectionIndex, _indexSet),
                                                       _animation);
}

Ref<NSString> TableViewInsertOperation::description() {
    return NSString::stringWithFormat(NS("insert %@"), _indexSet.get());
}

Ref<TableViewRefreshOperation>
TableViewRefreshOperation::refreshOperationWithPreviousIndex_currentIndex_previousItem_currentItem_outAnimation_inAnimation(
    NSUInteger previousIndex, NSUInteger currentIndex, NSObject* previousItem, NSObject* currentItem,
    UITableViewRowAnimation outAnimation, UITableViewRowAnimation inAnimation) {
    Ref<TableViewRefreshOperation> operation = make<TableViewRefreshOperation>();
    operation->setIndexes_items_animations(previousIndex, currentIndex, previousItem, currentItem, outAnimation,
                                           inAnimation);
    return operation;
}

// Shared by the factory above and the comparison, which fills objects it has made in a block. The
// items are kept because their children are read only when the refresh is applied to a section.
void TableViewRefreshOperation::setIndexes_items_animations(NSUInteger previousIndex, NSUInteger currentIndex,
                                                             NSObject* previousItem, NSObject* currentItem,
                                                             UITableViewRowAnimation outAnimation,
                                                             UITableViewRowAnimation inAnimation) {
    _previousIndex = previousIndex;
    _currentIndex = currentIndex;
    _previousItem = previousItem;
    _currentItem = currentItem;
    // These animate the deletes and inserts among the item's children; the refreshed item itself
    // is not animated.
    _outAnimation = outAnimation;
    _inAnimation = inAnimation;
}

namespace {

// The item's children with their identifiers: those the item keeps, else read into `read`.
const IdentifiedItems& identifiedChildren(NSObject* item, NSString* childKey, NSString* identifierKey,
                                          IdentifiedItems& read) {
    // The result refers either to the item's own kept list or to `read`, so both must outlive its
    // use. A null item, or a keeper that answers null for these keys, falls through to reading.
    if (auto* keeper = dynamic_cast<KeepsIdentifiedChildren*>(item))
        if (const IdentifiedItems* kept = keeper->identifiedChildren(childKey, identifierKey))
            return *kept;
    read = IdentifiedItems(cast<NSArray>(item ? item->valueForKey(childKey).get() : nullptr), identifierKey);
    return read;
}

}  // namespace

void TableViewRefreshOperation::insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
    UITableView* tableView, NSString* childKey, NSString* childPersistentIdentifierKey) {
    // Separate storage for each side, declared first so that it outlives the references below. The
    // counts passed to the comparison are the lists' own, so its handling of rows shown but not
    // passed adds nothing here.
    IdentifiedItems previousRead, currentRead;
    const IdentifiedItems& previousChildren =
        identifiedChildren(_previousItem, childKey, childPersistentIdentifierKey, previousRead);
    const IdentifiedItems& currentChildren =
        identifiedChildren(_currentItem, childKey, childPersistentIdentifierKey, currentRead);
    // A refresh of a row does nothing but show in the log.
    Ref<NSArray> operations = tableViewOperationsForIdentifiedItems(previousChildren, currentChildren,
                                                                    previousChildren.count(), currentChildren.count(),
                                                                    _outAnimation, _inAnimation, debugLoggingEnabled());
    // The comparison's order is kept. Refreshes among these operations do nothing at row level, so
    // the descent ends after one level.
    for (const id& object : operations->objects()) {
        auto* operation = static_cast<TableViewOperation*>(object.get());
        // The comparison above may itself have turned logging on; the refreshes were then already
        // left out, and only deletes and inserts are logged this time.
        if (debugLoggingEnabled())
            NSLog(NS("DebugTableViewOperations: OutlineController: refresh %u -> %u operation=%@"), _previousIndex,
                  _currentIndex, operation);
        // Both indexes are passed and each operation picks its own: for "refresh 3 -> 2", rows are
        // deleted from section 3 and inserted into section 2.
        operation->insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(tableView, _previousIndex,
                                                                                           _currentIndex);
    }
}

void TableViewRefreshOperation::insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(UITableView*,
                                                                                                       NSUInteger,
                                                                                                       NSUInteger) {}

Ref<NSString> TableViewRefreshOperation::description() {
    // The previous position comes first: going from ABCD to CADE, C gives "refresh 2 -> 0".
    return NSString::stringWithFormat(NS("refresh %lu -> %lu"), _previousIndex, _currentIndex);
}
