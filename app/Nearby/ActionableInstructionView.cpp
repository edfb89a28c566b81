/*
 * Draws one line of text on a stretched bubble image and keeps a button at the right end. Sizing,
 * button layout and text drawing each work from buttonSize and the same multiples of CornerRadius,
 * so a change to one of these margins must be carried to the others. Both strings have to be set
 * before the view is sized, because sizeThatFits gives zero without them.
 */
#include "app/Nearby/ActionableInstructionView.h"

#include "app/Classes/Editors/CopiedString.h"

#include <cmath>

#include "app/Nearby/InstructionView.h"
#include "app/UIKit-Extensions/UIImage+Stretchable.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIGraphics.h"

VORN_DEFINE_CLASS(ActionableInstructionView, UIView)

ActionableInstructionView::ActionableInstructionView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    // The text and bubble are placed from the bounds, so a new size must run drawRect again
    // instead of stretching the old picture.
    setContentMode(UIViewContentModeRedraw);
    layer()->setCornerRadius(CornerRadius);
    _button = make<UIButton>(CGRectZero, UIButtonTypeCustom);
    _button->setBackgroundImage_forState(buttonImage(), UIControlStateNormal);
    _button->setTitleColor_forState(UIColor::colorWithWhite_alpha(0.9, 1).get(), UIControlStateNormal);
    _button->setTitleColor_forState(UIColor::colorWithWhite_alpha(0.3, 1).get(), UIControlStateDisabled);
    _button->setTitleShadowColor_forState(UIColor::blackColor().get(), UIControlStateNormal);
    _button->titleLabel()->setShadowOffset(CGSizeMake(0, -1));
    _button->setReversesTitleShadowWhenHighlighted(true);
    _button->setShowsTouchWhenHighlighted(true);
    _button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(ButtonFontSize).get());
    addSubview(_button.get());
}

UIFont* ActionableInstructionView::font() {
    // Made on the first call and deliberately leaked, so callers may keep the plain pointer for
    // the life of the process.
    static UIFont* const font =
        UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), FontSize).leakRef();
    return font;
}

UIImage* ActionableInstructionView::bubbleImage() {
    static UIImage* const image = StretchableImageNamed(NS("MetaInstructionBubble.png"), 10, 0).leakRef();
    return image;
}

UIImage* ActionableInstructionView::buttonImage() {
    static UIImage* const image = StretchableImageNamed(NS("BlackInsetToolbarButton.png"), 11, 0).leakRef();
    return image;
}

void ActionableInstructionView::setDelegate(NSObject* delegate) {
    if (delegate == _delegate)
        return;
    // The old target goes before the new one is added, otherwise a touch would still reach the
    // former delegate.
    if (_delegate)
        _button->removeTarget_action_forControlEvents(_delegate, ButtonAction, UIControlEventTouchUpInside);
    _delegate = delegate;
    if (_delegate)
        _button->addTarget_action_forControlEvents(_delegate, ButtonAction, UIControlEventTouchUpInside);
}

void ActionableInstructionView::setInstruction(NSString* instruction) {
    _instruction = copiedString(instruction);
}

void ActionableInstructionView::setActionButtonTitle(NSString* title) {
    // The pointer test also covers null with null; isEqual runs only when both titles exist.
    if (title == _actionButtonTitle.get() || (title && _actionButtonTitle && title->isEqual(_actionButtonTitle.get())))
        return;
    _actionButtonTitle = copiedString(title);
    _button->setTitle_forState(_actionButtonTitle.get(), UIControlStateNormal);
    setNeedsLayout();
}

CGSize ActionableInstructionView::buttonSize() const {
    const CGFloat imageHeight = buttonImage() ? buttonImage()->size().height : 0;
    const CGFloat titleWidth =
        _actionButtonTitle ? sizeWithFont(_actionButtonTitle.get(), _button->titleLabel()->font()).width : 0;
    // A title 50 points wide gives a button 74 wide. Layout uses only this width and takes the
    // height from the image.
    return CGSizeMake(titleWidth + 24, imageHeight + 12);
}

CGSize ActionableInstructionView::sizeThatFits(CGSize) {
    if (!_instruction || !_actionButtonTitle)
        return CGSizeZero;
    const CGFloat textWidth = sizeWithFont(_instruction.get(), font()).width;
    // With text 200 wide and a button of 74 the width is 200 + 74 + 45 = 319. The button then
    // spans 235 to 309, while drawRect starts the text at 15 and allows it 215, up to 230, so the
    // two never meet at this size.
    return CGSizeMake(buttonSize().width + textWidth + 4.5 * CornerRadius,
                      bubbleImage() ? bubbleImage()->size().height : 0);
}

void ActionableInstructionView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect bounds = this->bounds();
    const CGSize button = buttonSize();
    const CGFloat imageHeight = buttonImage() ? buttonImage()->size().height : 0;
    const CGRect frame = CGRectMake(bounds.size.width - (button.width + CornerRadius),
                                    (bounds.size.height - imageHeight) / 2, button.width, imageHeight);
    _button->setFrame(InstructionPixelAlignedRect(frame));
}

void ActionableInstructionView::drawRect(CGRect) {
    const CGRect bounds = this->bounds();
    if (UIImage* bubble = bubbleImage())
        bubble->drawInRect(bounds);
    if (!_instruction)
        return;
    UIFont* font = ActionableInstructionView::font();
    const CGFloat bubbleHeight = bubbleImage() ? bubbleImage()->size().height : bounds.size.height;
    CGContextRef context = UIGraphicsGetCurrentContext();
    // The white fill and the shadow are set between save and restore, so they don't affect later
    // drawing in the same context.
    CGContextSaveGState(context);
    CGContextSetFillColorWithColor(context, UIColor::whiteColor()->CGColor());
    CGContextSetShadowWithColor(context, CGSizeMake(0, -1), 1, UIColor::darkGrayColor()->CGColor());
    // In a view narrower than its fitting size this width shrinks and the text is cut with an
    // ellipsis before it reaches the button.
    const CGFloat width = bounds.size.width - (3 * CornerRadius + buttonSize().width);
    const CGPoint origin = CGPointMake(1.5 * CornerRadius, std::floor((bubbleHeight - font->lineHeight()) / 2));
    drawAtPoint_forWidth_withFont_lineBreakMode(_instruction.get(), origin, width, font, NSLineBreakByTruncatingTail);
    CGContextRestoreGState(context);
}

void ActionableInstructionView::viewDidRotate() {
    if (!superview())
        return;
    CGRect frame = this->frame();
    const CGRect parent = superview()->bounds();
    // In a parent 768 by 1024, a bubble of 319 by 46 gets x = 384 - 159.5 = 224.5 and y = 1024 -
    // 71 = 953, before pixel alignment.
    frame.origin.x = CGRectGetMidX(parent) - frame.size.width / 2;
    frame.origin.y = parent.size.height - (frame.size.height + BottomMargin);
    setFrame(InstructionPixelAlignedRect(frame));
}

void ActionableInstructionView::disable() {
    // Clearing the delegate also takes it off the button as target. The removal comes last because
    // the parent may hold the last reference to this view.
    setDelegate(nullptr);
    removeFromSuperview();
}
