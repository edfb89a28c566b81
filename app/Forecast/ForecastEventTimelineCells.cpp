/*
 * Draws the three parts of an event strip: hour cells, event bars and the current-time marker. An
 * hour cell's setters only store a value and ask for layout or drawing; its layout pass then
 * creates, fills and places the labels and the highlight and selection overlays, while its drawing
 * pass paints just the border images. All hour cells share one cached clock decision and two
 * formatters, guarded by a lock and rebuilt on demand after invalidation. Bars and the marker hold
 * no subviews and are painted entirely in drawRect.
 */
#include "app/Forecast/ForecastEventTimelineCells.h"

#include <cmath>
#include <mutex>

#include "foundation/Base/KZProgrammerErrors.h"
#include "model/NSDate+TQMExtensions.h"
#include "platform/CoreGraphics/CGColor.h"
#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGContext.h"
#include "platform/CoreGraphics/CGGradient.h"
#include "platform/Foundation/NSCalendar.h"
#include "platform/Foundation/NSDateComponents.h"
#include "platform/Foundation/NSUserDefaults.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIFont.h"
#include "platform/UIKit/UIGraphics.h"
#include "ui-toolkit/Drawing/HVRoundedRect.h"

VORN_DEFINE_CLASS(ForecastEventTimelineHourCell, UIControl)
VORN_DEFINE_CLASS(ForecastEventTimelineEventCell, UIControl)
VORN_DEFINE_CLASS(ForecastEventTimelineCurrentTimeIndicator, UIView)

namespace {

constexpr CGFloat LabelInset = 3;
// A layer with a higher z position is drawn in front of its siblings whatever the subview order,
// so an overlay covers the labels, which stay at zero.
constexpr CGFloat OverlayDepth = 6;

// The clock decision and the two formatters, kept until the locale changes.
struct HourFormatting {
    // Guards the four fields below. It is not recursive, so a function holding it must not call
    // another that takes it.
    std::mutex lock;
    bool decided = false;
    bool uses24Hour = false;
    Ref<NSDateFormatter> hourFormatter;
    Ref<NSDateFormatter> AMPMFormatter;
};

HourFormatting& hourFormatting() {
    // Allocated once and never freed, so it stays usable even while other statics are being
    // destroyed at exit.
    static HourFormatting* const formatting = new HourFormatting();
    return *formatting;
}

Ref<UILabel> makeHourLabel() {
    Ref<UILabel> label = make<UILabel>(CGRectZero);
    label->setFont(UIFont::systemFontOfSize(12).get());
    label->setTextColor(UIColor::grayColor().get());
    label->setTextAlignment(NSTextAlignmentLeft);
    label->setBackgroundColor(UIColor::clearColor().get());
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return label;
}

Ref<UIView> makeOverlay(UIColor* colour) {
    Ref<UIView> overlay = make<UIView>(CGRectZero);
    overlay->setBackgroundColor(colour);
    // Touches pass through the overlay to the cell, which would otherwise stop receiving them once
    // highlighted or selected.
    overlay->setUserInteractionEnabled(false);
    overlay->layer()->setZPosition(OverlayDepth);
    return overlay;
}

// Today at the hour, in the current calendar.
Ref<NSDate> todayAtHour(NSUInteger hour) {
    Ref<NSCalendar> calendar = NSCalendar::currentCalendar();
    // Minutes and seconds are not requested, so they do not carry over: at 09:47, hour 13 gives
    // 13:00 today.
    Ref<NSDateComponents> parts = calendar->components_fromDate(
        NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour, NSDate::date());
    parts->setHour(static_cast<NSInteger>(hour));
    return calendar->dateFromComponents(parts);
}

}  // namespace

// Hour cell.

ForecastEventTimelineHourCell::ForecastEventTimelineHourCell(CGRect frame) : UIControl(frame) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
}

void ForecastEventTimelineHourCell::setHour(NSUInteger hour) {
    // A new cell already has hour 0, so setting 0 on it changes nothing; its label text is read
    // from the field at the first layout.
    if (hour == _hour)
        return;
    _hour = hour;
    setNeedsLayout();
}

void ForecastEventTimelineHourCell::setShowsAMPMDesignation(bool shows) {
    if (shows == _showsAMPMDesignation)
        return;
    _showsAMPMDesignation = shows;
    setNeedsLayout();
}

void ForecastEventTimelineHourCell::setDrawsLeftBorder(bool draws) {
    if (draws == _drawsLeftBorder)
        return;
    _drawsLeftBorder = draws;
    setNeedsDisplay();
}

void ForecastEventTimelineHourCell::setDrawsRightBorder(bool draws) {
    if (draws == _drawsRightBorder)
        return;
    _drawsRightBorder = draws;
    setNeedsDisplay();
}

void ForecastEventTimelineHourCell::setHighlighted(bool highlighted) {
    // The base class goes first because layoutSubviews reads the state back through isHighlighted.
    // Layout, not drawing, is what shows or hides the overlay.
    UIControl::setHighlighted(highlighted);
    setNeedsDisplay();
    setNeedsLayout();
}

void ForecastEventTimelineHourCell::setSelected(bool selected) {
    UIControl::setSelected(selected);
    setNeedsDisplay();
    setNeedsLayout();
}

// Brings the subviews in line with the cell's fields. Each view is created the first time it is
// needed, so the label and overlay accessors return null before then.
void ForecastEventTimelineHourCell::layoutSubviews() {
    const CGRect bounds = this->bounds();
    if (!_hourLabel) {
        _hourLabel = makeHourLabel();
        addSubview(_hourLabel.get());
    }
    _hourLabel->setText(hourString().get());
    // Only the fitted height is kept. The width becomes the cell's width less both insets, so a
    // cell 30 points wide gets a label of 24.
    _hourLabel->sizeToFit();
    _hourLabel->setFrame(CGRectMake(LabelInset, LabelInset, bounds.size.width - 2 * LabelInset,
                                    _hourLabel->frame().size.height));
    if (_showsAMPMDesignation) {
        if (!_AMPMDesignationLabel) {
            _AMPMDesignationLabel = makeHourLabel();
            addSubview(_AMPMDesignationLabel.get());
        }
        _AMPMDesignationLabel->setText(AMPMDesignationString().get());
        // This label keeps its fitted size and is placed from the bottom edge: in a cell 72 points
        // high, a label 15 high starts at 72 - 3 - 15 = 54.
        _AMPMDesignationLabel->sizeToFit();
        const CGSize size = _AMPMDesignationLabel->frame().size;
        _AMPMDesignationLabel->setFrame(
            CGRectMake(LabelInset, bounds.size.height - LabelInset - size.height, size.width, size.height));
    } else if (_AMPMDesignationLabel) {
        _AMPMDesignationLabel->removeFromSuperview();
        _AMPMDesignationLabel = nullptr;
    }
    // The overlays stop one point short of each edge.
    const CGRect inner = CGRectInset(bounds, 1, 1);
    if (isHighlighted()) {
        if (!_highlightView) {
            _highlightView = makeOverlay(UIColor::colorWithWhite_alpha(0, 0.35).get());
            addSubview(_highlightView.get());
        }
        _highlightView->setFrame(inner);
        _highlightView->setHidden(false);
    } else if (_highlightView) {
        _highlightView->setHidden(true);
    }
    if (isSelected()) {
        if (!_selectionView)
            _selectionView = makeOverlay(UIColor::colorWithWhite_alpha(1, 0.1).get());
        // Index 0 keeps the selection beneath the highlight when both show: the two share a z
        // position, so subview order decides between them.
        insertSubview_atIndex(_selectionView.get(), 0);
        _selectionView->setFrame(inner);
        _selectionView->setHidden(false);
    } else if (_selectionView) {
        _selectionView->setHidden(true);
    }
}

// Paints from the full bounds and ignores the dirty rectangle. A border whose image cannot be
// loaded is left out.
void ForecastEventTimelineHourCell::drawRect(CGRect) {
    const CGRect bounds = this->bounds();
    if (_drawsLeftBorder)
        if (Ref<UIImage> edge = UIImage::imageNamed(NS("ForecastTimelineCellLeftEdge.png")))
            edge->drawInRect(CGRectMake(0, 1, edge->size().width, bounds.size.height - 2));
    if (_drawsRightBorder)
        if (Ref<UIImage> edge = UIImage::imageNamed(NS("ForecastTimelineCellRightEdge.png")))
            edge->drawInRect(CGRectMake(bounds.size.width - edge->size().width, 0, edge->size().width, bounds.size.height + 1));
}

Ref<NSString> ForecastEventTimelineHourCell::hourString() const {
    return sharedHourFormatter()->stringFromDate(todayAtHour(_hour));
}

Ref<NSString> ForecastEventTimelineHourCell::AMPMDesignationString() const {
    NSDateFormatter* formatter = sharedAMPMFormatter();
    return formatter ? formatter->stringFromDate(todayAtHour(_hour)) : Ref<NSString>(NS(""));
}

void ForecastEventTimelineHourCell::localeDidChange(NSNotification*) { invalidateCachedDateFormatters(); }

// Drops the decision together with both formatters, since the hour pattern depends on the
// decision. Text already in a label stays until its cell is laid out again, so the owner of the
// cells must see to that.
void ForecastEventTimelineHourCell::invalidateCachedDateFormatters() {
    HourFormatting& formatting = hourFormatting();
    std::lock_guard guard(formatting.lock);
    formatting.decided = false;
    formatting.hourFormatter = nullptr;
    formatting.AMPMFormatter = nullptr;
}

// Decides from the pattern of the short time style: "HH:mm" contains an H and means 24 hours,
// "h:mm a" does not and means 12. A null or empty pattern counts as 24 hours. The answer is cached
// until the next invalidation.
bool ForecastEventTimelineHourCell::shouldUse24HourFormat() {
    HourFormatting& formatting = hourFormatting();
    std::lock_guard guard(formatting.lock);
    if (!formatting.decided) {
        NSUserDefaults::standardUserDefaults()->synchronize();
        Ref<NSDateFormatter> shortTime = make<NSDateFormatter>();
        shortTime->setTimeStyle(NSDateFormatterShortStyle);
        Ref<NSString> format = shortTime->dateFormat();
        formatting.uses24Hour = !format || format->length() == 0 || format->rangeOfString(NS("H")).location != NSNotFound;
        formatting.decided = true;
    }
    return formatting.uses24Hour;
}

NSDateFormatter* ForecastEventTimelineHourCell::sharedHourFormatter() {
    // Asked before the lock is taken below, because shouldUse24HourFormat takes the same lock and
    // would otherwise block on it.
    const bool uses24Hour = shouldUse24HourFormat();
    HourFormatting& formatting = hourFormatting();
    std::lock_guard guard(formatting.lock);
    if (!formatting.hourFormatter) {
        formatting.hourFormatter = make<NSDateFormatter>();
        // For 13:00 the first pattern gives 13 and the second gives 1.
        formatting.hourFormatter->setDateFormat(uses24Hour ? NS("H") : NS("h"));
    }
    // The pointer is borrowed: the cache owns the formatter and lets go of it on invalidation, so
    // callers use it at once and do not store it.
    return formatting.hourFormatter;
}

NSDateFormatter* ForecastEventTimelineHourCell::sharedAMPMFormatter() {
    if (shouldUse24HourFormat())
        return nullptr;
    HourFormatting& formatting = hourFormatting();
    std::lock_guard guard(formatting.lock);
    if (!formatting.AMPMFormatter) {
        formatting.AMPMFormatter = make<NSDateFormatter>();
        formatting.AMPMFormatter->setDateFormat(NS("a"));
    }
    return formatting.AMPMFormatter;
}

// Event bar.

ForecastEventTimelineEventCell::ForecastEventTimelineEventCell() { KZRaiseUnused(this, "initWithFrame:"); }

ForecastEventTimelineEventCell::ForecastEventTimelineEventCell(EKEvent* event) : UIControl(CGRectZero), _event(event) {
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    // Together with hitTest_withEvent this lets a tap on a bar reach the hour cell underneath.
    setUserInteractionEnabled(false);
}

Ref<UIColor> ForecastEventTimelineEventCell::calendarColor() const {
    EKCalendar* calendar = _event ? _event->calendar() : nullptr;
    if (calendar && calendar->CGColor())
        return UIColor::colorWithCGColor(calendar->CGColor());
    return UIColor::darkGrayColor();
}

UIView* ForecastEventTimelineEventCell::hitTest_withEvent(CGPoint, UIEvent*) { return nullptr; }

CGGradient* ForecastEventTimelineEventCell::_overlayGradient() {
    // Built once and kept for the life of the process. White runs from half opaque at the top to a
    // quarter at the bottom; null locations spread the two colours evenly.
    static CGGradient* const gradient = [] {
        Ref<NSArray> colours = NSArray::arrayWithObjects(
            {id(UIColor::colorWithWhite_alpha(1, 0.5)->CGColor()), id(UIColor::colorWithWhite_alpha(1, 0.25)->CGColor())});
        return CGGradientCreateWithColors(CGColorSpaceCreateDeviceRGB().get(), colours.get(), nullptr).leakRef();
    }();
    return gradient;
}

void ForecastEventTimelineEventCell::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    // Half the height makes both ends semicircles, which needs a bar at least as wide as it is
    // high; frameForEventCell in the timeline view keeps to that.
    const CGFloat radius = bounds.size.height / 2;
    Ref<UIColor> colour = calendarColor();
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    HVAddRoundedRectToContext(context, bounds, radius);
    colour->setFill();
    CGContextFillPath(context);
    // Filling consumed the path, so the same shape is added again to clip the gradient to the
    // pill.
    CGContextBeginPath(context);
    HVAddRoundedRectToContext(context, bounds, radius);
    CGContextClip(context);
    CGContextDrawLinearGradient(context, _overlayGradient(), CGPointMake(0, CGRectGetMinY(bounds)),
                                CGPointMake(0, CGRectGetMaxY(bounds)), 0);
    // Ends the clip, which would otherwise also apply to the outline.
    CGContextRestoreGState(context);
    CGContextBeginPath(context);
    // A one-point line is centred on its path, so moving the path in by half a point keeps the
    // outline within the bounds. The radius shrinks to match: 7 becomes 6.5 for a bar 14 high.
    HVAddRoundedRectToContext(context, CGRectInset(bounds, 0.5, 0.5), radius - 0.5);
    colour->colorWithAlphaComponent(0.6)->setStroke();
    CGContextStrokePath(context);
}

// Current-time marker.

ForecastEventTimelineCurrentTimeIndicator::ForecastEventTimelineCurrentTimeIndicator(CGRect frame) : UIView(frame) {
    _knobImage = UIImage::imageNamed(NS("ForecastEventTimelineCurrentTimeIndicatorKnob.png"));
    setBackgroundColor(UIColor::clearColor().get());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void ForecastEventTimelineCurrentTimeIndicator::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    const CGFloat knobHeight = _knobImage ? _knobImage->size().height : 0;
    // Centres the line on a whole column of points so that it stays sharp: with a width of 11 the
    // middle is 5.5, floor gives 5, and 5.5 covers exactly 5 to 6.
    const CGFloat centre = std::floor(CGRectGetMidX(bounds)) + 0.5;
    UIColor::colorWithWhite_alpha(1, 0.65)->setStroke();
    CGContextSetLineWidth(context, 1);
    CGContextBeginPath(context);
    // Starts under the knob, so the translucent line does not show through it; without an image it
    // starts at the top.
    CGContextMoveToPoint(context, centre, knobHeight);
    CGContextAddLineToPoint(context, centre, CGRectGetMaxY(bounds));
    CGContextStrokePath(context);
    if (_knobImage)
        _knobImage->drawAtPoint(bounds.origin);
}
