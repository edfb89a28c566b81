/*
 * Builds and lays out a strip that names a context and, for a nearby one, offers a button to open
 * directions. The two factory methods pick the height and then call the matching setter, which
 * fills the labels and computes the frames. The constructor leaves both labels and the button with
 * empty frames, so nothing is placed until a setter runs. A tap on the button travels through the
 * registered "gotoDirections:" operation to the stored near context, whose URL is handed to the
 * application.
 */
#include "app/Nearby/ContextLocationHeader.h"

#include <cmath>

#include "app/Classes/AppLocalizedString.h"
#include "app/Nearby/LocationManager.h"
#include "app/Nearby/NearContext.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "model/TQMContext.h"
#include "model/TQMModelKeys.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/Foundation/MessageSend.h"
#include "platform/Foundation/NSURL.h"
#include "platform/UIKit/UIApplication.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(ContextLocationHeader, UIView)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool contextLocationHeaderOperationsRegistered = [] {
    // The name given here must match the string passed to addTarget in the constructor, because
    // the button finds the method by that name when it is tapped.
    registerMethod<&ContextLocationHeader::gotoDirections>(ContextLocationHeader::classObject(), "gotoDirections:");
    return true;
}();
VORN_LOAD_TIME_REGISTRATION_END

namespace {

constexpr CGFloat FirstLineHeight = 25;
constexpr double MetresPerMile = 1609.344;

// Built on the first call and then shared by all headers; leakRef gives up ownership so the
// gradient lives as long as the process. In a grey colour space each colour is a pair of grey and
// alpha, so the four components make two opaque colours, 0.88 at the start and 0.77 at the end.
CGGradient* headerGradient() {
    static CGGradient* const gradient = [] {
        const CGFloat components[] = {0.88, 1, 0.77, 1};
        const CGFloat locations[] = {0, 1};
        return CGGradientCreateWithColorComponents(CGColorSpaceCreateDeviceGray().get(), components, locations, 2)
            .leakRef();
    }();
    return gradient;
}

Ref<NSString> hierarchicalNameOf(TQMContext* context) {
    return context ? cast<NSString>(context->valueForKey(TQMHierarchicalNameKey)) : nullptr;
}

}  // namespace

Ref<NSString> ContextLocationHeader::directionsTitleForDistance(double metres, bool metric) {
    const double distance = metric ? metres / 1000 : metres / MetresPerMile;
    const double hereBelow = metric ? 0.1 : 0.05;
    if (distance < hereBelow)
        return AppLocalizedString(NS("here"));
    if (distance < 0.8)
        return AppLocalizedString(metric ? NS("< 1 km") : NS("< 1 mile"));
    const long rounded = std::lround(distance);
    if (rounded == 1)
        return AppLocalizedString(metric ? NS("1 km") : NS("1 mile"));
    return NSString::stringWithFormat(AppLocalizedString(metric ? NS("%d km") : NS("%d miles")).get(),
                                      static_cast<int>(rounded));
}

Ref<ContextLocationHeader> ContextLocationHeader::locationHeaderForContext(TQMContext* context) {
    Ref<ContextLocationHeader> header = make<ContextLocationHeader>(CGRectMake(0, 0, Width, locationHeaderHeight()));
    header->setContext(context);
    return header;
}

// Taller than the plain header, 44 points against 25, to make room for the second line and the 31
// point button.
Ref<ContextLocationHeader> ContextLocationHeader::locationHeaderForNearContext(NearContext* nearContext) {
    Ref<ContextLocationHeader> header = make<ContextLocationHeader>(CGRectMake(0, 0, Width, NearContextHeight));
    header->setNearContext(nearContext);
    return header;
}

ContextLocationHeader::ContextLocationHeader(CGRect frame) : UIView(frame) {
    setOpaque(true);
    // Asks for a new drawRect when the size changes; otherwise the old picture would be stretched,
    // thickening the one-point lines.
    setContentMode(UIViewContentModeRedraw);
    setAutoresizesSubviews(true);

    _nameLabel = make<UILabel>(CGRectZero);
    _nameLabel->setFont(UIFont::boldSystemFontOfSize(17).get());
    // Cuts a long name at its front, so the last part of the hierarchical name stays readable.
    _nameLabel->setLineBreakMode(NSLineBreakByTruncatingHead);
    _nameLabel->setShadowColor(UIColor::whiteColor().get());
    _nameLabel->setShadowOffset(CGSizeMake(0, 1));
    _nameLabel->setBackgroundColor(UIColor::clearColor().get());
    _nameLabel->setOpaque(false);
    addSubview(_nameLabel.get());

    _specificLabel = make<UILabel>(CGRectZero);
    _specificLabel->setFont(UIFont::systemFontOfSize(13).get());
    _specificLabel->setTextColor(UIColor::colorWithWhite_alpha(0.25, 1).get());
    _specificLabel->setBackgroundColor(UIColor::clearColor().get());
    _specificLabel->setOpaque(false);
    addSubview(_specificLabel.get());

    _directionsButton = make<UIButton>(CGRectZero, UIButtonTypeCustom);
    _directionsButton->setBackgroundImage_forState(StretchableImageNamed(NS("InsetButton.png"), 10, 0).get(),
                                                   UIControlStateNormal);
    _directionsButton->setBackgroundImage_forState(StretchableImageNamed(NS("InsetButtonPressed.png"), 10, 0).get(),
                                                   UIControlStateHighlighted);
    _directionsButton->setTitleColor_forState(UIColor::blackColor().get(), UIControlStateNormal);
    _directionsButton->setTitleShadowColor_forState(UIColor::whiteColor().get(), UIControlStateNormal);
    _directionsButton->titleLabel()->setShadowOffset(CGSizeMake(0, 1));
    _directionsButton->setReversesTitleShadowWhenHighlighted(true);
    _directionsButton->titleLabel()->setFont(UIFont::systemFontOfSize(12).get());
    // The flexible left margin keeps the button at the right edge when the header gets wider.
    _directionsButton->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    _directionsButton->addTarget_action_forControlEvents(this, "gotoDirections:", UIControlEventTouchUpInside);
    addSubview(_directionsButton.get());
}

// Places the name for a header without directions. The button still has its empty frame if
// setNearContext has not run, so a 320 point header gives the name 320 - 0 - 10 = 310 points. The
// second label and the near context are left as they were.
void ContextLocationHeader::setContext(TQMContext* context) {
    _context = context;
    _nameLabel->setText(hierarchicalNameOf(context).get());
    _nameLabel->sizeToFit();
    CGRect name = _nameLabel->frame();
    name.origin.x = LeftMargin;
    name.origin.y = std::floor((FirstLineHeight - name.size.height) / 2);
    name.size.width = bounds().size.width - _directionsButton->frame().size.width - 10;
    _nameLabel->setFrame(name);
}

// Sizes the button first because the name and the second line get the width it leaves over. A null
// near context counts as distance 0, which gives the title "here" and a disabled button, with no
// name or second line.
void ContextLocationHeader::setNearContext(NearContext* nearContext) {
    _nearContext = nearContext;
    const CGRect bounds = this->bounds();

    Ref<NSString> title =
        directionsTitleForDistance(nearContext ? nearContext->distance() : 0, LocationManager::useMetricDistances());
    _directionsButton->setTitle_forState(title.get(), UIControlStateNormal);
    _directionsButton->setEnabled(!title->isEqualToString(AppLocalizedString(NS("here")).get()));
    _directionsButton->sizeToFit();
    CGRect button = _directionsButton->frame();
    // Padding is added to the fitted width before the button is aligned right. A fitted width of
    // 60 becomes 84, so in a 320 by 44 header the button starts at x = 320 - 4 - 84 = 232 and y =
    // 6, and the name gets 232 - 14 = 218 points.
    button.size.width += ButtonExtraWidth;
    button.size.height = ButtonHeight;
    button.origin.x = bounds.size.width - ButtonRightMargin - button.size.width;
    button.origin.y = std::floor((bounds.size.height - button.size.height) / 2);
    _directionsButton->setFrame(button);

    TQMContext* context = nearContext ? nearContext->context() : nullptr;
    _nameLabel->setText(hierarchicalNameOf(context).get());
    Ref<NSString> specific = nearContext ? nearContext->directionsActionTitle() : nullptr;
    _specificLabel->setText(specific.get());
    const bool hasSecondLine = specific && specific->length() > 0;

    _nameLabel->sizeToFit();
    CGRect name = _nameLabel->frame();
    name.origin.x = LeftMargin;
    name.size.width = button.origin.x - LeftMargin - LeftMargin;
    // With a second line the name is centred in the top 25 points; alone, it is centred in the
    // full height and raised by 2. A 21 point label in a 44 point header lands at y = 2 or y = 9.
    name.origin.y = hasSecondLine ? std::floor((FirstLineHeight - name.size.height) / 2)
                                  : std::floor((bounds.size.height - name.size.height) / 2) - 2;
    _nameLabel->setFrame(name);

    _specificLabel->sizeToFit();
    CGRect second = _specificLabel->frame();
    second.origin.x = LeftMargin;
    // Uses the name's final frame, so this must come after the name has been placed.
    second.origin.y = CGRectGetMaxY(name);
    second.size.width = name.size.width;
    _specificLabel->setFrame(second);
}

// Does nothing without a near context, a URL or a running application object.
void ContextLocationHeader::gotoDirections(NSObject*) {
    if (!_nearContext)
        return;
    if (Ref<NSURL> url = _nearContext->directionsURL())
        if (UIApplication* application = UIApplication::sharedApplication())
            application->openURL(url.get());
}

void ContextLocationHeader::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    // The fill colour is changed below, so the graphics state is saved here and restored at the
    // end. The gradient goes first because it would otherwise cover the two edge lines.
    CGContextSaveGState(context);
    CGContextDrawLinearGradient(context, headerGradient(), CGPointMake(0, CGRectGetMinY(bounds)),
                                CGPointMake(0, CGRectGetMaxY(bounds)), 0);
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite_alpha(0.6, 1)->CGColor());
    CGContextFillRect(context, CGRectMake(bounds.origin.x, CGRectGetMaxY(bounds) - 1, bounds.size.width, 1));
    CGContextSetFillColorWithColor(context, UIColor::colorWithWhite_alpha(0.95, 1)->CGColor());
    CGContextFillRect(context, CGRectMake(bounds.origin.x, std::floor(bounds.origin.y), bounds.size.width, 1));
    CGContextRestoreGState(context);
}
