#pragma once
// The inspector's segmented control: a row of image or text segments that may allow several
// segments selected at once (bold, italic, underline) or none (a value matching no segment). The
// selection is the segments' own selected state; each segment carries the value it stands for.
#include <vector>

#include "ui-library/iPad/Inspectors/YJIBorderEdgeInsets.h"
#include "ui-library/iPad/Inspectors/YJIInspectorSegmentedControlButton.h"

class YJIInspectorSegmentedControl : public UIControl, public YJIBorderEdgeInsets {
    VORN_DECLARE_CLASS(YJIInspectorSegmentedControl)
public:
    // The width of a segment when they do not share the control's width.
    static constexpr CGFloat UnfittedSegmentWidth = 57;

    YJIInspectorSegmentedControl() : YJIInspectorSegmentedControl(CGRectZero) {}
    explicit YJIInspectorSegmentedControl(CGRect frame);

    // The height of every segment.
    static CGFloat buttonHeight() { return 46; }

    YJIInspectorSegmentedControlButton* addSegmentWithImage_representedObject(UIImage* image, NSObject* object);
    YJIInspectorSegmentedControlButton* addSegmentWithImageNamed_representedObject(NSString* name, NSObject* object);
    YJIInspectorSegmentedControlButton* addSegmentWithImageNamed(NSString* name);
    YJIInspectorSegmentedControlButton* addSegmentWithText_representedObject(NSString* text, NSObject* object);
    YJIInspectorSegmentedControlButton* addSegmentWithText(NSString* text);
    void removeAllSegments();

    NSInteger segmentCount() const;
    YJIInspectorSegmentedControlButton* segmentAtIndex(NSInteger index) const;
    YJIInspectorSegmentedControlButton* firstSegment() const { return segmentAtIndex(0); }
    YJIInspectorSegmentedControlButton* segmentWithRepresentedObject(NSObject* object) const;

    YJIInspectorSegmentedControlButton* selectedSegment() const;
    void setSelectedSegment(YJIInspectorSegmentedControlButton* segment);
    NSInteger selectedSegmentIndex() const;
    void setSelectedSegmentIndex(NSInteger index);

    bool allowsMultipleSelection() const { return _allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    bool allowsEmptySelection() const { return _allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { _allowsEmptySelection = allows; }
    bool sizesSegmentsToFit() const { return _sizesSegmentsToFit; }
    void setSizesSegmentsToFit(bool fit);
    bool isDark() const { return _dark; }
    void setDark(bool dark);
    // The segments' enabled state; the control's own is left alone.
    void setEnabled(bool enabled) override;
    void setSegmentFont(UIFont* font);

    UIEdgeInsets borderEdgeInsets() const override { return UIEdgeInsetsMake(0, 0, 1, 0); }
    void layoutSubviews() override;

    void _segmentPressed(NSObject* sender);

private:
    YJIInspectorSegmentedControlButton* addSegment(Ref<YJIInspectorSegmentedControlButton> segment, NSObject* object);

    std::vector<Ref<YJIInspectorSegmentedControlButton>> _segments;
    bool _allowsMultipleSelection = false;
    bool _allowsEmptySelection = false;
    bool _sizesSegmentsToFit = false;
    bool _dark = false;
};
