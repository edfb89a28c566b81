// The "NearbyTasksToolbar" interface: the bar above the nearby map with the centre button (back
// to the device's position), the pin button (drop a pin) and the place search bar.
#include "app/Classes/VornToolbar.h"
#include "app/Nearby/NearbyMapController.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIBarButtonItem.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// The width the bar is built at, not a fixed one: the toolbar's flexible width mask lets it follow
// the container when that is resized.
constexpr CGFloat BarWidth = 768;
constexpr CGFloat ButtonSize = 44;
constexpr CGFloat SearchBarWidth = 300;

// The action goes to the owner when a touch ends inside the button. No image is set here, so the
// caller supplies one where it is wanted.
Ref<UIButton> barButton(NSObject* owner, SEL action) {
    Ref<UIButton> button = make<UIButton>(CGRectMake(0, 0, ButtonSize, ButtonSize), UIButtonTypeCustom);
    button->setShowsTouchWhenHighlighted(true);
    button->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
    return button;
}

Ref<NSArray> buildNearbyTasksToolbar(NSObject* owner, NSDictionary*, NSMutableArray*) {
    NearbyTasksToolbarOutlets outlets;
    const CGRect frame = CGRectMake(0, 0, BarWidth, NearbyMapController::ToolbarHeight);
    outlets.container = make<UIView>(frame);
    outlets.toolbar = make<VornToolbar>(frame);
    outlets.toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    outlets.container->addSubview(outlets.toolbar.get());

    // Both actions are given as text, so renaming the owner's methods means changing these strings
    // too.
    outlets.centerButton = barButton(owner, "panMapToCurrentLocation:");
    outlets.pinButton = barButton(owner, "dropPin:");
    outlets.pinButton->setImage_forState(UIImage::imageNamed(NS("MapDropPin.png")).get(), UIControlStateNormal);
    outlets.searchBar = make<UISearchBar>(CGRectMake(0, 0, SearchBarWidth, ButtonSize));
    outlets.searchBarButtonItem = UIBarButtonItem::itemWithCustomView(outlets.searchBar.get());
    // The flexible space takes the width left over, keeping the buttons at the left and the search
    // bar at the right: at 768 points, 768 - 2 * 44 - 300 = 380, less the toolbar's own margins.
    outlets.toolbar->setItems(NSArray::arrayWithObjects({UIBarButtonItem::itemWithCustomView(outlets.centerButton.get()),
                                                         UIBarButtonItem::itemWithCustomView(outlets.pinButton.get()),
                                                         UIBarButtonItem::itemWithBarButtonSystemItem_target_action(
                                                             UIBarButtonSystemItemFlexibleSpace, nullptr, {}),
                                                         outlets.searchBarButtonItem})
                                  .get());
    // Held separately because the move below may empty outlets.container before the return needs
    // it.
    Ref<UIView> top = outlets.container;
    if (auto* map = cast<NearbyMapController>(owner))
        map->setToolbarOutlets(std::move(outlets));
    return NSArray::arrayWithObject(top.get());
}

}  // namespace

// The comma expression registers the builder and then yields true, so initialising the constant
// does the registering at load time, before a nib of this name is asked for.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool nearbyTasksToolbarRegistered =
    (UINibRegistry::registerBuilder(NS("NearbyTasksToolbar"), &buildNearbyTasksToolbar), true);
VORN_LOAD_TIME_REGISTRATION_END
