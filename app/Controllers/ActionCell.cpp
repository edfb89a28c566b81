/*
 * Builds and lays out one task row and turns presses of its check box into changes of the task.
 * The task and its texts live in the ActionView, so the cell asks that view for the task whenever
 * it needs it. After the list has filled the row, redisplay brings the check box up to date and
 * requests a layout, and the layout pass in turn refreshes the flag. Layout lets the platform
 * place its views first and then overrides them, in the order background, editing controls, check
 * box, content and flag.
 */
#include "app/Controllers/ActionCell.h"

#include <algorithm>
#include <cmath>

#include "app/Controllers/ActionRowResources.h"
#include "app/Controllers/OutlineController.h"
#include "model/TQMTask.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSArray.h"
#include "platform/Foundation/NSBundle.h"
#include "platform/Foundation/NSDate.h"
#include "platform/Foundation/NSNumber.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIImageView.h"

VORN_DEFINE_CLASS(ActionCell, UITableViewCell)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool actionCellOperationsRegistered =
    registerMethod<&ActionCell::checkboxButtonPressed>(ActionCell::classObject(), "checkboxButtonPressed:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Taken off both sides: a row 700 points wide gets a card of 660.
constexpr CGFloat BackgroundInset = 20;
// Where the platform's editing controls sit: the one at the left starts left of this x, the
// confirmation at the right reaches closer than ActionViewInset to the right edge.
constexpr CGFloat LeftEditingControlLimit = 20;

// A missing value, or one that is not a number, counts as false.
bool boolForKey(TQMTask* task, NSString* key) {
    auto* number = cast<NSNumber>(task->valueForKey(key).get());
    return number && number->boolValue();
}

}  // namespace

ActionCell::ActionCell(UITableViewCellStyle style, NSString* reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setShouldIndentWhileEditing(false);
    // The row's card is its inset background picture; beside it the list's own picture shows.
    setBackgroundColor(UIColor::clearColor().get());
    setBackgroundView(make<UIImageView>(ActionView::actionCellBackgroundImage()).get());

    // Moving the left edge by 28 and narrowing by the same amount keeps the right edge in place: a
    // content view 592 wide gives x 28 and width 564.
    CGRect frame = contentView()->bounds();
    frame.origin.x += ActionViewInset;
    frame.size.width -= ActionViewInset;
    _actionView = make<ActionView>(frame, this);
    _actionView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(_actionView.get());

    const ActionRowResources& resources = ActionRowResources::shared();
    _checkboxButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _checkboxButton->setFrame(CGRectMake(0, 0, CheckboxWidth, RowHeight));
    _checkboxButton->setContentMode(UIViewContentModeCenter);
    _checkboxButton->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleHeight);
    // The selected state stands for a completed task, so setSelected is all it takes to show or
    // remove the tick.
    _checkboxButton->setImage_forState(resources.unchecked.get(), UIControlStateNormal);
    _checkboxButton->setImage_forState(resources.checking.get(), UIControlStateHighlighted);
    _checkboxButton->setImage_forState(resources.checked.get(), UIControlStateSelected);
    // The action goes out by name and relies on the registration at the top of the file; the two
    // strings must stay the same.
    _checkboxButton->addTarget_action_forControlEvents(this, "checkboxButtonPressed:", UIControlEventTouchUpInside);
    setAccessoryView(_checkboxButton.get());
}

// The view was given this cell when it was made and, being reference counted, can outlive it, so
// it is told before the cell goes.
ActionCell::~ActionCell() { _actionView->invalidate(); }

// The check box and the flag are not reset here; they follow the next redisplay and the layout it
// requests.
void ActionCell::prepareForReuse() {
    UITableViewCell::prepareForReuse();
    _actionView->setAction(nullptr);
    _actionView->setStylesActionGroups(false);
    _actionView->setDateString(nullptr);
    _actionView->setPrimaryColor(nullptr);
    _actionView->setContainerName(nullptr);
    _actionView->setSelected(false);
}

void ActionCell::willTransitionToState(NSUInteger state) {
    UITableViewCell::willTransitionToState(state);
    _actionView->setNeedsDisplay();
}

void ActionCell::redisplay() {
    TQMTask* task = action();
    // A row without a task shows an empty box.
    _checkboxButton->setSelected(task && task->completed());
    _actionView->redisplay();
    setNeedsDisplay();
    setNeedsLayout();
}

// Layout.

void ActionCell::layoutSubviews() {
    // Must come first: the code below reads the frames the platform has just set and replaces some
    // of them.
    UITableViewCell::layoutSubviews();
    const CGRect bounds = this->bounds();
    if (UIView* background = backgroundView())
        background->setFrame(CGRectInset(bounds, BackgroundInset, 0));
    CGFloat extraWidth = 0;
    if (isEditing())
        layoutEditingControls(bounds, extraWidth);
    // In a row 700 wide the box spans 592 to 672, leaving 28 points free at the right.
    _checkboxButton->setFrame(CGRectMake(CGRectGetMaxX(bounds) - CheckboxInsetFromRight, 0, CheckboxWidth, RowHeight));
    CGRect content = contentView()->frame();
    // The left edge stays where the platform put it, and the right edge stops at the check box, or
    // further left by the extra width of a confirmation.
    content.size.width = CGRectGetMaxX(bounds) - CheckboxInsetFromRight - extraWidth - content.origin.x;
    contentView()->setFrame(content);
    layoutFlag(bounds);
}

// The platform's controls are found by where they are: the confirmation at the right keeps the
// check box's column and widens leftwards, the control at the left centres on the row's margin.
void ActionCell::layoutEditingControls(CGRect bounds, CGFloat& extraWidth) {
    const CGFloat maxX = CGRectGetMaxX(bounds);
    Ref<NSArray> views = subviews();
    // Goes from the frontmost view backwards and stops at the content view, so views behind it,
    // the flag among them, are not taken for editing controls.
    for (NSUInteger index = views->count(); index-- > 0;) {
        auto* view = cast<UIView>(views->objectAtIndex(index));
        if (view == contentView())
            break;
        CGRect frame = view->frame();
        if (CGRectGetMaxX(frame) > maxX - ActionViewInset) {
            // For a row 700 wide, a confirmation of 120 gets x 552, ends at 672 like the check box
            // and adds 40 of extra width. A check box found here comes out at its usual x of 592
            // and adds nothing.
            const CGFloat width = std::max(frame.size.width, CheckboxWidth);
            view->setFrame(CGRectMake(maxX - (width + ActionViewInset), 0, width, RowHeight));
            extraWidth = std::max(extraWidth, width - CheckboxWidth);
        } else if (frame.origin.x < LeftEditingControlLimit) {
            // Rounded up to a whole point: with the content at 32 and a control 29 wide, 32 + 20 -
            // 14.5 = 37.5 becomes 38.
            frame.origin.x = std::ceil(contentView()->frame().origin.x + LeftEditingControlLimit - frame.size.width / 2);
            view->setFrame(frame);
        }
    }
}

void ActionCell::layoutFlag(CGRect bounds) {
    TQMTask* task = action();
    const ActionRowResources& resources = ActionRowResources::shared();
    UIImage* image = nullptr;
    if (task && boolForKey(task, NS("flagged")))
        image = resources.flag.get();
    else if (task && boolForKey(task, NS("effectiveFlagged")))
        image = resources.inheritedFlag.get();
    // The view leaves the row but is kept, ready for the next flagged task.
    if (!image) {
        if (_flagGutter)
            _flagGutter->removeFromSuperview();
        return;
    }
    if (!_flagGutter)
        _flagGutter = make<GutterView>(resources.flag.get());
    _flagGutter->setImage(image);
    // Both images use the size of the task's own flag, so the mark does not move between them. At
    // 26 by 24 in a row of 700 by 52 it lies at 674, 14.
    const CGSize size = sizeOfImage(resources.flag.get());
    _flagGutter->setFrame(CGRectMake(CGRectGetMaxX(bounds) - size.width,
                                     bounds.origin.y + bounds.size.height / 2 - size.height / 2, size.width, size.height));
    // At the very back, the flag's inner part is covered by the card, which ends 20 points before
    // the row's edge. In front of the content view, layoutEditingControls would mistake it for a
    // confirmation.
    insertSubview_atIndex(_flagGutter.get(), 0);
}

// A change from or to zero height is made without animation, so a new cell does not grow out of
// nothing. The switch is shared by all views, hence it is turned back on only if it was on before.
void ActionCell::setFrame(CGRect frame) {
    if (frame.size.height != 0 && this->frame().size.height != 0) {
        UITableViewCell::setFrame(frame);
        return;
    }
    const bool animationsWereEnabled = UIView::areAnimationsEnabled();
    UIView::setAnimationsEnabled(false);
    UITableViewCell::setFrame(frame);
    if (animationsWereEnabled)
        UIView::setAnimationsEnabled(true);
}

// Completion.

void ActionCell::checkboxButtonPressed(NSObject*) {
    // The Ref keeps the task alive through the calls below, whatever they do to the row. A task
    // deleted under the row arrives here as null.
    Ref<TQMTask> task = action();
    if (!task)
        return;
    // A null date reopens the task.
    Ref<NSDate> completion = task->completed() ? nullptr : NSDate::date();
    task->setDateCompleted_updateProjectState(completion.get(), true);
    // Read back from the task instead of assumed, so the box shows what the change really left.
    _checkboxButton->setSelected(task->completed());
    if (NSUndoManager* undo = undoManager())
        undo->setActionName(
            NSBundle::mainBundle()->localizedStringForKey_value_table(NS("Completion"), NS("Completion"), nullptr).get());
    // The list hears last, when the task, the box and the undo name are already settled.
    if (!_checkboxButtonAction.empty())
        UIApplication::sharedApplication()->sendAction_to_from_forEvent(
            _checkboxButtonAction, OutlineController::currentOutline(), this, nullptr);
}
