/*
 * Shows the slices that accept the inspected objects as a stack in a scroll view and animates from
 * one set to the next. updateSlices filters the available slices and hands the result to
 * setSlices_maintainViewHierarchy, which works out what came and went, updates the child view
 * controllers and has the stack laid out. Showing the inspector, updating the interface and
 * appearing all go through updateSlices. _isAnimating holds back a second change until the first
 * has finished, and _keyboardIsAppearing holds back scrolling to the edited text until the
 * keyboard is up.
 */
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

#include <vector>

#include "platform/Foundation/NSNotificationCenter.h"
#include "foundation/Base/TQNull.h"
#include "platform/Foundation/NSRunLoop.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UITextField.h"
#include "platform/UIKit/UITextView.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-library/iPad/Inspectors/YJIInspectorBackgroundView.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIMinimalScrollNotifierImplementation.h"

VORN_DEFINE_CLASS(YJIStackedSlicesInspectorPaneContentView, UIScrollView)
VORN_DEFINE_CLASS(YJIStackedSlicesInspectorPane, YJIInspectorPane)

namespace {

constexpr CGRect InitialContentFrame{{0, 0}, {YJIInspectorContentWidth, 16}};

bool isNullArray(NSArray* array) {
    return !array || isNull(array);
}

// Identical, both absent, or equal.
bool sameSlices(NSArray* a, NSArray* b) {
    if (a == b || (isNullArray(a) && isNullArray(b)))
        return true;
    // Array equality includes the order, so [A, B] against [B, A] is a change: nothing is added or
    // removed, and the slices only move.
    return a && b && a->isEqual(b);
}

Ref<NSArray> copyOf(NSArray* array) {
    // The copy keeps a mutable array that the caller changes later from altering the stored list
    // unnoticed.
    return array ? cast<NSArray>(array->copy()) : nullptr;
}

std::vector<YJIInspectorSlice*> slicesIn(NSArray* slices) {
    // The pointers do not own their slices, so the array must stay alive while the result is
    // walked; callers whose loop may replace the list hold it in a Ref.
    std::vector<YJIInspectorSlice*> result;
    if (!isNullArray(slices)) {
        for (const id& object : *slices)
            result.push_back(static_cast<YJIInspectorSlice*>(object.get()));
    }
    return result;
}

// The slices of `from` that are not in `without`, in order.
std::vector<Ref<YJIInspectorSlice>> difference(NSArray* from, NSArray* without) {
    // With [A, B, C] and [B, D] this gives [A, C]. The entries own their slices, which keeps
    // removed ones alive through their fade after the lists have let them go.
    std::vector<Ref<YJIInspectorSlice>> result;
    for (YJIInspectorSlice* slice : slicesIn(from)) {
        if (isNullArray(without) || !without->containsObject(slice))
            result.emplace_back(slice);
    }
    return result;
}

bool isInside(YJIInspectorSlice* slice, UIView* container) {
    // The loaded check comes first because asking for the view would otherwise create it.
    return slice->isViewLoaded() && slice->view()->superview() == container;
}

}  // namespace

YJIStackedSlicesInspectorPaneContentView::YJIStackedSlicesInspectorPaneContentView(CGRect frame) : UIScrollView(frame) {
    _backgroundView = make<YJIInspectorBackgroundView>(bounds());
    addSubview(_backgroundView);
}

void YJIStackedSlicesInspectorPaneContentView::setSlices(NSArray* slices) {
    if (sameSlices(_slices, slices))
        return;
    _slices = copyOf(slices);
    // Layout waits for the next pass, so several changes in one turn cost one layout.
    setNeedsLayout();
}

void YJIStackedSlicesInspectorPaneContentView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (isNullArray(_slices))
        return;
    const CGRect bounds = this->bounds();
    // Nothing is skipped here, so every slice view in this container gets its frame.
    const CGFloat total = YJILayoutStackedSlices(this, _slices, nullptr);
    setContentSize(CGSizeMake(bounds.size.width, total));
    // Scrolls only when the stack is taller than the view: 600 points in a height of 500 scroll,
    // exactly 500 do not.
    setScrollEnabled(total > bounds.size.height);
    // The bounds follow the scroll position: the gradient stays fixed behind what shows.
    _backgroundView->setFrame(this->bounds());
    // Told last, when all frames, the content size and the background are settled.
    for (YJIInspectorSlice* slice : slicesIn(_slices))
        slice->containingPaneDidLayout();
}

Ref<UIColor> YJIStackedSlicesInspectorPaneContentView::colorForYPosition_inView(CGFloat y, UIView* view) {
    return _backgroundView->colorForYPosition_inView(y, view);
}

YJIStackedSlicesInspectorPane::~YJIStackedSlicesInspectorPane() {
    // The observer blocks hold a bare pointer to this pane, so they must not outlive it.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    // Checks first that the view is loaded, since contentView() would otherwise load one during
    // destruction.
    if (isViewLoaded())
        contentView()->setDelegate(nullptr);
}

Ref<YJIStackedSlicesInspectorPane> YJIStackedSlicesInspectorPane::stackedSlicesPaneWithAvailableSlices(
    std::initializer_list<YJIInspectorSlice*> slices) {
    Ref<YJIStackedSlicesInspectorPane> pane = make<YJIStackedSlicesInspectorPane>();
    std::vector<id> objects(slices.begin(), slices.end());
    // With a list set, even an empty one, neither the inspector nor makeAvailableSlices is asked
    // for slices later.
    pane->setAvailableSlices(make<NSArray>(std::move(objects)));
    return pane;
}

YJIStackedSlicesInspectorPaneContentView* YJIStackedSlicesInspectorPane::contentView() {
    // The cast relies on loadView making this type of view. The call loads the view if there is
    // none yet, so callers that must not cause that check isViewLoaded first.
    return static_cast<YJIStackedSlicesInspectorPaneContentView*>(view());
}

void YJIStackedSlicesInspectorPane::setAvailableSlices(NSArray* slices) {
    if (sameSlices(_availableSlices, slices))
        return;
    _availableSlices = copyOf(slices);
    // A hidden pane only stores the list; viewWillAppear brings the shown slices up to date.
    if (visibility() != YJIViewControllerVisibilityHidden)
        updateInterfaceFromInspectedObjects(YJIInspectorUpdateReasonDefault);
}

Ref<NSArray> YJIStackedSlicesInspectorPane::appropriateSlicesForInspectedObjects() {
    if (!_availableSlices) {
        Ref<NSArray> made = inspector() ? inspector()->makeAvailableSlicesForStackedSlicesPane(this) : nullptr;
        if (!made)
            made = makeAvailableSlices();
        // If neither source answers, this stays null and both are asked again next time; an empty
        // array counts as an answer and is kept.
        _availableSlices = copyOf(made);
    }
    std::vector<id> appropriate;
    NSArray* objects = inspectedObjects();
    for (YJIInspectorSlice* slice : slicesIn(_availableSlices)) {
        if (slice->isAppropriateForInspectedObjects(objects))
            appropriate.emplace_back(slice);
    }
    return make<NSArray>(std::move(appropriate));
}

void YJIStackedSlicesInspectorPane::setSlices_maintainViewHierarchy(NSArray* newSlices, bool maintainViewHierarchy) {
    // Also ends the repeated updates: most calls of updateSlices find the same set and stop here,
    // without touching the views.
    if (sameSlices(_slices, newSlices))
        return;
    if (_isAnimating) {
        // The last change wins: each deferred one is compared with what shows when it runs.
        Ref<YJIStackedSlicesInspectorPane> pane = this;
        Ref<NSArray> deferred = copyOf(newSlices);
        // The block owns both the pane and the copied list until it runs. If the animation is
        // still going then, the call lands here again and waits another turn.
        NSRunLoop::mainRunLoop()->performBlock([pane, deferred] { pane->setSlices(deferred); });
        return;
    }
    // This may load the view, and loadView adds the views of whatever _slices holds. It therefore
    // comes before _slices is replaced, so that new views are added below with their starting
    // alpha.
    YJIStackedSlicesInspectorPaneContentView* content = contentView();
    Ref<NSArray> oldSlices = _slices;
    std::vector<Ref<YJIInspectorSlice>> removed = difference(oldSlices, newSlices);
    std::vector<Ref<YJIInspectorSlice>> added = difference(newSlices, oldSlices);
    _slices = copyOf(newSlices);

    if (maintainViewHierarchy) {
        // Removal is announced before the fade and completed by removeFromParentViewController
        // after it, the order that view controller containment expects.
        for (const Ref<YJIInspectorSlice>& slice : removed)
            slice->willMoveToParentViewController(nullptr);
    }
    // A pane filled for the first time does not fade its slices in.
    const CGFloat startAlpha = isNullArray(oldSlices) || oldSlices->count() == 0 ? 1 : FadeInStartAlpha;
    if (maintainViewHierarchy) {
        for (const Ref<YJIInspectorSlice>& slice : added) {
            // Adding a child announces the move by itself; the matching
            // didMoveToParentViewController is left to the completion.
            addChildViewController(slice);
            UIView* view = slice->view();
            // A view that already has a superview is neither added again nor dimmed.
            if (!view->superview()) {
                view->setAlpha(startAlpha);
                content->addSubview(view);
            }
        }
    }
    // New slices take their final places at once; the staying ones move in the animation.
    Ref<NSSet> oldSet = isNullArray(oldSlices) ? make<NSSet>() : NSSet::setWithArray(oldSlices);
    YJILayoutStackedSlices(content, _slices, oldSet);
    content->setSlices(_slices);

    Ref<YJIStackedSlicesInspectorPane> hold = this;
    auto animations = [this, content, removed, added] {
        // Set inside the block, so it covers the animated and the immediate path alike; the
        // completion clears it on both.
        _isAnimating = true;
        // With nothing to skip, the slices that stay now move to their new frames too.
        YJILayoutStackedSlices(content, _slices, nullptr);
        for (const Ref<YJIInspectorSlice>& slice : removed) {
            // Skips slices whose view is not loaded or now lies in another container.
            if (isInside(slice, content))
                slice->view()->setAlpha(0);
        }
        for (const Ref<YJIInspectorSlice>& slice : added)
            slice->view()->setAlpha(1);
    };
    // Owns the pane, the content and the slices, so that none of them goes away before the
    // animation ends.
    auto completion = [hold, content = Ref<UIView>(content), removed, added, maintainViewHierarchy](bool) {
        for (const Ref<YJIInspectorSlice>& slice : removed) {
            // Checked again because the view may have been unloaded or moved elsewhere during the
            // fade.
            if (isInside(slice, content))
                slice->view()->removeFromSuperview();
            slice->removeFromParentViewController();
        }
        if (maintainViewHierarchy) {
            for (const Ref<YJIInspectorSlice>& slice : added)
                slice->didMoveToParentViewController(hold);
        }
        hold->_isAnimating = false;
    };
    if (UIView::areAnimationsEnabled() && _slices->count() > 0) {
        UIView::animateWithDuration_delay_options_animations_completion(
            YJIInspectorSliceAnimationDuration, 0, UIViewAnimationOptionAllowAnimatedContent, animations, completion);
    } else {
        // With animations off or an empty new list, both steps run at once, so _isAnimating is
        // false again when the call returns.
        animations();
        completion(true);
    }
}

void YJIStackedSlicesInspectorPane::updateSlices() {
    setSlices(appropriateSlicesForInspectedObjects());
}

void YJIStackedSlicesInspectorPane::sliceSizeChanged(YJIInspectorSlice*) {
    // Any slice's change of size shifts those below it, so the whole stack is laid out again
    // whichever slice reports it. Without a loaded view there is nothing to do.
    if (isViewLoaded())
        contentView()->setNeedsLayout();
}

void YJIStackedSlicesInspectorPane::inspectorWillShow(YJIInspector* inspector) {
    YJIInspectorPane::inspectorWillShow(inspector);
    // The set is settled first, so that only slices about to be shown hear of it; the list is then
    // held in case one of them changes it.
    updateSlices();
    Ref<NSArray> shown = _slices;
    for (YJIInspectorSlice* slice : slicesIn(shown))
        slice->inspectorWillShow(inspector);
}

void YJIStackedSlicesInspectorPane::updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) {
    YJIInspectorPane::updateInterfaceFromInspectedObjects(reason);
    updateSlices();
    // A slice's update may change the shown slices: walk the list as it was.
    Ref<NSArray> shown = _slices;
    for (YJIInspectorSlice* slice : slicesIn(shown))
        slice->updateInterfaceFromInspectedObjects(reason);
}

void YJIStackedSlicesInspectorPane::didReceiveMemoryWarning() {
    const bool inspectorVisible = inspector() && inspector()->isVisible();
    // Both must hold: a hidden pane in an inspector that is still visible keeps its slices.
    if (visibility() == YJIViewControllerVisibilityHidden && !inspectorVisible) {
        UIView* content = isViewLoaded() ? view() : nullptr;
        for (YJIInspectorSlice* slice : slicesIn(_slices)) {
            // Keeps the slice alive through the steps that detach it from its parent.
            Ref<YJIInspectorSlice> hold = slice;
            slice->willMoveToParentViewController(nullptr);
            if (content && isInside(slice, content))
                slice->view()->removeFromSuperview();
            slice->removeFromParentViewController();
        }
        // Forgetting the shown set makes the next updateSlices see every slice as new and add its
        // view again.
        _slices = nullptr;
        if (content)
            contentView()->setSlices(nullptr);
        // Goes through all available slices, not only those that were shown, since others may
        // still have views loaded from earlier.
        for (YJIInspectorSlice* slice : slicesIn(_availableSlices))
            slice->fakeDidReceiveMemoryWarning();
        // The scroll view does not own its delegate, so the pointer is cleared before the notifier
        // is released.
        if (content)
            contentView()->setDelegate(nullptr);
        _scrollNotifier = nullptr;
    }
    YJIInspectorPane::didReceiveMemoryWarning();
}

void YJIStackedSlicesInspectorPane::loadView() {
    Ref<YJIStackedSlicesInspectorPaneContentView> content =
        make<YJIStackedSlicesInspectorPaneContentView>(InitialContentFrame);
    if (!_scrollNotifier)
        _scrollNotifier = make<YJIMinimalScrollNotifierImplementation>();
    content->setDelegate(_scrollNotifier.get());
    // Slices set earlier get their views back when the view is loaded again.
    for (YJIInspectorSlice* slice : slicesIn(_slices))
        content->addSubview(slice->view());
    content->setSlices(_slices);
    // Up to this line the local variable must be used: contentView() would ask for the view that
    // is still being made.
    setView(content);
    observeEditingNotifications();
}

void YJIStackedSlicesInspectorPane::observeEditingNotifications() {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // A view loaded again must not add its observers twice.
    center->removeObserver(this);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { keyboardWillShow(); }, UIKeyboardWillShowNotification, nullptr);
    center->addObserver_selector_name_object(
        this, [this](NSNotification*) { keyboardDidShow(); }, UIKeyboardDidShowNotification, nullptr);
    for (NSString* name : {UITextFieldTextDidBeginEditingNotification, UITextViewTextDidBeginEditingNotification,
                           YJIEditableFrameTextDidBeginEditingNotification}) {
        center->addObserver_selector_name_object(
            this, [this](NSNotification*) { textDidBeginEditing(); }, name, nullptr);
    }
}

void YJIStackedSlicesInspectorPane::viewWillAppear(bool animated) {
    // Catches up with changes made while the pane was hidden, before the base class handles the
    // appearance.
    updateSlices();
    YJIInspectorPane::viewWillAppear(animated);
}

void YJIStackedSlicesInspectorPane::viewDidAppear(bool animated) {
    YJIInspectorPane::viewDidAppear(animated);
    contentView()->flashScrollIndicators();
}

void YJIStackedSlicesInspectorPane::keyboardWillShow() {
    _keyboardIsAppearing = true;
}

void YJIStackedSlicesInspectorPane::keyboardDidShow() {
    _keyboardIsAppearing = false;
    // The flag is cleared first and the scroll done here, which serves any editing that began
    // while the keyboard was coming up.
    scrollFirstResponderIntoView();
}

void YJIStackedSlicesInspectorPane::textDidBeginEditing() {
    // While the keyboard comes up its frame is not final: its did-show notice scrolls then.
    if (!_keyboardIsAppearing)
        scrollFirstResponderIntoView();
}

void YJIStackedSlicesInspectorPane::scrollFirstResponderIntoView() {
    // The notices come from any sender, so they can arrive while this pane is off screen.
    if (!isViewLoaded() || !view()->window())
        return;
    YJIStackedSlicesInspectorPaneContentView* content = contentView();
    UIView* responder = findFirstResponderStartingAtView(content);
    // Also the case when the text being edited lies outside this pane.
    if (!responder)
        return;
    const CGRect rect = content->convertRect_fromView(responder->bounds(), responder);
    // Negative insets enlarge the rectangle: with a clearance of 20, a field of 100 by 30 becomes
    // 140 by 70.
    content->scrollRectToVisible_animated(CGRectInset(rect, -FirstResponderClearance, -FirstResponderClearance), true);
}

UIView* YJIStackedSlicesInspectorPane::findFirstResponderStartingAtView(UIView* view) {
    // Searches depth first, the view itself before its subviews, and stops at the first match;
    // null means that no view in this tree has the focus.
    if (view->isFirstResponder())
        return view;
    Ref<NSArray> subviews = view->subviews();
    for (const id& subview : *subviews) {
        if (UIView* found = findFirstResponderStartingAtView(static_cast<UIView*>(subview.get())))
            return found;
    }
    return nullptr;
}
