/*
 * Replaces the platform's sliding transitions with fades and keeps the top screen's bar items in
 * step with the stack, the orientation and editing. Push, pop and root changes go through
 * runTransition, which sends the appearance calls, sets the alphas and runs the platform's own
 * stack change with its reporting switched off. Those transitions, as well as editing and
 * rotation, end up in _layoutToolbarForOrientation_animated, which builds the items from the
 * screen then on top. The stack or the editing state must therefore change before the layout runs.
 * The undo item, the Edit item and the left bar are made once and shared by the screens that come
 * and go.
 */
#include "app/Classes/VornContentViewController.h"

#include "app/Classes/AppController.h"
#include "app/Classes/AppLocalizedString.h"
#include "app/Classes/Editors/OptionPickerController.h"
#include "app/Classes/FeedbackMailComposer.h"
#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/Classes/VornSplitViewController.h"
#include "app/Classes/VornToolbar.h"
#include "app/Classes/VornViewController.h"
#include "app/UIKit-Extensions/UIButton+Extensions.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "foundation/DataStructures/TQVersionNumber.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "ui-toolkit/Extensions/YJIAnimationWrappers.h"
#include "ui-toolkit/Undo/YJIUndoBarButtonItem.h"

VORN_DEFINE_CLASS(VornContentViewController, UINavigationController)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool contentActionsRegistered =
    registerMethod<&VornContentViewController::showGearMenu>(VornContentViewController::classObject(),
                                                             "showGearMenu:") &&
    registerMethod<&VornContentViewController::showSidebarPopover>(VornContentViewController::classObject(),
                                                                   "showSidebarPopover:") &&
    registerMethod<&VornContentViewController::toggleEditing>(VornContentViewController::classObject(),
                                                              "toggleEditing:") &&
    registerMethod<&VornContentViewController::back>(VornContentViewController::classObject(), "back:") &&
    registerMethod<&VornContentViewController::_gearMenuItemSelected>(VornContentViewController::classObject(),
                                                                      "_gearMenuItemSelected:");
VORN_LOAD_TIME_REGISTRATION_END

VornContentViewController::VornContentViewController() {
    setToolbarHidden(true);
    if (AppController* app = AppController_Common::appController())
        if (VornSplitViewController* split = app->splitViewController())
            split->setDelegate(this);
    // The width of 150 is provisional: the layout gives the bar the width of its items before
    // putting it on a screen.
    _leftBar = make<VornToolbar>(CGRectMake(0, 0, 150, BarHeight));
    _leftBar->setBackgroundImage(StretchableImageNamed(NS("ToolbarBackgroundMiddle.png"), 20, 0).get());
}

// The popover can be held elsewhere and outlive this controller, so it must not keep pointing at a
// destroyed delegate.
VornContentViewController::~VornContentViewController() {
    if (_gearMenuPopover)
        _gearMenuPopover->setDelegate(nullptr);
}

// The version cannot change while the process runs, so it is looked up on the first call and
// remembered.
bool VornContentViewController::systemIsEarlierThan51() {
    static const bool earlier = !TQVersionNumber::isOperatingSystemiOS51OrLater();
    return earlier;
}

VornSidebarViewController* VornContentViewController::sidebar() const {
    AppController* app = AppController_Common::appController();
    return app ? app->sidebarViewController() : nullptr;
}

// Editing.

bool VornContentViewController::isEditing() const {
    // The state is the top screen's, not this controller's own, so an empty stack counts as not
    // editing.
    UIViewController* top = topViewController();
    return top && top->isEditing();
}

// The top screen changes first, then the popovers close, then the sidebar's list follows. The
// layout must come last, because it asks the top screen whether it is editing to choose between
// Done and the usual items.
void VornContentViewController::setEditing_animated(bool editing, bool animated) {
    UINavigationController::setEditing_animated(editing, animated);
    if (UIViewController* top = topViewController())
        top->setEditing_animated(editing, animated);
    dismissSidebarPopoverAnimated(true);
    dismissGearMenuPopoverAnimated(true);
    if (VornSidebarViewController* sidebarController = sidebar())
        if (SidebarContainerViewController* container = sidebarController->container())
            if (UIViewController* list = container->topViewController())
                list->setEditing_animated(editing, animated);
    _layoutToolbarForOrientation_animated(interfaceOrientation(), animated);
}

// Serves both the Edit button and Done, since it reverses whatever the top screen reports.
void VornContentViewController::toggleEditing(NSObject*) { setEditing_animated(!isEditing(), true); }

void VornContentViewController::back(NSObject*) { popViewControllerAnimated(false); }

// The view and rotation.

void VornContentViewController::viewDidLoad() {
    UINavigationController::viewDidLoad();
    navigationBar()->setBackgroundImage_forBarMetrics(StretchableImageNamed(NS("ToolbarBackground.png"), 20, 0).get(),
                                                      UIBarMetricsDefault);
}

// The new orientation is passed to the layout instead of being read from interfaceOrientation(),
// so the result does not depend on when that property changes. The popovers close first because
// the button they hang from may leave the bar.
void VornContentViewController::willAnimateRotationToInterfaceOrientation_duration(UIInterfaceOrientation orientation,
                                                                                   NSTimeInterval duration) {
    UINavigationController::willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
    dismissGearMenuPopoverAnimated(true);
    dismissSidebarPopoverAnimated(false);
    _layoutToolbarForOrientation_animated(orientation, false);
    if (UIViewController* top = topViewController())
        top->willAnimateRotationToInterfaceOrientation_duration(orientation, duration);
}

// Transitions.

void VornContentViewController::_setFrameForAppearingViewController(UIViewController* controller) {
    // A caller may have an animation open. Without this the view would glide to its frame while it
    // fades.
    YJIWithoutAnimating([&] {
        // Where the platform's transition puts the view, so that it does not move while fading.
        CGRect frame = view()->bounds();
        // A view 768 by 960 with the bar shown gives y 44 and height 916. With the bar hidden the
        // screen takes the whole bounds.
        if (!isNavigationBarHidden()) {
            frame.origin.y += BarHeight;
            frame.size.height -= BarHeight;
        }
        controller->view()->setFrame(frame);
    });
}

// Both screens hear that they will change before the stack does, and that they did change after
// it. The function has no guards of its own: appearing must not be null, and the callers above it
// in the chain filter out moves that lead nowhere.
void VornContentViewController::runTransition(UIViewController* appearing, bool animated, const Transition& transition,
                                              const std::function<void()>& platformTransition) {
    // The platform's change drops a popped screen from the stack, yet it is still told
    // viewDidDisappear afterwards. These references keep it, the new screen and this controller
    // alive through the callbacks.
    Ref<VornContentViewController> hold = this;
    Ref<UIViewController> incoming = appearing;
    // When the appearing screen is already on top, as when it is made the root again, nothing is
    // leaving. Treating it as the outgoing one too would set its alpha to 0 below and leave it
    // invisible.
    Ref<UIViewController> outgoing = topViewController() != appearing ? topViewController() : nullptr;
    if (outgoing)
        outgoing->viewWillDisappear(animated);
    // Placing the view also loads it, so viewWillAppear finds a loaded view with its final frame.
    _setFrameForAppearingViewController(incoming);
    incoming->viewWillAppear(animated);
    // A screen that faded out under a pushed one comes back visible even when it does not fade in.
    incoming->view()->setAlpha(transition.appearingFadesIn ? 0 : 1);
    // The block opens after the starting alpha is set and before the final one. Were the start set
    // inside it, there would be no jump to 0 to fade in from.
    if (transition.fades) {
        UIView::beginAnimations_context(transition.animationName, nullptr);
        UIView::setAnimationDuration(FadeDuration);
        UIView::setAnimationDelegate(this);
    }
    // With no animation open, the alpha goes from 0 to 1 within one call and the screen is simply
    // there.
    if (transition.appearingFadesIn)
        incoming->view()->setAlpha(1);
    // The old screen ends at alpha 0 even without a fade, which is why the appearing one has its
    // alpha set on each transition. The check avoids loading a view just to hide it.
    if (outgoing && outgoing->isViewLoaded())
        outgoing->view()->setAlpha(0);
    // The screens hear of the change from this controller, with the caller's flag.
    setTellsControllersOfTransitions(false);
    // Left on, the platform's own reporting would make the screens hear of the same change twice.
    // It is switched back on at once, before the closing calls go out.
    platformTransition();
    setTellsControllersOfTransitions(true);
    if (transition.fades)
        UIView::commitAnimations();
    // The closing calls follow directly, not at the end of the 0.1 seconds, so a screen may still
    // be fading when it hears that it has appeared.
    if (outgoing)
        outgoing->viewDidDisappear(animated);
    incoming->viewDidAppear(animated);
    // The stack has changed by now, so the layout works on the new top screen.
    _layoutToolbarForOrientation_animated(interfaceOrientation(), false);
}

void VornContentViewController::pushViewController_animated(UIViewController* controller, bool animated) {
    // What the platform refuses to push changes nothing here either.
    if (!controller || controller->parentViewController() == this || cast<UINavigationController>(controller))
        return;
    // Without animation the whole transition runs with view animations off, including what the
    // screens do in viewWillAppear.
    YJIWithAnimationsDisabledIf(!animated, [&] {
        // The platform is told false whatever the caller said, since its slide would run on top of
        // the fade. The caller's flag still reaches the screens.
        runTransition(controller, animated, {animated, true, NS("pushView")},
                      [&] { UINavigationController::pushViewController_animated(controller, false); });
    });
}

Ref<UIViewController> VornContentViewController::popViewControllerAnimated(bool animated) {
    Ref<NSArray> stack = viewControllers();
    if (stack->count() < 2)
        return nullptr;
    // Held before the transition, because afterwards the top is another screen and the stack no
    // longer keeps this one.
    Ref<UIViewController> popped = topViewController();
    // With three screens the index is 1, the one directly under the top. The count of at least 2
    // checked above keeps it from running below 0.
    Ref<UIViewController> below = cast<UIViewController>(stack->objectAtIndex(stack->count() - 2));
    // The base class is named outright. Calling this class's own popToViewController_animated
    // would start a second transition inside the first.
    runTransition(below, animated, {animated, true, NS("popView")},
                  [&] { UINavigationController::popToViewController_animated(below, false); });
    return popped;
}

Ref<NSArray> VornContentViewController::popToRootViewControllerAnimated(bool animated) {
    Ref<NSArray> stack = viewControllers();
    // Nothing to pop gives an empty array here, where popViewControllerAnimated gives null.
    if (stack->count() < 2)
        return NSArray::array();
    Ref<UIViewController> root = cast<UIViewController>(stack->objectAtIndex(0));
    Ref<NSArray> popped;
    // The first true makes this fade even when animated is false. The flag then affects just what
    // the screens are told and what the platform is passed.
    runTransition(root, animated, {true, true, NS("popToRoot")},
                  [&] { popped = UINavigationController::popToViewController_animated(root, animated); });
    return popped;
}

Ref<NSArray> VornContentViewController::popToViewController_animated(UIViewController* controller, bool animated) {
    // A screen outside the stack, or the one already on top, has nothing above it to pop.
    Ref<NSArray> stack = viewControllers();
    if (!controller || !stack->containsObject(controller) || controller == topViewController())
        return NSArray::array();
    Ref<NSArray> popped;
    // The target stands at full alpha from the start and the old top fades away from it. The
    // platform is passed true here, not the caller's flag.
    runTransition(controller, animated, {true, false, NS("popToView")},
                  [&] { popped = UINavigationController::popToViewController_animated(controller, true); });
    return popped;
}

void VornContentViewController::setRootViewController_animated(UIViewController* controller, bool animated) {
    if (!controller)
        return;
    // When animated, the new root is fully visible at once and the old top fades out. Unlike a
    // push, the unanimated case does not switch view animations off, so what a screen animates in
    // viewWillAppear still runs.
    runTransition(controller, animated, {animated, false, nullptr}, [&] {
        UINavigationController::setViewControllers_animated(NSArray::arrayWithObject(controller).get(), false);
    });
}

// Bar items.

Ref<UIButton> VornContentViewController::makeInsetButton() {
    // The button starts without a size. Whoever makes it must set its frame, as the Edit and
    // sidebar buttons do from their titles.
    Ref<UIButton> button = make<UIButton>(CGRectZero);
    button->setBackgroundImage_forState(StretchableImageNamed(NS("BlackInsetToolbarButton.png"), 11, 0).get(),
                                        UIControlStateNormal);
    button->setShowsTouchWhenHighlighted(true);
    return button;
}

Ref<UIButton> VornContentViewController::makeInsetTitledButton(NSString* title) {
    Ref<UIButton> button = makeInsetButton();
    button->setTitle_forState(title, UIControlStateNormal);
    setTitleLabelFont(button.get(), UIFont::boldSystemFontOfSize(12).get());
    button->setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::lightGrayColor().get(), UIControlStateDisabled);
    button->setTitleShadowColor_forState(UIColor::blackColor().get(), UIControlStateNormal);
    // The black shadow lies one point above the white letters, which makes them look cut into the
    // button.
    setTitleLabelShadowOffset(button.get(), CGSizeMake(0, -1));
    // The side insets of 8 and 8 add up to InsetButtonTitlePadding, 16, which the callers add to
    // the text width. Change one with the other, or titles get cut short.
    button->setTitleEdgeInsets(UIEdgeInsetsMake(1, 8, 0, 8));
    return button;
}

// The returned pointer is borrowed: the member owns the item, and the same one goes into the left
// bar for one screen after another.
YJIUndoBarButtonItem* VornContentViewController::undoButtonItem() {
    if (!_undoButtonItem) {
        _undoButtonItem = make<YJIUndoBarButtonItem>();
        _undoButtonItem->setUndoManager(AppController::sharedUndoManager());
        _undoButtonItem->setUndoBarButtonItemTarget(AppController_Common::appController());
        Ref<UIImage> image = StretchableImageNamed(NS("BlackInsetToolbarButton.png"), 11, 0);
        _undoButtonItem->setNormalBackgroundImage(image.get());
        // Both states share one image, so the glow switched on below is what shows a touch.
        _undoButtonItem->setHighlightedBackgroundImage(image.get());
        _undoButtonItem->button()->setShowsTouchWhenHighlighted(true);
    }
    return _undoButtonItem.get();
}

UIBarButtonItem* VornContentViewController::customEditButtonItem() {
    if (!_customEditButtonItem) {
        Ref<NSString> title = AppLocalizedString(NS("Edit"));
        Ref<UIButton> button = makeInsetTitledButton(title.get());
        button->addTarget_action_forControlEvents(this, "toggleEditing:", UIControlEventTouchUpInside);
        // The font must match the one makeInsetTitledButton sets, or the measured width is wrong.
        // Text 22 points wide gives 38, raised to the minimum of 50; a longer translation of 45
        // gives 61.
        const CGFloat width = sizeWithFont(title.get(), UIFont::boldSystemFontOfSize(12).get()).width;
        button->setFrame(
            CGRectMake(0, 0, std::max(width + InsetButtonTitlePadding, EditButtonMinimumWidth), InsetButtonHeight));
        _customEditButtonItem = UIBarButtonItem::itemWithCustomView(button.get());
    }
    return _customEditButtonItem.get();
}

namespace {

// A null item and an item without a custom view both count as 0, so the sums in the layout need no
// checks.
CGFloat customViewWidth(UIBarButtonItem* item) {
    UIView* view = item ? item->customView() : nullptr;
    return view ? view->frame().size.width : 0;
}

}  // namespace

void VornContentViewController::updateToolbarAnimated(bool animated) {
    _layoutToolbarForOrientation_animated(interfaceOrientation(), animated);
}

// Builds the bar items of the top screen in one of two forms: Done alone while it is editing,
// otherwise the shared left bar and the screen's toolbar. It can be called at any time, since it
// works from current state and replaces what was there.
void VornContentViewController::_layoutToolbarForOrientation_animated(UIInterfaceOrientation orientation,
                                                                      bool animated) {
    // A screen of another class, or an empty stack, fails the cast, and such a screen keeps the
    // items it set itself.
    auto* top = cast<VornViewController>(topViewController());
    if (!top)
        return;
    UINavigationItem* item = top->navigationItem();
    // A screen that edits but shows no Edit button falls through to the usual items, as it has no
    // use for Done.
    if (top->isEditing() && top->showsEditButton()) {
        item->setRightBarButtonItem_animated(UIBarButtonItem::itemWithBarButtonSystemItem_target_action(
                                                 UIBarButtonSystemItemDone, this, "toggleEditing:")
                                                 .get(),
                                             animated);
        item->setLeftBarButtonItem_animated(nullptr, animated);
        item->setTitleView(nullptr);
        return;
    }

    // The screen's own toolbar goes before the one set on this controller, and both may be
    // missing.
    UIToolbar* rightBar = top->customToolbar();
    if (!rightBar)
        rightBar = _vornToolbar.get();
    // A plain UIToolbar or a null one fails the cast and gets no background.
    if (auto* vornBar = cast<VornToolbar>(rightBar))
        vornBar->setBackgroundImage(StretchableImageNamed(NS("ToolbarBackgroundMiddle.png"), 20, 0).get());
    // With no toolbar an empty item takes the place, which also removes a Done button left from
    // editing.
    item->setRightBarButtonItem_animated(
        rightBar ? UIBarButtonItem::itemWithCustomView(rightBar).get() : make<UIBarButtonItem>().get(), animated);

    UIBarButtonItem* editItem = top->showsEditButton() ? customEditButtonItem() : nullptr;
    // The Edit button's width counts even when the screen does not show it, so the left bar keeps
    // its width from screen to screen. With undo and Edit at 50 each it is 50 + 50 + 24 = 124.
    CGFloat width = customViewWidth(undoButtonItem()) + customViewWidth(customEditButtonItem()) + LeftBarButtonSpacing;
    Ref<NSMutableArray> items = NSMutableArray::array();
    // Both conditions matter: on a turn to landscape the layout can run while the split view's
    // item is still held. A sidebar button 64 wide takes the 124 above to 124 + 64 + 8 = 196.
    if (!UIInterfaceOrientationIsLandscape(orientation) && _sidebarPopoverBarButtonItem) {
        items->addObject(_sidebarPopoverBarButtonItem.get());
        width += customViewWidth(_sidebarPopoverBarButtonItem.get()) + SidebarButtonSpacing;
    }
    items->addObject(undoButtonItem());
    if (editItem)
        items->addObject(editItem);
    _leftBar->setItems_animated(items.get(), animated);
    _leftBar->setFrame(CGRectMake(0, 0, width, BarHeight));
    // The wrapping item is new on each layout, but the bar inside is the same one, so it moves to
    // whichever screen is on top.
    item->setLeftBarButtonItem_animated(UIBarButtonItem::itemWithCustomView(_leftBar.get()).get(), animated);
}

// Accessors.

void VornContentViewController::setVornToolbar(VornToolbar* toolbar) { _vornToolbar = toolbar; }
void VornContentViewController::setSidebarPopover(UIPopoverController* popover) { _sidebarPopover = popover; }
void VornContentViewController::setSidebarPopoverBarButtonItem(UIBarButtonItem* item) {
    _sidebarPopoverBarButtonItem = item;
}
void VornContentViewController::setGearMenuPopover(UIPopoverController* popover) { _gearMenuPopover = popover; }
