#pragma once
// The forecast's row of segment buttons: the past at the left end, one button per day, the future
// at the right end. The day buttons share the width equally in whole points; the two end buttons
// share what is left. A tap selects the button and posts
// ForecastSegmentedControlDidSelectSegmentNotification with the tapped segment's summary section.
#include "app/Forecast/ForecastSegmentCell.h"
#include "platform/Foundation/NSArray.h"

inline constexpr NSString* ForecastSegmentedControlDidSelectSegmentNotification =
    NS("ForecastSegmentedControlDidSelectSegmentNotification");
inline constexpr NSString* ForecastSegmentedControlSelectedSegmentKey = NS("ForecastSegmentedControlSelectedSegmentKey");

class ForecastSegmentedControl : public UIView {
    VORN_DECLARE_CLASS(ForecastSegmentedControl)
public:
    // Not to be used: the control needs its number of days.
    ForecastSegmentedControl();
    explicit ForecastSegmentedControl(CGRect frame);
    ForecastSegmentedControl(CGRect frame, uint32_t daySegmentCount);

    uint32_t daySegmentCount() const { return _daySegmentCount; }
    uint32_t segmentCount() const { return _daySegmentCount + 2; }
    NSArray* segmentControls() const { return _segmentControls; }
    // The summary section of each segment, in segment order.
    NSArray* segments() const { return _segments; }
    void setSegments(NSArray* segments);
    void selectSegmentAtIndex(NSUInteger index);

    void layoutSubviews() override;
    void handleSegmentSelected(NSObject* sender);

    // The frame of the cell at the index for the control's width.
    static CGRect frameForSegmentAtIndex(NSUInteger index, CGSize size, uint32_t daySegmentCount);

private:
    void createCells();
    void updateCell(ForecastSegmentCell* cell, NSObject* section);

    uint32_t _daySegmentCount = 0;
    Ref<NSArray> _segmentControls;
    Ref<NSArray> _segments;
};
