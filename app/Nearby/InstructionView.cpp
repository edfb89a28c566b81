/*
 * Measures, places and draws a message bubble whose box is painted by the layer and whose text is
 * painted by drawRect. The text, its font and the spinner's width feed textSizeForWidth, which
 * both sizeThatFits and layoutSubviews use, so the height and the spinner's place follow from the
 * same measurement. Position in the parent is a separate step, taken by viewDidRotate once the
 * view has its size and a superview.
 */
#include "app/Nearby/InstructionView.h"

#include "app/Classes/Editors/CopiedString.h"

#include <cmath>
#include <limits>

#include "platform/CoreGraphics/CGContext.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"

VORN_DEFINE_CLASS(InstructionView, UIView)

CGRect InstructionPixelAlignedRect(CGRect rect) {
    // At scale 2 an x of 10.7 becomes floor(21.4) / 2 = 10.5, a whole device pixel; the size is
    // left as it is.
    const CGFloat scale = UIScreen::mainScreen()->scale();
    rect.origin.x = std::floor(rect.origin.x * scale) / scale;
    rect.origin.y = std::floor(rect.origin.y * scale) / scale;
    return rect;
}

InstructionView::InstructionView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    setUserInteractionEnabled(false);
    // The text is laid out for the current bounds, so a change of size must draw it again and not
    // stretch the old picture.
    setContentMode(UIViewContentModeRedraw);
    layer()->setBackgroundColor(UIColor::colorWithWhite_alpha(0, BackgroundAlpha)->CGColor());
    layer()->setCornerRadius(CornerRadius);
    _activityView->setHidesWhenStopped(true);
    _activityView->sizeToFit();
    addSubview(_activityView.get());
}

UIFont* InstructionView::font() {
    static UIFont* const font = UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), FontSize).leakRef();
    return font;
}

void InstructionView::setInstruction(NSString* instruction) {
    _instruction = copiedString(instruction);
}

void InstructionView::setAnimating(bool animating) {
    _animating = animating;
    if (animating)
        _activityView->startAnimating();
    else
        _activityView->stopAnimating();
    setNeedsLayout();
}

CGFloat InstructionView::spinnerWidth() const { return _animating ? _activityView->frame().size.width : 0; }

CGSize InstructionView::textSizeForWidth(CGFloat width) const {
    if (!_instruction)
        return CGSizeZero;
    // The height is unbounded so that the text may wrap to as many lines as it needs. Without a
    // spinner, a width of 280 leaves 220 for the text.
    const CGFloat constraint = width + spinnerWidth() - 3 * CornerRadius;
    return sizeWithFont_constrainedToSize_lineBreakMode(_instruction.get(), font(), CGSizeMake(constraint, std::numeric_limits<CGFloat>::max()),
                                                       NSLineBreakByWordWrapping);
}

CGSize InstructionView::sizeThatFits(CGSize size) {
    // Only the height answers to the proposed size; the width stays that of the current bounds.
    // Text 22 high gives 22 + 60 = 82, and no text gives 60.
    return CGSizeMake(bounds().size.width, textSizeForWidth(size.width).height + 3 * CornerRadius);
}

void InstructionView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect bounds = this->bounds();
    const CGSize text = textSizeForWidth(bounds.size.width);
    CGRect spinner = _activityView->frame();
    // With bounds 280 wide, text 100 and a spinner of 20, the spinner's right edge falls at 90 and
    // its x is 70.
    spinner.origin.x = (bounds.size.width - text.width) / 2 - spinner.size.width;
    spinner.origin.y = (bounds.size.height - spinner.size.height) / 2;
    _activityView->setFrame(InstructionPixelAlignedRect(spinner));
}

void InstructionView::drawRect(CGRect) {
    if (!_instruction)
        return;
    const CGRect bounds = this->bounds();
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    CGContextSetFillColorWithColor(context, UIColor::whiteColor()->CGColor());
    const CGRect textRect = CGRectMake(spinnerWidth() + 1.5 * CornerRadius, 1.5 * CornerRadius,
                                       bounds.size.width - 3 * CornerRadius, bounds.size.height - 3 * CornerRadius);
    drawInRect_withFont_lineBreakMode_alignment(_instruction.get(), textRect, font(), NSLineBreakByWordWrapping,
                                                NSTextAlignmentCenter);
    CGContextRestoreGState(context);
}

// Needs a superview, which viewDidRotate checks first. In a parent 480 high, an unfeatured bubble
// of height 82 gets y = 480 - (82 + 25) = 373.
CGRect InstructionView::placeInParent() const {
    CGRect frame = this->frame();
    const CGRect parent = superview()->bounds();
    frame.origin.x = CGRectGetMidX(parent) - frame.size.width / 2;
    if (!_featured)
        frame.origin.y = parent.size.height - (frame.size.height + BottomMargin);
    return InstructionPixelAlignedRect(frame);
}

void InstructionView::viewDidRotate() {
    if (superview())
        setFrame(placeInParent());
}

// Clears the state that belongs to one message, so the next use starts unfeatured and without a
// spinner; the text stays until it is replaced.
void InstructionView::disable() {
    setAnimating(false);
    _featured = false;
    removeFromSuperview();
}
