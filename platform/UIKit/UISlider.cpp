/*
 * Maps a value in a range to a thumb position on a track, and a finger position back to a value.
 * trackRectForBounds finds the room between the end images and thumbRectForBounds_trackRect_value
 * places the thumb in it; drawing and the start of a touch both rely on these, and continued
 * tracking runs the same mapping backwards. New values pass through clamped before they are
 * stored.
 */
#include "platform/UIKit/UISlider.h"

#include <algorithm>
#include <cmath>

#include "platform/UIKit/NeutralLook.h"
#include "platform/UIKit/UIGraphics.h"
#include "platform/UIKit/UITouch.h"

VORN_DEFINE_CLASS(UISlider, UIControl)

namespace {

// How far around the thumb a touch still takes hold of it.
constexpr CGFloat ThumbReach = 10;

}  // namespace

UISlider::UISlider(CGRect frame) : UIControl(frame) {
    setContentMode(UIViewContentModeRedraw);
}

float UISlider::clamped(float value) const {
    // NaN compares false with everything, so std::clamp would hand it back; it becomes the minimum
    // instead.
    return std::isnan(value) ? _minimumValue : std::clamp(value, _minimumValue, _maximumValue);
}

void UISlider::setValue_animated(float value, bool) {
    // Clamped before the comparison: at 1 in a range of 0 to 1, setting 5 changes nothing and
    // skips the redraw. No action is sent from here.
    value = clamped(value);
    if (value == _value)
        return;
    _value = value;
    setNeedsDisplay();
}

void UISlider::setMinimumValue(float value) {
    _minimumValue = value;
    // Raising the minimum past the maximum takes the maximum along: 0 to 1 with a new minimum of 3
    // becomes 3 to 3. This must come before the clamp, which needs the ends in order.
    _maximumValue = std::max(_maximumValue, value);
    _value = clamped(_value);
    setNeedsDisplay();
}

void UISlider::setMaximumValue(float value) {
    _maximumValue = value;
    // The mirror case: a maximum set below the minimum pulls the minimum down with it.
    _minimumValue = std::min(_minimumValue, value);
    _value = clamped(_value);
    setNeedsDisplay();
}

void UISlider::setMinimumValueImage(UIImage* image) {
    _minimumValueImage = image;
    setNeedsDisplay();
}

void UISlider::setMaximumValueImage(UIImage* image) {
    _maximumValueImage = image;
    setNeedsDisplay();
}

void UISlider::setThumbImage_forState(UIImage* image, NSUInteger state) {
    _thumbImages.set(state, image);
    setNeedsDisplay();
}

void UISlider::setMinimumTrackImage_forState(UIImage* image, NSUInteger state) {
    _minimumTrackImages.set(state, image);
    setNeedsDisplay();
}

void UISlider::setMaximumTrackImage_forState(UIImage* image, NSUInteger state) {
    _maximumTrackImages.set(state, image);
    setNeedsDisplay();
}

CGSize UISlider::thumbSize() const {
    Ref<UIImage> image = currentThumbImage();
    return image ? image->size() : CGSizeMake(ThumbSize, ThumbSize);
}

CGRect UISlider::minimumValueImageRectForBounds(CGRect bounds) {
    if (!_minimumValueImage)
        return CGRectZero;
    const CGSize size = _minimumValueImage->size();
    return CGRectMake(bounds.origin.x, std::round(CGRectGetMidY(bounds) - size.height / 2), size.width, size.height);
}

CGRect UISlider::maximumValueImageRectForBounds(CGRect bounds) {
    if (!_maximumValueImage)
        return CGRectZero;
    const CGSize size = _maximumValueImage->size();
    return CGRectMake(CGRectGetMaxX(bounds) - size.width, std::round(CGRectGetMidY(bounds) - size.height / 2),
                      size.width, size.height);
}

CGRect UISlider::trackRectForBounds(CGRect bounds) {
    CGFloat left = bounds.origin.x, right = CGRectGetMaxX(bounds);
    if (_minimumValueImage)
        left = CGRectGetMaxX(minimumValueImageRectForBounds(bounds)) + ImageGap;
    if (_maximumValueImage)
        right = CGRectGetMinX(maximumValueImageRectForBounds(bounds)) - ImageGap;
    // End images too wide for the bounds leave a track of width 0, not a negative one.
    return CGRectMake(left, std::round(CGRectGetMidY(bounds) - TrackHeight / 2), std::max<CGFloat>(0, right - left),
                      TrackHeight);
}

CGRect UISlider::thumbRectForBounds_trackRect_value(CGRect bounds, CGRect track, float value) {
    const CGSize thumb = thumbSize();
    const float span = _maximumValue - _minimumValue;
    // An empty range puts the thumb at the left instead of dividing by zero.
    const CGFloat fraction = span > 0 ? (clamped(value) - _minimumValue) / span : 0;
    // The thumb stays within the track, so its left edge moves over the track less one thumb. With
    // a track at x 10, 200 wide, and a thumb 20 wide, the travel is 180 and a quarter of the range
    // puts the left edge at 55.
    const CGFloat travel = std::max<CGFloat>(0, track.size.width - thumb.width);
    return CGRectMake(std::round(track.origin.x + travel * fraction), std::round(CGRectGetMidY(bounds) - thumb.height / 2),
                      thumb.width, thumb.height);
}

CGSize UISlider::sizeThatFits(CGSize size) {
    return CGSizeMake(size.width > 0 ? size.width : bounds().size.width, DefaultHeight);
}

void UISlider::drawRect(CGRect) {
    using namespace vorn_uikit;
    CGContextRef c = UIGraphicsGetCurrentContext();
    const CGRect bounds = this->bounds();
    const CGFloat alpha = isEnabled() ? 1 : 0.5;
    if (_minimumValueImage)
        _minimumValueImage->drawInRect_blendMode_alpha(minimumValueImageRectForBounds(bounds), kCGBlendModeNormal, alpha);
    if (_maximumValueImage)
        _maximumValueImage->drawInRect_blendMode_alpha(maximumValueImageRectForBounds(bounds), kCGBlendModeNormal, alpha);
    const CGRect track = trackRectForBounds(bounds);
    const CGRect thumb = thumbRectForBounds_trackRect_value(bounds, track, _value);
    // The two track parts meet under the middle of the thumb, which is drawn last and covers the
    // join.
    const CGFloat split = std::round(CGRectGetMidX(thumb));
    const CGRect filled = CGRectMake(track.origin.x, track.origin.y, split - track.origin.x, track.size.height);
    const CGRect empty = CGRectMake(split, track.origin.y, CGRectGetMaxX(track) - split, track.size.height);
    const NSUInteger state = this->state();
    CGContextSaveGState(c);
    // Covers the track and thumb; the end images were drawn before this and took the alpha as an
    // argument.
    CGContextSetAlpha(c, alpha);
    if (Ref<UIImage> image = _minimumTrackImages.get(state)) {
        image->drawInRect(filled);
    } else {
        Ref<CGPath> path = CGPathCreateWithRoundedRect(filled, TrackHeight / 2, nullptr);
        CGContextAddPath(c, path.get());
        setFill(c, NeutralPalette::Tint);
        CGContextFillPath(c);
    }
    if (Ref<UIImage> image = _maximumTrackImages.get(state)) {
        image->drawInRect(empty);
    } else {
        Ref<CGPath> path = CGPathCreateWithRoundedRect(empty, TrackHeight / 2, nullptr);
        CGContextAddPath(c, path.get());
        setFill(c, NeutralPalette::Track);
        CGContextFillPath(c);
    }
    if (Ref<UIImage> image = currentThumbImage())
        image->drawInRect(thumb);
    else
        drawThumb(c, CGRectInset(thumb, 0.5, 0.5), isHighlighted());
    CGContextRestoreGState(c);
}

bool UISlider::beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent*) {
    const CGRect bounds = this->bounds();
    const CGRect thumb = thumbRectForBounds_trackRect_value(bounds, trackRectForBounds(bounds), _value);
    const CGPoint point = touch->locationInView(this);
    // Only a touch near the thumb starts a drag: a thumb 20 points square accepts touches in a 40
    // point square. Touches elsewhere on the track do not move it.
    if (!CGRectContainsPoint(CGRectInset(thumb, -ThumbReach, -ThumbReach), point))
        return false;
    _valueAtBegin = _value;
    // Remembered so the thumb does not jump to the finger: taken 6 points right of its centre, it
    // stays 6 points behind.
    _grabOffset = point.x - CGRectGetMidX(thumb);
    return true;
}

bool UISlider::continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) {
    const CGRect bounds = this->bounds();
    const CGRect track = trackRectForBounds(bounds);
    const CGFloat travel = track.size.width - thumbSize().width;
    // A thumb as wide as the track has nowhere to go; returning here avoids dividing by zero and
    // keeps the touch.
    if (travel <= 0)
        return true;
    const CGFloat centre = touch->locationInView(this).x - _grabOffset;
    // Undoes the thumb placement: with the track and thumb above, a centre at 65 gives (65 - 10 -
    // 10) / 180, or 0.25. A finger past either end gives a fraction outside 0 to 1, which clamped
    // brings back.
    const CGFloat fraction = (centre - track.origin.x - thumbSize().width / 2) / travel;
    const float value = clamped(_minimumValue + static_cast<float>(fraction) * (_maximumValue - _minimumValue));
    if (value == _value)
        return true;
    // Stored before the action goes out, so that its receivers read the new value.
    _value = value;
    setNeedsDisplay();
    if (_continuous)
        sendActionsForEvent(UIControlEventValueChanged, event);
    return true;
}

void UISlider::endTrackingWithTouch_withEvent(UITouch*, UIEvent*) {
    // A slider that is not continuous reports once, at the end, and a drag that returns to its
    // starting value reports nothing. A continuous one has already sent its changes.
    if (!_continuous && _value != _valueAtBegin)
        valueChangedByTouch();
}
