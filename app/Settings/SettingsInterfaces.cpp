// The interfaces of the Settings screen and of the calendar alarms set-up. The Settings header
// holds the badge label over its three toggles, the footer the version and build-date labels.
// Each calendar alarms header holds a text label over a button; the second also an indicator.
// Their screens lay the headers out to their texts.
#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIActivityIndicatorView.h"
#include "platform/UIKit/UIButton.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// Both interfaces are built at this width; views with a flexible width follow when their parent is
// resized.
constexpr CGFloat InterfaceWidth = 540;
constexpr CGFloat Margin = 20;
constexpr CGFloat BadgeLabelHeight = 22;
constexpr CGFloat BadgeButtonWidth = 110;
constexpr CGFloat BadgeButtonHeight = 32;
constexpr CGFloat BadgeButtonGap = 10;
constexpr CGFloat FooterLineHeight = 18;
constexpr CGFloat SetUpButtonHeight = 44;

// A clear colour alone is not enough: an opaque view promises to fill its whole bounds, so the
// flag is turned off too and whatever lies behind shows through.
Ref<UIView> clearView(CGRect frame) {
    Ref<UIView> view = make<UIView>(frame);
    view->setBackgroundColor(UIColor::clearColor().get());
    view->setOpaque(false);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return view;
}

// The label is made without a text. Its flexible width keeps the centred text in the middle when
// the parent grows or shrinks.
Ref<UILabel> centredLabel(CGRect frame, UIFont* font, UIColor* color) {
    Ref<UILabel> label = make<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor().get());
    label->setOpaque(false);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return label;
}

// Callers pass views held just by a temporary Ref, which lasts until the end of their statement.
// Adding the view to the parent first gives it a lasting owner before the outlet is connected. The
// outlet name must match one that the owner knows.
void place(NSObject* owner, UIView* parent, NSString* outlet, UIView* view) {
    parent->addSubview(view);
    connectOutlet(owner, outlet, view);
}

// Without an owner the button gets no target at all; in UIKit a null target would send the action
// along the responder chain instead. The title is left unset.
Ref<UIButton> actionButton(CGRect frame, NSObject* owner, SEL action) {
    Ref<UIButton> button = make<UIButton>(frame, UIButtonTypeRoundedRect);
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(15).get());
    if (owner)
        button->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
    return button;
}

// The three toggles and two gaps take 3 * 110 + 2 * 10 = 350 points, so the row starts at (540 -
// 350) / 2 = 95 and ends at 445, with equal margins. The floor keeps the start on a whole point if
// the sizes change. The toggles' top is 20 + 22 + 6 = 48, and the header is 48 + 32 + 10 = 90
// high.
Ref<NSArray> buildSettingsInterface(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGFloat rowWidth = 3 * BadgeButtonWidth + 2 * BadgeButtonGap;
    const CGFloat buttonsX = std::floor((InterfaceWidth - rowWidth) / 2);
    const CGFloat buttonsY = Margin + BadgeLabelHeight + 6;
    Ref<UIView> header = clearView(CGRectMake(0, 0, InterfaceWidth, buttonsY + BadgeButtonHeight + Margin / 2));
    place(owner, header.get(), NS("badgeCountHeaderLabel"),
          centredLabel(CGRectMake(Margin, Margin, InterfaceWidth - 2 * Margin, BadgeLabelHeight),
                       UIFont::boldSystemFontOfSize(17).get(), UIColor::darkGrayColor().get())
              .get());
    // Each outlet is paired with the action its button sends. The trailing colon is part of the
    // selector and stands for the sender argument, so the strings must match the owner's selectors
    // exactly.
    const std::pair<NSString*, SEL> toggles[] = {{NS("overdueButton"), "badgeCountsOverdueChange:"},
                                                 {NS("dueSoonButton"), "badgeCountsDueSoonChange:"},
                                                 {NS("flaggedButton"), "badgeCountsFlaggedChange:"}};
    CGFloat x = buttonsX;
    for (const auto& [outlet, action] : toggles) {
        // With the constants above, the toggles start at x = 95, 215 and 335.
        Ref<UIButton> toggle = make<UIButton>(CGRectMake(x, buttonsY, BadgeButtonWidth, BadgeButtonHeight));
        toggle->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14).get());
        toggle->setTitleColor_forState(UIColor::darkGrayColor().get(), UIControlStateNormal);
        // The title turns white in the selected state, so the look of a toggle follows its
        // selected flag and needs no colour change elsewhere.
        toggle->setTitleColor_forState(UIColor::whiteColor().get(), UIControlStateSelected);
        // The width stays fixed and the margins on both sides take up a change in the header's
        // width.
        toggle->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin);
        toggle->addTarget_action_forControlEvents(owner, action, UIControlEventTouchUpInside);
        place(owner, header.get(), outlet, toggle.get());
        x += BadgeButtonWidth + BadgeButtonGap;
    }
    connectOutlet(owner, NS("tableHeaderView"), header.get());

    // Two lines of 18 and two margins of 20 make it 76 high.
    Ref<UIView> footer = clearView(CGRectMake(0, 0, InterfaceWidth, 2 * FooterLineHeight + 2 * Margin));
    Ref<UIFont> footerFont = UIFont::systemFontOfSize(13);
    place(owner, footer.get(), NS("versionLabel"),
          centredLabel(CGRectMake(Margin, Margin, InterfaceWidth - 2 * Margin, FooterLineHeight), footerFont.get(),
                       UIColor::grayColor().get())
              .get());
    // It starts at 20 + 18 = 38, right under the version line, with no gap between them.
    place(owner, footer.get(), NS("buildDateLabel"),
          centredLabel(CGRectMake(Margin, Margin + FooterLineHeight, InterfaceWidth - 2 * Margin, FooterLineHeight),
                       footerFont.get(), UIColor::grayColor().get())
              .get());
    connectOutlet(owner, NS("tableFooterView"), footer.get());
    // The array holds the two top-level views once the local Refs are gone; the labels and buttons
    // are held by their parents.
    return NSArray::arrayWithObjects({header.get(), footer.get()});
}

// In both headers the label covers y 20 to 60 and the button 70 to 114, which leaves 6 points
// below it. These labels keep their default font and alignment.
Ref<NSArray> buildCalendarAlarmsInterface(NSObject* owner, NSDictionary*, NSMutableArray*) {
    Ref<UIView> securityHeader = clearView(CGRectMake(0, 0, InterfaceWidth, 120));
    place(owner, securityHeader.get(), NS("securityInfoTextLabel"),
          make<UILabel>(CGRectMake(0, Margin, InterfaceWidth, 40)).get());
    place(owner, securityHeader.get(), NS("securityInfoButton"),
          actionButton(CGRectMake(0, 70, InterfaceWidth, SetUpButtonHeight), owner, "securityInfoButtonAction:").get());
    connectOutlet(owner, NS("securityInfoHeaderView"), securityHeader.get());

    Ref<UIView> setupHeader = clearView(CGRectMake(0, 0, InterfaceWidth, 120));
    place(owner, setupHeader.get(), NS("calendarSetupTextLabel"),
          make<UILabel>(CGRectMake(0, Margin, InterfaceWidth, 40)).get());
    place(owner, setupHeader.get(), NS("calendarSetupButton"),
          actionButton(CGRectMake(0, 70, InterfaceWidth, SetUpButtonHeight), owner, "calendarSetupButtonAction:").get());
    Ref<UIActivityIndicatorView> indicator = make<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
    // A new indicator is not animating, so it stays out of sight until it is started and vanishes
    // again when stopped.
    indicator->setHidesWhenStopped(true);
    place(owner, setupHeader.get(), NS("calendarSetupActivityIndicator"), indicator.get());
    connectOutlet(owner, NS("calendarSetupHeaderView"), setupHeader.get());
    return NSArray::arrayWithObjects({securityHeader.get(), setupHeader.get()});
}

}  // namespace

// The lambda runs while static objects are initialized, so that the builders are known before main
// starts. The constant exists for that side effect and is not read. C++ sets no order for such
// initializers across source files, so the registry must be able to take a builder at any point of
// start-up.
VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool settingsInterfacesRegistered = [] {
    // The name is the key under which the builder is found, so it must stay equal to the interface
    // name the screen is loaded with.
    UINibRegistry::registerBuilder(NS("VornSettings"), buildSettingsInterface);
    UINibRegistry::registerBuilder(NS("SetUpCalendarAlarms"), buildCalendarAlarmsInterface);
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END
