// The split view's delegate: the sidebar in a popover while the device stands upright, opened
// from a button in the left bar that carries the sidebar's current title.
#include <cmath>

#include "app/Classes/SidebarContainerViewController.h"
#include "app/Classes/VornContentViewController.h"
#include "app/Classes/VornSidebarViewController.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIFont.h"

namespace {

// A null title measures 0, so a sidebar without a current list still gets a button, at the minimum
// width.
CGFloat titleWidth(NSString* title) {
    return title ? sizeWithFont(title, UIFont::boldSystemFontOfSize(12).get()).width : 0;
}

// The same whether the button is made or retitled, so that the popover it opens lies in one place.
CGRect sidebarButtonFrame(NSString* title) {
    // Text 70 points wide gives 70 + 16 = 86, which stands. Text 40 wide gives 56, which the
    // minimum raises to 64.
    const CGFloat width = std::max(titleWidth(title) + VornContentViewController::InsetButtonTitlePadding,
                                   VornContentViewController::SidebarButtonMinimumWidth);
    // Text widths are fractional, and the frame is rounded outward to whole points: a width of
    // 86.4 becomes 87, so the title is not cut short.
    return CGRectIntegral(CGRectMake(0, 0, width, VornContentViewController::InsetButtonHeight));
}

}  // namespace

// A popover not yet handed over counts as not visible. After a true answer callers may therefore
// use _sidebarPopover without testing it for null.
bool VornContentViewController::isSidebarPopoverVisible() const {
    return _sidebarPopover && _sidebarPopover->isPopoverVisible();
}

void VornContentViewController::dismissSidebarPopoverAnimated(bool animated) {
    if (isSidebarPopoverVisible())
        _sidebarPopover->dismissPopoverAnimated(animated);
}

// The button is made the first time the sidebar hides and kept for later rotations. From then on
// its title changes through updateSidebarPopoverButtonWithTitle, not here. The title comes from
// the list on top of the sidebar's container, and each missing link on the way there leaves it
// null.
void VornContentViewController::splitViewController_willHideViewController_withBarButtonItem_forPopoverController(
    UISplitViewController*, UIViewController*, UIBarButtonItem* item, UIPopoverController* popover) {
    if (!_sidebarPopoverButton) {
        SidebarContainerViewController* container = sidebar() ? sidebar()->container() : nullptr;
        UIViewController* list = container ? container->topViewController() : nullptr;
        NSString* title = list ? list->title() : nullptr;
        _sidebarPopoverButton = makeInsetTitledButton(title);
        _sidebarPopoverButton->addTarget_action_forControlEvents(this,
                                                                 "showSidebarPopover:", UIControlEventTouchUpInside);
        _sidebarPopoverButton->setFrame(sidebarButtonFrame(title));
    }
    // The split view's own item is kept and merely given a new face. An item with a custom view
    // does not send its action when touched, so the button sends showSidebarPopover:, which passes
    // on the item's action by hand.
    item->setCustomView(_sidebarPopoverButton.get());
    _sidebarPopoverBarButtonItem = item;
    _sidebarPopover = popover;
    // This comes last because the layout reads _sidebarPopoverBarButtonItem to decide whether the
    // left bar has a sidebar button.
    _layoutToolbarForOrientation_animated(interfaceOrientation(), false);
}

void VornContentViewController::splitViewController_willShowViewController_invalidatingBarButtonItem(
    UISplitViewController*, UIViewController* controller, UIBarButtonItem*) {
    // The item must be gone before the layout below, or an upright layout would still put it in
    // the left bar.
    _sidebarPopoverBarButtonItem = nullptr;
    _prepareSidebarViewController_forAppearanceInPopover(controller, false);
    _layoutToolbarForOrientation_animated(interfaceOrientation(), false);
}

void VornContentViewController::splitViewController_popoverController_willPresentViewController(
    UISplitViewController*, UIPopoverController* popover, UIViewController* controller) {
    // A popover that is already open is closed instead of presented again. The sidebar then gets
    // back the look it has outside a popover.
    if (popover->isPopoverVisible()) {
        popover->dismissPopoverAnimated(true);
        _sidebarPopover = nullptr;
        _prepareSidebarViewController_forAppearanceInPopover(controller, false);
        return;
    }
    // The size goes with the content, so it is set again when the content is replaced and left
    // alone otherwise.
    if (popover->contentViewController() != controller) {
        popover->setContentViewController(controller);
        popover->setPopoverContentSize(controller->contentSizeForViewInPopover());
    }
    _sidebarPopover = popover;
}

void VornContentViewController::showSidebarPopover(NSObject*) {
    if (isSidebarPopoverVisible()) {
        // The local reference keeps the popover alive for the line after the dismissal, even if
        // the member is cleared meanwhile.
        Ref<UIPopoverController> popover = _sidebarPopover;
        popover->dismissPopoverAnimated(true);
        _prepareSidebarViewController_forAppearanceInPopover(popover->contentViewController(), false);
        return;
    }
    // Without the split view's item there is no action to send. That is the state after the
    // sidebar has come back beside the content.
    if (!_sidebarPopoverBarButtonItem)
        return;
    // The split view presents its popover in answer to its own item's action. On the way it calls
    // the delegate method above, which stores the popover, so the member is read again afterwards
    // and not before.
    UIApplication::sharedApplication()->sendAction_to_from_forEvent(
        _sidebarPopoverBarButtonItem->action(), _sidebarPopoverBarButtonItem->target(), nullptr, nullptr);
    if (_sidebarPopover)
        _prepareSidebarViewController_forAppearanceInPopover(_sidebarPopover->contentViewController(), true);
}

// The bar is laid out even when there is no button yet. When there is one, its new width changes
// the width of the left bar, so the frame has to be set first.
void VornContentViewController::updateSidebarPopoverButtonWithTitle(NSString* title) {
    if (_sidebarPopoverButton) {
        _sidebarPopoverButton->setTitle_forState(title, UIControlStateNormal);
        _sidebarPopoverButton->setFrame(sidebarButtonFrame(title));
    }
    _layoutToolbarForOrientation_animated(interfaceOrientation(), false);
}

// Dresses the navigation bar, the gear button and the sync item alike. The light look needs both a
// popover and a system before 5.1; the other three combinations get the dark images and style. A
// missing container or button is passed over.
void VornContentViewController::_prepareSidebarViewController_forAppearanceInPopover(UIViewController* controller,
                                                                                     bool inPopover) {
    // Views on this list keep receiving touches while the popover is open, and UIKit puts the bar
    // there when it presents from a bar item. An empty list makes a touch on the bar close the
    // popover instead of pressing a button beneath it.
    if (inPopover && _sidebarPopover)
        _sidebarPopover->setPassthroughViews(NSArray::array().get());
    auto* navigation = cast<UINavigationController>(controller);
    SidebarContainerViewController* container = sidebar() ? sidebar()->container() : nullptr;
    const bool lightLook = inPopover && systemIsEarlierThan51();
    if (navigation)
        navigation->navigationBar()->setBackgroundImage_forBarMetrics(
            lightLook ? nullptr : StretchableImageNamed(NS("LightToolbarBackground.png"), 20, 0).get(),
            UIBarMetricsDefault);
    if (container) {
        if (UIButton* gear = container->gearButton())
            gear->setImage_forState(
                UIImage::imageNamed(lightLook ? NS("LargeSettings.png") : NS("LargeSettingsDark.png")).get(),
                UIControlStateNormal);
        if (SyncBarButtonItem* sync = container->syncItem())
            sync->setSyncButtonStyle(lightLook ? SyncBarButtonItemStyleLight : SyncBarButtonItemStyleDark);
    }
}
