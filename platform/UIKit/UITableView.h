#pragma once
// A scroll view of rows in sections, each section with an optional header and footer, the whole
// with an optional table header and footer view. The data source says how many sections and rows
// there are and makes each row's cell; the delegate gives heights, header views and hears of
// selection and editing. Neither is held.
//
// Heights are asked once per reload (UITableViewLayout.h keeps them as offsets); only the rows
// that show have cells, which go back to a pool by reuse identifier as they scroll out of view.
// In the plain style a section's header floats at the top while its section shows.
//
// Batch updates (UITableViewUpdates.cpp): the inserts, deletes and reloads between beginUpdates
// and endUpdates (or a single one outside) are checked against the data source's new counts
// (a mismatch raises NSInternalInconsistencyException and leaves the table as it was, fit to be
// removed), then the rows move to their new places with the row animations, inside a view
// animation block (the caller's, when one is open). Editing (UITableViewEditing.cpp): insertion
// and deletion controls at the cells' left, a delete confirmation at their right after a swipe,
// and reorder controls that drag a row to a place the delegate may change.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/Foundation/NSIndexPath.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/UIKit/UITableViewCell.h"
#include "platform/UIKit/UITableViewHeaderFooterView.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UITableViewLayout.h"

class UITableView;

// The platform's numbers.
enum UITableViewStyle : NSInteger {
    UITableViewStylePlain = 0,
    UITableViewStyleGrouped = 1,
};

enum UITableViewRowAnimation : NSInteger {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight = 1,
    UITableViewRowAnimationLeft = 2,
    UITableViewRowAnimationTop = 3,
    UITableViewRowAnimationBottom = 4,
    UITableViewRowAnimationNone = 5,
    UITableViewRowAnimationMiddle = 6,
    UITableViewRowAnimationAutomatic = 100,
};

enum UITableViewScrollPosition : NSInteger {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

enum UITableViewCellSeparatorStyle : NSInteger {
    UITableViewCellSeparatorStyleNone = 0,
    UITableViewCellSeparatorStyleSingleLine = 1,
    UITableViewCellSeparatorStyleSingleLineEtched = 2,
};

// Required: the numbers of rows and the cells. The rest is optional; the defaults do what not
// answering would. Where whether the data source answers changes what the table does (a swipe
// offers deletion only to a data source that commits edits; rows show reorder controls only when
// it moves rows), a question beside the operation says so.
class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual NSInteger numberOfSectionsInTableView(UITableView*) { return 1; }
    virtual NSInteger tableView_numberOfRowsInSection(UITableView* tableView, NSInteger section) = 0;
    virtual Ref<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath) = 0;
    virtual Ref<NSString> tableView_titleForHeaderInSection(UITableView*, NSInteger) { return nullptr; }
    virtual Ref<NSString> tableView_titleForFooterInSection(UITableView*, NSInteger) { return nullptr; }
    virtual bool tableView_canEditRowAtIndexPath(UITableView*, NSIndexPath*) { return true; }
    virtual bool commitsEditingStyles() const { return false; }
    virtual void tableView_commitEditingStyle_forRowAtIndexPath(UITableView*, UITableViewCellEditingStyle, NSIndexPath*) {}
    virtual bool movesRows() const { return false; }
    virtual bool tableView_canMoveRowAtIndexPath(UITableView*, NSIndexPath*) { return movesRows(); }
    virtual void tableView_moveRowAtIndexPath_toIndexPath(UITableView*, NSIndexPath*, NSIndexPath*) {}
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // Without an answer every row has the table's row height, and the table asks nothing per row.
    virtual bool answersHeightForRows() const { return false; }
    virtual CGFloat tableView_heightForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath);
    virtual CGFloat tableView_heightForHeaderInSection(UITableView* tableView, NSInteger section);
    virtual CGFloat tableView_heightForFooterInSection(UITableView* tableView, NSInteger section);
    virtual Ref<UIView> tableView_viewForHeaderInSection(UITableView*, NSInteger) { return nullptr; }
    virtual Ref<UIView> tableView_viewForFooterInSection(UITableView*, NSInteger) { return nullptr; }
    virtual void tableView_willDisplayCell_forRowAtIndexPath(UITableView*, UITableViewCell*, NSIndexPath*) {}
    virtual bool tableView_shouldHighlightRowAtIndexPath(UITableView*, NSIndexPath*) { return true; }
    // The row to select instead, or null for none.
    virtual Ref<NSIndexPath> tableView_willSelectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) { return indexPath; }
    virtual void tableView_didSelectRowAtIndexPath(UITableView*, NSIndexPath*) {}
    virtual Ref<NSIndexPath> tableView_willDeselectRowAtIndexPath(UITableView*, NSIndexPath* indexPath) { return indexPath; }
    virtual void tableView_didDeselectRowAtIndexPath(UITableView*, NSIndexPath*) {}
    virtual void tableView_accessoryButtonTappedForRowWithIndexPath(UITableView*, NSIndexPath*) {}
    virtual UITableViewCellEditingStyle tableView_editingStyleForRowAtIndexPath(UITableView* tableView, NSIndexPath* indexPath);
    virtual Ref<NSString> tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView*, NSIndexPath*) {
        return NS("Delete");
    }
    virtual bool tableView_shouldIndentWhileEditingRowAtIndexPath(UITableView*, NSIndexPath*) { return true; }
    virtual void tableView_willBeginEditingRowAtIndexPath(UITableView*, NSIndexPath*) {}
    virtual void tableView_didEndEditingRowAtIndexPath(UITableView*, NSIndexPath*) {}
    virtual Ref<NSIndexPath> tableView_targetIndexPathForMoveFromRowAtIndexPath_toProposedIndexPath(
        UITableView*, NSIndexPath*, NSIndexPath* proposed) {
        return proposed;
    }
};

class UITableView : public UIScrollView {
    VORN_DECLARE_CLASS(UITableView)
public:
    static constexpr CGFloat DefaultRowHeight = 44;
    // Seconds the row animations of an update take outside a caller's animation block.
    static constexpr NSTimeInterval UpdateDuration = 0.3;

    UITableView() : UITableView(CGRectZero, UITableViewStylePlain) {}
    UITableView(CGRect frame, UITableViewStyle style);
    ~UITableView() override;

    UITableViewStyle style() const { return _style; }
    UITableViewDataSource* dataSource() const { return _dataSource; }
    void setDataSource(UITableViewDataSource* dataSource);
    UITableViewDelegate* delegate() const { return _tableDelegate; }
    void setDelegate(UITableViewDelegate* delegate);

    CGFloat rowHeight() const { return _rowHeight; }
    void setRowHeight(CGFloat height);
    CGFloat sectionHeaderHeight() const { return _sectionHeaderHeight; }
    void setSectionHeaderHeight(CGFloat height);
    CGFloat sectionFooterHeight() const { return _sectionFooterHeight; }
    void setSectionFooterHeight(CGFloat height);
    UIView* tableHeaderView() const { return _tableHeaderView.get(); }
    void setTableHeaderView(UIView* view);
    UIView* tableFooterView() const { return _tableFooterView.get(); }
    void setTableFooterView(UIView* view);
    // Behind every cell, filling the visible area whatever the scroll position.
    UIView* backgroundView() const { return _backgroundView.get(); }
    void setBackgroundView(UIView* view);
    UITableViewCellSeparatorStyle separatorStyle() const { return _separatorStyle; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    UIColor* separatorColor() const { return _separatorColor.get(); }
    void setSeparatorColor(UIColor* color);
    bool allowsSelection() const { return _allowsSelection; }
    void setAllowsSelection(bool allows) { _allowsSelection = allows; }
    bool allowsSelectionDuringEditing() const { return _allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool allows) { _allowsSelectionDuringEditing = allows; }
    // With several rows selectable, a tap on a selected row deselects it and a tap on another
    // adds it to the selection. Changing it clears the selection.
    bool allowsMultipleSelection() const { return _allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);

    // What the delegate's default heights answer: a section with a title or view of its own gets
    // the section height; without, nothing in the plain style and a gap in the grouped one.
    CGFloat defaultHeightForHeaderInSection(NSInteger section);
    CGFloat defaultHeightForFooterInSection(NSInteger section);

    // Data.
    virtual void reloadData();
    void reloadRowsAtIndexPaths_withRowAnimation(NSArray* indexPaths, UITableViewRowAnimation animation);
    void reloadSections_withRowAnimation(NSIndexSet* sections, UITableViewRowAnimation animation);
    void beginUpdates();
    virtual void endUpdates();
    void insertSections_withRowAnimation(NSIndexSet* sections, UITableViewRowAnimation animation);
    void deleteSections_withRowAnimation(NSIndexSet* sections, UITableViewRowAnimation animation);
    void insertRowsAtIndexPaths_withRowAnimation(NSArray* indexPaths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths_withRowAnimation(NSArray* indexPaths, UITableViewRowAnimation animation);
    NSInteger numberOfSections();
    NSInteger numberOfRowsInSection(NSInteger section);

    // Reuse.
    Ref<UITableViewCell> dequeueReusableCellWithIdentifier(NSString* identifier);
    Ref<UITableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(NSString* identifier);

    // Queries. Index paths outside the table answer the empty rectangle, or null.
    CGRect rectForSection(NSInteger section);
    CGRect rectForHeaderInSection(NSInteger section);
    CGRect rectForFooterInSection(NSInteger section);
    CGRect rectForRowAtIndexPath(NSIndexPath* indexPath);
    Ref<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    Ref<NSArray> indexPathsForRowsInRect(CGRect rect);
    // The cell of a row that shows, or null.
    UITableViewCell* cellForRowAtIndexPath(NSIndexPath* indexPath);
    Ref<NSArray> visibleCells();
    Ref<NSArray> indexPathsForVisibleRows();
    Ref<NSIndexPath> indexPathForCell(UITableViewCell* cell);
    UIView* headerViewForSection(NSInteger section);
    UIView* footerViewForSection(NSInteger section);

    // Scrolling and selection.
    void scrollToRowAtIndexPath_atScrollPosition_animated(NSIndexPath* indexPath, UITableViewScrollPosition position,
                                                         bool animated);
    // The first selected row, in table order when several may be.
    Ref<NSIndexPath> indexPathForSelectedRow() const;
    // The selected rows in table order; null when none is.
    Ref<NSArray> indexPathsForSelectedRows() const;
    void selectRowAtIndexPath_animated_scrollPosition(NSIndexPath* indexPath, bool animated,
                                                      UITableViewScrollPosition position);
    void deselectRowAtIndexPath_animated(NSIndexPath* indexPath, bool animated);

    // Editing.
    bool isEditing() const { return _editing; }
    void setEditing(bool editing) { setEditing_animated(editing, false); }
    void setEditing_animated(bool editing, bool animated);
    // The row whose delete confirmation shows after a swipe, or null.
    NSIndexPath* rowShowingDeleteConfirmation() const { return _swipedRow.get(); }

    void layoutSubviews() override;
    void touchesBegan_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesMoved_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesEnded_withEvent(NSSet* touches, UIEvent* event) override;
    void touchesCancelled_withEvent(NSSet* touches, UIEvent* event) override;

    // Told by the cells' editing controls (UITableViewEditing.cpp).
    void cellEditingControlTapped(UITableViewCell* cell);
    void cellDeleteConfirmationTapped(UITableViewCell* cell);
    void cellAccessoryButtonTapped(UITableViewCell* cell);
    void cellReorderControlMoved(UITableViewCell* cell, UITouch* touch, UITouchPhase phase);
    bool recognizersReceiveTouch(UITouch* touch) override;
    // Told by the swipe recognizer.
    void handleSwipe(UIGestureRecognizer* recognizer);

protected:
    void didChangeContentOffset() override;

private:
    using RowKey = std::pair<NSInteger, NSInteger>;
    // What a batch inserts, deletes and reloads, with the animation of each: sections by index,
    // rows by section and row (deleted and reloaded ones at their old places, inserted ones at
    // their new).
    struct PendingUpdate {
        std::map<NSInteger, UITableViewRowAnimation> deletedSections, insertedSections, reloadedSections;
        std::map<RowKey, UITableViewRowAnimation> deletedRows, insertedRows, reloadedRows;
    };

    // Runs the changes at once, even inside a caller's animation block.
    static void withoutAnimation(const std::function<void()>& change);
    // Loads the table the first time it is asked about.
    void ensureLoaded();
    // A section's row heights that the table already knows, given the section and its number of
    // rows: UnknownRowHeight where the delegate must be asked.
    using KnownRowHeights = std::function<std::vector<CGFloat>(NSInteger section, NSInteger rows)>;
    static constexpr CGFloat UnknownRowHeight = -1;
    // Asks the data source and the delegate for counts and heights (the row heights that are not
    // known already).
    void rebuildLayout(const KnownRowHeights& known = nullptr);
    // Shows the cells and section views of what shows, making and recycling as needed.
    void layoutVisibleViews();
    void configureEditingState(UITableViewCell* cell, RowKey row, bool animated);
    CGRect cellFrame(RowKey row) const;
    CGFloat groupedMargin() const;
    // A grouped row's background: its part of the group's rounded outline.
    void updateGroupedBackground(UITableViewCell* cell, RowKey row);
    Ref<UITableViewCell> makeCell(RowKey row);
    void recycleCell(Ref<UITableViewCell> cell);
    void recycleAllCells();
    Ref<UIView> makeSectionView(NSInteger section, bool header);
    void recycleSectionView(Ref<UIView> view);
    CGRect sectionViewFrame(NSInteger section, bool header, CGRect visible) const;
    void layoutSectionViews(CGRect visible);
    // Whether a row's cell stands in front of the subview.
    bool rowStandsAbove(UIView* view);
    void layoutTableHeaderAndFooter();
    bool selectionAllowed() const;
    bool isRowSelected(RowKey row) const;
    void selectRowFromTouch(NSIndexPath* pressed);
    bool validRow(NSIndexPath* indexPath, RowKey* row);
    // Editing.
    void installSwipeRecognizer();
    void showDeleteConfirmation(RowKey row, bool fromSwipe);
    // Where a row dragged from `from` with its centre at the height would go, as the delegate says.
    RowKey reorderTarget(RowKey from, CGFloat centreY);
    void hideDeleteConfirmation();
    // Updates.
    void recordUpdate(const std::function<void(PendingUpdate&)>& record);
    void applyUpdates(std::unique_ptr<PendingUpdate> updates);

    UITableViewStyle _style;
    UITableViewDataSource* _dataSource = nullptr;
    UITableViewDelegate* _tableDelegate = nullptr;
    CGFloat _rowHeight = DefaultRowHeight;
    CGFloat _sectionHeaderHeight;
    CGFloat _sectionFooterHeight;
    Ref<UIView> _tableHeaderView;
    Ref<UIView> _tableFooterView;
    Ref<UIView> _backgroundView;
    UITableViewCellSeparatorStyle _separatorStyle = UITableViewCellSeparatorStyleSingleLine;
    Ref<UIColor> _separatorColor;
    bool _allowsSelection = true;
    bool _allowsSelectionDuringEditing = false;
    bool _editing = false;

    vorn_uikit::TableLayout _layout;
    bool _loaded = false;
    std::map<RowKey, Ref<UITableViewCell>> _visibleCells;
    std::map<NSInteger, Ref<UIView>> _headerViews;
    std::map<NSInteger, Ref<UIView>> _footerViews;
    std::map<std::string, std::vector<Ref<UITableViewCell>>> _reusableCells;
    std::map<std::string, std::vector<Ref<UITableViewHeaderFooterView>>> _reusableHeaderFooterViews;
    // Cells animating out after an update, taken away when their animation ends.
    std::vector<Ref<UITableViewCell>> _leavingCells;

    // The selected row, or the selected rows when several may be.
    Ref<NSIndexPath> _selected;
    std::set<RowKey> _selectedRows;
    bool _allowsMultipleSelection = false;
    // The row a finger is down on, highlighted until it lifts or scrolls.
    std::optional<RowKey> _pressedRow;
    Ref<NSIndexPath> _swipedRow;
    // Whether the confirmation came from a swipe (the delegate hears when it ends) rather than
    // from the editing control.
    bool _swipeEditing = false;
    Ref<UIGestureRecognizer> _swipe;
    // Reordering: the row dragged from, where it would go, the top of the row last under it, and
    // where the finger held it.
    std::optional<RowKey> _reorderFrom;
    std::optional<RowKey> _reorderTo;
    CGFloat _reorderProposedY = -1;
    CGFloat _reorderGrab = 0;

    int _updateDepth = 0;
    std::unique_ptr<PendingUpdate> _pending;
    // The batch open found the table not yet loaded and loaded it: there is nothing to apply.
    bool _pendingLoadedAfresh = false;
    // Cleared when the table goes away, so work it left behind (an animation's end) finds it gone.
    std::shared_ptr<UITableView*> _alive;
};
