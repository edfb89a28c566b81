#pragma once
// A row of segments, each a title or an image, of which one (or none, -1) is selected. A touch
// selects the segment it ends in, if it began there: value changed goes out after the touch's
// up event when the selection changed, and always for a momentary control, which shows the
// segment only while pressed. Setting the selection in code sends nothing. Segments share the
// width left by those given a width of their own. An index past the segments raises
// NSRangeException.
#include <vector>

#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIImage.h"

class UIFont;

// The platform's numbers.
enum UISegmentedControlStyle : NSInteger {
    UISegmentedControlStylePlain = 0,
    UISegmentedControlStyleBordered = 1,
    UISegmentedControlStyleBar = 2,
};

inline constexpr NSInteger UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
    VORN_DECLARE_CLASS(UISegmentedControl)
public:
    static constexpr CGFloat DefaultHeight = 44;
    static constexpr CGFloat BarHeight = 30;
    static constexpr CGFloat CornerRadius = 6;

    UISegmentedControl() : UISegmentedControl(CGRectZero) {}
    explicit UISegmentedControl(CGRect frame);
    // Each item an NSString or a UIImage.
    static Ref<UISegmentedControl> segmentedControlWithItems(NSArray* items);

    UISegmentedControlStyle segmentedControlStyle() const { return _style; }
    void setSegmentedControlStyle(UISegmentedControlStyle style);
    bool isMomentary() const { return _momentary; }
    void setMomentary(bool momentary) { _momentary = momentary; }

    NSUInteger numberOfSegments() const { return NSUIntegerFromSize(_segments.size()); }
    // An index past the end adds at the end.
    void insertSegmentWithTitle_atIndex_animated(NSString* title, NSUInteger index, bool animated);
    void insertSegmentWithImage_atIndex_animated(UIImage* image, NSUInteger index, bool animated);
    void removeSegmentAtIndex_animated(NSUInteger index, bool animated);
    void removeAllSegments();

    void setTitle_forSegmentAtIndex(NSString* title, NSUInteger index);
    NSString* titleForSegmentAtIndex(NSUInteger index) const;
    void setImage_forSegmentAtIndex(UIImage* image, NSUInteger index);
    UIImage* imageForSegmentAtIndex(NSUInteger index) const;
    // 0: a share of the width left.
    void setWidth_forSegmentAtIndex(CGFloat width, NSUInteger index);
    CGFloat widthForSegmentAtIndex(NSUInteger index) const;
    void setEnabled_forSegmentAtIndex(bool enabled, NSUInteger index);
    bool isEnabledForSegmentAtIndex(NSUInteger index) const;

    NSInteger selectedSegmentIndex() const { return _selectedIndex; }
    // -1 clears the selection; other indexes past the segments raise.
    void setSelectedSegmentIndex(NSInteger index);

    // The segments' rectangles in the bounds, left to right.
    std::vector<CGRect> segmentRects() const;
    CGSize sizeThatFits(CGSize size) override;
    void drawRect(CGRect rect) override;

    bool beginTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    bool continueTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void endTrackingWithTouch_withEvent(UITouch* touch, UIEvent* event) override;
    void cancelTrackingWithEvent(UIEvent* event) override;

private:
    struct Segment {
        Ref<NSString> title;
        Ref<UIImage> image;
        CGFloat width = 0;
        bool enabled = true;
    };
    const Segment& segment(NSUInteger index, const char* operation) const;
    Segment& segment(NSUInteger index, const char* operation);
    void insertSegment(Segment segment, NSUInteger index);
    NSInteger segmentAtPoint(CGPoint point) const;
    Ref<UIFont> titleFont() const;

    std::vector<Segment> _segments;
    UISegmentedControlStyle _style = UISegmentedControlStylePlain;
    bool _momentary = false;
    NSInteger _selectedIndex = UISegmentedControlNoSegment;
    // The segment pressed while tracking, shown while the touch stays on it.
    NSInteger _pressedIndex = UISegmentedControlNoSegment;
    bool _pressShown = false;
};
