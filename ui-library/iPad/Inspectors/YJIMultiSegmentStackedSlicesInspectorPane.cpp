/*
 * Splits a stacked pane into segments, each with its own slices, chosen by a control in the
 * navigation bar. The segments and the control are made once, on first need, by
 * setUpSegmentsIfNeeded, which the accessors, viewDidLoad and the slice lookup call. A tap reaches
 * changeSegment, which finds the segment by its index and passes it to setSelectedSegment; that
 * swaps the available slices, the toolbar items and the back button.
 */
#include <cmath>

#include "platform/Foundation/LoadTimeRegistration.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSlice.h"
#include "ui-library/iPad/Inspectors/YJIStackedSlicesInspectorPane.h"

VORN_DEFINE_CLASS(YJIInspectorSegment, NSObject)
VORN_DEFINE_CLASS(YJIMultiSegmentStackedSlicesInspectorPane, YJIStackedSlicesInspectorPane)

VORN_LOAD_TIME_REGISTRATION_BEGIN
[[maybe_unused]] static const bool changeSegmentRegistered =
    registerMethod<&YJIMultiSegmentStackedSlicesInspectorPane::changeSegment>(
        YJIMultiSegmentStackedSlicesInspectorPane::classObject(), "_changeSegment:");
VORN_LOAD_TIME_REGISTRATION_END

YJIInspectorSegment::YJIInspectorSegment(NSString* title, NSArray* slices) {
    setTitle(title);
    setSlices(slices);
}

void YJIInspectorSegment::setTitle(NSString* title) {
    _title = title ? cast<NSString>(title->copy()) : nullptr;
}

void YJIInspectorSegment::setSlices(NSArray* slices) {
    _slices = slices ? cast<NSArray>(slices->copy()) : nullptr;
}

// Leaves one point between neighbours and rounds the running edges up instead of the single
// widths, so no rounding error builds up. With 100 available for three segments the edges are 34,
// 67 and 100, and the widths 34, 33 and 33.
std::vector<CGFloat> YJIInspectorSegmentWidths(NSUInteger count) {
    std::vector<CGFloat> widths;
    if (count == 0)
        return widths;
    const double n = count;
    const double available = YJIInspectorContentWidth - (n - 1);
    for (NSUInteger i = 0; i < count; ++i)
        widths.push_back(std::ceil(available * (i + 1) / n) - std::ceil(available * i / n));
    return widths;
}

YJIMultiSegmentStackedSlicesInspectorPane::~YJIMultiSegmentStackedSlicesInspectorPane() {
    if (_titleSegmentedControl) {
        // If something else still holds the control, it must not send its action to a pane that is
        // gone.
        _titleSegmentedControl->removeTarget_action_forControlEvents(this, "_changeSegment:", UIControlEventValueChanged);
        _titleSegmentedControl->removeFromSuperview();
        _titleSegmentedControl->removeAllSegments();
    }
}

Ref<NSArray> YJIMultiSegmentStackedSlicesInspectorPane::makeAvailableSegments() {
    return make<NSArray>();
}

void YJIMultiSegmentStackedSlicesInspectorPane::setUpSegmentsIfNeeded() {
    if (_segmentsSetUp)
        return;
    // Set before the work, because selecting the first segment below comes back here through
    // titleSegmentedControl and segments.
    _segmentsSetUp = true;
    _segments = makeAvailableSegments();
    _titleSegmentedControl = make<UISegmentedControl>();
    _titleSegmentedControl->setSegmentedControlStyle(UISegmentedControlStyleBar);
    const std::vector<CGFloat> widths = YJIInspectorSegmentWidths(_segments->count());
    NSUInteger index = 0;
    for (const id& object : *_segments) {
        auto* segment = static_cast<YJIInspectorSegment*>(object.get());
        _titleSegmentedControl->insertSegmentWithTitle_atIndex_animated(segment->title(), index, false);
        _titleSegmentedControl->setWidth_forSegmentAtIndex(widths[index], index);
        ++index;
    }
    _titleSegmentedControl->sizeToFit();
    // The name has to match the one registered at load and the one the destructor removes.
    _titleSegmentedControl->addTarget_action_forControlEvents(this, "_changeSegment:", UIControlEventValueChanged);
    navigationItem()->setTitleView(_titleSegmentedControl);
    selectFirstSegment();
}

void YJIMultiSegmentStackedSlicesInspectorPane::selectFirstSegment() {
    if (_titleSegmentedControl->numberOfSegments() == 0)
        return;
    _titleSegmentedControl->setSelectedSegmentIndex(0);
    // Setting the index from code sends no value-changed event, so the change is made by hand.
    changeSegment(nullptr);
}

NSArray* YJIMultiSegmentStackedSlicesInspectorPane::segments() {
    setUpSegmentsIfNeeded();
    return _segments;
}

UISegmentedControl* YJIMultiSegmentStackedSlicesInspectorPane::titleSegmentedControl() {
    setUpSegmentsIfNeeded();
    return _titleSegmentedControl;
}

void YJIMultiSegmentStackedSlicesInspectorPane::viewDidLoad() {
    YJIStackedSlicesInspectorPane::viewDidLoad();
    setUpSegmentsIfNeeded();
    // Loading the view goes back to the first segment even if another was chosen before. If the
    // first is already selected, setSelectedSegment returns at once.
    selectFirstSegment();
}

Ref<NSArray> YJIMultiSegmentStackedSlicesInspectorPane::appropriateSlicesForInspectedObjects() {
    setUpSegmentsIfNeeded();
    return YJIStackedSlicesInspectorPane::appropriateSlicesForInspectedObjects();
}

void YJIMultiSegmentStackedSlicesInspectorPane::changeSegment(NSObject*) {
    const NSInteger index = titleSegmentedControl()->selectedSegmentIndex();
    // A control with nothing selected answers a negative index, which has to be caught before the
    // cast to unsigned.
    if (index < 0 || static_cast<NSUInteger>(index) >= _segments->count())
        return;
    setSelectedSegment(static_cast<YJIInspectorSegment*>(_segments->objectAtIndex(static_cast<NSUInteger>(index))));
}

void YJIMultiSegmentStackedSlicesInspectorPane::setSelectedSegment(YJIInspectorSegment* segment) {
    if (segment == _selectedSegment.get())
        return;
    _selectedSegment = segment;
    // Null clears the selection but leaves the last segment's slices and toolbar items in place.
    if (!segment)
        return;
    // A pane pushed from here offers the segment's name to go back to.
    navigationItem()->setBackBarButtonItem(
        UIBarButtonItem::itemWithTitle_style_target_action(segment->title(), UIBarButtonItemStyleBordered, nullptr, ""));
    const NSUInteger index = segments()->indexOfObject(segment);
    if (index != NSNotFound)
        _titleSegmentedControl->setSelectedSegmentIndex(static_cast<NSInteger>(index));
    setAvailableSlices(segment->slices());
    NSArray* slices = segment->slices();
    auto* first = slices && slices->count() > 0 ? static_cast<YJIInspectorSlice*>(slices->objectAtIndex(0)) : nullptr;
    NSArray* items = first ? first->toolbarItems() : nullptr;
    if (items && items->count() > 0) {
        setToolbarItems_animated(items, false);
    } else {
        // The lone space replaces the items of the segment shown before and keeps the pane's list
        // of items from being empty.
        Ref<UIBarButtonItem> space =
            UIBarButtonItem::itemWithBarButtonSystemItem_target_action(UIBarButtonSystemItemFlexibleSpace, nullptr, "");
        setToolbarItems_animated(NSArray::arrayWithObjects({space}), false);
    }
}
