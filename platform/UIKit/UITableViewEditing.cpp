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

[[maybe_unused]] const bool swipeRegistered =
    registerMethod<&UITableView::handleSwipe>(UITableView::classObject(), "handleSwipe:");

// A finger moved across a row, quickly and mostly sideways.
class RowSwipeGestureRecognizer : public UIGestureRecognizer {
public:
    static constexpr CGFloat Distance = 30;
    using UIGestureRecognizer::UIGestureRecognizer;
    CGPoint start{};

    void touchesBegan_withEvent(NSSet*, UIEvent*) override {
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
        if (dy > Distance / 2 || (dy > 0 && dx < 2 * dy && dx + dy > Distance / 2))
            setState(UIGestureRecognizerStateFailed);
        else if (dx >= Distance)
            setState(UIGestureRecognizerStateEnded);
    }
    void touchesEnded_withEvent(NSSet*, UIEvent*) override {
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
    swipe->cancelsTouchesInView = true;
    swipe->delegate = panGestureRecognizer()->delegate;
    _swipe = swipe.get();
    addGestureRecognizer(_swipe.get());
}

void UITableView::handleSwipe(UIGestureRecognizer* recognizer) {
    if (recognizer->state() != UIGestureRecognizerStateEnded || _editing || !_dataSource ||
        !_dataSource->commitsEditingStyles())
        return;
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
    if (_swipedRow) {
        hideDeleteConfirmation();
        return;
    }
    showDeleteConfirmation(*row, true);
}

void UITableView::showDeleteConfirmation(RowKey row, bool fromSwipe) {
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
    hideDeleteConfirmation();
    _editing = editing;
    for (auto& [row, cell] : _visibleCells)
        configureEditingState(cell.get(), row, animated);
}

void UITableView::configureEditingState(UITableViewCell* cell, RowKey row, bool animated) {
    Ref<NSIndexPath> indexPath = indexPathForRow_inSection(row.second, row.first);
    UITableViewCellEditingStyle style = UITableViewCellEditingStyleNone;
    bool reorder = false;
    bool indent = true;
    if (_editing && _dataSource && _dataSource->tableView_canEditRowAtIndexPath(this, indexPath.get())) {
        style = _tableDelegate ? _tableDelegate->tableView_editingStyleForRowAtIndexPath(this, indexPath.get())
                               : UITableViewCellEditingStyleDelete;
        reorder = _dataSource->movesRows() && _dataSource->tableView_canMoveRowAtIndexPath(this, indexPath.get());
        indent = !_tableDelegate || _tableDelegate->tableView_shouldIndentWhileEditingRowAtIndexPath(this, indexPath.get());
    }
    cell->setEditingStyle(style);
    cell->setShowsReorderControl(reorder);
    cell->setShouldIndentWhileEditing(indent);
    cell->setEditing_animated(_editing, animated);
}

void UITableView::cellEditingControlTapped(UITableViewCell* cell) {
    Ref<UITableView> hold = this;
    Ref<NSIndexPath> indexPath = indexPathForCell(cell);
    if (!indexPath || !_dataSource)
        return;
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
    _swipedRow = nullptr;
    _swipeEditing = false;
    cell->setShowingDeleteConfirmation_title(false, nullptr, false);
    _dataSource->tableView_commitEditingStyle_forRowAtIndexPath(this, UITableViewCellEditingStyleDelete, indexPath.get());
    if (fromSwipe && _tableDelegate)
        _tableDelegate->tableView_didEndEditingRowAtIndexPath(this, indexPath.get());
}

void UITableView::cellAccessoryButtonTapped(UITableViewCell* cell) {
    Ref<NSIndexPath> indexPath = indexPathForCell(cell);
    if (indexPath && _tableDelegate)
        _tableDelegate->tableView_accessoryButtonTappedForRowWithIndexPath(this, indexPath.get());
}

bool UITableView::recognizersReceiveTouch(UITouch* touch) {
    // The finger on a reorder control drags the row, not the content.
    for (UIView* view = touch->view(); view && view != this; view = view->superview())
        if (auto* cell = cast<UITableViewCell>(view))
            return !cell->reorderControl() || !touch->view()->isDescendantOfView(cell->reorderControl());
    return true;
}

// Reordering: the row follows the finger; where it is let go, the delegate may change the place,
// and the data source moves the row there.

void UITableView::cellReorderControlMoved(UITableViewCell* cell, UITouch* touch, UITouchPhase phase) {
    Ref<UITableView> hold = this;
    Ref<NSIndexPath> from = indexPathForCell(cell);
    if (!from || !touch)
        return;
    const RowKey fromRow{section(from.get()), row(from.get())};
    const CGFloat y = touch->locationInView(this).y;
    switch (phase) {
    case UITouchPhaseBegan:
        _reorderFrom = fromRow;
        _reorderGrab = y - cell->frame().origin.y;
        bringSubviewToFront(cell);
        return;
    case UITouchPhaseMoved: {
        if (!_reorderFrom)
            return;
        CGRect frame = cell->frame();
        frame.origin.y = std::clamp<CGFloat>(y - _reorderGrab, 0, std::max<CGFloat>(0, contentSize().height - frame.size.height));
        cell->setFrame(frame);
        return;
    }
    case UITouchPhaseStationary: return;
    case UITouchPhaseEnded:
    case UITouchPhaseCancelled: break;
    }
    if (!_reorderFrom)
        return;
    _reorderFrom.reset();
    // The proposed place: the row under the dragged row's centre, within the rows there are.
    const CGRect frame = cell->frame();
    auto under = _layout.rowAt(CGRectGetMidY(frame));
    RowKey proposed = fromRow;
    if (phase == UITouchPhaseEnded) {
        if (under) {
            proposed = *under;
        } else if (CGRectGetMidY(frame) >= _layout.contentHeight() - _layout.footer(_layout.numberOfSections() - 1).height) {
            const NSInteger last = _layout.numberOfSections() - 1;
            proposed = {last, std::max<NSInteger>(0, _layout.numberOfRows(last) - 1)};
        }
    }
    Ref<NSIndexPath> target = indexPathForRow_inSection(proposed.second, proposed.first);
    if (_tableDelegate && !(proposed == fromRow))
        target = _tableDelegate->tableView_targetIndexPathForMoveFromRowAtIndexPath_toProposedIndexPath(this, from.get(),
                                                                                                      target.get());
    RowKey to;
    if (!validRow(target.get(), &to))
        to = fromRow;
    if (to != fromRow && _dataSource)
        _dataSource->tableView_moveRowAtIndexPath_toIndexPath(this, from.get(), target.get());
    // The rows between close up behind the moved one: the cells keep their rows' contents.
    std::map<RowKey, Ref<UITableViewCell>> moved;
    for (auto& [row, shown] : _visibleCells) {
        RowKey key = row;
        if (row == fromRow) {
            key = to;
        } else if (to != fromRow) {
            // Out of its old place, then into its new one.
            if (key.first == fromRow.first && key.second > fromRow.second)
                --key.second;
            if (key.first == to.first && key.second >= to.second)
                ++key.second;
        }
        moved[key] = shown;
    }
    _visibleCells = std::move(moved);
    rebuildLayout();
    UIView::animateWithDuration_animations(0.2, [this] {
        for (auto& [row, shown] : _visibleCells)
            shown->setFrame(cellFrame(row));
    });
    layoutVisibleViews();
}
