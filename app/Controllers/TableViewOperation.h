#pragma once
// The steps that animate a table from one list of items to the next. Two lists are compared by
// the persistent identifiers of their items: an item of the previous list whose identifier is
// gone, or which moved in front of an item that stays, is deleted; an item of the current list
// without a surviving counterpart is inserted; an item present in both is refreshed, which at
// section level compares the section's rows the same way.
//
// The comparison keeps the survivors' relative order, so the deletes and inserts it answers,
// applied in one batch of table updates, turn the previous list into the current one. The
// identifiers within one list must be distinct; an item whose identifier is null is never matched.
#include "app/Controllers/IdentifiedItems.h"
#include "foundation/Base/TQObject.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/UIKit/UITableView.h"

class TableViewOperation : public TQObject {
    VORN_DECLARE_CLASS(TableViewOperation)
public:
    // The ordered operations that take a table from the previous items to the current ones: the
    // refreshes from the highest current index down, then the deletes, then the inserts in
    // ascending position. The two counts are what the table shows before and after the change;
    // they matter only when one of the lists is empty (the table's rows were not passed).
    static Ref<NSArray> tableViewOperationsForPreviousItems_currentItems_persistentIdentifierKey_numberOfPreviousItems_numberOfCurrentItems_outAnimation_inAnimation(
        NSArray* previousItems, NSArray* currentItems, NSString* persistentIdentifierKey, NSUInteger numberOfPreviousItems,
        NSUInteger numberOfCurrentItems, UITableViewRowAnimation outAnimation, UITableViewRowAnimation inAnimation);

    // The same for two lists read already; without the refreshes, for a caller that has no use
    // for them, when withRefreshes is false.
    static Ref<NSArray> tableViewOperationsForIdentifiedItems(const IdentifiedItems& previousItems,
                                                              const IdentifiedItems& currentItems,
                                                              NSUInteger numberOfPreviousItems,
                                                              NSUInteger numberOfCurrentItems,
                                                              UITableViewRowAnimation outAnimation,
                                                              UITableViewRowAnimation inAnimation, bool withRefreshes);

    // The (row, section) paths of the set's positions in ascending order, all in the section.
    static Ref<NSArray> indexPathsForSectionIndex_indexSet(NSUInteger sectionIndex, NSIndexSet* indexSet);

    // Whether comparisons and the list screen log what they do. Off until the preference
    // "DebugTableViewOperations" is read as on by a comparison; then on for the rest of the run.
    static bool debugLoggingEnabled();

    // Applies the operation to whole sections; a refresh compares the rows of the two sections,
    // read through the child key, by the child identifier key (as a section that keeps its
    // children read answers them, see KeepsIdentifiedChildren).
    virtual void insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
        UITableView* tableView, NSString* childKey, NSString* childPersistentIdentifierKey);
    // Applies the operation to the rows of one section: deletes at the previous section index,
    // inserts at the current one; a refresh of a kept row does nothing.
    virtual void insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(UITableView* tableView,
                                                                                         NSUInteger previousSectionIndex,
                                                                                         NSUInteger currentSectionIndex);
    // A delete adds its positions; nothing else adds any.
    virtual void addDeletedIndexesToSet(NSMutableIndexSet* set);

    // The operation's description, whatever the locale and level, so lists of operations log
    // one line each.
    Ref<NSString> descriptionWithLocale_indent(NSObject* locale, NSUInteger level) override;
};

class TableViewIndexSetOperation : public TableViewOperation {
    VORN_DECLARE_CLASS(TableViewIndexSetOperation)
public:
    NSIndexSet* indexSet() const { return _indexSet; }
    void setIndexSet(NSIndexSet* indexSet);
    UITableViewRowAnimation animation() const { return _animation; }
    void setAnimation(UITableViewRowAnimation animation) { _animation = animation; }

protected:
    Ref<NSIndexSet> _indexSet;
    UITableViewRowAnimation _animation = UITableViewRowAnimationFade;
};

// Positions in the previous list.
class TableViewDeleteOperation : public TableViewIndexSetOperation {
    VORN_DECLARE_CLASS(TableViewDeleteOperation)
public:
    static Ref<TableViewDeleteOperation> deleteOperationWithIndexSet_animation(NSIndexSet* indexSet,
                                                                              UITableViewRowAnimation animation);

    void insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
        UITableView* tableView, NSString* childKey, NSString* childPersistentIdentifierKey) override;
    // Rows go to the table in descending order.
    void insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(UITableView* tableView,
                                                                                 NSUInteger previousSectionIndex,
                                                                                 NSUInteger currentSectionIndex) override;
    void addDeletedIndexesToSet(NSMutableIndexSet* set) override;
    Ref<NSString> description() override;
};

// Positions in the current list.
class TableViewInsertOperation : public TableViewIndexSetOperation {
    VORN_DECLARE_CLASS(TableViewInsertOperation)
public:
    static Ref<TableViewInsertOperation> insertOperationWithIndexSet_animation(NSIndexSet* indexSet,
                                                                              UITableViewRowAnimation animation);

    void insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
        UITableView* tableView, NSString* childKey, NSString* childPersistentIdentifierKey) override;
    void insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(UITableView* tableView,
                                                                                 NSUInteger previousSectionIndex,
                                                                                 NSUInteger currentSectionIndex) override;
    Ref<NSString> description() override;
};

// An item present in both lists.
class TableViewRefreshOperation : public TableViewOperation {
    VORN_DECLARE_CLASS(TableViewRefreshOperation)
public:
    static Ref<TableViewRefreshOperation> refreshOperationWithPreviousIndex_currentIndex_previousItem_currentItem_outAnimation_inAnimation(
        NSUInteger previousIndex, NSUInteger currentIndex, NSObject* previousItem, NSObject* currentItem,
        UITableViewRowAnimation outAnimation, UITableViewRowAnimation inAnimation);

    NSUInteger previousIndex() const { return _previousIndex; }
    NSUInteger currentIndex() const { return _currentIndex; }
    NSObject* previousItem() const { return _previousItem; }
    NSObject* currentItem() const { return _currentItem; }
    UITableViewRowAnimation outAnimation() const { return _outAnimation; }
    UITableViewRowAnimation inAnimation() const { return _inAnimation; }

    void insertAndDeleteRowsInSectionsInTableView_childKey_childPersistentIdentifierKey(
        UITableView* tableView, NSString* childKey, NSString* childPersistentIdentifierKey) override;
    void insertAndDeleteRowsInTableView_previousSectionIndex_currentSectionIndex(UITableView* tableView,
                                                                                 NSUInteger previousSectionIndex,
                                                                                 NSUInteger currentSectionIndex) override;
    Ref<NSString> description() override;

private:
    // The comparison makes its refreshes together in blocks (ObjectBlock) and fills them in.
    friend class TableViewOperation;
    void setIndexes_items_animations(NSUInteger previousIndex, NSUInteger currentIndex, NSObject* previousItem,
                                     NSObject* currentItem, UITableViewRowAnimation outAnimation,
                                     UITableViewRowAnimation inAnimation);

    UITableViewRowAnimation _outAnimation = UITableViewRowAnimationFade;
    UITableViewRowAnimation _inAnimation = UITableViewRowAnimationFade;
    NSUInteger _previousIndex = 0;
    NSUInteger _currentIndex = 0;
    id _previousItem;
    id _currentItem;
};
