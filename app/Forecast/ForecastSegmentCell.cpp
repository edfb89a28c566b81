/*
 * Draws one button of the forecast's segmented strip: a day label, a date label and a count
 * between them, over a background painted in drawRect(). The labels are subviews, while edges,
 * selected fill, badge and highlight are painted beneath them from the cell's style, count and
 * control state. Badge style picks the colours, and control style tells the end cells from the
 * middle ones. The badge is measured from the same text and font as the count label, so the two
 * stay centred on each other. The gradients are shared by all cells and kept for good.
 */
#include "app/Forecast/ForecastSegmentCell.h"

#include <array>
#include <cmath>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGGeometry.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/UIKit/NSString+UIStringDrawing.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIImage.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

VORN_DEFINE_CLASS(ForecastSegmentCell, UIControl)

namespace {

constexpr NSUInteger LargestShownCount = 999;
constexpr CGFloat SelectedRadius = 6;
// Half of BadgeHeight, which makes the badge's ends full half circles. Change the two together.
constexpr CGFloat BadgeRadius = 11;
constexpr CGFloat BadgeHeight = 22;
// The padding for both sides together, not for each: a text 20 points wide gives a badge of 41.
constexpr CGFloat BadgePadding = 21;

Ref<UIFont> labelFont(CGFloat size) { return UIFont::fontWithName_size(NS("HelveticaNeue-Bold"), size); }

// Hue, saturation and the brightness stops of each badge style's fills.
struct StyleColours {
    CGFloat hue;
    CGFloat saturation;
    std::array<CGFloat, 4> selected;
    std::array<CGFloat, 2> badge;
};

// A style outside 0 to 2 gets the colours of style 0, so the table is never read out of bounds.
const StyleColours& coloursOfStyle(int32_t style) {
    static constexpr StyleColours colours[] = {
        {0.5833, 0.9, {0.85, 0.75, 0.7, 0.6}, {0.85, 0.6}},
        {1.0, 0.73, {0.85, 0.75, 0.7, 0.6}, {0.85, 0.6}},
        {0.083, 0.9, {0.9, 0.8, 0.75, 0.65}, {0.9, 0.65}},
    };
    return colours[style >= 0 && style <= 2 ? style : 0];
}

// Varies only the brightness; hue and saturation stay fixed. A given locations array must hold N
// entries, one per brightness; null spreads the stops evenly. The result is returned without an
// owner, which suits the static tables below that keep it for the life of the process.
template <size_t N>
CGGradient* gradientOfBrightnesses(const StyleColours& colours, const std::array<CGFloat, N>& brightnesses,
                                   const CGFloat* locations) {
    Ref<NSMutableArray> cgColours = NSMutableArray::array();
    for (CGFloat brightness : brightnesses)
        cgColours->addObject(
            UIColor::colorWithHue_saturation_brightness_alpha(colours.hue, colours.saturation, brightness, 1)->CGColor());
    return CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB().get(), cgColours.get(), locations).leakRef();
}

// Made once per style on first use and kept.
CGGradient* selectedGradient(int32_t style) {
    // Two stops share 0.51, which makes a hard step instead of a blend: for style 0 the brightness
    // runs from 0.85 to 0.75, drops at once to 0.7 and goes on to 0.6.
    static constexpr CGFloat locations[] = {0, 0.51, 0.51, 1};
    static CGGradient* const gradients[] = {gradientOfBrightnesses(coloursOfStyle(0), coloursOfStyle(0).selected, locations),
                                            gradientOfBrightnesses(coloursOfStyle(1), coloursOfStyle(1).selected, locations),
                                            gradientOfBrightnesses(coloursOfStyle(2), coloursOfStyle(2).selected, locations)};
    return gradients[style >= 0 && style <= 2 ? style : 0];
}

// Unlike selectedGradient(), this gives null for style 0 and for unknown styles, and drawBadge()
// then paints nothing.
CGGradient* badgeGradient(int32_t style) {
    static CGGradient* const gradients[] = {nullptr,
                                            gradientOfBrightnesses(coloursOfStyle(1), coloursOfStyle(1).badge, nullptr),
                                            gradientOfBrightnesses(coloursOfStyle(2), coloursOfStyle(2).badge, nullptr)};
    return style >= 1 && style <= 2 ? gradients[style] : nullptr;
}

CGGradient* innerEdgeGradient() {
    static CGGradient* const gradient = [] {
        Ref<NSArray> colours = NSArray::arrayWithObjects(
            {id(UIColor::colorWithWhite_alpha(0, 0.2)->CGColor()), id(UIColor::colorWithWhite_alpha(0, 0.3)->CGColor())});
        return CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB().get(), colours.get(), nullptr).leakRef();
    }();
    return gradient;
}

// The gradient is bounded only from top to bottom; sideways it fills whatever the clip allows, so
// callers clip to their shape first.
void drawVertically(CGContextRef context, CGGradient* gradient, CGRect rect) {
    CGContextDrawLinearGradient(context, gradient, CGPointMake(0, CGRectGetMinY(rect)),
                                CGPointMake(0, CGRectGetMaxY(rect)), 0);
}

// The rounded rectangle filled with the gradient, then its one-point inner edge.
void fillRoundedWithEdge(CGContextRef context, CGRect rect, CGFloat radius, CGGradient* fill) {
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    HVAddRoundedRectToContext(context, rect, radius);
    CGContextClip(context);
    drawVertically(context, fill, rect);
    // A clip can only be narrowed, so the first one is dropped here before the ring below sets its
    // own.
    CGContextRestoreGState(context);

    CGContextSaveGState(context);
    CGContextBeginPath(context);
    HVAddRoundedRectToContext(context, rect, radius);
    // Under the even-odd rule the area inside both outlines is left out, and only the one-point
    // ring between them is painted. The smaller radius keeps the ring's width even round the
    // corners.
    HVAddRoundedRectToContext(context, CGRectInset(rect, 1, 1), radius - 1);
    CGContextEOClip(context);
    drawVertically(context, innerEdgeGradient(), rect);
    CGContextRestoreGState(context);
}

Ref<UILabel> makeLabel(CGRect frame, CGFloat fontSize) {
    Ref<UILabel> label = make<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor().get());
    label->setTextColor(UIColor::whiteColor().get());
    label->setShadowColor(UIColor::blackColor().get());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setFont(labelFont(fontSize).get());
    return label;
}

}  // namespace

// The labels' vertical places are fixed here from the initial height, since layoutSubviews()
// changes only the horizontal ones. At a height of 66 the date label starts at 43 and the count
// label at 22.
ForecastSegmentCell::ForecastSegmentCell(CGRect frame) : UIControl(frame) {
    const CGFloat width = frame.size.width;
    const CGFloat height = frame.size.height;
    _label = makeLabel(CGRectMake(0, 1, width, LabelHeight), 12);
    _dateLabel = makeLabel(CGRectMake(0, height - 23, width, LabelHeight), 12);
    // Starts at the left edge with a provisional width; setBadgeCount() fits it to its text and
    // centres it.
    _countLabel = makeLabel(CGRectMake(0, height / 2 - 11, CountLabelWidth, LabelHeight), 18);
    addSubview(_label.get());
    addSubview(_dateLabel.get());
    addSubview(_countLabel.get());
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    // The background depends on the cell's size, so a new size must repaint it rather than stretch
    // the old picture.
    setContentMode(UIViewContentModeRedraw);
}

// Zero gives an empty text, 999 is shown as it is, and 1000 or more becomes "999+", which bounds
// the label's width.
Ref<NSString> ForecastSegmentCell::displayBadgeCount(NSUInteger count) {
    if (count == 0)
        return NS("");
    if (count > LargestShownCount)
        return NSString::stringWithFormat(NS("%d+"), static_cast<int>(LargestShownCount));
    return NSString::stringWithFormat(NS("%d"), static_cast<int>(count));
}

void ForecastSegmentCell::setBadgeCount(uint32_t count) {
    if (count == _badgeCount)
        return;
    // Stored first, because the text made next is taken from the stored count.
    _badgeCount = count;
    Ref<NSString> text = displayBadgeCount();
    _countLabel->setText(text.get());
    const CGFloat width = std::ceil(sizeWithFont(text.get(), _countLabel->font()).width);
    const CGRect old = _countLabel->frame();
    // CGRectIntegral rounds outwards to whole points: a text 31 wide in a cell of 100 would start
    // at 34.5 and becomes 34 with a width of 32.
    _countLabel->setFrame(
        CGRectIntegral(CGRectMake((bounds().size.width - width) / 2, old.origin.y, width, LabelHeight)));
}

// The base class takes the new state first, since drawRect() reads it back through isSelected().
// The shadows are lightened to 70 percent black while the cell is selected.
void ForecastSegmentCell::setSelected(bool selected) {
    if (selected == isSelected())
        return;
    UIControl::setSelected(selected);
    Ref<UIColor> shadow = selected ? UIColor::colorWithWhite_alpha(0, 0.7) : UIColor::blackColor();
    for (UILabel* label : {_label.get(), _dateLabel.get(), _countLabel.get()})
        label->setShadowColor(shadow.get());
    setNeedsDisplay();
}

void ForecastSegmentCell::setHighlighted(bool highlighted) {
    if (highlighted == isHighlighted())
        return;
    UIControl::setHighlighted(highlighted);
    setNeedsDisplay();
}

// Centres again after a change of width and keeps each label's vertical place and height. The
// count label also keeps the width setBadgeCount() gave it.
void ForecastSegmentCell::layoutSubviews() {
    const CGFloat width = bounds().size.width;
    for (UILabel* label : {_label.get(), _dateLabel.get()}) {
        const CGRect frame = label->frame();
        label->setFrame(CGRectIntegral(CGRectMake(0, frame.origin.y, width, frame.size.height)));
    }
    const CGRect count = _countLabel->frame();
    _countLabel->setFrame(
        CGRectIntegral(CGRectMake((width - count.size.width) / 2, count.origin.y, count.size.width, count.size.height)));
}

// The badge starts one point above the count label. With a text 20 wide in a cell of 100 it would
// run from 29.5 to 70.5, which rounds outwards to 29 and a width of 42. An empty text leaves just
// the padding.
CGRect ForecastSegmentCell::badgeRect() const {
    Ref<NSString> text = displayBadgeCount();
    const CGFloat textWidth = text->length() > 0 ? std::ceil(sizeWithFont(text.get(), _countLabel->font()).width) : 0;
    const CGFloat width = textWidth + BadgePadding;
    return CGRectIntegral(
        CGRectMake((bounds().size.width - width) / 2, _countLabel->frame().origin.y - 1, width, BadgeHeight));
}

void ForecastSegmentCell::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect cell = bounds();
    // The last cell has no right edge and the first no left one, so dividers appear only between
    // cells. An edge whose image can't be loaded is skipped.
    if (_segmentControlStyle != ForecastSegmentControlStyleLast)
        if (Ref<UIImage> edge = UIImage::imageNamed(NS("ForecastCell-RightEdge.png")))
            edge->drawInRect_blendMode_alpha(
                CGRectMake(CGRectGetMaxX(cell) - edge->size().width, 0, edge->size().width, cell.size.height),
                kCGBlendModeNormal, isHighlighted() ? 0.5 : 1);
    if (_segmentControlStyle != ForecastSegmentControlStyleFirst)
        if (Ref<UIImage> edge = UIImage::imageNamed(NS("ForecastCell-LeftEdge.png")))
            edge->drawInRect(CGRectMake(0, 0, edge->size().width, cell.size.height));

    // The selected fill takes the badge's place and is painted even for a count of zero. An
    // unselected cell needs both a style and a count before it shows a badge.
    if (isSelected())
        drawSelectedFill(cell);
    else if (_segmentBadgeStyle != 0 && _badgeCount != 0)
        drawBadge();

    // Painted last so that it darkens the edges and the fill or badge; the labels are subviews and
    // stay above it.
    if (isHighlighted()) {
        UIColor::colorWithWhite_alpha(0, 0.35)->setFill();
        CGContextFillRect(context, cell);
    }
}

void ForecastSegmentCell::drawSelectedFill(CGRect cell) {
    // For a cell of 100 by 66 this gives a fill at 1, 2 of 98 by 62. The height then loses one
    // more point, leaving three free below, and in the first cell the left side moves in to 2 with
    // a width of 97.
    CGRect fill = CGRectInset(cell, 1, 2);
    if (_segmentControlStyle == ForecastSegmentControlStyleFirst) {
        fill.origin.x += 1;
        fill.size.width -= 1;
    }
    fill.size.height -= 1;
    fillRoundedWithEdge(UIGraphicsGetCurrentContext(), fill, SelectedRadius, selectedGradient(_segmentBadgeStyle));
}

void ForecastSegmentCell::drawBadge() {
    if (CGGradient* gradient = badgeGradient(_segmentBadgeStyle))
        fillRoundedWithEdge(UIGraphicsGetCurrentContext(), badgeRect(), BadgeRadius, gradient);
}
