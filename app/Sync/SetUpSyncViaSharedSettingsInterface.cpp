// The interface of the shared-settings screen: two numbered steps, each an icon, a bold title and
// a wrapping detail, in a header as wide as an informative view. The screen grows the details to
// their texts and moves the second step down.
#include "app/Sync/InformativeLabelContainerView.h"
#include "app/Sync/SyncSetUpSupport.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIImageView.h"
#include "platform/UIKit/UILabel.h"
#include "platform/UIKit/UINibRegistry.h"

namespace {

// A step takes 64 points. Its title, a gap of 2 and one line of detail fill 20 + 2 + 18 = 40 of
// them, which leaves 24 before the next step.
constexpr CGFloat Margin = 10;
constexpr CGFloat IconSize = 32;
constexpr CGFloat TitleHeight = 20;
constexpr CGFloat DetailHeight = 18;
constexpr CGFloat StepHeight = 64;

// Makes both kinds of label. A title keeps to one line and ends in an ellipsis when too long; a
// detail has 0 lines, which UIKit takes as no limit, so it can wrap once its frame is made taller.
Ref<UILabel> stepLabel(CGRect frame, bool title) {
    Ref<UILabel> label = make<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor().get());
    label->setOpaque(false);
    label->setFont(title ? UIFont::boldSystemFontOfSize(15).get() : UIFont::systemFontOfSize(13).get());
    label->setTextColor(title ? UIColor::blackColor().get() : UIColor::darkGrayColor().get());
    label->setNumberOfLines(title ? 1 : 0);
    label->setLineBreakMode(title ? NSLineBreakByTruncatingTail : NSLineBreakByWordWrapping);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return label;
}

// Builds the views in code and hands the header and six subviews to the owner by outlet name. The
// names are plain strings, so the compiler won't notice one that no longer matches the owner. Only
// the header is returned, since the other views hang below it.
Ref<NSArray> buildSharedSettingsInterface(NSObject* owner, NSDictionary*, NSMutableArray*) {
    const CGFloat width = InformativeLabelContainerView::preferredViewWidth();
    // The text column starts at 10 + 32 + 10 = 52 and stops 10 short of the right edge, so a width
    // of 320 leaves 258 for the text.
    const CGFloat textX = Margin + IconSize + Margin, textWidth = width - textX - Margin;
    Ref<UIView> header = make<UIView>(CGRectMake(0, 0, width, 2 * StepHeight + Margin));
    header->setBackgroundColor(UIColor::clearColor().get());
    header->setOpaque(false);
    header->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);

    const char* icons[] = {"SharedSettingsStepOne.png", "SharedSettingsStepTwo.png"};
    const char* outlets[][3] = {{"firstStepHeaderIconView", "firstStepTitleLabel", "firstStepDetailLabel"},
                                {"secondStepHeaderIconView", "secondStepTitleLabel", "secondStepDetailLabel"}};
    for (int step = 0; step < 2; ++step) {
        // The steps start at 10 and 74, which puts their details at 32 and 96.
        const CGFloat top = Margin + step * StepHeight;
        Ref<UIImageView> icon =
            make<UIImageView>(UIImage::imageNamed(NSString::stringWithUTF8String(icons[step])).get());
        icon->setFrame(CGRectMake(Margin, top, IconSize, IconSize));
        Ref<UILabel> title = stepLabel(CGRectMake(textX, top, textWidth, TitleHeight), true);
        Ref<UILabel> detail = stepLabel(CGRectMake(textX, top + TitleHeight + 2, textWidth, DetailHeight), false);
        header->addSubview(icon.get());
        header->addSubview(title.get());
        header->addSubview(detail.get());
        connectOutlet(owner, NSString::stringWithUTF8String(outlets[step][0]).get(), icon.get());
        connectOutlet(owner, NSString::stringWithUTF8String(outlets[step][1]).get(), title.get());
        connectOutlet(owner, NSString::stringWithUTF8String(outlets[step][2]).get(), detail.get());
    }
    connectOutlet(owner, NS("syncSectionHeaderView"), header.get());
    return NSArray::arrayWithObject(header.get());
}

}  // namespace

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool interfaceRegistered = [] {
    // Runs while static objects are initialised, for its side effect alone; the constant only
    // gives the lambda something to initialise.
    UINibRegistry::registerBuilder(NS("SetUpSyncViaSharedSettings"), buildSharedSettingsInterface);
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END
