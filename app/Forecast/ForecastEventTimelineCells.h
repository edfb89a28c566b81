#pragma once
// The parts of the forecast's event strip: an hour cell (the hour, and the AM/PM designation on
// the first cell and at noon), an event bar (a pill in the calendar's colour, which never takes
// touches) and the current-time marker.
#include "platform/EventKit/EKEvent.h"
#include "platform/Foundation/NSNotification.h"
#include "platform/Foundation/NSDateFormatter.h"
#include "platform/UIKit/UIColor.h"
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UIImage.h"
#include "platform/UIKit/UILabel.h"

class ForecastEventTimelineHourCell : public UIControl {
    VORN_DECLARE_CLASS(ForecastEventTimelineHourCell)
public:
    ForecastEventTimelineHourCell() : ForecastEventTimelineHourCell(CGRectZero) {}
    explicit ForecastEventTimelineHourCell(CGRect frame);

    NSUInteger hour() const { return _hour; }
    void setHour(NSUInteger hour);
    bool showsAMPMDesignation() const { return _showsAMPMDesignation; }
    void setShowsAMPMDesignation(bool shows);
    bool drawsLeftBorder() const { return _drawsLeftBorder; }
    void setDrawsLeftBorder(bool draws);
    bool drawsRightBorder() const { return _drawsRightBorder; }
    void setDrawsRightBorder(bool draws);
    UILabel* hourLabel() const { return _hourLabel; }
    UILabel* AMPMDesignationLabel() const { return _AMPMDesignationLabel; }
    UIView* highlightView() const { return _highlightView; }
    UIView* selectionView() const { return _selectionView; }

    Ref<NSString> hourString() const;
    // Empty on a 24-hour clock.
    Ref<NSString> AMPMDesignationString() const;

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    // Clears the cached clock decision and formatters.
    static void localeDidChange(NSNotification* notification);
    static void invalidateCachedDateFormatters();
    static bool shouldUse24HourFormat();
    static NSDateFormatter* sharedHourFormatter();
    // Null on a 24-hour clock.
    static NSDateFormatter* sharedAMPMFormatter();

private:
    NSUInteger _hour = 0;
    bool _showsAMPMDesignation = false;
    bool _drawsLeftBorder = true;
    bool _drawsRightBorder = true;
    Ref<UILabel> _hourLabel;
    Ref<UILabel> _AMPMDesignationLabel;
    Ref<UIView> _highlightView;
    Ref<UIView> _selectionView;
};

class ForecastEventTimelineEventCell : public UIControl {
    VORN_DECLARE_CLASS(ForecastEventTimelineEventCell)
public:
    // Not to be used: a bar needs its event.
    ForecastEventTimelineEventCell();
    explicit ForecastEventTimelineEventCell(EKEvent* event);

    EKEvent* event() const { return _event; }
    // The calendar's colour, dark grey without one.
    Ref<UIColor> calendarColor() const;
    void drawRect(CGRect rect) override;
    UIView* hitTest_withEvent(CGPoint point, UIEvent* event) override;
    static CGGradient* _overlayGradient();

private:
    Ref<EKEvent> _event;
};

class ForecastEventTimelineCurrentTimeIndicator : public UIView {
    VORN_DECLARE_CLASS(ForecastEventTimelineCurrentTimeIndicator)
public:
    static constexpr CGSize Size = {11, 72};

    ForecastEventTimelineCurrentTimeIndicator() : ForecastEventTimelineCurrentTimeIndicator(CGRectZero) {}
    explicit ForecastEventTimelineCurrentTimeIndicator(CGRect frame);

    UIImage* knobImage() const { return _knobImage; }
    CGSize sizeThatFits(CGSize) override { return Size; }
    void drawRect(CGRect rect) override;

private:
    Ref<UIImage> _knobImage;
};
