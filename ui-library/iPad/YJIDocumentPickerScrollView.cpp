/*
 * Lays out document items as a scrolling grid of reusable tiles, one pool for files and one for
 * groups. Changes to the items, their order or the drop target request a layout, which computes
 * the cell size, keeps tiles whose items are still in view and hands spare ones to newly visible
 * items. The pools exist only after setLandscape. A rotation runs as willRotateWithDuration,
 * setLandscape, then didRotate, and items come and go through start and finish pairs. Taps and
 * drags are passed on to the delegate.
 */
#include "ui-library/iPad/YJIDocumentPickerScrollView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "file-store/DocumentStore/TQSDocumentStoreFileItem.h"
#include "file-store/DocumentStore/TQSDocumentStoreGroupItem.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIAccessibility.h"
#include "platform/UIKit/UITapGestureRecognizer.h"
#include "ui-library/iPad/YJIMainViewController.h"
#include "ui-library/iPad/YJIMainViewControllerBackgroundView.h"
#include "ui-library/iPad/YJISingleDocumentCalls.h"
#include "ui-toolkit/Extensions/UIGestureRecognizer+YJIExtensions.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Gestures/YJIDragGestureRecognizer.h"

// The selector names registered below are the strings given to the recognizers in makePool and
// willMoveToWindow, so the two places must be changed together.
VORN_DEFINE_CLASS(YJIDocumentPickerScrollView, UIScrollView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool pickerScrollViewActionsRegistered =
    registerMethod<&YJIDocumentPickerScrollView::_itemViewTapped>(YJIDocumentPickerScrollView::classObject(),
                                                                  "_itemViewTapped:") &&
    registerMethod<&YJIDocumentPickerScrollView::_startDragRecognizer>(YJIDocumentPickerScrollView::classObject(),
                                                                       "_startDragRecognizer:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Newest first, then by name as people read numbers in names.
NSComparisonResult compareByDate(TQSDocumentStoreItem* a, TQSDocumentStoreItem* b) {
    Ref<NSDate> dateA = a->date();
    Ref<NSDate> dateB = b->date();
    if (dateA && dateB) {
        // The operands are swapped to put the newest first: with a at 1000 and b at 2000, b
        // compared with a is descending, so a goes after b.
        NSComparisonResult byDate = dateB->compare(dateA.get());
        if (byDate != NSOrderedSame)
            return byDate;
    } else if (dateA || dateB) {
        // An item with a date goes before one without, whichever side it is on, which keeps the
        // order consistent for the sort.
        return dateA ? NSOrderedAscending : NSOrderedDescending;
    }
    return a->name()->localizedStandardCompare(b->name().get());
}

NSComparisonResult compareByName(TQSDocumentStoreItem* a, TQSDocumentStoreItem* b) {
    return a->name()->localizedStandardCompare(b->name().get());
}

// One animation of the rotation's duration, or of the platform's default without one.
void animateWithRotationDuration(NSTimeInterval duration, const std::function<void()>& animations) {
    UIView::beginAnimations_context(nullptr, nullptr);
    if (duration > 0)
        UIView::setAnimationDuration(duration);
    // The block runs before this function returns, so callers may capture their locals by
    // reference.
    animations();
    UIView::commitAnimations();
}

YJIDocumentPickerItemView* tileAt(NSArray* tiles, NSUInteger index) {
    return cast<YJIDocumentPickerItemView>(tiles->objectAtIndex(index));
}

}  // namespace

// No tiles are made here. The pools stay null until the first setLandscape, and the code that
// walks them allows for that.
YJIDocumentPickerScrollView::YJIDocumentPickerScrollView(CGRect frame) : UIScrollView(frame) {
    setShowsVerticalScrollIndicator(true);
    setShowsHorizontalScrollIndicator(false);
    setAlwaysBounceVertical(true);
}

YJIDocumentPickerScrollView::~YJIDocumentPickerScrollView() {
    // The recognizer's delegate is this view, so the link is cut in case something else still
    // holds the recognizer.
    if (_holdToDragRecognizer)
        _holdToDragRecognizer->delegate = nullptr;
}

YJIDocumentPickerScrollViewDelegate* YJIDocumentPickerScrollView::pickerDelegate() const {
    // This is null when there is no delegate or it is of another type, so callers check the result
    // before using it.
    return dynamic_cast<YJIDocumentPickerScrollViewDelegate*>(delegate());
}

// The width is the number of columns and the height the number of rows that fit the full area. The
// fraction leaves part of a further row in sight.
CGSize YJIDocumentPickerScrollView::_gridSizeForLandscape(bool landscape) {
    return landscape ? CGSizeMake(4, 3.2) : CGSizeMake(3, 3.175);
}

// Metrics and cells

YJIDocumentPickerScrollView::Metrics YJIDocumentPickerScrollView::layoutMetrics() {
    // This does more than measure: it also updates the content size, the inset and the offset.
    // Since frameForItem calls it as well, merely asking for a frame can move the scroll position.
    // Each setter is called only when its value differs, so repeated calls settle.
    CGSize grid = _gridSizeForLandscape(_landscape);
    Metrics metrics;
    metrics.columns = static_cast<NSInteger>(grid.width);
    CGSize area = CGSizeZero;
    if (YJIMainViewController* main = YJISingleDocumentMainViewController())
        if (YJIMainViewControllerBackgroundView* background = main->backgroundView())
            area = background->contentViewFullScreenBounds().size;
    CGFloat columns = metrics.columns;
    // With 4 columns, two margins and three gaps come off the width before the rest is divided by
    // 4.
    metrics.itemWidth = (area.width - 2 * Margin - ColumnGap * (columns - 1)) / columns;
    // In landscape one margin and three row gaps come off the height and the rest is divided by
    // 3.2, which leaves room for three full rows and about a fifth of the fourth.
    metrics.itemHeight = std::ceil((area.height - Margin - RowGap * std::floor(grid.height)) / grid.height);
    // Returning here leaves the content size, inset and offset as they were.
    if (metrics.empty())
        return metrics;

    // The division rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. Items ignored for
    // layout are counted too, so ignoring one does not shorten the content.
    NSUInteger rows = (_sortedItems->count() + metrics.columns - 1) / metrics.columns;
    // The check for zero rows matters because rows is unsigned, and rows - 1 would wrap round to a
    // huge number in an empty grid.
    CGFloat height = rows ? rows * metrics.itemHeight + (rows - 1) * RowGap : 0;
    CGSize contentSize = CGSizeMake(area.width - 2 * Margin, height);
    if (contentSize.width != this->contentSize().width || contentSize.height != this->contentSize().height)
        setContentSize(contentSize);
    UIEdgeInsets inset = UIEdgeInsetsMake(Margin, Margin, Margin, Margin);
    if (!UIEdgeInsetsEqualToEdgeInsets(inset, contentInset()))
        setContentInset(inset);
    CGPoint offset = contentOffset();
    // The content size must be set before this, because maximumOffsetY reads it. The lower limit
    // is -Margin, where the top inset puts the first row at rest.
    CGFloat clamped = std::clamp(offset.y, -Margin, maximumOffsetY());
    if (clamped != offset.y)
        setContentOffset(CGPointMake(offset.x, clamped));
    return metrics;
}

CGFloat YJIDocumentPickerScrollView::maximumOffsetY() const {
    // Content 1000 high in bounds of 600 can scroll to 400 plus one Margin, which shows the margin
    // below the last row. Content that fits with both margins gives -Margin, so the result is
    // never below the lower limit of the clamps that use it.
    return std::max<CGFloat>(contentSize().height - bounds().size.height + 2 * Margin, 0) - Margin;
}

CGRect YJIDocumentPickerScrollView::frameAtPosition(const Metrics& metrics, NSUInteger position) const {
    // The metrics must not be empty, as columns is a divisor; callers check that first. Position 5
    // in 3 columns is column 2 of row 1, both counted from 0.
    NSUInteger column = position % metrics.columns;
    NSUInteger row = position / metrics.columns;
    // Each origin is computed from the unrounded pitch and only then floored, so rounding errors
    // do not add up across the grid.
    CGRect cell = CGRectMake(std::floor((metrics.itemWidth + ColumnGap) * column),
                             std::floor((metrics.itemHeight + RowGap) * row), metrics.itemWidth, metrics.itemHeight);
    // The origin is already whole, so this only rounds the size up: a width of 200.4 becomes 201.
    return CGRectIntegral(cell);
}

// The rectangle is in content coordinates, the same ones the cells use, so the two can be
// intersected directly.
CGRect YJIDocumentPickerScrollView::visibleRect() const { return CGRectMake(contentOffset().x, contentOffset().y,
                                                                            bounds().size.width, bounds().size.height); }

// An empty rectangle means that the item has no cell: it is null, ignored for layout, not in the
// grid, or the metrics are empty.
CGRect YJIDocumentPickerScrollView::frameForItem(TQSDocumentStoreItem* item) {
    if (!item || _itemsIgnoredForLayout->containsObject(item))
        return CGRectZero;
    Metrics metrics = layoutMetrics();
    if (metrics.empty())
        return CGRectZero;
    NSUInteger position = 0;
    for (NSObject* object : *_sortedItems) {
        if (object == item)
            return frameAtPosition(metrics, position);
        // Ignored items take up no position, so those after them close up: if the first item is
        // ignored, the second gets position 0.
        if (!_itemsIgnoredForLayout->containsObject(object))
            ++position;
    }
    return CGRectZero;
}

// Layout

void YJIDocumentPickerScrollView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    Metrics metrics = layoutMetrics();
    if (metrics.empty())
        return;
    YJIWithAnimationsDisabledIf(_isAnimatingRotationChange, [&] {
        // Every tile starts out as spare. Those whose items are still in view are taken off these
        // lists, and what remains can be reused.
        std::vector<Ref<YJIDocumentPickerItemView>> spareFiles;
        std::vector<Ref<YJIDocumentPickerItemView>> spareGroups;
        if (_fileItemViews)
            for (NSObject* tile : *_fileItemViews)
                spareFiles.emplace_back(cast<YJIDocumentPickerItemView>(tile));
        if (_groupItemViews)
            for (NSObject* tile : *_groupItemViews)
                spareGroups.emplace_back(cast<YJIDocumentPickerItemView>(tile));
        auto takeSpare = [](std::vector<Ref<YJIDocumentPickerItemView>>& spare, YJIDocumentPickerItemView* tile) {
            auto found = std::find_if(spare.begin(), spare.end(), [&](const auto& t) { return t.get() == tile; });
            if (found != spare.end())
                spare.erase(found);
        };

        CGRect visible = visibleRect();
        // Items without a tile wait until the whole list has been walked. Serving them at once
        // could take a tile that an item further on still shows.
        std::vector<TQSDocumentStoreItem*> needingTiles;
        NSUInteger position = 0;
        for (NSObject* object : *_sortedItems) {
            auto* item = cast<TQSDocumentStoreItem>(object);
            CGRect cell = frameAtPosition(metrics, position);
            if (CGRectIntersectsRect(cell, visible)) {
                if (YJIDocumentPickerItemView* tile = itemViewForItem(item)) {
                    // The tile is in just one of the lists, and takeSpare leaves a list alone when
                    // it does not find the tile there.
                    takeSpare(spareFiles, tile);
                    takeSpare(spareGroups, tile);
                    tile->setFrame(cell);
                } else {
                    needingTiles.push_back(item);
                }
            }
            // An ignored item does not advance the position, so the next item is placed in the
            // same cell.
            if (!_itemsIgnoredForLayout->containsObject(item))
                ++position;
        }

        bool scrolling = isDragging() || isDecelerating();
        for (TQSDocumentStoreItem* item : needingTiles) {
            auto& spare = item->isKindOfClass(TQSDocumentStoreFileItem::classObject()) ? spareFiles : spareGroups;
            // Without a spare tile of its kind the item stays without one in this pass. The loop
            // goes on because the other kind may still have some.
            if (spare.empty())
                continue;
            Ref<YJIDocumentPickerItemView> tile = spare.back();
            spare.pop_back();
            // A reused tile must appear in its new cell at once and not slide over from the one it
            // had before.
            YJIWithoutAnimating([&] {
                tile->setHidden(false);
                tile->setFrame(frameForItem(item));
                // An item between startAddingItems and finishAddingItems gets its tile shrunken,
                // and finishAddingItems then restores it.
                tile->setShrunken(_itemsBeingAdded->containsObject(item));
                // Tiles from a new pool have not been told about editing by makePool, so they
                // learn of it here.
                tile->setEditing_animated(_isEditing, false);
            });
            YJIWithAnimationsDisabledIf(scrolling, [&] { tile->setItem(item); });
        }

        if (_fileItemViews)
            for (NSObject* object : *_fileItemViews) {
                auto* tile = cast<YJIDocumentPickerFileItemView>(object);
                // The states are set after the tiles have their items, because they depend on
                // them. The drop target is tested first, so an item that is both target and source
                // shows as target.
                NSInteger state = YJIDocumentPickerItemViewNotDragging;
                if (!tile->isHidden() && tile->item()) {
                    if (tile->item() == _draggingDestinationItem.get())
                        state = YJIDocumentPickerItemViewDropTarget;
                    else if (tile->fileItem()->draggingSource())
                        state = YJIDocumentPickerItemViewDraggingSource;
                }
                tile->setDraggingState(state);
            }

        // The tiles still on these lists belong to no visible cell, so they are hidden and made
        // ready for a later pass.
        for (auto* spare : {&spareFiles, &spareGroups})
            for (const Ref<YJIDocumentPickerItemView>& tile : *spare) {
                tile->setHidden(true);
                tile->prepareForReuse();
            }
    });
}

// Items

void YJIDocumentPickerScrollView::setItemSort(NSInteger sort) {
    _itemSort = sort;
    sortItems();
}

void YJIDocumentPickerScrollView::sortItems() {
    std::vector<TQSDocumentStoreItem*> sorted;
    for (NSObject* object : *_items)
        sorted.push_back(cast<TQSDocumentStoreItem>(object));
    // Any sort value other than the one for names sorts by date.
    auto compare = _itemSort == YJIDocumentPickerItemSortByName ? compareByName : compareByDate;
    // Only a strictly ascending result counts as less, as the standard sort requires; equal items
    // must answer false in both directions.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](TQSDocumentStoreItem* a, TQSDocumentStoreItem* b) { return compare(a, b) == NSOrderedAscending; });
    Ref<NSMutableArray> result = NSMutableArray::array();
    for (TQSDocumentStoreItem* item : sorted)
        result->addObject(item);
    // An unchanged order asks for no layout. Callers that need one anyway, such as
    // startAddingItems, request it themselves.
    if (result->isEqualToArray(_sortedItems.get()))
        return;
    _sortedItems = result.get();
    setNeedsLayout();
}

void YJIDocumentPickerScrollView::setItemsShrunken(NSSet* items, bool shrunken) {
    // Only items that have a tile now are affected. Those that get one later take their state from
    // the layout.
    for (NSObject* item : *items)
        if (YJIDocumentPickerItemView* tile = itemViewForItem(cast<TQSDocumentStoreItem>(item)))
            tile->setShrunken(shrunken);
}

void YJIDocumentPickerScrollView::startAddingItems(NSSet* items) {
    _items->unionSet(items);
    // The items are marked before the layout runs, so that their new tiles start out shrunken.
    _itemsBeingAdded->unionSet(items);
    sortItems();
    setNeedsLayout();
}

void YJIDocumentPickerScrollView::finishAddingItems(NSSet* items) {
    _itemsBeingAdded->minusSet(items);
    setItemsShrunken(items, false);
    UIAccessibilityPostNotification(UIAccessibilityLayoutChangedNotification, nullptr);
}

void YJIDocumentPickerScrollView::startRemovingItems(NSSet* items) {
    // The items stay in the grid until finishRemovingItems, so their neighbours do not close up
    // while the tiles are shrunken.
    _itemsBeingRemoved->unionSet(items);
    setItemsShrunken(items, true);
}

void YJIDocumentPickerScrollView::finishRemovingItems(NSSet* items) {
    // The tiles are restored before the next layout, while they can still be found by their items;
    // afterwards they may show something else.
    setItemsShrunken(items, false);
    _itemsBeingRemoved->minusSet(items);
    _items->minusSet(items);
    sortItems();
    setNeedsLayout();
    UIAccessibilityPostNotification(UIAccessibilityLayoutChangedNotification, nullptr);
}

void YJIDocumentPickerScrollView::startIgnoringItemForLayout(TQSDocumentStoreItem* item) {
    // This does not request a layout itself, so the remaining items close up only when the next
    // one runs.
    _itemsIgnoredForLayout->addObject(item);
}

void YJIDocumentPickerScrollView::stopIgnoringItemForLayout(TQSDocumentStoreItem* item) {
    _itemsIgnoredForLayout->removeObject(item);
}

void YJIDocumentPickerScrollView::setDraggingDestinationItem(TQSDocumentStoreItem* item) {
    if (_draggingDestinationItem.get() == item)
        return;
    // Null clears the target. The layout requested here is what changes the dragging state of the
    // tiles.
    _draggingDestinationItem = item;
    setNeedsLayout();
}

// Tiles

void YJIDocumentPickerScrollView::eachTile(const std::function<void(YJIDocumentPickerItemView*)>& work) const {
    // Hidden tiles are visited too, but tiles of the previous orientation are not, since
    // willRotateWithDuration takes them out of the pools.
    for (NSArray* pool : {_fileItemViews.get(), _groupItemViews.get()})
        if (pool)
            for (NSObject* tile : *pool)
                work(cast<YJIDocumentPickerItemView>(tile));
}

void YJIDocumentPickerScrollView::setUbiquityEnabled(bool enabled) {
    if (_ubiquityEnabled == enabled)
        return;
    _ubiquityEnabled = enabled;
    // Tiles made later get the value from makePool.
    eachTile([&](YJIDocumentPickerItemView* tile) { tile->setUbiquityEnabled(enabled); });
}

void YJIDocumentPickerScrollView::setEditing_animated(bool editing, bool animated) {
    _isEditing = editing;
    eachTile([&](YJIDocumentPickerItemView* tile) { tile->setEditing_animated(editing, animated); });
}

YJIDocumentPickerItemView* YJIDocumentPickerScrollView::itemViewForItem(TQSDocumentStoreItem* item) {
    YJIDocumentPickerItemView* found = nullptr;
    eachTile([&](YJIDocumentPickerItemView* tile) {
        // Without the test for a null item, an empty tile would match it. An item out of view
        // usually has no tile, so callers must expect null.
        if (!found && item && tile->item() == item)
            found = tile;
    });
    return found;
}

YJIDocumentPickerFileItemView* YJIDocumentPickerScrollView::fileItemViewForFileItem(TQSDocumentStoreFileItem* item) {
    if (_fileItemViews && item)
        for (NSObject* tile : *_fileItemViews)
            if (cast<YJIDocumentPickerItemView>(tile)->item() == item)
                return cast<YJIDocumentPickerFileItemView>(tile);
    return nullptr;
}

namespace {

YJIDocumentPickerItemView* tileHitInPreview(NSArray* pool, UIGestureRecognizer* recognizer) {
    if (!pool)
        return nullptr;
    for (NSUInteger index = 0; index < pool->count(); ++index) {
        YJIDocumentPickerItemView* tile = tileAt(pool, index);
        // A hidden tile keeps the frame it last had, so it could otherwise be hit in a place where
        // nothing is shown.
        if (tile->isHidden())
            continue;
        YJIDocumentPreviewView* preview = tile->previewView();
        if (preview->hitTest_withEvent(recognizer->locationInView(preview), nullptr))
            return tile;
    }
    return nullptr;
}

}  // namespace

YJIDocumentPickerItemView* YJIDocumentPickerScrollView::itemViewHitInPreviewAreaByRecognizer(UIGestureRecognizer* recognizer) {
    // Files are tried before groups, and within a pool the first hit wins.
    if (YJIDocumentPickerItemView* tile = tileHitInPreview(_fileItemViews.get(), recognizer))
        return tile;
    return tileHitInPreview(_groupItemViews.get(), recognizer);
}

YJIDocumentPickerFileItemView* YJIDocumentPickerScrollView::fileItemViewHitInPreviewAreaByRecognizer(
    UIGestureRecognizer* recognizer) {
    return cast<YJIDocumentPickerFileItemView>(tileHitInPreview(_fileItemViews.get(), recognizer));
}

TQSDocumentStoreItem* YJIDocumentPickerScrollView::preferredVisibleItemFromSet(NSSet* items) {
    CGRect visible = visibleRect();
    // The visible height is a divisor below, so a grid with next to no height has no preferred
    // item.
    if (visible.size.height <= 1 || !_fileItemViews)
        return nullptr;
    TQSDocumentStoreItem* best = nullptr;
    CGFloat bestFraction = 0;
    CGPoint bestOrigin = CGPointZero;
    for (NSObject* object : *_fileItemViews) {
        TQSDocumentStoreItem* item = cast<YJIDocumentPickerItemView>(object)->item();
        if (!item || !items->containsObject(item))
            continue;
        CGRect cell = frameForItem(item);
        CGFloat shown = std::min(CGRectGetMaxY(cell), CGRectGetMaxY(visible)) - std::max(CGRectGetMinY(cell), CGRectGetMinY(visible));
        // A cell from 0 to 400 with 300 to 900 visible shows 100 of 600 points, a fraction of one
        // sixth. A cell out of view has a negative overlap, which counts as 0.
        CGFloat fraction = std::max<CGFloat>(shown, 0) / visible.size.height;
        // On a tie the upper cell wins, then the one further left, so the answer does not depend
        // on the order of the pool.
        bool better = fraction > bestFraction ||
                      (best && fraction == bestFraction &&
                       (cell.origin.y < bestOrigin.y || (cell.origin.y == bestOrigin.y && cell.origin.x < bestOrigin.x)));
        if (better) {
            best = item;
            bestFraction = fraction;
            bestOrigin = cell.origin;
        }
    }
    return bestFraction > 0 ? best : nullptr;
}

void YJIDocumentPickerScrollView::previewsUpdatedForFileItem(TQSDocumentStoreFileItem* item) {
    eachTile([&](YJIDocumentPickerItemView* tile) {
        TQSDocumentStoreItem* shown = tile->item();
        if (!shown)
            return;
        auto* group = cast<TQSDocumentStoreGroupItem>(shown);
        // A group's tile is refreshed as well when the file is one of its members.
        if (shown == item || (group && group->fileItems() && group->fileItems()->containsObject(item)))
            tile->previewsUpdated();
    });
}

// Scrolling

void YJIDocumentPickerScrollView::scrollItemToVisible_animated(TQSDocumentStoreItem* item, bool animated) {
    scrollItemsToVisible_animated(NSArray::arrayWithObject(item).get(), animated);
}

void YJIDocumentPickerScrollView::scrollItemsToVisible_animated(NSArray* items, bool animated) {
    // A layout is forced first, so that the content size and offset limits match the current items
    // before any frame is asked for.
    setNeedsLayout();
    layoutIfNeeded();
    CGRect cells = CGRectNull;
    for (NSObject* item : *items) {
        CGRect cell = frameForItem(cast<TQSDocumentStoreItem>(item));
        // Items without a cell have an empty rectangle at the origin and are skipped; CGRectNull
        // is the neutral start for the union.
        if (!CGRectIsEmpty(cell))
            cells = CGRectUnion(cells, cell);
    }
    // Nothing has a cell: there is nowhere to go.
    if (CGRectIsNull(cells) || CGRectContainsRect(visibleRect(), cells))
        return;
    // The middle of the cells goes to the middle of the view: cells from 900 to 1100 in bounds of
    // 600 give 1000 - 300 = 700, if the limits allow it.
    CGFloat target = std::clamp(std::floor(CGRectGetMidY(cells) - bounds().size.height / 2), -Margin, maximumOffsetY());
    // The left inset makes -Margin the resting position sideways.
    CGPoint offset = CGPointMake(-Margin, target);
    if (contentOffset().x == offset.x && contentOffset().y == offset.y)
        return;
    setContentOffset_animated(offset, animated);
    // The second layout gives tiles to the cells that the new offset brings into view.
    setNeedsLayout();
    layoutIfNeeded();
}

// Rotation and pools

Ref<NSMutableArray> YJIDocumentPickerScrollView::makePool(const Class* tileClass, NSInteger count) {
    Ref<NSMutableArray> pool = NSMutableArray::array();
    bool fadeIn = _isAnimatingRotationChange && UIView::areAnimationsEnabled();
    for (NSInteger index = 0; index < count; ++index) {
        Ref<YJIDocumentPickerItemView> tile =
            tileClass == YJIDocumentPickerGroupItemView::classObject()
                ? Ref<YJIDocumentPickerItemView>(make<YJIDocumentPickerGroupItemView>(CGRectMake(0, 0, 1, 1)))
                : Ref<YJIDocumentPickerItemView>(make<YJIDocumentPickerFileItemView>(CGRectMake(0, 0, 1, 1)));
        tile->setLandscape(_landscape);
        tile->setUbiquityEnabled(_ubiquityEnabled);
        tile->addGestureRecognizer(make<UITapGestureRecognizer>(this, "_itemViewTapped:").get());
        // Tiles stay hidden, with a placeholder frame, until layoutSubviews gives them an item and
        // a cell.
        tile->setHidden(true);
        if (fadeIn) {
            tile->setAnimatingRotationChange(true);
            tile->setAlpha(0);
        }
        addSubview(tile.get());
        pool->addObject(tile.get());
    }
    return pool;
}

void YJIDocumentPickerScrollView::setLandscape(bool landscape) {
    // The same orientation keeps its tiles, except after willRotateWithDuration, which empties the
    // pools and so forces new ones.
    if (_fileItemViews && _landscape == landscape)
        return;
    _landscape = landscape;
    CGSize grid = _gridSizeForLandscape(landscape);
    // Landscape gives 5 * 4 = 20 tiles and portrait 5 * 3 = 15. The extra row is for rows cut off
    // at both top and bottom. Each pool gets the full count, because all visible items may be of
    // one kind.
    NSInteger count = static_cast<NSInteger>(std::ceil(grid.height + 1) * std::ceil(grid.width));
    YJIWithoutAnimating([&] {
        // The old tiles must leave the view before the pools are replaced, as eachTile could not
        // reach them afterwards. During a rotation the pools are already empty, so the outgoing
        // tiles stay on screen.
        eachTile([](YJIDocumentPickerItemView* tile) { tile->removeFromSuperview(); });
        _fileItemViews = makePool(YJIDocumentPickerFileItemView::classObject(), count);
        _groupItemViews = makePool(YJIDocumentPickerGroupItemView::classObject(), count);
    });
    if (_isAnimatingRotationChange && UIView::areAnimationsEnabled())
        animateWithRotationDuration(_rotationDuration, [&] {
            eachTile([](YJIDocumentPickerItemView* tile) { tile->setAlpha(1); });
        });
    setNeedsLayout();
}

void YJIDocumentPickerScrollView::willRotateWithDuration(NSTimeInterval duration) {
    _isAnimatingRotationChange = true;
    _rotationDuration = duration;
    Ref<NSMutableArray> previous = NSMutableArray::array();
    eachTile([&](YJIDocumentPickerItemView* tile) { previous->addObject(tile); });
    // The outgoing tiles are kept here so that didRotate can remove them, while the emptied pools
    // make room for setLandscape to build new ones.
    _itemViewsForPreviousOrientation = previous.get();
    _fileItemViews = nullptr;
    _groupItemViews = nullptr;
    for (NSObject* object : *previous) {
        auto* tile = cast<YJIDocumentPickerItemView>(object);
        Ref<NSArray> recognizers = tile->gestureRecognizers();
        // Without their recognizers the outgoing tiles no longer answer to taps.
        for (NSObject* recognizer : *recognizers)
            tile->removeGestureRecognizer(cast<UIGestureRecognizer>(recognizer));
        // This puts the outgoing tiles above the new ones, so they fade out over them.
        tile->layer()->setZPosition(1);
    }
    auto fadeOut = [previous] {
        for (NSObject* object : *previous) {
            auto* tile = cast<YJIDocumentPickerItemView>(object);
            if (!tile->isHidden())
                tile->setAlpha(0);
        }
    };
    animateWithRotationDuration(duration, fadeOut);
}

void YJIDocumentPickerScrollView::didRotate() {
    if (_isAnimatingRotationChange)
        eachTile([](YJIDocumentPickerItemView* tile) { tile->setAnimatingRotationChange(false); });
    _isAnimatingRotationChange = false;
    YJIWithoutAnimating([&] {
        // Nothing is kept here when no rotation was announced, so calling this on its own does no
        // harm.
        if (_itemViewsForPreviousOrientation)
            for (NSObject* tile : *_itemViewsForPreviousOrientation)
                cast<UIView>(tile)->removeFromSuperview();
        _itemViewsForPreviousOrientation = nullptr;
    });
}

// Gestures

void YJIDocumentPickerScrollView::willMoveToWindow(UIWindow* window) {
    UIScrollView::willMoveToWindow(window);
    // The recognizer lives only while the view is in a window. The second test keeps a move from
    // one window to another from adding another one.
    if (window && !_holdToDragRecognizer) {
        _holdToDragRecognizer = make<YJIDragGestureRecognizer>(this, "_startDragRecognizer:");
        _holdToDragRecognizer->setHoldDuration(DragHoldDuration);
        _holdToDragRecognizer->setRequiresHoldToComplete(true);
        // As delegate this view is asked by gestureRecognizerShouldBegin, which limits where a
        // drag can start.
        _holdToDragRecognizer->delegate = this;
        addGestureRecognizer(_holdToDragRecognizer.get());
    } else if (!window && _holdToDragRecognizer) {
        _holdToDragRecognizer->delegate = nullptr;
        removeGestureRecognizer(_holdToDragRecognizer.get());
        _holdToDragRecognizer = nullptr;
    }
}

bool YJIDocumentPickerScrollView::gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) {
    // Any other recognizer that asks, such as one for scrolling, is let through.
    if (recognizer != _holdToDragRecognizer.get())
        return true;
    // A tap is left to the tiles' own recognizers, and only a hold on the preview of a file's tile
    // can start a drag; groups cannot be dragged.
    return !_holdToDragRecognizer->wasATap() && fileItemViewHitInPreviewAreaByRecognizer(recognizer) != nullptr;
}

void YJIDocumentPickerScrollView::_itemViewTapped(UIGestureRecognizer* recognizer) {
    // The touched view may be deep inside a tile, so the search goes up through the views that
    // contain it.
    auto* tile = cast<YJIDocumentPickerItemView>(
        containingViewOfClass(hitView(recognizer), YJIDocumentPickerItemView::classObject()));
    NSInteger area = 0;
    // Touches outside a tile or its tap areas end here and do not reach the delegate.
    if (!tile || !tile->getHitTapArea_withRecognizer(&area, recognizer))
        return;
    if (YJIDocumentPickerScrollViewDelegate* delegate = pickerDelegate())
        delegate->documentPickerScrollView_itemViewTapped_inArea(this, tile, area);
}

void YJIDocumentPickerScrollView::_startDragRecognizer(UIGestureRecognizer* recognizer) {
    if (YJIDocumentPickerScrollViewDelegate* delegate = pickerDelegate())
        delegate->documentPickerScrollView_dragWithRecognizer(this, cast<YJIDragGestureRecognizer>(recognizer));
}
