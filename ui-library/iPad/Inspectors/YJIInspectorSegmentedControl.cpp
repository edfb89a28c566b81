/*
 * Builds a row of segment buttons, lays them out and turns their touches into selection changes.
 * Adding a segment stores it, wires its touch to _segmentPressed and asks for layout; the button
 * becomes a subview only when layoutSubviews runs. A press changes the segments' selected flags by
 * the current selection rules and then sends the control's value-changed action. Selections set in
 * code go through the same flags but send nothing.
 */
#include "ui-library/iPad/Inspectors/YJIInspectorSegmentedControl.h"

#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "platform/UIKit/UILabel.h"
#include "ui-library/iPad/Inspectors/YJIInspectorValueEquality.h"

VORN_DEFINE_CLASS(YJIInspectorSegmentedControl, UIControl)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool segmentPressedRegistered =
    registerMethod<&YJIInspectorSegmentedControl::_segmentPressed>(YJIInspectorSegmentedControl::classObject(),
                                                                   "_segmentPressed:");
VORN_LOAD_TIME_REGISTRATION_END

YJIInspectorSegmentedControl::YJIInspectorSegmentedControl(CGRect frame) : UIControl(frame) {
    setOpaque(false);
    setBackgroundColor(nullptr);
}

// The shared end of the add methods. The returned pointer is not owned by the caller: the
// control's list holds the segment until removeAllSegments.
YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::addSegment(
    Ref<YJIInspectorSegmentedControlButton> segment, NSObject* object) {
    segment->setDark(_dark);
    segment->setRepresentedObject(object);
    segment->addTarget_action_forControlEvents(this, "_segmentPressed:", UIControlEventTouchUpInside);
    _segments.push_back(segment);
    setNeedsLayout();
    return _segments.back().get();
}

YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::addSegmentWithImage_representedObject(
    UIImage* image, NSObject* object) {
    Ref<YJIInspectorSegmentedControlButton> segment = make<YJIInspectorSegmentedControlButton>();
    // The emboss is chosen by the style the segment has when it gets its image.
    segment->setDark(_dark);
    segment->setImage(image);
    return addSegment(segment, object);
}

YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::addSegmentWithImageNamed_representedObject(
    NSString* name, NSObject* object) {
    return addSegmentWithImage_representedObject(UIImage::imageNamed(name), object);
}

YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::addSegmentWithImageNamed(NSString* name) {
    return addSegmentWithImageNamed_representedObject(name, nullptr);
}

YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::addSegmentWithText_representedObject(
    NSString* text, NSObject* object) {
    Ref<YJIInspectorSegmentedControlButton> segment = make<YJIInspectorSegmentedControlButton>();
    // A title, unlike an image, does not depend on the style, so addSegment can set the style
    // afterwards.
    segment->setTitle_forState(text, UIControlStateNormal);
    return addSegment(segment, object);
}

YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::addSegmentWithText(NSString* text) {
    return addSegmentWithText_representedObject(text, nullptr);
}

void YJIInspectorSegmentedControl::removeAllSegments() {
    // Dropping the list's references would not take the buttons off the screen, since the
    // superview holds them too.
    for (const auto& segment : _segments)
        segment->removeFromSuperview();
    _segments.clear();
    setNeedsLayout();
}

NSInteger YJIInspectorSegmentedControl::segmentCount() const {
    return static_cast<NSInteger>(NSUIntegerFromSize(_segments.size()));
}

// Any index outside the row gives null, so firstSegment on an empty control is null rather than an
// error.
YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::segmentAtIndex(NSInteger index) const {
    if (index < 0 || index >= segmentCount())
        return nullptr;
    return _segments[static_cast<size_t>(index)];
}

// The first match wins when several segments carry equal values. Segments added without a value
// can be found by passing null.
YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::segmentWithRepresentedObject(NSObject* object) const {
    for (const auto& segment : _segments)
        if (YJIInspectorValuesMatch(segment->representedObject(), object))
            return segment;
    return nullptr;
}

YJIInspectorSegmentedControlButton* YJIInspectorSegmentedControl::selectedSegment() const {
    for (const auto& segment : _segments)
        if (segment->isSelected())
            return segment;
    return nullptr;
}

// Exactly the given segment ends up selected. Null, or a segment of another control, clears the
// whole row.
void YJIInspectorSegmentedControl::setSelectedSegment(YJIInspectorSegmentedControlButton* selected) {
    for (const auto& segment : _segments)
        segment->setSelected(segment.get() == selected);
}

NSInteger YJIInspectorSegmentedControl::selectedSegmentIndex() const {
    for (NSInteger index = 0; index < segmentCount(); ++index)
        if (segmentAtIndex(index)->isSelected())
            return index;
    return -1;
}

// An index outside the row, such as -1, matches no segment and so clears the selection.
void YJIInspectorSegmentedControl::setSelectedSegmentIndex(NSInteger selected) {
    for (NSInteger index = 0; index < segmentCount(); ++index)
        segmentAtIndex(index)->setSelected(index == selected);
}

void YJIInspectorSegmentedControl::setAllowsMultipleSelection(bool allows) {
    // Only the change from on to off has to reduce the selection to its first segment; with
    // nothing selected, selectedSegment is null and the row stays empty.
    const bool turnedOff = _allowsMultipleSelection && !allows;
    _allowsMultipleSelection = allows;
    if (turnedOff)
        setSelectedSegment(selectedSegment());
}

void YJIInspectorSegmentedControl::setSizesSegmentsToFit(bool fit) {
    if (fit == _sizesSegmentsToFit)
        return;
    _sizesSegmentsToFit = fit;
    setNeedsLayout();
}

void YJIInspectorSegmentedControl::setDark(bool dark) {
    // Remembered as well as passed on, so that segments added later take the same style.
    _dark = dark;
    for (const auto& segment : _segments)
        segment->setDark(dark);
}

// Reaches the segments present now and is not remembered, so call it after adding them; the same
// holds for setSegmentFont.
void YJIInspectorSegmentedControl::setEnabled(bool enabled) {
    for (const auto& segment : _segments)
        segment->setEnabled(enabled);
}

void YJIInspectorSegmentedControl::setSegmentFont(UIFont* font) {
    for (const auto& segment : _segments)
        segment->titleLabel()->setFont(font);
}

void YJIInspectorSegmentedControl::_segmentPressed(NSObject* sender) {
    // A handler may release the control while the action is being sent; this reference keeps it
    // alive until the method returns.
    Ref<YJIInspectorSegmentedControl> hold = this;
    auto* pressed = cast<YJIInspectorSegmentedControlButton>(sender);
    if (!pressed)
        return;
    // Multiple selection is tested first: there a press toggles its own segment and the
    // empty-selection setting is not consulted.
    if (_allowsMultipleSelection)
        pressed->setSelected(!pressed->isSelected());
    else if (_allowsEmptySelection && pressed == selectedSegment())
        setSelectedSegment(nullptr);
    else
        setSelectedSegment(pressed);
    // Sent after every accepted press, even when a single selection stays where it was, and after
    // the flags have changed, so handlers read the new selection.
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void YJIInspectorSegmentedControl::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGRect bounds = this->bounds();
    const NSInteger count = segmentCount();
    if (count == 0)
        return;
    CGFloat width = UnfittedSegmentWidth;
    // Centres the row on a whole point. Four segments in 320 points start at (320 - 228) / 2 = 46;
    // seven need 399 and start at floor(-39.5) = -40.
    CGFloat start = CGRectGetMinX(bounds) + std::floor((bounds.size.width - CGFloat(count) * width) * 0.5);
    if (_sizesSegmentsToFit) {
        width = bounds.size.width / CGFloat(count);
        start = CGRectGetMinX(bounds);
    }
    for (NSInteger index = 0; index < count; ++index) {
        YJIInspectorSegmentedControlButton* segment = segmentAtIndex(index);
        const bool last = index == count - 1;
        // The first test wins, so a lone segment is drawn as a left end.
        segment->setButtonPosition(index == 0 ? YJIInspectorSegmentedControlButtonPositionLeft
                                   : last     ? YJIInspectorSegmentedControlButtonPositionRight
                                              : YJIInspectorSegmentedControlButtonPositionCenter);
        // Both edges are rounded down from the same formula, so one segment's right edge is the
        // next one's left and no gap opens. Three fitted segments in 320 points have edges at 0,
        // 106, 213 and 320, giving widths of 106, 107 and 107.
        const CGFloat left = std::floor(start + width * CGFloat(index));
        // The last fitted segment is pinned to the control's edge, so rounding cannot leave it a
        // point short.
        const CGFloat right = _sizesSegmentsToFit && last ? CGRectGetMaxX(bounds) : std::floor(start + width * CGFloat(index + 1));
        segment->setFrame(CGRectMake(left, CGRectGetMinY(bounds), right - left, buttonHeight()));
        if (segment->superview() != this)
            addSubview(segment);
    }
}
