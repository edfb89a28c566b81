// Editing a table: the controls of each row while the table edits, the delete confirmation a
// swipe across a row shows, and rows dragged by their reorder controls.
#include <algorithm>
#include <cmath>

#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSIndexPath+UIKitAdditions.h"
#include "platform/UIKit/UIPanGestureRecognizer.h"
#include "platform/UIKit/UITableView.h"
#include "platform/UIKit/UITouch.h"

namespace {

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] const bool swipeRegistered =
    registerMethod<&UITableView::handleSwipe>(UITableView::classObject(), "handleSwipe:");
VORN_LOAD_TIME_REGISTRATION_END

// A finger moved across a row, quickly and mostly sideways.
class RowSwipeGestureRecognizer : public UIGestureRecognizer {
public:
    // Points of sideways travel that make a swipe; half of it, 15, bounds the drift up or down.
    static constexpr CGFloat Distance = 30;
    using UIGestureRecognizer::UIGestureRecognizer;
    // Where the finger landed, in the coordinates a null view stands for; handleSwipe converts it
    // from the same space to find the row.
    CGPoint start{};

    void touchesBegan_withEvent(NSSet*, UIEvent*) override {
        // A second finger rules the swipe out for the whole touch sequence.
        if (numberOfTouches() > 1) {
            setState(UIGestureRecognizerStateFailed);
            return;
        }
        start = locationInView(nullptr);
    }
    void touchesMoved_withEvent(NSSet*, UIEvent*) override {
        if (state() != UIGestureRecognizerStatePossible)
            return;
        const CGPoint now = locationInView(nullptr);
        const CGFloat dx = std::fabs(now.x - start.x), dy = std::fabs(now.y - start.y);
        // Fails on more than 15 points of vertical drift, or on a slanted path once it is long
        // enough to judge. With dx 10 and dy 8, 10 is under 16 and the sum 18 is over 15, so it
        // fails; dx 5 and dy 6 sum to 11, so it stays undecided; dx 30 and dy 10 pass both tests
        // and end as a swipe.
        if (dy > Distance / 2 || (dy > 0 && dx < 2 * dy && dx + dy > Distance / 2))
            setState(UIGestureRecognizerStateFailed);
        else if (dx >= Distance)
            setState(UIGestureRecognizerStateEnded);
    }
    void touchesEnded_withEvent(NSSet*, UIEvent*) override {
        // Lifting the finger before 30 points is no swipe, and a gesture already decided keeps its
        // state.
        if (state() == UIGestureRecognizerStatePossible)
            setState(UIGestureRecognizerStateFailed);
    }
    void touchesCancelled_withEvent(NSSet*, UIEvent*) override {
        if (state() == UIGestureRecognizerStatePossible)
            setState(UIGestureRecognizerStateFailed);
    }
};

}  // namespace

void UITableView::installSwipeRecognizer() {
    Ref<RowSwipeGestureRecognizer> swipe = make<RowSwipeGestureRecognizer>(this, "handleSwipe:");
    // A recognised swipe takes the touch away from the row, so that it does not count as a tap
    // there too.
    swipe->cancelsTouchesInView = true;
    swipe->delegate = panGestureRecognizer()->delegate;
    _swipe = swipe.get();
    addGestureRecognizer(_swipe.get());
}

// Turns a finished swipe into a delete confirmation, but only outside editing mode, for a source
// that commits edits, and on a row that may be edited with the delete style.
void UITableView::handleSwipe(UIGestureRecognizer* recognizer) {
    if (recognizer->state() != UIGestureRecognizerStateEnded || _editing || !_dataSource ||
        !_dataSource->commitsEditingStyles())
        return;
    // The row is looked up where the finger landed, not where it ended. The cast relies on
    // installSwipeRecognizer, which ties this action to a RowSwipeGestureRecognizer.
    const CGPoint start = convertPoint_fromView(static_cast<RowSwipeGestureRecognizer*>(recognizer)->start, nullptr);
    auto row = _layout.rowAt(start.y);
    if (!row)
        return;
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row->second, row->first);
    if (!_dataSource->tableView_canEditRowAtIndexPath(this, indexPath.get()))
        return;
    const UITableViewCellEditingStyle style =
        _tableDelegate ? _tableDelegate->tableView_editingStyleForRowAtIndexPath(this, indexPath.get())
                       : UITableViewCellEditingStyleDelete;
    if (style != UITableViewCellEditingStyleDelete)
        return;
    // While a confirmation is open, a swipe only closes it, even when made on another row; a
    // further swipe is needed to open a new one.
    if (_swipedRow) {
        hideDeleteConfirmation();
        return;
    }
    showDeleteConfirmation(*row, true);
}

// Opens the confirmation on one row after closing any other, so at most one is open. fromSwipe is
// remembered because only a swipe sends the delegate the begin and end editing calls; a tap on the
// deletion badge happens within editing mode and sends neither.
void UITableView::showDeleteConfirmation(RowKey row, bool fromSwipe) {
    // Keeps the table alive should a delegate call below drop its last other reference.
    Ref<UITableView> hold = this;
    hideDeleteConfirmation();
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row.second, row.first);
    _swipedRow = indexPath;
    _swipeEditing = fromSwipe;
    if (fromSwipe && _tableDelegate)
        _tableDelegate->tableView_willBeginEditingRowAtIndexPath(this, indexPath.get());
    Ref<NSString> title = _tableDelegate
                              ? _tableDelegate->tableView_titleForDeleteConfirmationButtonForRowAtIndexPath(this, indexPath.get())
                              : Ref<NSString>(NS("Delete"));
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath.get()))
        cell->setShowingDeleteConfirmation_title(true, title.get(), true);
}

void UITableView::hideDeleteConfirmation() {
    if (!_swipedRow)
        return;
    Ref<NSIndexPath> indexPath = _swipedRow;
    const bool fromSwipe = _swipeEditing;
    // Both fields are cleared before the cell and the delegate are called, so a nested call
    // returns at the first test and the end of editing is not reported twice. The local copies
    // carry what is still needed.
    _swipedRow = nullptr;
    _swipeEditing = false;
    if (UITableViewCell* cell = cellForRowAtIndexPath(indexPath.get()))
        cell->setShowingDeleteConfirmation_title(false, nullptr, true);
    if (fromSwipe && _tableDelegate)
        _tableDelegate->tableView_didEndEditingRowAtIndexPath(this, indexPath.get());
}

void UITableView::setEditing_animated(bool editing, bool animated) {
    if (_editing == editing)
        return;
    Ref<UITableView> hold = this;
    // Closed while _editing still has its old value, so the delegate hears of a swipe's end before
    // the mode changes.
    hideDeleteConfirmation();
    _editing = editing;
    for (auto& [row, cell] : _visibleCells)
        configureEditingState(cell.get(), row, animated);
}

// Works out one row's controls and hands them to its cell. Outside editing mode, or for a row that
// may not be edited, the defaults stand: no control, no reordering, indented. The cell is still
// told the table's mode in either case.
void UITableView::configureEditingState(UITableViewCell* cell, RowKey row, bool animated) {
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row.second, row.first);
    UITableViewCellEditingStyle style = UITableViewCellEditingStyleNone;
    bool reorder = false;
    bool indent = true;
    if (_editing && _dataSource && _dataSource->tableView_canEditRowAtIndexPath(this, indexPath.get())) {
        style = _tableDelegate ? _tableDelegate->tableView_editingStyleForRowAtIndexPath(this, indexPath.get())
                               : UITableViewCellEditingStyleDelete;
        // Both must agree: movesRows speaks for the source as a whole, the second call for this
        // row. A row that may not be edited never gets here, so it cannot be moved either.
        reorder = _dataSource->movesRows() && _dataSource->tableView_canMoveRowAtIndexPath(this, indexPath.get());
        indent = !_tableDelegate || _tableDelegate->tableView_shouldIndentWhileEditingRowAtIndexPath(this, indexPath.get());
    }
    cell->setEditingStyle(style);
    cell->setShowsReorderControl(reorder);
    cell->setShouldIndentWhileEditing(indent);
    // Comes last so that the cell already has its style, reorder control and indent when the mode
    // changes.
    cell->setEditing_animated(_editing, animated);
}

void UITableView::cellEditingControlTapped(UITableViewCell* cell) {
    Ref<UITableView> hold = this;
    Ref<NSIndexPath> indexPath = indexPathForCell(cell);
    if (!indexPath || !_dataSource)
        return;
    // Inserting needs no confirmation and is committed on the first tap.
    if (cell->editingStyle() == UITableViewCellEditingStyleInsert) {
        _dataSource->tableView_commitEditingStyle_forRowAtIndexPath(this, UITableViewCellEditingStyleInsert, indexPath.get());
        return;
    }
    // The deletion badge asks for confirmation; a second tap takes it back.
    if (_swipedRow && _swipedRow->isEqual(indexPath.get()))
        hideDeleteConfirmation();
    else
        showDeleteConfirmation({section(indexPath.get()), row(indexPath.get())}, false);
}

void UITableView::cellDeleteConfirmationTapped(UITableViewCell* cell) {
    Ref<UITableView> hold = this;
    Ref<NSIndexPath> indexPath = indexPathForCell(cell);
    if (!indexPath || !_dataSource)
        return;
    const bool fromSwipe = _swipeEditing;
    // The state is cleared here and not through hideDeleteConfirmation, which would tell the
    // delegate that editing ended before the source had committed the deletion.
    _swipedRow = nullptr;
    _swipeEditing = false;
    cell->setShowingDeleteConfirmation_title(false, nullptr, false);
    _dataSource->tableView_commitEditingStyle_forRowAtIndexPath(this, UITableViewCellEditingStyleDelete, indexPath.get());
    // Reported after the commit, with the index path the row had before it; by now that path may
    // name another row or none.
    if (fromSwipe && _tableDelegate)
        _tableDelegate->tableView_didEndEditingRowAtIndexPath(this, indexPath.get());
}

void UITableView::cellAccessoryButtonTapped(UITableViewCell* cell) {
    Ref<NSIndexPath> indexPath = indexPathForCell(cell);
    if (indexPath && _tableDelegate)
        _tableDelegate->tableView_accessoryButtonTappedForRowWithIndexPath(this, indexPath.get());
}

// Climbs from the touched view to the nearest cell and refuses the touch only if it lies in that
// cell's reorder control. Touches outside a cell are accepted.
bool UITableView::recognizersReceiveTouch(UITouch* touch) {
    // The finger on a reorder control drags the row, not the content.
    for (UIView* view = touch->view(); view && view != this; view = view->superview())
        if (auto* cell = cast<UITableViewCell>(view))
            return !cell->reorderControl() || !touch->view()->isDescendantOfView(cell->reorderControl());
    return true;
}

// Reordering: the row follows the finger; where it is let go, the delegate may change the place,
// and the data source moves the row there.

namespace {
// Where a row at `row` stands once the row at `from` has moved to `to`.
std::pair<NSInteger, NSInteger> afterMove(std::pair<NSInteger, NSInteger> row, std::pair<NSInteger, NSInteger> from,
                                          std::pair<NSInteger, NSInteger> to) {
    // Pairs are section, then row. Moving row 1 to 3 in one section turns 2 into 1 and 3 into 2,
    // while 4 drops to 3 and comes back to 4. Moving 0,1 to 1,0 turns 0,2 into 0,1 and 1,0 into
    // 1,1.
    if (row == from)
        return to;
    if (to == from)
        return row;
    // Out of its old place, then into its new one.
    if (row.first == from.first && row.second > from.second)
        --row.second;
    // The new place is counted with the moved row already taken out, so this test must follow the
    // step above and use the lowered number.
    if (row.first == to.first && row.second >= to.second)
        ++row.second;
    return row;
}
}  // namespace

UITableView::RowKey UITableView::reorderTarget(RowKey from, CGFloat centreY) {
    // The proposed place: the row under the dragged row's centre, else the last row when it is
    // below them all, else where it came from.
    RowKey proposed = from;
    if (auto under = _layout.rowAt(centreY)) {
        proposed = *under;
    } else if (centreY >= _layout.contentHeight() - _layout.footer(_layout.numberOfSections() - 1).height) {
        const NSInteger last = _layout.numberOfSections() - 1;
        // An empty last section has no last row, so the maximum turns -1 into 0, the first place
        // in it.
        proposed = {last, std::max<NSInteger>(0, _layout.numberOfRows(last) - 1)};
    }
    // The delegate is not asked when the row would stay where it is.
    if (proposed == from || !_tableDelegate)
        return proposed;
    Ref<NSIndexPath> target = _tableDelegate->tableView_targetIndexPathForMoveFromRowAtIndexPath_toProposedIndexPath(
        this, indexPathForRow_inSection(from.second, from.first).get(),
        indexPathForRow_inSection(proposed.second, proposed.first).get());
    RowKey to;
    // An answer that validRow turns down sends the row back to its old place.
    return validRow(target.get(), &to) ? to : from;
}

// Carries one drag from touch to release. Until the finger lifts, only frames change:
// _visibleCells keeps its old keys and the source is not told, so a cancelled drag has nothing to
// undo but positions.
void UITableView::cellReorderControlMoved(UITableViewCell* cell, UITouch* touch, UITouchPhase phase) {
    Ref<UITableView> hold = this;
    Ref<NSIndexPath> from = indexPathForCell(cell);
    if (!from || !touch)
        return;
    const RowKey fromRow{section(from.get()), row(from.get())};
    const CGFloat y = touch->locationInView(this).y;
    switch (phase) {
    case UITouchPhaseBegan:
        _reorderFrom = _reorderTo = fromRow;
        // Matches neither a row's position nor the -2 used below for no row, so the first movement
        // always works out a target.
        _reorderProposedY = -1;
        // The finger's distance below the cell's top, kept so that the cell does not jump. Grabbed
        // at 110 with its top at 88, the distance is 22, and a finger at 150 puts the top at 128.
        _reorderGrab = y - cell->frame().origin.y;
        bringSubviewToFront(cell);
        return;
    case UITouchPhaseMoved: {
        if (!_reorderFrom)
            return;
        CGRect frame = cell->frame();
        // Holds the row inside the content. The inner maximum keeps the upper bound from going
        // below 0 when the row is taller than the content, which std::clamp does not allow.
        frame.origin.y = std::clamp<CGFloat>(y - _reorderGrab, 0, std::max<CGFloat>(0, contentSize().height - frame.size.height));
        cell->setFrame(frame);
        // The other rows make room where the row would go; the delegate is asked each time the
        // row under it changes.
        auto under = _layout.rowAt(CGRectGetMidY(frame));
        const CGFloat proposedY = under ? _layout.row(under->first, under->second).y : -2;
        if (proposedY == _reorderProposedY)
            return;
        _reorderProposedY = proposedY;
        const RowKey to = reorderTarget(fromRow, CGRectGetMidY(frame));
        // Different rows under the finger can lead to the same target, in which case the others
        // already stand right.
        if (to == *_reorderTo)
            return;
        _reorderTo = to;
        UIView::animateWithDuration_animations(0.2, [&] {
            for (auto& [row, shown] : _visibleCells)
                if (row != fromRow)
                    shown->setFrame(cellFrame(afterMove(row, fromRow, to)));
        });
        return;
    }
    case UITouchPhaseStationary: return;
    case UITouchPhaseEnded:
    case UITouchPhaseCancelled: break;
    }
    if (!_reorderFrom)
        return;
    // A cancelled touch takes the old place as its target, so the source is not called and
    // afterMove leaves every key as it was.
    const RowKey to = phase == UITouchPhaseEnded && _reorderTo ? *_reorderTo : fromRow;
    _reorderFrom.reset();
    _reorderTo.reset();
    if (to != fromRow && _dataSource)
        _dataSource->tableView_moveRowAtIndexPath_toIndexPath(this, from.get(),
                                                              indexPathForRow_inSection(to.second, to.first).get());
    // The cells keep their rows' contents and take their new places.
    std::map<RowKey, Ref<UITableViewCell>> moved;
    // Collected in a second map because old and new keys overlap: when row 1 goes to 2, row 2
    // becomes 1, and changing entries in place would overwrite one cell with another.
    for (auto& [row, shown] : _visibleCells)
        moved[afterMove(row, fromRow, to)] = shown;
    _visibleCells = std::move(moved);
    rebuildLayout();
    UIView::animateWithDuration_animations(0.2, [this] {
        for (auto& [row, shown] : _visibleCells)
            shown->setFrame(cellFrame(row));
    });
    layoutVisibleViews();
}
