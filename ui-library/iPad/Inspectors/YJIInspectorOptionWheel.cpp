/*
 * Keeps the wheel's items and its selection, and turns scrolling and taps into value changes. The
 * strip reads the items from the wheel during its own layout, so changing the list only marks the
 * strip for layout. When scrolling rests, the wheel selects the item nearest its middle, scrolls
 * it exactly under the mark and sends value-changed; a tap takes the same steps with the tapped
 * item's value. Selection from code goes through setSelectedValue_animated and sends nothing.
 * Snapping needs current item frames, so it lays the strip out first.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorOptionWheel.h"

#include <cmath>
#include <limits>

#include "platform/CoreGraphics/CGColorSpace.h"
#include "platform/CoreGraphics/CGShading.h"
#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/QuartzCore/CALayer.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UIScreen.h"
#include "ui-library/iPad/Inspectors/YJIInspectorValueEquality.h"
#include "ui-library/iPad/Inspectors/YJIInspectorWellDrawing.h"

VORN_DEFINE_CLASS(YJIInspectorOptionWheel, UIControl)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool selectItemRegistered =
    registerMethod<&YJIInspectorOptionWheel::_selectOptionWheelItem>(YJIInspectorOptionWheel::classObject(),
                                                                    "_selectOptionWheelItem:");
VORN_LOAD_TIME_REGISTRATION_END

namespace {

// Maps a position from 0 to 1 across the wheel to a grey and an alpha. The distance from the
// middle is scaled to 0 to 1 and raised to 2.5, which keeps the centre bright: at 0.5 the grey is
// 1, at 0.25 it is about 0.92 (0.5 to the power 2.5 is about 0.18), at 0 and 1 it is 0.53.
void evaluateShading(void*, const CGFloat* in, CGFloat* out) {
    const CGFloat a = std::pow(std::fabs(in[0] - 0.5) * 2, 2.5);
    out[0] = a * 0.53 + (1 - a);
    out[1] = 1;
}


}  // namespace

CGFunction* YJIOptionWheelShading() {
    static const CGFloat domain[] = {0, 1};
    // Two pairs of limits, one for the grey and one for the alpha that evaluateShading writes.
    static const CGFloat range[] = {0, 1, 0, 1};
    // No release callback, as the function is created without any info to free.
    static const CGFunctionCallbacks callbacks = {0, evaluateShading, nullptr};
    // Made once and kept for the process's life.
    static const Ref<CGFunction> shading = CGFunctionCreate(nullptr, 1, domain, 2, range, &callbacks);
    return shading.get();
}

YJIInspectorOptionWheel::YJIInspectorOptionWheel(CGRect frame) : UIControl(frame) {
    setOpaque(false);
    setBackgroundColor(nullptr);
    setClearsContextBeforeDrawing(true);
    _scrollView = make<YJIInspectorOptionWheelScrollView>(CGRectZero);
    _scrollView->setOpaque(false);
    _scrollView->setBackgroundColor(nullptr);
    _scrollView->setClearsContextBeforeDrawing(true);
    // The strip refers back to the wheel as delegate and item source; the destructor undoes both.
    _scrollView->setDelegate(this);
    _scrollView->setItemSource(this);
    _scrollView->setShowsHorizontalScrollIndicator(false);
    _scrollView->setDecelerationRate(UIScrollViewDecelerationRateFast);
    addSubview(_scrollView);
    _selectionIndicator = make<YJIInspectorOptionWheelSelectionIndicator>();
    // Keeps the mark in front of the strip whatever the order of the subviews.
    _selectionIndicator->layer()->setZPosition(1);
    addSubview(_selectionIndicator);
    setNeedsLayout();
}

YJIInspectorOptionWheel::~YJIInspectorOptionWheel() {
    // The strip may be held elsewhere and outlive the wheel, and its item source is a plain
    // pointer that would then dangle.
    _scrollView->setDelegate(nullptr);
    _scrollView->setItemSource(nullptr);
}

YJIInspectorOptionWheelItem* YJIInspectorOptionWheel::addItemWithImage_value(UIImage* image, NSObject* value) {
    Ref<YJIInspectorOptionWheelItem> item = make<YJIInspectorOptionWheelItem>(CGRectZero);
    item->setValue(value);
    item->setImage_forState(image, UIControlStateNormal);
    // The glowing picture is made only here: turning the highlight on later does not give it to
    // items already added.
    if (_showHighlight && image)
        item->setImage_forState(_imageWithHighlight(image), UIControlStateSelected);
    // The name must match the one registered for this method at load time.
    item->addTarget_action_forControlEvents(this, "_selectOptionWheelItem:", UIControlEventTouchUpInside);
    _items.push_back(item);
    _scrollView->setNeedsLayout();
    // Runs for the first item, and also for the first one added after setItems has cleared the
    // selection. No value-changed is sent.
    if (!_selectedItem) {
        _selectedItem = item;
        _snapToSelectionAnimated(false);
    }
    return _items.back().get();
}

YJIInspectorOptionWheelItem* YJIInspectorOptionWheel::addItemWithImageNamed_value(NSString* name, NSObject* value) {
    return addItemWithImage_value(UIImage::imageNamed(name), value);
}

void YJIInspectorOptionWheel::setItems(const std::vector<Ref<YJIInspectorOptionWheelItem>>& items) {
    // The same items in the same order leave the selection and the strip alone.
    if (items == _items)
        return;
    _selectedItem = nullptr;
    // Items that are also in the new list come out too; the strip adds them again in its next
    // layout.
    for (const auto& item : _items)
        item->removeFromSuperview();
    _items = items;
    _scrollView->setNeedsLayout();
    setNeedsLayout();
}

Ref<NSObject> YJIInspectorOptionWheel::selectedValue() const {
    return _selectedItem ? _selectedItem->value() : nullptr;
}

void YJIInspectorOptionWheel::select(YJIInspectorOptionWheelItem* item) {
    // The old item is switched off before the new one goes on, so selecting the same item again
    // leaves it on. The item may be null, which clears the selection.
    if (_showHighlight && _selectedItem)
        _selectedItem->setSelected(false);
    _selectedItem = item;
    if (_showHighlight && item)
        item->setSelected(true);
}

void YJIInspectorOptionWheel::setSelectedValue_animated(NSObject* value, bool animated) {
    for (const auto& item : _items) {
        // The first match wins when several items carry equal values.
        if (!YJIInspectorValuesMatch(item->value(), value))
            continue;
        select(item);
        _snapToSelectionAnimated(animated);
        return;
    }
}

void YJIInspectorOptionWheel::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGRect bounds = this->bounds();
    const CGRect strip = CGRectInset(bounds, 1, 1);
    // Only a changed frame snaps, so a layout pass at the same size does not interrupt scrolling.
    if (!CGRectEqualToRect(strip, _scrollView->frame())) {
        _scrollView->setFrame(strip);
        // The strip's inset follows its width: the selection moves back under the mark.
        _snapToSelectionAnimated(false);
    }
    CGRect mark = _selectionIndicator->frame();
    mark.origin.x = CGRectGetMidX(bounds) - mark.size.width * 0.5;
    mark.origin.y = CGRectGetMinY(bounds);
    _selectionIndicator->setFrame(mark);
    // The mark's colour depends on where it lies over the background, so it is refreshed after
    // each move.
    _selectionIndicator->updateColor();
}

void YJIInspectorOptionWheel::drawRect(CGRect) {
    const CGRect bounds = this->bounds();
    YJIDrawInspectorWell(UIGraphicsGetCurrentContext(), bounds, YJIInspectorWellCornerTypeLargeRadius, false, true,
                         [&](CGRect) {
                             Ref<CGColorSpace> grey = CGColorSpaceCreateDeviceGray();
                             // Both ends of the axis share one y, so the grey changes only from
                             // left to right.
                             Ref<CGShading> shading = CGShadingCreateAxial(
                                 grey, CGPointMake(CGRectGetMinX(bounds), CGRectGetMinY(bounds)),
                                 CGPointMake(CGRectGetMaxX(bounds), CGRectGetMinY(bounds)), YJIOptionWheelShading(),
                                 false, false);
                             CGContextDrawShading(UIGraphicsGetCurrentContext(), shading);
                         });
}

void YJIInspectorOptionWheel::scrollViewDidEndDragging_willDecelerate(UIScrollView*, bool decelerate) {
    // If the strip is still moving, the choice waits for scrollViewDidEndDecelerating, so one
    // flick reports once.
    if (!decelerate)
        _selectClosestItemAndSendAction();
}

void YJIInspectorOptionWheel::scrollViewDidEndDecelerating(UIScrollView*) {
    _selectClosestItemAndSendAction();
}

YJIInspectorOptionWheelItem* YJIInspectorOptionWheel::_closestItemToCenter() {
    const CGRect bounds = this->bounds();
    // The strip's coordinates include its scroll offset, so the converted centre compares directly
    // with the item frames. Without items the result is null.
    const CGFloat centre = convertPoint_toView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)), _scrollView).x;
    YJIInspectorOptionWheelItem* closest = nullptr;
    CGFloat best = std::numeric_limits<CGFloat>::infinity();
    for (const auto& item : _items) {
        const CGFloat distance = std::fabs(CGRectGetMidX(item->frame()) - centre);
        // Only a strictly nearer item wins, so the left one takes a tie.
        if (distance < best) {
            best = distance;
            closest = item;
        }
    }
    return closest;
}

void YJIInspectorOptionWheel::_snapToSelectionAnimated(bool animated) {
    if (!_selectedItem)
        return;
    // A newly added item has no frame until the strip is laid out, and the inset is set there too.
    _scrollView->layoutIfNeeded();
    // Puts the item's middle at the strip's middle. In a strip 200 wide and 46 high the items are
    // 40 wide and the inset is 80; the second item starts at 41, so the offset is -39 and it shows
    // from 80 to 120.
    _scrollView->setContentOffset_animated(
        CGPointMake(CGRectGetMinX(_selectedItem->frame()) - _scrollView->contentInset().left, 0), animated);
}

void YJIInspectorOptionWheel::_selectClosestItemAndSendAction() {
    // An action handler may drop the last outside reference, so the wheel holds itself until the
    // method returns.
    Ref<YJIInspectorOptionWheel> hold = this;
    select(_closestItemToCenter());
    _snapToSelectionAnimated(true);
    // Sent even when the same item is selected again.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void YJIInspectorOptionWheel::_selectOptionWheelItem(NSObject* sender) {
    Ref<YJIInspectorOptionWheel> hold = this;
    if (auto* item = cast<YJIInspectorOptionWheelItem>(sender))
        setSelectedValue(item->value());
    sendActionsForControlEvents(UIControlEventValueChanged);
}

Ref<UIImage> YJIInspectorOptionWheel::_imageWithHighlight(UIImage* image) {
    const CGSize size = image->size();
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen()->scale());
    CGContextRef context = UIGraphicsGetCurrentContext();
    // With no offset the shadow spreads evenly as a glow. The canvas is no larger than the
    // picture, so the glow shows only within the picture's own transparent parts.
    CGContextSetShadowWithColor(context, CGSizeMake(0, 0), 4,
                                UIColor::colorWithRed_green_blue_alpha(0, 0.3, 0.88, 1)->CGColor());
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    Ref<UIImage> glowing = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return glowing;
}
