#pragma once
// The grid of the document picker: store items (documents and groups) as tiles in a fixed
// number of columns, sorted by date or by name, scrolling vertically. The cell size comes from
// the main view's full-screen content area, not from the grid's own bounds, so tiles keep their
// size while toolbars come and go. Only items whose cells meet the visible rectangle get a tile,
// from two pools (documents, groups) of one screen plus one row that never grow; scrolling only
// moves tiles and hands the ones that left the screen to the items that came in.
//
// Items come and go in two steps each (start: the tile shrinks or appears shrunken in its new
// cell; finish: it grows back, or the gap closes). A rotation cross-fades the old pools into new
// ones. A tap on a tile's preview or name, and the hold on a preview that starts a drag, go to
// the delegate.
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIGestureRecognizer.h"
#include "platform/UIKit/UIScrollView.h"
#include "ui-library/iPad/YJIDocumentPickerFileItemView.h"
#include "ui-library/iPad/YJIDocumentPickerGroupItemView.h"

class TQSDocumentStoreItem;
class TQSDocumentStoreFileItem;
class YJIDocumentPickerScrollView;
class YJIDragGestureRecognizer;

class YJIDocumentPickerScrollViewDelegate : public UIScrollViewDelegate {
public:
    // Area 0: the preview; 1: the name and date.
    virtual void documentPickerScrollView_itemViewTapped_inArea(YJIDocumentPickerScrollView*, YJIDocumentPickerItemView*,
                                                                NSInteger) {}
    // Every state change of the hold-to-drag recognizer.
    virtual void documentPickerScrollView_dragWithRecognizer(YJIDocumentPickerScrollView*, YJIDragGestureRecognizer*) {}
};

enum YJIDocumentPickerItemSort : NSInteger {
    YJIDocumentPickerItemSortByDate = 0,
    YJIDocumentPickerItemSortByName = 1,
};

class YJIDocumentPickerScrollView : public UIScrollView, public UIGestureRecognizerDelegate {
    VORN_DECLARE_CLASS(YJIDocumentPickerScrollView)
public:
    static constexpr CGFloat Margin = 35;
    static constexpr CGFloat ColumnGap = 28;
    static constexpr CGFloat RowGap = 27;
    static constexpr NSTimeInterval DragHoldDuration = 0.5;

    explicit YJIDocumentPickerScrollView(CGRect frame = CGRectZero);
    ~YJIDocumentPickerScrollView() override;

    // Columns (width) by visible rows (height): 4 by 3.2 in landscape, 3 by 3.175 in portrait.
    static CGSize _gridSizeForLandscape(bool landscape);

    YJIDocumentPickerScrollViewDelegate* pickerDelegate() const;

    bool landscape() const { return _landscape; }
    void setLandscape(bool landscape);
    bool ubiquityEnabled() const { return _ubiquityEnabled; }
    void setUbiquityEnabled(bool enabled);
    bool isEditing() const { return _isEditing; }
    void setEditing_animated(bool editing, bool animated);
    NSInteger itemSort() const { return _itemSort; }
    void setItemSort(NSInteger sort);
    TQSDocumentStoreItem* draggingDestinationItem() const { return _draggingDestinationItem.get(); }
    void setDraggingDestinationItem(TQSDocumentStoreItem* item);

    NSSet* items() const { return _items.get(); }
    NSSet* itemsBeingAdded() const { return _itemsBeingAdded.get(); }
    NSSet* itemsBeingRemoved() const { return _itemsBeingRemoved.get(); }
    NSArray* sortedItems() const { return _sortedItems.get(); }
    NSArray* fileItemViews() const { return _fileItemViews.get(); }
    NSArray* groupItemViews() const { return _groupItemViews.get(); }
    NSArray* itemViewsForPreviousOrientation() const { return _itemViewsForPreviousOrientation.get(); }
    YJIDragGestureRecognizer* startDragRecognizer() const { return _holdToDragRecognizer.get(); }

    void sortItems();
    void startAddingItems(NSSet* items);
    void finishAddingItems(NSSet* items);
    void startRemovingItems(NSSet* items);
    void finishRemovingItems(NSSet* items);
    void startIgnoringItemForLayout(TQSDocumentStoreItem* item);
    void stopIgnoringItemForLayout(TQSDocumentStoreItem* item);

    // The item's cell in content coordinates; zero without one.
    CGRect frameForItem(TQSDocumentStoreItem* item);
    YJIDocumentPickerItemView* itemViewForItem(TQSDocumentStoreItem* item);
    YJIDocumentPickerFileItemView* fileItemViewForFileItem(TQSDocumentStoreFileItem* item);
    YJIDocumentPickerItemView* itemViewHitInPreviewAreaByRecognizer(UIGestureRecognizer* recognizer);
    YJIDocumentPickerFileItemView* fileItemViewHitInPreviewAreaByRecognizer(UIGestureRecognizer* recognizer);
    // Of the items in the set that have tiles, the one whose cell shows most of the visible height.
    TQSDocumentStoreItem* preferredVisibleItemFromSet(NSSet* items);
    void previewsUpdatedForFileItem(TQSDocumentStoreFileItem* item);
    void scrollItemToVisible_animated(TQSDocumentStoreItem* item, bool animated);
    void scrollItemsToVisible_animated(NSArray* items, bool animated);

    void willRotateWithDuration(NSTimeInterval duration);
    void didRotate();

    void layoutSubviews() override;
    void willMoveToWindow(UIWindow* window) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;

    void _itemViewTapped(UIGestureRecognizer* recognizer);
    void _startDragRecognizer(UIGestureRecognizer* recognizer);

protected:
    // Scrolling shows other cells: lay out again.
    void didChangeContentOffset() override { setNeedsLayout(); }

private:
    struct Metrics {
        NSInteger columns = 0;
        CGFloat itemWidth = 0;
        CGFloat itemHeight = 0;
        bool empty() const { return itemWidth <= 0 || itemHeight <= 0; }
    };
    // Also sets the content size and inset and keeps the offset within its bounds.
    Metrics layoutMetrics();
    CGRect frameAtPosition(const Metrics& metrics, NSUInteger position) const;
    CGRect visibleRect() const;
    CGFloat maximumOffsetY() const;
    Ref<NSMutableArray> makePool(const Class* tileClass, NSInteger count);
    void eachTile(const std::function<void(YJIDocumentPickerItemView*)>& work) const;
    void setItemsShrunken(NSSet* items, bool shrunken);

    bool _landscape = false;
    bool _ubiquityEnabled = false;
    Ref<NSMutableSet> _items = NSMutableSet::set();
    Ref<NSArray> _sortedItems = NSArray::array();
    Ref<TQSDocumentStoreItem> _draggingDestinationItem;
    Ref<NSMutableSet> _itemsBeingAdded = NSMutableSet::set();
    Ref<NSMutableSet> _itemsBeingRemoved = NSMutableSet::set();
    Ref<NSMutableSet> _itemsIgnoredForLayout = NSMutableSet::set();
    bool _isAnimatingRotationChange = false;
    bool _isEditing = false;
    NSInteger _itemSort = YJIDocumentPickerItemSortByDate;
    Ref<NSArray> _itemViewsForPreviousOrientation;
    Ref<NSMutableArray> _fileItemViews;
    Ref<NSMutableArray> _groupItemViews;
    Ref<YJIDragGestureRecognizer> _holdToDragRecognizer;
    NSTimeInterval _rotationDuration = 0;
};
