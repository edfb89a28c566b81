/*
 * Turns the wish for a menu, the set of inhibitions and the answers of the frame and its delegate
 * into the state of the one shared UIMenuController. The public calls change a flag or the set and
 * then run _updateMainMenuVisibility, which alone decides whether the menu shows and sets its
 * target, items and arrow. Showing again after a hide takes a longer way: the menu fades out, its
 * did-hide notification arrives, and a short delay later the menu is asked for afresh. While the
 * menu is wanted, canPerformAction_withSender filters the commands it offers.
 */
#include "ui-library/EditableFrame/YJIEditMenuController.h"

#include "foundation/OpenStepExtensions/NSObject+TQExtensions.h"
#include "platform/Foundation/NSNotificationCenter.h"
#include "platform/UIKit/UIKeyboard.h"
#include "platform/UIKit/UIScrollView.h"
#include "ui-library/EditableFrame/YJIEditableFrame.h"
#include "ui-toolkit/Extensions/UIView+YJIExtensions.h"

VORN_DEFINE_CLASS(YJIEditMenuController, NSObject)

namespace {

// These commands follow the frame's main-menu rule; any other is looked up among the delegate's
// items or left to the frame's superclass.
bool isStandardEditAction(const SEL& action) {
    return action == "copy:" || action == "cut:" || action == "delete:" || action == "paste:" || action == "select:" ||
           action == "selectAll:";
}

}  // namespace

YJIEditMenuController::YJIEditMenuController(YJIEditableFrame* frame) : _unretained_editor(frame) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // The blocks hold a bare this, so the destructor has to remove the observer. Showing and
    // hiding share one key, and since the inhibitions are a set, a second "will" before any "did"
    // still leaves a single entry to lift.
    const auto willAnimate = [this](NSNotification*) { inhibitMenuFor(YJIKeyboardAnimationInhibition); };
    const auto didAnimate = [this](NSNotification*) { uninhibitMenuFor(YJIKeyboardAnimationInhibition); };
    center->addObserver_selector_name_object(this, willAnimate, UIKeyboardWillShowNotification, nullptr);
    center->addObserver_selector_name_object(this, willAnimate, UIKeyboardWillHideNotification, nullptr);
    center->addObserver_selector_name_object(this, didAnimate, UIKeyboardDidShowNotification, nullptr);
    center->addObserver_selector_name_object(this, didAnimate, UIKeyboardDidHideNotification, nullptr);
}

YJIEditMenuController::~YJIEditMenuController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void YJIEditMenuController::setDelegate(YJIEditableFrameDelegate* delegate) {
    // Setting the same delegate again does nothing, so its answers and items are asked for once,
    // when it is first set.
    if (delegate == _delegate)
        return;
    _delegate = delegate;
    // The delegate's answers are cached here; a change in what it answers later goes unnoticed.
    _delegateRespondsToCanShowContextMenu = delegate && delegate->answersCanShowContextMenu();
    _delegateRespondsToCanPerformEditingAction = delegate && delegate->answersCanPerformEditingAction();
    if (!delegate || !delegate->answersCustomMenuItems())
        return;
    Ref<NSArray> items = delegate->customMenuItemsForTextView(_unretained_editor);
    Ref<NSMutableArray> selectors = make<NSMutableArray>();
    const NSUInteger count = items ? items->count() : 0;
    // Selectors are kept as strings so that containsObject can match them by text. Entries that
    // are not UIMenuItems are skipped, so this list can be shorter than the items.
    for (NSUInteger i = 0; i < count; ++i)
        if (auto* item = cast<UIMenuItem>(items->objectAtIndex(i)))
            selectors->addObject(NSString::stringWithUTF8String(item->action()).get());
    _extraMainMenuItems = items;
    _extraMenuItemsSelectors = Ref<NSArray>(selectors.get());
}

void YJIEditMenuController::showMainMenu() {
    _wantMainMenuDisplay = true;
    _updateMainMenuVisibility();
}

void YJIEditMenuController::hideMenu() {
    _wantMainMenuDisplay = false;
    // Cleared before the menu is hidden, so that the did-hide notification this causes finds
    // nothing to show again.
    _needsToShowMainMenuAfterCurrentMenuFinishesHiding = false;
    _updateMainMenuVisibility();
}

// Goes by the wish and not by the screen: a menu wanted but held back by an inhibition is switched
// off.
void YJIEditMenuController::toggleMenuVisibility() {
    if (_wantMainMenuDisplay)
        hideMenu();
    else
        showMainMenu();
}

void YJIEditMenuController::showMainMenuAfterCurrentMenuFinishesHiding() {
    UIMenuController* menu = UIMenuController::sharedMenuController();
    // A menu wanted but held back by an inhibition is not on screen: it has nothing to hide and
    // works out its commands when it appears.
    if (!_wantMainMenuDisplay || !menu->isMenuVisible()) {
        showMainMenu();
        return;
    }
    // Set before the menu is told to hide, so the handler finds it. The wish itself stays true
    // throughout.
    _needsToShowMainMenuAfterCurrentMenuFinishesHiding = true;
    // Registered on first use and only once; a second registration would run the handler twice for
    // each hide.
    if (!_didRegisterForNotifications) {
        _didRegisterForNotifications = true;
        NSNotificationCenter::defaultCenter()->addObserver_selector_name_object(
            this, [this](NSNotification* notification) { _menuDidHideHandler(notification); },
            UIMenuControllerDidHideMenuNotification, menu);
    }
    // The menu on screen offers the commands of the selection before (a double tap's first tap
    // shows the caret's "Select" and "Select All"), and nothing else takes it away: it fades out
    // here and comes back with the new selection's commands.
    menu->setMenuVisible_animated(false, true);
}

// The shared menu also hides for other reasons, so only a hide that was asked for leads to showing
// it again.
void YJIEditMenuController::_menuDidHideHandler(NSNotification*) {
    if (!_needsToShowMainMenuAfterCurrentMenuFinishesHiding)
        return;
    _needsToShowMainMenuAfterCurrentMenuFinishesHiding = false;
    // The counted reference keeps the controller alive until the delayed block has run.
    Ref<YJIEditMenuController> self = this;
    afterDelay_performBlock(this, ShowAgainDelay, [self] { self->showMainMenu(); });
}

void YJIEditMenuController::inhibitMenuFor(NSString* key) {
    // A set, not a count: a key added twice is lifted by one removal.
    _inhibitions->addObject(key);
    _updateMainMenuVisibility();
}

void YJIEditMenuController::uninhibitMenuFor(NSString* key) {
    _inhibitions->removeObject(key);
    _updateMainMenuVisibility();
}

// Null on either side counts as no match, so with no extra items the caller replaces the menu's
// items each time it shows.
bool YJIEditMenuController::itemsMatchState(NSArray* shown) const {
    NSArray* wanted = _wantMainMenuDisplay ? _extraMainMenuItems.get() : nullptr;
    if (!wanted || !shown)
        return false;
    return shown->isEqualToArray(wanted);
}

void YJIEditMenuController::_updateMainMenuVisibility() {
    YJIEditableFrame* frame = _unretained_editor;
    // The tests run from left to right and stop at the first that fails, so the delegate is asked
    // only when nothing else forbids the menu.
    bool visible = _wantMainMenuDisplay && _inhibitions->count() == 0 && !(frame && frame->shouldSuppressEditMenu()) &&
                   (!_delegateRespondsToCanShowContextMenu || _delegate->textViewCanShowContextMenu(frame));
    UIMenuController* menu = UIMenuController::sharedMenuController();
    if (visible) {
        const CGRect target = frame ? _clippedRectForTargetRect(frame->targetRectangleForEditMenu()) : CGRectZero;
        // Reached when there is no frame or when clipping leaves nothing of the target: there is
        // nothing to point at, so the menu goes or stays away.
        if (CGRectIsEmpty(target)) {
            visible = false;
        } else {
            menu->setTargetRect_inView(target, frame);
            if (!itemsMatchState(menu->menuItems())) {
                // Items are exchanged while the menu is down, without animation; the last step of
                // this method brings it back.
                menu->setMenuVisible_animated(false, false);
                Ref<NSArray> items = _wantMainMenuDisplay && _extraMainMenuItems ? _extraMainMenuItems : NSArray::array();
                menu->setMenuItems(items.get());
            }
            // A scroll view that has scrolling switched off or does not clip is passed over, since
            // its top is no visible edge.
            UIView* scroller = containingViewMatching(frame, [](UIView* view) {
                auto* scrollView = cast<UIScrollView>(view);
                return scrollView && scrollView->isScrollEnabled() && scrollView->clipsToBounds();
            });
            CGFloat y = 0, top = 0;
            if (scroller) {
                y = CGRectGetMinY(frame->convertRect_toView(target, scroller));
                // A scroll view's bounds start at its content offset, so y and top share
                // coordinates. With an offset of 130, a target at 160 lies under 130 + 50 and gets
                // the up arrow, while one at 330 gets the down arrow. With no scroller both stay 0
                // and the arrow points up.
                top = CGRectGetMinY(scroller->bounds());
            }
            menu->setArrowDirection(y < top + ArrowFlipDistance ? UIMenuControllerArrowUp : UIMenuControllerArrowDown);
        }
    }
    // Acts only on a change, so repeated updates do not restart the animation.
    if (menu->isMenuVisible() != visible)
        menu->setMenuVisible_animated(visible, true);
}

CGRect YJIEditMenuController::_clippedRectForTargetRect(CGRect rect) const {
    UIView* view = _unretained_editor;
    if (!view)
        return CGRectZero;
    while (true) {
        // Each cut is made in the view's own coordinates, before the conversion to its superview.
        // The loop ends at the topmost view, from which the result is converted back to the
        // frame's coordinates.
        if (view->clipsToBounds())
            rect = CGRectIntersection(rect, view->bounds());
        UIView* superview = view->superview();
        if (!superview)
            break;
        rect = view->convertRect_toView(rect, superview);
        view = superview;
    }
    return _unretained_editor->convertRect_fromView(rect, view);
}

bool YJIEditMenuController::canPerformAction_withSender(SEL action, NSObject* sender) {
    YJIEditableFrame* frame = _unretained_editor;
    if (!frame)
        return false;
    // With no menu wanted, the question comes from elsewhere, so the menu's rules do not apply and
    // the superclass answers.
    if (!_wantMainMenuDisplay)
        return frame->canSuperclassPerformAction_withSender(action, sender);
    if (isStandardEditAction(action))
        return frame->canPerformMainMenuAction_withSender(action, sender);
    if (_extraMenuItemsSelectors && _extraMenuItemsSelectors->containsObject(NSString::stringWithUTF8String(action).get())) {
        // Items whose delegate cannot say whether they apply are never offered.
        return _delegateRespondsToCanPerformEditingAction &&
               _delegate->canPerformEditingAction_forTextView_withSender(action, frame, sender);
    }
    return frame->canSuperclassPerformAction_withSender(action, sender);
}

Ref<NSString> YJIEditMenuController::description() {
    return NSString::stringWithFormat(NS("YJIEditMenuController: %@ %@ inhibitions: %@"),
                                      _wantMainMenuDisplay ? NS("wants main menu, ") : NS(""),
                                      _needsToShowMainMenuAfterCurrentMenuFinishesHiding
                                          ? NS("show again when hide finishes")
                                          : NS(""),
                                      _inhibitions.get());
}
