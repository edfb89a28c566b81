#pragma once
// A row of segment buttons of which any number may be selected (with multiple selection), or
// none (with empty selection), identified by index or by tag. Segments either have a fixed
// width and are centred, or share the control's whole width. The control sends its value-
// changed actions after every press, also when the selection stayed the same.
#include "app/Classes/Editors/VornSegmentedControlButton.h"
#include "platform/Foundation/NSIndexSet.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIGeometry.h"

class VornSegmentedControl : public UIControl {
    VORN_DECLARE_CLASS(VornSegmentedControl)
public:
    static constexpr CGFloat FixedSegmentWidth = 57;
    static constexpr CGFloat SegmentHeight = 30;

    explicit VornSegmentedControl(CGRect frame = CGRectZero);

    VornSegmentedControlButton* addSegmentWithTitle(NSString* title) { return addSegmentWithTitle_tag(title, 0); }
    VornSegmentedControlButton* addSegmentWithTitle_tag(NSString* title, NSInteger tag);
    NSInteger segmentCount() const { return static_cast<NSInteger>(_segments.size()); }
    // Not provided: stops the program as an unported path.
    [[noreturn]] void setSegmentCount(NSInteger count);
    // None for an index outside the segments.
    VornSegmentedControlButton* segmentAtIndex(NSInteger index) const;
    void removeAllSegments();

    bool sizesSegmentsToFit() const { return _sizesSegmentsToFit; }
    void setSizesSegmentsToFit(bool fits);
    void setSegmentFont(UIFont* font);

    // The first selected segment, or none.
    VornSegmentedControlButton* selectedSegment() const;
    // Selects exactly that segment; none deselects all.
    void setSelectedSegment(VornSegmentedControlButton* segment);
    // -1 when none is selected.
    NSInteger selectedSegmentIndex() const;
    // An index outside the segments deselects all.
    void setSelectedSegmentIndex(NSInteger index);
    Ref<NSIndexSet> indexesOfSelectedSegements() const;
    void selectSegmentsWithIndexes(NSIndexSet* indexes);
    Ref<NSIndexSet> tagsForSelectedSegments() const;
    void selectSegmentsWithTags(NSIndexSet* tags);

    void setEnabled(bool enabled) override;
    bool allowsMultipleSelection() const { return _allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { _allowsMultipleSelection = allows; }
    bool allowsEmptySelection() const { return _allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { _allowsEmptySelection = allows; }
    // Turning multiple selection off keeps only the first selected segment.
    void setAllowsMulitpleSelection(bool allows);
    UIEdgeInsets borderEdgeInsets() const { return UIEdgeInsetsMake(1, 0, 1, 0); }

    void layoutSubviews() override;
    // A segment's touch-down action.
    void segmentPressed(NSObject* segment);

private:
    std::vector<Ref<VornSegmentedControlButton>> _segments;
    bool _allowsMultipleSelection = false;
    bool _allowsEmptySelection = false;
    bool _sizesSegmentsToFit = false;
};
