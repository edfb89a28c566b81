// The interface "ProgressView": the shield, the bezel's container and background in the middle,
// the spinner, the bar, the message and the "Quick Entry" button, connected to the owning
// ProgressController.
#include "app/Classes/ProgressController.h"
#include "app/Views/ProgressIndicatorView.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

constexpr CGFloat BezelWidth = 220;
constexpr CGFloat BezelHeight = 150;
constexpr CGFloat ButtonWidth = 140;
constexpr CGFloat ButtonHeight = 37;
// All four margins give way and the size does not, so a view with this mask keeps its size and
// moves when its superview is resized.
constexpr NSUInteger CentredInSuperview = UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                          UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin;

// Builds the view tree from the outside in, then hands the parts to the owner. The dictionary and
// the mutable array of the builder signature are not used.
Ref<NSArray> buildProgressView(NSObject* owner, NSDictionary*, NSMutableArray*) {
    // Only a starting size for the layout sums below; the masks adapt the tree when the shield is
    // resized to the view it covers.
    const CGRect shieldFrame = CGRectMake(0, 0, 768, 1004);
    Ref<UIView> shield = make<UIView>(shieldFrame);
    shield->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);

    // 150 + 16 + 37 = 203, so the button below the bezel still lies inside the container. UIKit
    // delivers no touches to a subview outside its parent's bounds.
    const CGFloat containerHeight = BezelHeight + 16 + ButtonHeight;
    // The vertical position uses the bezel's height, not the container's: x = (768 - 220) / 2 =
    // 274 and y = (1004 - 150) / 2 = 427. This centres the bezel itself and lets the button hang
    // below it.
    Ref<UIView> container = make<UIView>(CGRectMake((shieldFrame.size.width - BezelWidth) / 2,
                                                    (shieldFrame.size.height - BezelHeight) / 2, BezelWidth,
                                                    containerHeight));
    container->setAutoresizingMask(CentredInSuperview);
    container->setBackgroundColor(UIColor::clearColor().get());
    shield->addSubview(container.get());

    Ref<UIView> bezel = make<UIView>(CGRectMake(0, 0, BezelWidth, BezelHeight));
    container->addSubview(bezel.get());

    Ref<UIActivityIndicatorView> spinner = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
    // The same height as the middle of the bar (48 + 16 / 2 = 56): the two share one place, and
    // the display mode decides which is seen.
    spinner->setCenter(CGPointMake(BezelWidth / 2, 56));
    bezel->addSubview(spinner.get());

    Ref<ProgressIndicatorView> bar = make<ProgressIndicatorView>(CGRectMake(24, 48, BezelWidth - 48, 16));
    bezel->addSubview(bar.get());

    Ref<UILabel> message = make<UILabel>(CGRectMake(12, 92, BezelWidth - 24, 40));
    message->setBackgroundColor(UIColor::clearColor().get());
    message->setTextColor(UIColor::whiteColor().get());
    message->setFont(UIFont::boldSystemFontOfSize(15).get());
    message->setTextAlignment(UITextAlignmentCenter);
    message->setNumberOfLines(2);
    bezel->addSubview(message.get());

    // A child of the container, not of the bezel, at y = 150 + 16 = 166, ending exactly at the
    // container's lower edge.
    Ref<UIButton> button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake((BezelWidth - ButtonWidth) / 2, BezelHeight + 16, ButtonWidth, ButtonHeight));
    button->setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateNormal);
    button->addTarget_action_forControlEvents(owner, "showQuickEntry:", UIControlEventTouchUpInside);
    container->addSubview(button.get());

    // With an owner of another class the tree is still built and returned, but no outlet is
    // connected.
    if (auto* controller = cast<ProgressController>(owner)) {
        controller->setView(shield.get());
        controller->setBezelContainerView(container.get());
        controller->setBezelView(bezel.get());
        controller->setActivityIndicator(spinner.get());
        controller->setProgressIndicator(bar.get());
        controller->setMessageLabel(message.get());
        controller->setQuickEntryButton(button.get());
    }
    // The shield alone is enough, as it holds the other views as its subviews.
    return NSArray::arrayWithObject(shield.get());
}

}  // namespace

// The initialiser's comma expression registers the builder while statics are set up, before the
// interface is asked for by name. The name must match the one the controller loads.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool progressViewRegistered =
    (UINibRegistry::registerBuilder(NS("ProgressView"), &buildProgressView), true);
VORN_LOAD_TIME_REGISTRATION_END
