#pragma once
// The inspector's usual main pane: of its available slices it shows those that accept the
// inspected objects, stacked in a scrolling view over the inspector's gradient. Slices fade in
// and out as the set changes (a pane filled for the first time does not fade), flexible slices
// share the spare height, the text being edited stays clear of the keyboard, and the pane gives
// its slices' views back on a memory warning while it is off screen.
#include <initializer_list>
#include <vector>

#include "platform/Foundation/NSSet.h"
#include "platform/UIKit/UIScrollView.h"
#include "platform/UIKit/UISegmentedControl.h"
#include "ui-library/iPad/Inspectors/YJIInspectorPane.h"
#include "ui-library/iPad/Inspectors/YJIMinimalScrollNotifierImplementation.h"

class YJIInspectorBackgroundView;
class YJIInspectorSlice;

inline constexpr NSTimeInterval YJIInspectorSliceAnimationDuration = 0.2;

// Lays out the views of the slices that lie in the container from the top down, flexible slices
// sharing the spare height, and sets their frames except those of the slices to skip; answers the
// total height. The first and last slices of the list give the top and bottom padding.
CGFloat YJILayoutStackedSlices(UIView* container, NSArray* slices, NSSet* skip);

class YJIStackedSlicesInspectorPaneContentView : public UIScrollView {
    VORN_DECLARE_CLASS(YJIStackedSlicesInspectorPaneContentView)
public:
    explicit YJIStackedSlicesInspectorPaneContentView(CGRect frame);

    YJIInspectorBackgroundView* backgroundView() const { return _backgroundView; }
    NSArray* slices() const { return _slices; }
    void setSlices(NSArray* slices);
    // Stacks the slices, sizes the content to them and keeps the gradient behind what shows.
    void layoutSubviews() override;
    Ref<UIColor> colorForYPosition_inView(CGFloat y, UIView* view);

private:
    Ref<YJIInspectorBackgroundView> _backgroundView;
    Ref<NSArray> _slices;
};

class YJIStackedSlicesInspectorPane : public YJIInspectorPane {
    VORN_DECLARE_CLASS(YJIStackedSlicesInspectorPane)
public:
    static constexpr CGFloat FadeInStartAlpha = 0.01;
    // How far a first responder is kept from the visible edge.
    static constexpr CGFloat FirstResponderClearance = 20;

    using YJIInspectorPane::YJIInspectorPane;
    ~YJIStackedSlicesInspectorPane() override;

    static Ref<YJIStackedSlicesInspectorPane> stackedSlicesPaneWithAvailableSlices(
        std::initializer_list<YJIInspectorSlice*> slices);

    // Null here; a subclass answers its slices.
    virtual Ref<NSArray> makeAvailableSlices() { return nullptr; }
    NSArray* availableSlices() const { return _availableSlices; }
    // Updates the shown slices while the pane is on screen.
    virtual void setAvailableSlices(NSArray* slices);
    // The available slices (fixed from the inspector's delegate, else makeAvailableSlices, on
    // first need) that accept the inspected objects, in order.
    virtual Ref<NSArray> appropriateSlicesForInspectedObjects();

    NSArray* slices() const { return _slices; }
    void setSlices(NSArray* slices) { setSlices_maintainViewHierarchy(slices, true); }
    // A change while slices animate applies one turn of the run loop later.
    virtual void setSlices_maintainViewHierarchy(NSArray* slices, bool maintainViewHierarchy);
    virtual void updateSlices();
    virtual void sliceSizeChanged(YJIInspectorSlice* slice);
    bool isAnimating() const { return _isAnimating; }

    void inspectorWillShow(YJIInspector* inspector) override;
    void updateInterfaceFromInspectedObjects(YJIInspectorUpdateReason reason) override;
    void didReceiveMemoryWarning() override;
    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    YJIStackedSlicesInspectorPaneContentView* contentView();

protected:
    // The keyboard and editing notices, observed from any sender while the view is loaded.
    void keyboardWillShow();
    void keyboardDidShow();
    void textDidBeginEditing();
    void scrollFirstResponderIntoView();
    static UIView* findFirstResponderStartingAtView(UIView* view);

private:
    void observeEditingNotifications();

    Ref<NSArray> _availableSlices;
    Ref<NSArray> _slices;
    Ref<YJIMinimalScrollNotifierImplementation> _scrollNotifier;
    bool _isAnimating = false;
    bool _keyboardIsAppearing = false;
};

// One group of slices of a multi-segment pane, under its title.
class YJIInspectorSegment : public NSObject {
    VORN_DECLARE_CLASS(YJIInspectorSegment)
public:
    YJIInspectorSegment() = default;
    YJIInspectorSegment(NSString* title, NSArray* slices);

    NSString* title() const { return _title; }
    void setTitle(NSString* title);
    NSArray* slices() const { return _slices; }
    void setSlices(NSArray* slices);

private:
    Ref<NSString> _title;
    Ref<NSArray> _slices;
};

// The widths of n segments sharing the content width, one point between them for the dividers,
// rounded so that they never add up to more than the room there is.
std::vector<CGFloat> YJIInspectorSegmentWidths(NSUInteger count);

// A stacked pane with a segmented control in its navigation bar that switches between groups of
// slices. A subclass answers the segments, at least one, each with at least one slice.
class YJIMultiSegmentStackedSlicesInspectorPane : public YJIStackedSlicesInspectorPane {
    VORN_DECLARE_CLASS(YJIMultiSegmentStackedSlicesInspectorPane)
public:
    using YJIStackedSlicesInspectorPane::YJIStackedSlicesInspectorPane;
    ~YJIMultiSegmentStackedSlicesInspectorPane() override;

    // Empty here.
    virtual Ref<NSArray> makeAvailableSegments();

    NSArray* segments();
    void setSegments(NSArray* segments) { _segments = segments; }
    YJIInspectorSegment* selectedSegment() const { return _selectedSegment; }
    virtual void setSelectedSegment(YJIInspectorSegment* segment);
    UISegmentedControl* titleSegmentedControl();

    void viewDidLoad() override;
    Ref<NSArray> appropriateSlicesForInspectedObjects() override;
    // Selects the segment at the control's selected index.
    void changeSegment(NSObject* sender);

private:
    // The segments and the control come from the subclass, which can answer only once it is
    // made: the first use sets them up.
    void setUpSegmentsIfNeeded();
    void selectFirstSegment();

    bool _segmentsSetUp = false;
    Ref<NSArray> _segments;
    Ref<YJIInspectorSegment> _selectedSegment;
    Ref<UISegmentedControl> _titleSegmentedControl;
};
