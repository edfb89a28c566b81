#pragma once
// One button of the forecast's segment row: the short day name on top, the short date at the
// bottom and, between them, a badge with the number of actions, coloured by the badge style.
// The selected button is filled with the style's colour instead of showing a badge.
#include "platform/UIKit/UIControl.h"
#include "platform/UIKit/UILabel.h"

enum ForecastSegmentControlStyle : int32_t {
    ForecastSegmentControlStyleInner = 0,
    ForecastSegmentControlStyleFirst = 1,
    ForecastSegmentControlStyleLast = 2,
};

class ForecastSegmentCell : public UIControl {
    VORN_DECLARE_CLASS(ForecastSegmentCell)
public:
    static constexpr CGFloat LabelHeight = 20;
    static constexpr CGFloat CountLabelWidth = 30;

    ForecastSegmentCell() : ForecastSegmentCell(CGRectZero) {}
    explicit ForecastSegmentCell(CGRect frame);

    // Empty for 0, "999+" above 999, else the count.
    static Ref<NSString> displayBadgeCount(NSUInteger count);
    Ref<NSString> displayBadgeCount() const { return displayBadgeCount(_badgeCount); }

    UILabel* label() const { return _label; }
    UILabel* dateLabel() const { return _dateLabel; }
    UILabel* countLabel() const { return _countLabel; }
    uint32_t badgeCount() const { return _badgeCount; }
    void setBadgeCount(uint32_t count);
    int32_t segmentControlStyle() const { return _segmentControlStyle; }
    void setSegmentControlStyle(int32_t style) { _segmentControlStyle = style; }
    int32_t segmentBadgeStyle() const { return _segmentBadgeStyle; }
    void setSegmentBadgeStyle(int32_t style) { _segmentBadgeStyle = style; }

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

    // The badge's rectangle for the current text, in the cell's coordinates.
    CGRect badgeRect() const;

private:
    void drawSelectedFill(CGRect bounds);
    void drawBadge();

    Ref<UILabel> _label;
    Ref<UILabel> _dateLabel;
    Ref<UILabel> _countLabel;
    uint32_t _badgeCount = 0;
    int32_t _segmentControlStyle = ForecastSegmentControlStyleInner;
    int32_t _segmentBadgeStyle = 0;
};
