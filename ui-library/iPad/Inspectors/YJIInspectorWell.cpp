/*
 * Holds a pressable well's state and turns it into layout and drawing. The setters store a value
 * and ask for a redraw, and a changed end view asks for a layout pass too. layoutSubviews and
 * contentsRect derive their geometry from the same cut of the interior, so end views and contents
 * agree on where the squares lie. drawRect leaves the border, clip and highlight to
 * YJIDrawInspectorWell, which calls back for the interior fill.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorWell.h"

#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImageView.h"
#include "ui-toolkit/Drawing/HVGeometry.h"

VORN_DEFINE_CLASS(YJIInspectorWell, UIControl)

namespace {

// The interior gradients, made once for the process.
struct InteriorGradients {
    Ref<CGGradient> normal = YJIWellGradient(YJIWellColor(210, 0.08, 1), YJIWellColor(210, 0.02, 1));
    Ref<CGGradient> normalHighlighted = YJIWellGradient(YJIWellColor(210, 0.4, 1), YJIWellColor(210, 0.2, 1));
    Ref<CGGradient> buttonHighlighted = YJIWellGradient(YJIWellColor(209, 0.91, 0.96), YJIWellColor(218, 0.93, 0.9));
};

const InteriorGradients& interiorGradients() {
    static const InteriorGradients gradients;
    return gradients;
}

// The interior with the end squares cut off; each square is reported where there is a view.
struct EndSquares {
    CGRect left = CGRectNull;
    CGRect right = CGRectNull;
    CGRect remainder;
};

// The squares are as wide as the interior is high. Bounds of 200 x 44 give an interior of (1, 1,
// 198, 41); with both views the left square starts at x 1, the right one at 158, and the remainder
// is (42, 1, 116, 41). An end without a view keeps CGRectNull and gives up no width.
EndSquares cutEndSquares(CGRect bounds, bool left, bool right) {
    EndSquares squares;
    CGRect rect = YJIWellInteriorRect(bounds);
    const CGFloat side = rect.size.height;
    if (left) {
        squares.left = CGRectMake(rect.origin.x, rect.origin.y, side, side);
        rect.origin.x += side;
        rect.size.width -= side;
    }
    if (right) {
        squares.right = CGRectMake(CGRectGetMaxX(rect) - side, rect.origin.y, side, side);
        rect.size.width -= side;
    }
    squares.remainder = rect;
    return squares;
}

}  // namespace

// Makes the shared gradients along with the first well, so its first drawing pass doesn't have to.
YJIInspectorWell::YJIInspectorWell(CGRect frame) : UIControl(frame) {
    interiorGradients();
}

YJIInspectorWell::~YJIInspectorWell() = default;

CGFloat YJIInspectorWell::fontSize() {
    return UIFont::labelFontSize();
}

Ref<UIFont> YJIInspectorWell::italicFormatFont() {
    return UIFont::fontWithName_size(NS("HoeflerText-Italic"), fontSize());
}

Ref<UIColor> YJIInspectorWell::classTextColor() {
    return YJIWellColor(221, 0.3, 0.42);
}

Ref<UIColor> YJIInspectorWell::highlightedTextColor() {
    return YJIWellColor(213, 0.5, 0.3);
}

Ref<UIColor> YJIInspectorWell::highlightedButtonTextColor() {
    return UIColor::whiteColor();
}

Ref<UIImage> YJIInspectorWell::navigationArrowImage() {
    return UIImage::imageNamed(NS("YJINavigationArrow.png"));
}

Ref<UIImage> YJIInspectorWell::navigationArrowImageHighlighted() {
    return UIImage::imageNamed(NS("YJINavigationArrow-White.png"));
}

// Corner types share one interior rectangle, so a change needs a redraw but no layout.
void YJIInspectorWell::setCornerType(NSInteger cornerType) {
    if (cornerType == _cornerType)
        return;
    _cornerType = cornerType;
    setNeedsDisplay();
}

void YJIInspectorWell::setBackgroundType(NSInteger backgroundType) {
    if (backgroundType == _backgroundType)
        return;
    _backgroundType = backgroundType;
    setNeedsDisplay();
}

// The old view must leave its superview before the slot is overwritten, since the slot is how it
// is found. Passing null just empties the end. Layout has to follow because a new view gets its
// frame there.
void YJIInspectorWell::replaceEndView(Ref<UIView>& slot, UIView* view) {
    if (view == slot.get())
        return;
    if (slot)
        slot->removeFromSuperview();
    slot = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
    setNeedsDisplay();
}

void YJIInspectorWell::setLeftView(UIView* view) {
    replaceEndView(_leftView, view);
}

void YJIInspectorWell::setRightView(UIView* view) {
    replaceEndView(_rightView, view);
}

void YJIInspectorWell::setNavigationArrowRightView() {
    Ref<UIImageView> arrow = make<UIImageView>(navigationArrowImage());
    setRightView(arrow);
}

// Adding a target also makes shouldDrawHighlighted true during a press; the arrow alone wouldn't.
void YJIInspectorWell::setNavigationTarget_action(NSObject* target, SEL action) {
    setNavigationArrowRightView();
    addTarget_action_forControlEvents(target, action, UIControlEventTouchUpInside);
}

bool YJIInspectorWell::shouldDrawHighlighted() const {
    return isHighlighted() && allTargets()->count() > 0;
}

void YJIInspectorWell::setHighlighted(bool highlighted) {
    UIControl::setHighlighted(highlighted);
    setNeedsDisplay();
}

// The class colours are static calls, so a subclass declaring functions of the same names doesn't
// change this result.
Ref<UIColor> YJIInspectorWell::textColor() const {
    if (!shouldDrawHighlighted())
        return classTextColor();
    return _backgroundType == YJIInspectorWellBackgroundTypeButton ? highlightedButtonTextColor() : highlightedTextColor();
}

// With only a right view, 200 x 44 bounds leave (1, 1, 157, 41) after the cut and (11, 1, 147, 41)
// after the left padding.
CGRect YJIInspectorWell::contentsRect() const {
    CGRect rect = cutEndSquares(bounds(), _leftView != nullptr, _rightView != nullptr).remainder;
    if (!_leftView) {
        rect.origin.x += EndPadding;
        rect.size.width -= EndPadding;
    }
    if (!_rightView)
        rect.size.width -= EndPadding;
    return rect;
}

// A view's own bounds size goes into its frame, so it needs a size before layout; the arrow takes
// its size from its image.
void YJIInspectorWell::layoutSubviews() {
    UIControl::layoutSubviews();
    const EndSquares squares = cutEndSquares(bounds(), _leftView != nullptr, _rightView != nullptr);
    if (_leftView)
        _leftView->setFrame(HVCenteredIntegralRect(squares.left, _leftView->bounds().size));
    if (_rightView)
        _rightView->setFrame(HVCenteredIntegralRect(squares.right, _rightView->bounds().size));
}

// Runs with the clip already set to the outline and receives the full bounds, so an override can
// fill the whole rectangle without following the corners.
void YJIInspectorWell::drawInteriorFillWithRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const InteriorGradients& gradients = interiorGradients();
    const bool highlighted = shouldDrawHighlighted();
    if (_backgroundType == YJIInspectorWellBackgroundTypeButton) {
        if (highlighted) {
            YJIWellDrawGradientVertically(context, gradients.buttonHighlighted, rect);
        } else {
            YJIWellColor(210, 0.02, 1)->setFill();
            CGContextFillRect(context, rect);
        }
        return;
    }
    YJIWellDrawGradientVertically(context, highlighted ? gradients.normalHighlighted.get() : gradients.normal.get(), rect);
}

void YJIInspectorWell::drawRect(CGRect) {
    // The callback is used only during this call, so capturing this is enough. A background type
    // that is neither constant gets the normal gradient but no inner shadow.
    YJIDrawInspectorWell(UIGraphicsGetCurrentContext(), bounds(), _cornerType, false,
                         _backgroundType == YJIInspectorWellBackgroundTypeNormal,
                         [this](CGRect rect) { drawInteriorFillWithRect(rect); });
}
