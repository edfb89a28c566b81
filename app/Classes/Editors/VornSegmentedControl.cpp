/*
 * Keeps an ordered list of segment buttons, turns their touch-downs into a selection and lays them
 * out in one row. The selected state lives in the buttons alone, so each query walks the list and
 * reads it from there. Adding a segment only stores it and asks for layout; the layout pass gives
 * it a position and frame and makes it a subview. A press comes back through the registered
 * action, changes the selection by the two mode flags and then sends the control's own
 * value-changed actions. A changed selection makes the buttons ask for another layout, which
 * brings the selected ones to the front.
 */
#include "app/Classes/Editors/VornSegmentedControl.h"

#include <cmath>

#include "app/UIKit-Extensions/UIButton+Extensions.h"
#include "foundation/Base/KZProgrammerErrors.h"
#include "platform/Foundation/LoadTimeRegistration.h"

VORN_DEFINE_CLASS(VornSegmentedControl, UIControl)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool segmentedControlActionRegistered =
    registerMethod<&VornSegmentedControl::segmentPressed>(VornSegmentedControl::classObject(), "_segmentPressed:");
VORN_LOAD_TIME_REGISTRATION_END

VornSegmentedControl::VornSegmentedControl(CGRect frame) : UIControl(frame) {
    setOpaque(false);
    setBackgroundColor(nullptr);
}

VornSegmentedControlButton* VornSegmentedControl::addSegmentWithTitle_tag(NSString* title, NSInteger tag) {
    Ref<VornSegmentedControlButton> segment = make<VornSegmentedControlButton>();
    segment->setTitle_forState(title, UIControlStateNormal);
    segment->setTag(tag);
    // The action is found by name, so this string must match the one registered above and the one
    // used for removal in removeAllSegments.
    segment->addTarget_action_forControlEvents(this, "_segmentPressed:", UIControlEventTouchDown);
    _segments.push_back(segment);
    setNeedsLayout();
    return _segments.back().get();
}

void VornSegmentedControl::setSegmentCount(NSInteger) { KZFinishPorting(); }

VornSegmentedControlButton* VornSegmentedControl::segmentAtIndex(NSInteger index) const {
    if (index < 0 || index >= segmentCount())
        return nullptr;
    return _segments[static_cast<size_t>(index)].get();
}

void VornSegmentedControl::removeAllSegments() {
    // The target is taken off as well as the view, so a segment that someone else still holds no
    // longer reports presses to this control.
    for (const Ref<VornSegmentedControlButton>& segment : _segments) {
        segment->removeTarget_action_forControlEvents(this, "_segmentPressed:", UIControlEventTouchDown);
        segment->removeFromSuperview();
    }
    _segments.clear();
    setNeedsLayout();
}

void VornSegmentedControl::setSizesSegmentsToFit(bool fits) {
    if (fits == _sizesSegmentsToFit)
        return;
    _sizesSegmentsToFit = fits;
    setNeedsLayout();
}

// The font goes to the segments present now and is not remembered; a segment added later starts
// with the font its own constructor sets.
void VornSegmentedControl::setSegmentFont(UIFont* font) {
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        setTitleLabelFont(segment.get(), font);
}

VornSegmentedControlButton* VornSegmentedControl::selectedSegment() const {
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        if (segment->isSelected())
            return segment.get();
    return nullptr;
}

// The comparison is by identity, so a button that is not in the list deselects all the segments,
// just as null does.
void VornSegmentedControl::setSelectedSegment(VornSegmentedControlButton* selected) {
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        segment->setSelected(segment.get() == selected);
}

NSInteger VornSegmentedControl::selectedSegmentIndex() const {
    for (size_t i = 0; i < _segments.size(); ++i)
        if (_segments[i]->isSelected())
            return static_cast<NSInteger>(i);
    return -1;
}

void VornSegmentedControl::setSelectedSegmentIndex(NSInteger index) { setSelectedSegment(segmentAtIndex(index)); }

Ref<NSIndexSet> VornSegmentedControl::indexesOfSelectedSegements() const {
    Ref<NSMutableIndexSet> indexes = make<NSMutableIndexSet>();
    for (size_t i = 0; i < _segments.size(); ++i)
        if (_segments[i]->isSelected())
            indexes->addIndex(static_cast<NSUInteger>(i));
    return indexes;
}

// Sets each segment from the set, whatever the multiple-selection flag says. Null deselects all,
// and indexes beyond the last segment match nothing.
void VornSegmentedControl::selectSegmentsWithIndexes(NSIndexSet* indexes) {
    for (size_t i = 0; i < _segments.size(); ++i)
        _segments[i]->setSelected(indexes && indexes->containsIndex(static_cast<NSUInteger>(i)));
}

Ref<NSIndexSet> VornSegmentedControl::tagsForSelectedSegments() const {
    Ref<NSMutableIndexSet> tags = make<NSMutableIndexSet>();
    // Index sets hold unsigned values, so a negative tag is left out rather than cast to a huge
    // index. Segments that share a tag give one entry: two selected segments with tag 0 answer a
    // set holding just 0.
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        if (segment->isSelected() && segment->tag() >= 0)
            tags->addIndex(static_cast<NSUInteger>(segment->tag()));
    return tags;
}

void VornSegmentedControl::selectSegmentsWithTags(NSIndexSet* tags) {
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        segment->setSelected(tags && segment->tag() >= 0 && tags->containsIndex(static_cast<NSUInteger>(segment->tag())));
}

// Segments check their own enabled state when touched, so the control's state has to be passed on
// to them.
void VornSegmentedControl::setEnabled(bool enabled) {
    UIControl::setEnabled(enabled);
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        segment->setEnabled(enabled);
}

void VornSegmentedControl::setAllowsMulitpleSelection(bool allows) {
    if (allows == _allowsMultipleSelection)
        return;
    _allowsMultipleSelection = allows;
    if (allows)
        return;
    // Reached only when the flag goes from on to off. The first selected segment is found before
    // the loop starts to deselect; with 1 and 3 selected, 1 stays.
    VornSegmentedControlButton* first = selectedSegment();
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        if (segment.get() != first)
            segment->setSelected(false);
}

void VornSegmentedControl::layoutSubviews() {
    const CGRect bounds = this->bounds();
    const size_t count = _segments.size();
    // Leaves before the division by the count below.
    if (count == 0)
        return;
    const CGFloat n = static_cast<CGFloat>(count);
    // Neighbours overlap by one point, so the step is the width less one. Fitted example: 4
    // segments in 300 points get floor(75) + 1 = 76 at steps of 75.
    const CGFloat width = _sizesSegmentsToFit ? std::floor(bounds.size.width / n) + 1 : FixedSegmentWidth;
    const CGFloat x0 = _sizesSegmentsToFit ? CGRectGetMinX(bounds)
                                           : CGRectGetMinX(bounds) + std::floor((bounds.size.width - n * width) * 0.5);
    for (size_t i = 0; i < count; ++i) {
        VornSegmentedControlButton* segment = _segments[i].get();
        const bool last = i + 1 == count;
        // The first index is tested before the last, so a lone segment takes the left end's
        // artwork.
        segment->setButtonPosition(i == 0 ? VornSegmentedControlButton::LeftEnd
                                   : last ? VornSegmentedControlButton::RightEnd
                                          : VornSegmentedControlButton::Middle);
        CGRect frame = CGRectMake(std::floor(x0 + (width - 1) * static_cast<CGFloat>(i)), CGRectGetMinY(bounds), width,
                                  SegmentHeight);
        // The last fitted segment takes what rounding left over: with 4 in 300 points it starts at
        // 225 and becomes 75 wide instead of 76.
        if (_sizesSegmentsToFit && last)
            frame.size.width = CGRectGetMaxX(bounds) - frame.origin.x;
        segment->setFrame(frame);
        if (segment->superview() != this)
            addSubview(segment);
    }
    // Runs after the loop above, since a newly added subview lands on top of the earlier ones.
    // Where two selected neighbours overlap, the later one ends up in front.
    for (const Ref<VornSegmentedControlButton>& segment : _segments)
        if (segment->isSelected())
            bringSubviewToFront(segment.get());
}

void VornSegmentedControl::segmentPressed(NSObject* sender) {
    auto* pressed = cast<VornSegmentedControlButton>(sender);
    if (!pressed)
        return;
    // A value-changed handler may drop the last outside reference to the control; this one keeps
    // it alive until the actions have been sent.
    Ref<VornSegmentedControl> hold = this;
    if (_allowsMultipleSelection)
        pressed->setSelected(!pressed->isSelected());
    else if (_allowsEmptySelection && selectedSegment() == pressed)
        pressed->setSelected(false);
    else
        setSelectedSegment(pressed);
    // Sent after the selection is updated, so handlers read the new state.
    sendActionsForControlEvents(UIControlEventValueChanged);
}
