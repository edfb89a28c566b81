// The interface of the review screen's tray: the status buttons on the left, the review tray in
// the middle (last reviewed, interval and counter, one pair of labels each; pressing it is
// ignored), the interval button that opens the picker and the Mark Reviewed button on the right.
// Every outlet of the screen is filled; the picker's controller holds the picker.
#include "app/Controllers/ReviewController.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// The layout is worked out for a width of 768; the resizing masks below adapt it to other widths.
constexpr CGFloat TrayWidth = 768;
constexpr CGFloat ReviewTrayWidth = 300;
constexpr CGFloat StatusButtonWidth = 96;
constexpr CGFloat StatusButtonHeight = 36;
constexpr CGFloat SideButtonWidth = 96;

// Every label starts at the left edge with a width of 10; only the height on the tray and the
// weight of the font differ. Callers move or widen it afterwards where they need to.
Ref<UILabel> trayLabel(UIView* in, CGFloat y, bool bold) {
    Ref<UILabel> label = make<UILabel>(CGRectMake(0, y, 10, 20));
    label->setFont(bold ? UIFont::boldSystemFontOfSize(14).get() : UIFont::systemFontOfSize(14).get());
    label->setTextColor(UIColor::colorWithWhite_alpha(0.2, 1).get());
    label->setBackgroundColor(UIColor::clearColor().get());
    in->addSubview(label.get());
    return label;
}

// The resizing mask decides which edge the button keeps its distance from when the tray changes
// width. The grey title turns white in the selected state, which is how the current status stands
// out.
Ref<UIButton> trayButton(UIView* in, CGRect frame, NSObject* owner, SEL action, UIViewAutoresizing resizing) {
    Ref<UIButton> button = make<UIButton>(frame);
    button->setBackgroundImage_forState(StretchableImageNamed(NS("BlackInsetToolbarButton.png"), 10, 0).get(),
                                        UIControlStateNormal);
    button->setTitleColor_forState(UIColor::colorWithWhite_alpha(0.6, 1).get(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateSelected);
    button->setAutoresizingMask(resizing);
    button->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
    in->addSubview(button.get());
    return button;
}

// Builds the tray for a review screen and hands it the outlets. For any other owner it returns an
// empty array and builds nothing.
Ref<NSArray> buildReviewTray(NSObject* owner, NSDictionary*, NSMutableArray*) {
    auto* screen = cast<ReviewController>(owner);
    if (!screen)
        return NSArray::array();
    ReviewTrayOutlets tray;
    tray.controlContainerView = make<UIView>(CGRectMake(0, 0, TrayWidth, ReviewController::TrayHeight));
    UIView* container = tray.controlContainerView.get();
    // The tray grows with its parent's width, and the flexible top margin keeps it at the parent's
    // bottom edge.
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    container->setBackgroundColor(UIColor::colorWithWhite_alpha(0.85, 1).get());

    // Status buttons: two columns of two at the left.
    const UIViewAutoresizing atLeft = UIViewAutoresizingFlexibleRightMargin;
    // Points at the outlets themselves, so the loop fills them in place. The order decides the
    // position: the first two form the left column, the last two the right.
    Ref<UIButton>* statusButtons[] = {&tray.activeButton, &tray.pauseButton, &tray.completeButton, &tray.dropButton};
    for (size_t index = 0; index < std::size(statusButtons); ++index) {
        // Dividing by 2 gives the column and the remainder gives the row. Index 3, the drop
        // button, gets x = 12 + 104 = 116 and y = 8 + 44 = 52.
        const CGFloat x = 12 + CGFloat(index / 2) * (StatusButtonWidth + 8);
        const CGFloat y = 8 + CGFloat(index % 2) * (StatusButtonHeight + 8);
        *statusButtons[index] =
            trayButton(container, CGRectMake(x, y, StatusButtonWidth, StatusButtonHeight), owner, "buttonPressed:", atLeft);
    }

    // The review tray in the middle, with its three pairs of labels.
    tray.reviewTray = make<UIButton>(
        CGRectMake((TrayWidth - ReviewTrayWidth) / 2, 0, ReviewTrayWidth, ReviewController::TrayHeight));
    // Flexible margins on both sides keep it centred. At the design width it runs from 234 to 534,
    // between the status buttons, which end at 212, and the interval button, which starts at 552.
    tray.reviewTray->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
    tray.reviewTray->addTarget_action_forControlEvents(owner, "buttonPressed:", UIControlEventTouchUpInside);
    // Added before the labels, which are its siblings and not its children, so that they are drawn
    // on top of it.
    container->addSubview(tray.reviewTray.get());
    tray.lastReviewedTitleLabel = trayLabel(container, 10, true);
    tray.lastReviewedLabel = trayLabel(container, 10, false);
    // Title and value are created at the same place; moving the value 20 points right separates
    // them. The three pairs sit 28 points apart, at 10, 38 and 66.
    tray.lastReviewedLabel->setFrame(CGRectOffset(tray.lastReviewedLabel->frame(), 20, 0));
    tray.reviewRepetitionTitleLabel = trayLabel(container, 38, true);
    tray.reviewRepetitionLabel = trayLabel(container, 38, false);
    tray.reviewRepetitionLabel->setFrame(CGRectOffset(tray.reviewRepetitionLabel->frame(), 20, 0));
    tray.counter = trayLabel(container, 66, true);
    tray.counterTitleLabel = trayLabel(container, 66, false);
    tray.counterTitleLabel->setFrame(CGRectOffset(tray.counterTitleLabel->frame(), 20, 0));

    // The interval and Mark Reviewed buttons at the right.
    const UIViewAutoresizing atRight = UIViewAutoresizingFlexibleLeftMargin;
    // Counted from the right edge: this button starts at 768 - 216 = 552 and the next at 660,
    // which leaves 12 points between them and 12 after the last.
    tray.leftButton = trayButton(container, CGRectMake(TrayWidth - 2 * (SideButtonWidth + 12), 14, SideButtonWidth, 68),
                                 owner, "intervalButtonPressed:", atRight);
    tray.leftButton->setTitle_forState(NS("…"), UIControlStateNormal);
    tray.rightButton = trayButton(container, CGRectMake(TrayWidth - SideButtonWidth - 12, 14, SideButtonWidth, 68), owner,
                                  "markReviewed:", atRight);
    // These two labels serve as the button's title in two lines. As children of the button they
    // move with it.
    tray.markLabel = trayLabel(tray.rightButton.get(), 14, true);
    tray.reviewedLabel = trayLabel(tray.rightButton.get(), 34, true);
    for (UILabel* label : {tray.markLabel.get(), tray.reviewedLabel.get()}) {
        // Keeps the height set above but takes the full width of the button; centring within the
        // original 10 points would leave the text at the left edge.
        label->setFrame(CGRectMake(0, label->frame().origin.y, SideButtonWidth, 20));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setTextColor(UIColor::whiteColor().get());
    }

    tray.intervalController = make<UIViewController>();
    tray.intervalPicker = make<UIPickerView>(CGRectMake(0, 0, 320, 216));
    tray.intervalPicker->setShowsSelectionIndicator(true);
    // The picker is itself the controller's view, so presenting the controller shows the picker
    // with nothing around it.
    tray.intervalController->setView(tray.intervalPicker.get());

    // Kept before the outlets are moved into the screen, because the local struct can no longer be
    // relied on to hold the container afterwards.
    Ref<UIView> top = tray.controlContainerView;
    screen->setTrayOutlets(std::move(tray));
    return NSArray::arrayWithObject(top.get());
}

}  // namespace

// Registers the builder under the tray's interface name while the program loads, so it is in place
// before a screen asks for that interface. The comma expression only serves to give the static
// variable a value.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool reviewTrayRegistered =
    (UINibRegistry::registerBuilder(ReviewTrayInterfaceName, &buildReviewTray), true);
VORN_LOAD_TIME_REGISTRATION_END
