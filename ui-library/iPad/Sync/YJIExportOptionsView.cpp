/*
 * Builds a grid of icon buttons that sets its own height, and paints a separate radial backdrop.
 * Adding a choice only creates the button and appends it to an array; its place comes later, when
 * layoutSubviews walks that array in order and sets the frames. The icon rectangle, the title
 * inset and the row layout share one icon side, so they change together. Layout ends by fitting
 * the view's height to the rows, while the width stays as the owner set it.
 */
#include "ui-library/iPad/Sync/YJIExportOptionsView.h"

#include <cmath>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/NSMutableArray.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UILabel.h"

VORN_DEFINE_CLASS(YJIExportOptionsButton, UIButton)
VORN_DEFINE_CLASS(YJIExportOptionsView, UIImageView)
VORN_DEFINE_CLASS(YJIExportOptionsBackgroundView, UIView)

namespace {

constexpr CGFloat IconSide = 128;
constexpr CGFloat TitleSpace = 20;
constexpr CGFloat FirstRowTop = 20;
constexpr CGFloat RowGap = 15;
constexpr CGFloat ViewPadding = 40;
constexpr NSUInteger ButtonsPerRow = 3;

}  // namespace

// Bounds of 128 by 148 give a full 128 pt icon, bounds 100 high one of only 80. CGRectIntegral
// rounds outwards: at a width of 129, x is 0.5 and the result grows to 129 wide.
CGRect YJIExportOptionsButton::backgroundRectForBounds(CGRect bounds) {
    CGFloat height = std::min(bounds.size.height - TitleSpace, IconSide);
    CGFloat width = std::min(bounds.size.width, IconSide);
    CGFloat x = bounds.origin.x + (bounds.size.width - width) / 2;
    return CGRectIntegral(CGRectMake(x, 0, width, height));
}

YJIExportOptionsView::YJIExportOptionsView(CGRect frame) : UIImageView(frame), _choiceButtons(NSMutableArray::array()) {
    setOpaque(false);
    setBackgroundColor(UIColor::clearColor());
    if (Ref<UIImage> border = UIImage::imageNamed(NS("YJIExportOptionsBorder.png")))
        setImage(border->stretchableImageWithLeftCapWidth_topCapHeight(11, 11));
    // Image views ignore touches by default, which would also cut off the buttons inside.
    setUserInteractionEnabled(true);
}

void YJIExportOptionsView::addChoiceWithImage_label_target_selector(UIImage* image, NSString* label,
                                                                         NSObject* target, SEL action) {
    auto button = make<YJIExportOptionsButton>();
    button->setBackgroundImage_forState(image, UIControlStateNormal);
    button->setTitle_forState(label, UIControlStateNormal);
    button->setTitleColor_forState(UIColor::colorWithRed_green_blue_alpha(0.196, 0.224, 0.29, 1), UIControlStateNormal);
    button->setTitleShadowColor_forState(UIColor::colorWithWhite_alpha(1, 0.5), UIControlStateNormal);
    button->titleLabel()->setShadowOffset(CGSizeMake(0, 1));
    button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(16));
    button->titleLabel()->setLineBreakMode(NSLineBreakByWordWrapping);
    button->titleLabel()->setTextAlignment(NSTextAlignmentCenter);
    // Pushes the title below the icon, which is a background image and so takes no room in the
    // content layout.
    button->setTitleEdgeInsets(UIEdgeInsetsMake(IconSide, 0, 0, 0));
    button->addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
    // Read before the button joins the array, so the first tag is 0 and tags match array
    // positions.
    button->setTag(NSInteger(_choiceButtons->count()));
    // layoutSubviews measures the title within the button's current bounds, so a size is needed
    // before the first pass.
    button->sizeToFit();
    _choiceButtons->addObject(button);
    addSubview(button);
}

void YJIExportOptionsView::layoutSubviews() {
    UIImageView::layoutSubviews();
    const CGFloat width = bounds().size.width;
    const NSUInteger count = _choiceButtons->count();
    CGFloat top = FirstRowTop;
    CGFloat rowsHeight = 0;
    for (NSUInteger first = 0; first < count; first += ButtonsPerRow) {
        const NSUInteger inRow = std::min(ButtonsPerRow, count - first);
        // There is one gap more than there are buttons. A width of 540 with three buttons leaves
        // 156, so gaps of 39 and x = 39, 206 and 373; a single button in the last row gets gaps of
        // 206 and sits centred.
        const CGFloat gap = (width - IconSide * CGFloat(inRow)) / CGFloat(inRow + 1);
        CGFloat tallest = 0;
        for (NSUInteger index = 0; index < inRow; ++index) {
            auto* button = cast<UIButton>(_choiceButtons->objectAtIndex(first + index));
            CGRect title = button->titleRectForContentRect(button->contentRectForBounds(button->bounds()));
            CGFloat height = IconSide + title.size.height;
            button->setFrame(CGRectMake(std::floor(gap + CGFloat(index) * (gap + IconSide)), top, IconSide, height));
            tallest = std::max(tallest, height);
        }
        // Rounding up keeps the next row on a whole point, whatever the title heights.
        top += std::ceil(tallest + RowGap);
        rowsHeight += tallest + (first > 0 ? RowGap : 0);
    }
    CGRect frame = this->frame();
    // Two rows 148 tall add up to 148 + 163 = 311, so the height is 351; the second row runs from
    // 183 to 331 and leaves 20 below it.
    frame.size.height = ViewPadding + rowsHeight;
    setFrame(frame);
}

void YJIExportOptionsBackgroundView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    Ref<CGColorSpace> space = CGColorSpaceCreateDeviceRGB();
    const CGFloat components[] = {0.867, 0.882, 0.894, 1, 0.749, 0.773, 0.796, 1};
    const CGFloat locations[] = {0, 1};
    Ref<CGGradient> gradient = CGGradientCreateWithColorComponents(space.get(), components, locations, 2);
    CGRect bounds = this->bounds();
    CGFloat middle = CGRectGetMidX(bounds);
    // The light centre lies 75 pt below the top edge, inside the 200 pt end circle, so drawing
    // past the end fills the rest of the view with the darker colour.
    CGContextDrawRadialGradient(context, gradient.get(), CGPointMake(middle, CGRectGetMinY(bounds) + 75), 0,
                                CGPointMake(middle, CGRectGetMinY(bounds)), 200,
                                kCGGradientDrawsBeforeStartLocation | kCGGradientDrawsAfterEndLocation);
    CGContextRestoreGState(context);
}
